// The IBPT table's import at the size of the real São Paulo file (about 13 000 rows): a table of
// ROWS rows (default 13 000: NCMs, one row in fifty an exception, a few hundred services) written
// as the IBPT ships it (Latin-1, CRLF, descriptions in quotes), then read and checked, turned into
// the server's rows, and imported through the manager's path (SP_ImportarIbpt, one transaction),
// first into an empty table and then replacing it.
// Run: ./test once (builds and leaves var/test-mysql), then
//   scripts/db start var/test-mysql && TILVAR_TEST_DBDIR=$PWD/var/test-mysql build/bin/bench_ibpt
#include "controllers/UIbptController.h"
#include "fiscal/Ibpt.h"
#include "support/StandardShop.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace {

QByteArray tabela(int linhas, const QString& versao) {
    QByteArray t = "codigo;ex;tipo;descricao;nacionalfederal;importadosfederal;estadual;municipal;"
                   "vigenciainicio;vigenciafim;chave;versao;fonte\r\n";
    const QByteArray v = versao.toLatin1();
    for (int i = 0; i < linhas; ++i) {
        const bool servico = i % 40 == 39;
        const QByteArray codigo = servico ? QByteArray::number(100000000 + i)
                                          : QByteArray::number(10000000 + i * 7);
        const QByteArray ex = !servico && i % 50 == 49 ? "01" : "";
        t += codigo + ';' + ex + ';' + (servico ? "1" : "0") +
             ";\"Descri\xe7\xe3o do produto n\xba " + QByteArray::number(i) + "; com ponto e v\xedrgula\";" +
             QByteArray::number(4 + i % 11) + '.' + QByteArray::number(10 + i % 89) + ';' +
             QByteArray::number(10 + i % 13) + ".25;" + (i % 3 ? "18.00" : "12.00") + ';' +
             (servico ? "2.90" : "0.00") + ";01/01/2026;30/06/2027;7A1B2C;" + v +
             ";IBPT/empresometro.com.br\r\n";
    }
    return t;
}

double ms(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int linhas = argc > 1 ? std::max(10, atoi(argv[1])) : 13000;
    auto& db = TestDatabase::instance();
    auto& shop = StandardShop::instance();
    db.adminExec(QStringLiteral("CALL adm_GravarFiscal(%1, 'SP', '3550308', 'SAO PAULO', 'CENTRO', "
                                "'01001000', '111222333444', 1, 2, 1, 'TILVAR0TESTE0CSC0123456789ABCDEF')")
                     .arg(shop.empresa));
    auto dm = shop.makeDataModule();
    shop.loginAsManager(*dm);

    QTemporaryDir dir;
    std::printf("IBPT table import, %d rows\n", linhas);
    const char* versoes[] = {"26.1.A", "26.2.B"};
    for (int rodada = 0; rodada < 2; ++rodada) {
        const char* versao = versoes[rodada];
        const QString caminho = dir.filePath(QStringLiteral("TabelaIBPTaxSP%1.csv").arg(QLatin1String(versao)));
        QFile f(caminho);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write the table");
        f.write(tabela(linhas, QLatin1String(versao)));
        f.close();

        QElapsedTimer t;
        t.start();
        const ibpt::Tabela lida = ibpt::lerArquivo(caminho);
        const double leitura = ms(t);
        t.restart();
        const QByteArray json = ibpt::linhasJson(lida);
        const double conversao = ms(t);
        t.restart();
        TIbptController c;
        const TIbptModel::Situacao s = c.Importar(caminho); // reads the file again, then the server
        const double total = ms(t);
        if (s.linhas != linhas)
            qFatal("rows imported: %d", s.linhas);
        std::printf("  %s (%s): file %.1f MB; read and check %.0f ms, rows to JSON %.0f ms (%.1f MB), "
                    "whole import through SP_ImportarIbpt %.0f ms\n",
                    versao, rodada == 0 ? "empty table" : "replacing the table",
                    double(QFileInfo(caminho).size()) / 1e6, leitura, conversao,
                    double(json.size()) / 1e6, total);
    }
    return 0;
}
