#include "reports/RelatorioComum.h"

#include "data/DataModule.h"
#include "data/ResultSet.h"
#include "platform/DateEdit.h"
#include "platform/Dialogs.h"
#include "platform/Regional.h"
#include "platform/ReportDocument.h"
#include "platform/ReportPreview.h"

#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

int ResultSetReportTable::rowCount() const { return m_rows.rowCount(); }
int ResultSetReportTable::columnCount() const { return m_rows.columnCount(); }
QString ResultSetReportTable::columnName(int column) const { return m_rows.columns()[column].name; }

ReportTable::Kind ResultSetReportTable::kind(int column) const {
    switch (m_rows.columns()[column].type) {
    case FieldType::Integer: return Kind::Integer;
    case FieldType::Float:
    case FieldType::Currency: return Kind::Number;
    case FieldType::DateTime: return Kind::DateTime;
    case FieldType::String:
    case FieldType::Boolean: break;
    }
    return Kind::Text;
}

QVariant ResultSetReportTable::value(int row, int column) const {
    const QVariant v = m_rows.value(row, column);
    if (!v.isValid() || v.isNull())
        return {};
    switch (m_rows.columns()[column].type) {
    case FieldType::Currency: return Currency::fromRaw(v.toLongLong()).toDouble();
    case FieldType::Float: return v.toDouble();
    case FieldType::Integer: return v.toLongLong();
    case FieldType::DateTime: {
        const TDateTime t(v.toDouble());
        return t.isZero() ? QVariant() : QVariant(t.toQDateTime());
    }
    case FieldType::Boolean: return v.toBool() ? QStringLiteral("Sim") : QStringLiteral("Não");
    case FieldType::String: break;
    }
    return v.toString();
}

namespace relatorio {

void janelaDeFiltro(QDialog* janela, const QString& titulo, bool minimizar) {
    janela->setWindowTitle(titulo);
    Qt::WindowFlags f = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                        Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (minimizar)
        f |= Qt::WindowMinimizeButtonHint;
    janela->setWindowFlags(f);
}

QGroupBox* grupoPeriodo(QWidget* parent, const QString& titulo, DateEdit** dtaini,
                        DateEdit** dtafim, QComboBox** caixa) {
    auto* grupo = new QGroupBox(titulo, parent);
    auto* ini = new DateEdit(grupo);
    ini->setObjectName(QStringLiteral("Dtaini"));
    ini->setAccessibleName(QStringLiteral("Data inicial"));
    auto* fim = new DateEdit(grupo);
    fim->setObjectName(QStringLiteral("Dtafim"));
    auto* a = new QLabel(QStringLiteral("à"), grupo);
    a->setBuddy(fim);
    a->setAlignment(Qt::AlignCenter);
    ini->setQDate(QDate::currentDate());
    fim->setQDate(QDate::currentDate());

    auto* g = new QGridLayout(grupo);
    g->addWidget(ini, 0, 0);
    g->addWidget(a, 0, 1);
    g->addWidget(fim, 0, 2);
    if (caixa) {
        auto* lista = new QComboBox(grupo);
        lista->setObjectName(QStringLiteral("EdtCaixa"));
        lista->setEditable(false);
        auto* rotulo = new QLabel(QStringLiteral("Caixa:"), grupo);
        rotulo->setBuddy(lista);
        g->addWidget(rotulo, 1, 0, Qt::AlignRight);
        g->addWidget(lista, 1, 1, 1, 2);
        *caixa = lista;
    }
    *dtaini = ini;
    *dtafim = fim;
    return grupo;
}

void carregarCaixas(QComboBox* lista) {
    lista->clear();
    const ResultSet& caixas = DM->CdsCaixa;
    const int nome = caixas.columnIndex(QStringLiteral("NomeCaixa"));
    const int id = caixas.columnIndex(QStringLiteral("CaixaID"));
    if (nome >= 0 && id >= 0)
        for (int r = 0; r < caixas.rowCount(); ++r)
            lista->addItem(caixas.fieldAt(r, nome).asString(), caixas.fieldAt(r, id).asInteger());
    lista->setCurrentIndex(-1);
}

int caixaEscolhido(const QComboBox* lista) {
    return lista->currentIndex() < 0 ? -1 : lista->currentData().toInt();
}

TDateTime inicioDoDia(TDateTime dia) { return dia.dateOnly(); }

TDateTime fimDoDia(TDateTime dia) {
    const QDate d = dia.date();
    return TDateTime::encode(d.year(), d.month(), d.day(), 23, 59, 59);
}

QString dataCurta(TDateTime dia) { return dateToStr(dia); }

void visualizar(QWidget* parent, const ReportTemplate& modelo, const ResultSet& linhas) {
    ResultSetReportTable tabela(linhas);
    ReportDocument documento(modelo, tabela);
    mostrarRelatorio(parent, documento);
}

void avisar(QWidget* parent, const QString& texto, const QString& titulo) {
    dialogs().message(parent, texto, titulo, Dialogs::Icon::Warning);
}

} // namespace relatorio
