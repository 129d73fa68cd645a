// Accounts payable and receivable by keys against the test server: an amount typed "1234,5"
// shows "1.234,50" and is stored as 1234.50, and stays so through two more saves; a cleared date
// is stored as NULL and shows empty; settling stores the amount paid and its date; a row with no
// description empties the field; the payables' employee comes from the operator picker; the
// receivables' means of receipt and the moment of saving are stored.
#include "kit/CicloCadastro.h"
#include "data/Call.h"
#include "finance/UContasPagar.h"
#include "finance/UContasReceber.h"
#include "platform/DateEdit.h"
#include "platform/ScriptedDialogs.h"
#include "pos/UConsultaVendedor.h"
#include "support/Modais.h"
#include "controllers/UFornecedorController.h"
#include "registries/UConsultaFornecedores.h"
#include "support/StandardShop.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

QVariant valor(const QString& sql) {
    return TestDatabase::instance().adminValue(sql);
}

// The fields both windows share, by role.
struct Conta {
    std::unique_ptr<QDialog> w;
    CicloCadastro* ciclo = nullptr;
    QLineEdit *descricao = nullptr, *valor = nullptr, *pago = nullptr;
    DateEdit *emissao = nullptr, *vencimento = nullptr, *pagamento = nullptr;
    QAbstractButton *novo = nullptr, *alterar = nullptr, *salvar = nullptr;
    QString tabela, colValor, colPago, colPagamento;
};

template <typename W> void comum(Conta& c, W* w) {
    c.w.reset(w);
    c.ciclo = w->ciclo();
    c.descricao = w->EdtDescricao;
    c.emissao = w->EdtEmissao;
    c.vencimento = w->EdtVencimento;
    c.novo = w->btnNovo;
    c.alterar = w->btnAlterar;
    c.salvar = w->BtnSalvar;
}

Conta abrir(bool pagar) {
    Conta c;
    if (pagar) {
        auto* w = new TFrmContasPagar;
        FrmContasPagar = w;
        comum(c, w);
        c.valor = w->EdtValorPagar;
        c.pago = w->EdtValorPago;
        c.pagamento = w->EdtPagamento;
        c.tabela = QStringLiteral("contas_pagar");
        c.colValor = QStringLiteral("ValoraPagar");
        c.colPago = QStringLiteral("ValorPago");
        c.colPagamento = QStringLiteral("DataPagamento");
    } else {
        auto* w = new TFrmContasReceber;
        FrmContasReceber = w;
        comum(c, w);
        c.valor = w->EdtValorReceber;
        c.pago = w->EdtValorRecebido;
        c.pagamento = w->EdtRecebimento;
        c.tabela = QStringLiteral("contas_receber");
        c.colValor = QStringLiteral("Valorareceber");
        c.colPago = QStringLiteral("ValorRecebido");
        c.colPagamento = QStringLiteral("DataRecebimento");
    }
    c.w->show();
    c.w->activateWindow();
    if (!QTest::qWaitForWindowActive(c.w.get()))
        qWarning("window did not become active");
    return c;
}

} // namespace

class TestContas : public QObject {
    Q_OBJECT
    std::unique_ptr<TDM> dm;

private slots:
    void initTestCase() {
        dm = StandardShop::instance().makeDataModule();
        StandardShop::instance().loginAsManager(*dm);
    }
    void cleanup() {
        FrmContasPagar = nullptr;
        FrmContasReceber = nullptr;
    }

    void valoresEDatas_data() {
        QTest::addColumn<bool>("pagar");
        QTest::newRow("payable") << true;
        QTest::newRow("receivable") << false;
    }
    void valoresEDatas() {
        QFETCH(bool, pagar);
        ScriptedDialogs dlg;
        Conta c = abrir(pagar);
        apertar(c.novo);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(c.descricao));
        QCOMPARE(c.valor->text(), QStringLiteral("0"));
        QCOMPARE(c.vencimento->dateText(), DateEdit::emptyText());
        QTest::keyClicks(c.descricao, QStringLiteral("conta de luz"));
        digitarEm(c.emissao, QStringLiteral("01022024"));
        digitarEm(c.vencimento, QStringLiteral("10022024"));
        digitarEm(c.valor, QStringLiteral("1234,5"));
        QTest::keyClick(c.valor, Qt::Key_Return); // leaving the amount formats it
        QCOMPARE(c.valor->text(), QStringLiteral("1.234,50"));
        apertar(c.salvar);
        QVERIFY2(dlg.hasMessage(QStringLiteral("Dados gravados com sucesso.")),
                 qPrintable(dlg.describe()));
        QCOMPARE(dlg.lastMessage()->caption, QStringLiteral("TILVAR"));
        QVERIFY(c.ciclo->navegando());

