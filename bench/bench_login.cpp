// The limit on password guessing, measured on the program's account against the private server:
//   - the right login through Sp_ConsultaLogin (the count, and the password's iterated hash of
//     10,000 rounds) and through the lookup it replaced (one SHA-256 with the installation's
//     salt, no count; kept here as bench_LoginAnterior), taken in turn;
//   - a wrong password for a known and for an unknown name (under the lock-out), taken in turn;
//   - GUESSES (2,000) wrong passwords at one name from one workstation, through the earlier lookup
//     and through the login as it is: how many were checked, and at what rate;
//   - then guessing on for SECONDS past the first wait: checked attempts per wait (target <= 1);
//     35 s (the first wait of 30 s and a little) by default, none when only GUESSES is given
//     (the suite's short run);
//   - a right login from another workstation after all that (the guessing one is refused), for
//     another user and for the very name guessed at (not locked for a workstation that did not
//     fail it).
// Run: ./test once (builds), then
//   scripts/db start var/bench-mysql
//   TILVAR_TEST_DBDIR=$PWD/var/bench-mysql build/bin/bench_login [GUESSES [SECONDS]]
#include "data/Call.h"
#include "data/DbError.h"
#include "support/StandardShop.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

struct Stats {
    double median = 0, p99 = 0;
};

Stats stats(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const auto at = [&](double q) {
        return v[std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5))];
    };
    return {at(0.5), at(0.99)};
}

void print(const char* what, const Stats& s, size_t n) {
    std::printf("%-46s median %8.1f us   p99 %8.1f us   (n=%zu)\n", what, s.median, s.p99, n);
}

// The lookup as it was before guessing was limited: hash, one indexed read, the session.
const QString kAnterior = QStringLiteral(R"(
CREATE PROCEDURE bench_LoginAnterior(IN p_Nome VARCHAR(100), IN p_Senha VARCHAR(255),
                                     IN p_CodEmpresa INT, IN p_CodCnpj VARCHAR(100))
    MODIFIES SQL DATA
BEGIN
    DECLARE v_hash CHAR(64) CHARACTER SET ascii;
    DECLARE v_usuario INT;
    DECLARE v_gerente TINYINT;
    CALL VerificaEmpresa(p_CodEmpresa, p_CodCnpj);
    SET v_hash = bench_HashAnterior(p_Senha);
    SELECT MAX(u.Codigo), MAX(u.Gerente) INTO v_usuario, v_gerente
      FROM usuario u
     WHERE u.CodEmpresa = p_CodEmpresa
       AND u.Nome = p_Nome COLLATE utf8mb4_nopad_bin
       AND u.Senha = v_hash;
    IF v_usuario IS NOT NULL THEN
        CALL adm_RegistrarSessao(p_CodEmpresa, v_usuario, v_gerente, 1);
    END IF;
    SELECT u.Codigo, u.Nome, u.Gerente, u.TCaixa, u.Caixa,
           COALESCE(c.NomeCaixa, '') AS NomeCaixa
      FROM usuario u
      LEFT JOIN caixa c ON c.CaixaID = u.Caixa
     WHERE u.Codigo = v_usuario;
END)");

// The stored form the earlier lookup compared with: the old form of the bench's users.
const QString kHashAnterior = QStringLiteral(R"(
CREATE FUNCTION bench_HashAnterior(p_Senha VARCHAR(255)) RETURNS CHAR(64) CHARACTER SET ascii
    READS SQL DATA
BEGIN
    RETURN (SELECT u.Senha FROM usuario u WHERE u.Nome = 'BENCHANTERIOR'
             AND u.Senha = fn_HashSenha(p_Senha));
END)");

enum class Resposta { Aceito, Invalido, Espera, Erro };

// One login; `procedimento` is Sp_ConsultaLogin or bench_LoginAnterior.
Resposta login(Connection& c, const QString& procedimento, const QString& nome,
               const QString& senha) {
    const StandardShop& shop = StandardShop::instance();
    Call q(c, QStringLiteral("call %1(:Nome,:Senha,:CodEmpresa,:CodCnpj)").arg(procedimento));
    q.setString(QStringLiteral("Nome"), nome)
        .setString(QStringLiteral("Senha"), senha)
        .setInt(QStringLiteral("CodEmpresa"), shop.empresa)
        .setString(QStringLiteral("CodCnpj"), shop.cnpj);
    try {
        return q.open().rows.isEmpty() ? Resposta::Invalido : Resposta::Aceito;
    } catch (const DbError& e) {
        return e.message().startsWith(QStringLiteral("Muitas tentativas")) ? Resposta::Espera
                                                                           : Resposta::Erro;
    }
}

double micros(const std::function<void()>& f) {
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1000.0;
}

