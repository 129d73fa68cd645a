#pragma once

#include "models/U_NFCeModel.h"

#include <QByteArray>
#include <QString>

#include <memory>

class ResultSet;

// The till's fiscal receipt: after the payment is stored, the sale's NFC-e is taken on the
// server, built from what the server holds, signed with the workstation's A1 certificate,
// validated against the schema when [Fiscal] Esquemas is set, stored and sent to the state; the
// answer is stored with it. Also the manager's fiscal data.
class TNFCeController {
public:
    TNFCeController() : m_model(std::make_unique<TNFCeModel>()) {}
    TNFCeModel& NFCeModel() { return *m_model; }

    struct Resultado {
        enum class Situacao {
            SemFiscal,  // the company does not issue NFC-e: the non-fiscal receipt as before
            Autorizada, // xml holds the nfeProc
            Rejeitada,  // the state (or the schema) refused it; mensagem says why
            Pendente,   // no answer: the note waits with its signed XML
            Erro,       // nothing was sent (certificate, configuration, server); mensagem
        };
        Situacao situacao = Situacao::SemFiscal;
        QString mensagem;
        QByteArray xml;
        QString chave;
        int nota = 0;
    };
    // Issues the note of a finalised sale; cpf: digits or empty. Never throws.
    Resultado Emitir(int pedido, const QString& cpf);

    // The authorised note's nfeProc of a sale, or empty when it has none.
    QByteArray XmlAutorizado(int pedido);

    // Time spent by the last Emitir, in µs: reading the sale, building the note (its QR code
    // included), signing it, and in all up to the state's answer.
    struct Tempos {
        qint64 leitura = 0, montagem = 0, assinatura = 0, total = 0;
    } tempos;

    bool ConsultaFiscal(ResultSet& fiscal);
    // Errors are not caught (the window shows the server's reason).
    void GravarFiscal(const TNFCeModel::DadosFiscais& dados);

private:
    std::unique_ptr<TNFCeModel> m_model;
};
