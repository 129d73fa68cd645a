#include "registries/UVendedor.h"

#include "kit/AbrirJanela.h"
#include "kit/BuscaCep.h"
#include "kit/CamposCadastro.h"
#include "kit/CicloCadastro.h"
#include "controllers/UVendedorController.h"
#include "data/DataModule.h"
#include "platform/Campos.h"
#include "platform/DateEdit.h"
#include "platform/Dialogs.h"
#include "platform/EnterAsTab.h"
#include "platform/ErrorHandler.h"
#include "platform/Regional.h"
#include "platform/SaidaCampo.h"
#include "platform/Validators.h"
#include "registries/UConsultaLogin.h"
#include "registries/UUsuario.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include <stdexcept>

namespace {
// A text field of the window: page, objectName, caption, column of the list, length, case.
struct CampoVendedor {
    int pagina;
    const char* nome;
    const char* titulo;
    const char* coluna;
    int maximo;
    Letras letras;
};
const CampoVendedor kCampos[] = {
    {0, "EdtCodigo", "Código", "Codigo", 0, Letras::Livres},
    {0, "EdtNome", "Nome *", "Operador", 100, Letras::Maiusculas},
    {0, "edtCEP", "CEP", "Cep", 9, Letras::Livres},
    {0, "EdtEndereco", "Endereço", "Endereco", 80, Letras::Maiusculas},
    {0, "EdtNumero", "Nº", "Numero", 0, Letras::Livres},
    {0, "EdtBairro", "Bairro", "Bairro", 50, Letras::Maiusculas},
    {0, "EdtCidade", "Cidade", "Cidade", 150, Letras::Maiusculas},
    {0, "EdtEstado", "Estado", "Estado", 2, Letras::Maiusculas},
    {0, "edtComplemento", "Complemento", "Complemento", 50, Letras::Maiusculas},
    {1, "EdtRG", "RG", "RG", 100, Letras::Maiusculas},
    {1, "EdtCPF", "CPF *", "CPF", 80, Letras::Maiusculas},
    {1, "EdtPais", "País", "Pais", 50, Letras::Maiusculas},
    {1, "EdtFone", "Telefone - WhatsApp *", "Fone", 0, Letras::Livres},
    {2, "EdtCargo", "Cargo *", "Cargo", 50, Letras::Maiusculas},
    {2, "EdtSalario", "Salário *", "Salario", 40, Letras::Livres},
    {2, "EdtDepartamento", "Departamento", "Departamento", 40, Letras::Maiusculas},
    {3, "EdtTipoContrato", "Tipo de Contrato", "TipoContrato", 100, Letras::Maiusculas},
    {3, "EdtJornadaTrab", "Jornada de Trabalho", "JornadaTrabalho", 80, Letras::Maiusculas},
    {3, "EdtNumeroCtps", "Número CTPS", "NumeroCtps", 50, Letras::Maiusculas},
    {3, "EdtSerieCtps", "Série CTPS", "SerieCtps", 150, Letras::Maiusculas},
    {3, "edtEmail", "E-mail", "Email", 150, Letras::Minusculas},
};


// Each page lays its fields out three to a row, caption above field.
struct Grade {
    QGridLayout* g;
    int n = 0;
    void por(const QString& titulo, QWidget* campo, QWidget* buddy = nullptr) {
        QLabel* l = rotular(g, (n / 3) * 2, n % 3, titulo, campo);
        if (buddy)
            l->setBuddy(buddy);
        ++n;
    }
};
} // namespace

