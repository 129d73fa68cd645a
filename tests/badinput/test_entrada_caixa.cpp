// Bad input at the till and in the cash windows: opening and closing amounts, the withdrawal's
// reason and amount, the price check's barcode, the login. Each row types one text into one field
// and confirms; the amount is stored as typed, or the window refuses with its message and
// nothing is stored. No message carries a driver's English text.
#include "kit/Session.h"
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
#include "pos/EstadoVenda.h"
#include "pos/UPedido.h"
#include "pos/UTipoPagamento.h"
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
const QString kCaixa12 = QStringLiteral("7894900011517"); // a box of 12 at 2,50 a unit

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
        db.createProduct(loja().empresa, QStringLiteral("REFRIGERANTE LATA"), 2.5, 0, kCaixa12,
                         QStringLiteral("CX"), 12);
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
        QVERIFY2(mensagensEmIngles(dlg).isEmpty(), qPrintable(mensagensEmIngles(dlg)));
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
        QVERIFY2(mensagensEmIngles(dlg).isEmpty(), qPrintable(mensagensEmIngles(dlg)));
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
        QVERIFY2(mensagensEmIngles(dlg).isEmpty(), qPrintable(mensagensEmIngles(dlg)));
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
        QVERIFY2(mensagensEmIngles(dlg).isEmpty(), qPrintable(mensagensEmIngles(dlg)));
        if (mensagem.isEmpty()) {
            QVERIFY2(dlg.messages().isEmpty(), qPrintable(dlg.describe()));
            QVERIFY(w.findChild<QLabel*>(QStringLiteral("lblDescricao")) == nullptr ||
                    w.findChild<QLabel*>(QStringLiteral("lblDescricao"))->text().contains(
                        QStringLiteral("ARROZ")));
        } else {
            QVERIFY2(disse(dlg, mensagem), qPrintable(dlg.describe()));
        }
    }

    // --- The payment window: the cash amount (30,00 due) ---------------------------------
    void pagamento_data() {
        colunas();
        const QString naoNumero = QStringLiteral("não é um valor");
        tabela({{"texto", "abc", {}, naoNumero},
                {"1e30", "1e30", {}, naoNumero},
                {"vinte noves", "99999999999999999999", {}, naoNumero},
                {"emoji", "🍌", {}, naoNumero},
                {"tabulacao lida como espaco", "50\t", "50|20", {}},
                {"negativo", "-5", {}, QStringLiteral("Faltam lançar")},
                {"troco", "50", "50|20", {}},
                {"exato", "30", "30|0", {}}},
               {});
    }
    void pagamento() {
        QFETCH(QString, entrada);
        QFETCH(QString, guardado);
        QFETCH(QString, recusa);
        Venda::Dinheiro = Venda::Debito = Venda::Credito = Venda::Cheque = 0;
        Venda::Outros = Venda::Pix = Venda::Troco = 0;
        ScriptedDialogs dlg;
        Modais modais;
        TFrmTipoPagamento w;
        w.EdtTotalPedido->setText(QStringLiteral("30"));
        mostrar(w);
        w.BtnDinheiro->click();
        colar(w.EdtDinheiro, entrada);
        w.BtnFinalizar->click();
        QVERIFY2(mensagensEmIngles(dlg).isEmpty(), qPrintable(mensagensEmIngles(dlg)));
        if (recusa.isEmpty()) {
            QVERIFY2(!w.isVisible(), qPrintable(dlg.describe()));
            QCOMPARE(QStringLiteral("%1|%2").arg(Venda::Dinheiro).arg(Venda::Troco), guardado);
        } else {
            QVERIFY2(disse(dlg, recusa), qPrintable(dlg.describe()));
            QVERIFY(w.isVisible()); // the operator corrects the amount
        }
    }

    // --- The sale screen: the multiplier (F12) and the barcode ---------------------------
    void venda_data() {
        QTest::addColumn<QString>("multiplicador"); // "" for no F12
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("mensagem"); // "" for none
        QTest::addColumn<int>("quantidade");   // units stored; 0: no item
        const QString nao = QStringLiteral("Produto não encontrado.");
        const QString inteiro = QStringLiteral("não é um valor inteiro válido");
        QTest::newRow("duas caixas") << "2" << kCaixa12 << QString() << 24;
        QTest::newRow("multiplicador texto") << "abc" << kCaixa12 << inteiro << 12;
        QTest::newRow("multiplicador vinte noves")
            << "99999999999999999999" << kCaixa12 << inteiro << 12;
        QTest::newRow("multiplicador emoji") << "🍌" << kCaixa12 << inteiro << 12;
        QTest::newRow("caixas demais para um inteiro")
            << "2147483647" << kCaixa12 << QStringLiteral("Quantidade fora do limite") << 0;
        QTest::newRow("dois bilhoes de unidades")
            << "2000000000" << QStringLiteral("7891000000011") << QString() << 2000000000;
        QTest::newRow("codigo de 200 digitos") << "" << QString(200, QLatin1Char('7')) << nao << 0;
        QTest::newRow("codigo com aspas") << "" << QStringLiteral("'; DROP TABLE x; --") << nao << 0;
        QTest::newRow("codigo com barra") << "" << QStringLiteral("789\\'") << nao << 0;
        QTest::newRow("codigo emoji") << "" << QStringLiteral("🍌") << nao << 0;
        QTest::newRow("codigo com escape") << "" << kCaixa12 + QStringLiteral("\x1b") << nao << 0;
        QTest::newRow("codigo com tabulacao") << "" << kCaixa12 + QStringLiteral("\t") << nao << 0;
    }
    void venda() {
        QFETCH(QString, multiplicador);
        QFETCH(QString, codigo);
        QFETCH(QString, mensagem);
        QFETCH(int, quantidade);
        loja().loginAsManager(*dm);
        loja().lembrarSessao(loja().operadorNome, loja().operadorSenha);
        Venda::Quantidade = 0;
        ScriptedDialogs dlg;
        Modais modais;
        TFrmPedido w;
        FrmPedido = &w;
        struct Fim {
            ~Fim() { FrmPedido = nullptr; }
        } fim;
        mostrar(w);
        QTest::keyClick(alvo(&w), Qt::Key_F2);
        QVERIFY2(w.EdtCodBarras->isEnabled(), qPrintable(dlg.describe()));
        const int pedido = w.EdtCodigo->text().toInt();
        if (!multiplicador.isEmpty()) {
            dlg.queueInput(multiplicador);
            QTest::keyClick(alvo(&w), Qt::Key_F12);
        }
        colar(w.EdtCodBarras, codigo);
        QTest::keyClick(w.EdtCodBarras, Qt::Key_Return);
        QVERIFY2(mensagensEmIngles(dlg).isEmpty(), qPrintable(mensagensEmIngles(dlg)));
        if (mensagem.isEmpty())
            QVERIFY2(dlg.messages().isEmpty(), qPrintable(dlg.describe()));
        else
            QVERIFY2(disse(dlg, mensagem), qPrintable(dlg.describe()));
        QCOMPARE(lerTexto(QStringLiteral("SELECT CONCAT(CAST(IFNULL(SUM(Quantidade), 0) AS DOUBLE)) FROM pedido_item "
                                         "WHERE CodPedido = %1")
                              .arg(pedido)),
                 QString::number(quantidade));
        // Leave the till free for the next row.
        TestDatabase::instance().adminExec(
            QStringLiteral("UPDATE pedido_venda SET Estatus = 'CANCELADO' WHERE Codigo = %1")
                .arg(pedido));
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
        QVERIFY2(mensagensEmIngles(dlg).isEmpty(), qPrintable(mensagensEmIngles(dlg)));
        QVERIFY2(!dlg.messages().isEmpty(), "a refused login is said");
        QVERIFY(w.isVisible()); // still the login window
    }
};

QTEST_MAIN(TestEntradaCaixa)
#include "test_entrada_caixa.moc"
