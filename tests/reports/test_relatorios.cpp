// The five management reports after a real day at the till of the test shop (cash with change,
// debit, Pix, a split payment, a cancelled sale, a withdrawal and the closing): the rows each
// report loads, the figures of the PDF read back with pdftotext, the workbook and the CSV file
// exported from the preview, and the windows' refusals. Every report is opened from its window
// or the main window's entry, as a manager would.
#include "Arquivos.h"

#include "app/U_Principal.h"
#include "controllers/UCaixaController.h"
#include "controllers/UPedidoVendaController.h"
#include "controllers/UProdutoController.h"
#include "controllers/USangriaController.h"
#include "data/Call.h"
#include "platform/CodePage.h"
#include "platform/DateEdit.h"
#include "platform/Regional.h"
#include "platform/ReportPreview.h"
#include "platform/ScriptedDialogs.h"
#include "reports/URelAbc.h"
#include "reports/URelCancelados.h"
#include "reports/URelFechamento.h"
#include "reports/URelVendas.h"
#include "support/Modais.h"
#include "support/StandardShop.h"
#include "support/TestDatabase.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

const QString kRefri = QStringLiteral("7894900011517");    // box of 12 cans at 2,50
const QString kBiscoito = QStringLiteral("7891000053508"); // 4,00
const QString kArroz = QStringLiteral("7896006711155");    // 25,00 (cost 20,00)

struct Item {
    int produto;
    QString barras;
    int quantidade; // base units
    double unitario;
};
struct Pagamento {
    double dinheiro = 0, debito = 0, pix = 0, troco = 0;
};

// What a preview exported: the PDF's text, the workbook, the CSV bytes.
struct Exportados {
    int paginas = 0;
    QStringList pdf;
    Planilha xlsx;
    QByteArray csv;
};

bool temLinha(const QStringList& linhas, const QString& texto) {
    for (const QString& l : linhas)
        if (l.contains(texto))
            return true;
    return false;
}

