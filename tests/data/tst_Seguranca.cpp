// Passwords and sessions on the server: no call returns anything of a stored password (every
// procedure's result columns, read from its body), each password has a salt of its own and an
// iterated hash (the old form still accepted and rewritten), a secret crosses the network only
// on a protected channel, and background connections log in with a session token that a
// password change and a logout end, never with the password.
#include "data/Autenticacao.h"
#include "data/Call.h"
#include "data/DbError.h"
#include "kit/Session.h"
#include "support/Rede.h"
#include "support/StandardShop.h"
#include "support/TestDatabase.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// ---- the result columns of a routine body ---------------------------------------------------

struct Token {
    QString texto;
    bool palavra = false; // identifier or keyword
};

QList<Token> tokens(const QString& corpo)
{
    QList<Token> t;
    const qsizetype n = corpo.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = corpo[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && i + 1 < n && corpo[i + 1] == u'-') {
            while (i < n && corpo[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && corpo[i + 1] == u'*') {
            const qsizetype fim = corpo.indexOf(QLatin1String("*/"), i + 2);
            i = fim < 0 ? n : fim + 2;
        } else if (c == u'\'' || c == u'"') {
            qsizetype j = i + 1;
            while (j < n && corpo[j] != c)
                j += corpo[j] == u'\\' ? 2 : 1;
            t.append({corpo.mid(i, j + 1 - i), false});
            i = j + 1;
        } else if (c == u'`') {
            const qsizetype fim = corpo.indexOf(u'`', i + 1);
            t.append({corpo.mid(i + 1, fim - i - 1), true});
            i = fim + 1;
        } else if (c.isLetterOrNumber() || c == u'_' || c == u'@') {
            qsizetype j = i;
            while (j < n && (corpo[j].isLetterOrNumber() || corpo[j] == u'_' || corpo[j] == u'@'))
                ++j;
            t.append({corpo.mid(i, j - i), true});
            i = j;
        } else {
            t.append({QString(c), false});
            ++i;
        }
    }
    return t;
}

bool e(const Token& t, const char* palavra)
{
    return t.palavra && t.texto.compare(QLatin1String(palavra), Qt::CaseInsensitive) == 0;
}

// The names of the columns each result set of the body has: every SELECT that begins a statement
// and has no INTO (a SELECT inside parentheses, after INSERT, in a cursor or a UNION's second half
// sends nothing to the client). A column's name is its alias, else its column's name, else the
// expression's text, as the server names it.
QList<QStringList> colunasDoCorpo(const QString& corpo)
{
    const QList<Token> t = tokens(corpo);
    QList<QStringList> resultados;
    const char* inicios[] = {"BEGIN", "THEN", "ELSE", "DO", "LOOP", "REPEAT"};
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (!e(t[i], "SELECT"))
            continue;
        bool inicio = i == 0 || t[i - 1].texto == u";";
        for (const char* p : inicios)
            inicio = inicio || (i > 0 && e(t[i - 1], p));
        if (!inicio)
            continue;
        // The statement: up to the ';' at depth 0.
        int nivel = 0;
        qsizetype fim = i + 1;
        bool into = false;
        qsizetype fimLista = -1;
        for (; fim < t.size(); ++fim) {
            const QString& x = t[fim].texto;
            if (x == u"(")
                ++nivel;
            else if (x == u")")
                --nivel;
            else if (nivel == 0 && x == u";")
                break;
            else if (nivel == 0 && e(t[fim], "INTO"))
                into = true;
            if (nivel == 0 && fimLista < 0 &&
                (e(t[fim], "FROM") || e(t[fim], "INTO") || e(t[fim], "WHERE") ||
                 e(t[fim], "ORDER") || e(t[fim], "LIMIT") || e(t[fim], "UNION") ||
                 e(t[fim], "GROUP") || e(t[fim], "HAVING")))
                fimLista = fim;
        }
        if (into)
            continue;
        if (fimLista < 0)
            fimLista = fim;
        QStringList nomes;
        QList<Token> item;
        const auto fechar = [&] {
            if (item.isEmpty())
                return;
            QString nome;
            int nv = 0;
            for (qsizetype k = 0; k < item.size(); ++k) {
                if (item[k].texto == u"(")
                    ++nv;
                else if (item[k].texto == u")")
                    --nv;
                else if (nv == 0 && e(item[k], "AS") && k + 1 < item.size())
                    nome = item[k + 1].texto;
            }
            if (nome.isEmpty() && item.last().palavra &&
                (item.size() == 1 || item[item.size() - 2].texto == u"." ||
                 item[item.size() - 2].palavra || item[item.size() - 2].texto == u")"))
                nome = item.last().texto; // a column, a.column, or "expression alias"
            if (nome.isEmpty()) {
                QStringList partes;
                for (const Token& k : item)
                    partes << k.texto;
                nome = partes.join(QString());
            }
            nomes << nome;
            item.clear();
        };
        nivel = 0;
        for (qsizetype k = i + 1; k < fimLista; ++k) {
            const QString& x = t[k].texto;
            if (x == u"(")
                ++nivel;
            else if (x == u")")
                --nivel;
            if (nivel == 0 && x == u",") {
                fechar();
                continue;
            }
            if (item.isEmpty() && e(t[k], "DISTINCT"))
                continue;
            item.append(t[k]);
        }
        fechar();
        resultados << nomes;
        i = fim;
    }
    return resultados;
}

