// The static Pix BR Code: keys read by their form, the payload field by field and by CRC.
#include "fiscal/Crc16.h"
#include "fiscal/PixBrCode.h"

#include <QtTest>

#include <stdexcept>

namespace {

struct Campo {
    QByteArray id;
    QByteArray valor;
};

// Top-level EMV records; fails the test on a length that runs past the end.
QList<Campo> campos(const QByteArray& p) {
    QList<Campo> out;
    qsizetype i = 0;
    while (i + 4 <= p.size()) {
        bool ok = false;
        const int len = p.mid(i + 2, 2).toInt(&ok);
        if (!ok || i + 4 + len > p.size())
            return {};
        out.append({p.mid(i, 2), p.mid(i + 4, len)});
        i += 4 + len;
    }
    return i == p.size() ? out : QList<Campo>{};
}

QByteArray valorDe(const QList<Campo>& cs, const char* id) {
    for (const Campo& c : cs)
        if (c.id == id)
            return c.valor;
    return {};
}

Currency reais(const QString& texto) {
    return Currency::fromDecimalText(texto);
}

} // namespace

class TestPixBrCode : public QObject {
    Q_OBJECT
private slots:
    void chaves_data();
    void chaves();
    void payload_data();
    void payload();
    void recusados_data();
    void recusados();
};

void TestPixBrCode::chaves_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("tipo"); // server code; "" = none
    QTest::addColumn<QString>("chave");
    QTest::addColumn<QString>("erro"); // part of the message; "" = none
    QTest::newRow("CPF with punctuation") << "123.456.789-09" << "CPF" << "12345678909" << "";
    QTest::newRow("CPF, wrong check digit") << "123.456.789-00" << "" << "" << "CPF inválido";
    QTest::newRow("phone without +55 reads as a CPF")
        << "61912345678" << "" << "" << "um telefone começa com +55";
    QTest::newRow("CNPJ with punctuation")
        << "11.222.333/0001-81" << "CNPJ" << "11222333000181" << "";
    QTest::newRow("CNPJ, wrong check digit") << "11222333000180" << "" << "" << "CNPJ inválido";
    QTest::newRow("CNPJ, all digits equal") << "11111111111111" << "" << "" << "CNPJ inválido";
    QTest::newRow("e-mail lower-cased, blanks trimmed")
        << " Loja@Exemplo.COM.br " << "EMAIL" << "loja@exemplo.com.br" << "";
    QTest::newRow("e-mail without domain") << "loja@" << "" << "" << "E-mail inválido";
    QTest::newRow("e-mail with a blank") << "lo ja@x.com" << "" << "" << "E-mail inválido";
    QTest::newRow("e-mail of 77 characters")
        << QString(65, u'a') + "@exemplo.com" << "EMAIL" << QString(65, u'a') + "@exemplo.com"
        << "";
    QTest::newRow("e-mail of 78 characters")
        << QString(66, u'a') + "@exemplo.com" << "" << "" << "E-mail inválido";
    QTest::newRow("mobile phone, punctuated")
        << "+55 (61) 91234-5678" << "TELEFONE" << "+5561912345678" << "";
    QTest::newRow("landline phone") << "+551133334444" << "TELEFONE" << "+551133334444" << "";
    QTest::newRow("phone of another country") << "+14155550100" << "" << "" << "Telefone inválido";
    QTest::newRow("phone, DDD with a zero") << "+5501912345678" << "" << "" << "Telefone inválido";
    QTest::newRow("random key upper-case")
        << "7D9F0335-8DCC-4054-9BF8-B2C3E5A7E6E9" << "ALEATORIA"
        << "7d9f0335-8dcc-4054-9bf8-b2c3e5a7e6e9" << "";
    QTest::newRow("random key one digit short")
        << "7d9f0335-8dcc-4054-9bf8-b2c3e5a7e6e" << "" << "" << "Chave Pix inválida";
    QTest::newRow("empty: no key, no error") << "   " << "" << "" << "";
    QTest::newRow("twelve digits") << "123456789012" << "" << "" << "Chave Pix inválida";
}

void TestPixBrCode::chaves() {
    QFETCH(QString, texto);
    QFETCH(QString, tipo);
    QFETCH(QString, chave);
    QFETCH(QString, erro);
    const pix::LeituraChave k = pix::lerChave(texto);
    QCOMPARE(pix::codigoTipo(k.tipo), tipo);
    QCOMPARE(k.chave, chave);
    if (erro.isEmpty())
        QCOMPARE(k.erro, QString());
    else
        QVERIFY2(k.erro.contains(erro), qPrintable(k.erro));
    if (k.tipo != pix::TipoChave::Nenhuma) // what the server keeps reads back as itself
        QCOMPARE(pix::lerChave(k.chave).chave, k.chave);
}

