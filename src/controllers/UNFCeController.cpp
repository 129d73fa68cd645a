#include "controllers/UNFCeController.h"

#include "controllers/CertificadoEstacao.h"
#include "controllers/ContingenciaNFCe.h"
#include "controllers/RelogioFiscal.h"
#include "controllers/Tenant.h"
#include "controllers/TransmissaoNFCe.h"
#include "controllers/URespTecController.h"
#include "data/ResultSet.h"
#include "fiscal/ChaveAcesso.h"
#include "fiscal/ClassificacaoSefaz.h"
#include "fiscal/ClienteSefaz.h"
#include "fiscal/EnderecosSefaz.h"
#include "fiscal/EsquemaXml.h"
#include "fiscal/FusoHorario.h"
#include "fiscal/MontadorNFCe.h"
#include "platform/AppConfig.h"

#include <QDir>
#include <QElapsedTimer>

namespace {

using Situacao = TNFCeController::Resultado::Situacao;

RelogioFiscal::Empresa empresaDo(const TNFCeModel& m) {
    return {m.CodEmpresa, m.CodCnpj, m.Conexao};
}

} // namespace

TNFCeController::Resultado TNFCeController::Emitir(int pedido, const QString& cpf) {
    Resultado r;
    tempos = {};
    QElapsedTimer relogio;
    relogio.start();
    stampTenant(*m_model);
    if (ContingenciaNFCe::ativa())
        return EmitirContingencia(pedido, cpf); // the state is known to be out: no wait
    TNFCeModel::Reserva reserva;
    try {
        if (!m_model->Reservar(pedido, nfce::novoCnf(), cpf, &reserva))
            return r; // SemFiscal
    } catch (const std::exception& e) {
        r.situacao = Situacao::Erro;
        r.mensagem = QStringLiteral("Não foi possível emitir a NFC-e: %1").arg(QString::fromUtf8(e.what()));
        return r;
    }
    r.nota = reserva.nota;
    r.chave = reserva.chave;
    if (reserva.estatus == QLatin1String("autorizada")) {
        r.situacao = Situacao::Autorizada;
        r.xml = XmlAutorizado(pedido);
        return r;
    }
    if (reserva.estatus == QLatin1String("contingencia") ||
        (reserva.estatus == QLatin1String("pendente") && !reserva.chave.isEmpty()))
        // Issued offline already (the same note), or a note that may have reached the state:
        // never sent again blindly, the sender asks the state about it; the sale goes offline.
        return EmitirContingencia(pedido, cpf);

    QByteArray assinada;
    try {
        nfce::Signatario& signatario = signatarioDaEstacao();
        const qint64 inicio = relogio.nsecsElapsed();
        nfce::Nota nota = m_model->ConsultaVenda(reserva.nota);
        nota.respTec = TRespTecController().ParaNota(reserva.nota, nota);
        const qint64 lido = relogio.nsecsElapsed();
        nfce::NotaMontada m = nfce::montarNFCe(nota, versaoPrograma());
        r.chave = m.chave;
        const nfce::Enderecos urls = nfce::enderecos(nota.emitente.uf, nota.ambiente, appConfig());
        if (urls.autorizacao.isEmpty() || urls.qrCode.isEmpty() || urls.urlChave.isEmpty())
            throw nfce::XmlError("Endereços da SEFAZ desta UF não configurados ([Fiscal] Url...).");
        nfce::acrescentarQrCode(m.doc.get(),
                                nfce::urlQrCode(urls.qrCode, m_model->QrCode(reserva.nota, m.chave)),
                                urls.urlChave);
        const qint64 montado = relogio.nsecsElapsed();
        signatario.assinar(m.doc, "infNFe");
        assinada = nfce::serializar(m.doc.get());
        const qint64 assinado = relogio.nsecsElapsed();
        tempos.leitura = (lido - inicio) / 1000;
        tempos.montagem = (montado - lido) / 1000;
        tempos.assinatura = (assinado - montado) / 1000;

        const QString esquemas = appConfig().fiscal.pastaEsquemas();
        if (!esquemas.isEmpty()) {
            const QStringList erros =
                nfce::validarEsquema(assinada, QDir(esquemas).filePath(QStringLiteral("nfe_v4.00.xsd")));
            if (!erros.isEmpty()) {
                m_model->Gravar(reserva.nota, assinada);
                const QString motivo = QStringLiteral("Falha de esquema: ") + erros.first();
                m_model->Retorno(reserva.nota, 0, motivo, {}, {}, {});
                r.situacao = Situacao::Rejeitada;
                r.mensagem = QStringLiteral("A NFC-e não passou na validação do esquema e não foi "
                                            "enviada:\n%1").arg(erros.mid(0, 3).join(QLatin1Char('\n')));
                return r;
            }
        }
        m_model->Gravar(reserva.nota, assinada);

        nfce::ClienteSefaz cliente(signatario, std::max(1, appConfig().fiscal.tempoLimite));
        const nfce::RespostaSefaz resposta = cliente.autorizar(urls.autorizacao, assinada, reserva.nota);
        tempos.total = relogio.nsecsElapsed() / 1000;
        if (resposta.respondeu)
            RelogioFiscal::conferirSefaz(resposta.relogioSefaz, empresaDo(*m_model));
        const int cStat = resposta.cStatFinal();
        const QString motivo = resposta.motivoFinal();
        if (!resposta.respondeu || nfce::classeAutorizacao(cStat) == nfce::Classe::Pausa) {
            // No answer or paused (108, 109, 656): this note keeps its number (the sender asks
            // the state about it later) and the sale is issued offline now.
            ContingenciaNFCe::entrar(RelogioFiscal::agoraUtc(empresaDo(*m_model)));
            return EmitirContingencia(pedido, cpf);
        }
        if (cStat == 100 || cStat == 150) {
            r.xml = nfce::montarNfeProc(assinada, resposta.protNFe);
            m_model->Retorno(reserva.nota, cStat, motivo, resposta.protocolo, resposta.recebimento, r.xml);
            r.situacao = Situacao::Autorizada;
            return r;
        }
        if (cStat == 204) {
            // Already authorised under this key (an earlier answer was lost): its protocol is
            // read back by the key.
            const nfce::RespostaSefaz c =
                TransmissaoNFCe::consultar(cliente, urls, r.chave, nota.ambiente);
            if (TransmissaoNFCe::autorizadaNaConsulta(c)) {
                r.xml = nfce::montarNfeProc(assinada, c.protNFe);
                m_model->Retorno(reserva.nota, c.cStatNota, c.motivoNota, c.protocolo,
                                 c.recebimento, r.xml);
                r.situacao = Situacao::Autorizada;
                return r;
            }
            r.situacao = Situacao::Pendente;
            r.mensagem = QStringLiteral("A SEFAZ informa que esta NFC-e já foi autorizada (%1). "
                                        "A nota ficou pendente até a consulta do protocolo.").arg(motivo);
            return r;
        }
        m_model->Retorno(reserva.nota, cStat, motivo, {}, {}, {});
        r.situacao = Situacao::Rejeitada;
        r.mensagem = QStringLiteral("NFC-e rejeitada pela SEFAZ: %1 - %2\nA venda está gravada; a "
                                    "nota ficou rejeitada para o gerente.").arg(cStat).arg(motivo);
    } catch (const std::exception& e) {
        r.situacao = assinada.isEmpty() ? Situacao::Erro : Situacao::Pendente;
        r.mensagem = QStringLiteral("Não foi possível emitir a NFC-e: %1\nA venda está gravada.")
                         .arg(QString::fromUtf8(e.what()));
    }
    return r;
}

