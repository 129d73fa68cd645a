#include "reports/URelEstoque.h"

#include "controllers/UProdutoController.h"
#include "data/DataModule.h"
#include "reports/RelatorioComum.h"

ReportTemplate frxEstoque() {
    constexpr auto esq = Qt::AlignLeft | Qt::AlignVCenter;
    constexpr auto dir = Qt::AlignRight | Qt::AlignVCenter;
    const QString valor = QStringLiteral("%2.2n");
    ReportTemplate t;
    t.name = QStringLiteral("Relatório de Estoque");
    t.fileName = QStringLiteral("RelatorioEstoque");

    t.title.height = 16;
    t.title.text({0, 0, 190, 8}, QStringLiteral("RELATÓRIO DE ESTOQUE"), Qt::AlignCenter, true)
        .fontPt = 14;
    t.title.text({100, 9, 90, 5}, QStringLiteral("[DATE] [TIME]"), dir);

    ReportBand& ph = t.pageHeader;
    ph.height = 9;
    ph.text({0, 1, 85, 5}, QStringLiteral("DESCRIÇÃO"), esq, true);
    ph.text({85, 1, 35, 5}, QStringLiteral("ESTOQUE ATUAL"), dir, true);
    ph.text({120, 1, 35, 5}, QStringLiteral("VALOR UNITÁRIO"), dir, true);
    ph.text({155, 1, 35, 5}, QStringLiteral("SALDO ESTOQUE"), dir, true);
    ph.line(6.8);

    ReportBand& d = t.detail;
    d.height = 5;
    d.text({0, 0, 85, 5}, QStringLiteral("[Descricao]"));
    d.text({85, 0, 35, 5}, QStringLiteral("[EstoqueAtual]"), dir, false,
           QStringLiteral("#,##0.###")); // kilograms of what is sold by weight
    d.text({120, 0, 35, 5}, QStringLiteral("[ValorUnit]"), dir, false, valor);
    d.text({155, 0, 35, 5}, QStringLiteral("[SaldoEstoque]"), dir, false, valor);

    t.summary.height = 10;
    t.summary.line(1);
    t.summary.text({100, 2.5, 50, 6}, QStringLiteral("TOTAL SALDO"), dir, true).fontPt = 10;
    t.summary.text({150, 2.5, 40, 6}, QStringLiteral("[SUM(SaldoEstoque)]"), dir, true, valor)
        .fontPt = 10;

    t.pageFooter.height = 8;
    t.pageFooter.text({0, 2, 190, 5}, QStringLiteral("[PAGE#]"), Qt::AlignCenter);

    using K = ExportColumn::Kind;
    t.exportColumns = {
        {QStringLiteral("Descrição"), QStringLiteral("Descricao"), K::Text},
        {QStringLiteral("Estoque Atual"), QStringLiteral("EstoqueAtual"), K::Number}, // kg: 3 decimals
        {QStringLiteral("Valor Unitário"), QStringLiteral("ValorUnit"), K::Money},
        {QStringLiteral("Saldo Estoque"), QStringLiteral("SaldoEstoque"), K::Money},
    };
    return t;
}

void RelEstoque(QWidget* owner) {
    TProdutoController controller;
    if (!controller.EstoqueAtual())
        return;
    relatorio::visualizar(owner, frxEstoque(), DM->CdsContagemEstoque);
}
