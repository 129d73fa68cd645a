// The server's limit on password guessing (Sp_ConsultaLogin): failures counted per workstation
// (the identity the admin tool issued; none: one shared unknown workstation) and per name from
// each workstation, the growing wait refused without a look at the password, a name's wait that
// stops only the workstations that failed it, the reset by a right password, the lifting of a
// lock by a manager, the supervisor's login under the same rule, and the record the manager
// reads. Waits are made to pass by moving the stored moments back (no test sleeps).
#include "data/Autenticacao.h"
#include "data/Call.h"
#include "data/DbError.h"
#include "support/StandardShop.h"
#include "support/TestDatabase.h"

#include <QtTest>

#include <map>
#include <memory>

namespace {

const QString kEspera =
    QStringLiteral("Muitas tentativas inválidas. Aguarde alguns instantes e tente novamente.");

} // namespace

class TestLimiteLogin : public QObject {
    Q_OBJECT
    TestDatabase* db = nullptr;
    int usuarios = 0;
    std::map<QChar, QString> identidades; // the enrolled workstations A, B, C

    // A connection of a workstation: A, B, C enrolled; U, V without an identity.
    std::unique_ptr<Connection> conexao(QChar estacao) {
        ConnectionSettings s = db->companyApp(StandardShop::instance().empresa);
        if (estacao != u'U' && estacao != u'V') {
            QString& id = identidades[estacao];
            if (id.isEmpty())
                id = db->createWorkstation(StandardShop::instance().empresa);
            s.estacao = id;
        }
        auto c = std::make_unique<Connection>(s);
        c->open();
        return c;
    }
    // A connection of a workstation of its own.
    std::unique_ptr<Connection> estacao() {
        ConnectionSettings s = db->companyApp(StandardShop::instance().empresa);
        s.estacao = db->createWorkstation(StandardShop::instance().empresa);
        auto c = std::make_unique<Connection>(s);
        c->open();
        return c;
    }

    // One login as the program makes it (the workstation's identity first): "ok" (the user's
    // row, nothing of the password in it), "inv" (no row), "esp" (refused with the wait's
    // message, no result at all) or the server's other refusal.
    QString tentar(Connection& c, const QString& nome, const QString& senha) {
        const StandardShop& shop = StandardShop::instance();
        ResultSet r;
        try {
            r.load(autenticacao::entrar(c, nome, senha, shop.empresa, shop.cnpj));
        } catch (const DbError& e) {
            return e.message() == kEspera ? QStringLiteral("esp") : e.message();
        }
        if (r.isEmpty())
            return QStringLiteral("inv");
        return r.field(QStringLiteral("Nome")).asString() == nome &&
                       !r.hasColumn(QStringLiteral("Senha"))
                   ? QStringLiteral("ok")
                   : QStringLiteral("linha errada");
    }

    // The waits now running (by name and by workstation) end.
    void passarEspera() {
        db->adminExec(
            QStringLiteral("UPDATE login_contagem SET BloqueadoAte = SYSDATE() - INTERVAL 1 SECOND "
                           "WHERE BloqueadoAte IS NOT NULL"));
        db->adminExec(
            QStringLiteral("UPDATE login_estacao SET BloqueadoAte = SYSDATE() - INTERVAL 1 SECOND "
                           "WHERE BloqueadoAte IS NOT NULL"));
    }

    QString nomeSql(const QString& nome) const {
        return QStringLiteral("CONVERT(X'%1' USING utf8mb4)")
            .arg(QString::fromLatin1(nome.toUtf8().toHex()));
    }

    // The events recorded for a name, oldest first, space separated.
    QString eventos(const QString& nome) {
        return db
            ->adminValue(QStringLiteral("SELECT COALESCE(GROUP_CONCAT(Evento ORDER BY TentativaID "
                                        "SEPARATOR ' '), '') FROM login_tentativa WHERE Nome = %1")
                             .arg(nomeSql(nome)))
            .toString();
    }

