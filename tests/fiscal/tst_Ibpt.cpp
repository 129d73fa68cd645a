// The IBPT table's file as the IBPT publishes it (';', Latin-1 or UTF-8, descriptions in quotes,
// an exception row, services' rows), the refusal of malformed rows naming every bad line, and the
// arithmetic of the approximate taxes (half away from zero, to the cent) with the text the note
// and the DANFE carry.
#include "fiscal/Ibpt.h"

#include <QFile>
#include <QtTest>

namespace {

const QString kCabecalho = QStringLiteral(
    "codigo;ex;tipo;descricao;nacionalfederal;importadosfederal;estadual;municipal;vigenciainicio;"
    "vigenciafim;chave;versao;fonte");

QString linha(const QString& codigo, const QString& ex = {}, const QString& estadual = "18.00",
              const QString& fim = "31/08/2026", const QString& versao = "26.1.L") {
    return QStringLiteral("%1;%2;0;\"Produto\";7.85;11.20;%3;0.00;20/06/2026;%4;5C9E1A;%5;IBPT")
        .arg(codigo, ex, estadual, fim, versao);
}

QByteArray fixture() {
    QFile f(QStringLiteral(TILVAR_SOURCE_DIR "/tests/fiscal/ibpt/TabelaIBPTaxSP26.1.L.csv"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

Currency c(const char* t) {
    return Currency::fromDecimalText(QString::fromLatin1(t));
}

} // namespace

class TstIbpt : public QObject {
    Q_OBJECT
private slots:
    // The fixture is Latin-1 with CRLF, as the IBPT ships it; the same text in UTF-8 reads alike.
    void leitura_data() {
        QTest::addColumn<QByteArray>("conteudo");
        const QByteArray latin1 = fixture();
        QVERIFY(!latin1.isEmpty());
        QVERIFY(latin1.contains("ind\xfastria")); // really Latin-1
        QTest::newRow("Latin-1, CRLF") << latin1;
        QTest::newRow("UTF-8 with BOM, LF")
            << QByteArray("\xEF\xBB\xBF") +
                   QString::fromLatin1(latin1).toUtf8().replace("\r\n", "\n");
    }
    void leitura() {
        QFETCH(QByteArray, conteudo);
        const ibpt::Tabela t = ibpt::lerTabela(conteudo, QStringLiteral("/tmp/TabelaIBPTaxSP26.1.L.csv"));
        QCOMPARE(t.uf, QStringLiteral("SP"));
        QCOMPARE(t.versao, QStringLiteral("26.1.L"));
        QCOMPARE(t.chave, QStringLiteral("5C9E1A"));
        QCOMPARE(t.fonte, QStringLiteral("IBPT/empresometro.com.br"));
        QCOMPARE(t.inicio, QDate(2026, 6, 20));
        QCOMPARE(t.fim, QDate(2026, 8, 31));
        QCOMPARE(t.linhas.size(), 7);
        const ibpt::Linha& queijo = t.linhas.at(2); // its description holds a ';' in quotes
        QCOMPARE(queijo.numero, 4);
        QCOMPARE(queijo.codigo, QStringLiteral("04069000"));
        QCOMPARE(queijo.estadual, c("7.00"));
        const ibpt::Linha& ex = t.linhas.at(4);
        QCOMPARE(ex.codigo, QStringLiteral("39269090"));
        QCOMPARE(ex.ex, QStringLiteral("01"));
        QCOMPARE(ex.nacional, c("9.10"));
        QCOMPARE(ex.importado, c("15.30"));
        QCOMPARE(ex.estadual, c("12.00"));
        QCOMPARE(t.linhas.at(5).tipo, 1); // NBS, 9 digits
        QCOMPARE(t.linhas.at(6).tipo, 2); // LC 116
        QCOMPARE(t.linhas.at(6).municipal, c("2.00"));
        const QByteArray json = ibpt::linhasJson(t);
        QVERIFY2(json.startsWith(R"([[2,"19052090","",0,"7.8500","11.2000","18.0000","0.0000"],[3,)"),
                 json.left(80).constData());
        QVERIFY(json.contains(R"([6,"39269090","01",0,"9.1000","15.3000","12.0000","0.0000"])"));
    }

    // A file with bad rows is refused whole; the reason names each bad line (the header is 1).
    void recusas_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("another file's header")
            << "codigo;descricao;aliquota\n19052090;X;1.00"
            << "Linha 1: não é uma tabela IBPT (o cabeçalho deve ser " + kCabecalho + ").";
        QTest::newRow("a column short")
            << kCabecalho + "\n" + linha("19052090") + "\n19052091;;0;\"X\";1;1;1;0;20/06/2026;31/08/2026;K;26.1.L"
            << "Linha 3: 12 colunas; a tabela tem 13.";
        QTest::newRow("NCM of seven digits") << kCabecalho + "\n" + linha("1905209")
                                             << "Linha 2: código \"1905209\" inválido (NCM de 8 dígitos).";
        QTest::newRow("rate above 100") << kCabecalho + "\n" + linha("19052090") + "\n" +
                                               linha("19052091", {}, "180.00")
                                        << "Linha 3: alíquota estadual \"180.00\" inválida (0 a 100).";
        QTest::newRow("rate with a thousands point")
            << kCabecalho + "\n" + linha("19052090", {}, "1.000,00")
            << "Linha 2: alíquota estadual \"1.000,00\" inválida (0 a 100).";
        QTest::newRow("31/02") << kCabecalho + "\n" + linha("19052090", {}, "18.00", "31/02/2026")
                               << "Linha 2: vigência \"20/06/2026\" a \"31/02/2026\" inválida (dd/mm/aaaa).";
        QTest::newRow("exception in letters") << kCabecalho + "\n" + linha("19052090", "EX1")
                                              << "Linha 2: exceção \"EX1\" inválida.";
        QTest::newRow("the same code and exception twice")
            << kCabecalho + "\n" + linha("19052090") + "\n" + linha("19052090", "01") + "\n\n" +
                   linha("19052090", "01")
            << "Linha 5: código 19052090 exceção 01 repete a linha 3.";
        QTest::newRow("another version mid-file")
            << kCabecalho + "\n" + linha("19052090") + "\n" +
                   linha("19052091", {}, "18.00", "31/08/2026", "26.2.A")
            << "Linha 3: vigência ou versão diferente da primeira linha.";
        QTest::newRow("two bad lines, both named")
            << kCabecalho + "\n" + linha("19052090", {}, "x") + "\n" + linha("19052091") + "\n" +
                   linha("ABC")
            << "Linha 2: alíquota estadual \"x\" inválida (0 a 100).\n"
               "Linha 4: código \"ABC\" inválido (NCM de 8 dígitos).";
        QTest::newRow("a code with a tab in it") << kCabecalho + "\n" + linha("1905\t2090")
                                                << "Linha 2: código \"1905\t2090\" inválido (NCM de 8 dígitos).";
        QTest::newRow("a negative rate") << kCabecalho + "\n" + linha("19052090", {}, "-1.00")
                                         << "Linha 2: alíquota estadual \"-1.00\" inválida (0 a 100).";
        QTest::newRow("a picture instead of a table")
            << QString::fromLatin1("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR", 16)
            << "Linha 1: não é uma tabela IBPT (o cabeçalho deve ser " + kCabecalho + ").";
        QTest::newRow("header only") << kCabecalho + "\r\n" << "A tabela IBPT não tem linhas.";
        QTest::newRow("empty file") << QString() << "Linha 1: não é uma tabela IBPT (o cabeçalho deve ser " +
                                                        kCabecalho + ").";
    }
    void recusas() {
        QFETCH(QString, texto);
        QFETCH(QString, motivo);
        try {
            ibpt::lerTabela(texto.toLatin1());
            QFAIL("accepted");
        } catch (const ibpt::ErroTabela& e) {
            QCOMPARE(QString::fromStdString(e.what()), motivo);
        }
    }

    // The description is not kept: a very long one, with emoji, quotes and ';' inside, is read
    // past without harm.
    void descricaoQualquer() {
        const QString descricao = QStringLiteral("\"") + QString(10000, QLatin1Char('A')) +
                                  QStringLiteral(" 🍪 \"\"aspas\"\"; ponto e vírgula\\\"");
        const QString texto = kCabecalho + "\n19052090;;0;" + descricao +
                              ";7.85;11.20;18.00;0.00;20/06/2026;31/08/2026;5C9E1A;26.1.L;IBPT\n";
        const ibpt::Tabela t = ibpt::lerTabela(texto.toUtf8());
        QCOMPARE(t.linhas.size(), 1);
        QCOMPARE(t.linhas.first().estadual, c("18.00"));
    }

    // Each sphere rounded to the cent on its own, half away from zero; without the table only
    // the product's own federal percentage.
    void tributos_data() {
        QTest::addColumn<QString>("valor");
        QTest::addColumn<bool>("tabela");
        QTest::addColumn<QString>("federal");
        QTest::addColumn<QString>("estadual");
        QTest::addColumn<QString>("municipal");
        QTest::addColumn<QString>("impFederal");
        QTest::addColumn<QString>("esperado"); // federal|estadual|municipal
        QTest::newRow("table, 10.00: 0.785 rounds up") << "10.00" << true << "7.85" << "18.00" << "0.00"
                                                       << "4.20" << "0.79|1.80|0.00";
        QTest::newRow("table, 6.50: 1.625 up, 0.92495 down")
            << "6.50" << true << "14.23" << "25.00" << "0.00" << "0" << "0.92|1.63|0.00";
        QTest::newRow("table with a municipal rate") << "123.45" << true << "13.45" << "0.00" << "2.90"
                                                     << "0" << "16.60|0.00|3.58";
        QTest::newRow("not in the table: the product's 4.2 %") << "12.00" << false << "0" << "0" << "0"
                                                               << "4.20" << "0.50|0.00|0.00";
        QTest::newRow("not in the table, no percentage") << "12.00" << false << "0" << "0" << "0" << "0"
                                                         << "0.00|0.00|0.00";
        QTest::newRow("four-decimal rate") << "1000.00" << true << "4.2345" << "0.0049" << "0"
                                           << "0" << "42.35|0.05|0.00";
    }
    void tributos() {
        QFETCH(QString, valor);
        QFETCH(bool, tabela);
        QFETCH(QString, federal);
        QFETCH(QString, estadual);
        QFETCH(QString, municipal);
        QFETCH(QString, impFederal);
        QFETCH(QString, esperado);
        const ibpt::Aliquotas a{tabela, Currency::fromDecimalText(federal),
                                Currency::fromDecimalText(estadual), Currency::fromDecimalText(municipal)};
        const ibpt::Tributos t = ibpt::doItem(Currency::fromDecimalText(valor), a,
                                              Currency::fromDecimalText(impFederal));
        const auto dois = [](Currency v) { return v.toDecimalText().chopped(2); };
        QCOMPARE(dois(t.federal) + "|" + dois(t.estadual) + "|" + dois(t.municipal), esperado);
    }

    void origem() {
        for (int o = 0; o <= 8; ++o)
            QCOMPARE(ibpt::importado(o), o == 1 || o == 2 || o == 6 || o == 7);
    }

    void texto() {
        ibpt::Tributos s{c("1234.56"), c("0.05"), c("0")};
        QCOMPARE(ibpt::textoLei(s, true),
                 QStringLiteral("Tributos Totais Incidentes (Lei Federal 12.741/2012): Federal R$ "
                                "1.234,56 Estadual R$ 0,05 Municipal R$ 0,00 Fonte: IBPT"));
        QCOMPARE(ibpt::textoLei(s, false),
                 QStringLiteral("Tributos Totais Incidentes (Lei Federal 12.741/2012): Federal R$ "
                                "1.234,56 Estadual R$ 0,05 Municipal R$ 0,00"));
        QVERIFY(ibpt::ehTextoLei(ibpt::textoLei(s, true)));
        QVERIFY(!ibpt::ehTextoLei(QStringLiteral("Obrigado pela preferência")));
    }
};

QTEST_GUILESS_MAIN(TstIbpt)
#include "tst_Ibpt.moc"