TNFCeController::Resultado TNFCeController::EmitirContingencia(int pedido, const QString& cpf) {
    Resultado r;
    TNFCeModel::Reserva reserva;
    QByteArray assinada;
    try {
        const QDateTime inicio = ContingenciaNFCe::inicio().isValid()
                                     ? ContingenciaNFCe::inicio()
                                     : RelogioFiscal::agoraUtc(empresaDo(*m_model));
        if (!m_model->Contingencia(pedido, nfce::novoCnf(), cpf, inicio, &reserva))
            return r; // SemFiscal
        r.nota = reserva.nota;
        r.chave = reserva.chave;
        if (reserva.estatus == QLatin1String("autorizada")) {
            r.situacao = Situacao::Autorizada;
            r.xml = XmlAutorizado(pedido);
            return r;
        }
        if (!reserva.chave.isEmpty()) {
            // Issued offline before (a repeated call): the note as it was stored.
            r.xml = XmlParaImprimir(pedido);
            if (!r.xml.isEmpty()) {
                r.situacao = Situacao::Contingencia;
                return r;
            }
        }
        QStringList erros;
        assinada = MontarContingencia(reserva.nota, reserva.dhCont, &erros, &r.chave);
        if (!erros.isEmpty()) {
            m_model->Gravar(reserva.nota, assinada);
            m_model->Retorno(reserva.nota, 0, QStringLiteral("Falha de esquema: ") + erros.first(),
                             {}, {}, {});
            r.situacao = Situacao::Rejeitada;
            r.mensagem = QStringLiteral("A NFC-e de contingência não passou na validação do "
                                        "esquema:\n%1")
                             .arg(erros.mid(0, 3).join(QLatin1Char('\n')));
            return r;
        }
        m_model->Gravar(reserva.nota, assinada);
        r.xml = assinada;
        r.situacao = Situacao::Contingencia;
    } catch (const std::exception& e) {
        r.situacao = Situacao::Erro;
        r.mensagem = QStringLiteral("Não foi possível emitir a NFC-e em contingência: %1\nA venda "
                                    "está gravada.")
                         .arg(QString::fromUtf8(e.what()));
    }
    return r;
}

