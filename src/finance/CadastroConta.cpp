/*
 * Builds the dialog that the accounts windows share and hands it to a CicloCadastro: the panel,
 * the buttons, the search field, the field-to-column bindings, and hooks that the cycle calls to
 * query, fill, clear, save and delete. The hooks forward to the virtual consultar, gravarConta,
 * excluirConta, preencherConta and limparConta that each window implements. A subclass constructor
 * adds its own fields, amounts through novoValor, and then calls montar once to lay out the page
 * and grid. The cycle is opened on the first show only.
 */
#include "finance/CadastroConta.h"

#include "kit/CamposCadastro.h"
#include "data/ResultSet.h"
#include "finance/CamposConta.h"
#include "platform/DateEdit.h"
#include "platform/Dialogs.h"
#include "platform/EnterAsTab.h"
#include "platform/FormatarNumero.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

namespace {
} // namespace

CadastroConta::CadastroConta(QWidget* parent, const char* nome, const QString& titulo,
                             ResultSet& lista, QString& modo)
    : QDialog(parent), m_lista(lista) {
    setObjectName(QLatin1String(nome));
    setWindowTitle(titulo);

    PnCadastro = new QWidget(this);
    PnCadastro->setObjectName(QStringLiteral("PnCadastro"));
    PageControl1 = paginasDoPainel(PnCadastro);
    m_pagina = new QWidget;
    PageControl1->addTab(m_pagina, QStringLiteral("Conta"));

    const QString zero = QStringLiteral("0");
    // Disabled because the key comes from the list, never from typing.
    EdtCodigo = novoCampo(m_pagina, "EdtCodigo", 0, Letras::Digitos);
    EdtCodigo->setEnabled(false);
    EdtPesquisar = novoCampo(m_pagina, "EdtPesquisar", 0, Letras::Livres);
    EdtPesquisar->setToolTip(QStringLiteral("Digite o nome da descrição para pesquisar"));
    EdtDescricao = novoCampo(m_pagina, "EdtDescricao", 100, Letras::Maiusculas);
    EdtEmissao = novaData(m_pagina, "EdtEmissao");
    EdtVencimento = novaData(m_pagina, "EdtVencimento");
    EdtBanco = novoCampo(m_pagina, "EdtBanco", 100, Letras::Maiusculas);
    // Invoice and cheque numbers start at "0", not empty.
    EdtFatura = novoCampo(m_pagina, "EdtFatura", 150, Letras::Digitos, zero);
    EdtCheque = novoCampo(m_pagina, "EdtCheque", 50, Letras::Digitos, zero);

    btnNovo = novoBotao(this, "btnNovo", QStringLiteral("Novo"));
    btnAlterar = novoBotao(this, "btnAlterar", QStringLiteral("Alterar"));
    btnDeletar = novoBotao(this, "btnDeletar", QStringLiteral("Deletar"));
    BtnSalvar = novoBotao(this, "BtnSalvar", QStringLiteral("Salvar"));

    // Created in the base constructor so that subclass constructors can bind fields through
    // novoValor and ciclo().
    m_ciclo = new CicloCadastro(this, lista, modo);
    m_ciclo->setPainel(PnCadastro);
    m_ciclo->setBotoes(btnNovo, btnAlterar, BtnSalvar, btnDeletar);
    m_ciclo->setPesquisa(EdtPesquisar, QStringLiteral("Descricao"));
    m_ciclo->campo(EdtCodigo, QStringLiteral("Codigo"));
    m_ciclo->campo(EdtDescricao, QStringLiteral("Descricao"));
    m_ciclo->campo(EdtEmissao, QStringLiteral("Emissao"));
    m_ciclo->campo(EdtVencimento, QStringLiteral("Vencimento"));
    m_ciclo->campo(EdtBanco, QStringLiteral("Banco"));
    m_ciclo->campo(EdtFatura, QStringLiteral("Fatura"));
    m_ciclo->campo(EdtCheque, QStringLiteral("Numcheque"));

    m_ciclo->consultar = [this] { return consultar(); };
    // Blank amount fields and the invoice field are shown as "0" before the window fills its own
    // fields.
    m_ciclo->preencher = [this] {
        for (QLineEdit* e : std::as_const(m_valores))
            zeroSeVazio(e);
        zeroSeVazio(EdtFatura);
        preencherConta();
    };
    // Puts the form in its new-record state: text empty, dates cleared, amount, invoice and cheque
    // fields "0", then the window's own fields, the first tab and focus on the description.
    m_ciclo->limpar = [this] {
        for (QLineEdit* e : {EdtCodigo, EdtDescricao, EdtBanco})
            e->clear();
        for (DateEdit* d : {EdtEmissao, EdtVencimento})
            d->clearDate();
        for (QLineEdit* e : std::as_const(m_valores))
            e->setText(QStringLiteral("0"));
        for (QLineEdit* e : {EdtFatura, EdtCheque})
            e->setText(QStringLiteral("0"));
        limparConta();
        PageControl1->setCurrentIndex(0);
        EdtDescricao->setFocus();
    };
    m_ciclo->gravar = [this] { return gravar(); };
    m_ciclo->aposGravar = [this](const QString& modoGravado) {
        // After an insert the last row is shown; otherwise the row whose Codigo is the key gravar
        // stored in m_gravado. If the list has no Codigo column the position stays as it is.
        if (modoGravado == QLatin1String("Inserir"))
            m_lista.last(); // the new account (the list comes in key order)
        else if (m_lista.hasColumn(QStringLiteral("Codigo")))
            m_lista.locate(QStringLiteral("Codigo"), m_gravado);
    };
    m_ciclo->excluir = [this] {
        // Keeps the outcome so aposExcluir shows its message only after a successful delete.
        m_excluiu = excluirConta(m_lista.field(QStringLiteral("Codigo")).asInteger());
        return m_excluiu ? CicloCadastro::Exclusao::Excluido : CicloCadastro::Exclusao::Falhou;
    };
    m_ciclo->aposExcluir = [this] {
        if (m_excluiu)
            dialogs().message(this, QStringLiteral("Registro apagado com sucesso."), tilvar(),
                              Dialogs::Icon::Information);
    };
    connect(btnAlterar, &QPushButton::clicked, this, [this] {
        // Focuses the description only when the click took the cycle out of browsing.
        if (!m_ciclo->navegando())
            EdtDescricao->setFocus();
    });
}

