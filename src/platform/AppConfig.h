#pragma once

#include <QString>

// The one INI file of an installation (path from TILVAR_CONFIG, default tilvar.ini beside the
// executable). Read once at start-up; the program writes no settings of its own.
struct AppConfig {
    struct Banco {
        QString servidor = QStringLiteral("127.0.0.1"); // one host, or "host[:port],..." in order
        int porta = 3306;
        QString socket;          // local socket path; used when set
        QString base = QStringLiteral("kestrovane");
        QString usuario = QStringLiteral("kestrovane");
        QString senha;           // never logged or shown
        bool ssl = false;        // TLS to a remote server
        QString sslCa;           // optional CA file to verify the server certificate
    } banco;
    struct Empresa {
        int codigo = 0;
        QString cnpj;
    } empresa;
    struct Seguranca {
        QString sal;             // the installation's old login salt (the server's own now)
        QString estacao;         // this workstation's identity (tilvar-admin); never shown
    } seguranca;
    struct Servicos {
        QString atualizacao;     // base address of the update server; empty turns the check off
        QString instalador;      // base address of the installer download
        QString viaCep = QStringLiteral("https://viacep.com.br");
    } servicos;
    struct Impressora {
        QString porta = QStringLiteral("/dev/usb/lp0"); // device file, tcp:HOST:PORT or file:PATH
        QString paginaCodigo = QStringLiteral("CP850");
        int tempoLimite = 5;     // seconds
        // Cash drawer on the printer's drawer port: on unless "0"/"false"; pin 2 or 5; the
        // pulse's on and off times in ms.
        bool gaveta = true;
        int gavetaPino = 2;
        int gavetaLigado = 100;
        int gavetaDesligado = 200;
        bool qrNativo = true;    // QR codes by the printer's own command (GS ( k); off: raster
        bool qrPix = false;      // the receipt of a sale with a Pix part carries its QR code
    } impressora;
    struct Tela {
        bool cliente = false;    // the customer display, a second window following the till
    } tela;

    // NFC-e at this workstation: the A1 certificate (PKCS#12) and its password (never logged
    // or shown), the CA file that verifies the state's TLS certificate (empty: the system's),
    // the schema folder (empty: the official package shipped with the program; every note and
    // event is validated before it is sent unless ValidarEsquema=0) and the state's
    // addresses, each overriding the program's table for the company's UF and environment.
    struct Fiscal {
        // The workstation's signer (tilvar-assinador): its Unix socket. When set, the till holds
        // no certificate: signing and the state's calls go through it.
        QString assinador;
        QString certificado;
        QString senhaCertificado;
        QString autoridadeCertificadora;
        QString esquemas;
        bool validarEsquema = true;
        QString urlAutorizacao, urlConsultaProtocolo, urlStatusServico, urlEvento,
            urlInutilizacao, urlQrCode, urlChave;
        int tempoLimite = 15; // seconds the till waits for the state's answer
        int prazoContingencia = 24; // hours a contingency note may wait to be authorised
        int intervaloEnvio = 30;    // seconds between the background sender's rounds
        bool segundaViaContingencia = false; // a contingency DANFE prints "Via Estabelecimento" too
        // The schema folder in use: empty when validation is off or no package is found.
        QString pastaEsquemas() const;
    } fiscal;

    static QString defaultPath(); // $TILVAR_CONFIG or tilvar.ini beside the executable
    static AppConfig load(const QString& path); // missing keys keep their defaults
};

// The configuration of this run (set once by main, or by tests).
AppConfig& appConfig();
