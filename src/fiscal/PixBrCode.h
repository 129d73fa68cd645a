#pragma once

#include "platform/Currency.h"

#include <QByteArray>
#include <QString>

// The static Pix QR code (BR Code, EMV merchant-presented mode) for an amount: the shop's key,
// the receiver's name and city as the payer's bank shows them, the amount and a txid. No widget,
// no database: the till, the receipt and the customer display draw what this returns.
namespace pix {

enum class TipoChave { Nenhuma, Cpf, Cnpj, Email, Telefone, Aleatoria };

// The kind as the server stores it: "CPF", "CNPJ", "EMAIL", "TELEFONE", "ALEATORIA" ("" for none).
QString codigoTipo(TipoChave tipo);
// The kind in words for the screen: "CPF", "CNPJ", "E-mail", "Telefone", "Chave aleatória".
QString nomeTipo(TipoChave tipo);
TipoChave tipoDoCodigo(const QString& codigo);

constexpr int MaxNome = 25;
constexpr int MaxCidade = 15;
constexpr int MaxEmail = 77;
constexpr int MaxTxid = 25;

// A key as typed, read by its form: CPF or CNPJ (punctuation ignored, check digits verified),
// e-mail (lower-cased), "+55" phone (blanks, brackets and dashes ignored) or random key (UUID,
// lower-cased). `chave` is the key as the BR Code carries it; `erro` says in Portuguese why a text
// is none of them (empty text: no error, kind Nenhuma).
struct LeituraChave {
    TipoChave tipo = TipoChave::Nenhuma;
    QString chave;
    QString erro;
};
LeituraChave lerChave(const QString& texto);

// The shop's Pix data.
struct Recebedor {
    QString chave;  // as lerChave() gives it
    QString nome;   // <= 25 characters
    QString cidade; // <= 15 characters
    bool definido() const { return !chave.isEmpty(); }
};

// Why these data make no code ("" when they do): the key's form, an empty or too long name or city.
QString conferir(const Recebedor& r);

// A name or city as the code carries it: accents and cedillas dropped (Ã -> A, ç -> c), other
// characters outside printable ASCII removed, blanks trimmed, cut to `limite`. Readers disagree
// whether an EMV length counts bytes or characters; in ASCII both agree.
QString textoAscii(const QString& texto, int limite);

// The amount as field 54 writes it: "37.90", to the cent (half away from zero).
QString valorTexto(Currency valor);

// The code's text ("copia e cola"): fields 00, 26 (GUI, key), 52, 53, 54 (only when valor > 0),
// 58, 59, 60, 62 (05 txid: its letters and digits, at most 25; "***" when none) and 63 (CRC).
// Throws std::invalid_argument with conferir()'s text when the data make no code, or when the
// amount is negative or beyond field 54's 13 characters.
QByteArray payload(const Recebedor& r, Currency valor, const QString& txid);

} // namespace pix