        // The new record is the current row, shown with the amount as typed.
        const int codigo = valor(QStringLiteral("SELECT MAX(Codigo) FROM ") + c.tabela).toInt();
        QCOMPARE(c.ciclo->lista().field(QStringLiteral("Codigo")).asInteger(), codigo);
        QCOMPARE(c.descricao->text(), QStringLiteral("CONTA DE LUZ"));
        QCOMPARE(c.valor->text(), QStringLiteral("1.234,50"));
        const QString onde = QStringLiteral(" FROM %1 WHERE Codigo = %2").arg(c.tabela).arg(codigo);
        auto col = [&](const QString& coluna) {
            return valor(QStringLiteral("SELECT ") + coluna + onde);
        };
        const QString texto = QStringLiteral("CAST(%1 AS CHAR)");
        QCOMPARE(col(texto.arg(c.colValor)).toString(), QStringLiteral("1234.5000"));

        // Saved twice more without touching it: the amount stays.
        for (int i = 0; i < 2; ++i) {
            apertar(c.alterar);
            apertar(c.salvar);
            QCOMPARE(c.ciclo->lista().field(QStringLiteral("Codigo")).asInteger(), codigo);
            QCOMPARE(c.valor->text(), QStringLiteral("1.234,50"));
        }
        QCOMPARE(col(texto.arg(c.colValor)).toString(), QStringLiteral("1234.5000"));