// A column named like a password, its hash or its salt.
const QRegularExpression kSegredo(QStringLiteral("senha|hash|^sal$|salt|passw|segredo"),
                                  QRegularExpression::CaseInsensitiveOption);

// ---- a relay on this machine's own network address -----------------------------------------

// Listens on `endereco` and relays each connection to the server on loopback: to the client the
// server is another machine, reached without TLS.
class Retransmissor {
public:
    Retransmissor(const QString& endereco, int portaServidor) : m_portaServidor(portaServidor)
    {
        m_escuta = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        inet_pton(AF_INET, endereco.toLatin1().constData(), &a.sin_addr);
        if (::bind(m_escuta, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_escuta, 4) != 0)
            return;
        socklen_t len = sizeof a;
        ::getsockname(m_escuta, reinterpret_cast<sockaddr*>(&a), &len);
        m_porta = ntohs(a.sin_port);
        m_thread = std::thread([this] { laco(); });
    }
    ~Retransmissor()
    {
        m_parar = true;
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_escuta);
    }
    int porta() const { return m_porta; }

private:
    void laco()
    {
        int cliente = -1, servidor = -1;
        while (!m_parar) {
            pollfd p[3] = {{m_escuta, POLLIN, 0}, {cliente, POLLIN, 0}, {servidor, POLLIN, 0}};
            if (::poll(p, 3, 50) <= 0)
                continue;
            if (p[0].revents & POLLIN) {
                if (cliente >= 0)
                    ::close(cliente), ::close(servidor);
                cliente = ::accept(m_escuta, nullptr, nullptr);
                servidor = ::socket(AF_INET, SOCK_STREAM, 0);
                sockaddr_in s{};
                s.sin_family = AF_INET;
                s.sin_port = htons(quint16(m_portaServidor));
                s.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                ::connect(servidor, reinterpret_cast<sockaddr*>(&s), sizeof s);
            }
            for (int k = 1; k <= 2; ++k) {
                if (!(p[k].revents & (POLLIN | POLLHUP)))
                    continue;
                char buf[16384];
                const ssize_t n = ::read(p[k].fd, buf, sizeof buf);
                if (n <= 0) {
                    ::close(cliente), ::close(servidor);
                    cliente = servidor = -1;
                    break;
                }
                (void)!::write(k == 1 ? servidor : cliente, buf, size_t(n));
            }
        }
        if (cliente >= 0)
            ::close(cliente), ::close(servidor);
    }

    int m_portaServidor;
    int m_escuta = -1;
    int m_porta = 0;
    std::atomic<bool> m_parar{false};
    std::thread m_thread;
};

} // namespace

class TestSeguranca : public QObject {
    Q_OBJECT
    TestDatabase* db = nullptr;
    int usuarios = 0;

    std::unique_ptr<Connection> conexao()
    {
        auto c = std::make_unique<Connection>(db->companyApp(StandardShop::instance().empresa));
        c->open();
        return c;
    }
    ResultData entrar(Connection& c, const QString& nome, const QString& senha)
    {
        const StandardShop& shop = StandardShop::instance();
        return autenticacao::entrar(c, nome, senha, shop.empresa, shop.cnpj);
    }
    int falhasRegistradas(const QString& nome)
    {
        return db->adminValue(QStringLiteral("SELECT COUNT(*) FROM login_tentativa WHERE Nome = '%1'")
                                  .arg(nome))
            .toInt();
    }
    QString novoUsuario(const QString& senha, bool gerente = false)
    {
        const QString nome = QStringLiteral("SEG%1").arg(++usuarios);
        db->createUser(StandardShop::instance().empresa, nome, senha, gerente,
                       gerente ? 0 : StandardShop::instance().caixaId);
        return nome;
    }

private slots:
    void initTestCase()
    {
        db = &TestDatabase::instance(); // the shop is made by the first case that needs it
    }

