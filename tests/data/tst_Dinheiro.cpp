// The server guards the money whatever the workstation sends: straight to the procedures with
// the shop's program account and a cashier's session, no item is stored with a quantity or a
// price other than the server's, a sale's total is the sum of its items in whole cents and is
// paid exactly, the operator is the session's, a sale in progress survives the closing and
// another till's start, and a write sent again with its key is stored once.
#include "data/Call.h"
#include "data/DbError.h"
#include "support/StandardShop.h"
#include "support/TestDatabase.h"

#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QString kCaixa12 = QStringLiteral("7894900011601");  // box of 12 at 1,78, 10 % off
const QString kCaixa6 = QStringLiteral("7894900011618");   // box of 6 at 1,78, 12,5 % off
const QString kUnidade = QStringLiteral("7894900011625");  // one unit at 1,78
const QString kEmAndamento = QStringLiteral("Há uma venda em andamento neste caixa.");

QString chave(char c) { return QString(32, QLatin1Char(c)); }

} // namespace

class TestDinheiro : public QObject {
    Q_OBJECT
    TestDatabase* db = nullptr;
    int produto = 0;
    int caixa2 = 0; // a second cashier on the same register
    std::unique_ptr<Connection> gerente, caixa;

    std::unique_ptr<Connection> estacao(const QString& nome, const QString& senha)
    {
        const StandardShop& shop = StandardShop::instance();
        auto c = std::make_unique<Connection>(db->companyApp(shop.empresa));
        c->open();
        shop.loginOn(*c, nome, senha);
        return c;
    }

    Call chamada(Connection& c, const QString& texto)
    {
        const StandardShop& shop = StandardShop::instance();
        Call q(c, texto);
        q.setInt(QStringLiteral("CodEmpresa"), shop.empresa).setString(QStringLiteral("CodCnpj"), shop.cnpj);
        return q;
    }

    // The server's refusal as text ("" = accepted).
    static QString recusa(const std::function<void()>& f)
    {
        try {
            f();
            return {};
        } catch (const DbError& e) {
            return e.message();
        }
    }

    int iniciarVenda(Connection& c, int vendedor = 0)
    {
        const StandardShop& shop = StandardShop::instance();
        chamada(c, QStringLiteral("Call SP_InserirPedidoVenda (:Data,:Vendedor,:Cliente,:TotalDesconto,"
                                  ":TotalPedido,:Caixa,:CodEmpresa,:CodCnpj) "))
            .setDateTime(QStringLiteral("Data"), TDateTime::now())
            .setInt(QStringLiteral("Vendedor"), vendedor)
            .setInt(QStringLiteral("Caixa"), shop.caixaId)
            .exec();
        ResultSet r;
        r.load(chamada(c, QStringLiteral("Call SP_ConsultaPedidos (:CodEmpresa,:CodCnpj)")).open());
        return r.last() ? r.field(QStringLiteral("Codigo")).asInteger() : 0;
    }

    void item(Connection& c, int pedido, const QString& barras, double quantidade, double tela,
              double unitario, double total, double desconto = 0, const QString& k = {})
    {
        if (!k.isEmpty())
            chamada(c, QStringLiteral("Call SP_DefinirChave (:Chave,:CodEmpresa,:CodCnpj)"))
                .setString(QStringLiteral("Chave"), k)
                .exec();
        chamada(c, QStringLiteral("Call SP_InserirItemPedidoVenda (:CodigoPedido,:Produto,:Quantidade,"
                                  ":QuantTela,:ValorUnitario,:Desconto,:Total,:CodEmpresa,:CodCnpj,"
                                  ":CodBarras)"))
            .setInt(QStringLiteral("CodigoPedido"), pedido)
            .setInt(QStringLiteral("Produto"), produto)
            .setDouble(QStringLiteral("Quantidade"), quantidade)
            .setDouble(QStringLiteral("QuantTela"), tela)
            .setCurrency(QStringLiteral("ValorUnitario"), Currency::fromDouble(unitario))
            .setCurrency(QStringLiteral("Desconto"), Currency::fromDouble(desconto))
            .setCurrency(QStringLiteral("Total"), Currency::fromDouble(total))
            .setString(QStringLiteral("CodBarras"), barras)
            .exec();
    }

