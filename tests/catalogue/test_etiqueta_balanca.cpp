// Scale labels read by the server: the company's layouts (prefix, code length, price or weight),
// check digits, unknown codes and zero values, and the product and quantity a label gives. The
// labels are written out whole, so a wrong check-digit rule shows as a refused good label.
#include "data/Call.h"
#include "data/DbError.h"
#include "data/ResultSet.h"
#include "catalogue/UEtiquetaBalanca.h"
#include "platform/ScriptedDialogs.h"
#include "support/StandardShop.h"
#include "support/TestDatabase.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

// One label layout as the server keeps it: the prefix that starts the label, how many digits the
// scale code takes, and whether the value digits are a price (PRECO) or a weight (PESO).
struct Layout {
    QString prefixo;
    int digitos;
    QString valor;
};
using Layouts = QList<Layout>;

} // namespace

// Registers the list with Qt's metatype system, so it can be a QTest data column and come back out
// through QFETCH.
Q_DECLARE_METATYPE(Layouts)

class TestEtiquetaBalanca : public QObject {
    Q_OBJECT
    std::unique_ptr<Connection> gerente;
    // Product codes set in initTestCase, compared with the Codigo that a label resolves to.
    int banana = 0, queijo = 0, bolo = 0, velho = 0, embalado = 0;

    // Every procedure here takes the company and the CNPJ as its last parameters, so they are
    // bound once here; callers chain their own parameters onto the returned Call.
    Call chamar(const QString& texto) {
        Call q(*gerente, texto);
        q.setInt(QStringLiteral("CodEmpresa"), StandardShop::instance().empresa);
        q.setString(QStringLiteral("CodCnpj"), StandardShop::instance().cnpj);
        return q;
    }
    // Replaces the layouts; the 6-digit scale code is set only where a layout carries it.
    void layouts(const Layouts& l) {
        TestDatabase& db = TestDatabase::instance();
        // Codes of 10000 and up need five or six digits. They are cleared first because the server
        // refuses a layout that would leave a product's code too long, as codigos shows.
        db.adminExec(QStringLiteral("UPDATE produto SET CodigoBalanca = NULL WHERE CodigoBalanca >= 10000"));
        db.adminExec(QStringLiteral("DELETE FROM etiqueta_balanca"));
        for (const Layout& x : l)
            alterarLayout(x.prefixo, x.digitos, x.valor);
        // Only bolo's 123456 needs six digits, so it is set again only when some layout allows
        // that length.
        if (std::any_of(l.begin(), l.end(), [](const Layout& x) { return x.digitos == 6; }))
            codigoBalanca(bolo, 123456);
    }
    void alterarLayout(const QString& prefixo, int digitos, const QString& valor) {
        chamar(QStringLiteral("CALL SP_AlterarEtiquetaBalanca(:P,:D,:V,:CodEmpresa,:CodCnpj)"))
            .setString(QStringLiteral("P"), prefixo)
            .setInt(QStringLiteral("D"), digitos)
            .setString(QStringLiteral("V"), valor)
            .exec();
    }
    void codigoBalanca(int produto, qint64 codigo) {
        chamar(QStringLiteral("CALL SP_AlterarCodigoBalanca(:Produto,:Codigo,:CodEmpresa,:CodCnpj)"))
            .setInt(QStringLiteral("Produto"), produto)
            .setDouble(QStringLiteral("Codigo"), double(codigo))
            .exec();
    }
    // Turns a server refusal into its message text; an empty result means the call went through.
    // Exceptions other than DbError are not caught.
    QString erroDe(const std::function<void()>& f) {
        try {
            f();
        } catch (const DbError& e) {
            return e.message();
        }
        return {};
    }

private slots:
    void initTestCase() {
        StandardShop& loja = StandardShop::instance();
        TestDatabase& db = TestDatabase::instance();
        banana = db.createProduct(loja.empresa, QStringLiteral("BANANA PRATA"), 6.0, 0,
                                  QStringLiteral("7890000001011"), QStringLiteral("KG"));
        queijo = db.createProduct(loja.empresa, QStringLiteral("QUEIJO MUSSARELA"), 39.9, 0,
                                  QStringLiteral("7890000001028"), QStringLiteral("KG"));
        bolo = db.createProduct(loja.empresa, QStringLiteral("BOLO DE FUBA"), 20.0, 0,
                                QStringLiteral("7890000001035"), QStringLiteral("KG"));
        velho = db.createProduct(loja.empresa, QStringLiteral("PEPINO"), 3.0, 0,
                                 QStringLiteral("7890000001042"), QStringLiteral("KG"));
        // an in-store code of the 2 range that is an ordinary packaging
        embalado = db.createProduct(loja.empresa, QStringLiteral("PAO DE QUEIJO PCT"), 8.0, 0,
                                    QStringLiteral("2789000000019"));
        // Every procedure call in this test goes through this manager session, opened once for the
        // whole case.
        gerente = std::make_unique<Connection>(db.companyApp(loja.empresa));
        gerente->open();
        loja.loginOn(*gerente, loja.gerenteNome, loja.gerenteSenha);
        layouts({{QStringLiteral("2"), 6, QStringLiteral("PRECO")}}); // room for a 6-digit code
        codigoBalanca(banana, 1);
        codigoBalanca(queijo, 25);
        codigoBalanca(velho, 7);
        // PEPINO keeps its code 7 while it is made inactive, so the label 2 0007 finds a product
        // and is refused as inactive.
        db.adminExec(QStringLiteral("UPDATE produto SET Situacao = 'I' WHERE Codigo = %1").arg(velho));
    }

