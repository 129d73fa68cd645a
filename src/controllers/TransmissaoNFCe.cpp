#include "controllers/TransmissaoNFCe.h"

#include "controllers/RelogioFiscal.h"
#include "fiscal/ClassificacaoSefaz.h"
#include "fiscal/Signatario.h"
#include "fiscal/ClienteSefaz.h"
#include "fiscal/EnderecosSefaz.h"
#include "fiscal/EsquemaEventos.h"
#include "fiscal/EventoNFCe.h"

#include <QDateTime>

namespace TransmissaoNFCe {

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
    using nfce::Classe;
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
    // Final for this note: stored with the code (a denial spends the number), to the manager.
    auto final = [&](int cStat, const QString& motivo) {
        m.RetornoEnvio(p.nota, por, cStat, motivo, {}, {}, {});
        return devolver(Desfecho::Rejeitada, cStat, motivo);
    };
    // Nothing settled now: the note is held back and the queue moves past it.
    auto adiar = [&](int cStat, const QString& motivo) {
        m.Adiar(p.nota, por, cStat, motivo);
        return devolver(Desfecho::Adiada, cStat, motivo);
    };

    if (p.estatus == QLatin1String("pendente") || p.envios > 1) {
        const nfce::RespostaSefaz c = consultar(cliente, urls, p.chave, p.ambiente);
        if (!c.respondeu)
            return semResposta(c);
        switch (nfce::classeConsulta(c.cStat)) {
        case Classe::Autorizada:
            if (autorizadaNaConsulta(c))
                return guardarAutorizacao(c);
            return adiar(c.cStat, c.motivo); // authorised without its protocol: asked again
        case Classe::Denegada:
            return final(c.cStat, c.motivo);
        case Classe::Pausa:
            return semResposta(c);
        case Classe::Desconhecida:
            if (p.substituida) {
                // The state has no such note and the sale has its contingency note: the server
                // marks the number to be voided once the state's processing window has passed,
                // and holds the note back to be asked again before that.
                m.RetornoEnvio(p.nota, por, 217, c.motivo, {}, {}, {});
                return devolver(Desfecho::Inutilizar, 217, c.motivo);
            }
            break; // never reached the state: sent as it is, same key
        default:
            return adiar(c.cStat, c.motivo);
        }
    }
    const nfce::RespostaSefaz r = cliente.autorizar(urls.autorizacao, p.xml, p.nota);
    if (r.respondeu)
        RelogioFiscal::conferirSefaz(r.relogioSefaz, {m.CodEmpresa, m.CodCnpj, m.Conexao});
    if (!r.respondeu)
        return semResposta(r);
    const int cStat = r.cStatFinal();
    switch (nfce::classeAutorizacao(cStat)) {
    case Classe::Autorizada:
        return guardarAutorizacao(r);
    case Classe::Pausa:
        return semResposta(r);
    case Classe::EmProcessamento:
        return adiar(cStat, r.motivoFinal()); // looked up on its next claim
    case Classe::Duplicidade: {
        const nfce::RespostaSefaz c = consultar(cliente, urls, p.chave, p.ambiente);
        if (autorizadaNaConsulta(c))
            return guardarAutorizacao(c);
        if (!c.respondeu)
            return semResposta(c);
        return adiar(cStat, r.motivoFinal());
    }
    default: // denied or rejected
        return final(cStat, r.motivoFinal());
    }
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
    return nfce::classeAutorizacao(cStat) != nfce::Classe::Denegada;
}

QString caminhoRejeicao(int cStat) {
    if (nfce::classeAutorizacao(cStat) == nfce::Classe::Denegada)
        return QStringLiteral("Uso denegado: a nota não pode ser reenviada; trate a venda com o "
                              "contador.");
    return QStringLiteral("Corrija o motivo (cadastro do produto ou dados fiscais) e reenvie "
                          "a nota com a mesma série e número, sem mudar valores, consumidor ou "
                          "data de emissão, até que seja autorizada. Uma nota emitida em "
                          "contingência não pode ser inutilizada.");
}

} // namespace TransmissaoNFCe