    // Seconds of the name's wait now set (0: none).
    int espera(const QString& nome) {
        return db
            ->adminValue(QStringLiteral("SELECT COALESCE(MAX(TIMESTAMPDIFF(SECOND, UltimaFalha, "
                                        "BloqueadoAte)), 0) FROM login_contagem WHERE Nome = %1")
                             .arg(nomeSql(nome)))
            .toInt();
    }

    // A manager of the shop of its own, so that each case starts from no failures.
    QString novoGerente(const QString& senha) {
        const QString nome = QStringLiteral("GERENTE%1").arg(++usuarios);
        db->createUser(StandardShop::instance().empresa, nome, senha, true, 0);
        return nome;
    }

private slots:
    void initTestCase() {
        db = &TestDatabase::instance();
        StandardShop::instance();
    }
    void init() {
        // Each case with workstations of its own; the unknown one starts without failures.
        identidades.clear();
        db->adminExec(QStringLiteral("DELETE FROM login_estacao WHERE EstacaoID = 0"));
    }

    void limite_data() {
        QTest::addColumn<bool>("conhecido");
        QTest::addColumn<QString>("passos");    // Xo: on workstation X (A, B, C enrolled; U, V
                                                // without an identity), o: - wrong password,
                                                // + the right one, ? a wrong one for a new
                                                // unknown name; x (lower case): the same on a new
                                                // connection of X; ~: the waits end; d: a day
                                                // passes; L: a manager lifts the name's lock
        QTest::addColumn<QString>("respostas"); // one per attempt
        QTest::addColumn<QString>("registro");  // the name's recorded events ("": not checked)
        QTest::addColumn<int>("espera");        // the name's wait at the end (s)

        QTest::newRow("5 erradas, a certa aceita") << true << "A- A- A- A- A- A+"
                                                   << "inv inv inv inv inv ok"
                                                   << "SENHA SENHA SENHA SENHA SENHA" << 0;
        QTest::newRow("6 erradas, a certa recusada na espera")
            << true << "A- A- A- A- A- A- A+ A+"
            << "inv inv inv inv inv esp esp esp"
            << "SENHA SENHA SENHA SENHA SENHA BLOQUEIO RECUSA RECUSA" << 30;
        QTest::newRow("a certa depois da espera zera a contagem")
            << true << "A- A- A- A- A- A- ~ A+ A- A- A- A- A- A+"
            << "inv inv inv inv inv esp ok inv inv inv inv inv ok" << QString() << 0;
        QTest::newRow("errada depois da espera dobra a espera")
            << true << "A- A- A- A- A- A- ~ A- A+"
            << "inv inv inv inv inv esp esp esp"
            << "SENHA SENHA SENHA SENHA SENHA BLOQUEIO BLOQUEIO RECUSA" << 60;
        QTest::newRow("a espera dobra até 15 min")
            << true << "A- A- A- A- A- A- ~ A- ~ A- ~ A- ~ A- ~ A- ~ A-"
            << "inv inv inv inv inv esp esp esp esp esp esp esp" << QString() << 900;
        QTest::newRow("nome desconhecido: as mesmas respostas")
            << false << "A- A- A- A- A- A- A-"
            << "inv inv inv inv inv esp esp"
            << "SENHA SENHA SENHA SENHA SENHA BLOQUEIO RECUSA" << 30;
        QTest::newRow("duas estações, uma contagem do nome")
            << true << "A- B- A- B- A- B- A+ B+"
            << "inv inv inv inv inv esp esp esp"
            << "SENHA SENHA SENHA SENHA SENHA BLOQUEIO RECUSA RECUSA" << 30;
        QTest::newRow("estação que não errou entra na espera do nome")
            << true << "A- A- A- A- A- A- C+ A+ c+"
            << "inv inv inv inv inv esp ok esp ok"
            << "SENHA SENHA SENHA SENHA SENHA BLOQUEIO RECUSA" << 30;
        QTest::newRow("estação que não errou, errando, espera também")
            << true << "A- A- A- A- A- A- C- C+ B+"
            << "inv inv inv inv inv esp esp esp ok" << QString() << 60;
        QTest::newRow("a certa tira só a parte da estação")
            << true << "A- A- A- B- B- B+ A- A- A- A+"
            << "inv inv inv inv inv ok inv inv esp esp" << QString() << 30;
        QTest::newRow("reconectar não zera a contagem da estação")
            << true << "A? A? A? a? a? a? a+ B+"
            << "inv inv inv inv inv esp esp ok" << QString() << 0;
        QTest::newRow("sem identidade: uma estação desconhecida só")
            << true << "U? V? U? v? u? V? U+ V+ A+"
            << "inv inv inv inv inv esp esp esp ok" << QString() << 0;
        QTest::newRow("o gerente tira o bloqueio")
            << true << "A- A- A- A- A- A- A+ L A+"
            << "inv inv inv inv inv esp esp ok"
            << "SENHA SENHA SENHA SENHA SENHA BLOQUEIO RECUSA LIBERADO" << 0;
        QTest::newRow("falhas de um dia antes esquecidas")
            << true << "A- A- A- A- A- d A- A- A+"
            << "inv inv inv inv inv inv inv ok" << QString() << 0;
        QTest::newRow("uma estação tentando muitos nomes") << true << "A? A? A? A? A? A? A+ C+"
                                                           << "inv inv inv inv inv esp esp ok"
                                                           << "RECUSA" << 0;
    }
    void limite() {
        QFETCH(bool, conhecido);
        QFETCH(QString, passos);
        QFETCH(QString, respostas);
        QFETCH(QString, registro);
        QFETCH(int, espera);
        const QString senha = QStringLiteral("certa-%1").arg(usuarios + 1);
        const QString nome =
            conhecido ? novoGerente(senha) : QStringLiteral("NINGUEM%1").arg(++usuarios);
        std::map<QChar, std::unique_ptr<Connection>> conexoes;
        QStringList obtidas;
        for (const QString& passo : passos.split(u' ')) {
            if (passo == u"~") {
                passarEspera();
                continue;
            }
            if (passo == u"d") {
                for (const char* t : {"login_contagem", "login_estacao", "login_nome_estacao"})
                    db->adminExec(QStringLiteral("UPDATE %1 SET UltimaFalha = UltimaFalha - "
                                                 "INTERVAL 2 DAY")
                                      .arg(QLatin1String(t)));
                continue;
            }
            if (passo == u"L") {
                const StandardShop& shop = StandardShop::instance();
                auto gerente = estacao();
                QCOMPARE(tentar(*gerente, shop.gerenteNome, shop.gerenteSenha), QStringLiteral("ok"));
                Call(*gerente, QStringLiteral("call SP_DesbloquearAcesso(:Nome,:CodEmpresa,:CodCnpj)"))
                    .setString(QStringLiteral("Nome"), nome)
                    .setInt(QStringLiteral("CodEmpresa"), shop.empresa)
                    .setString(QStringLiteral("CodCnpj"), shop.cnpj)
                    .exec();
                continue;
            }
            const QChar letra = passo.at(0).toUpper();
            auto& c = conexoes[letra];
            if (!c || passo.at(0).isLower())
                c = conexao(letra); // a reconnect: a new connection of the same workstation
            const QString quem =
                passo.at(1) == u'?' ? QStringLiteral("NINGUEM%1").arg(++usuarios) : nome;
            obtidas.append(
                tentar(*c, quem, passo.at(1) == u'+' ? senha : QStringLiteral("errada")));
        }
        QCOMPARE(obtidas.join(u' '), respostas);
        if (!registro.isNull())
            QCOMPARE(eventos(nome), registro);
        QCOMPARE(this->espera(nome), espera);
    }

