#pragma once

#include "platform/ReportTable.h"
#include "platform/ReportTemplate.h"
#include "platform/TDateTime.h"

#include <QDialog>
#include <QString>

#include <optional>

class DateEdit;
class QComboBox;
class QPushButton;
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

// What the report windows share: a fixed-size, centred window with a group holding the start
// date `Dtaini`, the word "à" and the end date `Dtafim` (both today when the window shows), with
// the register list `EdtCaixa` ("Caixa:", NomeCaixa shown, CaixaID kept) on a second line when
// asked, and the button "Confirmar", which runs Confirmar(). Enter moves on as Tab does.
class TFrmFiltroRelatorio : public QDialog {
    Q_OBJECT
public:
    struct Opcoes {
        const char* nome;   // objectName
        QString titulo;     // caption
        QString grupo;      // the group's title
        bool caixa = false; // with the register list
        bool minimizar = false;
    };
    TFrmFiltroRelatorio(QWidget* parent, const Opcoes& opcoes);

    DateEdit* Dtaini = nullptr;
    DateEdit* Dtafim = nullptr;
    QComboBox* EdtCaixa = nullptr; // only with the register list
    QPushButton* BtnConfirmar = nullptr;

    virtual void Confirmar() = 0;

    // The chosen register's CaixaID, or -1 when none is chosen.
    int caixaEscolhido() const;

protected:
    void showEvent(QShowEvent* e) override;

    // The period's two days, read as the sales windows do: an unreadable date says
    // "Data Inválida!" and an end before the start "Período Inválido!" (caption "Pedido de
    // Venda"), and nothing is returned.
    std::optional<std::pair<TDateTime, TDateTime>> periodoEstrito();
    // As the closing and ABC windows do: an unreadable date is said and then reads as no date;
    // an end before the start says "Período Inválido!"; a missing date stops without a word.
    std::optional<std::pair<TDateTime, TDateTime>> periodoTolerante();

private:
    bool m_carregado = false;
};

namespace relatorio {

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
