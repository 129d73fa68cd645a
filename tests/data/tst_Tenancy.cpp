// Every procedure of the program, as the server lists them, serves only the company of the
// calling account: another company's keys, or an account that serves no company, are refused and
// change nothing. And a connection acts only as the user who logged in on it: no login, no
// company data; a cashier, none of the manager's procedures; a cancellation or a withdrawal, one
// supervisor's consent each.
#include "data/Call.h"
#include "data/ContaEmpresa.h"
#include "data/DbError.h"
#include "support/StandardShop.h"
#include "support/TestDatabase.h"

#include <QRegularExpression>
#include <QtTest>

#include <memory>

namespace {

struct Procedimento {
    QString nome;
    QStringList parametros; // in order, lower case, without the p_ prefix
};

QList<Procedimento> procedimentos(Connection& admin, const QString& base) {
    Call q(admin,
           QStringLiteral(
               "SELECT r.ROUTINE_NAME, COALESCE(GROUP_CONCAT(LOWER(p.PARAMETER_NAME) ORDER BY "
               "p.ORDINAL_POSITION SEPARATOR ','), '') FROM information_schema.ROUTINES r "
               "LEFT JOIN information_schema.PARAMETERS p ON p.SPECIFIC_SCHEMA = r.ROUTINE_SCHEMA "
               "AND p.SPECIFIC_NAME = r.ROUTINE_NAME AND p.ROUTINE_TYPE = 'PROCEDURE' "
               "WHERE r.ROUTINE_SCHEMA = :base AND r.ROUTINE_TYPE = 'PROCEDURE' "
               "AND r.ROUTINE_NAME NOT LIKE 'adm\\_%' GROUP BY r.ROUTINE_NAME ORDER BY 1"));
    q.setString(QStringLiteral("base"), base);
    QList<Procedimento> out;
    for (const auto& row : q.open().rows) {
        Procedimento p{row.value(0).toString(), {}};
        for (QString n : row.value(1).toString().split(u',', Qt::SkipEmptyParts))
            p.parametros.append(n.startsWith(QLatin1String("p_")) ? n.mid(2) : n);
        out.append(p);
    }
    return out;
}

} // namespace

class TestTenancy : public QObject {
    Q_OBJECT
    TestDatabase* db = nullptr;
    int outra = 2;
    QString cnpjOutra = QStringLiteral("11.444.777/0001-61");

    // Calls every procedure (but those in `livres`, and only those matching `filtro` when given) on
    // `c` with the keys given; each must be refused, with `motivo` when given, and nothing may
    // change.
    void todosRecusados(Connection& c, int codigo, const QString& cnpj,
                        const QStringList& livres = {}, const QString& motivo = {},
                        const QString& filtro = {}) {
        Connection& admin = db->adminConnection();
        const QList<Procedimento> lista = procedimentos(admin, db->database());
        QVERIFY(lista.size() > 40);
        const QString antes = db->tableChecksums();
        QStringList aceitos;
        int chamados = 0;
        for (const Procedimento& p : lista) {
            if (livres.contains(p.nome) ||
                (!filtro.isEmpty() && !p.nome.contains(QRegularExpression(filtro))))
                continue;
            ++chamados;
            QStringList marcas;
            for (int i = 0; i < p.parametros.size(); ++i)
                marcas.append(QStringLiteral(":a%1").arg(i));
            Call call(c, QStringLiteral("CALL %1(%2)").arg(p.nome, marcas.join(u',')));
            for (int i = 0; i < p.parametros.size(); ++i) {
                const QString& n = p.parametros[i];
                const QString marca = QStringLiteral("a%1").arg(i);
                if (n == u"codempresa" || n == u"codigoempresa")
                    call.setInt(marca, codigo);
                else if (n == u"codcnpj" || n == u"cnpjemp" || n == u"cnpj")
                    call.setString(marca, cnpj);
                else if (n == u"estatus")
                    call.setString(marca, QStringLiteral("ATIVO"));
            }
            try {
                const ResultData r = call.open();
                // The company lookup answers with no row rather than an error.
                if (!(p.nome == u"SP_ConsultaEmpresa" && r.rows.isEmpty()))
                    aceitos.append(p.nome);
            } catch (const DbError& e) {
                if (e.sqlState() != QStringLiteral("45000") ||
                    (!motivo.isEmpty() && e.message() != motivo))
                    aceitos.append(p.nome + QStringLiteral(" (") + e.message() + u')');
            }
        }
        QVERIFY(chamados > 0);
        QVERIFY2(aceitos.isEmpty(), qPrintable(aceitos.join(u'\n')));
        QCOMPARE(db->tableChecksums(), antes);
    }
    void todosRecusados(const ConnectionSettings& conta, int codigo, const QString& cnpj)
    {
        Connection c(conta);
        c.open();
        todosRecusados(c, codigo, cnpj);
    }

    // A connection of the shop's own account with `nome` logged in ("" = nobody).
    std::unique_ptr<Connection> estacao(const QString& nome = {}, const QString& senha = {})
    {
        const StandardShop& shop = StandardShop::instance();
        auto c = std::make_unique<Connection>(db->companyApp(shop.empresa));
        c->open();
        if (!nome.isEmpty())
            shop.loginOn(*c, nome, senha);
        return c;
    }