    // The parser itself: it finds what a result set returns and leaves alone what is not one.
    void colunasDoCorpo_data()
    {
        QTest::addColumn<QString>("corpo");
        QTest::addColumn<QString>("colunas"); // result sets separated by "|", columns by ","
        QTest::newRow("coluna, alias, expressão") << "BEGIN SELECT u.Codigo, u.Senha, CAST(x AS CHAR(3)) AS Tipo, "
                                                    "COUNT(*) FROM usuario u; END"
                                                 << "Codigo,Senha,Tipo,COUNT(*)";
        QTest::newRow("SELECT INTO não é resultado")
            << "BEGIN SELECT u.Senha INTO v FROM usuario u; SELECT v AS Ok; END" << "Ok";
        QTest::newRow("INTO no fim") << "BEGIN SELECT MAX(u.Senha) FROM usuario u INTO v; END" << "";
        QTest::newRow("subconsulta e INSERT SELECT")
            << "BEGIN INSERT INTO t (a) SELECT Senha FROM u; IF EXISTS (SELECT Senha FROM u) THEN "
               "SELECT 1 AS Um; END IF; END"
            << "Um";
        QTest::newRow("comentário e texto") << "BEGIN -- SELECT Senha\n SELECT 'a;b' AS Texto, "
                                               "u.Nome Apelido FROM u; END"
                                            << "Texto,Apelido";
        QTest::newRow("cursor") << "BEGIN DECLARE c CURSOR FOR SELECT Senha FROM u; END" << "";
    }
    void colunasDoCorpo()
    {
        QFETCH(QString, corpo);
        QFETCH(QString, colunas);
        QStringList obtidas;
        for (const QStringList& r : ::colunasDoCorpo(corpo))
            obtidas << r.join(u',');
        QCOMPARE(obtidas.join(u'|'), colunas);
    }

    // No procedure of the database returns a column named like a password, a hash or a salt;
    // the parser finds the columns of the procedures the program reads (so it would see one).
    void nenhumaColunaDeSenha()
    {
        // Not a user's password nor its hash: the note's own hashCSRT field (public, in every
        // signed note), and the A1 certificate's password handed only to an enrolled signer's
        // own account (never granted to the program), which opens the PKCS#12 unattended.
        const QSet<QString> kPermitidas{QStringLiteral("SP_RespTecNFCe.HashCsrt"),
                                        QStringLiteral("adm_AssinadorCertificado.Senha")};
        Connection& a = db->adminConnection();
        Call q(a, QStringLiteral("SELECT ROUTINE_NAME, ROUTINE_DEFINITION FROM information_schema.ROUTINES "
                                 "WHERE ROUTINE_SCHEMA = DATABASE() AND ROUTINE_TYPE = 'PROCEDURE' "
                                 "AND ROUTINE_NAME NOT LIKE 'bench%'"));
        const ResultData r = q.open();
        QVERIFY(r.rows.size() > 100);
        QHash<QString, QStringList> colunas;
        QStringList achadas;
        for (const auto& linha : r.rows) {
            const QString nome = linha[0].toString();
            QStringList todas;
            for (const QStringList& conjunto : ::colunasDoCorpo(linha[1].toString()))
                todas << conjunto;
            colunas.insert(nome.toLower(), todas);
            for (const QString& c : std::as_const(todas))
                if (kSegredo.match(c).hasMatch() && !kPermitidas.contains(nome + u'.' + c))
                    achadas << nome + u'.' + c;
        }
        QVERIFY2(achadas.isEmpty(), qPrintable(achadas.join(u' ')));
        QCOMPARE(colunas.value(QStringLiteral("sp_consultalogin")),
                 (QStringList{"Codigo", "Nome", "Gerente", "TCaixa", "Caixa", "NomeCaixa"}));
        QCOMPARE(colunas.value(QStringLiteral("sp_consultarusuario")),
                 (QStringList{"Codigo", "Nome", "Gerente", "TCaixa", "Caixa", "NomeCaixa"}));
        QCOMPARE(colunas.value(QStringLiteral("sp_retomarsessao")),
                 (QStringList{"Codigo", "Nome", "Gerente", "TCaixa", "Caixa", "NomeCaixa"}));
        QCOMPARE(colunas.value(QStringLiteral("adm_contaempresa")), (QStringList{"Conta", "Cnpj"}));
    }

