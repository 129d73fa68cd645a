// The IBPT table of approximate taxes (Lei 12.741/2012) end to end: imported from a real-shaped
// Latin-1 file (with an exception row and services' rows) through tilvar-admin and through the
// manager's window; a new version replaces the table whole, and a refused or failed import leaves
// the previous one whole (a bad row named by its line, another state's file, a failure in the
// middle of the server's writes); the note's vTotTrib per item and in total by NCM, exception and
// origin (0-8), an NCM outside the table taking the product's own percentage; the DANFE's line
// read from the printed bytes; a table past its validity told to the manager at login.
#include "app/U_Principal.h"
#include "controllers/UIbptController.h"
#include "controllers/UPedidoVendaController.h"
#include "data/DataModule.h"
#include "data/DbError.h"
#include "fiscal/MontadorNFCe.h"
#include "fiscal/Xml.h"
#include "models/U_NFCeModel.h"
#include "platform/PosPrinterDecoder.h"
#include "platform/ScriptedDialogs.h"
#include "pos/UPedido.h"
#include "registries/UIbpt.h"
#include "support/CaixaSimulada.h"
#include "support/FerramentaAdmin.h"
#include "support/LojaFiscal.h"
#include "support/StandardShop.h"
#include "support/TestDatabase.h"

#include <QAccessible>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

const QString kFixture =
    QStringLiteral(TILVAR_SOURCE_DIR "/tests/fiscal/ibpt/TabelaIBPTaxSP26.1.L.csv");
const QString kCabecalho = QStringLiteral(
    "codigo;ex;tipo;descricao;nacionalfederal;importadosfederal;estadual;municipal;vigenciainicio;"
    "vigenciafim;chave;versao;fonte");
const QString kBala = QStringLiteral("7891000100103"); // 2,50
const QString kVencida = QStringLiteral("A tabela IBPT em uso (SP, versão 26.1.L) venceu em "
                                        "31/08/2026. Importe a tabela atual em Cadastros > "
                                        "Tabela IBPT.");

QString valor(const QString& sql) {
    return LojaFiscal::valor(sql);
}

QString empresa() {
    return QString::number(StandardShop::instance().empresa);
}

// Products by description (their barcodes live with their packagings).
const QString kOndeBala = QStringLiteral("Descricao = 'BALA DE GOMA'");
const QString kOndeSuco = QStringLiteral("Descricao = 'SUCO DE UVA 1L'");
const QString kOndeBiscoito = QStringLiteral("Descricao = 'BISCOITO RECHEADO'");

// The table in use as one text: version, rows counted by the header and in fact, and the sum of
// every rate (so any row changed, added or lost shows).
QString estado() {
    return valor(QStringLiteral(
                     "SELECT CONCAT_WS('|', t.Versao, t.Linhas, COUNT(a.Codigo), "
                     "SUM(a.Nacional + a.Importado + a.Estadual + a.Municipal)) FROM ibpt_tabela t "
                     "LEFT JOIN ibpt_aliquota a ON a.CodEmpresa = t.CodEmpresa WHERE t.CodEmpresa = %1 "
                     "GROUP BY t.CodEmpresa")
                     .arg(empresa()));
}

// "codigo;ex;0;descricao;nacional;importado;estadual;0.00;inicio;fim;K;versao;IBPT".
QString linha(const QString& codigo, const QString& nacional, const QString& estadual,
              const QDate& inicio, const QDate& fim, const QString& versao) {
    return QStringLiteral("%1;;0;\"Produto ç\";%2;%2;%3;0.00;%4;%5;9F0E1D;%6;IBPT")
        .arg(codigo, nacional, estadual, inicio.toString(QStringLiteral("dd/MM/yyyy")),
             fim.toString(QStringLiteral("dd/MM/yyyy")), versao);
}

} // namespace

class TestIbpt : public QObject {
    Q_OBJECT
    std::unique_ptr<TDM> dm;
    LojaFiscal loja;
    QString config;
    QString captura;

