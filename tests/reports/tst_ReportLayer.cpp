// The report layer without a database: pages and groups as the PDF shows them, sums in their
// scopes, the formats of each export, and the five templates' fixed texts and widest values
// fitting their places (a caption cut to "…" would be a wrong caption).
#include "Arquivos.h"

#include "platform/Regional.h"
#include "platform/ReportDocument.h"
#include "platform/ReportExport.h"
#include "platform/ReportTemplate.h"
#include "reports/URelAbc.h"
#include "reports/URelCancelados.h"
#include "reports/URelEstoque.h"
#include "reports/URelFechamento.h"
#include "reports/URelVendas.h"

#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Kind = ReportTable::Kind;

// Sales-like rows: `grupos` sales of `itens` items each; item i of a sale costs i,50.
MemoryReportTable vendas(int grupos, int itens) {
    MemoryReportTable t({{"Pedido", Kind::Integer},
                         {"Produto", Kind::Text},
                         {"Total", Kind::Number},
                         {"Data", Kind::DateTime}});
    for (int g = 1; g <= grupos; ++g)
        for (int i = 1; i <= itens; ++i)
            t.addRow({g, QStringLiteral("ITEM %1-%2").arg(g).arg(i), i + 0.5,
                      QDateTime(QDate(2026, 3, g % 28 + 1), QTime(9, 30, 5))});
    return t;
}

// Builds a grouped template on "Pedido" whose band heights are the numbers the paging tests rely
// on: title 10, page header 6, group header 6, detail 5, group footer 6, summary 6 and page footer
// 6. `juntos` only switches keepGroupTogether.
ReportTemplate agrupado(bool juntos) {
    ReportTemplate t;
    t.name = QStringLiteral("Teste");
    t.title.height = 10;
    // [DATE] is filled from the document's print time, so with the time fixed in paginacao this
    // prints "TITULO 01/03/2026".
    t.title.text({0, 0, 190, 8}, QStringLiteral("TITULO [DATE]"));
    t.pageHeader.height = 6;
    t.pageHeader.text({0, 0, 190, 6}, QStringLiteral("CABECALHO"));
    t.groupField = QStringLiteral("Pedido");
    t.keepGroupTogether = juntos;
    t.groupHeader.height = 6;
    t.groupHeader.text({0, 0, 190, 6}, QStringLiteral("VENDA [Pedido] [Data]"));
    t.detail.height = 5;
    t.detail.text({0, 0, 100, 5}, QStringLiteral("[Produto]"));
    t.detail.text({100, 0, 45, 5}, QStringLiteral("[Total]"), Qt::AlignRight, false,
                  QStringLiteral("#,##0.00"));
    // SUM(Total) in the detail band is a running total that restarts at each group. Item 3 of a
    // sale prints ACUM 1,50 + 2,50 + 3,50 = 7,50.
    t.detail.text({145, 0, 45, 5}, QStringLiteral("ACUM [SUM(Total)]"), Qt::AlignRight, false,
                  QStringLiteral("#,##0.00"));
    t.groupFooter.height = 6;
    // The footer uses "%2.2n" and the detail uses "#,##0.00", yet somasEFormatos expects "7,50"
    // from both. Values under a thousand print alike in either format.
    t.groupFooter.text({0, 0, 190, 6}, QStringLiteral("FIM [Pedido] [SUM(Total)]"), Qt::AlignLeft,
                       false, QStringLiteral("%2.2n"));
    t.summary.height = 6;
    t.summary.text({0, 0, 190, 6}, QStringLiteral("GERAL [SUM(Total)]"), Qt::AlignLeft, false,
                   QStringLiteral("%2.2n"));
    t.pageFooter.height = 6;
    // paginas() splits the PDF text at lines starting with "PAGINA ", so this footer must stay the
    // last text on every page.
    t.pageFooter.text({0, 0, 190, 6}, QStringLiteral("PAGINA [PAGE#] DE [TOTALPAGES#]"),
                      Qt::AlignCenter);
    return t;
}

// The text of each page of a PDF.
QList<QStringList> paginas(const QString& pdf) {
    // Collects lines until a page-footer line closes the page. Lines after the last footer are
    // dropped, because `atual` is never appended after the loop.
    QList<QStringList> out;
    QStringList atual;
    for (const QString& l : textoPdf(pdf)) {
        atual << l;
        // Detail lines start with "ITEM" and headers with other words, so only the page footer can
        // start a page break here.
        if (l.startsWith(QStringLiteral("PAGINA "))) {
            out << atual;
            atual.clear();
        }
    }
    return out;
}