// How many of the attempts were checked against the password: the answers "invalid" and the
// failure that began a wait (the server checks it, then answers with the wait's message). The
// latter is told from a refusal by the record.
qlonglong verificadas(TestDatabase& db, const QString& nome) {
    return db
        .adminValue(QStringLiteral("SELECT COUNT(*) FROM login_tentativa WHERE Nome = '%1' "
                                   "AND Evento IN ('SENHA', 'BLOQUEIO')")
                        .arg(nome))
        .toLongLong();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    auto& db = TestDatabase::instance();
    auto& shop = StandardShop::instance();
    db.createRoutine(QStringLiteral("bench_HashAnterior"), kHashAnterior, true);
    db.createRoutine(QStringLiteral("bench_LoginAnterior"), kAnterior);
    // A user in the old stored form for the earlier lookup (one SHA-256, installation salt).
    db.createUser(shop.empresa, QStringLiteral("BENCHANTERIOR"), shop.gerenteSenha, true, 0);
    db.adminExec(QStringLiteral("UPDATE usuario SET Senha = fn_HashSenha('%1'), SenhaSal = NULL, "
                                "SenhaRodadas = 0 WHERE Nome = 'BENCHANTERIOR'")
                     .arg(shop.gerenteSenha));
    const int palpitesN = argc > 1 ? std::max(10, atoi(argv[1])) : 2000;
    const int segundos = argc > 2 ? std::max(0, atoi(argv[2])) : argc > 1 ? 0 : 35;
    std::printf(
        "innodb_flush_log_at_trx_commit %s\n",
        qPrintable(
            db.adminValue(QStringLiteral("SELECT @@innodb_flush_log_at_trx_commit")).toString()));

    // The guessing workstation, enrolled; the login presents its identity as the program does.
    ConnectionSettings est = db.companyApp(shop.empresa);
    est.estacao = db.createWorkstation(shop.empresa);
    Connection c(est);
    c.open();
    Call(c, QStringLiteral("call SP_IdentificarEstacao(:E,:CodEmpresa,:CodCnpj)"))
        .setString(QStringLiteral("E"), est.estacao)
        .setInt(QStringLiteral("CodEmpresa"), shop.empresa)
        .setString(QStringLiteral("CodCnpj"), shop.cnpj)
        .exec();
    const QString sp = QStringLiteral("Sp_ConsultaLogin");
    const QString anterior = QStringLiteral("bench_LoginAnterior");

    // The right login, before and after, in turn.
    constexpr int kRuns = 300;
    std::vector<double> antes, depois;
    for (int i = 0; i < 20; ++i) { // warm both
        login(c, anterior, QStringLiteral("BENCHANTERIOR"), shop.gerenteSenha);
        login(c, sp, shop.gerenteNome, shop.gerenteSenha);
    }
    for (int i = 0; i < kRuns; ++i) {
        antes.push_back(micros([&] {
            if (login(c, anterior, QStringLiteral("BENCHANTERIOR"), shop.gerenteSenha) !=
                Resposta::Aceito)
                qFatal("earlier lookup refused the right password");
        }));
        depois.push_back(micros([&] {
            if (login(c, sp, shop.gerenteNome, shop.gerenteSenha) != Resposta::Aceito)
                qFatal("login refused the right password");
        }));
    }
    const Stats sa = stats(antes), sd = stats(depois);
    print("right login, earlier lookup", sa, antes.size());
    print("right login, with the limit", sd, depois.size());
    std::printf("  ratio with / earlier: median %.2f   p99 %.2f\n", sd.median / sa.median,
                sd.p99 / sa.p99);

    // A wrong password: a known name and an unknown one, in turn, each name below its lock-out;
    // the connection's own count is reset by a right login between names (not timed).
    std::vector<double> conhecido, desconhecido;
    for (int n = 0; n < 60; ++n) {
        const QString usuario = QStringLiteral("BENCH%1").arg(n);
        db.createUser(shop.empresa, usuario, QStringLiteral("certa-%1").arg(n), false, 0);
        const QString ninguem = QStringLiteral("NINGUEM%1").arg(n);
        const auto errar = [&](const QString& nome, std::vector<double>& v) {
            v.push_back(micros([&] {
                if (login(c, sp, nome, QStringLiteral("errada")) != Resposta::Invalido)
                    qFatal("unexpected answer to a wrong password");
            }));
        };
        for (int i = 0; i < 2; ++i) { // each goes first as often as the other
            if ((n + i) % 2 == 0) {
                errar(usuario, conhecido);
                errar(ninguem, desconhecido);
            } else {
                errar(ninguem, desconhecido);
                errar(usuario, conhecido);
            }
        }
        login(c, sp, shop.gerenteNome, shop.gerenteSenha);
    }
    const Stats sk = stats(conhecido), su = stats(desconhecido);
    print("wrong password, known name", sk, conhecido.size());
    print("wrong password, unknown name", su, desconhecido.size());
    std::printf("  ratio unknown / known: median %.2f\n", su.median / sk.median);

    // The guesses at one name from one connection.
    const auto palpites = [&](const QString& procedimento, const QString& nome, int n) {
        QElapsedTimer t;
        t.start();
        int recusas = 0;
        for (int i = 0; i < n; ++i) {
            const Resposta r = login(c, procedimento, nome, QStringLiteral("%1").arg(100000 + i));
            if (r == Resposta::Aceito || r == Resposta::Erro)
                qFatal("a guess was accepted or failed");
            recusas += r == Resposta::Espera;
        }
        return std::pair{double(t.nsecsElapsed()) / 1e9, recusas};
    };
    const auto [tAnterior, rAnterior] = palpites(anterior, shop.gerenteNome, palpitesN);
    std::printf("%d guesses, earlier lookup: %.2f s (%.0f checked/s, %d refused)\n", palpitesN,
                tAnterior, palpitesN / tAnterior, rAnterior);
    const QString alvo = QStringLiteral("BENCH0"); // a user of its own: the manager keeps working
    const qlonglong antesAlvo = verificadas(db, alvo);
    const auto [tLimite, rLimite] = palpites(sp, alvo, palpitesN);
    const qlonglong checadas = verificadas(db, alvo) - antesAlvo;
    std::printf("%d guesses, with the limit: %.2f s (%.0f attempts/s; %lld checked, %d refused "
                "without a look at the password)\n",
                palpitesN, tLimite, palpitesN / tLimite, checadas, rLimite);

    // Guessing on past the first wait: how many attempts get their password checked.
    QElapsedTimer t;
    t.start();
    const qlonglong inicio = verificadas(db, alvo);
    long tentativas = 0;
    std::vector<double> recusa;
    while (t.elapsed() < qint64(segundos) * 1000) {
        recusa.push_back(
            micros([&] { login(c, sp, alvo, QStringLiteral("x%1").arg(tentativas)); }));
        ++tentativas;
    }
    const qlonglong checadasDepois = verificadas(db, alvo) - inicio;
    if (segundos > 0) {
        print("an attempt during a wait (refused)", stats(recusa), recusa.size());
        std::printf("%d s of guessing after the lock-out: %ld attempts (%.0f/s), %lld checked "
                    "(the first wait is 30 s: target <= 1 per wait)\n",
                    segundos, tentativas, double(tentativas) / segundos, checadasDepois);
    }

    // The guessing workstation is refused the guessed name, even with its right password; another
    // workstation logs in as before, the guessed name too.
    ConnectionSettings outraEst = db.companyApp(shop.empresa);
    outraEst.estacao = db.createWorkstation(shop.empresa);
    Connection outra(outraEst);
    outra.open();
    Call(outra, QStringLiteral("call SP_IdentificarEstacao(:E,:CodEmpresa,:CodCnpj)"))
        .setString(QStringLiteral("E"), outraEst.estacao)
        .setInt(QStringLiteral("CodEmpresa"), shop.empresa)
        .setString(QStringLiteral("CodCnpj"), shop.cnpj)
        .exec();
    if (login(c, sp, alvo, QStringLiteral("certa-0")) != Resposta::Espera)
        qFatal("the guessing workstation was not refused the guessed name");
    std::vector<double> alvoDepois;
    for (int i = 0; i < 20; ++i)
        alvoDepois.push_back(micros([&] {
            if (login(outra, sp, alvo, QStringLiteral("certa-0")) != Resposta::Aceito)
                qFatal("the guessed name's right login was refused on a workstation that did not "
                       "fail it");
        }));
    print("the guessed name, right, another workstation", stats(alvoDepois), alvoDepois.size());
    std::vector<double> depoisDosPalpites;
    for (int i = 0; i < kRuns; ++i)
        depoisDosPalpites.push_back(micros([&] {
            if (login(outra, sp, shop.operadorNome, shop.operadorSenha) != Resposta::Aceito)
                qFatal("the cashier's right login was refused on another connection");
        }));
    print("right login afterwards, another workstation", stats(depoisDosPalpites),
          depoisDosPalpites.size());

    // What the guesses cost at this pace: 5 free, then one per wait (30 s doubling, 15 min).
    double total = 0;
    for (int falhas = 6; falhas < palpitesN; ++falhas)
        total += std::min(900.0, 30.0 * double(1 << std::min(falhas - 6, 5)));
    std::printf("%d guesses at one name need at least %.1f h of waits (was %.2f s)\n", palpitesN,
                total / 3600, tAnterior);
    return 0;
}
