#pragma once

#include <QString>

// Test certificates made with openssl in a folder: the shop's A1 (self-signed, PKCS#12 with a
// password, ICP-Brasil CNPJ OID in subjectAltName) and the stand-in's TLS certificate for
// 127.0.0.1. Not trusted by any real service.
struct CertificadosTeste {
    QString pasta;
    QString pfx;          // the shop's A1
    QString senha = QStringLiteral("1234");
    QString certificadoLoja; // its certificate, PEM (the stand-in trusts it as client)
    QString servidorCert;    // the stand-in's certificate, PEM (the till's AutoridadeCertificadora)
    QString servidorChave;

    // Makes them in `pasta` (kept when they are already there); `dias` of validity of the A1.
    // Throws std::runtime_error with openssl's output when it fails.
    static CertificadosTeste criar(const QString& pasta, const QString& cnpj = QStringLiteral("11222333000181"),
                                   int dias = 3650);
};
