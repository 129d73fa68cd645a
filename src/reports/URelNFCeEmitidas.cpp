#include "reports/URelNFCeEmitidas.h"

#include "controllers/ExportacaoNFCe.h"
#include "controllers/UNFCeEventosController.h"
#include "data/DataModule.h"
#include "platform/DateEdit.h"
#include "platform/Dialogs.h"
#include "platform/ReportDocument.h"
#include "platform/ReportPreview.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

TFrmRelNFCeEmitidas::TFrmRelNFCeEmitidas(QWidget* parent)
    : TFrmFiltroRelatorio(parent, {"FrmRelNFCeEmitidas", QStringLiteral("NFC-e emitidas"),
                                   QStringLiteral("Escolha o período, o caixa e a situação"), true,
                                   false}) {
    auto* grupo = findChild<QGroupBox*>();
    auto* g = qobject_cast<QGridLayout*>(grupo->layout());
    CmbSituacao = new QComboBox(grupo);
    CmbSituacao->setObjectName(QStringLiteral("CmbSituacao"));
    CmbSituacao->addItem(QStringLiteral("Todas"), QString());
    CmbSituacao->addItem(QStringLiteral("Autorizada"), QStringLiteral("autorizada"));
    CmbSituacao->addItem(QStringLiteral("Contingência pendente"), QStringLiteral("contingencia"));
    CmbSituacao->addItem(QStringLiteral("Rejeitada"), QStringLiteral("rejeitada"));
    CmbSituacao->addItem(QStringLiteral("Cancelada"), QStringLiteral("cancelada"));
    CmbSituacao->addItem(QStringLiteral("Inutilizada"), QStringLiteral("inutilizada"));
    auto* rotulo = new QLabel(QStringLiteral("Situação:"), grupo);
    rotulo->setBuddy(CmbSituacao);
    g->addWidget(rotulo, 2, 0, Qt::AlignRight);
    g->addWidget(CmbSituacao, 2, 1, 1, 2);
    setTabOrder(EdtCaixa, CmbSituacao);
    setTabOrder(CmbSituacao, BtnConfirmar);
}

void TFrmRelNFCeEmitidas::Confirmar() {
    const auto periodo = periodoEstrito();
    if (!periodo)
        return;
    const auto [ini, fim] = *periodo;
    const int caixa = std::max(0, caixaEscolhido());
    QString motivo;
    ResultSet linhas;
    if (!TNFCeEventosController().RelEmitidas(
            relatorio::inicioDoDia(ini).toQDateTime(), relatorio::fimDoDia(fim).toQDateTime(),
            caixa, CmbSituacao->currentData().toString(), linhas, &motivo)) {
        relatorio::avisar(
            this, motivo.isEmpty() ? QStringLiteral("Erro ao carregar o relatório.") : motivo,
            QStringLiteral("NFC-e emitidas"));
        return;
    }
    const QString filtro = QStringLiteral("Caixa: %1 - Situação: %2")
                               .arg(caixa ? EdtCaixa->currentText() : QStringLiteral("todos"),
                                    CmbSituacao->currentText());
    const ReportTemplate modelo = exportacaonfce::modeloEmitidas(relatorio::dataCurta(ini),
                                                                 relatorio::dataCurta(fim), filtro);
    const MemoryReportTable tabela = exportacaonfce::tabelaEmitidas(linhas);
    ReportDocument documento(modelo, tabela);
    mostrarRelatorio(this, documento);
}
