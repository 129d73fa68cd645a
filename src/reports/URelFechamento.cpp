#include "reports/URelFechamento.h"

#include "controllers/UCaixaController.h"
#include "data/DataModule.h"

#include <QComboBox>

ReportTemplate modeloRelFechamento() {
    constexpr auto esq = Qt::AlignLeft | Qt::AlignVCenter;
    constexpr auto dir = Qt::AlignRight | Qt::AlignVCenter;
    const QString valor = QStringLiteral("%2.2n");
    ReportTemplate t;
    t.name = QStringLiteral("Relatório de Fechamento de Caixa");
    t.fileName = QStringLiteral("RelatorioFechamento");

    t.title.height = 24;
    t.title
        .text({0, 0, 190, 8}, QStringLiteral("Relatório de Fechamento de Caixa"), Qt::AlignCenter,
              true)
        .fontPt = 14;
    t.title.text({0, 10, 60, 5}, QStringLiteral("Data: [DATE]"));
    t.title.text({60, 10, 60, 5}, QStringLiteral("Hora: [TIME]"));
    t.title.text({0, 16, 120, 6}, QStringLiteral("Caixa: [NomeCaixa]"), esq, true).fontPt = 11;

    // One movement: what came in, what went out, what should be left.
    ReportBand& d = t.detail;
    double y = 0;
    auto barra = [&](const QString& titulo, double altura) {
        ReportItem bar;
        bar.kind = ReportItem::Kind::Bar;
        bar.rect = QRectF(0, y, 190, altura);
        d.items.append(bar);
        if (!titulo.isEmpty())
            d.text({2, y, 100, altura}, titulo, esq, true).fontPt = 10;
        y += altura + 1;
    };
    auto linha = [&](const QString& rotulo, const QString& campo, bool negrito = false) {
        d.text({10, y, 90, 5.5}, rotulo, esq, negrito);
        d.text({120, y, 60, 5.5}, QStringLiteral("[%1]").arg(campo), dir, negrito, valor);
        y += 5.5;
    };
    barra(QStringLiteral("Entradas"), 6);
    d.text({100, 0, 88, 6}, QStringLiteral("Aberto em [DataHoraMovimento]"), dir);
    linha(QStringLiteral("Abertura"), QStringLiteral("ValorInicial"));
    linha(QStringLiteral("Dinheiro"), QStringLiteral("Dinheiro"));
    linha(QStringLiteral("Pix"), QStringLiteral("Pix"));
    linha(QStringLiteral("Débito"), QStringLiteral("Debito"));
    linha(QStringLiteral("Crédito"), QStringLiteral("Credito"));
    linha(QStringLiteral("Outros"), QStringLiteral("Outros"));
    d.line(y + 0.3, 120, 60);
    linha(QStringLiteral("Total de Entradas"), QStringLiteral("Entradas"), true);
    // Every means the register took, Pix included, summed over the movements so far.
    d.text({10, y, 110, 5}, QStringLiteral("Entradas acumuladas no período"), esq).fontPt = 8;
    d.text({120, y, 60, 5},
           QStringLiteral("[SUM(Debito+Dinheiro+Credito+Cheque+Pix+Outros+ValorInicial)]"), dir,
           false, valor)
        .fontPt = 8;
    y += 7;
    barra(QStringLiteral("Saídas"), 6);
    linha(QStringLiteral("Sangria"), QStringLiteral("Sangria"));
    linha(QStringLiteral("Troco"), QStringLiteral("Troco"));
    d.line(y + 0.3, 120, 60);
    linha(QStringLiteral("Total de Saídas"), QStringLiteral("Saidas"), true);
    y += 2;
    linha(QStringLiteral("Total Fechamento"), QStringLiteral("Fechamento"), true);
    y += 2;
    barra({}, 3);
    d.height = y + 3;

    t.summary.height = 14;
    t.summary.text({0, 2, 26, 5}, QStringLiteral("Abertura:"), esq, true);
    t.summary.text({26, 2, 60, 5}, QStringLiteral("[DataHoraMovimento]"));
    t.summary.text({0, 8, 26, 5}, QStringLiteral("Fechamento:"), esq, true);
    t.summary.text({26, 8, 60, 5}, QStringLiteral("[DataFechamento]"));

    t.pageFooter.height = 8;
    t.pageFooter.text({0, 2, 190, 5}, QStringLiteral("[PAGE#]"), Qt::AlignCenter);

    using K = ExportColumn::Kind;
    t.exportColumns = {
        {QStringLiteral("Caixa"), QStringLiteral("NomeCaixa"), K::Text},
        {QStringLiteral("Abertura"), QStringLiteral("DataHoraMovimento"), K::DateTime},
        {QStringLiteral("Fechamento"), QStringLiteral("DataFechamento"), K::DateTime},
        {QStringLiteral("Valor Inicial"), QStringLiteral("ValorInicial"), K::Money},
        {QStringLiteral("Dinheiro"), QStringLiteral("Dinheiro"), K::Money},
        {QStringLiteral("Pix"), QStringLiteral("Pix"), K::Money},
        {QStringLiteral("Débito"), QStringLiteral("Debito"), K::Money},
        {QStringLiteral("Crédito"), QStringLiteral("Credito"), K::Money},
        {QStringLiteral("Cheque"), QStringLiteral("Cheque"), K::Money},
        {QStringLiteral("Outros"), QStringLiteral("Outros"), K::Money},
        {QStringLiteral("Total de Entradas"), QStringLiteral("Entradas"), K::Money},
        {QStringLiteral("Sangria"), QStringLiteral("Sangria"), K::Money},
        {QStringLiteral("Troco"), QStringLiteral("Troco"), K::Money},
        {QStringLiteral("Total de Saídas"), QStringLiteral("Saidas"), K::Money},
        {QStringLiteral("Total Fechamento"), QStringLiteral("Fechamento"), K::Money},
    };
    return t;
}

TFrmRelFechamento::TFrmRelFechamento(QWidget* parent)
    : TFrmFiltroRelatorio(parent, {"FrmRelFechamento", QStringLiteral("Relatório de Fechamento"),
                                   QStringLiteral("Escolha o período"), true, false}) {}

void TFrmRelFechamento::Confirmar() {
    const int caixa = caixaEscolhido();
    if (caixa < 0) {
        relatorio::avisar(this, QStringLiteral("Escolha o Caixa!"), QStringLiteral("TILVAR"));
        EdtCaixa->setFocus();
        return;
    }
    const auto periodo = periodoTolerante();
    if (!periodo)
        return;
    TCaixaController controller;
    TCaixaModel& m = controller.CaixaModel();
    m.Dtaini = relatorio::inicioDoDia(periodo->first);
    m.Dtafim = relatorio::fimDoDia(periodo->second);
    m.Caixa = caixa;
    if (!controller.RelFechamento()) {
        relatorio::avisar(this, QStringLiteral("Verifique a data do Fechamento!"),
                          QStringLiteral("TILVAR"));
        return;
    }
    relatorio::visualizar(this, modeloRelFechamento(), DM->CdsMovimentoCaixa);
}