    // A withdrawal of 1,00 on the shop's register; the server's refusal as text ("" = stored).
    static QString sangria(Connection& c)
    {
        const StandardShop& shop = StandardShop::instance();
        try {
            Call(c, QStringLiteral("Call Sp_InserirSangria (:Data,:Valor,:Motivo,:Operador,:Caixa,"
                                   ":CodEmpresa,:CodCnpj)"))
                .setDateTime(QStringLiteral("Data"), TDateTime::now())
                .setDouble(QStringLiteral("Valor"), 1)
                .setString(QStringLiteral("Motivo"), QStringLiteral("TESTE"))
                .setInt(QStringLiteral("Operador"), shop.operadorId)
                .setInt(QStringLiteral("Caixa"), shop.caixaId)
                .setInt(QStringLiteral("CodEmpresa"), shop.empresa)
                .setString(QStringLiteral("CodCnpj"), shop.cnpj)
                .exec();
            return {};
        } catch (const DbError& e) {
            return e.message();
        }
    }

private slots:
    void initTestCase() {
        db = &TestDatabase::instance();
        StandardShop::instance();
        db->createCompany(outra, cnpjOutra, QStringLiteral("OUTRA LOJA LTDA"));
        db->createProduct(outra, QStringLiteral("PRODUTO DA OUTRA"), 1, 10,
                          QStringLiteral("7890000099999"));
    }

    void contaDeUmaEmpresaComChavesDeOutra() {
        const StandardShop& shop = StandardShop::instance();
        todosRecusados(db->companyApp(shop.empresa), outra, cnpjOutra);
    }

    void contaQueNaoServeEmpresaAlguma() {
        // An account with the program's role but mapped to no company.
        Connection& admin = db->adminConnection();
        const QString nome = db->database() + QStringLiteral("_e0");
        for (const char* host : {"%", "localhost"}) {
            admin.execute(
                QStringLiteral("CREATE USER IF NOT EXISTS '%1'@'%2' IDENTIFIED BY 'solta123'")
                    .arg(nome, QLatin1String(host)));
            admin.execute(QStringLiteral("GRANT %1 TO '%2'@'%3'")
                              .arg(ContaEmpresa::kPapel, nome, QLatin1String(host)));
            admin.execute(QStringLiteral("SET DEFAULT ROLE %1 FOR '%2'@'%3'")
                              .arg(ContaEmpresa::kPapel, nome, QLatin1String(host)));
        }
        ConnectionSettings s = db->app();
        s.user = nome;
        s.password = QStringLiteral("solta123");
        const StandardShop& shop = StandardShop::instance();
        todosRecusados(s, shop.empresa, shop.cnpj);
    }

    void semLoginNadaDaEmpresa()
    {
        const StandardShop& shop = StandardShop::instance();
        auto c = estacao();
        todosRecusados(*c, shop.empresa, shop.cnpj,
                       {QStringLiteral("SP_ConsultaEmpresa"), QStringLiteral("Sp_ConsultaLogin"),
                        QStringLiteral("VerificaEmpresa"), QStringLiteral("SP_IdentificarEstacao"),
                        QStringLiteral("SP_EncerrarSessao")},
                       QStringLiteral("Sessão não iniciada: entre com usuário e senha."));
    }

    // A connection that gets the number of an earlier one (the node restarted) finds that one's
    // manager session in the table; without its login's secret it is not that session, even when
    // it guesses at the secret.
    void sessaoDeOutraConexaoComOMesmoNumero()
    {
        const StandardShop& shop = StandardShop::instance();
        auto c = estacao();
        const qlonglong numero = Call(*c, QStringLiteral("SELECT CONNECTION_ID()")).open().rows[0][0].toLongLong();
        db->adminExec(QStringLiteral("INSERT INTO sessao (No, Conexao, Arranque, Token, CodEmpresa, Usuario, "
                                     "Gerente, Consentimento, Momento) VALUES ((SELECT fn_No()), %1, 0, "
                                     "'0123456789ABCDEF0123456789ABCDEF', %2, %3, 1, NOW(), NOW()) "
                                     "ON DUPLICATE KEY UPDATE Token = VALUES(Token), Gerente = 1, "
                                     "CodEmpresa = VALUES(CodEmpresa)")
                          .arg(numero)
                          .arg(shop.empresa)
                          .arg(shop.gerenteId));
        for (const QString& palpite : {QStringLiteral("SET @tilvar_sessao = NULL"), QStringLiteral("SET @tilvar_sessao = ''"),
                                       QStringLiteral("SET @tilvar_sessao = '0123456789abcdef0123456789abcdef'")}) {
            Call(*c, palpite).exec();
            Call q(*c, QStringLiteral("Call SP_ConsultarUsuario (:CodEmpresa,:CodCnpj)"));
            q.setInt(QStringLiteral("CodEmpresa"), shop.empresa).setString(QStringLiteral("CodCnpj"), shop.cnpj);
            QVERIFY_THROWS_EXCEPTION(DbError, q.open());
        }
        // its own login replaces the row, and it acts as whom it logged in as
        shop.loginOn(*c, shop.operadorNome, shop.operadorSenha);
        Call q(*c, QStringLiteral("Call SP_ConsultarUsuario (:CodEmpresa,:CodCnpj)"));
        q.setInt(QStringLiteral("CodEmpresa"), shop.empresa).setString(QStringLiteral("CodCnpj"), shop.cnpj);
        try {
            q.open();
            QFAIL("a cashier listed the users");
        } catch (const DbError& e) {
            QCOMPARE(e.message(), QStringLiteral("Operação permitida somente ao gerente."));
        }
    }

