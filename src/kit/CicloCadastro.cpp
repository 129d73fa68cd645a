#include "kit/CicloCadastro.h"

#include "data/ResultSet.h"
#include "platform/Campos.h"
#include "platform/DateEdit.h"
#include "platform/Dialogs.h"
#include "platform/ErrorHandler.h"
#include "platform/Regional.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>

QString textoDoCampo(const FieldRef& valor, CicloCadastro::Formato formato) {
    if (valor.isNull())
        return {};
    switch (valor.type()) {
    case FieldType::DateTime: {
        const TDateTime d = valor.asDateTime();
        return d.isZero() ? QString() : dateToStr(d);
    }
    case FieldType::Integer:
        if (formato == CicloCadastro::Formato::Dinheiro)
            return formatFloat(QStringLiteral("#,0.00"), double(valor.asInt64()));
        return QString::number(valor.asInt64());
    case FieldType::Float:
    case FieldType::Currency: {
        const Currency c = valor.type() == FieldType::Currency
                               ? valor.asCurrency()
                               : Currency::fromDouble(valor.asFloat());
        switch (formato) {
        case CicloCadastro::Formato::Dinheiro:
            return formatCurr(QStringLiteral("#,0.00"), c);
        case CicloCadastro::Formato::Inteiro:
            return QString::number(qRound64(c.toDouble()));
        case CicloCadastro::Formato::Texto:
            break;
        }
        return valor.type() == FieldType::Currency ? currToStr(c) : floatToStr(valor.asFloat());
    }
    case FieldType::String:
    case FieldType::Boolean:
        break;
    }
    return valor.asString();
}

CicloCadastro::CicloCadastro(QWidget* janela, ResultSet& lista, QString& modo)
    : QObject(janela), m_janela(janela), m_lista(lista), m_modo(modo) {
    // The fields follow the list: every load and every move of its current row refills them,
    // whoever caused it (this window, a search, a child window sharing the list).
    connect(&m_lista, &ResultSet::reloaded, this, &CicloCadastro::mostrarAtual);
    connect(&m_lista, &ResultSet::currentRowChanged, this, &CicloCadastro::mostrarAtual);
}

void CicloCadastro::setPainel(QWidget* painel) {
    m_painel = painel;
    if (painel)
        painel->setEnabled(!navegando());
}

void CicloCadastro::setBotoes(QAbstractButton* novo, QAbstractButton* alterar,
                              QAbstractButton* salvar, QAbstractButton* excluir) {
    m_novo = novo;
    m_alterar = alterar;
    m_salvar = salvar;
    m_excluir = excluir;
    auto ligar = [this](QAbstractButton* b, void (CicloCadastro::*acao)()) {
        if (b)
            connect(b, &QAbstractButton::clicked, this,
                    [this, acao] { runGuarded(m_janela, [this, acao] { (this->*acao)(); }); });
    };
    ligar(novo, &CicloCadastro::novo);
    ligar(alterar, &CicloCadastro::alterar);
    ligar(salvar, &CicloCadastro::salvar);
    ligar(excluir, &CicloCadastro::deletar);
    if (salvar)
        salvar->setEnabled(false);
}

ResultSetModel* CicloCadastro::setGrade(QTableView* grade,
                                        const QList<ResultSetModel::ColumnSpec>& colunas) {
    gradeSomenteLeitura(grade);
    auto* modelo = new ResultSetModel(&m_lista, grade);
    modelo->setColumns(colunas);
    modelo->bindView(grade);
    return modelo;
}

void CicloCadastro::setPesquisa(QLineEdit* campo, const QString& coluna) {
    connect(campo, &QLineEdit::textChanged, this, [this, coluna](const QString& texto) {
        if (m_lista.hasColumn(coluna))
            m_lista.locatePrefix(coluna, texto); // moving the row refills the fields
    });
}

void CicloCadastro::campo(QLineEdit* edit, const QString& coluna, Formato formato) {
    m_campos.append({edit, coluna, formato, 0});
}

void CicloCadastro::campo(DateEdit* edit, const QString& coluna) {
    m_campos.append({edit, coluna, Formato::Texto, 1});
}

void CicloCadastro::campo(QComboBox* combo, const QString& coluna) {
    m_campos.append({combo, coluna, Formato::Texto, 2});
}

void CicloCadastro::conferir(QLineEdit* edit, Regra regra) {
    m_regras.append({edit, regra});
}