    QString gravar(const QString& nome, const QStringList& linhas) {
        const QString caminho = loja.dir.filePath(nome);
        QFile f(caminho);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write((QStringList{kCabecalho} + linhas).join(QStringLiteral("\r\n")).toLatin1());
        return caminho;
    }

    ExecucaoAdmin importar(const QString& arquivo) {
        return rodarAdmin(QStringLiteral(TILVAR_ADMIN_BIN), config,
                          {"ibpt", "importar", "--empresa", empresa(), "--arquivo", arquivo});
    }

    // A finished sale of the items (barcode, quantity), paid in cash, and its note as the builder
    // makes it from the server's read.
    nfce::NotaMontada nota(const QList<QPair<QString, int>>& itens) {
        const StandardShop& shop = StandardShop::instance();
        TPedidoVendaController c;
        auto& m = c.PedidoVendaModel();
        m.Vendedor = shop.operadorId;
        m.Caixa = shop.caixaId;
        if (!c.Inserir() || !c.ConsultaPedidos() || !DM->CdsPedidoVenda.last())
            throw std::runtime_error("sale start failed");
        const int pedido = DM->CdsPedidoVenda.field(QStringLiteral("Codigo")).asInteger();
        Currency total;
        for (const auto& [barras, quantidade] : itens) {
            TPedidoVendaController r;
            r.PedidoVendaModel().CodBarras = barras;
            if (!r.ConsultaProdutoVenda())
                throw std::runtime_error("barcode not found");
            CaixaSimulada::preencherItem(r.PedidoVendaModel(), pedido, quantidade);
            total += r.PedidoVendaModel().Total;
            if (!r.InserirItem())
                throw std::runtime_error("ring-up failed");
        }
        m.CodPedido = pedido;
        m.TotalPedido = total.toDouble();
        m.Dinheiro = total;
        if (!c.Alterar())
            throw std::runtime_error("payment failed");
        TNFCeModel n;
        n.CodEmpresa = shop.empresa;
        n.CodCnpj = shop.cnpj;
        TNFCeModel::Reserva reserva;
        if (!n.Reservar(pedido, QStringLiteral("12345678"), QString(), &reserva))
            throw std::runtime_error("no note");
        return nfce::montarNFCe(n.ConsultaVenda(reserva.nota));
    }

private slots:
    void initTestCase() {
        const StandardShop& shop = StandardShop::instance();
        dm = shop.makeDataModule();
        QString erro;
        QVERIFY2(loja.preparar(10, &erro), qPrintable(erro));
        QVERIFY(shop.abrirCaixaDoOperador(*dm));
        config = configAdmin(loja.dir.path());
        QVERIFY(!config.isEmpty());
        captura = loja.dir.filePath(QStringLiteral("impressora.bin"));
        TestDatabase& db = TestDatabase::instance();
        db.adminExec(QStringLiteral("UPDATE produto SET ncm = '22029900' WHERE ") + kOndeSuco);
        db.createProduct(shop.empresa, QStringLiteral("BALA DE GOMA"), 2.5, 0, kBala);
        db.adminExec(QStringLiteral("UPDATE produto SET ncm = '19052090', cfop = 5102, csosn = '102', "
                                    "PISCST = 99, COFINSCST = 99, ImpFederal = 4.2 WHERE ") + kOndeBala);
    }

