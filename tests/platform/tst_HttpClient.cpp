// The synchronous GET helper against a local server: bodies, charsets, status codes, a server
// that never answers (bounded by the time-out) and a refused connection.
#include "platform/HttpClient.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <stdexcept>

namespace {

// Answers each request with one canned response, or holds the connection silently when empty.
class LocalServer : public QObject {
public:
    explicit LocalServer(QByteArray response) : m_response(std::move(response))
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    m_request += s->readAll();
                    if (!m_request.contains("\r\n\r\n") || m_response.isEmpty())
                        return;
                    s->write(m_response);
                    s->disconnectFromHost();
                });
            }
        });
    }
    QUrl url(const QString& path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }
    QByteArray request() const { return m_request; }

private:
    QTcpServer m_server;
    QByteArray m_response;
    QByteArray m_request;
};

QByteArray response(const QByteArray& status, const QByteArray& contentType, const QByteArray& body)
{
    QByteArray r = "HTTP/1.1 " + status + "\r\n";
    if (!contentType.isEmpty())
        r += "Content-Type: " + contentType + "\r\n";
    r += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    return r;
}

} // namespace

class TestHttpClient : public QObject {
    Q_OBJECT

private slots:
    void readsBody_data();
    void readsBody();
    void silentServerTimesOut();
    void refusedConnection();
};

void TestHttpClient::readsBody_data()
{
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    const QString city = QStringLiteral("{\"localidade\":\"São Paulo\"}");
    QTest::newRow("utf-8 declared") << QByteArray("200 OK") << QByteArray("application/json; charset=utf-8")
                                    << city.toUtf8() << 200 << city;
    QTest::newRow("latin-1 declared") << QByteArray("200 OK")
                                      << QByteArray("application/json; charset=ISO-8859-1")
                                      << city.toLatin1() << 200 << city;
    QTest::newRow("no charset reads utf-8") << QByteArray("200 OK") << QByteArray("application/json")
                                            << city.toUtf8() << 200 << city;
    QTest::newRow("error status is still an answer") << QByteArray("404 Not Found")
                                                     << QByteArray("text/plain") << QByteArray("nada")
                                                     << 404 << QStringLiteral("nada");
}

void TestHttpClient::readsBody()
{
    QFETCH(QByteArray, status);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(int, code);
    QFETCH(QString, text);
    LocalServer server(response(status, contentType, body));
    const HttpResponse r = httpGet(server.url(QStringLiteral("/ws/01001-000/json/")), 10000);
    QVERIFY2(r.answered(), qPrintable(r.error));
    QCOMPARE(r.status, code);
    QCOMPARE(r.body, text);
    QCOMPARE(r.raw, body);
    QVERIFY(!r.timedOut);
    QVERIFY(server.request().startsWith("GET /ws/01001-000/json/ HTTP/1.1\r\n"));
    QCOMPARE(httpGetOrThrow(server.url(QStringLiteral("/")), 10000).status, code);
}

void TestHttpClient::silentServerTimesOut()
{
    LocalServer server{QByteArray()};
    const HttpResponse r = httpGet(server.url(QStringLiteral("/update.php")), 300);
    QVERIFY(r.timedOut);
    QVERIFY(!r.answered());
    QCOMPARE(r.status, 0);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, httpGetOrThrow(server.url(QStringLiteral("/")), 300));
}

void TestHttpClient::refusedConnection()
{
    quint16 port = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    } // closed: nothing listens there now
    const HttpResponse r = httpGet(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)), 10000);
    QVERIFY(!r.answered());
    QVERIFY(!r.timedOut);
    QCOMPARE(r.status, 0);
    QVERIFY(!r.error.isEmpty());
}

QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_HttpClient.moc"
