// Price check and product picker against the real server.
#include "catalogue/UConsultaPreco.h"
#include "catalogue/UConsultaProduto.h"
#include "data/Call.h"
#include "platform/ScriptedDialogs.h"
#include "pos/EstadoVenda.h"
#include "pos/UChamaImagem.h"
#include "support/StandardShop.h"
#include "support/Catalogo.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Acts on the next modal window once it shows and is active; closes it if the action left it open.
void quandoModal(std::function<void(QWidget*)> acao) {
    // The timer has no parent and deletes itself once it has acted. It polls because the modal
    // window blocks the caller, so the action runs from inside the modal's own event loop.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, acao] {
        QWidget* m = QApplication::activeModalWidget();
        // It waits until the modal is both visible and active so that key clicks reach it.
        if (!m || !m->isVisible() || !m->isActiveWindow())
            return;
        // The timer is stopped before acting, so the action runs once even if the action itself
        // processes events.
        timer->stop();
        timer->deleteLater();
        acao(m);
        // Closing a window that is still open lets the blocked caller return. An action that just
        // returns therefore means "closed with the close box".
        if (m->isVisible())
            m->close();
    });
    timer->start();
}

QImage imagem(const QLabel* l) {
    return l->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
}
QImage arquivo(const QString& c) {
    return QImage(c).convertToFormat(QImage::Format_RGB32);
}

// The price check shown as the sale screen opens it.
struct Consulta {
    TFrmConsultaPreco w;
    Consulta() {
        FrmConsultaPreco = &w;
        w.show();
        w.activateWindow();
        if (!QTest::qWaitForWindowActive(&w))
            qWarning("window did not become active");
    }
    ~Consulta() { FrmConsultaPreco = nullptr; }
    // Types a barcode and leaves the field with Enter.
    void ler(const QString& codigo) {
        w.EdtCodBarras->setFocus();
        w.EdtCodBarras->setText(codigo);
        QTest::keyClick(w.EdtCodBarras, Qt::Key_Return);
    }
};

} // namespace

