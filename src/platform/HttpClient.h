#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

struct HttpResponse {
    int status = 0;        // HTTP status code; 0 when no answer arrived
    QByteArray raw;        // body as received
    QString body;          // body decoded with the declared charset (UTF-8 when none)
    QString charset;       // charset named by Content-Type, lower case ("" when none)
    QString error;         // empty on success; otherwise why the request failed
    bool timedOut = false; // the time-out ended the request

    // A complete answer arrived (any status code).
    bool answered() const { return error.isEmpty(); }
};

// One synchronous GET on a private QNetworkAccessManager, waiting in a local event loop for at
// most timeoutMs. Throws nothing: failures (no network, TLS, time-out) come back in `error`.
// An answer with an error status (404, 500) is still an answer: status and body are filled.
HttpResponse httpGet(const QUrl& url, int timeoutMs = 15000);

// The same, throwing std::runtime_error with the failure text when no answer arrived.
HttpResponse httpGetOrThrow(const QUrl& url, int timeoutMs = 15000);

// Decodes a body by charset name (utf-8, iso-8859-1, latin1, windows-1252, utf-16...);
// an unknown or empty name reads as UTF-8.
QString decodeBody(const QByteArray& body, const QString& charset);
