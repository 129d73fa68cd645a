#pragma once

#include "fiscal/Certificado.h"
#include "fiscal/Xml.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The state's web services (layout 4.00): SOAP 1.2 over HTTPS with the A1 certificate as the
// client certificate, each call bounded by a time-out. Synchronous: the caller's thread waits
// in a local event loop.
namespace nfce {

struct RespostaSefaz {
    bool respondeu = false; // false: no answer (connection, TLS, time-out, unreadable reply)
    QString erro;           // why there was no answer, in Portuguese
    int cStat = 0;          // the lot's (or the service's) status
    QString motivo;
    QDateTime relogioSefaz; // the answer's dhRecbto (the state's clock), UTC
    // Authorisation: the note's own result (protNFe/infProt).
    int cStatNota = 0;
    QString motivoNota;
    QString protocolo;
    QDateTime recebimento;  // the note's dhRecbto, UTC
    QByteArray protNFe;     // the protNFe element as the state sent it

    // The note's own code when the answer carries one, else the lot's or service's.
    int cStatFinal() const { return protNFe.isEmpty() ? cStat : cStatNota; }
    QString motivoFinal() const { return protNFe.isEmpty() ? motivo : motivoNota; }
};

// The answer to an event (NFeRecepcaoEvento4) or a voiding (NFeInutilizacao4).
struct RespostaEvento {
    bool respondeu = false;
    QString erro;
    int cStat = 0;          // the lot's status (events: 128 processed) or the voiding's (102)
    QString motivo;
    int cStatEvento = 0;    // the event's own result (135, 155, or a refusal); voiding: = cStat
    QString motivoEvento;
    QString protocolo;      // the event's or the voiding's protocol
    QDateTime registro;     // dhRegEvento / dhRecbto, UTC
    QByteArray retorno;     // retEvento / retInutNFe as the state sent it
};

class Signatario;

class ClienteSefaz {
public:
    // caFile: PEM file of the authorities trusted for the state's TLS certificate (empty: the
    // system's); timeoutSeconds bounds each call.
    ClienteSefaz(const Certificado& certificado, const QString& caFile, int timeoutSeconds);
    // Calls carried by whoever holds the certificate (the workstation's signer, or this
    // process); `via` outlives this client.
    ClienteSefaz(Signatario& via, int timeoutSeconds);

    // NFeAutorizacao4, one note, indSinc=1.
    RespostaSefaz autorizar(const QString& url, const QByteArray& nfeAssinada, qint64 idLote);

    // NFeConsultaProtocolo4 by key: cStat 100/150 with protNFe (and its fields) when the state
    // authorised the note, 217 when it does not know the key.
    RespostaSefaz consultarProtocolo(const QString& url, const QString& chave, int ambiente);

    // NFeStatusServico4: cStat 107 running, 108/109 paused.
    RespostaSefaz statusServico(const QString& url, int cUF, int ambiente);

    // NFeRecepcaoEvento4: one signed <evento> in a lot.
    RespostaEvento enviarEvento(const QString& url, const QByteArray& eventoAssinado, qint64 idLote);
    // NFeInutilizacao4: one signed <inutNFe>.
    RespostaEvento inutilizar(const QString& url, const QByteArray& inutAssinada);

    // The SOAP call itself: the message inside nfeDadosMsg of the service's namespace; returns
    // the body's nfeResultMsg content, or empty with *erro set.
    QByteArray chamar(const QString& url, const QString& servico, const QString& operacao,
                      const QByteArray& mensagem, QString* erro);

private:
    static void lerResposta(xmlNode* raiz, RespostaSefaz& r);

    const Certificado* m_certificado = nullptr;
    Signatario* m_via = nullptr;
    QString m_caFile;
    int m_timeoutSeconds;
};

// The nfeProc (versao 4.00) of an authorised note: the signed NFe and the state's protNFe.
QByteArray montarNfeProc(const QByteArray& nfeAssinada, const QByteArray& protNFe);

} // namespace nfce