void TestPixBrCode::payload_data() {
    QTest::addColumn<QString>("chave");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("cidade");
    QTest::addColumn<QString>("valor"); // reais, decimal point
    QTest::addColumn<QString>("txid");
    QTest::addColumn<QByteArray>("campo54"); // "" = absent
    QTest::addColumn<QByteArray>("campo59");
    QTest::addColumn<QByteArray>("campo60");
    QTest::addColumn<QByteArray>("txidNoCodigo");
    QTest::addColumn<QByteArray>("completo"); // whole payload when known from outside; "" = not
    QTest::newRow("public test vector")
        << "11222333000181" << "LOJA EXEMPLO LTDA" << "SAO PAULO" << "28" << "NFCE1234"
        << QByteArray("28.00") << QByteArray("LOJA EXEMPLO LTDA") << QByteArray("SAO PAULO")
        << QByteArray("NFCE1234")
        << QByteArray("00020126360014br.gov.bcb.pix011411222333000181520400005303986540528.00"
                      "5802BR5917LOJA EXEMPLO LTDA6009SAO PAULO62120508NFCE123463040044");
    // Computed apart by a script of its own.
    QTest::newRow("e-mail, accents at both limits")
        << "loja@exemplo.com.br" << QStringLiteral("AÇOUGUE E MERCEARIA ÁGUIA")
        << QStringLiteral("SÃO JOSÉ DO RIO") << "37.9" << "4711" << QByteArray("37.90")
        << QByteArray("ACOUGUE E MERCEARIA AGUIA") << QByteArray("SAO JOSE DO RIO")
        << QByteArray("4711")
        << QByteArray("00020126410014br.gov.bcb.pix0119loja@exemplo.com.br520400005303986540537.90"
                      "5802BR5925ACOUGUE E MERCEARIA AGUIA6015SAO JOSE DO RIO620805044711"
                      "6304D7C9");
    QTest::newRow("phone, no amount, no txid")
        << "+5561912345678" << "MERCADINHO BOA VISTA LTDA" << "BRASILIA" << "0" << ""
        << QByteArray() << QByteArray("MERCADINHO BOA VISTA LTDA") << QByteArray("BRASILIA")
        << QByteArray("***")
        << QByteArray("00020126360014br.gov.bcb.pix0114+55619123456785204000053039865802BR"
                      "5925MERCADINHO BOA VISTA LTDA6008BRASILIA62070503***6304147A");
    QTest::newRow("CPF, whole reais")
        << "12345678909" << "JOSE DA SILVA" << "RECIFE" << "100" << "15" << QByteArray("100.00")
        << QByteArray("JOSE DA SILVA") << QByteArray("RECIFE") << QByteArray("15") << QByteArray();
    QTest::newRow("random key, one centavo")
        << "7d9f0335-8dcc-4054-9bf8-b2c3e5a7e6e9" << "BAR DO ZÉ" << "OSASCO" << "0.01"
        << "9" << QByteArray("0.01") << QByteArray("BAR DO ZE") << QByteArray("OSASCO")
        << QByteArray("9") << QByteArray();
    QTest::newRow("fractions of a centavo round half up")
        << "11222333000181" << "LOJA" << "NATAL" << "12.345" << "1" << QByteArray("12.35")
        << QByteArray("LOJA") << QByteArray("NATAL") << QByteArray("1") << QByteArray();
    QTest::newRow("under half a centavo: no amount")
        << "11222333000181" << "LOJA" << "NATAL" << "0.0049" << "1" << QByteArray()
        << QByteArray("LOJA") << QByteArray("NATAL") << QByteArray("1") << QByteArray();
    QTest::newRow("largest amount field 54 holds")
        << "11222333000181" << "LOJA" << "NATAL" << "9999999999.99" << "1"
        << QByteArray("9999999999.99") << QByteArray("LOJA") << QByteArray("NATAL")
        << QByteArray("1") << QByteArray();
    QTest::newRow("ª º ç and symbols outside ASCII")
        << "11222333000181" << QStringLiteral("Pão & Cia nº1 — ção") << QStringLiteral("Itú")
        << "5" << "1" << QByteArray("5.00") << QByteArray("Pao & Cia no1 cao")
        << QByteArray("Itu") << QByteArray("1") << QByteArray();
    QTest::newRow("txid: only letters and digits, at most 25")
        << "11222333000181" << "LOJA" << "NATAL" << "5" << "PED-12/3 ção" + QString(30, u'9')
        << QByteArray("5.00") << QByteArray("LOJA") << QByteArray("NATAL")
        << "PED123o" + QByteArray(18, '9') << QByteArray();
}