    // The supervisor's authorisation at the till is the same login: after wrong passwords typed
    // at that till, the manager's right one gives no consent, and the till stays its cashier's.
    void supervisorDepoisDoBloqueio() {
        const StandardShop& shop = StandardShop::instance();
        const QString nome = novoGerente(QStringLiteral("supervisor-1"));
        auto caixa = estacao();
        QCOMPARE(tentar(*caixa, shop.operadorNome, shop.operadorSenha), QStringLiteral("ok"));
        for (int i = 0; i < 6; ++i)
            tentar(*caixa, nome, QStringLiteral("errada"));
        QCOMPARE(tentar(*caixa, nome, QStringLiteral("supervisor-1")), QStringLiteral("esp"));
        try {
            Call(*caixa,
                 QStringLiteral("Call Sp_InserirSangria (:Data,:Valor,:Motivo,:Operador,:Caixa,"
                                ":CodEmpresa,:CodCnpj)"))
                .setDateTime(QStringLiteral("Data"), TDateTime::now())
                .setDouble(QStringLiteral("Valor"), 1)
                .setString(QStringLiteral("Motivo"), QStringLiteral("TESTE"))
                .setInt(QStringLiteral("Operador"), shop.operadorId)
                .setInt(QStringLiteral("Caixa"), shop.caixaId)
                .setInt(QStringLiteral("CodEmpresa"), shop.empresa)
                .setString(QStringLiteral("CodCnpj"), shop.cnpj)
                .exec();
            QFAIL("a withdrawal went through without a supervisor");
        } catch (const DbError& e) {
            QCOMPARE(e.message(), QStringLiteral("Operação não autorizada pelo supervisor."));
        }
        Call lista(*caixa, QStringLiteral("Call SP_ConsultarUsuario (:CodEmpresa,:CodCnpj)"));
        lista.setInt(QStringLiteral("CodEmpresa"), shop.empresa)
            .setString(QStringLiteral("CodCnpj"), shop.cnpj);
        try {
            lista.open();
            QFAIL("the till acted as the manager");
        } catch (const DbError& e) {
            QCOMPARE(e.message(), QStringLiteral("Operação permitida somente ao gerente."));
        }
    }