    void leitura_data() {
        QTest::addColumn<Layouts>("config");
        QTest::addColumn<QString>("barras");
        QTest::addColumn<int>("produto"); // 0: no row (not a label, nor a packaging)
        QTest::addColumn<QString>("quantidade");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("erro");
        // An empty list deletes every layout row and leaves the server on its default layout.
        const Layouts padrao;
        const Layouts peso5{{QStringLiteral("2"), 5, QStringLiteral("PESO")}};
        // Two prefixes that share a first digit; each label is read by the layout whose prefix it
        // starts with.
        const Layouts dois{{QStringLiteral("20"), 4, QStringLiteral("PRECO")},
                           {QStringLiteral("21"), 4, QStringLiteral("PESO")}};
        const Layouts seis{{QStringLiteral("2"), 6, QStringLiteral("PRECO")}};
        const QString ok;
        // default: prefix 2, 4-digit code, price in centavos; the quantity is what the price buys
        QTest::newRow("preço, padrão") << padrao << "2000100002995" << banana << "0.498" << "2.99" << ok;
        // Only the last digit differs from the good label above, so the refusal can come only from
        // the check digit.
        QTest::newRow("dígito errado") << padrao << "2000100002996" << -1 << "" << ""
                                       << "dígito verificador";
        // No product holds code 9999, and the message names the code read from the label.
        QTest::newRow("código desconhecido") << padrao << "2999900010005" << -1 << "" << ""
                                             << "Código de balança não cadastrado: 9999.";
        // A zero price is refused instead of yielding a zero quantity.
        QTest::newRow("preço zero") << padrao << "2000100000007" << -1 << "" << "" << "preço zero";
        QTest::newRow("produto inativo") << padrao << "2000700010000" << -1 << "" << ""
                                         << "Produto inativo.";
        // Under the default layout these digits would read as code 7890, but the barcode belongs
        // to a packaging, so the row comes back as that packaging with no label values.
        QTest::newRow("embalagem da faixa 2") << padrao << "2789000000019" << embalado << "" << ""
                                              << ok;
        // Twelve digits fit no layout, so the query returns no row and no error.
        QTest::newRow("não é etiqueta") << padrao << "789000000101" << 0 << "" << "" << ok;
        // weight in grams after a 5-digit code
        QTest::newRow("peso, código de 5") << peso5 << "2000250005006" << queijo << "0.500"
                                           << "19.95" << ok;
        // two prefixes: 20 for price labels, 21 for weight labels
        QTest::newRow("21 peso") << dois << "2100250012506" << queijo << "1.250" << "49.88" << ok;
        // Prefix 20, code 0001, value digits 000450: 4.50 at 6.00 a kilo gives 0.750.
        QTest::newRow("20 preço") << dois << "2000010004508" << banana << "0.750" << "4.50" << ok;
        // 21 | 0025 | 000000 | 8: a zero weight is refused, as a zero price is on a price label.
        QTest::newRow("peso zero") << dois << "2100250000008" << -1 << "" << "" << "peso zero";
        // Prefix 22 matches neither 20 nor 21, so the row is treated like a barcode that is not a
        // label: no row and no error.
        QTest::newRow("prefixo não configurado") << dois << "2200100002999" << 0 << "" << "" << ok;
        // Prefix 2, code 123456 (bolo), five value digits 01000: 10.00 at 20.00 a kilo gives
        // 0.500.
        QTest::newRow("código de 6") << seis << "2123456010008" << bolo << "0.500" << "10.00" << ok;
    }
    void leitura() {
        QFETCH(Layouts, config);
        QFETCH(QString, barras);
        QFETCH(int, produto);
        QFETCH(QString, quantidade);
        QFETCH(QString, total);
        QFETCH(QString, erro);
        // Each row sets its own layouts first, because the same digits read differently under each
        // layout.
        layouts(config);
        ResultSet r;
        const QString falha = erroDe([&] {
            r.load(chamar(QStringLiteral("CALL SP_ConsultaProdutoVenda(:B,:CodEmpresa,:CodCnpj)"))
                       .setString(QStringLiteral("B"), barras)
                       .open());
        });
        // A -1 row passes when the server's message contains the expected fragment anywhere in its
        // text.
        if (produto < 0) {
            QVERIFY2(falha.contains(erro), qPrintable(falha));
            return;
        }
        QVERIFY2(falha.isEmpty(), qPrintable(falha));
        // 0 means neither a label nor a known barcode: no row, and no error either.
        QCOMPARE(r.rowCount(), produto == 0 ? 0 : 1);
        if (produto == 0)
            return;
        const auto col = [&](const char* n) { return r.field(QLatin1String(n)); };
        QCOMPARE(col("Codigo").asInteger(), produto);
        // Every row that gets this far, label or packaging, has factor 1.
        QCOMPARE(col("fator_conversao").asInteger(), 1);
        // An empty quantity marks the packaging row, whose label columns must then be null.
        if (quantidade.isEmpty()) {
            QVERIFY(col("QuantidadeEtiqueta").isNull());
            QVERIFY(col("TotalEtiqueta").isNull());
            return;
        }
        // Compared as text at three and two decimals, so the server's numbers only have to agree
        // to those places.
        QCOMPARE(QString::number(col("QuantidadeEtiqueta").asFloat(), 'f', 3), quantidade);
        QCOMPARE(QString::number(col("TotalEtiqueta").asFloat(), 'f', 2), total);
        // Every label row here is for a product sold by the kilo.
        QCOMPARE(col("Unidade").asString(), QStringLiteral("KG"));
    }

