// Bad input at the till and in the cash windows: opening and closing amounts, the withdrawal's
// reason and amount, the price check's barcode, the login. Each row types one text into one field
// and confirms; the amount is stored as typed, or the window refuses with its message and
// nothing is stored. No message carries a driver's English text.
#include "app/ULogin.h"
#include "badinput/Entrada.h"
#include "cash/UAberturaCaixa.h"
#include "cash/UFechamentoCaixa.h"
#include "cash/USangria.h"
#include "catalogue/UConsultaPreco.h"
#include "controllers/UCaixaController.h"
#include "data/DataModule.h"
#include "platform/AppConfig.h"
#include "platform/ScriptedDialogs.h"
#include "support/Modais.h"
#include "support/StandardShop.h"
#include "support/TestDatabase.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace entrada;
using Button = Dialogs::Button;

namespace {

template <typename W> void mostrar(W& w) {
    w.show();
    w.activateWindow();
    if (!QTest::qWaitForWindowActive(&w))
        qWarning("window did not become active");
}

// Rows shared by every amount field: (row, input, stored value or empty, refusal text).
struct Valor {
    const char* nome;
    QString entrada, guardado, recusa;
};

} // namespace

class TestEntradaCaixa : public QObject {
    Q_OBJECT
    std::unique_ptr<TDM> dm;
    QTemporaryDir dir;
    int caixaAbertura = 0, caixaFechamento = 0;

    StandardShop& loja() { return StandardShop::instance(); }

    QString abertos(int caixa) {
        return lerTexto(QStringLiteral("SELECT CONCAT(COUNT(*), ':', IFNULL(MAX(ValorInicial), ''))"
                                       " FROM caixa_movimento WHERE CaixaID = %1 AND Aberto = 1")
                            .arg(caixa));
    }
    void fecharPeloBanco(int caixa) {
        TestDatabase::instance().adminExec(
            QStringLiteral("UPDATE caixa_movimento SET DataFechamento = NOW(), TipoMovimento = "
                           "'FECHADO' WHERE CaixaID = %1 AND Aberto = 1")
                .arg(caixa));
    }

    static void tabela(const QList<Valor>& linhas, const QString& prefixo) {
        for (const Valor& v : linhas)
            QTest::newRow(qPrintable(prefixo + QLatin1String(v.nome)))
                << v.entrada << v.guardado << v.recusa;
    }
    static void colunas() {
        QTest::addColumn<QString>("entrada");
        QTest::addColumn<QString>("guardado"); // empty: refused
        QTest::addColumn<QString>("recusa");
    }
    // What the rows' outcome must be: the refusal said, or no message but the window's own.
    static bool disse(const ScriptedDialogs& dlg, const QString& texto) {
        for (const auto& m : dlg.messages())
            if (m.text.contains(texto))
                return true;
        return false;
    }

private slots:
    void initTestCase() {
        dm = loja().makeDataModule();
        TestDatabase& db = TestDatabase::instance();
        caixaAbertura = db.createRegister(loja().empresa, QStringLiteral("CAIXA ABERTURA"));
        caixaFechamento = db.createRegister(loja().empresa, QStringLiteral("CAIXA FECHAMENTO"));
        db.createProduct(loja().empresa, QStringLiteral("ARROZ 5KG"), 20, 25,
                         QStringLiteral("7891000000011"));
        // The cashier's register is open for the withdrawals.
        loja().loginAsManager(*dm);
        TCaixaController abre;
        abre.CaixaModel().CaixaId = loja().caixaId;
        abre.CaixaModel().CodFunc = loja().operadorId;
        abre.CaixaModel().ValorInicial = 150;
        QVERIFY(abre.AbrirCaixa());
        appConfig().impressora.porta = QStringLiteral("file:") + dir.filePath("impressora.bin");
        appConfig().impressora.tempoLimite = 2;
        appConfig().servicos.atualizacao.clear(); // the login window checks for no update
        TFrmLogin::encerrarPrograma = [] {};
    }

    void init() { loja().loginAsManager(*dm); }

    // --- The opening amount ---------------------------------------------------------------
    void abertura_data() {
        colunas();
        const QString naoNumero = QStringLiteral("não é um valor");
        tabela({{"texto", "abc", {}, naoNumero},
                {"negativo", "-5", {}, QStringLiteral("não pode ser negativo")},
                {"1e30", "1e30", {}, naoNumero},
                {"vinte noves", "99999999999999999999", {}, naoNumero},
                {"aspas", "'; DROP TABLE x; --", {}, naoNumero},
                {"emoji", "🍌", {}, naoNumero},
                {"controle", "10\x01", {}, naoNumero},
                // the window's own reading: no thousands points
                {"milhar", "1.234,50", {}, naoNumero},
                {"virgula", "12,5", "12.5", {}}},
               {});
    }
    void abertura() {
        QFETCH(QString, entrada);
        QFETCH(QString, guardado);
        QFETCH(QString, recusa);
        ScriptedDialogs dlg;
        Modais modais;
        TFrmAberturaCaixa w;
        FrmAberturaCaixa = &w;
        mostrar(w);
        colar(w.edtCaixa, QStringLiteral("CAIXA ABERTURA"));
        colar(w.EdtValorInicial, entrada);
        w.BtnConfirmar->click();
        FrmAberturaCaixa = nullptr;
        const QStringList ingles = mensagensEmIngles(dlg);
        QVERIFY2(ingles.isEmpty(), qPrintable(ingles.join(QLatin1Char('\n'))));
        const QString estado = abertos(caixaAbertura);
        fecharPeloBanco(caixaAbertura);
        if (recusa.isEmpty()) {
            QVERIFY2(dlg.hasMessage(QStringLiteral("O caixa está aberto.")),
                     qPrintable(dlg.describe()));
            QCOMPARE(estado, QStringLiteral("1:") + guardado);
        } else {
            QVERIFY2(disse(dlg, recusa), qPrintable(dlg.describe()));
            QCOMPARE(estado, QStringLiteral("0:"));
        }
    }

