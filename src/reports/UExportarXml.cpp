#include "reports/UExportarXml.h"

#include "controllers/ExportacaoNFCe.h"
#include "controllers/RelogioFiscal.h"
#include "controllers/UNFCeEventosController.h"
#include "data/DataModule.h"
#include "platform/CursorEspera.h"
#include "platform/Dialogs.h"
#include "platform/EnterAsTab.h"
#include "platform/ErrorHandler.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {
const QString kTitulo = QStringLiteral("Exportar XML");
}

TFrmExportarXml::TFrmExportarXml(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmExportarXml"));
    setWindowTitle(kTitulo);
    CmbMes = new QComboBox(this);
    CmbMes->setObjectName(QStringLiteral("CmbMes"));
    for (const char* m : {"Janeiro", "Fevereiro", "Março", "Abril", "Maio", "Junho", "Julho",
                          "Agosto", "Setembro", "Outubro", "Novembro", "Dezembro"})
        CmbMes->addItem(QString::fromUtf8(m));
    EdtAno = new QSpinBox(this);
    EdtAno->setObjectName(QStringLiteral("EdtAno"));
    EdtAno->setRange(2000, 2999);
    // The month before the shop's (by the server's clock): what the accountant asks for at the
    // start of a month.
    QDate hoje = QDate::currentDate();
    try {
        hoje = RelogioFiscal::agoraNaLoja(RelogioFiscal::daSessao()).date();
    } catch (const std::exception&) {
        // no server clock: this machine's date is only a proposal
    }
    const QDate anterior = hoje.addMonths(-1);
    CmbMes->setCurrentIndex(anterior.month() - 1);
    EdtAno->setValue(anterior.year());
    BtnExportar = new QPushButton(QStringLiteral("Exportar"), this);
    BtnExportar->setObjectName(QStringLiteral("BtnExportar"));
    BtnExportar->setAutoDefault(false);

    auto* form = new QFormLayout;
    auto* lMes = new QLabel(QStringLiteral("Mês:"), this);
    lMes->setBuddy(CmbMes);
    auto* lAno = new QLabel(QStringLiteral("Ano:"), this);
    lAno->setBuddy(EdtAno);
    form->addRow(lMes, CmbMes);
    form->addRow(lAno, EdtAno);
    auto* explica =
        new QLabel(QStringLiteral("NFC-e autorizadas, cancelamentos e inutilizações do mês, "
                                  "com o resumo por situação (PDF e CSV)."),
                   this);
    explica->setWordWrap(true);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BtnExportar);
    auto* root = new QVBoxLayout(this);
    root->addWidget(explica);
    root->addLayout(form);
    root->addLayout(botoes);
    root->setSizeConstraint(QLayout::SetFixedSize);
    EnterAsTab::install(this);
    connect(BtnExportar, &QPushButton::clicked, this,
            [this] { runGuarded(this, [this] { Exportar(); }); });
}

bool TFrmExportarXml::Exportar() {
    const int mes = CmbMes->currentIndex() + 1;
    const int ano = EdtAno->value();
    QString pasta = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (pasta.isEmpty())
        pasta = QDir::homePath();
    const QString sugerido =
        QDir(pasta).filePath(exportacaonfce::nomeArquivo(DM->cnpj(), ano, mes));
    const QString caminho =
        dialogs().saveFileName(this, kTitulo, sugerido, QStringLiteral("Arquivo ZIP (*.zip)"));
    if (caminho.isEmpty())
        return false;
    TNFCeEventosController::Resultado r;
    {
        CursorEspera espera;
        r = TNFCeEventosController().Exportar(ano, mes, caminho);
    }
    dialogs().message(this, r.mensagem, kTitulo,
                      r.ok ? Dialogs::Icon::Information : Dialogs::Icon::Warning);
    return r.ok;
}