    // What the manager may configure, and what the server refuses.
    void configuracao_data() {
        QTest::addColumn<QString>("prefixo");
        QTest::addColumn<int>("digitos");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("erro");
        // A prefix that already exists is accepted again with new settings, and the lowercase
        // value kind is stored in upper case.
        QTest::newRow("20 de novo: 5/peso") << "20" << 5 << "peso" << "";
        // In 13 digits, prefix 21 and a six-digit code leave 13 - 2 - 6 - 1 = 4 digits for the
        // price.
        QTest::newRow("21/6/preço: 4 dígitos de valor") << "21" << 6 << "PRECO" << "";
        QTest::newRow("prefixo com letra") << "2a" << 4 << "PRECO" << "1 ou 2 dígitos";
        QTest::newRow("prefixo de 3") << "200" << 4 << "PRECO" << "1 ou 2 dígitos";
        QTest::newRow("código de 3") << "2" << 3 << "PRECO" << "4, 5 ou 6 dígitos";
        QTest::newRow("código de 7") << "2" << 7 << "PRECO" << "4, 5 ou 6 dígitos";
        QTest::newRow("valor desconhecido") << "2" << 4 << "GRAMAS" << "PRECO ou PESO";
        // With 20 configured, every label starting 20 would also start with 2, so the server
        // refuses prefix 2.
        QTest::newRow("se confunde com 20") << "2" << 4 << "PESO" << "se confunde com o prefixo 20";
    }
    void configuracao() {
        QFETCH(QString, prefixo);
        QFETCH(int, digitos);
        QFETCH(QString, valor);
        QFETCH(QString, erro);
        // Every row starts from the single layout 20/4/PRECO, and that is what a refused row must
        // leave behind.
        layouts({{QStringLiteral("20"), 4, QStringLiteral("PRECO")}});
        const QString falha = erroDe([&] { alterarLayout(prefixo, digitos, valor); });
        QVERIFY2(erro.isEmpty() ? falha.isEmpty() : falha.contains(erro), qPrintable(falha));
        const QString guardado = TestDatabase::instance()
                                     .adminValue(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(Prefixo,'/',"
                                                                "DigitosCodigo,'/',Valor) ORDER BY Prefixo) "
                                                                "FROM etiqueta_balanca"))
                                     .toString();
        if (!erro.isEmpty())
            QCOMPARE(guardado, QStringLiteral("20/4/PRECO")); // nothing changed
        else
            QVERIFY2(guardado.contains(prefixo + u'/' + QString::number(digitos) + u'/' + valor.toUpper()),
                     qPrintable(guardado));
    }