    // Each password has a salt of its own and 10,000 rounds of SHA-256: the same password twice
    // is stored twice differently, and the stored form is the iteration over its UTF-8 bytes.
    void senhaComSalPropria()
    {
        const QString senha = QStringLiteral("maçã €");
        const QString a = novoUsuario(senha), b = novoUsuario(senha);
        const auto ler = [&](const QString& nome, const char* coluna) {
            return db->adminValue(QStringLiteral("SELECT %1 FROM usuario WHERE Nome = '%2'")
                                      .arg(QLatin1String(coluna), nome))
                .toString();
        };
        QCOMPARE(ler(a, "SenhaRodadas"), QStringLiteral("10000"));
        QVERIFY(ler(a, "SenhaSal") != ler(b, "SenhaSal"));
        QVERIFY(ler(a, "Senha") != ler(b, "Senha"));
        const QByteArray bytes = senha.toUtf8();
        QByteArray h = QCryptographicHash::hash(QByteArray::fromHex(ler(a, "SenhaSal").toLatin1()) + bytes,
                                                QCryptographicHash::Sha256);
        for (int i = 1; i < 10000; ++i)
            h = QCryptographicHash::hash(h + bytes, QCryptographicHash::Sha256);
        QCOMPARE(ler(a, "Senha"), QString::fromLatin1(h.toHex()));
        auto c = conexao();
        QCOMPARE(entrar(*c, a, senha).rows.size(), 1);
        QCOMPARE(entrar(*c, b, senha + u' ').rows.size(), 0);
    }

    // A password in the old form (one SHA-256 with the installation's salt) logs in, and that
    // login rewrites it in the new form; a wrong one rewrites nothing.
    void formaAntigaReescritaNoLogin()
    {
        const QString senha = QStringLiteral("antiga-1");
        const QString nome = novoUsuario(senha);
        db->adminExec(QStringLiteral("UPDATE usuario SET Senha = fn_HashSenha('%1'), SenhaSal = NULL, "
                                     "SenhaRodadas = 0 WHERE Nome = '%2'")
                          .arg(senha, nome));
        const auto forma = [&] {
            return db->adminValue(QStringLiteral("SELECT CONCAT(SenhaRodadas, ':', Senha) FROM usuario "
                                                 "WHERE Nome = '%1'")
                                      .arg(nome))
                .toString();
        };
        const QString antiga = forma();
        QVERIFY(antiga.startsWith(QLatin1String("0:")));
        auto c = conexao();
        QCOMPARE(entrar(*c, nome, QStringLiteral("errada")).rows.size(), 0);
        QCOMPARE(forma(), antiga);
        QCOMPARE(entrar(*c, nome, senha).rows.size(), 1);
        QVERIFY2(forma().startsWith(QLatin1String("10000:")), qPrintable(forma()));
        QCOMPARE(entrar(*c, nome, senha).rows.size(), 1);
        QCOMPARE(entrar(*c, nome, QStringLiteral("errada")).rows.size(), 0);
    }

