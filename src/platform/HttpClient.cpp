#include "platform/HttpClient.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimer>

#include <stdexcept>

namespace {

QString charsetOf(const QByteArray& contentType)
{
    static const QRegularExpression re(QStringLiteral("charset\\s*=\\s*\"?([^\";\\s]+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(QString::fromLatin1(contentType));
    return m.hasMatch() ? m.captured(1).toLower() : QString();
}

} // namespace

QString decodeBody(const QByteArray& body, const QString& charset)
{
    const QString name = charset.trimmed().toLower();
    if (name == u"windows-1252" || name == u"cp1252" || name == u"us-ascii" || name == u"ascii")
        return QString::fromLatin1(body); // Latin-1 covers these for the text the services send
    if (!name.isEmpty()) {
        if (auto enc = QStringConverter::encodingForName(name.toLatin1().constData())) {
            QStringDecoder dec(*enc);
            return dec.decode(body);
        }
    }
    return QString::fromUtf8(body);
}

HttpResponse httpGet(const QUrl& url, int timeoutMs)
{
    HttpResponse r;
    if (!url.isValid() || url.scheme().isEmpty()) {
        r.error = QStringLiteral("Endereço inválido: %1").arg(url.toString());
        return r;
    }
    QNetworkAccessManager nam;
    nam.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkRequest req(url);
    req.setTransferTimeout(timeoutMs);
    QNetworkReply* reply = nam.get(req);

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        r.timedOut = true;
        reply->abort();
        loop.quit();
    });
    timer.start(timeoutMs);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    r.status = status.isValid() ? status.toInt() : 0;
    if (reply->isOpen())
        r.raw = reply->readAll();
    r.charset = charsetOf(reply->header(QNetworkRequest::ContentTypeHeader).toByteArray());
    r.body = decodeBody(r.raw, r.charset);
    if (r.timedOut || reply->error() == QNetworkReply::TimeoutError
        || reply->error() == QNetworkReply::OperationCanceledError) {
        r.timedOut = true;
        r.error = QStringLiteral("Tempo esgotado ao acessar %1").arg(url.toString());
    } else if (reply->error() != QNetworkReply::NoError && r.status == 0) {
        r.error = reply->errorString();
    }
    delete reply;
    return r;
}

HttpResponse httpGetOrThrow(const QUrl& url, int timeoutMs)
{
    HttpResponse r = httpGet(url, timeoutMs);
    if (!r.answered())
        throw std::runtime_error(r.error.toStdString());
    return r;
}