    // --- The withdrawal: reason and amount -----------------------------------------------
    void sangria_data() {
        QTest::addColumn<QString>("motivo");
        colunas();
        const QString naoNumero = QStringLiteral("não é um valor");
        const QString controle = QStringLiteral("caracteres de controle");
        const QString ok = QStringLiteral("TROCO");
        for (const Texto& t : textosLivres())
            QTest::newRow(qPrintable(QStringLiteral("motivo/") + QLatin1String(t.nome)))
                << t.valor << QStringLiteral("10") << t.valor.toUpper().left(255) << QString();
        for (const Texto& t : textosComControle())
            QTest::newRow(qPrintable(QStringLiteral("motivo/") + QLatin1String(t.nome)))
                << t.valor << QStringLiteral("10") << QString() << controle;
        for (const Valor& v : QList<Valor>{{"texto", "abc", {}, naoNumero},
                                           {"negativo", "-5", {}, QStringLiteral("maior que zero")},
                                           {"1e30", "1e30", {}, naoNumero},
                                           {"vinte noves", "99999999999999999999", {}, naoNumero},
                                           {"virgula", "12,5", "12.5", {}}})
            QTest::newRow(qPrintable(QStringLiteral("valor/") + QLatin1String(v.nome)))
                << ok << v.entrada << (v.guardado.isEmpty() ? QString() : ok + QLatin1Char('|') + v.guardado)
                << v.recusa;
    }
    void sangria() {
        QFETCH(QString, motivo);
        QFETCH(QString, entrada);
        QFETCH(QString, guardado);
        QFETCH(QString, recusa);
        // The supervisor's consent, then the cashier again.
        loja().loginAsManager(*dm);
        loja().loginAsCashier(*dm);
        ScriptedDialogs dlg;
        Modais modais;
        const QString ultima = QStringLiteral(
            "SELECT IFNULL(MAX(SangriaID), 0) FROM sangria");
        const QString antes = lerTexto(ultima);
        TFrmSangria w;
        FrmSangria = &w;
        mostrar(w);
        w.btnNovo->click();
        colar(w.EdtOperador, QString::number(loja().gerenteId));
        colar(w.EdtMotivo, motivo);
        colar(w.EdtValor, entrada);
        w.RdNaTela->setChecked(true);
        dlg.queueAsk(Button::Yes);
        w.BtnSalvar->setFocus(Qt::MouseFocusReason);
        w.BtnSalvar->click();
        FrmSangria = nullptr;
        const QStringList ingles = mensagensEmIngles(dlg);
        QVERIFY2(ingles.isEmpty(), qPrintable(ingles.join(QLatin1Char('\n'))));
        if (recusa.isEmpty()) {
            QVERIFY2(dlg.hasMessage(QStringLiteral("Sangria Efetuada com sucesso.")),
                     qPrintable(dlg.describe()));
            const QString gravada = lerTexto(
                QStringLiteral("SELECT CONCAT(Motivo, '|', Valor) FROM sangria WHERE SangriaID = "
                               "(SELECT MAX(SangriaID) FROM sangria)"));
            const QString esperado = guardado.contains(QLatin1Char('|'))
                                         ? guardado
                                         : guardado + QStringLiteral("|10");
            QCOMPARE(gravada, esperado);
        } else {
            QVERIFY2(disse(dlg, recusa), qPrintable(dlg.describe()));
            QCOMPARE(lerTexto(ultima), antes);
        }
    }

