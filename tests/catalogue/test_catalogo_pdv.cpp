// The workstation's kept product list: folded search keys and the prefix search; the server's
// catalogue counter (moved by product and packaging writes, not by stock); the background read
// and the picker that shows the kept list at once, says when it is being read and fills after.
#include "catalogue/CatalogoPdv.h"
#include "catalogue/UConsultaProduto.h"
#include "data/Call.h"
#include "support/Catalogo.h"
#include "support/StandardShop.h"
#include "support/TestDatabase.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

namespace {

qint64 versao()
{
    return TestDatabase::instance()
        .adminValue(QStringLiteral("SELECT COALESCE(MAX(Versao), 0) FROM catalogo_versao"))
        .toLongLong();
}

QString atual(const char* coluna)
{
    return DM->CdsConsultaEmbPdv.field(QString::fromLatin1(coluna)).asString();
}

} // namespace

class TestCatalogoPdv : public QObject {
    Q_OBJECT
    std::unique_ptr<TDM> dm;
    int pao = 0;

private slots:
    void initTestCase()
    {
        StandardShop& loja = StandardShop::instance();
        dm = loja.makeDataModule();
        TestDatabase& db = TestDatabase::instance();
        pao = db.createProduct(loja.empresa, QStringLiteral("PÃO FRANCÊS"), 10, 0,
                               QStringLiteral("7890000000103"));
        db.createProduct(loja.empresa, QStringLiteral("PALHA DE AÇO"), 2, 0,
                         QStringLiteral("7890000000110"));
        db.createProduct(loja.empresa, QStringLiteral("ABACAXI"), 3, 0,
                         QStringLiteral("7890000000127"));
        db.createProduct(loja.empresa, QStringLiteral("ÁGUA MINERAL"), 1, 0,
                         QStringLiteral("7890000000134"), QStringLiteral("CX"), 12);
        loja.loginAsCashier(*dm);
    }

    void busca_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("achado"); // empty: no row
        QTest::newRow("sem acento acha com acento") << "pao" << "PÃO FRANCÊS";
        QTest::newRow("com acento acha") << "Pão F" << "PÃO FRANCÊS";
        QTest::newRow("a primeira de duas") << "pa" << "PALHA DE AÇO";
        QTest::newRow("acento no inicio") << "agua" << "ÁGUA MINERAL";
        QTest::newRow("primeira linha com A") << "a" << "ABACAXI";
        QTest::newRow("vazio: a primeira") << "" << "ABACAXI";
        QTest::newRow("nenhuma") << "pax" << "";
        QTest::newRow("depois da ultima") << "zz" << "";
    }
    void busca()
    {
        QFETCH(QString, texto);
        QFETCH(QString, achado);
        QVERIFY(lerCatalogo());
        const auto lista = CatalogoPdv::instancia().lista();
        const int linha = lista->linhaDoPrefixo(texto);
        const int col = 1; // Descricao, the picker call's second column
        QCOMPARE(lista->dados.columns[col].name, QStringLiteral("Descricao"));
        QCOMPARE(linha < 0 ? QString() : lista->dados.rows[linha][col].toString(), achado);
        // Rows are in search order: each key no smaller than the one before.
        for (int i = 1; i < lista->chaves.size(); ++i)
            QVERIFY(lista->chaves[i - 1] <= lista->chaves[i]);
    }

    // Product and packaging writes move the counter; a stock movement does not.
    void contador()
    {
        TestDatabase& db = TestDatabase::instance();
        qint64 v = versao();
        db.adminExec(QStringLiteral("UPDATE produto SET EstoqueAtual = EstoqueAtual + 5 WHERE Codigo = %1")
                         .arg(pao));
        QCOMPARE(versao(), v);
        db.adminExec(QStringLiteral("UPDATE produto SET Margem = 10 WHERE Codigo = %1").arg(pao));
        QVERIFY(versao() > v);
        v = versao();
        db.adminExec(QStringLiteral("UPDATE embalagem SET Desconto = 1 WHERE Produto = %1").arg(pao));
        QVERIFY(versao() > v);
        v = versao();
        db.createProduct(1, QStringLiteral("FEIJÃO"), 8, 0, QStringLiteral("7890000000141"));
        QVERIFY(versao() > v);
    }

    // A kept list that is current shows at once; a changed catalogue is read again in the
    // background while the picker says so, and what was typed meanwhile is found after.
    void seletorMostraEAtualiza()
    {
        QVERIFY(lerCatalogo());
        QVERIFY(CatalogoPdv::instancia().listaEstaAtual());
        {
            TFrmConsultaProduto seletor;
            seletor.show();
            QVERIFY(seletor.LblSituacao->isHidden());
            QCOMPARE(DM->CdsConsultaEmbPdv.rowCount(), CatalogoPdv::instancia().lista()->dados.rows.size());
            QTest::keyClicks(seletor.EdtNome, QStringLiteral("agu"));
            QCOMPARE(atual("Descricao"), QStringLiteral("ÁGUA MINERAL"));
        }
        TestDatabase::instance().createProduct(1, QStringLiteral("AGRIÃO"), 2, 0,
                                               QStringLiteral("7890000000158"));
        QVERIFY(!CatalogoPdv::instancia().listaEstaAtual());
        TFrmConsultaProduto seletor;
        seletor.show();
        QVERIFY(!seletor.LblSituacao->isHidden());
        QCOMPARE(seletor.LblSituacao->text(), QStringLiteral("Atualizando a lista de produtos..."));
        QTest::keyClicks(seletor.EdtNome, QStringLiteral("agr"));
        QTRY_VERIFY_WITH_TIMEOUT(seletor.LblSituacao->isHidden(), 20000);
        QCOMPARE(atual("Descricao"), QStringLiteral("AGRIÃO"));
        QCOMPARE(atual("CodigoBarras"), QStringLiteral("7890000000158"));
    }
};

QTEST_MAIN(TestCatalogoPdv)
#include "test_catalogo_pdv.moc"
