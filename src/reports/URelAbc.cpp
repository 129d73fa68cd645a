#include "reports/URelAbc.h"

#include "controllers/UProdutoController.h"
#include "data/DataModule.h"
#include "reports/GraficoAbc.h"

ReportTemplate FrxCurvaABC(const QString& dtaini, const QString& dtafim) {
    constexpr auto esq = Qt::AlignLeft | Qt::AlignVCenter;
    constexpr auto dir = Qt::AlignRight | Qt::AlignVCenter;
    constexpr auto centro = Qt::AlignCenter;
    ReportTemplate t;
    t.name = QStringLiteral("Relatório Curva ABC");
    t.fileName = QStringLiteral("RelatorioCurvaABC");
    t.variables = {{QStringLiteral("Dtaini"), dtaini}, {QStringLiteral("Dtafim"), dtafim}};

    t.title.height = 10;
    t.title.text({0, 0, 190, 8}, QStringLiteral("Relatório Curva ABC"), centro, true).fontPt = 14;

    ReportBand& ph = t.pageHeader;
    ph.height = 14;
    ph.text({0, 1, 95, 5}, QStringLiteral("Período: [Dtaini] à [Dtafim]"));
    ph.text({95, 1, 95, 5}, QStringLiteral("Emissão: [DATE] [TIME]"), dir);
    const struct {
        double x, w;
        const char* titulo;
        Qt::Alignment alinhamento;
    } colunas[] = {{0, 38, "Código Barras", esq},
                   {38, 102, "Descrição", esq},
                   {140, 25, "Vendas", centro},
                   {165, 25, "Classe", centro}};
    for (const auto& c : colunas)
        ph.text({c.x, 8, c.w, 6}, QString::fromUtf8(c.titulo), c.alinhamento, true).frame = true;

    ReportBand& d = t.detail;
    d.height = 5;
    d.text({0, 0, 38, 5}, QStringLiteral("[CodigoBarras]")).frame = true;
    d.text({38, 0, 102, 5}, QStringLiteral("[Descricao]")).frame = true;
    d.text({140, 0, 25, 5}, QStringLiteral("[TotalQuantidade]"), centro, false,
           QStringLiteral("#,##0.###"))
        .frame = true;
    d.text({165, 0, 25, 5}, QStringLiteral("[Classe]"), centro).frame = true;

    // The class limits, then the chart.
    t.summary.height = 134;
    ReportItem& nota = t.summary.text(
        {0, 2, 190, 8}, QStringLiteral("Classes pela quantidade vendida acumulada, dos mais "
                                       "vendidos aos menos: A até completar 80 %, B até completar "
                                       "95 %, C o restante."));
    nota.fontPt = 8;
    nota.wrap = true;
    ReportItem grafico;
    grafico.kind = ReportItem::Kind::Custom;
    grafico.rect = QRectF(0, 11, 190, 122);
    grafico.paint = pintarGraficoAbc;
    t.summary.items.append(grafico);

    t.pageFooter.height = 8;
    t.pageFooter.text({0, 2, 190, 5}, QStringLiteral("[PAGE]"), centro);

    using K = ExportColumn::Kind;
    t.exportColumns = {
        {QStringLiteral("Código Barras"), QStringLiteral("CodigoBarras"), K::Text},
        {QStringLiteral("Descrição"), QStringLiteral("Descricao"), K::Text},
        {QStringLiteral("Vendas"), QStringLiteral("TotalQuantidade"), K::Number},
        {QStringLiteral("Quantidade Acumulada"), QStringLiteral("QuantidadeAcumulada"), K::Number},
        {QStringLiteral("Percentual Acumulado"), QStringLiteral("PercentualAcumulado"), K::Number},
        {QStringLiteral("Classe"), QStringLiteral("Classe"), K::Text},
    };
    return t;
}

TFrmRelAbc::TFrmRelAbc(QWidget* parent)
    : TFrmFiltroRelatorio(parent, {"FrmRelAbc", QStringLiteral("Relatório Curva ABC"),
                                   QStringLiteral("Escolha o período"), false, false}) {}

void TFrmRelAbc::Confirmar() {
    const auto periodo = periodoTolerante();
    if (!periodo)
        return;
    const auto [ini, fim] = *periodo;
    TProdutoController controller;
    controller.ProdutoModel().Dataini = relatorio::inicioDoDia(ini);
    controller.ProdutoModel().Datafim = relatorio::fimDoDia(fim);
    if (!controller.RelCurvaABC())
        return;
    relatorio::visualizar(this, FrxCurvaABC(relatorio::dataCurta(ini), relatorio::dataCurta(fim)),
                          DM->CdsRelCurvaABC);
}