    // --- The counted amounts at closing ----------------------------------------------------
    void fechamento_data() {
        colunas();
        // The amount box takes digits, one comma and two decimals: what it refuses never arrives.
        tabela({{"texto", "abc", "0", {}},
                {"1e30", "1e30", "0", {}},
                {"vinte noves", "99999999999999999999", {}, QStringLiteral("não é um valor")},
                {"virgula", "12,5", "12.5", {}},
                {"milhar", "1.234,50", "1234.5", {}}},
               {});
    }
    void fechamento() {
        QFETCH(QString, entrada);
        QFETCH(QString, guardado);
        QFETCH(QString, recusa);
        TCaixaController abre;
        abre.CaixaModel().CaixaId = caixaFechamento;
        abre.CaixaModel().CodFunc = loja().gerenteId;
        abre.CaixaModel().ValorInicial = 10;
        QVERIFY(abre.AbrirCaixa());
        ScriptedDialogs dlg;
        Modais modais;
        TFrmFechamentoCaixa w;
        FrmFechamentoCaixa = &w;
        mostrar(w);
        TFrmFechamentoCaixa::NCaixa = caixaFechamento;
        w.EdtCaixa->setText(QStringLiteral("CAIXA FECHAMENTO"));
        w.RdNaTela->setChecked(true);
        colar(w.EdtDinheiro, entrada);
        dlg.queueAsk(Button::Yes);
        w.BtnFecharCaixa->setFocus(Qt::MouseFocusReason);
        w.BtnFecharCaixa->click();
        FrmFechamentoCaixa = nullptr;
        const QStringList ingles = mensagensEmIngles(dlg);
        QVERIFY2(ingles.isEmpty(), qPrintable(ingles.join(QLatin1Char('\n'))));
        const QString fechado = lerTexto(
            QStringLiteral("SELECT CONCAT(IFNULL(DataFechamento, 'aberto'), '|', Dinheiro) FROM "
                           "caixa_movimento WHERE MovimentoID = (SELECT MAX(MovimentoID) FROM "
                           "caixa_movimento WHERE CaixaID = %1)")
                .arg(caixaFechamento));
        fecharPeloBanco(caixaFechamento);
        if (recusa.isEmpty()) {
            QVERIFY2(dlg.hasMessage(QStringLiteral("Caixa Fechado com Sucesso.")),
                     qPrintable(dlg.describe()));
            QVERIFY2(fechado.endsWith(QLatin1Char('|') + guardado), qPrintable(fechado));
        } else {
            QVERIFY2(disse(dlg, recusa), qPrintable(dlg.describe()));
            QVERIFY2(fechado.startsWith(QStringLiteral("aberto|")), qPrintable(fechado));
        }
    }

    // --- Price check and login: lookups, nothing stored; no crash, a Portuguese answer ------
    void consultaPreco_data() {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("mensagem"); // empty: the product is shown
        const QString nao = QStringLiteral("Produto não encontrado");
        QTest::newRow("existe") << QStringLiteral("7891000000011") << QString();
        QTest::newRow("200 digitos") << QString(200, QLatin1Char('7')) << nao;
        QTest::newRow("aspas") << QStringLiteral("'; DROP TABLE x; --") << nao;
        QTest::newRow("barra") << QStringLiteral("789\\'") << nao;
        QTest::newRow("emoji") << QStringLiteral("🍌") << nao;
        QTest::newRow("controle") << QStringLiteral("7891000000011\x1b") << nao;
        QTest::newRow("10000") << QString(10000, QLatin1Char('9')) << nao;
    }
    void consultaPreco() {
        QFETCH(QString, codigo);
        QFETCH(QString, mensagem);
        loja().loginAsCashier(*dm);
        ScriptedDialogs dlg;
        Modais modais;
        TFrmConsultaPreco w;
        mostrar(w);
        colar(w.EdtCodBarras, codigo);
        QTest::keyClick(w.EdtCodBarras, Qt::Key_Return);
        const QStringList ingles = mensagensEmIngles(dlg);
        QVERIFY2(ingles.isEmpty(), qPrintable(ingles.join(QLatin1Char('\n'))));
        if (mensagem.isEmpty()) {
            QVERIFY2(dlg.messages().isEmpty(), qPrintable(dlg.describe()));
            QVERIFY(w.findChild<QLabel*>(QStringLiteral("lblDescricao")) == nullptr ||
                    w.findChild<QLabel*>(QStringLiteral("lblDescricao"))->text().contains(
                        QStringLiteral("ARROZ")));
        } else {
            QVERIFY2(disse(dlg, mensagem), qPrintable(dlg.describe()));
        }
    }

    void login_data() {
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<QString>("senha");
        for (const Texto& t : textosLivres() + textosComControle())
            QTest::newRow(qPrintable(QStringLiteral("usuario/") + QLatin1String(t.nome)))
                << t.valor << QStringLiteral("x");
        for (const Texto& t : textosLivres() + textosComControle())
            QTest::newRow(qPrintable(QStringLiteral("senha/") + QLatin1String(t.nome)))
                << loja().gerenteNome << t.valor;
    }
    void login() {
        QFETCH(QString, usuario);
        QFETCH(QString, senha);
        ScriptedDialogs dlg;
        Modais modais;
        TFrmLogin w;
        mostrar(w);
        colar(w.EdtUsuario, usuario);
        colar(w.EdtSenha, senha);
        w.BtnAcesso->click();
        const QStringList ingles = mensagensEmIngles(dlg);
        QVERIFY2(ingles.isEmpty(), qPrintable(ingles.join(QLatin1Char('\n'))));
        QVERIFY2(!dlg.messages().isEmpty(), "a refused login is said");
        QVERIFY(w.isVisible()); // still the login window
    }
};

QTEST_MAIN(TestEntradaCaixa)
#include "test_entrada_caixa.moc"
