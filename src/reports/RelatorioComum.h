#pragma once

#include "platform/ReportTable.h"
#include "platform/ReportTemplate.h"
#include "platform/TDateTime.h"

#include <QString>

class DateEdit;
class QComboBox;
class QDialog;
class QGroupBox;
class QWidget;
class ResultSet;

// The rows of a data-module result set as a report reads them: money and floats as numbers,
// date-times as dates (the zero date reads as no date), booleans as "Sim"/"Não".
class ResultSetReportTable : public ReportTable {
public:
    explicit ResultSetReportTable(const ResultSet& rows) : m_rows(rows) {}
    int rowCount() const override;
    int columnCount() const override;
    QString columnName(int column) const override;
    Kind kind(int column) const override;
    QVariant value(int row, int column) const override;

private:
    const ResultSet& m_rows;
};

// What the report windows share.
namespace relatorio {

// The fixed-size, centred look of the filter windows: single border, system menu, close box,
// and a minimise box when asked.
void janelaDeFiltro(QDialog* janela, const QString& titulo, bool minimizar);

// The group holding the period: the start date, the word "à" and the end date (both today).
// With `caixa` a register list follows on a second line after "Caixa:".
QGroupBox* grupoPeriodo(QWidget* parent, const QString& titulo, DateEdit** dtaini,
                        DateEdit** dtafim, QComboBox** caixa = nullptr);

// Fills the register list from DM->CdsCaixa: NomeCaixa shown, CaixaID kept; none chosen.
void carregarCaixas(QComboBox* lista);
// The chosen register's CaixaID, or -1 when none is chosen.
int caixaEscolhido(const QComboBox* lista);

// The period's bounds: the day at 00:00:00 and at 23:59:59.
TDateTime inicioDoDia(TDateTime dia);
TDateTime fimDoDia(TDateTime dia);
// The date as the regional short date ("dd/mm/yyyy"), as the reports print the period.
QString dataCurta(TDateTime dia);

// Prepares the report over the rows and shows its preview modally.
void visualizar(QWidget* parent, const ReportTemplate& modelo, const ResultSet& linhas);

// A warning with the caption.
void avisar(QWidget* parent, const QString& texto, const QString& titulo);

} // namespace relatorio
