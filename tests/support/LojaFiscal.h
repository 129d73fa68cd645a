#pragma once

#include "controllers/EnviadorNFCe.h"
#include "sefaz/CertificadosTeste.h"
#include "sefaz/SefazSimulada.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class ScriptedDialogs;
class TFrmPedido;

// The standard shop issuing NFC-e (Simples Nacional, SP homologação) against the state's
// stand-in: test certificates, the stand-in on loopback, the company's fiscal data with the CSC,
// two products with fiscal codes and [Fiscal] pointing at the stand-in. Once per test binary,
// after the data module exists (the company record is read again so NFC-e is on).
struct LojaFiscal {
    static inline const QByteArray kCsc = "TILVAR0TESTE0CSC0123456789ABCDEF";
    static inline const QString kBiscoito = QStringLiteral("7891000053508"); // 4,00
    static inline const QString kSuco = QStringLiteral("7891000055502");     // 6,50

    QTemporaryDir dir;
    CertificadosTeste cert;
    QString esquemas;
    std::unique_ptr<SefazSimulada> sefaz;

    // tempoLimite: seconds the till waits for the state. Returns false (with `erro`) when the
    // schemas are missing or the stand-in could not listen.
    bool preparar(int tempoLimite, QString* erro);

    // A scalar read on the admin connection, as text.
    static QString valor(const QString& sql);
};

// Sells `codigos` on the till window (F2, scans, F7 and the payment steps, receipt asked for);
// returns the sale's number, 0 when the payment window did not go through.
int venderNoCaixa(TFrmPedido* frm, ScriptedDialogs& dlg, const QStringList& codigos,
                  const QStringList& passos = {QStringLiteral("F5")});

// The session's background sender for tests: a round every second, at most 2 s apart when it
// backs off.
EnviadorNFCe::Configuracao enviadorDeTeste();
