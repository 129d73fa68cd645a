// Password guessing through the program's account, as anyone at a till could try it: 2,000 wrong
// passwords for the manager on one connection, as fast as the server answers. Prints how many
// were checked against the password and how many refused unchecked during the wait (target: at
// most one checked guess per wait once the name is locked), the guesses' rate, and the right
// login's time (median of 200) for another user before and after, which the limit must not slow.
// Run: scripts/db start var/bench-mysql, then
//   TILVAR_TEST_DBDIR=$PWD/var/bench-mysql build/bin/bench_login [GUESSES]
#include "data/Call.h"
#include "data/DbError.h"
#include "support/StandardShop.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const StandardShop& loja() { return StandardShop::instance(); }

// 1: logged in, 0: wrong password, -1: refused unchecked (the wait), -2: any other refusal.
int entrar(Connection& c, const QString& nome, const QString& senha)
{
    Call q(c, QStringLiteral("call Sp_ConsultaLogin(:Nome,:Senha,:CodEmpresa,:CodCnpj)"));
    q.setString(QStringLiteral("Nome"), nome)
        .setString(QStringLiteral("Senha"), senha)
        .setInt(QStringLiteral("CodEmpresa"), loja().empresa)
        .setString(QStringLiteral("CodCnpj"), loja().cnpj);
    try {
        return q.open().rows.isEmpty() ? 0 : 1;
    } catch (const DbError& e) {
        if (e.message().startsWith(QStringLiteral("Muitas tentativas")))
            return -1;
        std::fprintf(stderr, "refused: %s\n", qPrintable(e.message()));
        return -2;
    }
}

double loginCertoUs(Connection& c)
{
    std::vector<double> v;
    for (int i = 0; i < 200; ++i) {
        QElapsedTimer t;
        t.start();
        if (const int r = entrar(c, loja().operadorNome, loja().operadorSenha); r != 1)
            qFatal("the cashier's right login was refused (%d, login %d)", r, i);
        v.push_back(double(t.nsecsElapsed()) / 1000);
    }
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int tentativas = argc > 1 ? std::max(10, atoi(argv[1])) : 2000;
    auto dm = loja().makeDataModule();
    Connection c(TestDatabase::instance().companyApp(loja().empresa));
    c.open();
    const double antes = loginCertoUs(c);

    int conferidas = 0, recusadas = 0, outras = 0;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < tentativas; ++i) {
        switch (entrar(c, loja().gerenteNome, QStringLiteral("palpite%1").arg(i))) {
        case 1: qFatal("a guess logged in");
        case 0: ++conferidas; break;
        case -1: ++recusadas; break;
        default: ++outras; break;
        }
    }
    const double s = double(t.nsecsElapsed()) / 1e9;
    std::printf("%d wrong passwords for the manager in %.2f s (%.0f a second): %d checked, %d "
                "refused unchecked during the wait, %d otherwise refused\n",
                tentativas, s, tentativas / s, conferidas, recusadas, outras);
    std::printf("checked guesses: the first 5, then one per wait of 30 s doubling to 15 min, so "
                "%d guesses take about %.1f hours (target: hours, not a second)\n",
                tentativas, (30.0 * 31 + (tentativas - 10) * 900.0) / 3600);
    // The guessing connection is locked for every name; another workstation logs in as before.
    Connection outra(TestDatabase::instance().companyApp(loja().empresa));
    outra.open();
    const double depois = loginCertoUs(outra);
    std::printf("right login of another user on another connection, median: %.0f us before the "
                "guesses, %.0f us after\n",
                antes, depois);
    return 0;
}