QString hoje() {
    return QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

class TestRelatorios : public QObject {
    Q_OBJECT
    std::unique_ptr<TDM> dm;
    ScriptedDialogs dlg;
    QTemporaryDir dir;
    int refri = 0, biscoito = 0, arroz = 0;
    QList<int> pedidos;
    int cancelada = 0;

    int novaVenda() {
        const StandardShop& shop = StandardShop::instance();
        TPedidoVendaController v;
        v.PedidoVendaModel().Vendedor = shop.operadorId;
        v.PedidoVendaModel().Caixa = shop.caixaId;
        if (!v.Inserir() || !v.ConsultaPedidos() || !DM->CdsPedidoVenda.last())
            return 0;
        return DM->CdsPedidoVenda.field(QStringLiteral("Codigo")).asInteger();
    }

    bool itens(int pedido, const QList<Item>& lista, double* total) {
        for (const Item& it : lista) {
            TPedidoVendaController c;
            TPedidoVendaModel& m = c.PedidoVendaModel();
            m.CodPedido = pedido;
            m.Produto = it.produto;
            m.Quantidade = it.quantidade;
            m.QuantTela = it.barras == kRefri ? it.quantidade / 12 : it.quantidade; // boxes or units
            m.ValorUnitario = Currency::fromDouble(it.unitario);
            m.Total = Currency::fromDouble(it.unitario * it.quantidade);
            m.CodBarras = it.barras;
            if (!c.InserirItem())
                return false;
            *total += it.unitario * it.quantidade;
        }
        return true;
    }

    // A paid sale, written off the stock as the till does.
    int vender(const QList<Item>& lista, const Pagamento& p) {
        const int pedido = novaVenda();
        double total = 0;
        if (!pedido || !itens(pedido, lista, &total))
            return 0;
        TPedidoVendaController f;
        TPedidoVendaModel& m = f.PedidoVendaModel();
        m.CodPedido = pedido;
        m.Vendedor = StandardShop::instance().operadorId;
        m.TotalPedido = total;
        m.Dinheiro = Currency::fromDouble(p.dinheiro);
        m.Debito = Currency::fromDouble(p.debito);
        m.Pix = Currency::fromDouble(p.pix);
        m.Troco = Currency::fromDouble(p.troco);
        TPedidoVendaController b;
        b.PedidoVendaModel().CodPedido = pedido;
        return f.Alterar() && b.BaixaEstoque() ? pedido : 0;
    }

    // Goods entry on the manager's own workstation connection.
    void entradaEstoque(const QString& barras, int quantidade) {
        Call(DM->Conn,
             QStringLiteral(
                 "CALL Sp_MovimentoKardex(:b, :q, 1, 'E', 'COMPRA', 'GERENTE', :e, :c, 0)"))
            .setString(QStringLiteral("b"), barras)
            .setInt(QStringLiteral("q"), quantidade)
            .setInt(QStringLiteral("e"), StandardShop::instance().empresa)
            .setString(QStringLiteral("c"), StandardShop::instance().cnpj)
            .exec();
    }

    static void mostrar(QWidget* w) {
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
    }

    // The preview's step: count the pages and export through the toolbar to <base>.pdf/.xlsx/.csv.
    Modais::Passo exportar(const QString& base, Exportados* out) {
        return [this, base, out](QWidget* m) {
            auto* p = qobject_cast<ReportPreview*>(m);
            QVERIFY2(p, "a pré-visualização era esperada");
            out->paginas = p->pageCount();
            if (!dir.autoRemove()) // kept for a look: the preview as the user sees it
                p->grab().save(base + QStringLiteral(".png"));
            dlg.queueSaveFile(base + QStringLiteral(".pdf"));
            dlg.queueSaveFile(base); // no extension: the format's is added
            dlg.queueSaveFile(base + QStringLiteral(".csv"));
            p->BtnPDF->click();
            p->BtnExcel->click();
            p->BtnCSV->click();
            p->reject();
        };
    }

    Exportados lerExportados(const QString& base) {
        Exportados e;
        e.pdf = textoPdf(base + QStringLiteral(".pdf"));
        e.xlsx = lerXlsx(base + QStringLiteral(".xlsx"));
        QFile f(base + QStringLiteral(".csv"));
        if (f.open(QIODevice::ReadOnly))
            e.csv = f.readAll();
        return e;
    }

    // Runs a report window's "Confirmar" and exports its preview.
    Exportados confirmarEExportar(QPushButton* confirmar, const QString& nome) {
        const QString base = dir.filePath(nome);
        Exportados e;
        Modais m({exportar(base, &e)});
        confirmar->click();
        [&] { QCOMPARE(m.pendentes(), 0); }();
        Exportados lidos = lerExportados(base);
        lidos.paginas = e.paginas;
        return lidos;
    }

private slots:
    void initTestCase() {
        const StandardShop& shop = StandardShop::instance();
        TestDatabase& db = TestDatabase::instance();
        // TILVAR_GUARDAR_RELATORIOS keeps the exported files for a look.
        if (qEnvironmentVariableIsSet("TILVAR_GUARDAR_RELATORIOS")) {
            dir.setAutoRemove(false);
            qInfo("relatórios em %s", qPrintable(dir.path()));
        }
        dm = shop.makeDataModule();
        shop.loginAsManager(*dm);
        refri = db.createProduct(shop.empresa, QStringLiteral("REFRIGERANTE LATA 350ML"), 2.5, 0,
                                 kRefri, QStringLiteral("CX"), 12);
        biscoito =
            db.createProduct(shop.empresa, QStringLiteral("BISCOITO RECHEADO"), 4, 0, kBiscoito);
        arroz = db.createProduct(shop.empresa, QStringLiteral("ARROZ TIPO 1 5KG"), 20, 25, kArroz);
        entradaEstoque(kRefri, 100);
        entradaEstoque(kBiscoito, 100);
        entradaEstoque(kArroz, 100);

        TCaixaController abre;
        abre.CaixaModel().CaixaId = shop.caixaId;
        abre.CaixaModel().CodFunc = shop.operadorId;
        abre.CaixaModel().ValorInicial = 150;
        QVERIFY(abre.AbrirCaixa());
        shop.loginAsCashier(*dm); // the cashier sells: the sales are the session's operator's

        // Cash 50,00 for 38,00; debit; Pix; cash and Pix for 55,00.
        pedidos << vender({{refri, kRefri, 12, 2.5}, {biscoito, kBiscoito, 2, 4}}, {50, 0, 0, 12})
                << vender({{arroz, kArroz, 1, 25}}, {0, 25, 0, 0})
                << vender({{biscoito, kBiscoito, 1, 4}}, {0, 0, 4, 0})
                << vender({{refri, kRefri, 12, 2.5}, {arroz, kArroz, 1, 25}}, {20, 0, 35, 0});
        QVERIFY(!pedidos.contains(0));
        // A sale the supervisor cancels.
        cancelada = novaVenda();
        double t = 0;
        QVERIFY(itens(cancelada, {{biscoito, kBiscoito, 1, 4}}, &t));
        // The supervisor's login consents to one cancellation; as at the till, the cashier logs
        // in again and cancels (a sale is written by its own register's operator only).
        shop.loginAsManager(*dm);
        shop.loginAsCashier(*dm);
        TPedidoVendaController c;
        c.PedidoVendaModel().CodPedido = cancelada;
        c.PedidoVendaModel().Vendedor = shop.operadorId;
        c.PedidoVendaModel().MotivoCancelamento = QStringLiteral("CLIENTE DESISTIU");
        QVERIFY(c.Excluir());

        shop.loginAsManager(*dm); // and to one withdrawal
        TSangriaController s;
        s.SangriaModel().DataHora = TDateTime::now();
        s.SangriaModel().Valor = 40;
        s.SangriaModel().Motivo = QStringLiteral("BANCO");
        s.SangriaModel().Operador = shop.operadorId;
        s.SangriaModel().Caixa = shop.caixaId;
        QVERIFY(s.inserir());

        // The closing with the amounts counted: cash 70, debit 25, Pix 39, change 12,
        // withdrawal 40.
        TCaixaController fecha;
        TCaixaModel& f = fecha.CaixaModel();
        f.CaixaId = shop.caixaId;
        f.Dinheiro = 70;
        f.Debito = 25;
        f.Pix = 39;
        f.Troco = 12;
        f.Sangria = 40;
        f.ValorFinal = 232;
        QVERIFY(fecha.FecharCaixa());
    }

    void init() { dlg.clear(); }

    // The sales report from the keyboard: period, register, "Confirmar"; one group per sale.
    void vendas() {
        const StandardShop& shop = StandardShop::instance();
        TFrmRelVendas w;
        mostrar(&w);
        QCOMPARE(w.Dtaini->dateText(), hoje());
        QCOMPARE(w.Dtafim->dateText(), hoje());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.Dtaini));
        QTest::keyClick(w.Dtaini, Qt::Key_Return);
        QTest::keyClick(w.Dtafim, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.EdtCaixa));
        QTest::keyClicks(w.EdtCaixa, QStringLiteral("C"));
        QCOMPARE(w.EdtCaixa->currentText(), shop.caixaNome);
        QTest::keyClick(w.EdtCaixa, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.BtnConfirmar));
        if (!dir.autoRemove())
            w.grab().save(dir.filePath(QStringLiteral("janela-vendas.png")));

        const QString base = dir.filePath(QStringLiteral("vendas"));
        Exportados e;
        Modais m({exportar(base, &e)});
        QTest::keyClick(w.BtnConfirmar, Qt::Key_Return);
        QCOMPARE(m.pendentes(), 0);
        QVERIFY2(dlg.messages().isEmpty(), qPrintable(dlg.describe()));
        QCOMPARE(e.paginas, 1);

        // Rows: the items of each sale together, in sale order, with the payment text.
        const ResultSet& r = DM->CdsRelVendas;
        QCOMPARE(r.rowCount(), 6);
        const QList<int> venda{pedidos[0], pedidos[0], pedidos[1],
                               pedidos[2], pedidos[3], pedidos[3]};
        const QStringList pagamentos{"Dinheiro", "Dinheiro", "Debito",
                                     "Pix",      "Diversos", "Diversos"};
        const QList<double> totais{30, 8, 25, 4, 30, 25};
        for (int i = 0; i < r.rowCount(); ++i) {
            auto campo = [&](const char* n) {
                return r.fieldAt(i, r.columnIndex(QLatin1String(n)));
            };
            QCOMPARE(campo("Pedido").asInteger(), venda[i]);
            QCOMPARE(campo("Pagamento").asString(), pagamentos[i]);
            QVERIFY(campo("Pagamento").asString().size() <= 8);
            QCOMPARE(campo("Total").asFloat(), totais[i]);
            QCOMPARE(campo("NomeCaixa").asString(), shop.caixaNome);
            QCOMPARE(campo("Operador").asString(), shop.operadorNome);
        }

        const Exportados x = lerExportados(base);
        QVERIFY2(temLinha(x.pdf, QStringLiteral("RELATÓRIO DE VENDAS")),
                 qPrintable(x.pdf.join('\n')));
        QVERIFY(temLinha(x.pdf, QStringLiteral("Período: %1 à %1").arg(hoje())));
        QVERIFY(temLinha(x.pdf, QStringLiteral("Emissão: %1").arg(hoje())));
        QVERIFY(temLinha(x.pdf, QStringLiteral("Venda: %1 Operador: %2 Caixa: %3 Data da Venda: %4")
                                    .arg(pedidos[0])
                                    .arg(shop.operadorNome, shop.caixaNome, hoje())));
        QVERIFY(temLinha(x.pdf,
                         kRefri + QStringLiteral(" REFRIGERANTE LATA 350ML 2,50 12 0,00 30,00")));
        QVERIFY(temLinha(x.pdf, QStringLiteral("Pagamento: Dinheiro Total 38,00")));
        QVERIFY(temLinha(x.pdf, QStringLiteral("Pagamento: Diversos Total 55,00")));
        QVERIFY(temLinha(x.pdf, QStringLiteral("Total das Vendas 122,00")));
        QCOMPARE(x.pdf.last(), QStringLiteral("1")); // the page number

        // Workbook: a bold header, one row per item, numbers and dates as such.
        QVERIFY(x.xlsx.ok);
        QCOMPARE(x.xlsx.linhas.size(), 7);
        const auto& cab = x.xlsx.linhas[0];
        QCOMPARE(cab.size(), 11);
        QCOMPARE(cab[0].valor, QStringLiteral("Venda"));
        QCOMPARE(cab[5].valor, QStringLiteral("Código"));
        for (const auto& c : cab)
            QVERIFY2(c.negrito && !c.numero, qPrintable(c.valor));
        const auto& l1 = x.xlsx.linhas[1];
        QCOMPARE(l1[0].valor.toInt(), pedidos[0]);
        QVERIFY(l1[0].numero);
        QVERIFY(l1[1].numero && l1[1].formato.startsWith(QStringLiteral("dd/mm/yyyy")));
        QCOMPARE(int(l1[1].valor.toDouble()), int(TDateTime::today().days())); // the serial day
        QCOMPARE(l1[6].valor, QStringLiteral("REFRIGERANTE LATA 350ML"));
        QVERIFY(l1[7].numero);
        QCOMPARE(l1[7].valor.toDouble(), 2.5);
        QCOMPARE(l1[7].formato, QStringLiteral("#,##0.00"));
        QCOMPARE(l1[8].valor.toDouble(), 12.0);
        QCOMPARE(l1[10].valor.toDouble(), 30.0);

        // CSV: Windows-1252, ";" between values, decimal comma, header first.
        const QList<QByteArray> linhas = x.csv.split('\n');
        QCOMPARE(linhas.size(), 8); // 7 lines and the empty rest after the last CR LF
        QCOMPARE(linhas[0], QByteArray("Venda;Data da Venda;Operador;Caixa;Pagamento;C\xF3"
                                       "digo;Produto;Valor;Quantidade;Desconto;Subtotal\r"));
        const QList<QByteArray> v = linhas[1].chopped(1).split(';');
        QCOMPARE(v.size(), 11);
        QCOMPARE(v[0].toInt(), pedidos[0]);
        QVERIFY(v[1].startsWith(hoje().toLatin1() + ' '));
        QCOMPARE(v.mid(2),
                 (QList<QByteArray>{"CAIXA1", "CAIXA 01", "Dinheiro", kRefri.toLatin1(),
                                    "REFRIGERANTE LATA 350ML", "2,50", "12", "0,00", "30,00"}));

        // A period without sales: the report's title and a total of 0,00.
        w.Dtaini->setText(QStringLiteral("01/01/2020"));
        w.Dtafim->setText(QStringLiteral("01/01/2020"));
        const Exportados vazio = confirmarEExportar(w.BtnConfirmar, QStringLiteral("vendas-vazio"));
        QCOMPARE(DM->CdsRelVendas.rowCount(), 0);
        QCOMPARE(vazio.paginas, 1);
        QVERIFY(temLinha(vazio.pdf, QStringLiteral("Período: 01/01/2020 à 01/01/2020")));
        QVERIFY(temLinha(vazio.pdf, QStringLiteral("Total das Vendas 0,00")));
        QCOMPARE(vazio.xlsx.linhas.size(), 1);
    }

    // Refusals: nothing is asked of the server and no preview opens.
    void vendasRecusadas_data() {
        QTest::addColumn<QString>("inicio");
        QTest::addColumn<QString>("fim");
        QTest::addColumn<bool>("escolherCaixa");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("titulo");
        const QString ontem =
            QDate::currentDate().addDays(-1).toString(QStringLiteral("dd/MM/yyyy"));
        QTest::newRow("empty start date") << QString() << hoje() << true << "Data Inválida!"
                                          << "Pedido de Venda";
        QTest::newRow("no such day") << "31/02/2024" << hoje() << true << "Data Inválida!"
                                     << "Pedido de Venda";
        QTest::newRow("end before start") << hoje() << ontem << true << "Período Inválido!"
                                          << "Pedido de Venda";
        QTest::newRow("no register") << hoje() << hoje() << false << "Escolha o Caixa!"
                                     << "TILVAR";
    }

    void vendasRecusadas() {
        QFETCH(QString, inicio);
        QFETCH(QString, fim);
        QFETCH(bool, escolherCaixa);
        QFETCH(QString, mensagem);
        QFETCH(QString, titulo);
        DM->CdsRelVendas.close();
        TFrmRelVendas w;
        mostrar(&w);
        w.Dtaini->setText(inicio);
        w.Dtafim->setText(fim);
        if (escolherCaixa)
            w.EdtCaixa->setCurrentIndex(0);
        Modais m; // any preview fails the test
        w.BtnConfirmar->click();
        QCOMPARE(dlg.calls().size(), 1);
        QCOMPARE(dlg.lastText(), mensagem);
        QCOMPARE(dlg.lastMessage()->caption, titulo);
        QCOMPARE(dlg.lastMessage()->icon, Dialogs::Icon::Warning);
        QVERIFY(!DM->CdsRelVendas.isOpen());
    }

    // Cancelled sales with the reason and who cancelled; a quiet period prints only the headers.
    void cancelados() {
        TFrmRelCancelados w;
        mostrar(&w);
        const Exportados x = confirmarEExportar(w.BtnConfirmar, QStringLiteral("cancelados"));
        QVERIFY2(dlg.messages().isEmpty(), qPrintable(dlg.describe()));
        const ResultSet& r = DM->CdsRelCancelados;
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.field(QStringLiteral("Controle")).asInteger(), cancelada);
        QCOMPARE(r.field(QStringLiteral("MotivoCancelamento")).asString(),
                 QStringLiteral("CLIENTE DESISTIU"));

        QVERIFY(temLinha(x.pdf, QStringLiteral("Relatório de Cancelados")));
        QVERIFY(temLinha(x.pdf, QStringLiteral("N:º Controle Data Operador Caixa Motivo")));
        QVERIFY2(temLinha(x.pdf, QStringLiteral("%1 %2").arg(cancelada).arg(hoje())),
                 qPrintable(x.pdf.join('\n')));
        QVERIFY(temLinha(x.pdf, QStringLiteral("CAIXA1 CAIXA 01 CLIENTE DESISTIU")));
        QCOMPARE(x.xlsx.linhas.size(), 2);
        QCOMPARE(x.xlsx.linhas[1][4].valor, QStringLiteral("CLIENTE DESISTIU"));
        QVERIFY(x.csv.startsWith("N:\xBA Controle;Data;Operador;Caixa;Motivo\r\n"));

        w.Dtaini->setText(QStringLiteral("01/01/2020"));
        w.Dtafim->setText(QStringLiteral("02/01/2020"));
        const Exportados vazio =
            confirmarEExportar(w.BtnConfirmar, QStringLiteral("cancelados-vazio"));
        QCOMPARE(DM->CdsRelCancelados.rowCount(), 0);
        QCOMPARE(vazio.paginas, 1);
        QVERIFY(temLinha(vazio.pdf, QStringLiteral("Período: 01/01/2020 à 02/01/2020")));
        QVERIFY(temLinha(vazio.pdf, QStringLiteral("N:º Controle Data Operador Caixa Motivo")));
        QVERIFY(!temLinha(vazio.pdf, QStringLiteral("CLIENTE DESISTIU")));
        QCOMPARE(vazio.xlsx.linhas.size(), 1);
        QCOMPARE(vazio.csv.count('\n'), 1);
    }

    // The closing: Pix counts in "Total de Entradas"; an open movement has no closing date.
    void fechamento() {
        const StandardShop& shop = StandardShop::instance();
        TFrmRelFechamento w;
        mostrar(&w);
        {
            Modais nenhum; // no preview for either refusal
            w.BtnConfirmar->click();
            QCOMPARE(dlg.lastText(), QStringLiteral("Escolha o Caixa!"));
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.EdtCaixa));
            w.EdtCaixa->setCurrentIndex(w.EdtCaixa->findText(shop.caixaNome));
            w.Dtaini->setText(QStringLiteral("01/01/2020"));
            w.Dtafim->setText(QStringLiteral("02/01/2020"));
            w.BtnConfirmar->click();
            QCOMPARE(dlg.lastText(), QStringLiteral("Verifique a data do Fechamento!"));
            QCOMPARE(dlg.lastMessage()->caption, QStringLiteral("TILVAR"));
            QCOMPARE(dlg.calls().size(), 2);
        }

        // The next day's movement is opened, so today holds a closed and an open movement.
        TCaixaController abre;
        abre.CaixaModel().CaixaId = shop.caixaId;
        abre.CaixaModel().CodFunc = shop.operadorId;
        abre.CaixaModel().ValorInicial = 80;
        QVERIFY(abre.AbrirCaixa());
        dlg.clear();
        w.Dtaini->setText(hoje());
        w.Dtafim->setText(hoje());
        const Exportados x = confirmarEExportar(w.BtnConfirmar, QStringLiteral("fechamento"));
        QVERIFY2(dlg.messages().isEmpty(), qPrintable(dlg.describe()));
        const ResultSet& r = DM->CdsMovimentoCaixa;
        QCOMPARE(r.rowCount(), 2);
        QCOMPARE(r.fieldAt(0, r.columnIndex(QStringLiteral("Entradas"))).asFloat(), 284.0);

        const QString pdf = x.pdf.join(u'\n');
        QVERIFY2(temLinha(x.pdf, QStringLiteral("Relatório de Fechamento de Caixa")),
                 qPrintable(pdf));
        QVERIFY(temLinha(x.pdf, QStringLiteral("Caixa: CAIXA 01")));
        QVERIFY(temLinha(x.pdf, QStringLiteral("Pix 39,00")));
        QVERIFY(temLinha(x.pdf, QStringLiteral("Total de Entradas 284,00")));
        // The running sum of every means, Pix included: 284,00, then 364,00 with the new opening.
        QVERIFY(temLinha(x.pdf, QStringLiteral("Entradas acumuladas no período 284,00")));
        QVERIFY(temLinha(x.pdf, QStringLiteral("Entradas acumuladas no período 364,00")));
        QVERIFY(temLinha(x.pdf, QStringLiteral("Total de Saídas 52,00")));
        QVERIFY(temLinha(x.pdf, QStringLiteral("Total Fechamento 232,00")));
        QVERIFY(temLinha(x.pdf, QStringLiteral("Abertura: %1").arg(hoje())));
        QVERIFY2(x.pdf.contains(QStringLiteral("Fechamento:")), qPrintable(pdf)); // still open
        QCOMPARE(x.xlsx.linhas.size(), 3);
        QCOMPARE(x.xlsx.linhas[1][10].valor.toDouble(), 284.0);
        QCOMPARE(x.xlsx.linhas[2][2].valor, QString()); // no closing date
        const QList<QByteArray> csv = x.csv.split('\n');
        QVERIFY(csv[1].contains(
            ";150,00;70,00;39,00;25,00;0,00;0,00;0,00;284,00;40,00;12,00;52,00;232,00\r"));
        QVERIFY(csv[2].startsWith("CAIXA 01;" + hoje().toLatin1()));
        QVERIFY(csv[2].contains(";;80,00;")); // empty closing date, then the opening amount

        TCaixaController fecha;
        fecha.CaixaModel().CaixaId = shop.caixaId;
        QVERIFY(fecha.FecharCaixa());
    }

    // The ABC ranking: quantities in base units, classes by the running share, the chart.
    void curvaAbc() {
        TFrmRelAbc w;
        mostrar(&w);
        const Exportados x = confirmarEExportar(w.BtnConfirmar, QStringLiteral("abc"));
        QVERIFY2(dlg.messages().isEmpty(), qPrintable(dlg.describe()));
        const ResultSet& r = DM->CdsRelCurvaABC;
        QCOMPARE(r.rowCount(), 3);
        const QStringList nomes{"REFRIGERANTE LATA 350ML", "BISCOITO RECHEADO", "ARROZ TIPO 1 5KG"};
        const QList<double> qtd{24, 3, 2};
        const QStringList classes{"A", "B", "B"}; // 82,8 %; then 93,1 %; the last starts below 95 %
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(r.fieldAt(i, r.columnIndex("Descricao")).asString(), nomes[i]);
            QCOMPARE(r.fieldAt(i, r.columnIndex("TotalQuantidade")).asFloat(), qtd[i]);
            QCOMPARE(r.fieldAt(i, r.columnIndex("Classe")).asString(), classes[i]);
            QCOMPARE(r.fieldAt(i, r.columnIndex("SomaQuantidade")).asFloat(), 29.0);
        }
        QVERIFY(temLinha(x.pdf, QStringLiteral("Relatório Curva ABC")));
        QVERIFY(temLinha(x.pdf, QStringLiteral("Período: %1 à %1").arg(hoje())));
        QVERIFY(temLinha(x.pdf, QStringLiteral("Código Barras Descrição Vendas Classe")));
        QVERIFY(temLinha(x.pdf, kRefri + QStringLiteral(" REFRIGERANTE LATA 350ML 24 A")));
        QVERIFY(temLinha(x.pdf, QStringLiteral("A até completar 80 %, B até completar 95 %, C o")));
        QVERIFY2(temLinha(x.pdf, QStringLiteral("Gráfico de Produtos Mais Vendidos")),
                 qPrintable(x.pdf.join('\n')));
        QVERIFY(temLinha(x.pdf, QStringLiteral("REFRIGERANTE LATA 350ML (82,8 %)")));
        QCOMPARE(x.xlsx.linhas.size(), 4);
        QCOMPARE(x.xlsx.linhas[3][5].valor, QStringLiteral("B"));
        QVERIFY(x.csv.contains(QByteArray("\r\n") + kRefri.toLatin1() +
                               ";REFRIGERANTE LATA 350ML;24;24;82,"));

        // A period without sales: headers, no rows, an empty chart.
        w.Dtaini->setText(QStringLiteral("01/01/2020"));
        w.Dtafim->setText(QStringLiteral("01/01/2020"));
        const Exportados vazio = confirmarEExportar(w.BtnConfirmar, QStringLiteral("abc-vazio"));
        QCOMPARE(DM->CdsRelCurvaABC.rowCount(), 0);
        QVERIFY(temLinha(vazio.pdf, QStringLiteral("Código Barras Descrição Vendas Classe")));
        QVERIFY(temLinha(vazio.pdf, QStringLiteral("Gráfico de Produtos Mais Vendidos")));
        QVERIFY(!temLinha(vazio.pdf, QStringLiteral("REFRIGERANTE")));
    }

    // Each "Relatórios" entry of the main window opens its window; "Estoque" its preview.
    void menuRelatorios_data() {
        QTest::addColumn<QString>("entrada");
        QTest::addColumn<QString>("janela");
        QTest::newRow("Curva ABC") << "Curva ABC"
                                   << "FrmRelAbc";
        QTest::newRow("Vendas") << "Vendas"
                                << "FrmRelVendas";
        QTest::newRow("Fechamento") << "Fechamento"
                                    << "FrmRelFechamento";
        QTest::newRow("Cancelados") << "Cancelados"
                                    << "FrmRelCancelados";
        QTest::newRow("Estoque") << "Estoque"
                                 << "FrmPreview";
    }

    void menuRelatorios() {
        QFETCH(QString, entrada);
        QFETCH(QString, janela);
        TFrmPrincipal p;
        QString vista;
        Modais m({[&](QWidget* w) {
            vista = w->objectName();
            qobject_cast<QDialog*>(w)->reject();
        }});
        p.acao(QStringLiteral("Relatórios"), entrada)->trigger();
        QCOMPARE(m.pendentes(), 0);
        QCOMPARE(vista, janela);
        QVERIFY2(dlg.messages().isEmpty(), qPrintable(dlg.describe()));
    }

    // Current stock: what is on the shelf after the day's sales and what it is worth at cost.
    void estoque() {
        TFrmPrincipal p;
        const QString base = dir.filePath(QStringLiteral("estoque"));
        Exportados e;
        Modais m({exportar(base, &e)});
        p.acao(QStringLiteral("Relatórios"), QStringLiteral("Estoque"))->trigger();
        QCOMPARE(m.pendentes(), 0);
        const ResultSet& r = DM->CdsContagemEstoque;
        QCOMPARE(r.rowCount(), 3);
        const Exportados x = lerExportados(base);
        // Arroz 98 x 20,00; biscoito 97 x 4,00; refrigerante 76 x 2,50 (ordered by description).
        QVERIFY(temLinha(x.pdf, QStringLiteral("RELATÓRIO DE ESTOQUE")));
        QVERIFY(temLinha(x.pdf,
                         QStringLiteral("DESCRIÇÃO ESTOQUE ATUAL VALOR UNITÁRIO SALDO ESTOQUE")));
        QVERIFY2(temLinha(x.pdf, QStringLiteral("ARROZ TIPO 1 5KG 98 20,00 1.960,00")),
                 qPrintable(x.pdf.join('\n')));
        QVERIFY(temLinha(x.pdf, QStringLiteral("BISCOITO RECHEADO 97 4,00 388,00")));
        QVERIFY(temLinha(x.pdf, QStringLiteral("REFRIGERANTE LATA 350ML 76 2,50 190,00")));
        QVERIFY(temLinha(x.pdf, QStringLiteral("TOTAL SALDO 2.538,00")));
        QCOMPARE(x.xlsx.linhas.size(), 4);
        QCOMPARE(x.xlsx.linhas[1][1].valor.toDouble(), 98.0);
        QCOMPARE(x.xlsx.linhas[1][3].valor.toDouble(), 1960.0);
        QVERIFY(x.csv.contains("\r\nARROZ TIPO 1 5KG;98;20,00;1960,00\r\n"));
    }
};

QTEST_MAIN(TestRelatorios)
#include "test_relatorios.moc"