    // Debito, Credito, Dinheiro, Cheque, Outros, Pix, Troco.
    void pagar(Connection& c, int pedido, const QList<double>& v, double totalEnviado = 0)
    {
        Call q = chamada(c, QStringLiteral("Call SP_AlterarPedidoVenda (:Data,:Vendedor,:Cliente,"
                                           ":TotalDesconto,:TotalPedido,:Debito,:Credito,:Dinheiro,"
                                           ":Cheque,:Outros,:Pix,:Troco,:Codigo,:CodEmpresa,:CodCnpj) "));
        q.setDateTime(QStringLiteral("Data"), TDateTime::now())
            .setCurrency(QStringLiteral("TotalPedido"), Currency::fromDouble(totalEnviado))
            .setInt(QStringLiteral("Codigo"), pedido);
        const char* nomes[] = {"Debito", "Credito", "Dinheiro", "Cheque", "Outros", "Pix", "Troco"};
        for (int i = 0; i < 7; ++i)
            q.setCurrency(QLatin1String(nomes[i]), Currency::fromDouble(v.value(i)));
        q.exec();
    }

    QString valor(const QString& sql, int id)
    {
        return db->adminValue(QString(sql).replace(QLatin1String(":id"), QString::number(id))).toString();
    }

    void fechar(Connection& c)
    {
        const StandardShop& shop = StandardShop::instance();
        chamada(c, QStringLiteral("Call SP_FechamentoCaixa(:ValorFinal,:Dinheiro,:Debito,:Credito,:Pix,"
                                  ":Outros,:Saida,:Troco,:Sangria,:Caixa,:CodEmpresa,:CodCnpj)"))
            .setDouble(QStringLiteral("Caixa"), shop.caixaId)
            .exec();
    }

    void abrir(Connection& c)
    {
        const StandardShop& shop = StandardShop::instance();
        chamada(c, QStringLiteral("Call SP_AbrirCaixa(:Codigo,:CodFunc,:ValorInicial,:CodEmpresa,:CodCnpj) "))
            .setInt(QStringLiteral("Codigo"), shop.caixaId)
            .setInt(QStringLiteral("CodFunc"), shop.operadorId)
            .setDouble(QStringLiteral("ValorInicial"), 100)
            .exec();
    }

private slots:
    void initTestCase()
    {
        db = &TestDatabase::instance();
        const StandardShop& shop = StandardShop::instance();
        produto = db->createProduct(shop.empresa, QStringLiteral("SUCO CAIXINHA"), 1.78, 0, kUnidade);
        db->adminExec(QStringLiteral("INSERT INTO embalagem (CodEmpresa, Produto, CodigoBarras, Embalagem, "
                                     "Fator, Desconto) VALUES (%1, %2, '%3', 'CX', 12, 10), "
                                     "(%1, %2, '%4', 'CX', 6, 12.5)")
                         .arg(shop.empresa)
                         .arg(produto)
                         .arg(kCaixa12, kCaixa6));
        caixa2 = db->createUser(shop.empresa, QStringLiteral("CAIXA1B"), QStringLiteral("caixa1b"), false,
                                shop.caixaId);
        gerente = estacao(shop.gerenteNome, shop.gerenteSenha);
        abrir(*gerente);
        caixa = estacao(shop.operadorNome, shop.operadorSenha);
    }

    void itemRecusado_data()
    {
        QTest::addColumn<QString>("barras");
        QTest::addColumn<double>("quantidade");
        QTest::addColumn<double>("tela");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("desconto");
        QTest::addColumn<QString>("motivo");
        const QString q = QStringLiteral("Quantidade inválida.");
        const QString v = QStringLiteral("Valor do item inválido.");
        QTest::newRow("quantity 0") << kUnidade << 0.0 << 0.0 << 0.0 << 0.0 << q;
        QTest::newRow("quantity -1") << kUnidade << -1.0 << -1.0 << -1.78 << 0.0 << q;
        QTest::newRow("a box of -1") << kCaixa12 << -12.0 << -1.0 << -19.22 << 0.0 << q;
        QTest::newRow("negative total") << kUnidade << 1.0 << 1.0 << -1.78 << 0.0 << v;
        QTest::newRow("an item discount") << kUnidade << 1.0 << 1.0 << 0.01 << 99.0 << v;
        QTest::newRow("units that are not the box's")
            << kCaixa12 << 1.0 << 1.0 << 1.78 << 0.0
            << QStringLiteral("Quantidade do item não confere com a embalagem.");
    }