class TestConsultaPreco : public QObject {
    Q_OBJECT
    std::unique_ptr<TDM> dm;
    QTemporaryDir pasta;
    QString figura;
    // The first product's code, which the sale state must hold after the picker hands a product to
    // the sale screen.
    int sextavado = 0;

private slots:
    void initTestCase() {
        QVERIFY(pasta.isValid());
        QImage img(10, 6, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        figura = pasta.filePath(QStringLiteral("sextavado.png"));
        QVERIFY(img.save(figura));

        StandardShop& loja = StandardShop::instance();
        dm = loja.makeDataModule();
        loja.loginAsManager(*dm); // the manager keeps the catalogue; the cashier checks prices
        TestDatabase& db = TestDatabase::instance();
        // The first product is the only one given a picture file, so the other two show the
        // placeholder.
        sextavado =
            db.createProduct(loja.empresa, QStringLiteral("PARAFUSO SEXTAVADO"), 1234.5, 0,
                             QStringLiteral("7890000000011"), QStringLiteral("UN"), 1, {}, figura);
        db.createProduct(loja.empresa, QStringLiteral("PARAFUSO FENDA"), 2, 50,
                         QStringLiteral("7890000000035"));
        db.createProduct(loja.empresa, QStringLiteral("ARRUELA"), 0, 0,
                         QStringLiteral("7890000000042"));
        // A box of ten of the first product: its own row in the picker, with its own barcode.
        Call(dm->Conn, QStringLiteral("Call SP_InserirProdutoEmbalagem (:Codigo,:Embalagem,:Fator,"
                                      ":CodigoBarras,:CodEmpresa,:CnpjEmp,:Desconto) "))
            .setInt(QStringLiteral("Codigo"), sextavado)
            .setString(QStringLiteral("Embalagem"), QStringLiteral("CX"))
            .setInt(QStringLiteral("Fator"), 10)
            .setString(QStringLiteral("CodigoBarras"), QStringLiteral("7890000000028"))
            .setInt(QStringLiteral("CodEmpresa"), dm->codEmpresa())
            .setString(QStringLiteral("CnpjEmp"), dm->cnpj())
            .setCurrency(QStringLiteral("Desconto"), Currency())
            .exec();
        // Setup runs as manager, and the tests then run as cashier.
        loja.loginAsCashier(*dm);
    }

    // The picker reads and clears these static destination flags, and some tests set them, so
    // every test starts with both cleared.
    void init() {
        UConsultaProduto::Entrada = false;
        UConsultaProduto::ConsultaPreco = false;
    }

    void showsAKnownBarcode_data() {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("descricao");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<bool>("comFigura");
        // 1234.5 is shown as "1.234,50": a dot groups the thousands and a comma marks the
        // decimals.
        QTest::newRow("thousands grouping, product picture") << "7890000000011"
                                                             << "PARAFUSO SEXTAVADO"
                                                             << "1.234,50" << true;
        QTest::newRow("zero price, placeholder picture") << "7890000000042"
                                                         << "ARRUELA"
                                                         << "0,00" << false;
        QTest::newRow("two decimals") << "7890000000035"
                                      << "PARAFUSO FENDA"
                                      << "3,00" << false;
    }
    void showsAKnownBarcode() {
        QFETCH(QString, codigo);
        QFETCH(QString, descricao);
        QFETCH(QString, valor);
        QFETCH(bool, comFigura);
        ScriptedDialogs dlg;
        Consulta c;
        QCOMPARE(c.w.windowTitle(), QStringLiteral("Consulta Valor do Produto"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(c.w.EdtCodBarras));
        // The picture stays empty until the first barcode is read.
        QVERIFY(imagem(c.w.DBImage1).isNull()); // empty at creation
        c.ler(codigo);

        QVERIFY2(dlg.isEmpty(), qPrintable(dlg.describe()));
        QCOMPARE(c.w.Memo1->toPlainText(), descricao);
        QCOMPARE(c.w.EdtValor->text(), valor);
        QCOMPARE(imagem(c.w.DBImage1),
                 arquivo(comFigura ? figura : QStringLiteral(":/SemImg.jpg")));
        // After a hit the focus moves to "Confirmar", and Enter there closes the price check.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(c.w.BtnConfirmar));
        QTest::keyClick(c.w.BtnConfirmar, Qt::Key_Return);
        QVERIFY(!c.w.isVisible());
    }

    // A known product is read first so a picture and a description are on screen. The unknown
    // barcode then clears the text fields but leaves the picture as it was.
    void unknownBarcodeSaysSoAndKeepsThePicture() {
        ScriptedDialogs dlg;
        Consulta c;
        c.ler(QStringLiteral("7890000000011"));
        c.w.EdtDescricao->setText(QStringLiteral("x"));
        c.ler(QStringLiteral("0000000000000"));

        QCOMPARE(dlg.messages().size(), 1);
        QCOMPARE(dlg.lastText(), QStringLiteral("Produto não encontrado."));
        QCOMPARE(dlg.lastMessage()->caption, QStringLiteral("TILVAR"));
        QCOMPARE(dlg.lastMessage()->icon, Dialogs::Icon::Warning);
        QCOMPARE(c.w.Memo1->toPlainText(), QString());
        QCOMPARE(c.w.EdtValor->text(), QString());
        QCOMPARE(c.w.EdtDescricao->text(), QString());
        QCOMPARE(imagem(c.w.DBImage1), arquivo(figura));
    }

    void emptyBarcodeOpensThePicker_data() {
        QTest::addColumn<QString>("busca"); // typed in the picker; "" = closed without a choice
        QTest::addColumn<QString>("descricao");
        QTest::newRow("packaging chosen") << "PARAFUSO S"
                                          << "PARAFUSO SEXTAVADO";
        QTest::newRow("picker closed without a choice") << ""
                                                        << "";
    }
    void emptyBarcodeOpensThePicker() {
        QFETCH(QString, busca);
        QFETCH(QString, descricao);
        ScriptedDialogs dlg;
        QVERIFY(lerCatalogo());
        Consulta c;
        bool destinoPreco = false;
        // The watcher must be armed before reading the empty barcode, because that opens the
        // picker modally and ler does not return until the picker closes.
        quandoModal([&](QWidget* m) {
            auto* picker = qobject_cast<TFrmConsultaProduto*>(m);
            QVERIFY(picker);
            // While the picker is open, the price check has marked itself as the destination:
            // ConsultaPreco is set and Entrada is clear.
            destinoPreco = UConsultaProduto::ConsultaPreco && !UConsultaProduto::Entrada;
            if (busca.isEmpty())
                return; // closed with the close box
            // "PARAFUSO S" lands on the unit row, so the price check receives barcode "...011",
            // not the box's.
            QTest::keyClicks(picker->EdtNome, busca);
            QTest::keyClick(picker->EdtNome, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(picker->BtnConfirmar));
            QTest::keyClick(picker->BtnConfirmar, Qt::Key_Return);
        });
        c.ler(QString());

        QVERIFY(destinoPreco);
        // Closing the picker, by either path, clears the flag again.
        QVERIFY(!UConsultaProduto::ConsultaPreco);
        QCOMPARE(c.w.Memo1->toPlainText(), descricao);
        // A picker closed without a choice sends back no barcode, and the price check then reports
        // the product as not found.
        if (descricao.isEmpty()) {
            QCOMPARE(dlg.lastText(), QStringLiteral("Produto não encontrado."));
        } else {
            QVERIFY2(dlg.isEmpty(), qPrintable(dlg.describe()));
            QCOMPARE(c.w.EdtCodBarras->text(), QStringLiteral("7890000000011"));
            QCOMPARE(c.w.EdtValor->text(), QStringLiteral("1.234,50"));
        }
    }

    void pickerSearch() {
        QVERIFY(lerCatalogo());
        TFrmConsultaProduto picker;
        picker.show();
        picker.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&picker));
        QCOMPARE(picker.windowTitle(), QStringLiteral("Pesquisar Produto"));
        QVERIFY(!picker.BtnPesquisar->isEnabled());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(picker.EdtNome));
        const ResultSet& lista = dm->CdsConsultaEmbPdv;
        QCOMPARE(lista.rowCount(), 4); // one row per packaging
        auto atual = [&](const char* coluna) {
            return lista.field(QString::fromLatin1(coluna)).asString();
        };