bool CicloCadastro::camposConferem() {
    auto regraDe = [this](const QWidget* w) {
        for (const auto& [campo, regra] : std::as_const(m_regras))
            if (campo == w)
                return regra;
        return Regra::Texto;
    };
    auto ativo = [](const QWidget* w) { return w && w->isEnabled(); };
    for (const Ligacao& l : std::as_const(m_campos)) {
        if (!ativo(l.campo))
            continue;
        bool ok = true;
        switch (l.tipo) {
        case 0: {
            auto* e = static_cast<QLineEdit*>(l.campo.data());
            ok = conferirCampo(e, regraDe(e));
            break;
        }
        case 1:
            ok = conferirData(static_cast<DateEdit*>(l.campo.data()));
            break;
        case 2:
            if (QLineEdit* e = static_cast<QComboBox*>(l.campo.data())->lineEdit())
                ok = conferirCampo(e, Regra::Texto);
            break;
        }
        if (!ok)
            return false;
    }
    for (const auto& [campo, regra] : std::as_const(m_regras))
        if (ativo(campo) && !conferirCampo(campo, regra))
            return false;
    return true;
}

bool CicloCadastro::temAtual() const {
    return m_lista.isOpen() && !m_lista.isEmpty() && m_lista.currentRow() >= 0;
}

void CicloCadastro::preencherCampos() {
    const bool ha = temAtual();
    for (const Ligacao& l : std::as_const(m_campos)) {
        if (!l.campo)
            continue;
        const bool tem = ha && m_lista.hasColumn(l.coluna);
        switch (l.tipo) {
        case 0:
            static_cast<QLineEdit*>(l.campo.data())
                ->setText(tem ? textoDoCampo(m_lista.field(l.coluna), l.formato) : QString());
            break;
        case 1: {
            auto* d = static_cast<DateEdit*>(l.campo.data());
            if (tem && !m_lista.field(l.coluna).isNull())
                d->setDate(m_lista.field(l.coluna).asDateTime());
            else
                d->clearDate();
            break;
        }
        case 2:
            static_cast<QComboBox*>(l.campo.data())
                ->setCurrentText(tem ? m_lista.field(l.coluna).asString() : QString());
            break;
        }
    }
}

void CicloCadastro::mostrarAtual() {
    if (m_preenchendo)
        return;
    m_preenchendo = true;
    struct Fim {
        bool& f;
        ~Fim() { f = false; }
    } fim{m_preenchendo};
    // Runs from the list's signals too: nothing may escape into Qt's signal dispatch.
    runGuarded(m_janela, [this] {
        preencherCampos();
        if (preencher)
            preencher();
    });
}

void CicloCadastro::setEditando(bool editando) {
    if (m_painel)
        m_painel->setEnabled(editando);
    if (m_salvar)
        m_salvar->setEnabled(editando);
}

void CicloCadastro::navegar() {
    m_modo.clear();
    setEditando(false);
    if (m_novo)
        m_novo->setEnabled(true);
    if (m_alterar)
        m_alterar->setEnabled(true);
}

void CicloCadastro::abrir()
{
    navegar();
    recarregar();
}

bool CicloCadastro::recarregar() {
    const bool ok = consultar ? consultar() : false;
    mostrarAtual(); // also when the load failed: the fields show the row the list still holds
    return ok;
}

void CicloCadastro::novo() {
    m_modo = QStringLiteral("Inserir");
    setEditando(true);
    if (m_novo)
        m_novo->setEnabled(false);
    if (m_alterar)
        m_alterar->setEnabled(false);
    if (limpar)
        limpar();
}

void CicloCadastro::alterar() {
    if (!temAtual())
        return; // nothing shown, nothing to change
    m_modo = QStringLiteral("Alterar");
    setEditando(true);
    if (m_alterar)
        m_alterar->setEnabled(false);
}

void CicloCadastro::salvar() {
    if (navegando() || !gravar)
        return;
    if (!camposConferem())
        return; // said why; the user corrects and saves again
    const QString modoGravado = m_modo;
    switch (gravar()) {
    case Resultado::Continua:
        return;
    case Resultado::Gravado:
        navegar();
        recarregar();
        if (aposGravar)
            aposGravar(modoGravado);
        return;
    case Resultado::Falhou:
        navegar();
        mostrarAtual(); // the typed text goes; the fields show the row again
        if (aposFalhar)
            aposFalhar(modoGravado);
        return;
    }
}

void CicloCadastro::deletar() {
    if (!excluir || !temAtual())
        return;
    if (!m_perguntaExcluir.isEmpty() && !dialogs().yesNo(m_janela, m_perguntaExcluir))
        return;
    const Exclusao r = excluir();
    if (r == Exclusao::Desistiu)
        return; // nothing happens: the current row stays
    if (r == Exclusao::Excluido || recarregarSeExclusaoFalhar)
        recarregar();
    if (aposExcluir)
        aposExcluir();
}
