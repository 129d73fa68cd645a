// NFC-e at the till against the state's stand-in on loopback: the time from "finish" (the
// payment stored) to the DANFE's last byte on the printer (issue: read the sale, build, QR hash,
// sign, schema check, store, send, store the answer; then the DANFE printed to a file port), for
// sales of 1, 20 and 100 items, and the share of building and signing (target: < 20 ms for 100
// items). The stand-in's own checks (schema, xmlsec1, QR) are off here so the figures are the
// program's; the program's schema check stays on.
// Run: ./test once (builds and leaves var/test-mysql), then
//   scripts/db start var/test-mysql && TILVAR_TEST_DBDIR=$PWD/var/test-mysql build/bin/bench_nfce
#include "controllers/UCaixaController.h"
#include "controllers/UNFCeController.h"
#include "controllers/UPedidoVendaController.h"
#include "fiscal/DanfeNFCe.h"
#include "platform/AppConfig.h"
#include "pos/UCupom.h"
#include "sefaz/CertificadosTeste.h"
#include "sefaz/Esquemas.h"
#include "sefaz/SefazSimulada.h"
#include "support/CaixaSimulada.h"
#include "support/StandardShop.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "fiscal/Assinador.h"
#include "fiscal/Certificado.h"
#include "fiscal/MontadorNFCe.h"
#include "models/U_NFCeModel.h"

#include <ctime>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
double p90(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(0.9 * double(v.size() - 1) + 0.5))];
}

// A finished sale of n items (one each of the first n products), paid in cash with change.
int vendaPaga(int n) {
    const StandardShop& shop = StandardShop::instance();
    TPedidoVendaController c;
    auto& m = c.PedidoVendaModel();
    m.Vendedor = shop.operadorId;
    m.Caixa = shop.caixaId;
    if (!c.Inserir() || !c.ConsultaPedidos() || !DM->CdsPedidoVenda.last())
        qFatal("sale start failed");
    const int pedido = DM->CdsPedidoVenda.field(QStringLiteral("Codigo")).asInteger();
    Currency total;
    for (int i = 1; i <= n; ++i) {
        TPedidoVendaController r;
        r.PedidoVendaModel().CodBarras = QStringLiteral("789%1").arg(i, 10, 10, QLatin1Char('0'));
        if (!r.ConsultaProdutoVenda())
            qFatal("barcode not found");
        CaixaSimulada::preencherItem(r.PedidoVendaModel(), pedido, 1);
        total += r.PedidoVendaModel().Total;
        if (!r.InserirItem())
            qFatal("ring-up failed");
    }
    m.CodPedido = pedido;
    m.TotalPedido = total.toDouble();
    m.Dinheiro = total + Currency::fromRaw(100000);
    m.Troco = Currency::fromRaw(100000);
    if (!c.Alterar())
        qFatal("payment failed");
    c.BaixaEstoque();
    return pedido;
}

