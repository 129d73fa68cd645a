#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

#include <functional>

// A local HTTP server for web lookups: each request line's path goes to `resposta`, whose bytes
// are sent back as the whole answer (an empty answer holds the connection silently).
class ServidorHttp : public QObject {
public:
    using Resposta = std::function<QByteArray(const QByteArray& caminho)>;
    explicit ServidorHttp(Resposta resposta);

    QString base() const;                                            // "http://127.0.0.1:PORT"
    const QList<QByteArray>& caminhos() const { return m_caminhos; } // paths requested, in order

    // A complete answer with status line, optional Content-Type and body.
    static QByteArray resposta(const QByteArray& status, const QByteArray& contentType,
                               const QByteArray& corpo);
    // A base address where nothing listens.
    static QString baseFechada();

private:
    QTcpServer m_server;
    Resposta m_resposta;
    QList<QByteArray> m_caminhos;
};
