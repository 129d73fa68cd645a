#include "reports/URelCancelados.h"

#include "controllers/UPedidoVendaController.h"
#include "data/DataModule.h"

ReportTemplate frxRelCancelados(const QString& dtaini, const QString& dtafim) {
    constexpr auto esq = Qt::AlignLeft | Qt::AlignVCenter;
    constexpr auto dir = Qt::AlignRight | Qt::AlignVCenter;
    constexpr auto centro = Qt::AlignCenter;
    ReportTemplate t;
    t.name = QStringLiteral("Relatório de Cancelados");
    t.fileName = QStringLiteral("RelatorioCancelados");
    t.variables = {{QStringLiteral("Dtaini"), dtaini}, {QStringLiteral("Dtafim"), dtafim}};

    t.title.height = 18;
    t.title.text({0, 0, 190, 8}, QStringLiteral("Relatório de Cancelados"), centro, true).fontPt =
        14;
    t.title.text({0, 10, 95, 5}, QStringLiteral("Período: [Dtaini] à [Dtafim]"));
    t.title.text({95, 10, 95, 5}, QStringLiteral("Emissão: [DATE] [TIME]"), dir);

    ReportBand& ph = t.pageHeader;
    ph.height = 9;
    ph.text({0, 1, 25, 5}, QStringLiteral("N:º Controle"), centro, true);
    ph.text({25, 1, 38, 5}, QStringLiteral("Data"), centro, true);
    ph.text({63, 1, 40, 5}, QStringLiteral("Operador"), esq, true);
    ph.text({103, 1, 30, 5}, QStringLiteral("Caixa"), centro, true);
    ph.text({133, 1, 57, 5}, QStringLiteral("Motivo"), esq, true);
    ph.line(6.8);

    ReportBand& d = t.detail;
    d.height = 5;
    d.text({0, 0, 25, 5}, QStringLiteral("[Controle]"), centro);
    d.text({25, 0, 38, 5}, QStringLiteral("[Data]"), centro);
    d.text({63, 0, 40, 5}, QStringLiteral("[Operador]"));
    d.text({103, 0, 30, 5}, QStringLiteral("[NomeCaixa]"), centro);
    d.text({133, 0, 57, 5}, QStringLiteral("[MotivoCancelamento]"));

    t.pageFooter.height = 8;
    t.pageFooter.text({0, 2, 190, 5}, QStringLiteral("[PAGE#]"), centro);

    using K = ExportColumn::Kind;
    t.exportColumns = {
        {QStringLiteral("N:º Controle"), QStringLiteral("Controle"), K::Integer},
        {QStringLiteral("Data"), QStringLiteral("Data"), K::DateTime},
        {QStringLiteral("Operador"), QStringLiteral("Operador"), K::Text},
        {QStringLiteral("Caixa"), QStringLiteral("NomeCaixa"), K::Text},
        {QStringLiteral("Motivo"), QStringLiteral("MotivoCancelamento"), K::Text},
    };
    return t;
}

TFrmRelCancelados::TFrmRelCancelados(QWidget* parent)
    : TFrmFiltroRelatorio(parent, {"FrmRelCancelados", QStringLiteral("Relatório de Cancelados"),
                                   QStringLiteral("Escolha o período"), false, true}) {}

void TFrmRelCancelados::Confirmar() {
    const auto periodo = periodoEstrito();
    if (!periodo)
        return;
    const auto [ini, fim] = *periodo;
    TPedidoVendaController controller;
    controller.PedidoVendaModel().Dataini = relatorio::inicioDoDia(ini);
    controller.PedidoVendaModel().Datafim = relatorio::fimDoDia(fim);
    if (!controller.RelCancelados())
        return;
    relatorio::visualizar(this,
                          frxRelCancelados(relatorio::dataCurta(ini), relatorio::dataCurta(fim)),
                          DM->CdsRelCancelados);
}