    // Where a secret may travel: the socket, loopback, or TLS (the server's rule and the
    // program's, alike).
    void canalProtegido_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("cifra");
        QTest::addColumn<bool>("protegido");
        QTest::newRow("socket") << "localhost" << "" << true;
        QTest::newRow("loopback") << "127.0.0.1" << "" << true;
        QTest::newRow("loopback, outro") << "127.8.9.10" << "" << true;
        QTest::newRow("loopback IPv6") << "::1" << "" << true;
        QTest::newRow("rede sem TLS") << "192.168.0.10" << "" << false;
        QTest::newRow("rede com 127 no fim") << "10.0.0.127" << "" << false;
        QTest::newRow("nome de máquina") << "caixa01.loja.lan" << "" << false;
        QTest::newRow("rede com TLS") << "192.168.0.10" << "TLS_AES_256_GCM_SHA384" << true;
    }
    void canalProtegido()
    {
        QFETCH(QString, host);
        QFETCH(QString, cifra);
        QFETCH(bool, protegido);
        Call q(db->adminConnection(), QStringLiteral("SELECT fn_CanalProtegido(:h, :c)"));
        q.setString(QStringLiteral("h"), host).setString(QStringLiteral("c"), cifra);
        QCOMPARE(q.open().rows[0][0].toInt() != 0, protegido);
        if (cifra.isEmpty())
            QCOMPARE(autenticacao::enderecoLocal(host), protegido);
    }

    // Over TCP to another machine without TLS the program does not send the password at all: the
    // server records no attempt. On loopback the same login goes through.
    void senhaNaoSaiSemTls()
    {
        const QString rede = enderecoDaRede();
        if (rede.isEmpty())
            QSKIP("this machine has no network address besides loopback");
        const QString senha = QStringLiteral("rede-1");
        const QString nome = novoUsuario(senha);
        ConnectionSettings s = db->companyApp(StandardShop::instance().empresa);
        int porta = s.endpoints().first().port;
        if (!s.socket.isEmpty()) { // the server's TCP port, as scripts/db recorded it
            QFile f(QDir(db->dbDir()).filePath(QStringLiteral("port")));
            QVERIFY(f.open(QIODevice::ReadOnly));
            porta = QString::fromLatin1(f.readAll()).trimmed().toInt();
        }
        if (s.endpoints().size() != 1 || porta <= 0)
            QSKIP("the test server is not reached by one TCP address");
        Retransmissor relay(rede, porta);
        QVERIFY(relay.porta() > 0);
        s.host = rede;
        s.port = relay.porta();
        s.socket.clear();
        Connection c(s);
        c.open();
        QVERIFY(!autenticacao::canalProtegido(c));
        for (const QString& tentativa : {QStringLiteral("errada"), senha}) {
            try {
                entrar(c, nome, tentativa);
                QFAIL("a password was sent in clear text");
            } catch (const DbError& e) {
                QVERIFY2(e.message().contains(QLatin1String("SSL=1")), qPrintable(e.message()));
                QCOMPARE(e.sqlState(), QStringLiteral("45000"));
            }
        }
        QCOMPARE(falhasRegistradas(nome), 0);
        auto local = conexao();
        QVERIFY(autenticacao::canalProtegido(*local));
        QCOMPARE(entrar(*local, nome, senha).rows.size(), 1);
    }

    // A session token logs the user in on another connection (as the background connections and
    // a reconnect do), without a consent for a manager; a change of that user's password and the
    // logout end it, and a refused token is no failed login.
    void tokenDaSessao()
    {
        const StandardShop& shop = StandardShop::instance();
        const QString senha = QStringLiteral("token-1");
        const QString nome = novoUsuario(senha, true);
        auto c = conexao();
        QCOMPARE(entrar(*c, nome, senha).rows.size(), 1);
        const QString token = autenticacao::emitirToken(*c, shop.empresa, shop.cnpj);
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(token).hasMatch());
        QCOMPARE(db->adminValue(QStringLiteral("SELECT COUNT(*) FROM sessao_token WHERE Chave = '%1'")
                                    .arg(token))
                     .toInt(),
                 0); // only its hash is kept

        auto outra = conexao();
        ResultSet r;
        r.load(autenticacao::retomar(*outra, token, shop.empresa, shop.cnpj));
        QCOMPARE(r.field(QStringLiteral("Nome")).asString(), nome);
        // It acts as the manager, but a token gives no supervisor's consent.
        Call lista(*outra, QStringLiteral("Call SP_ConsultarUsuario (:CodEmpresa,:CodCnpj)"));
        lista.setInt(QStringLiteral("CodEmpresa"), shop.empresa).setString(QStringLiteral("CodCnpj"), shop.cnpj);
        QVERIFY(!lista.open().rows.isEmpty());
        try {
            Call(*outra, QStringLiteral("Call Sp_InserirSangria (:Data,:Valor,:Motivo,:Operador,:Caixa,"
                                        ":CodEmpresa,:CodCnpj)"))
                .setDateTime(QStringLiteral("Data"), TDateTime::now())
                .setDouble(QStringLiteral("Valor"), 1)
                .setString(QStringLiteral("Motivo"), QStringLiteral("TESTE"))
                .setInt(QStringLiteral("Operador"), shop.operadorId)
                .setInt(QStringLiteral("Caixa"), shop.caixaId)
                .setInt(QStringLiteral("CodEmpresa"), shop.empresa)
                .setString(QStringLiteral("CodCnpj"), shop.cnpj)
                .exec();
            QFAIL("a token gave a consent");
        } catch (const DbError& e) {
            QCOMPARE(e.message(), QStringLiteral("Operação não autorizada pelo supervisor."));
        }

        // The manager changes this user's password: the token ends; trying it is no failure.
        auto gerente = conexao();
        QCOMPARE(entrar(*gerente, shop.gerenteNome, shop.gerenteSenha).rows.size(), 1);
        Call altera(*gerente, QStringLiteral("Call SP_AlterarUsuario (:Nome,:Senha,:Caixa,:Codigo,"
                                             ":Gerente,:TCaixa,:CodEmpresa,:CodCnpj) "));
        altera.setString(QStringLiteral("Nome"), nome)
            .setString(QStringLiteral("Senha"), QStringLiteral("token-2"))
            .setInt(QStringLiteral("Caixa"), 0)
            .setInt(QStringLiteral("Codigo"), r.field(QStringLiteral("Codigo")).asInteger())
            .setInt(QStringLiteral("Gerente"), 1)
            .setInt(QStringLiteral("TCaixa"), 0)
            .setInt(QStringLiteral("CodEmpresa"), shop.empresa)
            .setString(QStringLiteral("CodCnpj"), shop.cnpj)
            .exec();
        auto terceira = conexao();
        for (int i = 0; i < 8; ++i)
            QVERIFY(!retomarNaConexao(*terceira, token, shop.empresa, shop.cnpj));
        QCOMPARE(falhasRegistradas(nome), 0);
        QCOMPARE(entrar(*terceira, nome, QStringLiteral("token-2")).rows.size(), 1);

        // Logout ends the new token.
        const QString novo = autenticacao::emitirToken(*terceira, shop.empresa, shop.cnpj);
        QVERIFY(retomarNaConexao(*conexao(), novo, shop.empresa, shop.cnpj));
        autenticacao::encerrar(*terceira, novo, shop.empresa, shop.cnpj);
        QVERIFY(!retomarNaConexao(*conexao(), novo, shop.empresa, shop.cnpj));
        Call depois(*terceira, QStringLiteral("Call SP_ConsultarUsuario (:CodEmpresa,:CodCnpj)"));
        depois.setInt(QStringLiteral("CodEmpresa"), shop.empresa).setString(QStringLiteral("CodCnpj"), shop.cnpj);
        QVERIFY_THROWS_EXCEPTION(DbError, depois.open()); // the logged-out connection acts no more
    }

    // The till's own connection after a manager changed its cashier's password: the reconnect
    // does not log in with an old password (which would count as a failure each time), it is
    // refused with the ended token, and the cashier's name has no failure.
    void reconexaoDepoisDaTrocaDeSenha()
    {
        const StandardShop& shop = StandardShop::instance();
        const QString nome = novoUsuario(QStringLiteral("troca-1"));
        auto dm = shop.makeDataModule();
        shop.loginAs(*dm, nome, QStringLiteral("troca-1"));
        QCOMPARE(usuariologado, nome);
        const int codigo = dm->CdsUsuario.field(QStringLiteral("Codigo")).asInteger();

        auto gerente = conexao();
        QCOMPARE(entrar(*gerente, shop.gerenteNome, shop.gerenteSenha).rows.size(), 1);
        Call(*gerente, QStringLiteral("Call SP_AlterarUsuario (:Nome,:Senha,:Caixa,:Codigo,"
                                      ":Gerente,:TCaixa,:CodEmpresa,:CodCnpj) "))
            .setString(QStringLiteral("Nome"), nome)
            .setString(QStringLiteral("Senha"), QStringLiteral("troca-2"))
            .setInt(QStringLiteral("Caixa"), 0)
            .setInt(QStringLiteral("Codigo"), codigo)
            .setInt(QStringLiteral("Gerente"), 0)
            .setInt(QStringLiteral("TCaixa"), 1)
            .setInt(QStringLiteral("CodEmpresa"), shop.empresa)
            .setString(QStringLiteral("CodCnpj"), shop.cnpj)
            .exec();
        for (int i = 0; i < 7; ++i) {
            dm->Conn.close(); // the connection lost: the next call reconnects
            Call q(dm->Conn, QStringLiteral("call SP_VersaoCatalogo(:CodEmpresa,:CodCnpj)"));
            q.setInt(QStringLiteral("CodEmpresa"), shop.empresa).setString(QStringLiteral("CodCnpj"), shop.cnpj);
            QVERIFY_THROWS_EXCEPTION(DbError, q.open());
        }
        QCOMPARE(falhasRegistradas(nome), 0);
        // The new password from this very till is not refused.
        QCOMPARE(entrar(dm->Conn, nome, QStringLiteral("troca-2")).rows.size(), 1);
        encerrarSessao(*dm);
    }
};

QTEST_MAIN(TestSeguranca)
#include "tst_Seguranca.moc"
