#include "reports/URelVendas.h"

#include "controllers/UPedidoVendaController.h"
#include "data/DataModule.h"
#include "platform/Dialogs.h"

#include <QComboBox>

namespace {
const QString kMoeda = QStringLiteral("#,##0.00");
constexpr auto kEsq = Qt::AlignLeft | Qt::AlignVCenter;
constexpr auto kDir = Qt::AlignRight | Qt::AlignVCenter;
constexpr auto kCentro = Qt::AlignCenter;
} // namespace

ReportTemplate modeloRelVendas(const QString& dtaini, const QString& dtafim) {
    ReportTemplate t;
    t.name = QStringLiteral("Relatório de Vendas");
    t.fileName = QStringLiteral("RelatorioVendas");
    t.variables = {{QStringLiteral("Dtaini"), dtaini}, {QStringLiteral("Dtafim"), dtafim}};
    t.groupField = QStringLiteral("Pedido");

    t.title.height = 20;
    t.title.text({0, 0, 190, 8}, QStringLiteral("RELATÓRIO DE VENDAS"), kCentro, true).fontPt = 14;
    t.title.text({0, 10, 95, 5}, QStringLiteral("Período: [Dtaini] à [Dtafim]"));
    t.title.text({95, 10, 95, 5}, QStringLiteral("Emissão: [DATE] [TIME]"), kDir);
    t.title.line(17);

    // Sale header: who, where and when, then the column titles.
    ReportBand& gh = t.groupHeader;
    gh.height = 15;
    gh.text({0, 1, 15, 5}, QStringLiteral("Venda:"), kEsq, true);
    gh.text({15, 1, 15, 5}, QStringLiteral("[Pedido]"));
    gh.text({30, 1, 21, 5}, QStringLiteral("Operador:"), kEsq, true);
    gh.text({51, 1, 34, 5}, QStringLiteral("[Operador]"));
    gh.text({85, 1, 14, 5}, QStringLiteral("Caixa:"), kEsq, true);
    gh.text({99, 1, 25, 5}, QStringLiteral("[NomeCaixa]"));
    gh.text({124, 1, 30, 5}, QStringLiteral("Data da Venda:"), kEsq, true);
    gh.text({154, 1, 36, 5}, QStringLiteral("[Data]"));
    gh.text({0, 8, 30, 5}, QStringLiteral("Código"), kEsq, true);
    gh.text({30, 8, 68, 5}, QStringLiteral("Produto"), kEsq, true);
    gh.text({98, 8, 22, 5}, QStringLiteral("Valor"), kDir, true);
    gh.text({120, 8, 24, 5}, QStringLiteral("Quantidade"), kCentro, true);
    gh.text({144, 8, 22, 5}, QStringLiteral("Desconto"), kCentro, true);
    gh.text({166, 8, 24, 5}, QStringLiteral("Subtotal"), kCentro, true);
    gh.line(13.6);

    ReportBand& d = t.detail;
    d.height = 5;
    d.text({0, 0, 30, 5}, QStringLiteral("[CodBarras]"));
    d.text({30, 0, 68, 5}, QStringLiteral("[Produto]"));
    d.text({98, 0, 22, 5}, QStringLiteral("[ValorUnitario]"), kDir, false, kMoeda);
    d.text({120, 0, 24, 5}, QStringLiteral("[Quantidade]"), kCentro, false,
           QStringLiteral("#,##0.###"));
    d.text({144, 0, 22, 5}, QStringLiteral("[Desconto]"), kCentro, false, kMoeda);
    d.text({166, 0, 24, 5}, QStringLiteral("[Total]"), kDir, false, kMoeda);

    ReportBand& gf = t.groupFooter;
    gf.height = 12;
    gf.line(0.5, 120, 70);
    gf.text({0, 1, 24, 5}, QStringLiteral("Pagamento:"), kEsq, true);
    gf.text({24, 1, 40, 5}, QStringLiteral("[Pagamento]"));
    gf.text({110, 1, 40, 5}, QStringLiteral("Total"), kDir, true);
    gf.text({150, 1, 40, 5}, QStringLiteral("[SUM(Total)]"), kDir, true, kMoeda);
    gf.line(9, 0, 190, true);

    t.summary.height = 12;
    t.summary.line(1);
    t.summary.text({90, 3, 60, 7}, QStringLiteral("Total das Vendas"), kDir, true).fontPt = 11;
    t.summary.text({150, 3, 40, 7}, QStringLiteral("[SUM(Total)]"), kDir, true, kMoeda).fontPt = 11;

    t.pageFooter.height = 8;
    t.pageFooter.text({0, 2, 190, 5}, QStringLiteral("[PAGE#]"), kCentro);

    using K = ExportColumn::Kind;
    t.exportColumns = {
        {QStringLiteral("Venda"), QStringLiteral("Pedido"), K::Integer},
        {QStringLiteral("Data da Venda"), QStringLiteral("Data"), K::DateTime},
        {QStringLiteral("Operador"), QStringLiteral("Operador"), K::Text},
        {QStringLiteral("Caixa"), QStringLiteral("NomeCaixa"), K::Text},
        {QStringLiteral("Pagamento"), QStringLiteral("Pagamento"), K::Text},
        {QStringLiteral("Código"), QStringLiteral("CodBarras"), K::Text},
        {QStringLiteral("Produto"), QStringLiteral("Produto"), K::Text},
        {QStringLiteral("Valor"), QStringLiteral("ValorUnitario"), K::Money},
        {QStringLiteral("Quantidade"), QStringLiteral("Quantidade"), K::Number},
        {QStringLiteral("Desconto"), QStringLiteral("Desconto"), K::Money},
        {QStringLiteral("Subtotal"), QStringLiteral("Total"), K::Money},
    };
    return t;
}

TFrmRelVendas::TFrmRelVendas(QWidget* parent)
    : TFrmFiltroRelatorio(parent, {"FrmRelVendas", QStringLiteral("Relatório de Vendas"),
                                   QStringLiteral("Escolha o período e o Caixa"), true, false}) {}

void TFrmRelVendas::Confirmar() {
    const auto periodo = periodoEstrito();
    if (!periodo)
        return;
    const int caixa = caixaEscolhido();
    if (caixa < 0) {
        relatorio::avisar(this, QStringLiteral("Escolha o Caixa!"), QStringLiteral("TILVAR"));
        EdtCaixa->setFocus();
        return;
    }
    const auto [ini, fim] = *periodo;
    TPedidoVendaController controller;
    TPedidoVendaModel& m = controller.PedidoVendaModel();
    m.Dataini = relatorio::inicioDoDia(ini);
    m.Datafim = relatorio::fimDoDia(fim);
    m.Caixa = caixa;
    if (!controller.RelVendas()) {
        dialogs().message(this, QStringLiteral("Erro ao carregar o relatório."),
                          QStringLiteral("Pedido de Venda"), Dialogs::Icon::Error);
        return;
    }
    relatorio::visualizar(this,
                          modeloRelVendas(relatorio::dataCurta(ini), relatorio::dataCurta(fim)),
                          DM->CdsRelVendas);
}
