#pragma once

#include "kit/ConferirCampos.h"
#include "data/ResultSetModel.h"

#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <utility>

class DateEdit;
class QAbstractButton;
class QComboBox;
class QLineEdit;
class QTableView;
class QWidget;
class ResultSet;

// The cycle every registry window shares: a read-only list on a result set, an edit panel that is
// enabled only while a record is being entered or changed, Novo / Alterar / Salvar / delete, and an
// incremental search.
//
// Its one rule: the fields always show the list's current row. Every reload, every change of
// current row (click, arrow keys, Page Up/Down, wheel, search, a child window moving a shared
// list) and every save that returns to browsing refills them, so "Alterar" → "Salvar" and a delete
// always act on the record that is shown.
//
// A window builds its controls, then configures one cycle: its list, panel, buttons, grid, the
// fields bound to columns, and the hooks that hold its own rules and controller calls.
class CicloCadastro : public QObject {
    Q_OBJECT
public:
    // What a save did: stored (the list is reloaded and the window browses), failed (the window
    // browses and shows the current row again), or stays in its mode (a check refused the input,
    // or the window lets the user correct and save again).
    enum class Resultado { Gravado, Falhou, Continua };

    // What a delete did: declined by the user (nothing happens), done (the list is reloaded), or
    // refused (the list is reloaded unless the window says otherwise).
    enum class Exclusao { Desistiu, Excluido, Falhou };

    // How a bound field shows its column.
    enum class Formato {
        Texto,    // text as is; numbers in general format with decimal comma ("12,5")
        Inteiro,  // "1234"
        Dinheiro, // "#,0.00": "1.234,50"
    };

    // `modo` is the window's program-wide mode ("", "Inserir", "Alterar").
    CicloCadastro(QWidget* janela, ResultSet& lista, QString& modo);

    // --- Set-up --------------------------------------------------------------------------------
    void setPainel(QWidget* painel);
    void setBotoes(QAbstractButton* novo, QAbstractButton* alterar, QAbstractButton* salvar,
                   QAbstractButton* excluir = nullptr);
    // Read-only, whole-row grid bound to the list; returns its model.
    ResultSetModel* setGrade(QTableView* grade, const QList<ResultSetModel::ColumnSpec>& colunas);
    // After every change of the text, the list moves to the first row whose column begins with it,
    // ignoring case (none: the current row stays); the fields follow the row.
    void setPesquisa(QLineEdit* campo, const QString& coluna);

    // Fields filled from a column of the current row (a missing column or an empty list empties
    // them). Filling runs before the `preencher` hook.
    void campo(QLineEdit* edit, const QString& coluna, Formato formato = Formato::Texto);
    void campo(DateEdit* edit, const QString& coluna);   // NULL or the zero date: empty
    void campo(QComboBox* combo, const QString& coluna); // the column's text

    // What a field must hold before a save is sent (bound line edits are plain text unless given
    // here). Before `gravar`, every enabled bound field and every field given here is checked,
    // dates included: a refusal is said and the window stays in its mode.
    void conferir(QLineEdit* edit, Regra regra);

    // Question asked before a delete; empty when the `excluir` hook asks its own.
    void setPerguntaExcluir(const QString& texto) { m_perguntaExcluir = texto; }

    // --- The window's own rules ------------------------------------------------------------------
    std::function<bool()> consultar;   // reloads the list; false keeps the previous rows
    std::function<void()> preencher;   // fills what the bound fields do not
    std::function<void()> limpar;      // empties the fields for a new record
    std::function<Resultado()> gravar; // checks, sends and says so; by `modo`
    std::function<void(const QString& modoGravado)> aposGravar; // after a stored save, browsing
    std::function<void(const QString& modo)> aposFalhar;     // after a failed save, browsing
    std::function<Exclusao()> excluir; // deletes the current row (after the question)
    std::function<void()> aposExcluir; // after a delete done or refused
    bool recarregarSeExclusaoFalhar = true;

    // --- Actions (the buttons call these; tests may too)
    // -------------------------------------------
    void novo();
    void alterar();
    void salvar();
    void deletar();

    void abrir();        // a window's first showing: browsing, the list loaded and shown
    bool recarregar();   // consultar(); the fields follow the reloaded list
    void mostrarAtual(); // refill the fields from the current row now
    void navegar();      // browsing: mode empty, panel off, Novo and Alterar on, Salvar off
    bool navegando() const { return m_modo.isEmpty(); }
    const QString& modo() const { return m_modo; }
    ResultSet& lista() const { return m_lista; }
    // True when the list has a current row.
    bool temAtual() const;

private:
    struct Ligacao {
        QPointer<QWidget> campo;
        QString coluna;
        Formato formato;
        int tipo; // 0 line edit, 1 date edit, 2 combo box
    };

    void preencherCampos();
    bool camposConferem();
    void setEditando(bool editando);

    QWidget* m_janela;
    ResultSet& m_lista;
    QString& m_modo;
    QPointer<QWidget> m_painel;
    QPointer<QAbstractButton> m_novo, m_alterar, m_salvar, m_excluir;
    QList<Ligacao> m_campos;
    QList<std::pair<QPointer<QLineEdit>, Regra>> m_regras;
    QString m_perguntaExcluir = QStringLiteral("Deseja excluir o registro?");
    bool m_preenchendo = false;
};

// The text a field shows for a value of the list: numbers with decimal comma in general format,
// dates dd/mm/yyyy (NULL or the zero date empty), text as is.
QString textoDoCampo(const FieldRef& valor,
                     CicloCadastro::Formato formato = CicloCadastro::Formato::Texto);