    // The technician's command: the state's file read as Latin-1, every row stored as the file
    // says, the exception row beside its NCM's; a table already past its validity is said so.
    void importaPeloAdmin() {
        const ExecucaoAdmin r = importar(kFixture);
        QVERIFY2(r.codigo == 0, qPrintable(r.erros));
        QCOMPARE(r.saida, QStringLiteral("SP 26.1.L: 7 linhas, vigência 20/06/2026 a 31/08/2026"));
        QCOMPARE(r.erros.trimmed(), QStringLiteral("tilvar-admin: aviso: a tabela venceu em 31/08/2026"));
        QCOMPARE(valor(QStringLiteral("SELECT CONCAT_WS('|', UF, Versao, Chave, Fonte, VigenciaInicio, "
                                      "VigenciaFim, Linhas) FROM ibpt_tabela WHERE CodEmpresa = %1")
                           .arg(empresa())),
                 QStringLiteral("SP|26.1.L|5C9E1A|IBPT/empresometro.com.br|2026-06-20|2026-08-31|7"));
        const QString aliquotas = QStringLiteral(
            "SELECT CONCAT_WS('|', Tipo, Nacional, Importado, Estadual, Municipal) FROM ibpt_aliquota "
            "WHERE CodEmpresa = %1 AND Codigo = '%2' AND Ex = '%3'");
        QCOMPARE(valor(aliquotas.arg(empresa(), "39269090", "")),
                 QStringLiteral("0|13.4500|24.7700|18.0000|0.0000"));
        QCOMPARE(valor(aliquotas.arg(empresa(), "39269090", "01")),
                 QStringLiteral("0|9.1000|15.3000|12.0000|0.0000"));
        QCOMPARE(valor(aliquotas.arg(empresa(), "0101", "")), QStringLiteral("2|13.4500|13.4500|0.0000|2.0000"));
        QCOMPARE(estado(), QStringLiteral("26.1.L|7|7|271.0500"));
    }

    // A new version replaces the table whole; a file refused (a bad row, another state) or an
    // import failing midway on the server leaves the table in use exactly as it was.
    void reimportacaoAtomica() {
        const QDate hoje = QDate::currentDate();
        const QString nova = gravar(QStringLiteral("TabelaIBPTaxSP26.2.A.csv"),
                                    {linha("19052090", "8.00", "18.00", hoje.addDays(-10), hoje.addDays(60), "26.2.A"),
                                     linha("22029900", "15.00", "25.00", hoje.addDays(-10), hoje.addDays(60), "26.2.A")});
        ExecucaoAdmin r = importar(nova);
        QVERIFY2(r.codigo == 0, qPrintable(r.erros));
        QVERIFY2(r.erros.isEmpty(), qPrintable(r.erros)); // in force: no notice
        QCOMPARE(estado(), QStringLiteral("26.2.A|2|2|89.0000"));
        QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM ibpt_aliquota WHERE Codigo = '39269090'")),
                 QStringLiteral("0"));
        const QString emUso = estado();

        const QString ruim = gravar(QStringLiteral("TabelaIBPTaxSP27.1.A.csv"),
                                    {linha("19052090", "9.00", "18.00", hoje, hoje.addDays(60), "27.1.A"),
                                     linha("22029900", "9.00", "1.800,00", hoje, hoje.addDays(60), "27.1.A")});
        r = importar(ruim);
        QCOMPARE(r.codigo, 1);
        QCOMPARE(r.erros.trimmed(),
                 QStringLiteral("tilvar-admin: Linha 3: alíquota estadual \"1.800,00\" inválida (0 a 100)."));
        QCOMPARE(estado(), emUso);

        r = importar(loja.dir.filePath(QStringLiteral("nao-existe.csv")));
        QCOMPARE(r.codigo, 1);
        QCOMPARE(r.erros.trimmed(), QStringLiteral("tilvar-admin: Não foi possível ler o arquivo %1.")
                                        .arg(loja.dir.filePath(QStringLiteral("nao-existe.csv"))));
        r = rodarAdmin(QStringLiteral(TILVAR_ADMIN_BIN), config,
                       {"ibpt", "importar", "--empresa", "99", "--arquivo", kFixture});
        QCOMPARE(r.codigo, 1);
        QCOMPARE(r.erros.trimmed(), QStringLiteral("tilvar-admin: Defina os dados fiscais da empresa (UF) "
                                                   "antes de importar a tabela IBPT."));
        QCOMPARE(estado(), emUso);

