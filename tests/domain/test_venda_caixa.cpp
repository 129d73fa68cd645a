// A sale is tied to its till, straight at the procedures with the shop's program account (what
// any workstation holds): the sale starts on the session operator's own register whatever the
// call names; only that register's operator who started it adds or removes items, pays, writes
// it off or cancels it (with a supervisor's consent, as the till does); every moment of a sale is
// the server's clock, neither the date the program sends nor a session's own clock
// (SET timestamp), which also cannot make a sale in progress look idle or a consent look fresh.
#include "data/Call.h"
#include "data/DbError.h"
#include "support/StandardShop.h"
#include "support/TestDatabase.h"

#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QString kBiscoito = QStringLiteral("7891000053607"); // one unit at 4,00
const QString kOutroCaixa = QStringLiteral(
    "Esta venda pertence a outro caixa: somente o caixa em que foi iniciada pode alterá-la.");
const QString kOutroOperador = QStringLiteral(
    "Esta venda pertence a outro operador: somente quem a iniciou pode alterá-la.");
const QString kCaixaAlheio = QStringLiteral("O caixa informado não é o caixa deste operador.");
const QString kSemCaixa = QStringLiteral("Este operador não tem um caixa definido.");
const QString kEmAndamento = QStringLiteral("Há uma venda em andamento neste caixa.");
const QString kSemConsentimento = QStringLiteral("Operação não autorizada pelo supervisor.");
constexpr qint64 kTresDias = 3 * 24 * 3600;

// The sale writes a till makes.
enum class Escrita { Item, RemoverItem, Pagamento, Baixa, Cancelamento };

} // namespace

Q_DECLARE_METATYPE(Escrita)

class TestVendaCaixa : public QObject {
    Q_OBJECT
    TestDatabase* db = nullptr;
    std::unique_ptr<TDM> dm;
    int produto = 0;
    int caixaB = 0;      // a second register, with its own cashier
    int operadorB = 0;   // CAIXA2, on register B
    int operadorA2 = 0;  // CAIXA1B, a second cashier on register A

    struct Login {
        QString nome, senha;
    };
    Login loginDe(const QString& quem) const {
        const StandardShop& shop = StandardShop::instance();
        if (quem == shop.operadorNome)
            return {shop.operadorNome, shop.operadorSenha};
        if (quem == shop.gerenteNome)
            return {shop.gerenteNome, shop.gerenteSenha};
        return {quem, quem.toLower() + QStringLiteral("pw")};
    }

    // A workstation of the shop with `quem` logged in.
    std::unique_ptr<Connection> estacao(const QString& quem) {
        const StandardShop& shop = StandardShop::instance();
        auto c = std::make_unique<Connection>(db->companyApp(shop.empresa));
        c->open();
        const Login l = loginDe(quem);
        shop.loginOn(*c, l.nome, l.senha);
        return c;
    }

    // The supervisor's consent as the till takes it: the manager's login on the till's
    // connection, then the operator's again.
    void consentir(Connection& c, const QString& operador) {
        const StandardShop& shop = StandardShop::instance();
        shop.loginOn(c, shop.gerenteNome, shop.gerenteSenha);
        const Login l = loginDe(operador);
        shop.loginOn(c, l.nome, l.senha);
    }

    Call chamada(Connection& c, const QString& texto) {
        const StandardShop& shop = StandardShop::instance();
        Call q(c, texto);
        q.setInt(QStringLiteral("CodEmpresa"), shop.empresa)
            .setString(QStringLiteral("CodCnpj"), shop.cnpj);
        return q;
    }

    // The server's refusal as text ("" = accepted).
    static QString recusa(const std::function<void()>& f) {
        try {
            f();
            return {};
        } catch (const DbError& e) {
            return e.message();
        }
    }

