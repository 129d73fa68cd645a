// Bad input in the stock windows: the movement's barcode, invoice number, quantity and reason,
// and the count's barcode. Each row is stored as typed or refused with the window's message, and
// the ledger and the count say which; no message carries a driver's English text.
#include "badinput/Entrada.h"
#include "catalogue/UContagemEstoque.h"
#include "catalogue/UMovimentoEstoque.h"
#include "data/DataModule.h"
#include "platform/ScriptedDialogs.h"
#include "support/JanelaAberta.h"
#include "support/Modais.h"
#include "support/StandardShop.h"
#include "support/TestDatabase.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace entrada;
using Button = Dialogs::Button;

namespace {
const QString kBarras = QStringLiteral("7891000000017");
const QString kSucesso = QStringLiteral("Movimento Registrado com sucesso.");
const QString kNaoCadastrado = QStringLiteral("Produto não Cadastrado.");
const QString kInteiro = QStringLiteral("não é um valor inteiro válido");
} // namespace

class TestEntradaEstoque : public QObject {
    Q_OBJECT
    std::unique_ptr<TDM> dm;
    int produto = 0;

    QString ledger() {
        return lerTexto(QStringLiteral("SELECT CONCAT(COUNT(*), '|', CAST(IFNULL(SUM(Quantidade), 0) AS DOUBLE)) "
                                       "FROM estoque_movimento WHERE Produto = %1")
                            .arg(produto));
    }
    QString ultimo() {
        return lerTexto(QStringLiteral("SELECT CONCAT(Tipo, '|', CAST(Quantidade AS DOUBLE), '|', NF, '|', Motivo) "
                                       "FROM estoque_movimento WHERE Produto = %1 ORDER BY MovID "
                                       "DESC LIMIT 1")
                            .arg(produto));
    }

private slots:
    void initTestCase() {
        StandardShop& loja = StandardShop::instance();
        dm = loja.makeDataModule();
        loja.loginAsManager(*dm);
        produto = TestDatabase::instance().createProduct(
            loja.empresa, QStringLiteral("LEITE INTEGRAL"), 4, 25, kBarras);
    }

    void init() { StandardShop::instance().loginAsManager(*dm); }