void TestPixBrCode::payload() {
    QFETCH(QString, chave);
    QFETCH(QString, nome);
    QFETCH(QString, cidade);
    QFETCH(QString, valor);
    QFETCH(QString, txid);
    QFETCH(QByteArray, campo54);
    QFETCH(QByteArray, campo59);
    QFETCH(QByteArray, campo60);
    QFETCH(QByteArray, txidNoCodigo);
    QFETCH(QByteArray, completo);

    const pix::Recebedor r{chave, nome, cidade};
    QCOMPARE(pix::conferir(r), QString());
    const QByteArray p = pix::payload(r, reais(valor), txid);
    if (!completo.isEmpty())
        QCOMPARE(p, completo);

    const QList<Campo> cs = campos(p);
    QVERIFY2(!cs.isEmpty(), p.constData());
    QList<QByteArray> ids;
    for (const Campo& c : cs)
        ids << c.id;
    QList<QByteArray> esperados{"00", "26", "52", "53", "54", "58", "59", "60", "62", "63"};
    if (campo54.isEmpty())
        esperados.removeAll("54");
    QCOMPARE(ids, esperados);
    QCOMPARE(valorDe(cs, "00"), QByteArray("01"));
    const QList<Campo> conta = campos(valorDe(cs, "26"));
    QCOMPARE(conta.size(), 2);
    QCOMPARE(conta[0].id + conta[0].valor, QByteArray("00br.gov.bcb.pix"));
    QCOMPARE(conta[1].id + conta[1].valor, "01" + chave.toLatin1());
    QCOMPARE(valorDe(cs, "52"), QByteArray("0000"));
    QCOMPARE(valorDe(cs, "53"), QByteArray("986"));
    QCOMPARE(valorDe(cs, "54"), campo54);
    QCOMPARE(valorDe(cs, "58"), QByteArray("BR"));
    QCOMPARE(valorDe(cs, "59"), campo59);
    QCOMPARE(valorDe(cs, "60"), campo60);
    QCOMPARE(campos(valorDe(cs, "62")).size(), 1);
    QCOMPARE(valorDe(campos(valorDe(cs, "62")), "05"), txidNoCodigo);
    // The CRC covers everything up to and including "6304".
    const QByteArray crc = valorDe(cs, "63");
    QCOMPARE(crc.size(), 4);
    QCOMPARE(crc, QByteArray::number(crc16CcittFalse(p.left(p.size() - 4)), 16)
                      .toUpper()
                      .rightJustified(4, '0'));
    for (char ch : p)
        QVERIFY(ch >= 0x20 && ch <= 0x7E);
}

void TestPixBrCode::recusados_data() {
    QTest::addColumn<QString>("chave");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("cidade");
    QTest::addColumn<QString>("valor"); // reais, decimal point
    QTest::addColumn<QString>("erro");
    QTest::newRow("no key") << "" << "LOJA" << "NATAL" << "1" << "não informada";
    QTest::newRow("key not as read (punctuated CPF)")
        << "123.456.789-09" << "LOJA" << "NATAL" << "1" << "fora do formato";
    QTest::newRow("upper-case e-mail")
        << "Loja@x.com" << "LOJA" << "NATAL" << "1" << "fora do formato";
    QTest::newRow("name of 26") << "11222333000181" << QString(26, u'A') << "NATAL" << "1"
                                << "no máximo 25";
    QTest::newRow("city of 16") << "11222333000181" << "LOJA" << QString(16, u'A') << "1"
                                << "no máximo 15";
    QTest::newRow("empty name") << "11222333000181" << "  " << "NATAL" << "1"
                                << "Informe o nome";
    QTest::newRow("name with nothing ASCII")
        << "11222333000181" << QStringLiteral("😀😀") << "NATAL" << "1" << "letras ou números";
    QTest::newRow("empty city") << "11222333000181" << "LOJA" << "" << "1"
                                << "Informe a cidade";
    QTest::newRow("negative amount")
        << "11222333000181" << "LOJA" << "NATAL" << "-1" << "negativo";
    QTest::newRow("amount past 13 characters")
        << "11222333000181" << "LOJA" << "NATAL" << "10000000000" << "alto demais";
}

void TestPixBrCode::recusados() {
    QFETCH(QString, chave);
    QFETCH(QString, nome);
    QFETCH(QString, cidade);
    QFETCH(QString, valor);
    QFETCH(QString, erro);
    QString msg;
    try {
        pix::payload(pix::Recebedor{chave, nome, cidade}, reais(valor), QStringLiteral("1"));
    } catch (const std::invalid_argument& e) {
        msg = QString::fromUtf8(e.what());
    }
    QVERIFY2(msg.contains(erro), qPrintable(msg));
}

QTEST_GUILESS_MAIN(TestPixBrCode)
#include "tst_PixBrCode.moc"
