#include "support/ServidorHttp.h"

#include <QTcpSocket>

#include <memory>

ServidorHttp::ServidorHttp(Resposta resposta) : m_resposta(std::move(resposta)) {
    m_server.listen(QHostAddress::LocalHost);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* s = m_server.nextPendingConnection()) {
            auto pedido = std::make_shared<QByteArray>();
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QTcpSocket::readyRead, s, [this, s, pedido] {
                *pedido += s->readAll();
                if (!pedido->contains("\r\n\r\n"))
                    return;
                const QByteArray caminho = pedido->split(' ').value(1);
                m_caminhos << caminho;
                const QByteArray r = m_resposta(caminho);
                if (r.isEmpty())
                    return;
                s->write(r);
                s->disconnectFromHost();
            });
        }
    });
}

QString ServidorHttp::base() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

QByteArray ServidorHttp::resposta(const QByteArray& status, const QByteArray& contentType,
                                  const QByteArray& corpo) {
    QByteArray r = "HTTP/1.1 " + status + "\r\n";
    if (!contentType.isEmpty())
        r += "Content-Type: " + contentType + "\r\n";
    r += "Content-Length: " + QByteArray::number(corpo.size()) + "\r\nConnection: close\r\n\r\n" +
         corpo;
    return r;
}

QString ServidorHttp::baseFechada() {
    QTcpServer sonda;
    sonda.listen(QHostAddress::LocalHost);
    return QStringLiteral("http://127.0.0.1:%1").arg(sonda.serverPort());
}