    // Scale codes: unique within the company, no longer than the layouts allow; a layout that would
    // leave a product's code too long is refused.
    void codigos() {
        layouts({{QStringLiteral("2"), 6, QStringLiteral("PRECO")}});
        // Code 1 already belongs to banana, and the refusal names that product.
        QVERIFY(erroDe([&] { codigoBalanca(queijo, 1); }).contains(QStringLiteral("BANANA PRATA")));
        // Seven digits exceed the six the current layout allows.
        QVERIFY(erroDe([&] { codigoBalanca(queijo, 1234567); }).contains(QStringLiteral("de 1 a 6")));
        // Bolo holds 123456 under the six-digit layout, so cutting the code length to four is
        // refused.
        QVERIFY(erroDe([&] { alterarLayout(QStringLiteral("2"), 4, QStringLiteral("PRECO")); })
                    .contains(QStringLiteral("maior que o número de dígitos")));
        // The refusals changed nothing: the layout is still six digits and queijo's code is still
        // 25.
        QCOMPARE(TestDatabase::instance()
                     .adminValue(QStringLiteral("SELECT DigitosCodigo FROM etiqueta_balanca"))
                     .toInt(),
                 6);
        QCOMPARE(TestDatabase::instance()
                     .adminValue(QStringLiteral("SELECT CodigoBalanca FROM produto WHERE Codigo = %1").arg(queijo))
                     .toInt(),
                 25);
        // Code 0 clears the column to NULL instead of storing a zero.
        codigoBalanca(velho, 0); // removed
        QVERIFY(TestDatabase::instance()
                    .adminValue(QStringLiteral("SELECT CodigoBalanca FROM produto WHERE Codigo = %1").arg(velho))
                    .isNull());
    }

