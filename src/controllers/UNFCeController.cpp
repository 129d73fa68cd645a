#include "controllers/UNFCeController.h"

#include "controllers/CertificadoEstacao.h"
#include "controllers/Tenant.h"
#include "data/ResultSet.h"
#include "fiscal/Assinador.h"
#include "fiscal/ChaveAcesso.h"
#include "fiscal/ClienteSefaz.h"
#include "fiscal/EnderecosSefaz.h"
#include "fiscal/EsquemaXml.h"
#include "fiscal/MontadorNFCe.h"
#include "platform/AppConfig.h"

#include <QDir>
#include <QElapsedTimer>

namespace {

using Situacao = TNFCeController::Resultado::Situacao;

} // namespace

TNFCeController::Resultado TNFCeController::Emitir(int pedido, const QString& cpf) {
    Resultado r;
    tempos = {};
    QElapsedTimer relogio;
    relogio.start();
    stampTenant(*m_model);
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

    QByteArray assinada;
    try {
        const nfce::Certificado& certificado = certificadoDaEstacao();
        const qint64 inicio = relogio.nsecsElapsed();
        const nfce::Nota nota = m_model->ConsultaVenda(reserva.nota);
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
        nfce::assinar(m.doc.get(), certificado);
        assinada = nfce::serializar(m.doc.get());
        const qint64 assinado = relogio.nsecsElapsed();
        tempos.leitura = (lido - inicio) / 1000;
        tempos.montagem = (montado - lido) / 1000;
        tempos.assinatura = (assinado - montado) / 1000;

        const QString esquemas = appConfig().fiscal.esquemas;
        if (!esquemas.trimmed().isEmpty()) {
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

        nfce::ClienteSefaz cliente(certificado, appConfig().fiscal.autoridadeCertificadora,
                                   std::max(1, appConfig().fiscal.tempoLimite));
        const nfce::RespostaSefaz resposta = cliente.autorizar(urls.autorizacao, assinada, reserva.nota);
        tempos.total = relogio.nsecsElapsed() / 1000;
        if (!resposta.respondeu) {
            r.situacao = Situacao::Pendente;
            r.mensagem = QStringLiteral("A NFC-e não foi autorizada: %1\nA venda está gravada e a "
                                        "nota ficou pendente de envio.").arg(resposta.erro);
            return r;
        }
        const int cStat = resposta.protNFe.isEmpty() ? resposta.cStat : resposta.cStatNota;
        const QString motivo = resposta.protNFe.isEmpty() ? resposta.motivo : resposta.motivoNota;
        if (cStat == 100 || cStat == 150) {
            r.xml = nfce::montarNfeProc(assinada, resposta.protNFe);
            m_model->Retorno(reserva.nota, cStat, motivo, resposta.protocolo, resposta.recebimento, r.xml);
            r.situacao = Situacao::Autorizada;
            return r;
        }
        if (cStat == 204) {
            // Already authorised under this key (an earlier answer was lost): the note stays
            // pending until its protocol is read back.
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
