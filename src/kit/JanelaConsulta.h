#pragma once

#include "data/ResultSetModel.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class QGridLayout;
class QLineEdit;
class QPushButton;
class QTableView;
class ResultSet;

// What every picker shares: search fields with their labels above them, a read-only list on a
// result set, "Confirmar" at the bottom right. Typing in a search field moves the list to the
// first row whose column begins with the text (no match: the row stays); the arrow keys in a
// search field walk the list; Enter or a double click on the list confirms.
//
// The list's source is replaceable: setFonte names the set shown and the call that fills it at
// the first showing, so a picker can list a set kept elsewhere (in memory) instead of a server
// call's result.
class JanelaConsulta : public QDialog {
    Q_OBJECT
public:
    QPushButton* BtnConfirmar = nullptr;

    // The set listed and the call that fills it at the first showing (none: the set as it is).
    // A failed load keeps the set as it was.
    void setFonte(ResultSet* lista, std::function<void()> carregar = {});
    ResultSet* lista() const { return m_lista; }

    // Hands the current row back to the opener and closes (accepted).
    virtual void Confirmar() = 0;

protected:
    JanelaConsulta(QWidget* parent, const char* nome, const QString& titulo);

    // A search field (upper case unless `maiusculas` is false) under its label, in the next
    // column of the search row; `coluna` empty: the picker searches by itself.
    QLineEdit* campoBusca(const char* nome, const QString& rotulo, const QString& coluna,
                          int maximo = 100, bool maiusculas = true);
    // A button in the search row, beside the last field.
    QPushButton* botaoBusca(const char* nome, const QString& texto);
    // The list: read-only, whole rows, bound to the source; `colunas` empty: every column.
    QTableView* grade(const char* nome, const QString& nomeAcessivel,
                      const QList<ResultSetModel::ColumnSpec>& colunas = {});
    // Lays the window out (search row, list, "Confirmar") at the given size.
    void montar(int largura, int altura);

    void showEvent(QShowEvent* e) override;

private:
    void ligar(QLineEdit* campo, const QString& coluna);

    QPointer<ResultSet> m_lista;
    std::function<void()> m_carregar;
    QGridLayout* m_busca = nullptr;
    int m_colunaBusca = 0;
    QList<QLineEdit*> m_campos;
    QTableView* m_grade = nullptr;
    ResultSetModel* m_modelo = nullptr;
    QList<ResultSetModel::ColumnSpec> m_colunas;
    bool m_carregado = false;
};