// Unlike QStringList::contains, this matches a substring. The chart labels end in a percentage
// that the test does not pin down.
bool temLinhaCom(const QStringList& linhas, const QString& texto) {
    for (const QString& l : linhas)
        if (l.contains(texto))
            return true;
    return false;
}

// The widest value a token prints in the templates; empty for the fields cut to "…" by design
// (names and descriptions).
QString amostra(const QString& token) {
    // Keys are lowercase and the lookup lowercases the token, so "[Pedido]" and "[pedido]" share
    // one sample. A token missing from this table yields an empty string, which marks the item as
    // allowed to be cut.
    static const QHash<QString, QString> v{{"pedido", "999999"},
                                           {"controle", "999999"},
                                           {"data", "28/12/2026 23:59:59"},
                                           {"datahoramovimento", "28/12/2026 23:59:59"},
                                           {"datafechamento", "28/12/2026 23:59:59"},
                                           {"date", "28/12/2026"},
                                           {"dtaini", "28/12/2026"},
                                           {"dtafim", "28/12/2026"},
                                           {"time", "23:59:59"},
                                           {"page#", "999"},
                                           {"page", "999"},
                                           {"pagamento", "Diversos"},
                                           {"codbarras", "7894900011517"},
                                           {"codigobarras", "7894900011517"},
                                           {"valorunitario", "99.999,99"},
                                           {"desconto", "99.999,99"},
                                           {"total", "99.999,99"},
                                           {"quantidade", "9999"},
                                           {"valorunit", "99.999,99"},
                                           {"estoqueatual", "-99999"},
                                           {"saldoestoque", "9.999.999,99"},
                                           {"totalquantidade", "999999"},
                                           {"classe", "A"},
                                           {"valorinicial", "999.999,99"},
                                           {"dinheiro", "999.999,99"},
                                           {"pix", "999.999,99"},
                                           {"debito", "999.999,99"},
                                           {"credito", "999.999,99"},
                                           {"outros", "999.999,99"},
                                           {"entradas", "999.999,99"},
                                           {"sangria", "999.999,99"},
                                           {"troco", "999.999,99"},
                                           {"saidas", "999.999,99"},
                                           {"fechamento", "999.999,99"}};
    // Checked before lowercasing, so only an upper-case "SUM(" gets the widest-sum sample,
    // whatever the field summed.
    if (token.startsWith(QStringLiteral("SUM(")))
        return QStringLiteral("9.999.999,99");
    return v.value(token.toLower());
}

} // namespace

