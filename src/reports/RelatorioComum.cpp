#include "reports/RelatorioComum.h"

#include "controllers/UCaixaController.h"
#include "data/DataModule.h"
#include "data/ResultSet.h"
#include "platform/DateEdit.h"
#include "platform/Dialogs.h"
#include "platform/EnterAsTab.h"
#include "platform/ErrorHandler.h"
#include "platform/Regional.h"
#include "platform/ReportDocument.h"
#include "platform/ReportPreview.h"

#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

int ResultSetReportTable::rowCount() const {
    return m_rows.rowCount();
}
int ResultSetReportTable::columnCount() const {
    return m_rows.columnCount();
}
QString ResultSetReportTable::columnName(int column) const {
    return m_rows.columns()[column].name;
}

ReportTable::Kind ResultSetReportTable::kind(int column) const {
    switch (m_rows.columns()[column].type) {
    case FieldType::Integer:
        return Kind::Integer;
    case FieldType::Float:
    case FieldType::Currency:
        return Kind::Number;
    case FieldType::DateTime:
        return Kind::DateTime;
    case FieldType::String:
    case FieldType::Boolean:
        break;
    }
    return Kind::Text;
}

QVariant ResultSetReportTable::value(int row, int column) const {
    const QVariant v = m_rows.value(row, column);
    if (!v.isValid() || v.isNull())
        return {};
    switch (m_rows.columns()[column].type) {
    case FieldType::Currency:
        return Currency::fromRaw(v.toLongLong()).toDouble();
    case FieldType::Float:
        return v.toDouble();
    case FieldType::Integer:
        return v.toLongLong();
    case FieldType::DateTime: {
        const TDateTime t(v.toDouble());
        return t.isZero() ? QVariant() : QVariant(t.toQDateTime());
    }
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("Sim") : QStringLiteral("Não");
    case FieldType::String:
        break;
    }
    return v.toString();
}

TFrmFiltroRelatorio::TFrmFiltroRelatorio(QWidget* parent, const Opcoes& o) : QDialog(parent) {
    setObjectName(QString::fromLatin1(o.nome));
    setWindowTitle(o.titulo);
    Qt::WindowFlags f = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                        Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (o.minimizar)
        f |= Qt::WindowMinimizeButtonHint;
    setWindowFlags(f);

    auto* grupo = new QGroupBox(o.grupo, this);
    Dtaini = new DateEdit(grupo);
    Dtaini->setObjectName(QStringLiteral("Dtaini"));
    Dtaini->setAccessibleName(QStringLiteral("Data inicial"));
    Dtafim = new DateEdit(grupo);
    Dtafim->setObjectName(QStringLiteral("Dtafim"));
    auto* a = new QLabel(QStringLiteral("à"), grupo);
    a->setBuddy(Dtafim);
    a->setAlignment(Qt::AlignCenter);
    auto* g = new QGridLayout(grupo);
    g->addWidget(Dtaini, 0, 0);
    g->addWidget(a, 0, 1);
    g->addWidget(Dtafim, 0, 2);
    if (o.caixa) {
        EdtCaixa = new QComboBox(grupo);
        EdtCaixa->setObjectName(QStringLiteral("EdtCaixa"));
        auto* rotulo = new QLabel(QStringLiteral("Caixa:"), grupo);
        rotulo->setBuddy(EdtCaixa);
        g->addWidget(rotulo, 1, 0, Qt::AlignRight);
        g->addWidget(EdtCaixa, 1, 1, 1, 2);
    }

    BtnConfirmar = new QPushButton(QStringLiteral("Confirmar"), this);
    BtnConfirmar->setObjectName(QStringLiteral("BtnConfirmar"));
    BtnConfirmar->setAutoDefault(false);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BtnConfirmar);
    auto* root = new QVBoxLayout(this);
    root->addWidget(grupo);
    root->addLayout(botoes);
    root->setSizeConstraint(QLayout::SetFixedSize);

    // Leaving the last field (the register list or the end date) lands on "Confirmar".
    setTabOrder(Dtaini, Dtafim);
    if (EdtCaixa) {
        setTabOrder(Dtafim, EdtCaixa);
        setTabOrder(EdtCaixa, BtnConfirmar);
    } else {
        setTabOrder(Dtafim, BtnConfirmar);
    }
    EnterAsTab::install(this);
    connect(BtnConfirmar, &QPushButton::clicked, this,
            [this] { runGuarded(this, [this] { Confirmar(); }); });
}

