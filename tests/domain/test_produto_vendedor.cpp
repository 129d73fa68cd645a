// Product (packaging list) and salesperson controllers against the real server.
#include "controllers/UProdutoController.h"
#include "controllers/UVendedorController.h"
#include "data/Call.h"
#include "support/StandardShop.h"
#include "support/TestDatabase.h"

#include <QtTest>

class TestProdutoVendedor : public QObject {
    Q_OBJECT
    std::unique_ptr<TDM> dm;
    int vinculado = 0, avulso = 0;

    // The session company record for another company of the same database.
    // The session of a company's workstation: its own account, its company record and its
    // manager logged in.
    void sessaoDaEmpresa(int codigo, const QString& cnpj) {
        if (dm->Conn.settings().user != TestDatabase::instance().companyApp(codigo).user) {
            // Another workstation: nobody of the other company is logged in again on it.
            dm->Conn.setReconnectHook({});
            dm->Conn.setSettings(TestDatabase::instance().companyApp(codigo));
            dm->Conn.reopen();
        }
        Call(dm->Conn, QStringLiteral("call SP_ConsultaEmpresa(:CodigoEmpresa,:Cnpj,:Estatus) "))
            .setInt(QStringLiteral("CodigoEmpresa"), codigo)
            .setString(QStringLiteral("Cnpj"), cnpj)
            .setString(QStringLiteral("Estatus"), QStringLiteral("ATIVO"))
            .openInto(dm->CdsEmpresa);
        const StandardShop& loja = StandardShop::instance();
        if (codigo == loja.empresa)
            loja.loginAsManager(*dm);
        else
            loja.loginAs(*dm, QStringLiteral("GERENTE2"), QStringLiteral("gerente2"));
    }

private slots:
    void initTestCase() {
        StandardShop& loja = StandardShop::instance();
        dm = loja.makeDataModule();
        TestDatabase& db = TestDatabase::instance();
        // Sorted by description: the box of six comes first.
        db.createProduct(loja.empresa, QStringLiteral("ABACATE"), 3, 0, QStringLiteral("100"),
                         QStringLiteral("CX"), 6);
        db.createProduct(loja.empresa, QStringLiteral("BANANA"), 1, 0, QStringLiteral("200"));
        db.createCompany(2, QStringLiteral("11.444.777/0001-61"),
                         QStringLiteral("LOJA VAZIA LTDA"));
        db.createUser(2, QStringLiteral("GERENTE2"), QStringLiteral("gerente2"), true, 0);
        vinculado = db.createSalesperson(loja.empresa, QStringLiteral("OPERADOR VINCULADO"),
                                         loja.operadorId);
        avulso = db.createSalesperson(loja.empresa, QStringLiteral("VENDEDOR AVULSO"));
    }
    void init() {
        const StandardShop& loja = StandardShop::instance();
        sessaoDaEmpresa(loja.empresa, loja.cnpj);
    }

    void packagingListSetsTheFirstRowsFactor() {
        TProdutoController c;
        QVERIFY(c.ConsultarEmbPdv());
        const ResultSet& l = dm->CdsConsultaEmbPdv;
        QCOMPARE(l.rowCount(), 2);
        for (const char* coluna :
             {"CodigoBarras", "Descricao", "Embalagem", "Codigo", "Valor", "Fator"})
            QVERIFY2(l.hasColumn(QString::fromLatin1(coluna)), coluna);
        QCOMPARE(l.field(QStringLiteral("Descricao")).asString(), QStringLiteral("ABACATE"));
        QCOMPARE(l.field(QStringLiteral("Valor")).asCurrency(),
                 Currency::fromRaw(180000)); // 6 x 3,00
        QCOMPARE(c.ProdutoModel().Fator, 6);
        QCOMPARE(c.ProdutoModel().CodEmpresa, 1);
    }

    void emptyPackagingListSetsFactorZero() {
        sessaoDaEmpresa(2, QStringLiteral("11.444.777/0001-61"));
        TProdutoController c;
        c.ProdutoModel().Fator = 9;
        QVERIFY(c.ConsultarEmbPdv());
        QVERIFY(dm->CdsConsultaEmbPdv.isOpen());
        QCOMPARE(dm->CdsConsultaEmbPdv.rowCount(), 0);
        QCOMPARE(c.ProdutoModel().Fator, 0);
    }

    void refusedCallsKeepTheLists() {
        QVERIFY(TProdutoController().ConsultarEmbPdv());
        QVERIFY(TVendedorController().Consulta());
        const int produtos = dm->CdsConsultaEmbPdv.rowCount();
        const int vendedores = dm->CdsVendedor.rowCount();
        QVERIFY(produtos > 0 && vendedores > 0);
        TestDatabase::instance().deactivateCompany(StandardShop::instance().empresa);
        const bool p = TProdutoController().ConsultarEmbPdv();
        const bool v = TVendedorController().Consulta();
        TestDatabase::instance().reactivateCompany(StandardShop::instance().empresa);
        QVERIFY(!p);
        QVERIFY(!v);
        QCOMPARE(dm->CdsConsultaEmbPdv.rowCount(), produtos);
        QCOMPARE(dm->CdsVendedor.rowCount(), vendedores);
    }

    // What the operator picker reads: the salesperson, its login and that login's register.
    void salespeopleCarryLoginAndRegister_data() {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<bool>("comLogin");
        QTest::newRow("linked to the cashier") << "OPERADOR VINCULADO" << true;
        QTest::newRow("no login") << "VENDEDOR AVULSO" << false;
    }
    void salespeopleCarryLoginAndRegister() {
        QFETCH(QString, nome);
        QFETCH(bool, comLogin);
        StandardShop& loja = StandardShop::instance();
        TVendedorController c;
        QVERIFY(c.Consulta());
        QCOMPARE(c.FuncionarioModel().CodCnpj, dm->cnpj());
        ResultSet& l = dm->CdsVendedor;
        QVERIFY(l.locate(QStringLiteral("Nome"), nome));
        QCOMPARE(l.field(QStringLiteral("Operador")).asString(), nome);
        QCOMPARE(l.field(QStringLiteral("Codigo")).asInteger(), comLogin ? vinculado : avulso);
        QCOMPARE(l.field(QStringLiteral("Login")).asString(),
                 comLogin ? loja.operadorNome : QString());
        QCOMPARE(l.field(QStringLiteral("CodLogin")).asString(),
                 comLogin ? QString::number(loja.operadorId) : QString());
        QCOMPARE(l.field(QStringLiteral("NomeCaixa")).asString(),
                 comLogin ? loja.caixaNome : QString());
    }
};

QTEST_MAIN(TestProdutoVendedor)
#include "test_produto_vendedor.moc"