        QTest::keyClicks(picker.EdtNome, QStringLiteral("par"));
        // Typed in lower case, the search text is shown in upper case.
        QCOMPARE(picker.EdtNome->text(), QStringLiteral("PAR"));
        // "PAR" stops on PARAFUSO FENDA, the first match. keyClicks appends, so the next call
        // searches "PARAFUSO S" and reaches the unit row of PARAFUSO SEXTAVADO.
        QCOMPARE(atual("Descricao"), QStringLiteral("PARAFUSO FENDA"));
        QTest::keyClicks(picker.EdtNome, QStringLiteral("AFUSO S"));
        QCOMPARE(atual("Descricao"), QStringLiteral("PARAFUSO SEXTAVADO"));
        QCOMPARE(atual("Embalagem"), QStringLiteral("UN"));
        QTest::keyClicks(picker.EdtNome, QStringLiteral("Q"));
        QCOMPARE(atual("Embalagem"), QStringLiteral("UN")); // no match: stays
        // Down moves to the next row, the box of the same product.
        QTest::keyClick(picker.EdtNome, Qt::Key_Down);
        QCOMPARE(atual("Descricao"), QStringLiteral("PARAFUSO SEXTAVADO"));
        QCOMPARE(atual("Embalagem"), QStringLiteral("CX"));
        QCOMPARE(atual("CodigoBarras"), QStringLiteral("7890000000028"));
        // The grid's selection follows the dataset's current row.
        QCOMPARE(picker.GridClientes->currentIndex().row(), lista.currentRow());

        QStringList titulos;
        for (int c = 0; c < picker.GridClientes->model()->columnCount(); ++c)
            titulos << picker.GridClientes->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titulos, QStringList({"Codigo de Barras", "Descrição", "Unidade"}));
    }

    // Each opening hands the barcode to the window that opened it, whoever used it before.
    void pickerHandsBackByDestination_data() {
        QTest::addColumn<bool>("entrada");
        QTest::addColumn<bool>("consultaPreco");
        QTest::addColumn<bool>("confirma");        // false: closed with the close box
        QTest::addColumn<QString>("paraConsulta"); // price check's barcode afterwards
        QTest::addColumn<int>("produto");          // sale state afterwards
        QTest::addColumn<double>("preco");
        // The price check receives the box's own barcode "...028".
        QTest::newRow("price check") << false << true << true << "7890000000028" << -1 << -1.0;
        // With neither flag set, the sale screen is the destination: 12345 is the unit price
        // 1234.5 times the box's factor of 10.
        QTest::newRow("sale screen") << false << false << true << "" << 1 << 12345.0;
        // With Entrada set, neither the price check nor the sale state receives anything, even
        // though ConsultaPreco is also set.
        QTest::newRow("stock movement wins over the price check")
            << true << true << true << "" << -1 << -1.0;
        QTest::newRow("closed without a choice") << false << true << false << "" << -1 << -1.0;
    }
    void pickerHandsBackByDestination() {
        QFETCH(bool, entrada);
        QFETCH(bool, consultaPreco);
        QFETCH(bool, confirma);
        QFETCH(QString, paraConsulta);
        QFETCH(int, produto);
        QFETCH(double, preco);
        TFrmConsultaPreco consulta;
        FrmConsultaPreco = &consulta;
        // -1 marks values the picker never touched.
        Venda::Produto = -1;
        Venda::PrecoVenda = -1;

        UConsultaProduto::Entrada = entrada;
        UConsultaProduto::ConsultaPreco = consultaPreco;
        QVERIFY(lerCatalogo());
        TFrmConsultaProduto picker;
        picker.show();
        picker.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&picker));
        QTest::keyClicks(picker.EdtNome, QStringLiteral("PARAFUSO S"));
        QTest::keyClick(picker.EdtNome, Qt::Key_Down); // the box of ten
        if (confirma)
            picker.BtnConfirmar->click();
        else
            picker.close();
        // The global is cleared before the checks, while the local price check still exists.
        FrmConsultaPreco = nullptr;

        QVERIFY(!picker.isVisible());
        // Both flags end cleared in every row, whichever destination was used.
        QVERIFY(!UConsultaProduto::Entrada);
        QVERIFY(!UConsultaProduto::ConsultaPreco);
        QCOMPARE(consulta.EdtCodBarras->text(), paraConsulta);
        // A 1 in the "produto" column stands for the first product's code.
        QCOMPARE(Venda::Produto, produto == 1 ? sextavado : -1);
        QCOMPARE(Venda::PrecoVenda, preco);
    }
};

QTEST_MAIN(TestConsultaPreco)
#include "test_consulta_preco.moc"
