// Stock count by scanning in the real window against the test server: counts and differences,
// unknown barcodes, a product registered after the list loaded, the reset, and "Contagem.csv"
// read back byte for byte.
#include "Estoque.h"
#include "catalogue/UContagemEstoque.h"
#include "platform/ScriptedDialogs.h"
#include "support/JanelaAberta.h"
#include "support/StandardShop.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kArrozUn = QStringLiteral("7892000000016");
const QString kArrozCx = QStringLiteral("17892000000013"); // a box of 12
const QString kFeijao = QStringLiteral("7892000000023");
const QString kMacarrao = QStringLiteral("7892000000030");

struct Janela : JanelaAberta<TFrmContagemEstoque> {
    Janela() : JanelaAberta(FrmContagemEstoque) {}

    // Scans a barcode into the field (which has the focus) and leaves it with Enter.
    void ler(const QString& barras) {
        QTest::keyClicks(QApplication::focusWidget(), barras);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
};

} // namespace

class TestContagemEstoque : public QObject {
    Q_OBJECT
    std::unique_ptr<TDM> dm;
    QTemporaryDir pasta;
    int arroz = 0, feijao = 0;

private slots:
    void initTestCase() {
        StandardShop& loja = StandardShop::instance();
        dm = loja.makeDataModule();
        loja.loginAsManager(*dm);
        TestDatabase& db = TestDatabase::instance();
        arroz = db.createProduct(loja.empresa, QStringLiteral("ARROZ"), 5, 20, kArrozUn);
        estoque::criarEmbalagem(arroz, QStringLiteral("CX"), 12, kArrozCx);
        feijao =
            db.createProduct(loja.empresa, QStringLiteral("FEIJÃO \"ESPECIAL\""), 7, 20, kFeijao);
        QVERIFY(estoque::entrada(kArrozUn, 30));
        QVERIFY(pasta.isValid());
        QDir::setCurrent(pasta.path()); // "Contagem.csv" goes to the working folder
    }

    void contagemPorLeitura();
    void produtoForaDaLista(); // last: replaces SP_EstoqueAtual
};

