// The server's own refusal of a secret on an unprotected channel: a server of this test alone
// also listens on this machine's network address, and a client that checks nothing (any client
// of the shop's account) reaches it there without TLS. The login and the session token are
// refused before anything is looked at or counted; on loopback the same calls go through.
#include "data/Autenticacao.h"
#include "data/Call.h"
#include "data/DbError.h"
#include "support/Rede.h"
#include "support/ServidorPrivado.h"
#include "support/StandardShop.h"
#include "support/TestDatabase.h"

#include <QtTest>

#include <memory>
#include <optional>

namespace {

const QString kSemTls =
    QStringLiteral("Conexão sem criptografia: configure SSL=1 para o servidor de banco de dados.");

} // namespace

class TestCanalSeguro : public QObject {
    Q_OBJECT
    std::optional<ServidorPrivado> servidor;
    QString rede;

    // A connection of the shop's account over TCP to `host`, on this test's server.
    std::unique_ptr<Connection> conexao(const QString& host)
    {
        ConnectionSettings s = TestDatabase::instance().companyApp(StandardShop::instance().empresa);
        s.socket.clear();
        s.host = host;
        s.port = servidor->porta();
        auto c = std::make_unique<Connection>(s);
        c->open();
        return c;
    }
    // The call as any client sends it (no check on this side); its refusal, "" when accepted.
    QString chamar(Connection& c, const QString& texto, const QString& segredo, const QString& nome = {})
    {
        const StandardShop& shop = StandardShop::instance();
        Call q(c, texto);
        if (!nome.isEmpty())
            q.setString(QStringLiteral("Nome"), nome);
        q.setString(QStringLiteral("Segredo"), segredo)
            .setInt(QStringLiteral("CodEmpresa"), shop.empresa)
            .setString(QStringLiteral("CodCnpj"), shop.cnpj);
        try {
            q.open();
            return {};
        } catch (const DbError& e) {
            return e.message();
        }
    }

private slots:
    void initTestCase()
    {
        rede = enderecoDaRede();
        if (rede.isEmpty())
            QSKIP("this machine has no network address besides loopback");
        qputenv("TILVAR_DB_SERVER_OPTIONS", ("--bind-address=127.0.0.1," + rede).toLatin1());
        servidor.emplace();
        servidor->usarNosTestes();
        StandardShop::instance();
    }

    void segredoSoEmCanalProtegido()
    {
        const StandardShop& shop = StandardShop::instance();
        const QString login = QStringLiteral("call Sp_ConsultaLogin(:Nome,:Segredo,:CodEmpresa,:CodCnpj)");
        const QString retomar = QStringLiteral("call SP_RetomarSessao(:Segredo,:CodEmpresa,:CodCnpj)");
        auto local = conexao(QStringLiteral("127.0.0.1"));
        QCOMPARE(chamar(*local, login, shop.gerenteSenha, shop.gerenteNome), QString());
        const QString token = autenticacao::emitirToken(*local, shop.empresa, shop.cnpj);

        auto remota = conexao(rede);
        QVERIFY(!autenticacao::canalProtegido(*remota));
        for (const QString& senha : {QStringLiteral("errada"), shop.gerenteSenha})
            QCOMPARE(chamar(*remota, login, senha, shop.gerenteNome), kSemTls);
        QCOMPARE(chamar(*remota, retomar, token), kSemTls);
        // Refused before anything was counted or recorded.
        QCOMPARE(TestDatabase::instance()
                     .adminValue(QStringLiteral("SELECT COUNT(*) FROM login_tentativa"))
                     .toInt(),
                 0);
        QCOMPARE(chamar(*local, retomar, token), QString());
    }
};

QTEST_MAIN(TestCanalSeguro)
#include "tst_CanalSeguro.moc"
