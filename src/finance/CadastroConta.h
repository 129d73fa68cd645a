#pragma once

#include "kit/CicloCadastro.h"

#include <QDialog>
#include <QList>
#include <QString>

class DateEdit;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class ResultSet;

// The accounts form the payables and receivables windows share: one page "Conta" with the code,
// the search, the description and its dates, the amounts and bank details, the list below and
// Novo / Alterar / Deletar / Salvar. Each window adds its own fields and keeps its rules in its
// configuration (the hooks below): what it reads and sends, what it shows.
//
// A save returns to browsing whether it succeeded or not. After an insert, stored or refused, the
// list is reloaded and its last row shown (the list comes in key order); after a change the
// changed account is shown. A delete declined does nothing; a refused one reloads the list.
class CadastroConta : public QDialog {
    Q_OBJECT
public:
    QWidget* PnCadastro = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QLineEdit* EdtCodigo = nullptr;
    QLineEdit* EdtPesquisar = nullptr;
    QLineEdit* EdtDescricao = nullptr;
    DateEdit* EdtEmissao = nullptr;
    DateEdit* EdtVencimento = nullptr;
    QLineEdit* EdtBanco = nullptr;
    QLineEdit* EdtFatura = nullptr;
    QLineEdit* EdtCheque = nullptr;
    QPushButton* btnNovo = nullptr;
    QPushButton* btnAlterar = nullptr;
    QPushButton* btnDeletar = nullptr;
    QPushButton* BtnSalvar = nullptr;

    CicloCadastro* ciclo() const { return m_ciclo; }

protected:
    // A field of the page and its caption, `colunas` cells wide.
    struct Celula {
        QString rotulo;
        QWidget* campo;
        int colunas = 1;
        bool oculta = false; // kept in its place but not shown
    };

    CadastroConta(QWidget* parent, const char* nome, const QString& titulo, ResultSet& lista,
                  QString& modo);

    QWidget* pagina() const { return m_pagina; }
    // An amount field: right-aligned, "0" at first, formatted "#,##0.00" on leaving, checked as
    // money before a save and shown in that format.
    QLineEdit* novoValor(const char* nome, const QString& coluna);

    // Lays the page out: code and search, description, issue and due dates, then `celulas` four
    // to a row; the list below (every column unless `colunas`), the buttons, the tab order.
    void montar(QTableView* grade, const QList<ResultSetModel::ColumnSpec>& colunas,
                const QList<Celula>& celulas, const QList<QWidget*>& ordem, int largura,
                int altura);

    // --- Each window's rules --------------------------------------------------------------
    virtual bool consultar() = 0;
    // Sends the typed account (key `codigo`, 0 for a new one); reads every field before sending
    // (a field that is not a date or an integer throws its conversion error).
    virtual bool gravarConta(bool inserir, int codigo) = 0;
    virtual bool excluirConta(int codigo) = 0;
    virtual void preencherConta() {}
    virtual void limparConta() {}

    void showEvent(QShowEvent* e) override;

private:
    CicloCadastro::Resultado gravar();

    ResultSet& m_lista;
    QWidget* m_pagina = nullptr;
    CicloCadastro* m_ciclo = nullptr;
    QList<QLineEdit*> m_valores;
    bool m_mostrada = false;
    bool m_excluiu = false;
    int m_gravado = 0; // key of the account just changed
};
