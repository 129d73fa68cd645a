#pragma once

#include <QCborMap>
#include <QString>

// The workstation signer's wire format on its Unix socket: each message is a 4-byte big-endian
// length and a CBOR map of that many bytes (at most kMaximo). Requests carry "op":
//   "situacao"                                   -> titular, validoAte (ISO), cnpj, revisao
//   "assinar"  xml (bytes), elemento (text)      -> xml (bytes): the document signed
//   "assinarQr" dados (text: chave|3|tpAmb|DD|vNF|tpIdDest|idDest) -> assinatura (base64 bytes)
//   "chamar"   url, servico, operacao (text), mensagem (bytes), tempoLimite (s)
//                                                -> resposta (bytes), or erro (no answer)
// Every reply has "ok" (bool); when false, "erro" (Portuguese) and "recusado" (true when the
// signer refused by its rules rather than failed).
namespace nfce::protocolo {

inline constexpr quint32 kMaximo = 32u * 1024u * 1024u;

// Blocking reads and writes on a connected socket (its SO_RCVTIMEO/SO_SNDTIMEO bound them).
// False with *erro set on a closed connection, a time-out, an oversized or unreadable message.
bool escrever(int fd, const QCborMap& mensagem, QString* erro);
bool ler(int fd, QCborMap* mensagem, QString* erro);

// The same for a caller on an event loop: a message's bytes (length and body), and the first
// complete message at the start of `buffer` (removed from it). False while it is incomplete;
// *erro set when it can never be read.
QByteArray quadro(const QCborMap& mensagem);
bool extrair(QByteArray& buffer, QCborMap* mensagem, QString* erro);

// Bounds both directions of a socket to `segundos`.
void limitarEspera(int fd, int segundos);

} // namespace nfce::protocolo