    void caixaNaoFazOQueEDoGerente()
    {
        const StandardShop& shop = StandardShop::instance();
        Call q(db->adminConnection(),
               QStringLiteral("SELECT ROUTINE_NAME FROM information_schema.ROUTINES WHERE "
                              "ROUTINE_SCHEMA = :base AND ROUTINE_DEFINITION LIKE '%VerificaGerente(%'"));
        q.setString(QStringLiteral("base"), db->database());
        QStringList doGerente;
        for (const auto& row : q.open().rows)
            doGerente.append(row.value(0).toString());
        for (const char* p : {"SP_InserirUsuario", "SP_AlterarUsuario", "SP_DeletarUsuario",
                              "SP_ConsultarUsuario", "SP_AbrirCaixa", "SP_FechamentoCaixa",
                              "SP_InserirProduto", "SP_AlterarProduto", "SP_InserirProdutoEmbalagem",
                              "SP_InserirFornecedor", "Sp_MovimentoKardex", "Sp_LimparContagem",
                              "SP_InserirContasPagar", "SP_InserirContasReceber", "SP_InserirCaixa",
                              "SP_DeletarCaixa", "SP_InserirVendedor", "SP_RelatorioVendas",
                              "Sp_RelCurvaABC", "SP_RelatorioFechamento"})
            QVERIFY2(doGerente.contains(QLatin1String(p)), p);
        auto c = estacao(shop.operadorNome, shop.operadorSenha);
        todosRecusados(*c, shop.empresa, shop.cnpj, {}, QStringLiteral("Operação permitida somente ao gerente."),
                       QStringLiteral("^(%1)$").arg(doGerente.join(u'|')));
        // A failed login keeps the session as it was: the manager stays the manager.
        auto g = estacao(shop.gerenteNome, shop.gerenteSenha);
        shop.loginOn(*g, shop.gerenteNome, QStringLiteral("errada"));
        Call lista(*g, QStringLiteral("Call SP_ConsultarUsuario (:CodEmpresa,:CodCnpj)"));
        lista.setInt(QStringLiteral("CodEmpresa"), shop.empresa).setString(QStringLiteral("CodCnpj"), shop.cnpj);
        ResultSet usuarios;
        lista.openInto(usuarios);
        QVERIFY(usuarios.rowCount() >= 2);
        // Nothing of a password leaves the server in a list.
        QVERIFY(!usuarios.hasColumn(QStringLiteral("Senha")));
    }

    // A cancellation or a withdrawal needs the supervisor's login on the same connection, once.
    void consentimentoDoSupervisor()
    {
        const StandardShop& shop = StandardShop::instance();
        auto c = estacao(shop.gerenteNome, shop.gerenteSenha);
        Call(*c, QStringLiteral("Call SP_AbrirCaixa(:Codigo,:CodFunc,:ValorInicial,:CodEmpresa,:CodCnpj) "))
            .setInt(QStringLiteral("Codigo"), shop.caixaId)
            .setInt(QStringLiteral("CodFunc"), shop.operadorId)
            .setDouble(QStringLiteral("ValorInicial"), 100)
            .setInt(QStringLiteral("CodEmpresa"), shop.empresa)
            .setString(QStringLiteral("CodCnpj"), shop.cnpj)
            .exec();
        QCOMPARE(sangria(*c), QString()); // the manager's own login consented once
        QCOMPARE(sangria(*c), QStringLiteral("Operação não autorizada pelo supervisor."));

        auto caixa = estacao(shop.operadorNome, shop.operadorSenha);
        QCOMPARE(sangria(*caixa), QStringLiteral("Operação não autorizada pelo supervisor."));
        // The till's supervisor step: the manager, then the operator again.
        shop.loginOn(*caixa, shop.gerenteNome, shop.gerenteSenha);
        shop.loginOn(*caixa, shop.operadorNome, shop.operadorSenha);
        QCOMPARE(sangria(*caixa), QString());
        QCOMPARE(sangria(*caixa), QStringLiteral("Operação não autorizada pelo supervisor."));
        // A consent given on another connection does not count here.
        shop.loginOn(*c, shop.gerenteNome, shop.gerenteSenha);
        QCOMPARE(sangria(*caixa), QStringLiteral("Operação não autorizada pelo supervisor."));
    }
};

QTEST_MAIN(TestTenancy)
#include "tst_Tenancy.moc"
