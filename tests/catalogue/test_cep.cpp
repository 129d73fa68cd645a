// Postal-code lookup through the registry windows' helper, against a local server that answers
// like ViaCEP: found (accents kept), unknown CEP, malformed CEP, empty field, escaped path
// segment, server down.
#include "kit/BuscaCep.h"
#include "controllers/UClienteController.h"
#include "platform/AppConfig.h"
#include "platform/ScriptedDialogs.h"
#include "support/ServidorHttp.h"

#include <QLineEdit>
#include <QWidget>
#include <QtTest>

namespace {

// The found answer and the unknown-CEP answer both carry this content type; the 400 answer is sent
// as HTML instead.
const QByteArray kJson = "application/json; charset=utf-8";

// ViaCEP's answers: 200 with the address, 200 with {"erro": true} for an unknown CEP, 400 for a
// malformed one.
QByteArray viaCep(const QByteArray& caminho) {
    // The hyphenated path and the digits-only path get the same address, so both "found" rows
    // expect the same street, city and state.
    if (caminho == "/ws/01001-000/json/" || caminho == "/ws/01001000/json/")
        return ServidorHttp::resposta(
            "200 OK", kJson,
            QStringLiteral("{\n  \"cep\": \"01001-000\",\n  \"logradouro\": \"Praça da Sé\",\n"
                           "  \"complemento\": \"lado ímpar\",\n  \"bairro\": \"Sé\",\n"
                           "  \"localidade\": \"São Paulo\",\n  \"uf\": \"SP\"\n}")
                .toUtf8());
    // An escaped slash after 01001 lands here and not on the found address, so the escaped-segment
    // row passes only if the helper sent the whole input as one encoded segment, not as a path cut
    // at the slash.
    if (caminho.startsWith("/ws/99999") || caminho.startsWith("/ws/01001%2F"))
        return ServidorHttp::resposta("200 OK", kJson, "{\n  \"erro\": true\n}");
    // Every other path lands here, the space-padded one included; those rows expect the old
    // address and no dialog.
    return ServidorHttp::resposta("400 Bad Request", "text/html", "<h1>Erro 400</h1>");
}

} // namespace

class TestCep : public QObject {
    Q_OBJECT

private slots:
    void lookup_data();
    void lookup();
};

void TestCep::lookup_data() {
    QTest::addColumn<QString>("cep");
    QTest::addColumn<bool>("servidorNoAr");
    // When this is set, the server must have seen exactly this one path and no other request.
    QTest::addColumn<QByteArray>("caminho"); // path sent; empty when nothing is sent
    QTest::addColumn<QStringList>("campos"); // street, city, state afterwards
    QTest::addColumn<QString>("mensagem");   // error shown; empty when none

    const QStringList antes{QStringLiteral("RUA VELHA"), QStringLiteral("CIDADE VELHA"),
                            QStringLiteral("MG")};
    const QStringList se{QStringLiteral("Praça da Sé"), QStringLiteral("São Paulo"),
                         QStringLiteral("SP")};
    const QString invalido = QStringLiteral("Cep inválido.");
    QTest::newRow("found with hyphen")
        << "01001-000" << true << QByteArray("/ws/01001-000/json/") << se << QString();
    QTest::newRow("found, digits only")
        << "01001000" << true << QByteArray("/ws/01001000/json/") << se << QString();
    QTest::newRow("unknown CEP keeps the address")
        << "99999-999" << true << QByteArray("/ws/99999-999/json/") << antes << invalido;
    QTest::newRow("malformed CEP (400) keeps the address")
        << "123" << true << QByteArray("/ws/123/json/") << antes << QString();
    QTest::newRow("one escaped path segment")
        << "01001/000?x=1" << true << QByteArray("/ws/01001%2F000%3Fx%3D1/json/") << antes
        << invalido;
    QTest::newRow("sent as typed, spaces kept")
        << " 01001-000 " << true << QByteArray("/ws/%2001001-000%20/json/") << antes << QString();
    QTest::newRow("empty sends nothing") << "" << true << QByteArray() << antes << QString();
    // Neither an empty field nor the mask's blanks reach the server or open a dialog.
    QTest::newRow("empty mask sends nothing")
        << " -   " << true << QByteArray() << antes << QString();
    // When the request fails, the helper shows the same error as for an unknown CEP and leaves the
    // fields as they were.
    QTest::newRow("server down keeps the address")
        << "01001-000" << false << QByteArray() << antes << invalido;
}

void TestCep::lookup() {
    QFETCH(QString, cep);
    QFETCH(bool, servidorNoAr);
    QFETCH(QByteArray, caminho);
    QFETCH(QStringList, campos);
    QFETCH(QString, mensagem);

    ScriptedDialogs dlg;
    ServidorHttp servidor(viaCep);
    // Points the helper at the local server, or at a base where nothing listens for the
    // server-down row.
    appConfig().servicos.viaCep =
        servidorNoAr ? servidor.base() + u'/' : ServidorHttp::baseFechada();

    QWidget janela;
    QLineEdit edtCep(cep, &janela), endereco(QStringLiteral("RUA VELHA"), &janela),
        cidade(QStringLiteral("CIDADE VELHA"), &janela), estado(QStringLiteral("MG"), &janela);
    // The fields are compared as soon as this call returns, so the lookup and any dialog must
    // finish within it.
    buscarCep(&janela, &edtCep, &endereco, &cidade, &estado);

    QCOMPARE((QStringList{endereco.text(), cidade.text(), estado.text()}), campos);
    if (caminho.isEmpty())
        QVERIFY(servidor.caminhos().isEmpty());
    else
        QCOMPARE(servidor.caminhos(), QList<QByteArray>{caminho});
    if (mensagem.isEmpty()) {
        // Any dialog at all fails the row; describe() lists what was shown.
        QVERIFY2(dlg.isEmpty(), qPrintable(dlg.describe()));
    } else {
        QCOMPARE(dlg.count(ScriptedDialogs::Kind::Error), 1);
        QCOMPARE(dlg.lastText(), mensagem);
    }
}

QTEST_MAIN(TestCep)
#include "test_cep.moc"