void TestContagemEstoque::contagemPorLeitura() {
    ScriptedDialogs dlg;
    Janela j;
    TFrmContagemEstoque& w = j.w;
    QCOMPARE(w.windowTitle(), QStringLiteral("Contagem do Estoque"));
    QCOMPARE(QApplication::focusWidget(), w.EdtCodBarras);
    QCOMPARE(w.findChild<QLabel*>()->buddy(), w.EdtCodBarras);
    QCOMPARE(w.btnDeletar->text(), QStringLiteral("Limpar a Contagem"));
    QCOMPARE(w.BtnExportar->text(), QStringLiteral("Importar Planilha"));
    QStringList titulos;
    for (int c = 0; c < w.GridContagem->model()->columnCount(); ++c)
        titulos << w.GridContagem->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titulos, (QStringList{"Descrição", "Estoque Atual", "Contagem", "Diferença"}));

    // Stock 30: a box counts 12 (difference -18), again 24 (-6); the other product 1 (+1).
    struct Leitura {
        QString barras;
        int produto, contagem, diferenca;
    };
    const QList<Leitura> leituras{
        {kArrozCx, arroz, 12, -18}, {kArrozCx, arroz, 24, -6}, {kFeijao, feijao, 1, 1}};
    for (const Leitura& l : leituras) {
        j.ler(l.barras);
        QVERIFY2(dlg.isEmpty(), qPrintable(dlg.describe()));
        QCOMPARE(estoque::naLista(l.produto, QStringLiteral("Contagem")), l.contagem);
        QCOMPARE(estoque::naLista(l.produto, QStringLiteral("Diferenca")), l.diferenca);
        QCOMPARE(DM->CdsContagemEstoque.field(QStringLiteral("Contagem")).asInteger(), l.contagem);
        QCOMPARE(w.EdtCodBarras->text(), QString());
        QCOMPARE(QApplication::focusWidget(), w.EdtCodBarras); // the grid hands it back
    }

    // Unknown: the message, nothing counted, the barcode stays.
    j.ler(QStringLiteral("999"));
    QCOMPARE(dlg.lastText(), QStringLiteral("Produto não encontrado !"));
    QCOMPARE(dlg.lastMessage()->icon, Dialogs::Icon::Information);
    QCOMPARE(w.EdtCodBarras->text(), QStringLiteral("999"));
    QCOMPARE(estoque::naLista(arroz, QStringLiteral("Contagem")), 24);
    dlg.clear();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.EdtCodBarras->setFocus(Qt::MouseFocusReason);
    w.EdtCodBarras->clear();

    // Registered after the list loaded: one reload finds it, and it is counted for itself.
    const int macarrao = TestDatabase::instance().createProduct(
        StandardShop::instance().empresa, QStringLiteral("MACARRÃO"), 3, 20, kMacarrao);
    j.ler(kMacarrao);
    QVERIFY2(dlg.isEmpty(), qPrintable(dlg.describe()));
    QCOMPARE(estoque::naLista(macarrao, QStringLiteral("Contagem")), 1);
    QCOMPARE(estoque::naLista(arroz, QStringLiteral("Contagem")), 24);

    // "Importar Planilha" writes the list as shown, replacing an older file.
    const QString arquivo = QDir(pasta.path()).filePath(QStringLiteral("Contagem.csv"));
    {
        QFile velho(arquivo);
        QVERIFY(velho.open(QIODevice::WriteOnly));
        velho.write(QByteArray(4096, 'x'));
    }
    w.BtnExportar->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w.BtnExportar, Qt::Key_Return);
    QCOMPARE(dlg.lastText(), QStringLiteral("Planilha importada com sucesso!"));
    QCOMPARE(dlg.lastMessage()->icon, Dialogs::Icon::Information);
    QFile lido(arquivo);
    QVERIFY(lido.open(QIODevice::ReadOnly));
    const QByteArray esperado = "Descri\xE7\xE3o\tEstoque Atual\tContagem\tDiferen\xE7"
                                "a\r\n"
                                "\"ARROZ\"\t\"30\"\t\"24\"\t\"-6\"\t\r\n"
                                "\"FEIJ\xC3O \"\"ESPECIAL\"\"\"\t\"0\"\t\"1\"\t\"1\"\t\r\n"
                                "\"MACARR\xC3O\"\t\"0\"\t\"1\"\t\"1\"\t\r\n";
    QCOMPARE(lido.readAll(), esperado);

    // "Limpar a Contagem": at once, no question, the list reloaded.
    dlg.clear();
    QTest::mouseClick(w.btnDeletar, Qt::LeftButton);
    QVERIFY2(dlg.isEmpty(), qPrintable(dlg.describe()));
    for (int p : {arroz, feijao, macarrao})
        QCOMPARE(estoque::naLista(p, QStringLiteral("Contagem")), 0);
    QCOMPARE(DM->CdsContagemEstoque.field(QStringLiteral("Contagem")).asInteger(), 0);
    QCOMPARE(QApplication::focusWidget(), w.EdtCodBarras);
    w.grab().save(QDir::temp().filePath(QStringLiteral("tilvar_contagem.png")));
}

// The server knows the barcode but the list, even reloaded, lacks its product: the scan must not
// be counted for the row that happens to be current.
void TestContagemEstoque::produtoForaDaLista() {
    TestDatabase& db = TestDatabase::instance();
    db.createRoutine(
        QStringLiteral("SP_EstoqueAtual"),
        QStringLiteral(
            "CREATE OR REPLACE PROCEDURE SP_EstoqueAtual(IN p_CodEmpresa INT, IN p_CodCnpj "
            "VARCHAR(100)) "
            "READS SQL DATA "
            "SELECT p.Codigo, p.Descricao, 0 AS EstoqueAtual, 0 AS Contagem, 0 AS Diferenca, "
            "0 AS ValorUnit, 0 AS SaldoEstoque FROM produto p "
            "WHERE p.CodEmpresa = p_CodEmpresa AND p.Descricao <> 'ARROZ' ORDER BY p.Descricao"));
    auto contagens = [&db] {
        Call q(db.adminConnection(),
               QStringLiteral("SELECT COUNT(*), COALESCE(SUM(Contagem), 0) FROM estoque_contagem"));
        const auto r = q.open().rows.value(0);
        return std::pair(r.value(0).toLongLong(), r.value(1).toLongLong());
    };
    const auto antes = contagens();
    ScriptedDialogs dlg;
    Janela j;
    QCOMPARE(DM->CdsContagemEstoque.field(QStringLiteral("Codigo")).asInteger(), feijao);
    j.ler(kArrozUn);
    QCOMPARE(dlg.lastText(), QStringLiteral("Produto não encontrado !"));
    QCOMPARE(dlg.messages().size(), 1);
    QCOMPARE(contagens(), antes);
}

QTEST_MAIN(TestContagemEstoque)
#include "test_contagem_estoque.moc"
