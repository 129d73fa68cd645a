#pragma once

#include "fiscal/Signatario.h"
#include "platform/AppConfig.h"

#include <QCborMap>
#include <QList>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <sys/types.h>

// The workstation's signer: holds the company's A1 certificate (fetched from the server, kept in
// its own folder for a restart while the server is away), listens on a Unix socket, serves only
// the system users it allows (SO_PEERCRED), signs only the company's fiscal documents and carries
// only the calls to the state's addresses of the company's UF and environment.
class ServicoAssinador {
public:
    struct Configuracao {
        AppConfig app;               // [Banco] its own account, [Fiscal] CA, Url*, TempoLimite
        QString socket;              // [Assinador] Socket
        QList<uid_t> permitidos;     // [Assinador] Permitidos: uids, comma separated
        QString pasta;               // [Assinador] Pasta: the last certificate kept (0700)
        int intervalo = 60;          // [Assinador] Intervalo: seconds between the server's checks
        // Reads the file; throws std::runtime_error (Portuguese) on a missing key.
        static Configuracao ler(const QString& caminho);
    };

    explicit ServicoAssinador(Configuracao c);
    ~ServicoAssinador();

    // Loads the certificate (the server, else the kept copy) and starts listening; false with
    // *erro when it cannot listen. Without any certificate it still listens and answers so.
    bool iniciar(QString* erro);
    // Asks the server whether the certificate changed and takes the new one (main thread).
    void atualizar();

private:
    struct Estado {
        std::shared_ptr<nfce::SignatarioLocal> signatario;
        QString cnpj, uf;
        int ambiente = 2;
        qint64 revisao = -1;
    };

    bool buscarServidor();
    bool lerCopia();
    void guardarCopia(const QByteArray& pkcs12, const QByteArray& senha, const Estado& e);
    void instalar(const QByteArray& pkcs12, const QByteArray& senha, Estado e, const char* origem);
    std::shared_ptr<const Estado> estado() const;

    void aceitar();
    void atender(int fd);
    QCborMap responder(const QCborMap& pedido);

    Configuracao m_cfg;
    mutable std::mutex m_mutex;
    std::shared_ptr<const Estado> m_estado;
    std::mutex m_assinatura; // xmlsec signs one document at a time
    int m_escuta = -1;
    std::atomic<int> m_conexoes{0};
};