void TFrmFiltroRelatorio::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (m_carregado)
        return;
    m_carregado = true;
    Dtaini->setQDate(QDate::currentDate());
    Dtafim->setQDate(QDate::currentDate());
    if (EdtCaixa) {
        runGuarded(this, [this] {
            TCaixaController caixas;
            caixas.ConsultarCaixa();
            EdtCaixa->clear();
            const ResultSet& r = DM->CdsCaixa;
            const int nome = r.columnIndex(QStringLiteral("NomeCaixa"));
            const int id = r.columnIndex(QStringLiteral("CaixaID"));
            if (nome >= 0 && id >= 0)
                for (int i = 0; i < r.rowCount(); ++i)
                    EdtCaixa->addItem(r.fieldAt(i, nome).asString(), r.fieldAt(i, id).asInteger());
            EdtCaixa->setCurrentIndex(-1);
        });
    }
    Dtaini->setFocus();
}

int TFrmFiltroRelatorio::caixaEscolhido() const {
    return !EdtCaixa || EdtCaixa->currentIndex() < 0 ? -1 : EdtCaixa->currentData().toInt();
}

std::optional<std::pair<TDateTime, TDateTime>> TFrmFiltroRelatorio::periodoEstrito() {
    const QString titulo = QStringLiteral("Pedido de Venda");
    if (!Dtaini->hasValidDate() || !Dtafim->hasValidDate()) {
        relatorio::avisar(this, QStringLiteral("Data Inválida!"), titulo);
        return std::nullopt;
    }
    if (Dtafim->date() < Dtaini->date()) {
        relatorio::avisar(this, QStringLiteral("Período Inválido!"), titulo);
        return std::nullopt;
    }
    return std::pair{Dtaini->date(), Dtafim->date()};
}

std::optional<std::pair<TDateTime, TDateTime>> TFrmFiltroRelatorio::periodoTolerante() {
    const QString titulo = QStringLiteral("Pedido de Venda");
    if (!Dtaini->hasValidDate() || !Dtafim->hasValidDate())
        relatorio::avisar(this, QStringLiteral("Data Inválida!"), titulo);
    const TDateTime ini = Dtaini->date(), fim = Dtafim->date();
    if (fim < ini) {
        relatorio::avisar(this, QStringLiteral("Período Inválido!"), titulo);
        return std::nullopt;
    }
    if (ini.days() <= 0 || fim.days() <= 0)
        return std::nullopt;
    return std::pair{ini, fim};
}

namespace relatorio {

TDateTime inicioDoDia(TDateTime dia) {
    return dia.dateOnly();
}

TDateTime fimDoDia(TDateTime dia) {
    const QDate d = dia.date();
    return TDateTime::encode(d.year(), d.month(), d.day(), 23, 59, 59);
}

QString dataCurta(TDateTime dia) {
    return dateToStr(dia);
}

void visualizar(QWidget* parent, const ReportTemplate& modelo, const ResultSet& linhas) {
    ResultSetReportTable tabela(linhas);
    ReportDocument documento(modelo, tabela);
    mostrarRelatorio(parent, documento);
}

void avisar(QWidget* parent, const QString& texto, const QString& titulo) {
    dialogs().message(parent, texto, titulo, Dialogs::Icon::Warning);
}

} // namespace relatorio