    // SP_InserirPedidoVenda as the till sends it; the newest open order of the session (0: none).
    int iniciar(Connection& c, int caixa, const TDateTime& data = TDateTime::now()) {
        chamada(c, QStringLiteral("Call SP_InserirPedidoVenda (:Data,:Vendedor,:Cliente,"
                                  ":TotalDesconto,:TotalPedido,:Caixa,:CodEmpresa,:CodCnpj) "))
            .setDateTime(QStringLiteral("Data"), data)
            .setInt(QStringLiteral("Vendedor"), 0)
            .setInt(QStringLiteral("Caixa"), caixa)
            .exec();
        ResultSet r;
        r.load(chamada(c, QStringLiteral("Call SP_ConsultaPedidos (:CodEmpresa,:CodCnpj)")).open());
        return r.last() ? r.field(QStringLiteral("Codigo")).asInteger() : 0;
    }

    void item(Connection& c, int pedido) {
        chamada(c, QStringLiteral("Call SP_InserirItemPedidoVenda (:CodigoPedido,:Produto,"
                                  ":Quantidade,:QuantTela,:ValorUnitario,:Desconto,:Total,"
                                  ":CodEmpresa,:CodCnpj,:CodBarras)"))
            .setInt(QStringLiteral("CodigoPedido"), pedido)
            .setInt(QStringLiteral("Produto"), produto)
            .setDouble(QStringLiteral("Quantidade"), 1)
            .setDouble(QStringLiteral("QuantTela"), 1)
            .setCurrency(QStringLiteral("ValorUnitario"), Currency::fromDouble(4))
            .setCurrency(QStringLiteral("Desconto"), Currency())
            .setCurrency(QStringLiteral("Total"), Currency::fromDouble(4))
            .setString(QStringLiteral("CodBarras"), kBiscoito)
            .exec();
    }

    void removerItem(Connection& c, int pedido, int codItem) {
        chamada(c, QStringLiteral("Call SP_DeletarItemPedidoVenda (:CodPedido,:CodItem,"
                                  ":CodEmpresa,:CodCnpj) "))
            .setInt(QStringLiteral("CodPedido"), pedido)
            .setInt(QStringLiteral("CodItem"), codItem)
            .exec();
    }

    // A debit of the whole `total`.
    void pagar(Connection& c, int pedido, double total, const TDateTime& data = TDateTime::now()) {
        chamada(c, QStringLiteral("Call SP_AlterarPedidoVenda (:Data,:Vendedor,:Cliente,"
                                  ":TotalDesconto,:TotalPedido,:Debito,:Credito,:Dinheiro,"
                                  ":Cheque,:Outros,:Pix,:Troco,:Codigo,:CodEmpresa,:CodCnpj) "))
            .setDateTime(QStringLiteral("Data"), data)
            .setCurrency(QStringLiteral("TotalPedido"), Currency::fromDouble(total))
            .setCurrency(QStringLiteral("Debito"), Currency::fromDouble(total))
            .setInt(QStringLiteral("Codigo"), pedido)
            .exec();
    }

    void baixar(Connection& c, int pedido) {
        chamada(c, QStringLiteral("Call sp_BaixaEstoque (:Codigo,:CodEmpresa,:CodCnpj)"))
            .setInt(QStringLiteral("Codigo"), pedido)
            .exec();
    }

    void cancelar(Connection& c, int pedido, int vendedor) {
        chamada(c, QStringLiteral("Call SP_DeletarPedidoVenda (:Codigo,:CodEmpresa,:CodCnpj,"
                                  ":Vendedor,:Motivo) "))
            .setInt(QStringLiteral("Codigo"), pedido)
            .setInt(QStringLiteral("Vendedor"), vendedor)
            .setString(QStringLiteral("Motivo"), QStringLiteral("CLIENTE DESISTIU"))
            .exec();
    }

