#pragma once

#include "data/Connection.h"
#include "platform/AppConfig.h"

#include <QObject>
#include <QThread>

class EnvioTrabalho;

// The workstation's background sender of NFC-e, on a thread and a database connection of its
// own (no window waits for it). Each round: when the company has notes issued offline, normal
// notes whose answer was lost, or the till is in contingency, it asks the state's status
// service; once that answers "running" the till returns to online issue and the company's
// pending notes are sent, claimed one at a time on the server (any workstation may send any
// note: a dead one's claim lapses), in series and number order, each protocol stored. A round
// without the state's answer waits longer before the next one (back-off, doubling up to a limit).
class EnviadorNFCe : public QObject {
    Q_OBJECT
public:
    struct Configuracao {
        ConnectionSettings conexao;
        int empresa = 0;
        QString cnpj;
        AppConfig config;       // [Fiscal]: certificate, addresses, time-out
        int intervalo = 30; // seconds between rounds while all is well ([Fiscal] IntervaloEnvio)
        int intervaloMaximo = 600; // the longest back-off
    };

    explicit EnviadorNFCe(QObject* parent = nullptr);
    ~EnviadorNFCe() override;

    // The workstation's one; it stops when the application quits.
    static EnviadorNFCe& daEstacao();
    // The session's settings: DM's connection and company, appConfig(). The sender's connection
    // logs in with the session token (tokenSessao()).
    static Configuracao daSessao();

    // Starts the rounds with these settings (the first one at once), or restarts them.
    void iniciar(const Configuracao& c);
    // Stops the rounds and closes the connection; a round under way ends first.
    void parar();
    // The name this sender claims notes under (workstation, process, instance).
    QString remetente() const { return m_remetente; }

signals:
    // After each round: contingency notes still waiting, the oldest one's age in seconds on the
    // server's clock (-1 when none), contingency notes the state rejected, whether the state
    // answered "running".
    void rodada(int pendentes, qint64 idadeSegundos, int rejeitadas, bool sefazRespondeu);

private:
    QThread m_thread;
    EnvioTrabalho* m_trabalho = nullptr;
    QString m_remetente;
};