    void itemRecusado()
    {
        QFETCH(QString, barras);
        QFETCH(double, quantidade);
        QFETCH(double, tela);
        QFETCH(double, total);
        QFETCH(double, desconto);
        QFETCH(QString, motivo);
        const int pedido = iniciarVenda(*caixa);
        QVERIFY(pedido > 0);
        QCOMPARE(recusa([&] { item(*caixa, pedido, barras, quantidade, tela, 1.78, total, desconto); }),
                 motivo);
        QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM pedido_item WHERE CodPedido = :id"), pedido),
                 QStringLiteral("0"));
    }

    // The price and the total are the server's, rounded to the cent half up, whatever was sent.
    void precoDoServidor_data()
    {
        QTest::addColumn<QString>("barras");
        QTest::addColumn<double>("quantidade");
        QTest::addColumn<double>("tela");
        QTest::addColumn<QString>("unitario");
        QTest::addColumn<QString>("total");
        QTest::newRow("box of 12 at 1,78 less 10 %: 19,224") << kCaixa12 << 12.0 << 1.0 << "1.6020" << "19.2200";
        QTest::newRow("box of 6 at 1,78 less 12,5 %: 9,345 half up") << kCaixa6 << 6.0 << 1.0 << "1.5575" << "9.3500";
        QTest::newRow("three units") << kUnidade << 3.0 << 3.0 << "1.7800" << "5.3400";
    }

    void precoDoServidor()
    {
        QFETCH(QString, barras);
        QFETCH(double, quantidade);
        QFETCH(double, tela);
        QFETCH(QString, unitario);
        QFETCH(QString, total);
        const int pedido = iniciarVenda(*caixa);
        item(*caixa, pedido, barras, quantidade, tela, 0.01, 0.01);
        QCOMPARE(valor(QStringLiteral("SELECT CAST(ValorUnitario AS CHAR) FROM pedido_item WHERE CodPedido = :id"), pedido),
                 unitario);
        QCOMPARE(valor(QStringLiteral("SELECT CAST(Total AS CHAR) FROM pedido_item WHERE CodPedido = :id"), pedido), total);
    }

    // The sale is the session's operator's, whoever the call names.
    void operadorDaSessao()
    {
        const StandardShop& shop = StandardShop::instance();
        const int pedido = iniciarVenda(*caixa, shop.gerenteId);
        QCOMPARE(valor(QStringLiteral("SELECT Vendedor FROM pedido_venda WHERE Codigo = :id"), pedido),
                 QString::number(shop.operadorId));
    }

    // A sale of 19,22 (the box of 12): the split must pay exactly its total; the stored total is
    // the items' sum, not the one sent.
    void pagamento_data()
    {
        QTest::addColumn<QList<double>>("valores"); // Debito .. Troco
        QTest::addColumn<QString>("motivo");
        const QString naoConfere = QStringLiteral("O pagamento não confere com o total da venda (R$ 19,22).");
        const QString invalido = QStringLiteral("Valor de pagamento inválido.");
        QTest::newRow("cash 10 + card 9,22") << QList<double>{0, 9.22, 10} << QString();
        QTest::newRow("cash 20 with 0,78 change") << QList<double>{0, 0, 20, 0, 0, 0, 0.78} << QString();
        QTest::newRow("debit of the whole") << QList<double>{19.22} << QString();
        QTest::newRow("a cent short") << QList<double>{19.21} << naoConfere;
        QTest::newRow("overpaid by card") << QList<double>{20} << naoConfere;
        QTest::newRow("change without cash") << QList<double>{20, 0, 0, 0, 0, 0, 0.78} << naoConfere;
        QTest::newRow("negative cash") << QList<double>{29.22, 0, -10} << invalido;
        QTest::newRow("negative change") << QList<double>{0, 0, 19, 0, 0, 0, -0.22} << invalido;
        QTest::newRow("change of 0,7760") << QList<double>{0, 0, 20, 0, 0, 0, 0.776} << invalido;
    }

    void pagamento()
    {
        QFETCH(QList<double>, valores);
        QFETCH(QString, motivo);
        const int pedido = iniciarVenda(*caixa);
        item(*caixa, pedido, kCaixa12, 12, 1, 1.78, 21.36);
        QCOMPARE(recusa([&] { pagar(*caixa, pedido, valores, 0.01); }), motivo);
        QCOMPARE(valor(QStringLiteral("SELECT Estatus FROM pedido_venda WHERE Codigo = :id"), pedido),
                 motivo.isEmpty() ? QStringLiteral("FINALIZADO") : QStringLiteral("ABERTO"));
        if (motivo.isEmpty())
            QCOMPARE(valor(QStringLiteral("SELECT CAST(TotalPedido AS CHAR) FROM pedido_venda WHERE Codigo = :id"), pedido),
                     QStringLiteral("19.2200"));
    }

    // Another session's sale in progress survives the closing and another till's start; once
    // idle past the set time it is settled as interrupted. The operator's own leftover is
    // settled at their next start (the same till started again).
    void vendaEmAndamento()
    {
        auto outra = estacao(QStringLiteral("CAIXA1B"), QStringLiteral("caixa1b"));
        const int viva = iniciarVenda(*caixa);
        item(*caixa, viva, kUnidade, 1, 1, 1.78, 1.78);

        QCOMPARE(recusa([&] { iniciarVenda(*outra); }), kEmAndamento);
        QCOMPARE(recusa([&] { fechar(*gerente); }), kEmAndamento);
        QCOMPARE(valor(QStringLiteral("SELECT Estatus FROM pedido_venda WHERE Codigo = :id"), viva),
                 QStringLiteral("ABERTO"));
        item(*caixa, viva, kUnidade, 1, 1, 1.78, 1.78); // the till goes on
        pagar(*caixa, viva, {3.56});

        // the same operator on a new session (a till restarted) settles their own leftover
        const int sobra = iniciarVenda(*caixa);
        item(*caixa, sobra, kUnidade, 1, 1, 1.78, 1.78);
        const StandardShop& shop = StandardShop::instance();
        auto reiniciada = estacao(shop.operadorNome, shop.operadorSenha);
        QVERIFY(iniciarVenda(*reiniciada) > sobra);
        QCOMPARE(valor(QStringLiteral("SELECT MotivoCancelamento FROM pedido_venda WHERE Codigo = :id"), sobra),
                 QStringLiteral("VENDA INTERROMPIDA"));

        // idle past the set time: another till's start and the closing settle it
        const int ociosa = iniciarVenda(*reiniciada);
        item(*reiniciada, ociosa, kUnidade, 1, 1, 1.78, 1.78);
        db->adminExec(QStringLiteral("UPDATE pedido_venda SET UltimaAtividade = NOW() - INTERVAL 31 MINUTE "
                                     "WHERE Codigo = %1").arg(ociosa));
        QVERIFY(iniciarVenda(*outra) > ociosa);
        QCOMPARE(valor(QStringLiteral("SELECT MotivoCancelamento FROM pedido_venda WHERE Codigo = :id"), ociosa),
                 QStringLiteral("VENDA INTERROMPIDA"));
        QCOMPARE(recusa([&] { fechar(*gerente); }), QString()); // the other's start had no items
        abrir(*gerente);
    }

    // A cashier's session lists the operators for the picker (names and codes, nothing else) but
    // neither the employees' whole rows nor the register's expected totals; a manager's reads all.
    void somenteGerente_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("caixaLe");
        QTest::newRow("whole employee rows") << "Call SP_ConsultaVendedor (:CodEmpresa,:CodCnpj) " << false;
        QTest::newRow("register's expected totals")
            << "Call SP_ResumoFinanceiro(:IdCaixa,:CodEmpresa,:CodCnpj)" << false;
        QTest::newRow("operator picker") << "Call SP_ConsultaOperadores (:CodEmpresa,:CodCnpj) " << true;
    }

    void somenteGerente()
    {
        QFETCH(QString, texto);
        QFETCH(bool, caixaLe);
        const StandardShop& shop = StandardShop::instance();
        auto ler = [&](Connection& c) {
            Call q = chamada(c, texto);
            if (q.parameterNames().contains(QStringLiteral("IdCaixa")))
                q.setInt(QStringLiteral("IdCaixa"), shop.caixaId);
            return q.open();
        };
        QCOMPARE(recusa([&] { ler(*caixa); }),
                 caixaLe ? QString() : QStringLiteral("Operação permitida somente ao gerente."));
        QCOMPARE(recusa([&] { ler(*gerente); }), QString());
        if (caixaLe) {
            ResultSet r;
            r.load(ler(*caixa));
            QStringList colunas;
            for (const auto& coluna : r.columns())
                colunas << coluna.name;
            QCOMPARE(colunas, (QStringList{"Codigo", "Operador", "Login", "Nome", "CodLogin", "NomeCaixa"}));
        }
    }

    // A write sent again with its key, on the same session or after a reconnect, is stored once.
    void mesmaChaveUmaVez()
    {
        const StandardShop& shop = StandardShop::instance();
        const int pedido = iniciarVenda(*caixa);
        item(*caixa, pedido, kUnidade, 1, 1, 1.78, 1.78, 0, chave('a'));
        item(*caixa, pedido, kUnidade, 1, 1, 1.78, 1.78, 0, chave('a'));
        auto reconectada = estacao(shop.operadorNome, shop.operadorSenha);
        item(*reconectada, pedido, kUnidade, 1, 1, 1.78, 1.78, 0, chave('a'));
        item(*caixa, pedido, kUnidade, 1, 1, 1.78, 1.78, 0, chave('b'));
        item(*caixa, pedido, kUnidade, 1, 1, 1.78, 1.78); // no key: a new item each time
        QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM pedido_item WHERE CodPedido = :id"), pedido),
                 QStringLiteral("3"));

        // a withdrawal: the retry needs no second consent and records nothing new
        auto sangria = [&](Connection& c) {
            chamada(c, QStringLiteral("Call SP_DefinirChave (:Chave,:CodEmpresa,:CodCnpj)"))
                .setString(QStringLiteral("Chave"), chave('c'))
                .exec();
            chamada(c, QStringLiteral("Call Sp_InserirSangria (:Data,:Valor,:Motivo,:Operador,:Caixa,"
                                      ":CodEmpresa,:CodCnpj)"))
                .setDateTime(QStringLiteral("Data"), TDateTime::now())
                .setDouble(QStringLiteral("Valor"), 5)
                .setInt(QStringLiteral("Operador"), shop.operadorId)
                .setInt(QStringLiteral("Caixa"), shop.caixaId)
                .exec();
        };
        const QString antes = db->adminValue(QStringLiteral("SELECT COUNT(*) FROM sangria")).toString();
        shop.loginOn(*caixa, shop.gerenteNome, shop.gerenteSenha);
        shop.loginOn(*caixa, shop.operadorNome, shop.operadorSenha);
        sangria(*caixa);
        sangria(*reconectada);
        QCOMPARE(db->adminValue(QStringLiteral("SELECT COUNT(*) - %1 FROM sangria").arg(antes)).toInt(), 1);

        // a stock movement
        const QString saldo = valor(QStringLiteral("SELECT EstoqueAtual FROM produto WHERE Codigo = :id"), produto);
        for (int i = 0; i < 2; ++i) {
            chamada(*gerente, QStringLiteral("Call SP_DefinirChave (:Chave,:CodEmpresa,:CodCnpj)"))
                .setString(QStringLiteral("Chave"), chave('d'))
                .exec();
            chamada(*gerente, QStringLiteral("Call Sp_MovimentoKardex (:CodPro,:Quantidade,:NF,:Tipo,:Motivo,"
                                             ":Usuario,:CodEmpresa,:CodCnpj,:Emb)"))
                .setString(QStringLiteral("CodPro"), kCaixa12)
                .setDouble(QStringLiteral("Quantidade"), 12)
                .setInt(QStringLiteral("NF"), 77)
                .setString(QStringLiteral("Tipo"), QStringLiteral("E"))
                .exec();
        }
        QCOMPARE(valor(QStringLiteral("SELECT EstoqueAtual - 12 FROM produto WHERE Codigo = :id"), produto), saldo);
    }
};

QTEST_MAIN(TestDinheiro)
#include "tst_Dinheiro.moc"