        // A cleared date is stored as NULL and shows empty; settling stores amount and date.
        apertar(c.alterar);
        digitarEm(c.vencimento, QString());
        digitarEm(c.pago, QStringLiteral("1.234,50"));
        digitarEm(c.pagamento, QStringLiteral("15022024"));
        apertar(c.salvar);
        QVERIFY(col(QStringLiteral("Vencimento")).isNull());
        QCOMPARE(col(QStringLiteral("DATE_FORMAT(Emissao, '%d/%m/%Y')")).toString(),
                 QStringLiteral("01/02/2024"));
        QCOMPARE(col(texto.arg(c.colPago)).toString(), QStringLiteral("1234.5000"));
        QCOMPARE(col(QStringLiteral("DATE_FORMAT(%1, '%d/%m/%Y')").arg(c.colPagamento)).toString(),
                 QStringLiteral("15/02/2024"));
        QCOMPARE(c.vencimento->dateText(), DateEdit::emptyText());
        QCOMPARE(c.emissao->dateText(), QStringLiteral("01/02/2024"));
    }

    // A row whose description is empty empties the field (it does not keep the previous text).
    void descricaoVazia_data() { valoresEDatas_data(); }
    void descricaoVazia() {
        QFETCH(bool, pagar);
        const QString tabela =
            pagar ? QStringLiteral("contas_pagar") : QStringLiteral("contas_receber");
        TestDatabase::instance().adminExec(
            QStringLiteral(
                "INSERT INTO %1 (CodEmpresa, Descricao) VALUES (%2, 'COM TEXTO'), (%2, '')")
                .arg(tabela)
                .arg(StandardShop::instance().empresa));
        ScriptedDialogs dlg;
        Conta c = abrir(pagar);
        ResultSet& lista = c.ciclo->lista();
        QVERIFY(lista.locate(QStringLiteral("Descricao"), QStringLiteral("COM TEXTO")));
        QCOMPARE(c.descricao->text(), QStringLiteral("COM TEXTO"));
        lista.last();
        QCOMPARE(c.descricao->text(), QString());
    }

    // The operator picker writes the salesperson's login into the payables window.
    void funcionarioPeloSeletor() {
        const StandardShop& loja = StandardShop::instance();
        TestDatabase::instance().createSalesperson(loja.empresa, QStringLiteral("ROSA LIMA"),
                                                   loja.operadorId);
        ScriptedDialogs dlg;
        Conta c = abrir(true);
        auto* w = static_cast<TFrmContasPagar*>(c.w.get());
        apertar(c.novo);
        QTest::keyClicks(c.descricao, QStringLiteral("comissao"));
        {
            Modais m({[](QWidget* j) {
                auto* p = qobject_cast<TFrmConsultaVendedor*>(j);
                QVERIFY(p);
                QTest::keyClicks(p->EdtNome, QStringLiteral("rosa"));
                apertar(p->BtnConfirmar);
            }});
            apertar(w->BtnFuncionario);
            QCOMPARE(m.pendentes(), 0);
        }
        QCOMPARE(w->EdtFuncionario->text(), QString::number(loja.operadorId));
        apertar(c.salvar);
        QCOMPARE(
            valor(QStringLiteral("SELECT CodFunc FROM contas_pagar WHERE Descricao = 'COMISSAO'"))
                .toInt(),
            loja.operadorId);
        QCOMPARE(w->EdtFuncionario->text(), QString::number(loja.operadorId));
    }

    // The supplier picker opened from payables writes the chosen supplier's code there.
    void fornecedorPeloSeletor() {
        ScriptedDialogs dlg;
        TFornecedorController f;
        f.FornecedorModel().Nome = QStringLiteral("ZETA ATACADO LTDA");
        f.FornecedorModel().Cnpj = QStringLiteral("04.252.011/0001-10");
        QVERIFY2(f.Inserir(), qPrintable(dlg.describe()));
        const QString codigo =
            valor(QStringLiteral("SELECT Codigo FROM fornecedor WHERE Razao = 'ZETA ATACADO LTDA'"))
                .toString();
        Conta c = abrir(true);
        auto* w = static_cast<TFrmContasPagar*>(c.w.get());
        apertar(c.novo);
        {
            Modais m({[](QWidget* j) {
                auto* p = qobject_cast<TFrmConsultaFornecedores*>(j);
                QVERIFY(p);
                QTest::keyClicks(p->EdtRazao, QStringLiteral("zeta"));
                apertar(p->BtnConfirmar);
            }});
            apertar(w->BtnFornecedor);
            QCOMPARE(m.pendentes(), 0);
        }
        QCOMPARE(w->EdtFornecedor->text(), codigo);
    }

    // The means of receipt chosen is stored, with the moment of saving, no customer and no NF.
    void formaDeRecebimento() {
        ScriptedDialogs dlg;
        Conta c = abrir(false);
        auto* w = static_cast<TFrmContasReceber*>(c.w.get());
        QCOMPARE(w->CmbForma->currentText(), QStringLiteral("Dinheiro"));
        apertar(c.novo);
        QTest::keyClicks(c.descricao, QStringLiteral("venda a prazo"));
        w->CmbForma->setFocus();
        QTest::keyClicks(w->CmbForma, QStringLiteral("P")); // "Pix" by its first letter
        QCOMPARE(w->CmbForma->currentText(), QStringLiteral("Pix"));
        apertar(c.salvar);
        const QString onde =
            QStringLiteral(" FROM contas_receber WHERE Descricao = 'VENDA A PRAZO'");
        QCOMPARE(valor(QStringLiteral("SELECT TipoPagamento") + onde).toString(),
                 QStringLiteral("Pix"));
        QCOMPARE(valor(QStringLiteral("SELECT CodCli") + onde).toInt(), 0);
        QCOMPARE(valor(QStringLiteral("SELECT NF") + onde).toString(), QString());
        QVERIFY(valor(QStringLiteral("SELECT TIMESTAMPDIFF(SECOND, DataTransacao, NOW())") + onde)
                    .toInt() < 60);
    }
};

QTEST_MAIN(TestContas)
#include "test_contas.moc"