// CPU time of this thread, in ms (what the work costs whatever else the machine runs).
double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    auto& db = TestDatabase::instance();
    auto& shop = StandardShop::instance();
    const QString esquemas = pastaEsquemas(QStringLiteral(TILVAR_SOURCE_DIR));
    if (esquemas.isEmpty())
        qFatal("schema folder not found (TILVAR_NFE_ESQUEMAS)");
    QTemporaryDir dir;
    const CertificadosTeste cert = CertificadosTeste::criar(dir.filePath(QStringLiteral("cert")));
    const QByteArray csc = "TILVAR0TESTE0CSC0123456789ABCDEF";
    SefazSimulada sefaz(cert.servidorCert, cert.servidorChave, cert.certificadoLoja, esquemas, csc, 1);
    sefaz.setVerificar(false);

    db.adminExec(QStringLiteral("CALL adm_GravarFiscal(%1, 'SP', '3550308', 'SAO PAULO', 'CENTRO', "
                                "'01001000', '111222333444', 1, 2, 1, '%2')")
                     .arg(shop.empresa)
                     .arg(QString::fromLatin1(csc)));
    db.adminExec(QStringLiteral("CALL adm_AtivarFiscal(%1, 1)").arg(shop.empresa));
    for (int i = 1; i <= 100; ++i)
        db.createProduct(shop.empresa, QStringLiteral("PRODUTO DE TESTE %1").arg(i), 1 + i % 17, 30,
                         QStringLiteral("789%1").arg(i, 10, 10, QLatin1Char('0')));
    db.adminExec(QStringLiteral("UPDATE produto SET ncm = '21069090', cfop = 5102, csosn = '102', ImpFederal = 4.2"));

    auto dm = shop.makeDataModule();
    shop.loginAsManager(*dm);
    TCaixaController caixa;
    caixa.CaixaModel().CaixaId = shop.caixaId;
    caixa.CaixaModel().CodFunc = shop.operadorId;
    caixa.CaixaModel().ValorInicial = 100;
    if (!caixa.AbrirCaixa())
        qFatal("could not open the register");
    shop.loginAsCashier(*dm);

    AppConfig::Fiscal& f = appConfig().fiscal;
    f.certificado = cert.pfx;
    f.senhaCertificado = cert.senha;
    f.autoridadeCertificadora = cert.servidorCert;
    f.esquemas = esquemas;
    f.urlAutorizacao = sefaz.url();
    appConfig().impressora.porta = QStringLiteral("file:") + dir.filePath(QStringLiteral("danfe.prn"));

    std::printf("%-6s %14s %10s %10s %9s %9s %9s %11s\n", "items", "finish->DANFE", "p90",
                "answered", "read", "build", "sign", "build+sign");
    for (int n : {1, 20, 100}) {
        std::vector<double> total, resposta, leitura, montagem, assinatura;
        for (int run = 0; run < 12; ++run) {
            const int pedido = vendaPaga(n);
            QElapsedTimer t;
            t.start();
            TNFCeController c;
            const TNFCeController::Resultado r = c.Emitir(pedido, {});
            if (r.situacao != TNFCeController::Resultado::Situacao::Autorizada)
                qFatal("note not authorised: %s", qPrintable(r.mensagem));
            ImprimirDocumento(nfce::danfeLinhas(r.xml), true); // returns after the last byte
            if (run < 2)
                continue; // warm-up (certificate read, schema compiled, TLS session)
            total.push_back(double(t.nsecsElapsed()) / 1e6);
            resposta.push_back(double(c.tempos.total) / 1e3);
            leitura.push_back(double(c.tempos.leitura) / 1e3);
            montagem.push_back(double(c.tempos.montagem) / 1e3);
            assinatura.push_back(double(c.tempos.assinatura) / 1e3);
        }
        std::vector<double> ms;
        for (size_t i = 0; i < montagem.size(); ++i)
            ms.push_back(montagem[i] + assinatura[i]);
        std::printf("%-6d %11.1f ms %7.1f ms %7.1f ms %6.2f ms %6.2f ms %6.2f ms %8.2f ms (%.0f %%)\n",
                    n, mediana(total), p90(total), mediana(resposta), mediana(leitura),
                    mediana(montagem), mediana(assinatura), mediana(ms),
                    100.0 * mediana(ms) / mediana(total));
    }

    // Building and signing alone for the last 100-item sale (the note read once): wall clock and
    // this thread's CPU time, which a busy machine does not inflate.
    {
        TNFCeModel model;
        model.CodEmpresa = shop.empresa;
        model.CodCnpj = shop.cnpj;
        const int nota = db.adminValue(QStringLiteral("SELECT MAX(NotaID) FROM nfce")).toInt();
        const nfce::Nota n = model.ConsultaVenda(nota);
        const nfce::Certificado certificado = nfce::Certificado::carregar(cert.pfx, cert.senha);
        std::vector<double> parede, cpu;
        for (int run = 0; run < 30; ++run) {
            QElapsedTimer t;
            t.start();
            const double c0 = cpuMs();
            nfce::NotaMontada m = nfce::montarNFCe(n);
            nfce::acrescentarQrCode(m.doc.get(), nfce::urlQrCode(QStringLiteral("https://x/qrcode"),
                                                    nfce::parametrosQrCode(m.chave, 2, 1, csc)),
                                    QStringLiteral("https://x/consulta"));
            nfce::assinar(m.doc.get(), certificado);
            const QByteArray xml = nfce::serializar(m.doc.get());
            cpu.push_back(cpuMs() - c0);
            parede.push_back(double(t.nsecsElapsed()) / 1e6);
            if (xml.isEmpty())
                qFatal("empty note");
        }
        std::printf("build+sign, %d items, no server calls: median %.2f ms wall, %.2f ms CPU "
                    "(target < 20 ms)\n",
                    int(n.itens.size()), mediana(parede), mediana(cpu));
    }
    return 0;
}