QByteArray TNFCeController::MontarContingencia(int notaId, const QDateTime& dhCont,
                                               QStringList* errosEsquema, QString* chave) {
    nfce::Signatario& signatario = signatarioDaEstacao();
    nfce::Nota nota = m_model->ConsultaVenda(notaId);
    nota.dhCont = nfce::naLoja(nfce::comoUtc(dhCont), nota.emitente.uf,
                               nota.emitente.codMunicipio);
    nota.xJust = ContingenciaNFCe::kJustificativa;
    nota.respTec = TRespTecController().ParaNota(notaId, nota);
    nfce::NotaMontada m = nfce::montarNFCe(nota, versaoPrograma());
    *chave = m.chave;
    const nfce::Enderecos urls = nfce::enderecos(nota.emitente.uf, nota.ambiente, appConfig());
    if (urls.qrCode.isEmpty() || urls.urlChave.isEmpty())
        throw nfce::XmlError("Endereços da SEFAZ desta UF não configurados ([Fiscal] Url...).");
    // Offline QR code: it carries the signature's digest, so the note is signed first
    // (infNFeSupl lies outside the signed part).
    signatario.assinar(m.doc, "infNFe");
    const QString dados = nfce::dadosQrCodeOffline(m.doc.get());
    nfce::acrescentarQrCode(m.doc.get(),
                            nfce::urlQrCode(urls.qrCode, m_model->QrCode(notaId, m.chave, dados)),
                            urls.urlChave);
    const QByteArray assinada = nfce::serializar(m.doc.get());
    const QString esquemas = appConfig().fiscal.pastaEsquemas();
    if (!esquemas.isEmpty())
        *errosEsquema = nfce::validarEsquema(
            assinada, QDir(esquemas).filePath(QStringLiteral("nfe_v4.00.xsd")));
    return assinada;
}

