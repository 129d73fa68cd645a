#pragma once

#include "fiscal/Xml.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The events and voidings of issued notes, built for the state's services: the cancellation
// (110111) and the cancellation by substitution (110112) as <evento versao="1.00"> with
// <infEvento>, the voiding of a range of numbers as <inutNFe versao="4.00"> with <infInut>; no
// whitespace between tags, ready for the signature over infEvento / infInut. Also the stored
// forms once the state answered: procEventoNFe and ProcInutNFe.
namespace nfce {

inline constexpr int kEventoCancelamento = 110111;
inline constexpr int kEventoSubstituicao = 110112;

struct Evento {
    int tipo = kEventoCancelamento;
    QString chave;         // chNFe of the note the event is about
    QString cnpj;          // the emitter
    int ambiente = 2;      // 1 produção, 2 homologação
    QDateTime momento;     // dhEvento, the shop's wall clock
    int sequencia = 1;     // nSeqEvento
    QString protocolo;     // the note's authorisation protocol (nProt)
    QString justificativa; // xJust, 15 to 255 characters
    // Cancellation by substitution only: the key of the note that replaced this one, and the
    // program's version (verAplic).
    QString chaveSubstituta;
    QString versaoAplicativo;
};

// "ID" + type + key + sequence in two digits.
QString idEvento(int tipo, const QString& chave, int sequencia);

// <evento> without signature. cOrgao (and cOrgaoAutor) is the key's state. Throws XmlError
// with a Portuguese reason when the data cannot make an event (key, protocol, justification).
XmlDoc montarEvento(const Evento& evento);

// The lot of one signed event (envEvento versao 1.00).
QByteArray montarEnvEvento(const QByteArray& eventoAssinado, qint64 idLote);

// The stored event: the signed <evento> and the state's <retEvento>.
QByteArray montarProcEvento(const QByteArray& eventoAssinado, const QByteArray& retEvento);

struct Inutilizacao {
    int ambiente = 2;
    int cUF = 0;
    int ano = 0; // two digits (year of the request)
    QString cnpj;
    int serie = 0;
    int inicio = 0;        // nNFIni
    int fim = 0;           // nNFFin
    QString justificativa; // 15 to 255 characters
};

// "ID" + cUF + year + CNPJ + 65 + series (3) + first (9) + last (9).
QString idInutilizacao(const Inutilizacao& inutilizacao);

// <inutNFe> without signature; throws XmlError with the reason (range, justification).
XmlDoc montarInutilizacao(const Inutilizacao& inutilizacao);

// The stored voiding: the signed <inutNFe> and the state's <retInutNFe>.
QByteArray montarProcInutilizacao(const QByteArray& inutAssinada, const QByteArray& retInutNFe);

// The justification as the state takes it (no control characters, inner runs of blanks as one,
// trimmed), and why it cannot go (empty when it can): 15 to 255 characters.
QString justificativaLimpa(const QString& texto);
QString motivoJustificativa(const QString& texto);

} // namespace nfce