        const QString rj = gravar(QStringLiteral("TabelaIBPTaxRJ27.1.A.csv"),
                                  {linha("19052090", "9.00", "20.00", hoje, hoje.addDays(60), "27.1.A")});
        r = importar(rj);
        QCOMPARE(r.codigo, 1);
        QCOMPARE(r.erros.trimmed(), QStringLiteral("tilvar-admin: A tabela IBPT é de RJ; a empresa é de SP."));
        QCOMPARE(estado(), emUso);

        // Rows the server takes one by one until the last repeats a code: the rows already
        // written and the new header go back with the rest.
        bool recusada = false;
        try {
            TestDatabase::instance().adminExec(
                QStringLiteral("CALL adm_ImportarIbpt(%1, 'SP', '27.2.B', 'K', 'IBPT', '2026-12-01', "
                               "'2027-02-28', '[[2,\"19052090\",\"\",0,\"1\",\"1\",\"1\",\"0\"],"
                               "[3,\"04069000\",\"\",0,\"2\",\"2\",\"2\",\"0\"],"
                               "[4,\"19052090\",\"\",0,\"3\",\"3\",\"3\",\"0\"]]')")
                    .arg(empresa()));
        } catch (const DbError& e) {
            recusada = true;
            QCOMPARE(e.message(), QStringLiteral("A tabela IBPT repete um código com a mesma exceção."));
        }
        QVERIFY(recusada);
        QCOMPARE(estado(), emUso);
    }

    // The manager's window: the table in use, a bad file refused with its line and nothing
    // changed, the state's file chosen and imported, the outcome told.
    void importaPelaJanela() {
        const StandardShop& shop = StandardShop::instance();
        shop.loginAsManager(*dm);
        ScriptedDialogs dlg;
        TFrmIbpt w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Tabela IBPT"));
        QVERIFY2(w.LblSituacao->text().startsWith(QStringLiteral("Tabela em uso: SP, versão 26.2.A, vigência ")),
                 qPrintable(w.LblSituacao->text()));
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w.EdtArquivo);
        QCOMPARE(a->text(QAccessible::Name), QStringLiteral("Arquivo"));
        const QString emUso = estado();

        w.EdtArquivo->setText(gravar(QStringLiteral("ruim.csv"),
                                     {linha("19052090", "8.00", "18.00", QDate(2026, 6, 20), QDate(2026, 8, 31), "26.1.L"),
                                      linha("1905", "8.00", "18.00", QDate(2026, 6, 20), QDate(2026, 8, 31), "26.1.L")}));
        w.BtnImportar->click();
        QCOMPARE(dlg.lastText(), QStringLiteral("A tabela não foi importada:\nLinha 3: código \"1905\" "
                                                "inválido (NCM de 8 dígitos)."));
        QCOMPARE(estado(), emUso);

        dlg.clear();
        dlg.queueOpenFile(kFixture);
        w.BtnProcurar->click();
        QCOMPARE(w.EdtArquivo->text(), kFixture);
        w.BtnImportar->click();
        QCOMPARE(dlg.messages().size(), 1);
        QCOMPARE(dlg.lastText(), QStringLiteral("Tabela IBPT importada: SP, versão 26.1.L, vigência "
                                                "20/06/2026 a 31/08/2026, 7 linhas.\n") + kVencida);
        QCOMPARE(dlg.lastMessage()->icon, Dialogs::Icon::Warning);
        QCOMPARE(estado(), QStringLiteral("26.1.L|7|7|271.0500"));
        QVERIFY(w.LblSituacao->text().endsWith(kVencida));
        if (!qEnvironmentVariableIsEmpty("TILVAR_GUARDAR_TELAS"))
            w.grab().save(QDir::temp().filePath(QStringLiteral("tilvar-ibpt.png")));

        // The server refuses a cashier whatever the window does.
        shop.loginAsCashier(*dm);
        TIbptModel m;
        m.CodEmpresa = shop.empresa;
        m.CodCnpj = shop.cnpj;
        QVERIFY_THROWS_EXCEPTION(DbError, m.Importar(ibpt::lerArquivo(kFixture)));
        QCOMPARE(estado(), QStringLiteral("26.1.L|7|7|271.0500"));
    }

    // vTotTrib of a sale of the candy (2,50) as the note carries it, from the table by NCM and
    // exception with the federal rate by origin, else the product's own 4.2 %. Four candies are
    // 10,00: 7.85 % of it is 0.785, a half cent that rounds up.
    void tributosDaNota_data() {
        QTest::addColumn<QString>("ncm");
        QTest::addColumn<QString>("ex");
        QTest::addColumn<int>("origem");
        QTest::addColumn<int>("quantidade");
        QTest::addColumn<QString>("esperado"); // vTotTrib|federal|estadual|municipal|fonte
        // 19052090: national 7.85, imported 11.20, state 18.00.
        for (int o = 0; o <= 8; ++o) {
            const bool imp = o == 1 || o == 2 || o == 6 || o == 7;
            QTest::addRow("origin %d, %s", o, imp ? "imported rate" : "national rate")
                << "19052090" << "" << o << 4
                << (imp ? "2.92|1,12|1,80|0,00|IBPT" : "2.59|0,79|1,80|0,00|IBPT");
        }
        QTest::newRow("three: 0.58875 and 1.35") << "19052090" << "" << 0 << 3 << "1.94|0,59|1,35|0,00|IBPT";
        // 39269090: national 13.45, imported 24.77, state 18.00; exception 01: 9.10, 15.30, 12.00.
        QTest::newRow("exception 01 of its NCM") << "39269090" << "01" << 0 << 4 << "2.11|0,91|1,20|0,00|IBPT";
        QTest::newRow("exception 01, imported") << "39269090" << "01" << 6 << 4 << "2.73|1,53|1,20|0,00|IBPT";
        QTest::newRow("the NCM's own row, imported") << "39269090" << "" << 2 << 4 << "4.28|2,48|1,80|0,00|IBPT";
        QTest::newRow("exception not in the table: the product's percentage")
            << "39269090" << "02" << 0 << 4 << "0.42|0,42|0,00|0,00|";
        QTest::newRow("NCM not in the table: the product's percentage")
            << "21069090" << "" << 1 << 4 << "0.42|0,42|0,00|0,00|";
    }
    void tributosDaNota() {
        QFETCH(QString, ncm);
        QFETCH(QString, ex);
        QFETCH(int, origem);
        QFETCH(int, quantidade);
        QFETCH(QString, esperado);
        TestDatabase::instance().adminExec(
            QStringLiteral("UPDATE produto SET ncm = '%1', ExTipi = '%2', Origem = %3 WHERE ")
                .arg(ncm, ex)
                .arg(origem) + kOndeBala);
        StandardShop::instance().loginAsCashier(*dm);
        nfce::NotaMontada n;
        try {
            n = nota({{kBala, quantidade}});
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        xmlNode* raiz = xmlDocGetRootElement(n.doc.get());
        const QString cpl = nfce::texto(raiz, "infCpl");
        const QStringList e = esperado.split(QLatin1Char('|'));
        QCOMPARE(nfce::texto(nfce::achar(raiz, "imposto"), "vTotTrib"), e[0]);
        QCOMPARE(nfce::texto(nfce::achar(raiz, "ICMSTot"), "vTotTrib"), e[0]);
        QCOMPARE(cpl, QStringLiteral("Tributos Totais Incidentes (Lei Federal 12.741/2012): Federal R$ %1 "
                                     "Estadual R$ %2 Municipal R$ %3")
                              .arg(e[1], e[2], e[3]) +
                          (e[4].isEmpty() ? QString() : QStringLiteral(" Fonte: IBPT")));
    }

    // Three items: each its own vTotTrib, the total their sum, infCpl the sums by sphere.
    void totalDaNota() {
        TestDatabase& db = TestDatabase::instance();
        db.adminExec(QStringLiteral("UPDATE produto SET ncm = '19052090', ExTipi = '', Origem = 0 WHERE ") +
                     kOndeBala);
        db.adminExec(QStringLiteral("UPDATE produto SET Origem = 1 WHERE ") + kOndeSuco);
        db.adminExec(QStringLiteral("UPDATE produto SET ncm = '21069090' WHERE ") + kOndeBiscoito);
        StandardShop::instance().loginAsCashier(*dm);
        // 10,00 national: 0.79 + 1.80; 6,50 imported (20.15, 25.00): 1.31 + 1.63; 4,00 at 4.2 %: 0.17.
        nfce::NotaMontada n;
        try {
            n = nota({{kBala, 4}, {LojaFiscal::kSuco, 1}, {LojaFiscal::kBiscoito, 1}});
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        xmlNode* raiz = xmlDocGetRootElement(n.doc.get());
        QStringList itens;
        for (xmlNode* d = nfce::achar(raiz, "det"); d; d = d->next)
            if (d->type == XML_ELEMENT_NODE && !qstrcmp(reinterpret_cast<const char*>(d->name), "det"))
                itens << nfce::texto(d, "vTotTrib");
        QCOMPARE(itens, QStringList({"2.59", "2.94", "0.17"}));
        QCOMPARE(nfce::texto(nfce::achar(raiz, "ICMSTot"), "vTotTrib"), QStringLiteral("5.70"));
        QCOMPARE(n.tributos, Currency::fromDecimalText(QStringLiteral("5.70")));
        QCOMPARE(nfce::texto(raiz, "infCpl"),
                 QStringLiteral("Tributos Totais Incidentes (Lei Federal 12.741/2012): Federal R$ 2,27 "
                                "Estadual R$ 3,43 Municipal R$ 0,00 Fonte: IBPT"));
        db.adminExec(QStringLiteral("UPDATE produto SET ncm = '19052090', Origem = 0"));
    }

    // At the till: the authorised note's DANFE prints the line with the three spheres and the
    // source (biscuit 4,00: 0.31 + 0.72; juice 6,50: 0.92 + 1.63).
    void linhaDoDanfe() {
        appConfig().impressora = AppConfig::Impressora{};
        appConfig().impressora.porta = QStringLiteral("file:") + captura;
        appConfig().impressora.tempoLimite = 2;
        QFile::remove(captura);
        TestDatabase::instance().adminExec(QStringLiteral("UPDATE produto SET ncm = '22029900' WHERE ") +
                                           kOndeSuco);
        StandardShop::instance().loginAsCashier(*dm);
        ScriptedDialogs dlg;
        auto frm = std::make_unique<TFrmPedido>();
        FrmPedido = frm.get();
        frm->show();
        const int pedido = venderNoCaixa(frm.get(), dlg, {LojaFiscal::kBiscoito, LojaFiscal::kSuco});
        FrmPedido = nullptr;
        QVERIFY2(pedido > 0, qPrintable(dlg.describe()));
        QCOMPARE(valor(QStringLiteral("SELECT Estatus FROM nfce WHERE CodPedido = %1").arg(pedido)),
                 QStringLiteral("autorizada"));
        QFile f(captura);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<DecodedPrint> docs = PosPrinterDecoder::decodeDocuments(f.readAll());
        QVERIFY(!docs.isEmpty());
        QStringList linhas;
        for (const QString& l : docs.last().lines)
            linhas << l.trimmed();
        const QString texto = linhas.join(QLatin1Char(' '));
        if (!qEnvironmentVariableIsEmpty("TILVAR_GUARDAR_TELAS")) {
            QFile t(QDir::temp().filePath(QStringLiteral("tilvar-ibpt-danfe.txt")));
            if (t.open(QIODevice::WriteOnly))
                t.write(docs.last().lines.join(QLatin1Char('\n')).toUtf8());
        }
        QVERIFY2(texto.contains(QStringLiteral("Tributos Totais Incidentes (Lei Federal 12.741/2012): "
                                               "Federal R$ 1,23 Estadual R$ 2,35 Municipal R$ 0,00 "
                                               "Fonte: IBPT")),
                 qPrintable(docs.last().lines.join(QLatin1Char('\n'))));
        for (const QString& l : docs.last().lines)
            if (l.contains(QStringLiteral("Tributos Totais")) || l.contains(QStringLiteral("R$ 1,23")) ||
                l.contains(QStringLiteral("Fonte: IBPT")))
                QVERIFY2(l.size() <= 48, qPrintable(l)); // the tax line wrapped to the paper
    }

    // The company moved to another state: its old state's table is no longer used (the
    // product's own percentage again) and the manager is told why.
    void tabelaDeOutraUF() {
        TestDatabase& db = TestDatabase::instance();
        db.adminExec(QStringLiteral("UPDATE produto SET ncm = '19052090', ExTipi = '', Origem = 0 WHERE ") +
                     kOndeBala);
        db.adminExec(QStringLiteral("UPDATE empresa_fiscal SET UF = 'RJ'"));
        StandardShop::instance().loginAsCashier(*dm);
        nfce::NotaMontada n;
        try {
            n = nota({{kBala, 4}});
        } catch (const std::exception& e) {
            db.adminExec(QStringLiteral("UPDATE empresa_fiscal SET UF = 'SP'"));
            QFAIL(e.what());
        }
        StandardShop::instance().loginAsManager(*dm);
        TIbptModel::Situacao s;
        const bool lida = TIbptController().Consultar(&s);
        db.adminExec(QStringLiteral("UPDATE empresa_fiscal SET UF = 'SP'"));
        xmlNode* raiz = xmlDocGetRootElement(n.doc.get());
        QCOMPARE(nfce::texto(nfce::achar(raiz, "ICMSTot"), "vTotTrib"), QStringLiteral("0.42"));
        QVERIFY(lida);
        QCOMPARE(TIbptController::Aviso(s, QDate(2026, 8, 1)),
                 QStringLiteral("A tabela IBPT em uso é de SP, que não é mais a UF da empresa: as notas "
                                "usam o percentual de cada produto até que a tabela do estado da "
                                "empresa seja importada."));
    }

    // At a manager's login: the table past its validity is told, once the main window shows; a
    // table in force says nothing, and a cashier never hears of it.
    void avisoAoGerente() {
        const StandardShop& shop = StandardShop::instance();
        const auto abrir = [](ScriptedDialogs& dlg) {
            TFrmPrincipal w;
            w.show();
            QTest::qWait(50);
            w.close();
            QStringList textos;
            for (const auto& m : dlg.messages())
                textos << m.text;
            return textos;
        };
        shop.loginAsManager(*dm);
        {
            ScriptedDialogs dlg;
            QCOMPARE(abrir(dlg), QStringList{kVencida});
            QCOMPARE(dlg.lastMessage()->icon, Dialogs::Icon::Warning);
        }
        shop.loginAsCashier(*dm);
        {
            ScriptedDialogs dlg;
            QCOMPARE(abrir(dlg), QStringList());
        }
        TestDatabase::instance().adminExec(
            QStringLiteral("UPDATE ibpt_tabela SET VigenciaFim = CURDATE() + INTERVAL 30 DAY"));
        shop.loginAsManager(*dm);
        {
            ScriptedDialogs dlg;
            QCOMPARE(abrir(dlg), QStringList());
        }
    }
};

QTEST_MAIN(TestIbpt)
#include "test_ibpt.moc"
