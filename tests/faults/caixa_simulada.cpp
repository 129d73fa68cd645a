// One headless till in a process of its own (the program's data module is one per process):
//   caixa_simulada CONFIG CAIXA OPERADOR VENDAS SEMENTE CODIGOS SAIDA MAX_ITENS LOGIN SENHA
// CONFIG is a workstation INI file, CODIGOS a file with one sellable barcode per line. It
// connects, prints "pronta", waits for a line on its standard input (so that several start at
// the same moment), rings up VENDAS sales, writes what it saw to SAIDA (CaixaSimulada's report)
// and prints "vendas N segundos S baixas-adiadas B" (B: write-offs the server refused at the sale,
// settled before the end). Exit status 1 when a sale failed.
#include "kit/Session.h"
#include "controllers/UEmpresaController.h"
#include "controllers/UUsuarioController.h"
#include "data/DataModule.h"
#include "data/DbError.h"
#include "platform/AppConfig.h"
#include "support/CaixaSimulada.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 11) {
        std::fprintf(stderr, "uso: caixa_simulada CONFIG CAIXA OPERADOR VENDAS SEMENTE CODIGOS SAIDA "
                             "MAX_ITENS LOGIN SENHA\n");
        return 2;
    }
    try {
        appConfig() = AppConfig::load(a[1]);
        TDM dm(ConnectionSettings::fromConfig(appConfig()));
        TEmpresaController empresa;
        empresa.EmpresaModel().CodigoEmpresa = appConfig().empresa.codigo;
        empresa.EmpresaModel().CNPJ = appConfig().empresa.cnpj;
        if (!empresa.Consultar()) {
            std::fprintf(stderr, "caixa_simulada: empresa não encontrada\n");
            return 1;
        }
        // The operator logs in, as at the till; a reconnect logs in again.
        TUsuarioController login;
        login.UsuarioModel().Nome = a[9];
        login.UsuarioModel().Senha = a[10];
        if (!login.ConsultaLogin() || dm.CdsUsuario.isEmpty()) {
            std::fprintf(stderr, "caixa_simulada: login recusado\n");
            return 1;
        }
        iniciarSessao(dm, a[9]);
        QFile codigos(a[6]);
        if (!codigos.open(QIODevice::ReadOnly | QIODevice::Text))
            return 2;
        const QStringList lista = QString::fromUtf8(codigos.readAll()).split(u'\n', Qt::SkipEmptyParts);
        CaixaSimulada caixa(a[2].toInt(), a[3].toInt(), lista, a[5].toUInt(),
                            a[8].toInt());
        std::printf("pronta\n");
        std::fflush(stdout);
        std::string linha;
        std::getline(std::cin, linha);

        QElapsedTimer t;
        t.start();
        const int n = a[4].toInt();
        bool ok = true;
        for (int i = 0; i < n && ok; ++i)
            ok = caixa.vender();
        ok = ok && caixa.concluir();
        const double segundos = double(t.nsecsElapsed()) / 1e9;
        QFile saida(a[7]);
        if (saida.open(QIODevice::WriteOnly | QIODevice::Truncate))
            saida.write(caixa.relatorio().toUtf8());
        std::printf("vendas %d segundos %.3f baixas-adiadas %d\n", int(caixa.vendas().size()), segundos,
                    caixa.baixasAdiadas());
        if (!ok)
            std::fprintf(stderr, "caixa_simulada: %s\n", qPrintable(caixa.erro()));
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "caixa_simulada: %s\n", e.what());
        return 1;
    }
}