    // The manager keeps the layouts in their window: the default shown, a prefix added, one that
    // would be read from the same labels refused with the server's reason, one removed.
    void janela() {
        // With no layout rows left, the window opens on the default layout.
        layouts({});
        StandardShop& loja = StandardShop::instance();
        auto dm = loja.makeDataModule();
        loja.loginAsManager(*dm);
        ScriptedDialogs dlg;
        TFrmEtiquetaBalanca w;
        QCOMPARE(w.EdtPrefixo->text(), QStringLiteral("2")); // the default layout
        // The prefix, four code places, seven value places and the check digit add up to 13
        // digits.
        QCOMPARE(w.LblExemplo->text(), QStringLiteral("2 CCCC VVVVVVV D"));
        // Fills the fields as the manager would and clicks Gravar; earlier dialogs are cleared
        // first so that lastText is this save's answer.
        const auto gravar = [&](const QString& prefixo, const QString& digitos, const QString& valor) {
            w.EdtPrefixo->setText(prefixo);
            w.CmbDigitos->setCurrentText(digitos);
            w.CmbValor->setCurrentIndex(w.CmbValor->findData(valor));
            dlg.clear();
            w.BtnGravar->click();
        };
        gravar(QStringLiteral("20"), QStringLiteral("4"), QStringLiteral("PRECO"));
        QCOMPARE(dlg.lastText(), QStringLiteral("Dados gravados com sucesso."));
        gravar(QStringLiteral("21"), QStringLiteral("5"), QStringLiteral("PESO"));
        // The example follows the layout just saved: prefix 21, five code places, five weight
        // places and the check digit.
        QCOMPARE(w.LblExemplo->text(), QStringLiteral("21 CCCCC GGGGG D"));
        QCOMPARE(dlg.lastText(), QStringLiteral("Dados gravados com sucesso."));
        gravar(QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("PRECO"));
        // The server's reason reaches the message unchanged, and only the two saved layouts remain
        // in the list.
        QCOMPARE(dlg.lastText(), QStringLiteral("O prefixo 2 se confunde com o prefixo 20 já configurado."));
        QCOMPARE(DM->CdsEtiquetaBalanca.rowCount(), 2);
        // Selecting the first row loads prefix 20 into the edit fields, and that prefix is the one
        // Excluir removes.
        DM->CdsEtiquetaBalanca.setCurrentRow(0); // 20: the fields follow the list
        QCOMPARE(w.EdtPrefixo->text(), QStringLiteral("20"));
        // Queues the Yes answer to the confirmation that Excluir asks before deleting.
        dlg.queueAsk(Dialogs::Button::Yes);
        w.BtnExcluir->click();
        QCOMPARE(TestDatabase::instance()
                     .adminValue(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(Prefixo,'/',DigitosCodigo,'/',Valor)) "
                                                "FROM etiqueta_balanca"))
                     .toString(),
                 QStringLiteral("21/5/PESO"));
        QCOMPARE(DM->CdsEtiquetaBalanca.rowCount(), 1);
    }

    // A fraction is refused for a product sold by the unit; a product sold by weight keeps grams.
    void quantidadeFracionada() {
        Connection caixa(TestDatabase::instance().companyApp(StandardShop::instance().empresa));
        caixa.open();
        // the stock ledger takes kilograms for a product sold by weight, whole units otherwise
        const auto movimento = [&](const QString& barras, double qtd) {
            // Returns the server's refusal message, or an empty string when the movement was
            // accepted.
            return erroDe([&] {
                chamar(QStringLiteral("CALL Sp_MovimentoKardex(:B,:Q,1,'E','','GERENTE',:CodEmpresa,"
                                      ":CodCnpj,0)"))
                    .setString(QStringLiteral("B"), barras)
                    .setDouble(QStringLiteral("Q"), qtd)
                    .exec();
            });
        };
        // QUEIJO is sold by the kilo, so a quantity of 2.345 is accepted.
        QCOMPARE(movimento(QStringLiteral("7890000001028"), 2.345), QString());
        // The packaging product is sold by the unit, so a quantity of 1.5 is refused.
        QVERIFY(movimento(QStringLiteral("2789000000019"), 1.5).contains(QStringLiteral("fracionada")));
        // a weight label in the stock movement names its product
        layouts({{QStringLiteral("2"), 5, QStringLiteral("PESO")}});
        // The weight label resolves to QUEIJO: after 2.345 and then 0.5, the stock reads back as
        // 2.845.
        QCOMPARE(movimento(QStringLiteral("2000250005006"), 0.5), QString());
        QCOMPARE(TestDatabase::instance()
                     .adminValue(QStringLiteral("SELECT CAST(EstoqueAtual AS CHAR) FROM produto WHERE Codigo = %1")
                                     .arg(queijo))
                     .toString(),
                 QStringLiteral("2.845"));
    }
};

QTEST_MAIN(TestEtiquetaBalanca)
#include "test_etiqueta_balanca.moc"