    // The order as stored, with its items and its stock movements: equal texts, no change.
    QString estado(int pedido) {
        return db
            ->adminValue(QStringLiteral(
                             "SELECT CONCAT_WS('|', p.Estatus, p.UltimoItem, p.TotalPedido, "
                             "p.Debito, p.EstoqueBaixado, COALESCE(p.DataFinalizacao, '-'), "
                             "COALESCE(p.CanceladoPor, '-'), COALESCE(p.DataCancelamento, '-'), "
                             "(SELECT COUNT(*) FROM pedido_item i WHERE i.CodPedido = p.Codigo), "
                             "(SELECT COUNT(*) FROM estoque_movimento m WHERE m.CodPedido = "
                             "p.Codigo)) FROM pedido_venda p WHERE p.Codigo = %1")
                             .arg(pedido))
            .toString();
    }

    QString coluna(const QString& expr, int pedido) {
        return db->adminValue(QStringLiteral("SELECT %1 FROM pedido_venda WHERE Codigo = %2")
                                  .arg(expr)
                                  .arg(pedido))
            .toString();
    }

    // Seconds between a stored moment and the server's clock now (large: not the server's).
    qint64 distancia(const QString& expr) {
        return db
            ->adminValue(QStringLiteral("SELECT ABS(TIMESTAMPDIFF(SECOND, (%1), SYSDATE()))").arg(expr))
            .toLongLong();
    }

    int pedidosNoCaixa(int caixa) {
        return db->adminValue(QStringLiteral("SELECT COUNT(*) FROM pedido_venda WHERE CaixaID = %1")
                                  .arg(caixa))
            .toInt();
    }

    // Does `escrita` on the order from connection `c` (a write needing the supervisor gets the
    // consent first, on that connection, as the till does).
    void escrever(Escrita escrita, Connection& c, const QString& quem, int pedido, int vendedor) {
        switch (escrita) {
        case Escrita::Item:
            item(c, pedido);
            break;
        case Escrita::RemoverItem:
            consentir(c, quem);
            removerItem(c, pedido, 1);
            break;
        case Escrita::Pagamento:
            pagar(c, pedido, 4);
            break;
        case Escrita::Baixa:
            baixar(c, pedido);
            break;
        case Escrita::Cancelamento:
            consentir(c, quem);
            cancelar(c, pedido, vendedor);
            break;
        }
    }

private slots:
    void initTestCase() {
        db = &TestDatabase::instance();
        const StandardShop& shop = StandardShop::instance();
        dm = shop.makeDataModule();
        produto = db->createProduct(shop.empresa, QStringLiteral("BISCOITO RECHEADO"), 4, 0, kBiscoito);
        caixaB = db->createRegister(shop.empresa, QStringLiteral("CAIXA 02"));
        operadorB = db->createUser(shop.empresa, QStringLiteral("CAIXA2"), QStringLiteral("caixa2pw"),
                                   false, caixaB);
        operadorA2 = db->createUser(shop.empresa, QStringLiteral("CAIXA1B"),
                                    QStringLiteral("caixa1bpw"), false, shop.caixaId);
        auto gerente = estacao(shop.gerenteNome);
        for (int caixa : {shop.caixaId, caixaB})
            chamada(*gerente, QStringLiteral("Call SP_AbrirCaixa(:Codigo,:CodFunc,:ValorInicial,"
                                             ":CodEmpresa,:CodCnpj) "))
                .setInt(QStringLiteral("Codigo"), caixa)
                .setInt(QStringLiteral("CodFunc"), shop.operadorId)
                .setDouble(QStringLiteral("ValorInicial"), 100)
                .exec();
    }