TFrmVendedor::TFrmVendedor(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmVendedor"));
    setWindowTitle(QStringLiteral("Cadastro de Funcionário"));

    PnCadastro = new QWidget(this);
    PnCadastro->setObjectName(QStringLiteral("PnCadastro"));
    PageControl1 = paginasDoPainel(PnCadastro);
    QList<Grade> grades;
    for (const char* titulo : {"Endereço", "Documentos", "Dados Gerais", "Dados Trabalhistas"}) {
        auto* w = new QWidget;
        auto* g = new QGridLayout(w);
        for (int c = 0; c < 3; ++c)
            g->setColumnStretch(c, 1);
        grades.append({g});
        PageControl1->addTab(w, QString::fromUtf8(titulo));
    }

    EdtDataAdmissao = novaData(nullptr, "EdtDataAdmissao");
    EdtDataDemissao = novaData(nullptr, "EdtDataDemissao");
    EdtNascimento = novaData(nullptr, "EdtNascimento");
    EdtLogin = novoCampo(nullptr, "EdtLogin", 100, Letras::Maiusculas);
    EdtLogin->setObjectName(QStringLiteral("EdtLogin"));
    BtnLogin = novoBotao(nullptr, "BtnLogin", QStringLiteral("Pesquisar"));
    cmbSexo = new QComboBox;
    cmbSexo->setObjectName(QStringLiteral("cmbSexo"));
    cmbSexo->setEditable(true);
    cmbSexo->addItems({QStringLiteral("M"), QStringLiteral("F")});
    cmbSexo->setInsertPolicy(QComboBox::NoInsert);
    campoMaiusculo(cmbSexo->lineEdit());
    auto* pesquisar = novoCampo(nullptr, "EdtPesquisar");
    pesquisar->setToolTip(QStringLiteral("Digite o nome do funcionário para pesquisar"));

    // Controls that are not plain text fields, placed after (or, for the login, before) the
    // field of kCampos they follow on their page.
    m_ordens.resize(PageControl1->count());
    QList<QList<QWidget*>>& ordens = m_ordens;
    auto por = [&](int pagina, const QString& titulo, QWidget* campo, QWidget* foco = nullptr) {
        grades[pagina].por(titulo, campo, foco);
        ordens[pagina].append(foco ? foco : campo);
    };
    QWidget* login = comBotao(nullptr, EdtLogin, BtnLogin);
    for (const CampoVendedor& c : kCampos) {
        const QLatin1String nome(c.nome);
        if (nome == QLatin1String("EdtCargo")) {
            por(2, QStringLiteral("Login"), login, EdtLogin);
            ordens[2].append(BtnLogin);
        }
        por(c.pagina, QString::fromUtf8(c.titulo), novoCampo(nullptr, c.nome, c.maximo, c.letras));
        if (nome == QLatin1String("edtComplemento")) {
            por(0, QStringLiteral("Pesquisar por:"), pesquisar);
        } else if (nome == QLatin1String("EdtFone")) {
            por(1, QStringLiteral("Data Admissão *"), EdtDataAdmissao);
            por(1, QStringLiteral("Data Demissão"), EdtDataDemissao);
        } else if (nome == QLatin1String("EdtDepartamento")) {
            por(2, QStringLiteral("Sexo *"), cmbSexo);
            por(2, QStringLiteral("Data de Nascimento"), EdtNascimento);
        }
    }
    auto* obrigatorios = new QLabel(QStringLiteral("* Campos Obrigatórios"));
    obrigatorios->setObjectName(QStringLiteral("lblObrigatorios"));
    grades[0].g->addWidget(obrigatorios, (grades[0].n + 2) / 3 * 2, 0, 1, 3);
    for (Grade& g : grades)
        g.g->setRowStretch((g.n + 2) / 3 * 2 + 1, 1);

    edit(QStringLiteral("EdtCodigo"))->setEnabled(false);
    campoDigitos(edit(QStringLiteral("EdtNumero")));
    edit(QStringLiteral("EdtFone"))->setInputMask(QStringLiteral("(00) 00000-0000;_"));

    GridVendedor = new QTableView(this);
    GridVendedor->setObjectName(QStringLiteral("GridVendedor"));
    GridVendedor->setAccessibleName(QStringLiteral("Funcionários"));
    btnNovo = novoBotao(this, "btnNovo", QStringLiteral("Novo"));
    btnAlterar = novoBotao(this, "btnAlterar", QStringLiteral("Alterar"));
    btnDeletar = novoBotao(this, "btnDeletar", QStringLiteral("Deletar"));
    BtnSalvar = novoBotao(this, "BtnSalvar", QStringLiteral("Salvar"));
    montarCadastro(this, PnCadastro, GridVendedor, {btnNovo, btnAlterar, btnDeletar, BtnSalvar});
    resize(900, 640);

    // Tab order: the fields page by page, then the buttons and the list.
    QList<QWidget*> tab;
    for (const QList<QWidget*>& o : ordens)
        tab += o;
    ordemTab(tab << btnNovo << btnAlterar << btnDeletar << BtnSalvar << GridVendedor);
    EnterAsTab::install(this);

    m_ciclo = new CicloCadastro(this, DM->CdsVendedor, UUsuario::Modo);
    m_ciclo->setPainel(PnCadastro);
    m_ciclo->setBotoes(btnNovo, btnAlterar, BtnSalvar, btnDeletar);
    m_ciclo->setGrade(GridVendedor, {});
    gradeLarga(GridVendedor, 130);
    m_ciclo->setPesquisa(pesquisar, QStringLiteral("Operador"));
    for (const CampoVendedor& c : kCampos)
        m_ciclo->campo(edit(QLatin1String(c.nome)), QLatin1String(c.coluna),
                       QLatin1String(c.nome) == QLatin1String("EdtSalario")
                           ? CicloCadastro::Formato::Dinheiro
                           : CicloCadastro::Formato::Texto);
    m_ciclo->campo(EdtLogin, QStringLiteral("CodLogin"));
    m_ciclo->conferir(EdtLogin, Regra::Inteiro);
    m_ciclo->conferir(edit(QStringLiteral("EdtNumero")), Regra::Inteiro);
    m_ciclo->conferir(edit(QStringLiteral("EdtSalario")), Regra::Valor);
    m_ciclo->campo(EdtDataAdmissao, QStringLiteral("DataAdmissao"));
    m_ciclo->campo(EdtDataDemissao, QStringLiteral("DataDemissao"));
    m_ciclo->campo(EdtNascimento, QStringLiteral("Nascimento"));
    m_ciclo->campo(cmbSexo, QStringLiteral("Sexo"));
    m_ciclo->consultar = [] { return TVendedorController().Consulta(); };
    m_ciclo->preencher = [this] {
        if (!m_ciclo->temAtual()) // an empty list: the number and salary read "0"
            for (const char* n : {"EdtNumero", "EdtSalario"})
                edit(QLatin1String(n))->setText(QStringLiteral("0"));
    };
    m_ciclo->limpar = [this] {
        for (const CampoVendedor& c : kCampos)
            edit(QLatin1String(c.nome))->clear();
        EdtLogin->clear();
        for (DateEdit* d : {EdtDataAdmissao, EdtDataDemissao, EdtNascimento})
            d->clearDate();
        PageControl1->setCurrentIndex(0);
        edit(QStringLiteral("EdtNome"))->setFocus();
    };
    m_ciclo->gravar = [this] { return CicloCadastro::Resultado(gravar()); };
    m_ciclo->excluir = [this] {
        TVendedorController c;
        c.FuncionarioModel().Codigo = DM->CdsVendedor.field(QStringLiteral("Codigo")).asInteger();
        m_excluiu = c.Excluir(); // a failure has shown its own error
        return m_excluiu ? CicloCadastro::Exclusao::Excluido : CicloCadastro::Exclusao::Falhou;
    };
    m_ciclo->aposExcluir = [this] {
        if (m_excluiu)
            dialogs().message(this, QStringLiteral("Registro apagado com sucesso."), tilvar(),
                              Dialogs::Icon::Information);
    };
    connect(btnAlterar, &QPushButton::clicked, this, [this] {
        if (m_ciclo->navegando())
            return;
        PageControl1->setCurrentIndex(0);
        edit(QStringLiteral("EdtNome"))->setFocus();
    });
    connect(BtnLogin, &QPushButton::clicked, this, [this] { pesquisarLogin(); });

    edit(QStringLiteral("edtCEP"))->installEventFilter(this);
    EdtDataAdmissao->installEventFilter(this);
}

