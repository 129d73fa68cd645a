#include "controllers/UClienteController.h"

#include "platform/AppConfig.h"
#include "platform/HttpClient.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <stdexcept>

namespace {

[[noreturn]] void cepInvalido() {
    throw std::runtime_error("Cep inválido.");
}

// A masked CEP field with nothing typed reads "-" or blanks: nothing to look up.
bool semDigitos(const QString& cep) {
    for (const QChar c : cep)
        if (!c.isSpace() && c != u'-')
            return false;
    return true;
}

// Base address + "/ws/" + the CEP as typed (spaces and hyphen kept), as one percent-escaped path
// segment, + "/json/".
QUrl enderecoConsulta(const QString& cep) {
    QString base = appConfig().servicos.viaCep.trimmed();
    while (base.endsWith(u'/'))
        base.chop(1);
    const QByteArray segmento = QUrl::toPercentEncoding(cep);
    return QUrl(base + QStringLiteral("/ws/") + QString::fromLatin1(segmento) +
                QStringLiteral("/json/"));
}

QString texto(const QJsonObject& o, const char* chave) {
    const QJsonValue v = o.value(QLatin1String(chave));
    if (!v.isString())
        cepInvalido();
    return v.toString();
}

} // namespace

TClienteController* TClienteController::PegarCEP(const QString& CEP) {
    Encontrado = false;
    if (semDigitos(CEP))
        return nullptr;
    const HttpResponse r = httpGet(enderecoConsulta(CEP), TempoLimiteMs);
    if (!r.answered())
        cepInvalido();
    if (r.status != 200)
        return nullptr;
    QJsonParseError erro{};
    const QJsonDocument doc = QJsonDocument::fromJson(r.body.toUtf8(), &erro);
    if (erro.error != QJsonParseError::NoError || !doc.isObject())
        cepInvalido();
    const QJsonObject o = doc.object();
    // All three are read before any is stored: a bad answer leaves the fields as they were.
    QString endereco = texto(o, "logradouro");
    QString cidade = texto(o, "localidade");
    QString uf = texto(o, "uf");
    Endereco = std::move(endereco);
    Cidade = std::move(cidade);
    UF = std::move(uf);
    Encontrado = true;
    return nullptr;
}