    void movimento_data() {
        QTest::addColumn<QString>("barras");
        QTest::addColumn<QString>("nf");
        QTest::addColumn<int>("tipo"); // 0 entry, 1 return to supplier, 2 return from customer
        QTest::addColumn<QString>("motivo");
        QTest::addColumn<QString>("quantidade");
        QTest::addColumn<QString>("guardado"); // the ledger's new row "Tipo|Qtd|NF|Motivo"; empty: none
        QTest::addColumn<QString>("mensagem");
        const QString ok = kBarras;
        QTest::newRow("entrada") << ok << "12" << 0 << "" << "5" << "E|5|12|" << kSucesso;
        QTest::newRow("nf texto") << ok << "abc" << 0 << "" << "5" << "" << kInteiro;
        QTest::newRow("nf vinte noves")
            << ok << "99999999999999999999" << 0 << "" << "5" << "" << kInteiro;
        QTest::newRow("nf negativa")
            << ok << "-5" << 0 << "" << "5" << "" << QStringLiteral("Informe o Nº da Nota");
        QTest::newRow("quantidade 1e30") << ok << "12" << 0 << "" << "1e30" << "" << kInteiro;
        QTest::newRow("quantidade emoji") << ok << "12" << 0 << "" << "🍌" << "" << kInteiro;
        QTest::newRow("estoque estoura")
            << ok << "12" << 0 << "" << "2147483647" << ""
            << QStringLiteral("Quantidade fora do limite do estoque.");
        for (const Texto& t : textosLivres())
            QTest::newRow(qPrintable(QStringLiteral("motivo/") + QLatin1String(t.nome)))
                << ok << "7" << 1 << t.valor << "1"
                << QStringLiteral("DC|-1|7|") + t.valor.left(50) << kSucesso;
        for (const Texto& t : textosComControle())
            QTest::newRow(qPrintable(QStringLiteral("motivo/") + QLatin1String(t.nome)))
                << ok << "7" << 2 << t.valor << "1" << ""
                << QStringLiteral("caracteres de controle");
        QTest::newRow("codigo de 200 digitos")
            << QString(200, QLatin1Char('7')) << "12" << 0 << "" << "5" << "" << kNaoCadastrado;
        QTest::newRow("codigo com aspas")
            << QStringLiteral("'; DROP TABLE x; --") << "12" << 0 << "" << "5" << ""
            << kNaoCadastrado;
        QTest::newRow("codigo emoji") << QStringLiteral("🍌") << "12" << 0 << "" << "5" << ""
                                      << kNaoCadastrado;
        QTest::newRow("codigo com escape")
            << kBarras + QStringLiteral("\x1b") << "12" << 0 << "" << "5" << "" << kNaoCadastrado;
    }
    void movimento() {
        QFETCH(QString, barras);
        QFETCH(QString, nf);
        QFETCH(int, tipo);
        QFETCH(QString, motivo);
        QFETCH(QString, quantidade);
        QFETCH(QString, guardado);
        QFETCH(QString, mensagem);
        ScriptedDialogs dlg; // "Deseja Cadastrar Agora?" takes its default, No
        Modais modais;
        JanelaAberta<TFrmMovimentoEstoque> j(FrmMovimentoEstoque);
        TFrmMovimentoEstoque& w = j.w;
        const QString antes = ledger();
        colar(w.EdtCodBarras, barras);
        QTest::keyClick(w.EdtCodBarras, Qt::Key_Return); // leaving the field looks it up
        colar(w.EdtNumNF, nf);
        w.CmbTipo->setCurrentIndex(tipo);
        if (tipo > 0)
            colar(w.EdtMotivo, motivo);
        colar(w.EdtQuantidade, quantidade);
        dlg.queueAsk(Button::Yes); // "A quantidade esta correta?"
        w.BtnConfirmar->setFocus(Qt::MouseFocusReason);
        w.BtnConfirmar->click();
        QVERIFY2(mensagensEmIngles(dlg).isEmpty(), qPrintable(mensagensEmIngles(dlg)));
        bool disse = false;
        for (const auto& m : dlg.messages())
            disse = disse || m.text.contains(mensagem);
        QVERIFY2(disse, qPrintable(dlg.describe()));
        if (guardado.isEmpty())
            QCOMPARE(ledger(), antes);
        else
            QCOMPARE(ultimo(), guardado);
    }

    void contagem_data() {
        QTest::addColumn<QString>("barras");
        QTest::addColumn<int>("contados"); // units added to the count
        QTest::addColumn<QString>("mensagem"); // empty: none
        const QString nao = QStringLiteral("Produto não encontrado !");
        QTest::newRow("existe") << kBarras << 1 << QString();
        QTest::newRow("200 digitos") << QString(200, QLatin1Char('7')) << 0 << nao;
        QTest::newRow("aspas") << QStringLiteral("'; DROP TABLE x; --") << 0 << nao;
        QTest::newRow("emoji") << QStringLiteral("🍌") << 0 << nao;
        QTest::newRow("escape") << kBarras + QStringLiteral("\x1b") << 0 << nao;
        QTest::newRow("negativo") << QStringLiteral("-1") << 0 << nao;
    }
    void contagem() {
        QFETCH(QString, barras);
        QFETCH(int, contados);
        QFETCH(QString, mensagem);
        const QString contagem =
            QStringLiteral("SELECT CONCAT(IFNULL(SUM(Contagem), 0)) FROM estoque_contagem");
        const int antes = lerTexto(contagem).toInt();
        ScriptedDialogs dlg;
        Modais modais;
        JanelaAberta<TFrmContagemEstoque> j(FrmContagemEstoque);
        colar(j.w.EdtCodBarras, barras);
        QTest::keyClick(j.w.EdtCodBarras, Qt::Key_Return); // leaving the field counts it
        QVERIFY2(mensagensEmIngles(dlg).isEmpty(), qPrintable(mensagensEmIngles(dlg)));
        if (mensagem.isEmpty())
            QVERIFY2(dlg.messages().isEmpty(), qPrintable(dlg.describe()));
        else
            QVERIFY2(dlg.hasMessage(mensagem), qPrintable(dlg.describe()));
        QCOMPARE(lerTexto(contagem).toInt(), antes + contados);
    }
};

QTEST_MAIN(TestEntradaEstoque)
#include "test_entrada_estoque.moc"