QString TNFCeController::ReenviarContingencia(int nota, const QDateTime& dhCont) {
    stampTenant(*m_model);
    try {
        QStringList erros;
        QString chave;
        const QByteArray xml = MontarContingencia(nota, dhCont, &erros, &chave);
        if (!erros.isEmpty())
            return QStringLiteral("A NFC-e não passou na validação do esquema:\n%1")
                .arg(erros.mid(0, 3).join(QLatin1Char('\n')));
        m_model->Gravar(nota, xml);
        m_model->ReenviarContingencia(nota);
        return {};
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

QString TNFCeController::RefazerRejeitada(int nota) {
    stampTenant(*m_model);
    try {
        nfce::Signatario& signatario = signatarioDaEstacao();
        m_model->Refazer(nota, nfce::novoCnf());
        nfce::Nota dados = m_model->ConsultaVenda(nota);
        dados.respTec = TRespTecController().ParaNota(nota, dados);
        nfce::NotaMontada m = nfce::montarNFCe(dados, versaoPrograma());
        const nfce::Enderecos urls = nfce::enderecos(dados.emitente.uf, dados.ambiente, appConfig());
        if (urls.qrCode.isEmpty() || urls.urlChave.isEmpty())
            throw nfce::XmlError("Endereços da SEFAZ desta UF não configurados ([Fiscal] Url...).");
        nfce::acrescentarQrCode(m.doc.get(),
                                nfce::urlQrCode(urls.qrCode, m_model->QrCode(nota, m.chave)),
                                urls.urlChave);
        signatario.assinar(m.doc, "infNFe");
        const QByteArray assinada = nfce::serializar(m.doc.get());
        const QString esquemas = appConfig().fiscal.pastaEsquemas();
        if (!esquemas.isEmpty()) {
            const QStringList erros = nfce::validarEsquema(
                assinada, QDir(esquemas).filePath(QStringLiteral("nfe_v4.00.xsd")));
            if (!erros.isEmpty()) {
                m_model->Gravar(nota, assinada);
                m_model->Retorno(nota, 0, QStringLiteral("Falha de esquema: ") + erros.first(),
                                 {}, {}, {});
                return QStringLiteral("A NFC-e não passou na validação do esquema:\n%1")
                    .arg(erros.mid(0, 3).join(QLatin1Char('\n')));
            }
        }
        m_model->Gravar(nota, assinada); // the background sender sends it
        return {};
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

QByteArray TNFCeController::XmlParaImprimir(int pedido) {
    stampTenant(*m_model);
    try {
        ResultSet nota;
        m_model->NFCeDaVenda(pedido, nota);
        const QString estatus =
            nota.isEmpty() ? QString() : nota.field(QStringLiteral("Estatus")).asString();
        if (estatus != QLatin1String("autorizada") && estatus != QLatin1String("contingencia"))
            return {};
        return nota.field(QStringLiteral("Xml")).asString().toUtf8();
    } catch (const std::exception&) {
        return {};
    }
}

QByteArray TNFCeController::XmlAutorizado(int pedido) {
    stampTenant(*m_model);
    try {
        ResultSet nota;
        m_model->NFCeDaVenda(pedido, nota);
        if (nota.isEmpty() || nota.field(QStringLiteral("Estatus")).asString() != QLatin1String("autorizada"))
            return {};
        return nota.field(QStringLiteral("Xml")).asString().toUtf8();
    } catch (const std::exception&) {
        return {};
    }
}

bool TNFCeController::ResumoPendentes(TNFCeModel::Resumo* r) {
    stampTenant(*m_model);
    try {
        return m_model->ResumoPendentes(r);
    } catch (const std::exception&) {
        return false;
    }
}

bool TNFCeController::ContingenciaRejeitadas(ResultSet& notas) {
    stampTenant(*m_model);
    try {
        m_model->ContingenciaRejeitadas(notas);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TNFCeController::ConsultaFiscal(ResultSet& fiscal) {
    stampTenant(*m_model);
    try {
        m_model->ConsultaFiscal(fiscal);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TNFCeController::GravarFiscal(const TNFCeModel::DadosFiscais& dados) {
    stampTenant(*m_model);
    m_model->GravarFiscal(dados);
}
