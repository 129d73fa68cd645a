// tilvar-assinador: the workstation's signer. Runs under an account of its own; the till reaches
// it on a Unix socket ([Fiscal] Assinador) and never holds the certificate or its password.
//   tilvar-assinador --config /etc/tilvar-assinador/assinador.ini
#include "assinador/ServicoAssinador.h"

#include <QCoreApplication>
#include <QTimer>

#include <openssl/crypto.h>

#include <cstdio>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Before anything secret is read: no core dump and no ptrace by the same user (a
// non-dumpable process), OpenSSL's private-key numbers in its secure heap (locked, left out of
// dumps), files created for the owner alone.
void endurecer() {
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    rlimit zero{0, 0};
    ::setrlimit(RLIMIT_CORE, &zero);
    if (CRYPTO_secure_malloc_init(1 << 16, 32) == 0)
        std::fprintf(stderr, "tilvar-assinador: aviso: sem memória protegida do OpenSSL "
                             "(RLIMIT_MEMLOCK); o processo continua sem despejo de memória\n");
    ::umask(077);
}

} // namespace

int main(int argc, char** argv) {
    endurecer();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype i = args.indexOf(QStringLiteral("--config"));
    if (i < 0 || i + 1 >= args.size()) {
        std::fprintf(stderr, "uso: tilvar-assinador --config ARQUIVO\n");
        return 2;
    }
    ServicoAssinador::Configuracao cfg;
    try {
        cfg = ServicoAssinador::Configuracao::ler(args.at(i + 1));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tilvar-assinador: %s\n", e.what());
        return 2;
    }
    ServicoAssinador servico(cfg);
    QString erro;
    if (!servico.iniciar(&erro)) {
        std::fprintf(stderr, "tilvar-assinador: %s\n", erro.toLocal8Bit().constData());
        return 1;
    }
    QTimer relogio;
    QObject::connect(&relogio, &QTimer::timeout, [&servico] { servico.atualizar(); });
    relogio.start(cfg.intervalo * 1000);
    return app.exec();
}