TFrmVendedor::~TFrmVendedor() {
    if (FrmVendedor == this)
        FrmVendedor = nullptr;
}

QLineEdit* TFrmVendedor::edit(const QString& nome) const {
    return findChild<QLineEdit*>(nome);
}

void TFrmVendedor::done(int r) {
    m_sessao.restaurar();
    QDialog::done(r);
}

void TFrmVendedor::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (m_mostrada)
        return;
    m_mostrada = true;
    m_ciclo->abrir();
}

bool TFrmVendedor::focusNextPrevChild(bool next) {
    const int p = PageControl1->currentIndex();
    const int q = next ? p + 1 : p - 1;
    QWidget* foco = focusWidget();
    auto alcancavel = [](const QList<QWidget*>& o, bool doFim) -> QWidget* {
        for (qsizetype i = 0; i < o.size(); ++i) {
            QWidget* w = o[doFim ? o.size() - 1 - i : i];
            if (w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
                return w;
        }
        return nullptr;
    };
    if (foco && p >= 0 && q >= 0 && q < PageControl1->count()) {
        QWidget* limite = alcancavel(m_ordens[p], next);
        if (limite && (foco == limite || limite->isAncestorOf(foco))) {
            if (QWidget* destino = alcancavel(m_ordens[q], !next)) {
                PageControl1->setCurrentIndex(q);
                destino->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                return true;
            }
        }
    }
    return QDialog::focusNextPrevChild(next);
}

bool TFrmVendedor::eventFilter(QObject* watched, QEvent* event) {
    // Only when the user moved to another control of this window: not a switch to another
    // program, a context menu, the calendar pop-up or the window closing.
    if (saiuDoCampo(event) && isVisible() && !m_ciclo->navegando()) {
        if (watched == edit(QStringLiteral("edtCEP"))) {
            buscarCep(this, edit(QStringLiteral("edtCEP")), edit(QStringLiteral("EdtEndereco")),
                      edit(QStringLiteral("EdtCidade")), edit(QStringLiteral("EdtEstado")));
        } else if (watched == EdtDataAdmissao && !EdtDataAdmissao->isEmptyDate() &&
                   !EdtDataAdmissao->hasValidDate()) {
            runGuarded(this, [this] { strToDate(EdtDataAdmissao->dateText()); });
        }
    }
    return QDialog::eventFilter(watched, event);
}

int TFrmVendedor::gravar() {
    using R = CicloCadastro::Resultado;
    // An admission date that is not a date stops the save before anything is sent.
    const TDateTime admissao = EdtDataAdmissao->hasValidDate()
                                   ? EdtDataAdmissao->date()
                                   : strToDate(EdtDataAdmissao->dateText());
    TVendedorController c;
    TVendedorModel& m = c.FuncionarioModel();
    const ResultSet& lista = DM->CdsVendedor;
    m.Codigo = m_ciclo->temAtual() ? lista.field(QStringLiteral("Codigo")).asInteger() : 0;
    auto texto = [this](const char* n) { return edit(QLatin1String(n))->text(); };
    m.Nome = texto("EdtNome");
    m.Codlogin = strToIntDef(EdtLogin->text(), 0);
    m.Cargo = texto("EdtCargo");
    m.Fone = somenteDigitos(texto("EdtFone"));
    m.Nascimento = EdtNascimento->date();
    m.CPF = texto("EdtCPF");
    m.RG = texto("EdtRG");
    m.Sexo = cmbSexo->currentText().left(1); // empty: ''
    m.Email = texto("edtEmail");
    m.Endereco = texto("EdtEndereco");
    m.Numero = strToIntDef(texto("EdtNumero"), 0);
    m.Complemento = texto("edtComplemento");
    m.Bairro = texto("EdtBairro");
    m.Cidade = texto("EdtCidade");
    m.Estado = texto("EdtEstado");
    m.Cep = texto("edtCEP");
    m.Pais = texto("EdtPais");
    m.DataAdmissao = admissao;
    m.Salario = lerValor(texto("EdtSalario")).value_or(Currency());
    m.Departamento = texto("EdtDepartamento");
    m.TipoContrato = texto("EdtTipoContrato");
    m.JornadaTrabalho = texto("EdtJornadaTrab");
    m.NumeroCTPS = texto("EdtNumeroCtps");
    m.SerieCTPS = texto("EdtSerieCtps");
    m.DataDemissao = EdtDataDemissao->date();

    const bool gravou = UUsuario::Modo == QLatin1String("Inserir") ? c.Inserir() : c.Alterar();
    PageControl1->setCurrentIndex(0);
    return int(gravou ? R::Gravado : R::Falhou);
}

void TFrmVendedor::pesquisarLogin() {
    abrirJanela(this, FrmConsultaLogin);
}