// Every test writes into the one temporary directory. The paginacao rows reuse "pag.pdf", each row
// overwriting the last.
class TstReportLayer : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    // Groups are kept on one page when they fit; a group taller than a page runs on.
    void paginacao_data() {
        QTest::addColumn<int>("grupos");
        QTest::addColumn<int>("itens");
        QTest::addColumn<bool>("juntos");
        QTest::addColumn<int>("esperadas");
        // 30 items = 6 + 150 + 6 mm: one sale per page when kept together, two pages when not.
        QTest::newRow("kept together") << 3 << 30 << true << 3;
        // Kept together, each 162 mm sale starts a page, giving 3 pages. Flowing fills pages, so
        // 486 mm of groups fit on 2 pages.
        QTest::newRow("flowing") << 3 << 30 << false << 2;
        // 70 items take 350 mm, more than a page, so keeping the group together cannot stop it
        // running onto a second page.
        QTest::newRow("one sale longer than a page") << 1 << 70 << true << 2;
        // With no rows the report still has one page, carrying the title, the summary "GERAL 0,00"
        // and the footer "PAGINA 1 DE 1".
        QTest::newRow("no rows") << 0 << 0 << true << 1;
    }

    void paginacao() {
        QFETCH(int, grupos);
        QFETCH(int, itens);
        QFETCH(bool, juntos);
        QFETCH(int, esperadas);
        const MemoryReportTable linhas = vendas(grupos, itens);
        const ReportTemplate t = agrupado(juntos);
        // The fixed print time makes the title's date predictable for the check on the first page.
        ReportDocument doc(t, linhas, QDateTime(QDate(2026, 3, 1), QTime(8, 0)));
        const QString pdf = dir.filePath(QStringLiteral("pag.pdf"));
        QString erro;
        QVERIFY2(reportexport::toPdf(doc, pdf, &erro), qPrintable(erro));
        QCOMPARE(doc.pageCount(), esperadas);
        const QList<QStringList> p = paginas(pdf);
        QCOMPARE(p.size(), esperadas);
        for (int i = 0; i < p.size(); ++i) {
            // By the way paginas() splits, the last line of each page is its footer. It must
            // number pages from 1 and give the same total everywhere, so [TOTALPAGES#] is known
            // when the first page is drawn.
            QCOMPARE(p[i].last(), QStringLiteral("PAGINA %1 DE %2").arg(i + 1).arg(esperadas));
            // The title band appears only on page 1, while the page header repeats on every page.
            QCOMPARE(p[i].contains(QStringLiteral("TITULO 01/03/2026")), i == 0);
            QVERIFY(p[i].contains(QStringLiteral("CABECALHO")));
        }
        // Every item once, in order; with groups kept together a sale never spans two pages.
        QStringList todas;
        for (const QStringList& pg : p)
            todas += pg;
        int n = 0;
        for (const QString& l : todas)
            n += l.startsWith(QStringLiteral("ITEM ")) ? 1 : 0;
        QCOMPARE(n, grupos * itens);
        // Runs only when a whole group's details fit in 240 mm. It assumes sale g sits on page g,
        // which holds when each sale takes a page of its own, as in the "kept together" row. With
        // no groups the loop does nothing.
        if (juntos && itens * 5 < 240)
            for (int g = 1; g <= grupos; ++g)
                QCOMPARE(
                    p[g - 1].filter(QRegularExpression(QStringLiteral("^ITEM %1-").arg(g))).size(),
                    itens);
        // The summary once, at the end, with the grand total.
        const double soma = grupos * (itens * (itens + 1) / 2.0 + 0.5 * itens);
        // Each sale sums i + 0.5 over its items: n(n+1)/2 + n/2. For 30 items that is 465 + 15 =
        // 480, so 3 sales give "GERAL 1.440,00". Exactly one GERAL line is allowed, so a summary
        // repeated on a later page fails.
        QCOMPARE(todas.filter(QStringLiteral("GERAL ")),
                 QStringList{QStringLiteral("GERAL ") + formatNumber2n(soma)});
    }

    // SUM in its scope: the running total in the detail band, the group's in its footer.
    void somasEFormatos() {
        // Two sales of three items: 1,50 + 2,50 + 3,50 = 7,50 each, 15,00 in all.
        const MemoryReportTable linhas = vendas(2, 3);
        const ReportTemplate t = agrupado(true);
        ReportDocument doc(t, linhas);
        const QString pdf = dir.filePath(QStringLiteral("somas.pdf"));
        QVERIFY(reportexport::toPdf(doc, pdf));
        const QStringList l = textoPdf(pdf);
        // Sale 1's date is day 1 % 28 + 1 = 2, so the group header shows 02/03/2026 with the
        // seconds kept.
        QVERIFY(l.contains(QStringLiteral("VENDA 1 02/03/2026 09:30:05")));
        QVERIFY(l.contains(QStringLiteral("ITEM 1-3 3,50 ACUM 7,50")));
        QVERIFY(l.contains(QStringLiteral("FIM 1 7,50")));
        QVERIFY(l.contains(QStringLiteral("ITEM 2-1 1,50 ACUM 1,50"))); // from the group's start
        QVERIFY(l.contains(QStringLiteral("FIM 2 7,50")));
        QVERIFY(l.contains(QStringLiteral("GERAL 15,00")));
    }

    // CSV: Windows-1252, ";" and quotes, decimal comma, dates, NULLs, no formulas; the same rows
    // in the workbook with their types.
    void exportacoes() {
        // The rows cover text needing quotes, a value that looks like a formula, a multi-line
        // value, a negative value that rounds to zero, NULLs and an invalid date-time.
        MemoryReportTable t({{"Cod", Kind::Integer},
                             {"Nome", Kind::Text},
                             {"Valor", Kind::Number},
                             {"Quando", Kind::DateTime}});
        t.addRow({7, QStringLiteral("AÇÚCAR; \"UNIÃO\""), 1234.5,
                  QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))});
        t.addRow({8, QStringLiteral("=1+1"), QVariant(), QVariant()});
        t.addRow({QVariant(), QStringLiteral("LINHA\nDUPLA"), -0.004, QDateTime()});
        ReportTemplate m;
        m.name = QStringLiteral("Exportação: teste/1");
        using K = ExportColumn::Kind;
        // "Quando" is exported twice, once as Date and once as Auto, to compare both renderings.
        // "NaoExiste" names no column and must give an empty cell, not an error.
        m.exportColumns = {{"Código", "Cod", K::Auto},    {"Nome", "Nome", K::Auto},
                           {"Valor", "Valor", K::Money},  {"Dia", "Quando", K::Date},
                           {"Quando", "Quando", K::Auto}, {"Nada", "NaoExiste", K::Auto}};
        const QByteArray csv = reportexport::toCsvBytes(m, t);
        // Expected bytes: the accented letters are single Windows-1252 bytes. The ";" and
        // quote-bearing name is quoted, with its quotes doubled. 1234.5 becomes "1234,50" with no
        // thousands separator, and "=1+1" gets a leading apostrophe. The newline turns into a
        // space, -0.004 rounds to "0,00", NULLs and the missing column are empty, and every line
        // ends in CRLF.
        QCOMPARE(csv, QByteArray("C\xF3"
                                 "digo;Nome;Valor;Dia;Quando;Nada\r\n"
                                 "7;\"A\xC7\xDA"
                                 "CAR; \"\"UNI\xC3"
                                 "O\"\"\";1234,50;02/01/2026;02/01/2026 03:04:05;\r\n"
                                 "8;'=1+1;;;;\r\n"
                                 ";LINHA DUPLA;0,00;;;\r\n"));

        const QString xlsx = dir.filePath(QStringLiteral("t.xlsx"));
        QString erro;
        QVERIFY2(reportexport::toXlsx(m, t, xlsx, &erro), qPrintable(erro));
        const Planilha p = lerXlsx(xlsx);
        QVERIFY(p.ok);
        // Four rows: the bold header plus the three data rows. The missing column adds no row.
        QCOMPARE(p.linhas.size(), 4);
        QCOMPARE(p.linhas[0][0].valor, QStringLiteral("Código"));
        QVERIFY(p.linhas[0][0].negrito);
        QVERIFY(!p.linhas[1][0].negrito);
        QCOMPARE(p.linhas[1][1].valor, QStringLiteral("AÇÚCAR; \"UNIÃO\""));
        QVERIFY(p.linhas[1][2].numero);
        QCOMPARE(p.linhas[1][2].valor.toDouble(), 1234.5);
        QCOMPARE(p.linhas[1][3].formato, QStringLiteral("dd/mm/yyyy"));
        QCOMPARE(p.linhas[1][3].valor.toDouble(), 46024.0); // 02/01/2026 as a spreadsheet day
        // The time is added as a fraction of a day: 3·3600 + 4·60 + 5 = 11045 s, and 11045 / 86400
        // ≈ 0.1278.
        QCOMPARE(p.linhas[1][4].valor.toDouble(), 46024.0 + (3 * 3600 + 4 * 60 + 5) / 86400.0);
        // The workbook keeps "=1+1" as a text cell without the apostrophe the CSV needs.
        QCOMPARE(p.linhas[2][1].valor, QStringLiteral("=1+1")); // text, never a formula
        QVERIFY(!p.linhas[2][1].numero);
        QCOMPARE(p.linhas[3][0].valor, QString()); // NULL: blank
    }

    // A file that cannot be written is said, not reported as done.
    void arquivoImpossivel() {
        MemoryReportTable t({{"A", Kind::Text}});
        ReportTemplate m;
        m.exportColumns = {{"A", "A", ExportColumn::Kind::Auto}};
        ReportDocument doc(m, t);
        // The path lies under subdirectories that do not exist, so all three exporters must fail
        // to create the file.
        const QString ruim = dir.filePath(QStringLiteral("nao/existe/x"));
        QString e1, e2, e3;
        QVERIFY(!reportexport::toPdf(doc, ruim + ".pdf", &e1));
        QVERIFY(!reportexport::toXlsx(m, t, ruim + ".xlsx", &e2));
        QVERIFY(!reportexport::toCsv(m, t, ruim + ".csv", &e3));
        // All three exporters report failure with the same message prefix, so the user sees one
        // wording whatever the format.
        for (const QString& e : {e1, e2, e3})
            QVERIFY2(e.startsWith(QStringLiteral("Não foi possível gravar o arquivo")),
                     qPrintable(e));
    }

    // A year of a large shop: a hundred thousand products ranked; the chart still comes out,
    // its last slice holding the rest of the ranking.
    void curvaAbcGrande() {
        MemoryReportTable t({{"CodigoBarras", Kind::Text},
                             {"Descricao", Kind::Text},
                             {"TotalQuantidade", Kind::Number},
                             {"Classe", Kind::Text}});
        // Barcodes are "789" followed by i zero-padded to 10 digits. Quantities use integer
        // division, 100000 / i + 1, so they never rise as i grows: i = 1 gives 100001, and from i
        // = 50001 on all are 1.
        for (int i = 1; i <= 100000; ++i)
            t.addRow({QStringLiteral("789%1").arg(i, 10, 10, QChar(u'0')),
                      QStringLiteral("PRODUTO %1").arg(i), double(100000 / i + 1), "C"});
        const ReportTemplate m =
            FrxCurvaABC(QStringLiteral("01/01/2026"), QStringLiteral("31/12/2026"));
        ReportDocument doc(m, t);
        QPdfWriter w(dir.filePath(QStringLiteral("grande.pdf")));
        w.setPageMargins({0, 0, 0, 0});
        // Renders only the last page, which holds the chart, rather than writing the whole ranking
        // to the PDF.
        QVERIFY(doc.render(w, doc.pageCount(), doc.pageCount())); // the page with the chart
        const QStringList l = textoPdf(dir.filePath(QStringLiteral("grande.pdf")));
        QVERIFY2(l.contains(QStringLiteral("Gráfico de Produtos Mais Vendidos")),
                 qPrintable(l.join(u'\n')));
        // 100000 − 99501 = 499 products rank ahead of the "Demais" slice, with PRODUTO 1, the most
        // sold, among them.
        QVERIFY(temLinhaCom(l, QStringLiteral("Demais 99501 produtos (")));
        QVERIFY(temLinhaCom(l, QStringLiteral("PRODUTO 1 (")));
    }

    // Every fixed text and every value at its widest fits its place in the five templates.
    void modelosCabem_data() {
        QTest::addColumn<int>("modelo");
        QTest::newRow("vendas") << 0;
        QTest::newRow("cancelados") << 1;
        QTest::newRow("fechamento") << 2;
        QTest::newRow("curva ABC") << 3;
        QTest::newRow("estoque") << 4;
    }

    void modelosCabem() {
        QFETCH(int, modelo);
        const QString d = QStringLiteral("28/12/2026");
        // The dates are fixed at 28/12/2026, the value the samples use for the widest day and
        // month.
        const ReportTemplate t = modelo == 0   ? modeloRelVendas(d, d)
                                 : modelo == 1 ? frxRelCancelados(d, d)
                                 : modelo == 2 ? modeloRelFechamento()
                                 : modelo == 3 ? FrxCurvaABC(d, d)
                                               : frxEstoque();
        const MemoryReportTable vazio;
        // The empty table is enough here: the document is used only to measure texts with fits().
        ReportDocument doc(t, vazio);
        static const QRegularExpression token(QStringLiteral("\\[([^\\]]+)\\]"));
        QStringList cortados;
        for (const ReportBand* b : {&t.title, &t.pageHeader, &t.groupHeader, &t.detail,
                                    &t.groupFooter, &t.summary, &t.pageFooter}) {
            for (const ReportItem& it : b->items) {
                // Wrapped items may grow to fit, so only single-line text items can be cut.
                if (it.kind != ReportItem::Kind::Text || it.wrap)
                    continue;
                QString texto = it.text;
                bool cortavel = false;
                // Each bracketed token is replaced by its widest sample. "FIM [Pedido]
                // [SUM(Total)]" becomes "FIM 999999 9.999.999,99". A token with no sample marks
                // the whole item as allowed to be cut.
                for (const auto& m : token.globalMatch(it.text)) {
                    const QString v = amostra(m.captured(1));
                    cortavel = cortavel || v.isEmpty();
                    texto.replace(m.captured(0), v);
                }
                if (!cortavel && !doc.fits(it, texto))
                    cortados << texto;
            }
        }
        // All cut texts are reported together, joined by " | ", so one run lists every place that
        // is too narrow.
        QVERIFY2(cortados.isEmpty(), qPrintable(cortados.join(QStringLiteral(" | "))));
    }
};

QTEST_MAIN(TstReportLayer)
#include "tst_ReportLayer.moc"
