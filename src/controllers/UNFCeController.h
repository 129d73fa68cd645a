#pragma once

#include "models/U_NFCeModel.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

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
            SemFiscal,    // the company does not issue NFC-e: the non-fiscal receipt as before
            Autorizada,   // xml holds the nfeProc
            Contingencia, // issued offline (tpEmis 9): xml holds the signed note, to be sent later
            Rejeitada,    // the state (or the schema) refused it; mensagem says why
            Pendente,     // no answer: the note waits with its signed XML
            Erro,         // nothing was sent (certificate, configuration, server); mensagem
        };
        Situacao situacao = Situacao::SemFiscal;
        QString mensagem;
        QByteArray xml;
        QString chave;
        int nota = 0;
    };
    // Issues the note of a finalised sale; cpf: digits or empty. Never throws. When the state
    // gives no answer within the wait ([Fiscal] TempoLimite), the connection fails or it is
    // paused (108/109), the sale's note is issued at once in offline contingency under a new
    // number, and so are the next sales' until the background sender finds the state running.
    Resultado Emitir(int pedido, const QString& cpf);

    // The authorised note's nfeProc of a sale, or empty when it has none.
    QByteArray XmlAutorizado(int pedido);
    // The note to print for a sale: the authorised nfeProc or the contingency note waiting to
    // be sent; empty when it has neither.
    QByteArray XmlParaImprimir(int pedido);

    // Time spent by the last Emitir, in µs: reading the sale, building the note (its QR code
    // included), signing it, and in all up to the state's answer.
    struct Tempos {
        qint64 leitura = 0, montagem = 0, assinatura = 0, total = 0;
    } tempos;

    // The company's notes waiting in contingency (false: no NFC-e, or the call failed).
    bool ResumoPendentes(TNFCeModel::Resumo* r);
    // The contingency notes the state rejected (manager); false when the call failed.
    bool ContingenciaRejeitadas(ResultSet& notas);
    // Correct and send again (manager): a rejected contingency note rebuilt from the server's
    // data as it is now (a product's codes corrected), same series, number, key, issue and
    // contingency moments (dhCont as the server stored it, UTC), signed and handed back to the
    // background sender. Empty when done, else why not.
    QString ReenviarContingencia(int nota, const QDateTime& dhCont);
    // Correct and send again (manager): a rejected normal note rebuilt from the server's data
    // under the same series and number with a fresh dhEmi (a new key), signed and stored for
    // the background sender. Empty when done, else why not.
    QString RefazerRejeitada(int nota);

    bool ConsultaFiscal(ResultSet& fiscal);
    // Errors are not caught (the window shows the server's reason).
    void GravarFiscal(const TNFCeModel::DadosFiscais& dados);

private:
    Resultado EmitirContingencia(int pedido, const QString& cpf);
    // The contingency note `nota` built, signed, with its offline QR code; schema errors (when
    // [Fiscal] Esquemas is set) in *errosEsquema; dhCont is UTC, written in the shop's zone.
    // Throws on failure.
    QByteArray MontarContingencia(int nota, const QDateTime& dhCont, QStringList* errosEsquema,
                                  QString* chave);

    std::unique_ptr<TNFCeModel> m_model;
};
