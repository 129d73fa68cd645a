#pragma once

#include "models/U_NFCeModel.h"

#include <QString>

namespace nfce {
class Signatario;
class ClienteSefaz;
struct Enderecos;
struct RespostaSefaz;
} // namespace nfce

// A stored note taken to the state and the answer kept, for the background sender (and the
// till's duplicity). A note whose answer may have been lost is never sent again blindly: the
// state is asked about its key first.
namespace TransmissaoNFCe {

enum class Desfecho {
    Autorizada,  // protocol stored (nfeProc)
    Rejeitada,   // stored as rejected with the state's reason
    Inutilizar,  // a replaced normal note the state never got: its number is to be voided
    SemResposta, // no answer, or the state paused: the note waits for the next round
    Adiada,      // nothing settled (the request refused, still in process): held back, the
                 // queue moves past it
};

struct Resultado {
    Desfecho desfecho = Desfecho::SemResposta;
    int cStat = 0;
    QString motivo;
};

// Whether the state authorised the note of this key: the consultation's answer, authorised when
// cStat is 100/150 with the protNFe.
nfce::RespostaSefaz consultar(nfce::ClienteSefaz& cliente, const nfce::Enderecos& urls,
                              const QString& chave, int ambiente);
bool autorizadaNaConsulta(const nfce::RespostaSefaz& r);

// A claimed note (TNFCeModel::ProximaPendente): a normal note whose answer was lost, or one
// claimed before (it may have reached the state), is looked up first: authorised -> stored as
// the state has it; denied -> final; unknown (217) -> sent again as it is (same key), unless a
// contingency note replaced it (the server then marks its number to be voided once the state's
// processing window has passed); paused -> no answer; anything else (a key mismatch, a refused
// request) -> held back. On the send: authorised, denied or rejected (final, to the manager),
// paused (no answer), in process (held back), a duplicity (204, 539) resolved by the same
// look-up. Every code the state answers falls in one class (nfce::Classe). Throws on a database
// error (the claim then lapses by itself).
Resultado enviar(TNFCeModel& m, nfce::ClienteSefaz& cliente, const nfce::Enderecos& urls,
                 const TNFCeModel::Pendente& p, const QString& por);

// The justification of the cancellation by substitution (15 to 255 characters).
inline const QString kJustificativaSubstituicao =
    QStringLiteral("VENDA EMITIDA EM CONTINGENCIA APOS FALHA DE COMUNICACAO COM A SEFAZ");

// A normal note the state authorised although its sale was issued again in contingency, cancelled
// by substitution (event 110112, signed, referencing the contingency note's key); registered
// (135/155, or 573: registered before) -> the note is stored as cancelled with the event. False:
// not registered (no answer or a refusal, or the event failed its schema in `esquemas` and was
// not sent; empty: no check); the note is tried again once its claim lapses.
bool substituir(TNFCeModel& m, nfce::ClienteSefaz& cliente, const nfce::Enderecos& urls,
                nfce::Signatario& signatario, const TNFCeModel::Substituir& s,
                const QString& versaoAplicativo, const QString& esquemas);

// The way out for a note the state rejected, in Portuguese, by its code: corrected and sent
// again under the same series and number (a contingency note is never voided), unless denied.
QString caminhoRejeicao(int cStat);
// Whether that way out is to correct and send the note again (same series and number).
bool podeReenviar(int cStat);

} // namespace TransmissaoNFCe
