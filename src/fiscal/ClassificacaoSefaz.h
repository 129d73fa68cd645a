#pragma once

// What a code of the state's answer means for the note it concerns (Manual de Orientação do
// Contribuinte, NFC-e 4.00): every code falls in one class, so the sender and the till act on
// each the same way.
namespace nfce {

enum class Classe {
    Autorizada,    // 100, 150: the protocol is stored
    Denegada,      // 110, 301, 302, 303: use denied; the number is spent (final, to the manager)
    Rejeitada,     // any other refusal of the note: final for this XML, to the manager
    Pausa,         // 108, 109 (service paused), 656 (too many requests): wait, send nothing more
    EmProcessamento, // 103, 105: received, no result yet; looked up later
    Desconhecida,  // 217 on a look-up: the state holds no note of that key
    Duplicidade,   // 204, 539: the number already has a note at the state; looked up by key
    Cancelada,     // 101, 151, 155 on a look-up: authorised and cancelled
    PedidoRecusado, // a look-up the state refused as a request (a key mismatch, 562, 613 ...):
                    // says nothing of the note; it is held back and the queue moves on
};

// An answer to NFeAutorizacao4 (the note's own code, cStatFinal()).
Classe classeAutorizacao(int cStat);
// An answer to NFeConsultaProtocolo4 (the answer's cStat).
Classe classeConsulta(int cStat);

} // namespace nfce