    // What a client could do to its own session does not undo the count or shorten the wait.
    void sessaoNaoDesfazAContagem_data() {
        QTest::addColumn<QString>("antes");
        QTest::addColumn<QString>("depois");
        QTest::newRow("relógio da sessão adiantado")
            << "SET timestamp = UNIX_TIMESTAMP(SYSDATE()) + 86400"
            << "SET timestamp = DEFAULT";
        QTest::newRow("isolamento sem bloqueio de intervalo")
            << "SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED"
            << "";
        QTest::newRow("sem autocommit") << "SET autocommit = 0"
                                        << "ROLLBACK";
    }
    void sessaoNaoDesfazAContagem() {
        QFETCH(QString, antes);
        QFETCH(QString, depois);
        const QString senha = QStringLiteral("sessao-1");
        const QString nome = novoGerente(senha);
        auto c = estacao();
        c->execute(antes);
        QStringList obtidas;
        for (int i = 0; i < 6; ++i)
            obtidas.append(tentar(*c, nome, QStringLiteral("errada")));
        if (!depois.isEmpty())
            c->execute(depois);
        obtidas.append(tentar(*c, nome, senha));
        QCOMPARE(obtidas.join(u' '), QStringLiteral("inv inv inv inv inv esp esp"));
        QCOMPARE(eventos(nome), QStringLiteral("SENHA SENHA SENHA SENHA SENHA BLOQUEIO RECUSA"));
    }

    // Inside the caller's own transaction a rollback would take the count back: refused.
    void dentroDeUmaTransacaoRecusado() {
        const StandardShop& shop = StandardShop::instance();
        auto c = estacao();
        c->execute(QStringLiteral("START TRANSACTION"));
        QCOMPARE(tentar(*c, shop.gerenteNome, QStringLiteral("errada")),
                 QStringLiteral("O login não é aceito dentro de uma transação."));
        c->execute(QStringLiteral("ROLLBACK"));
        QCOMPARE(eventos(shop.gerenteNome), QString());
        QCOMPARE(tentar(*c, shop.gerenteNome, shop.gerenteSenha), QStringLiteral("ok"));
    }