QLineEdit* CadastroConta::novoValor(const char* nome, const QString& coluna) {
    QLineEdit* v = novoCampo(m_pagina, nome, 50, Letras::Livres, QStringLiteral("0"));
    v->setAlignment(Qt::AlignRight);
    // Listed in m_valores so that the preencher and limpar hooks can reset every amount field.
    m_valores.append(v);
    m_ciclo->campo(v, coluna, CicloCadastro::Formato::Dinheiro);
    m_ciclo->conferir(v, Regra::Valor);
    // The dialog owns the focus-out filter, so it lives as long as the fields.
    formatarAoSair(this, {v});
    return v;
}

void CadastroConta::montar(QTableView* grade, const QList<ResultSetModel::ColumnSpec>& colunas,
                           const QList<Celula>& celulas, const QList<QWidget*>& ordem,
                           int largura, int altura) {
    auto* g = new QGridLayout(m_pagina);
    rotular(g, 0, 0, QStringLiteral("Código"), EdtCodigo);
    rotular(g, 0, 1, QStringLiteral("Pesquisar por:"), EdtPesquisar, 3);
    rotular(g, 2, 0, QStringLiteral("Descrição"), EdtDescricao, 2);
    rotular(g, 2, 2, QStringLiteral("Emissão"), EdtEmissao);
    rotular(g, 2, 3, QStringLiteral("Vencimento"), EdtVencimento);
    int linha = 4, coluna = 0;
    for (const Celula& c : celulas) {
        // Cells flow four columns wide and a cell that does not fit wraps: after three 1-wide
        // cells (coluna 3), a 2-wide cell gives 5 > 4 and moves two grid rows down to column 0.
        if (coluna + c.colunas > 4) {
            linha += 2;
            coluna = 0;
        }
        QLabel* r = rotular(g, linha, coluna, c.rotulo, c.campo, c.colunas);
        // A hidden cell still uses up its columns, so the cells after it keep their places.
        if (c.oculta) {
            r->hide();
            c.campo->hide();
        }
        coluna += c.colunas;
    }
    // Equal stretch, so the four columns share the width evenly.
    for (int c = 0; c < 4; ++c)
        g->setColumnStretch(c, 1);

    m_ciclo->setGrade(grade, colunas);
    montarCadastro(this, PnCadastro, grade, {btnNovo, btnAlterar, btnDeletar, BtnSalvar});
    resize(largura, altura);
    ordemTab(ordem);
    EnterAsTab::install(this);
}

void CadastroConta::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Later shows of the same dialog do not open the cycle again.
    if (m_mostrada)
        return;
    m_mostrada = true;
    m_ciclo->abrir();
}

CicloCadastro::Resultado CadastroConta::gravar() {
    const bool inserir = m_ciclo->modo() == QLatin1String("Inserir");
    // Altering with no current row sends key 0, the same as a new account.
    const int codigo =
        !inserir && m_ciclo->temAtual() ? m_lista.field(QStringLiteral("Codigo")).asInteger() : 0;
    // Stored before sending so that aposGravar can find the changed account after the list
    // reloads.
    m_gravado = codigo;
    const bool gravou = gravarConta(inserir, codigo);
    // Returns to the first tab whether the save succeeded or not.
    PageControl1->setCurrentIndex(0);
    if (gravou)
        return CicloCadastro::Resultado::Gravado;
    if (inserir) {
        // A refused insert: the list as the server holds it now, at its last row.
        m_ciclo->recarregar();
        m_lista.last();
    }
    return CicloCadastro::Resultado::Falhou;
}