    // The sale starts on the register of the session's operator; a call naming another register
    // (open, and free) starts nothing.
    void inicioNoCaixaDaSessao_data() {
        QTest::addColumn<QString>("quem");
        QTest::addColumn<QString>("caixa"); // the register the call names: "A", "B" or none
        QTest::addColumn<QString>("motivo");
        QTest::newRow("the cashier on their own register") << "CAIXA1" << "A" << QString();
        QTest::newRow("the cashier of register A naming register B") << "CAIXA1" << "B" << kCaixaAlheio;
        QTest::newRow("the cashier naming no register") << "CAIXA1" << "" << kCaixaAlheio;
        QTest::newRow("a manager without a register") << "GERENTE" << "A" << kSemCaixa;
    }
    void inicioNoCaixaDaSessao() {
        QFETCH(QString, quem);
        QFETCH(QString, caixa);
        QFETCH(QString, motivo);
        const StandardShop& shop = StandardShop::instance();
        const int enviado = caixa == u"A" ? shop.caixaId : caixa == u"B" ? caixaB : 0;
        auto c = estacao(quem);
        const int antesA = pedidosNoCaixa(shop.caixaId), antesB = pedidosNoCaixa(caixaB);
        int pedido = 0;
        QCOMPARE(recusa([&] { pedido = iniciar(*c, enviado); }), motivo);
        if (motivo.isEmpty()) {
            QCOMPARE(coluna(QStringLiteral("CaixaID"), pedido), QString::number(shop.caixaId));
            QCOMPARE(coluna(QStringLiteral("Vendedor"), pedido), QString::number(shop.operadorId));
        } else {
            QCOMPARE(pedidosNoCaixa(shop.caixaId), antesA);
            QCOMPARE(pedidosNoCaixa(caixaB), antesB);
        }
    }

    // Every sale write by a session other than the one of the order's register and operator is
    // refused and changes nothing, even with a supervisor's consent on that session; the till
    // itself then makes the same write.
    void escritaDeOutraSessao_data() {
        QTest::addColumn<Escrita>("escrita");
        QTest::addColumn<QString>("intruso");
        QTest::addColumn<QString>("motivo");
        const struct {
            Escrita e;
            const char* nome;
        } escritas[] = {{Escrita::Item, "an item"},
                        {Escrita::RemoverItem, "an item's removal"},
                        {Escrita::Pagamento, "the payment"},
                        {Escrita::Baixa, "the stock write-off"},
                        {Escrita::Cancelamento, "the cancellation"}};
        const struct {
            const char* login;
            const char* nome;
            const QString& motivo;
        } intrusos[] = {{"CAIXA2", "the cashier of another register", kOutroCaixa},
                        {"CAIXA1B", "another cashier of the same register", kOutroOperador},
                        {"GERENTE", "a manager's own workstation", kOutroCaixa}};
        for (const auto& e : escritas)
            for (const auto& i : intrusos)
                QTest::newRow(qPrintable(QStringLiteral("%1 by %2").arg(QLatin1String(e.nome),
                                                                        QLatin1String(i.nome))))
                    << e.e << QString::fromLatin1(i.login) << i.motivo;
    }
    void escritaDeOutraSessao() {
        QFETCH(Escrita, escrita);
        QFETCH(QString, intruso);
        QFETCH(QString, motivo);
        const StandardShop& shop = StandardShop::instance();
        auto dono = estacao(shop.operadorNome);
        const int pedido = iniciar(*dono, shop.caixaId);
        QVERIFY(pedido > 0);
        item(*dono, pedido);
        if (escrita == Escrita::Baixa)
            pagar(*dono, pedido, 4);

        auto outro = estacao(intruso);
        const QString antes = estado(pedido);
        const int vendedor = intruso == shop.gerenteNome ? shop.gerenteId
                             : intruso == QLatin1String("CAIXA2") ? operadorB
                                                                  : operadorA2;
        QCOMPARE(recusa([&] { escrever(escrita, *outro, intruso, pedido, vendedor); }), motivo);
        QCOMPARE(estado(pedido), antes);

        // the till the sale belongs to
        QCOMPARE(recusa([&] {
                     escrever(escrita, *dono, shop.operadorNome, pedido, shop.operadorId);
                 }),
                 QString());
        QVERIFY(estado(pedido) != antes);
        if (escrita == Escrita::Cancelamento)
            QCOMPARE(coluna(QStringLiteral("CanceladoPor"), pedido), QString::number(shop.operadorId));
    }

