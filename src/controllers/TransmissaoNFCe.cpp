#include "controllers/TransmissaoNFCe.h"

#include "controllers/RelogioFiscal.h"
#include "fiscal/Signatario.h"
#include "fiscal/ClienteSefaz.h"
#include "fiscal/EnderecosSefaz.h"
#include "fiscal/EsquemaEventos.h"
#include "fiscal/EventoNFCe.h"

#include <QDateTime>

namespace TransmissaoNFCe {

namespace {

bool pausa(int cStat) {
    return cStat == 108 || cStat == 109 || cStat == 656;
}

} // namespace

nfce::RespostaSefaz consultar(nfce::ClienteSefaz& cliente, const nfce::Enderecos& urls,
                              const QString& chave, int ambiente) {
    if (urls.consultaProtocolo.isEmpty()) {
        nfce::RespostaSefaz r;
        r.erro = QStringLiteral("Endereço da consulta de protocolo não configurado.");
        return r;
    }
    return cliente.consultarProtocolo(urls.consultaProtocolo, chave, ambiente);
}

bool autorizadaNaConsulta(const nfce::RespostaSefaz& r) {
    return r.respondeu && (r.cStat == 100 || r.cStat == 150) && !r.protNFe.isEmpty() &&
           (r.cStatNota == 100 || r.cStatNota == 150);
}

Resultado enviar(TNFCeModel& m, nfce::ClienteSefaz& cliente, const nfce::Enderecos& urls,
                 const TNFCeModel::Pendente& p, const QString& por) {
    Resultado res;
    auto devolver = [&](Desfecho d, int cStat, const QString& motivo) {
        res.desfecho = d;
        res.cStat = cStat;
        res.motivo = motivo;
        return res;
    };
    auto guardarAutorizacao = [&](const nfce::RespostaSefaz& r) {
        m.RetornoEnvio(p.nota, por, r.cStatNota, r.motivoNota, r.protocolo, r.recebimento,
                       nfce::montarNfeProc(p.xml, r.protNFe));
        return devolver(Desfecho::Autorizada, r.cStatNota, r.motivoNota);
    };
    auto semResposta = [&](const nfce::RespostaSefaz& r) {
        m.RetornoEnvio(p.nota, por, 0, {}, {}, {}, {});
        return devolver(Desfecho::SemResposta, r.respondeu ? r.cStat : 0,
                        r.respondeu ? r.motivo : r.erro);
    };

    if (p.estatus == QLatin1String("pendente") || p.envios > 1) {
        const nfce::RespostaSefaz c = consultar(cliente, urls, p.chave, p.ambiente);
        if (autorizadaNaConsulta(c))
            return guardarAutorizacao(c);
        if (!c.respondeu || c.cStat != 217)
            return semResposta(c);
        if (p.substituida) {
            // Never reached the state and the sale has its contingency note: void the number.
            m.RetornoEnvio(p.nota, por, 217, c.motivo, {}, {}, {});
            return devolver(Desfecho::Inutilizar, 217, c.motivo);
        }
    }
    const nfce::RespostaSefaz r = cliente.autorizar(urls.autorizacao, p.xml, p.nota);
    if (r.respondeu)
        RelogioFiscal::conferirSefaz(r.relogioSefaz, {m.CodEmpresa, m.CodCnpj, m.Conexao});
    if (!r.respondeu || pausa(r.cStatFinal()))
        return semResposta(r);
    const int cStat = r.cStatFinal();
    if (cStat == 100 || cStat == 150)
        return guardarAutorizacao(r);
    if (cStat == 204) {
        const nfce::RespostaSefaz c = consultar(cliente, urls, p.chave, p.ambiente);
        if (autorizadaNaConsulta(c))
            return guardarAutorizacao(c);
        return semResposta(c);
    }
    m.RetornoEnvio(p.nota, por, cStat, r.motivoFinal(), {}, {}, {});
    return devolver(Desfecho::Rejeitada, cStat, r.motivoFinal());
}

bool substituir(TNFCeModel& m, nfce::ClienteSefaz& cliente, const nfce::Enderecos& urls,
                nfce::Signatario& signatario, const TNFCeModel::Substituir& s,
                const QString& versaoAplicativo, const QString& esquemas) {
    if (urls.evento.isEmpty() || s.chaveSubstituta.isEmpty())
        return false;
    nfce::Evento e;
    e.tipo = nfce::kEventoSubstituicao;
    e.chave = s.chave;
    e.cnpj = s.cnpj;
    e.ambiente = s.ambiente;
    e.momento = RelogioFiscal::agoraNaLoja({m.CodEmpresa, m.CodCnpj, m.Conexao});
    e.protocolo = s.protocolo;
    e.justificativa = kJustificativaSubstituicao;
    e.chaveSubstituta = s.chaveSubstituta;
    e.versaoAplicativo = versaoAplicativo;
    nfce::XmlDoc doc = nfce::montarEvento(e);
    signatario.assinar(doc, "infEvento");
    const QByteArray assinado = nfce::serializar(doc.get());
    // An event its schema refuses is not sent; the note stays to be tried again.
    if (!nfce::errosEsquemaEvento(assinado, e.tipo, s.nota, esquemas).isEmpty())
        return false;
    const nfce::RespostaEvento r = cliente.enviarEvento(urls.evento, assinado, s.nota);
    if (!r.respondeu || (r.cStatEvento != 135 && r.cStatEvento != 155 && r.cStatEvento != 573))
        return false;
    m.Substituida(s.nota, r.cStatEvento, r.motivoEvento, r.protocolo, r.registro,
                  nfce::montarProcEvento(assinado, r.retorno), kJustificativaSubstituicao);
    return true;
}

bool podeReenviar(int cStat) {
    return cStat != 110 && cStat != 301 && cStat != 302 && cStat != 204 && cStat != 539;
}

QString caminhoRejeicao(int cStat) {
    switch (cStat) {
    case 110:
    case 301:
    case 302:
        return QStringLiteral("Uso denegado: a nota não pode ser reenviada; trate a venda com o "
                              "contador.");
    case 204:
    case 539:
        return QStringLiteral("O número já foi usado por outra nota autorizada: cancele essa nota "
                              "por substituição ou inutilize o número com o contador.");
    default:
        return QStringLiteral("Corrija o motivo (cadastro do produto ou dados fiscais) e reenvie "
                              "a nota com a mesma série e número, sem mudar valores, consumidor ou "
                              "data de emissão; se não for possível, cancele por substituição ou "
                              "inutilize o número.");
    }
}

} // namespace TransmissaoNFCe
