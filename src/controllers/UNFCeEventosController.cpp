#include "controllers/UNFCeEventosController.h"

#include "controllers/CertificadoEstacao.h"
#include "controllers/ConferenciaInutilizacao.h"
#include "controllers/ExportacaoNFCe.h"
#include "controllers/RelogioFiscal.h"
#include "controllers/Tenant.h"
#include "data/DbError.h"
#include "data/ResultSet.h"
#include "fiscal/ChaveAcesso.h"
#include "fiscal/ClienteSefaz.h"
#include "fiscal/EnderecosSefaz.h"
#include "fiscal/EsquemaEventos.h"
#include "fiscal/EventoNFCe.h"
#include "platform/AppConfig.h"

namespace {

QString motivoDe(const std::exception& e) {
    if (const auto* db = dynamic_cast<const DbError*>(&e))
        return db->message();
    return QString::fromUtf8(e.what());
}

template <typename F> bool lendo(QString* motivo, F&& f) {
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        if (motivo)
            *motivo = motivoDe(e);
        return false;
    }
}

nfce::ClienteSefaz cliente(nfce::Signatario& s) {
    return nfce::ClienteSefaz(s, std::max(1, appConfig().fiscal.tempoLimite));
}

qint64 idLote() {
    return QDateTime::currentMSecsSinceEpoch() % 1000000000000000LL;
}

QString semResposta(const QString& erro) {
    return QStringLiteral("A SEFAZ não respondeu: %1\nNada foi alterado; tente de novo.").arg(erro);
}

} // namespace

bool TNFCeEventosController::Consultar(int pedido, int numero, const QString& chave,
                                       ResultSet& notas, QString* motivo) {
    stampTenant(*m_model);
    return lendo(motivo, [&] { m_model->ConsultaCancelamento(pedido, numero, chave, notas); });
}

TNFCeEventosController::Resultado TNFCeEventosController::Cancelar(int nota,
                                                                   const QString& justificativa) {
    Resultado r;
    stampTenant(*m_model);
    nfce::RespostaEvento resposta;
    QByteArray assinado;
    try {
        const TNFCeEventosModel::DadosEvento d = m_model->PrepararCancelamento(nota, justificativa);
        nfce::Signatario& signatario = signatarioDaEstacao();
        const nfce::Enderecos urls = nfce::enderecos(d.uf, d.ambiente, appConfig());
        if (urls.evento.isEmpty())
            throw nfce::XmlError(
                "Endereço do serviço de eventos da SEFAZ não configurado ([Fiscal] UrlEvento).");
        nfce::Evento e;
        e.tipo = nfce::kEventoCancelamento;
        e.chave = d.chave;
        e.cnpj = d.cnpj;
        e.ambiente = d.ambiente;
        e.momento = RelogioFiscal::agoraNaLoja(RelogioFiscal::daSessao());
        e.sequencia = d.sequencia;
        e.protocolo = d.protocolo;
        e.justificativa = d.justificativa;
        nfce::XmlDoc doc = nfce::montarEvento(e);
        signatario.assinar(doc, "infEvento");
        assinado = nfce::serializar(doc.get());
        const qint64 lote = idLote();
        const QStringList erros = nfce::errosEsquemaEvento(assinado, e.tipo, lote,
                                                           appConfig().fiscal.pastaEsquemas());
        if (!erros.isEmpty()) {
            r.mensagem = QStringLiteral("O cancelamento não passou na validação do esquema e não "
                                        "foi enviado; a NFC-e continua autorizada.\n") +
                         nfce::textoFalhaEsquema(erros);
            return r;
        }
        resposta = cliente(signatario).enviarEvento(urls.evento, assinado, lote);
    } catch (const std::exception& e) {
        r.mensagem = QStringLiteral("Não foi possível cancelar a NFC-e: %1").arg(motivoDe(e));
        return r;
    }
    if (!resposta.respondeu) {
        r.mensagem = semResposta(resposta.erro);
        return r;
    }
    RelogioFiscal::conferirSefaz(resposta.registro, RelogioFiscal::daSessao());
    const int cStat = resposta.cStatEvento ? resposta.cStatEvento : resposta.cStat;
    const QString motivo = resposta.cStatEvento ? resposta.motivoEvento : resposta.motivo;
    if (cStat != 135 && cStat != 155) {
        r.mensagem = QStringLiteral("A SEFAZ recusou o cancelamento: %1 - %2\nA NFC-e continua "
                                    "autorizada e a venda não foi alterada.")
                         .arg(cStat)
                         .arg(motivo);
        return r;
    }
    TNFCeEventosModel::Retorno ret{cStat, motivo, resposta.protocolo, resposta.registro,
                                   nfce::montarProcEvento(assinado, resposta.retorno)};
    // The state registered it: store it, once more if the connection fails on the way.
    QString erro;
    for (int tentativa = 0; tentativa < 2; ++tentativa) {
        try {
            m_model->Cancelar(nota, justificativa, ret);
            r.ok = true;
            r.protocolo = resposta.protocolo;
            r.mensagem = QStringLiteral("NFC-e cancelada (protocolo %1). A venda foi cancelada e o "
                                        "estoque devolvido.")
                             .arg(resposta.protocolo);
            return r;
        } catch (const std::exception& e) {
            erro = motivoDe(e);
            const auto* db = dynamic_cast<const DbError*>(&e);
            if (!db || !db->connectionLost())
                break;
        }
    }
    r.mensagem = QStringLiteral("A SEFAZ registrou o cancelamento (protocolo %1), mas ele não foi "
                                "gravado: %2")
                     .arg(resposta.protocolo, erro);
    return r;
}