    // A sale's moments are the server's: the date the program sends, or a session clock set
    // back three days (SET timestamp moves NOW() for that connection), is not what is stored.
    void momentosDoServidor_data() {
        QTest::addColumn<bool>("dataAtrasada");
        QTest::addColumn<bool>("relogioAtrasado");
        QTest::newRow("the program sends a date three days back") << true << false;
        QTest::newRow("the session's clock set three days back") << false << true;
    }
    void momentosDoServidor() {
        QFETCH(bool, dataAtrasada);
        QFETCH(bool, relogioAtrasado);
        const StandardShop& shop = StandardShop::instance();
        auto c = estacao(shop.operadorNome);
        if (relogioAtrasado)
            c->execute(QStringLiteral("SET timestamp = UNIX_TIMESTAMP() - %1").arg(kTresDias));
        const TDateTime data = dataAtrasada
                                   ? TDateTime::fromQDateTime(QDateTime::currentDateTime().addDays(-3))
                                   : TDateTime::now();

        const int paga = iniciar(*c, shop.caixaId, data);
        item(*c, paga);
        pagar(*c, paga, 4, data);
        baixar(*c, paga);
        const int cancelada = iniciar(*c, shop.caixaId, data);
        item(*c, cancelada);
        consentir(*c, shop.operadorNome);
        cancelar(*c, cancelada, shop.operadorId);

        const auto em = [](const char* col, int pedido) {
            return QStringLiteral("SELECT %1 FROM pedido_venda WHERE Codigo = %2")
                .arg(QLatin1String(col))
                .arg(pedido);
        };
        for (const char* col : {"Data", "DataFinalizacao", "UltimaAtividade"})
            QVERIFY2(distancia(em(col, paga)) < 120, col);
        QVERIFY(distancia(QStringLiteral("SELECT MAX(DataHora) FROM estoque_movimento WHERE "
                                         "CodPedido = %1").arg(paga)) < 120);
        for (const char* col : {"Data", "DataCancelamento"})
            QVERIFY2(distancia(em(col, cancelada)) < 120, col);
    }

    // Another session on the same register with its clock two hours ahead: a sale in progress
    // still is one (its start is refused), not a leftover it may cancel as interrupted.
    void vendaEmAndamentoPeloRelogioDoServidor() {
        const StandardShop& shop = StandardShop::instance();
        auto dono = estacao(shop.operadorNome);
        const int viva = iniciar(*dono, shop.caixaId);
        item(*dono, viva);
        auto outra = estacao(QStringLiteral("CAIXA1B"));
        outra->execute(QStringLiteral("SET timestamp = UNIX_TIMESTAMP() + 7200"));
        QCOMPARE(recusa([&] { iniciar(*outra, shop.caixaId); }), kEmAndamento);
        QCOMPARE(coluna(QStringLiteral("Estatus"), viva), QStringLiteral("ABERTO"));
        pagar(*dono, viva, 4);
    }

    // A consent given ten minutes ago has lapsed (five minutes), whatever the session's clock.
    void consentimentoPeloRelogioDoServidor() {
        const StandardShop& shop = StandardShop::instance();
        auto c = estacao(shop.operadorNome);
        const int pedido = iniciar(*c, shop.caixaId);
        item(*c, pedido);
        consentir(*c, shop.operadorNome);
        db->adminExec(QStringLiteral("UPDATE sessao SET Consentimento = Consentimento - INTERVAL 10 "
                                     "MINUTE WHERE Usuario = %1 AND Consentimento IS NOT NULL")
                          .arg(shop.operadorId));
        c->execute(QStringLiteral("SET timestamp = UNIX_TIMESTAMP() - 600"));
        QCOMPARE(recusa([&] { cancelar(*c, pedido, shop.operadorId); }), kSemConsentimento);
        QCOMPARE(coluna(QStringLiteral("Estatus"), pedido), QStringLiteral("ABERTO"));
        c->execute(QStringLiteral("SET timestamp = DEFAULT"));
        consentir(*c, shop.operadorNome);
        cancelar(*c, pedido, shop.operadorId);
        QCOMPARE(coluna(QStringLiteral("Estatus"), pedido), QStringLiteral("CANCELADO"));
    }
};

QTEST_MAIN(TestVendaCaixa)
#include "test_venda_caixa.moc"