    // The manager's list: each failure, lock-out and refusal with the name, whether it is a user,
    // the workstation and its connection; the count of lock-outs since the manager's last visit.
    void registroParaOGerente() {
        const StandardShop& shop = StandardShop::instance();
        auto gerente = estacao();
        QCOMPARE(tentar(*gerente, shop.gerenteNome, shop.gerenteSenha), QStringLiteral("ok"));
        const auto bloqueios = [&] {
            Call q(*gerente,
                   QStringLiteral("Call SP_ConsultaBloqueiosAcesso (:CodEmpresa,:CodCnpj)"));
            q.setInt(QStringLiteral("CodEmpresa"), shop.empresa)
                .setString(QStringLiteral("CodCnpj"), shop.cnpj);
            ResultSet r;
            q.openInto(r);
            return r.field(QStringLiteral("Bloqueios")).asInteger();
        };
        bloqueios(); // this visit
        QCOMPARE(bloqueios(), 0);

        auto intruso = estacao();
        const qlonglong conexao =
            Call(*intruso, QStringLiteral("SELECT CONNECTION_ID()")).open().rows[0][0].toLongLong();
        for (int i = 0; i < 7; ++i)
            tentar(*intruso, QStringLiteral("PATRAO"), QStringLiteral("senha-%1").arg(i));
        tentar(*intruso, shop.operadorNome, QStringLiteral("errada"));
        QCOMPARE(bloqueios(), 1);
        QCOMPARE(bloqueios(), 0);

        Call q(*gerente,
               QStringLiteral("Call SP_ConsultaTentativasAcesso (:Dias,:CodEmpresa,:CodCnpj)"));
        q.setInt(QStringLiteral("Dias"), 1)
            .setInt(QStringLiteral("CodEmpresa"), shop.empresa)
            .setString(QStringLiteral("CodCnpj"), shop.cnpj);
        ResultSet lista;
        q.openInto(lista);
        QVERIFY(!lista.hasColumn(QStringLiteral("Senha")));
        QStringList linhas;
        for (int r = 0; r < lista.rowCount(); ++r) {
            lista.setCurrentRow(r);
            if (lista.field(QStringLiteral("Conexao")).asInt64() != conexao)
                continue;
            QVERIFY(!lista.field(QStringLiteral("Estacao")).asString().isEmpty());
            QVERIFY(!lista.field(QStringLiteral("DataHora")).isNull());
            linhas.append(lista.field(QStringLiteral("Usuario")).asString() + u'|' +
                          lista.field(QStringLiteral("Cadastrado")).asString() + u'|' +
                          lista.field(QStringLiteral("Ocorrencia")).asString());
        }
        QCOMPARE(linhas, (QStringList{
                             QStringLiteral("CAIXA1|SIM|Recusada durante o bloqueio"),
                             QStringLiteral("PATRAO|NÃO|Recusada durante o bloqueio"),
                             QStringLiteral("PATRAO|NÃO|Senha inválida: bloqueado por 30 s"),
                             QStringLiteral("PATRAO|NÃO|Senha inválida"),
                             QStringLiteral("PATRAO|NÃO|Senha inválida"),
                             QStringLiteral("PATRAO|NÃO|Senha inválida"),
                             QStringLiteral("PATRAO|NÃO|Senha inválida"),
                             QStringLiteral("PATRAO|NÃO|Senha inválida"),
                         }));

        // A cashier reads neither.
        auto caixa = estacao();
        QCOMPARE(tentar(*caixa, shop.operadorNome, shop.operadorSenha), QStringLiteral("ok"));
        for (const QString& chamada :
             {QStringLiteral("Call SP_ConsultaTentativasAcesso (:Dias,:CodEmpresa,:CodCnpj)"),
              QStringLiteral("Call SP_ConsultaBloqueiosAcesso (:CodEmpresa,:CodCnpj)")}) {
            Call c(*caixa, chamada);
            c.setInt(QStringLiteral("CodEmpresa"), shop.empresa)
                .setString(QStringLiteral("CodCnpj"), shop.cnpj);
            QVERIFY_THROWS_EXCEPTION(DbError, c.open());
        }
    }
};

QTEST_MAIN(TestLimiteLogin)
#include "tst_LimiteLogin.moc"