bool TNFCeEventosController::Lacunas(ResultSet& lacunas, QString* motivo) {
    stampTenant(*m_model);
    return lendo(motivo, [&] { m_model->Lacunas(lacunas); });
}

TNFCeEventosController::Resultado TNFCeEventosController::Inutilizar(int serie, int inicio, int fim,
                                                                     const QString& justificativa) {
    Resultado r;
    stampTenant(*m_model);
    nfce::RespostaEvento resposta;
    QByteArray assinada;
    try {
        const TNFCeEventosModel::DadosInutilizacao d =
            m_model->PrepararInutilizacao(serie, inicio, fim, justificativa);
        nfce::Signatario& signatario = signatarioDaEstacao();
        const nfce::Enderecos urls = nfce::enderecos(d.uf, d.ambiente, appConfig());
        // A number is voided only once the state is known not to hold its note.
        const QString conferencia = conferirAntesDeInutilizar(serie, inicio, fim, signatario, urls);
        if (!conferencia.isEmpty()) {
            r.mensagem = conferencia;
            return r;
        }
        if (urls.inutilizacao.isEmpty())
            throw nfce::XmlError("Endereço do serviço de inutilização da SEFAZ não configurado "
                                 "([Fiscal] UrlInutilizacao).");
        nfce::Inutilizacao i;
        i.ambiente = d.ambiente;
        i.cUF = nfce::codigoUF(d.uf);
        i.ano = d.ano;
        i.cnpj = d.cnpj;
        i.serie = serie;
        i.inicio = inicio;
        i.fim = fim;
        i.justificativa = d.justificativa;
        nfce::XmlDoc doc = nfce::montarInutilizacao(i);
        signatario.assinar(doc, "infInut");
        assinada = nfce::serializar(doc.get());
        const QStringList erros =
            nfce::errosEsquemaInutilizacao(assinada, appConfig().fiscal.pastaEsquemas());
        if (!erros.isEmpty()) {
            r.mensagem = QStringLiteral("A inutilização não passou na validação do esquema e não "
                                        "foi enviada; nada foi alterado.\n") +
                         nfce::textoFalhaEsquema(erros);
            return r;
        }
        resposta = cliente(signatario).inutilizar(urls.inutilizacao, assinada);
    } catch (const std::exception& e) {
        r.mensagem = QStringLiteral("Não foi possível inutilizar a numeração: %1").arg(motivoDe(e));
        return r;
    }
    if (!resposta.respondeu) {
        r.mensagem = semResposta(resposta.erro);
        return r;
    }
    if (resposta.cStat != 102) {
        r.mensagem = QStringLiteral("A SEFAZ recusou a inutilização: %1 - %2\nNada foi alterado.")
                         .arg(resposta.cStat)
                         .arg(resposta.motivo);
        return r;
    }
    TNFCeEventosModel::Retorno ret{102, resposta.motivo, resposta.protocolo, resposta.registro,
                                   nfce::montarProcInutilizacao(assinada, resposta.retorno)};
    QString erro;
    for (int tentativa = 0; tentativa < 2; ++tentativa) {
        try {
            m_model->Inutilizar(serie, inicio, fim, justificativa, ret);
            r.ok = true;
            r.protocolo = resposta.protocolo;
            r.mensagem = QStringLiteral("Números %1 a %2 da série %3 inutilizados (protocolo %4).")
                             .arg(inicio)
                             .arg(fim)
                             .arg(serie)
                             .arg(resposta.protocolo);
            return r;
        } catch (const std::exception& e) {
            erro = motivoDe(e);
            const auto* db = dynamic_cast<const DbError*>(&e);
            if (!db || !db->connectionLost())
                break;
        }
    }
    r.mensagem = QStringLiteral("A SEFAZ homologou a inutilização (protocolo %1), mas ela não foi "
                                "gravada: %2")
                     .arg(resposta.protocolo, erro);
    return r;
}

TNFCeEventosController::Resultado TNFCeEventosController::Exportar(int ano, int mes,
                                                                   const QString& caminhoZip) {
    Resultado r;
    stampTenant(*m_model);
    try {
        ResultSet arquivos, emitidas;
        m_model->Exportar(ano, mes, arquivos);
        const QDate inicio(ano, mes, 1);
        m_model->RelEmitidas(QDateTime(inicio, QTime(0, 0)),
                             QDateTime(inicio.addMonths(1).addDays(-1), QTime(23, 59, 59)), 0,
                             QString(), emitidas);
        const exportacaonfce::Resultado e =
            exportacaonfce::gravar(arquivos, emitidas, caminhoZip, ano, mes);
        r.ok = true;
        r.mensagem = QStringLiteral("Exportados %1 NFC-e, %2 eventos e %3 inutilizações em %4.")
                         .arg(e.notas)
                         .arg(e.eventos)
                         .arg(e.inutilizacoes)
                         .arg(caminhoZip);
    } catch (const std::exception& e) {
        r.mensagem = QStringLiteral("Não foi possível exportar os XML: %1").arg(motivoDe(e));
    }
    return r;
}

bool TNFCeEventosController::RelEmitidas(const QDateTime& inicio, const QDateTime& fim, int caixa,
                                         const QString& estatus, ResultSet& linhas,
                                         QString* motivo) {
    stampTenant(*m_model);
    return lendo(motivo, [&] { m_model->RelEmitidas(inicio, fim, caixa, estatus, linhas); });
}
