/*
 * Builds the supplier registry window: two tabs of line edits generated from the field tables, a
 * list grid and New/Edit/Save buttons, all handed to a CicloCadastro bound to DM->CdsFornecedores
 * and the shared Ufornecedores::Modo. Edits are found again by objectName through edit(), so the
 * names in the tables, in edit() calls and in gravar must stay identical. The cycle is opened on
 * the first show and calls back into limpar, gravar and aposGravar. Leaving the CEP edit fills
 * address edits, and leaving the CNPJ edit validates it. gravar copies every edit into a
 * controller model and inserts or alters according to Modo.
 */
#include "registries/Ufornecedores.h"

#include "kit/BuscaCep.h"
#include "kit/CicloCadastro.h"
#include "controllers/UFornecedorController.h"
#include "data/DataModule.h"
#include "platform/Campos.h"
#include "platform/Dialogs.h"
#include "platform/EnterAsTab.h"
#include "platform/ErrorHandler.h"
#include "platform/Regional.h"
#include "platform/SaidaCampo.h"
#include "platform/Validators.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A field of the window: objectName, caption, column of the list, length, upper case.
struct CampoFornecedor {
    const char* nome;
    const char* titulo;
    const char* coluna;
    // Zero means no length limit, because novoEdit only calls setMaxLength for a positive value.
    int maximo;
    bool maiusculo;
};
// First tab. The order sets both the grid placement (three per row) and the order in which fields
// are registered with the cycle.
const CampoFornecedor kEndereco[] = {
    {"EdtCodigo", "Código", "Codigo", 0, false},
    {"EdtNome", "Razão Social", "Razao", 100, true},
    {"EdtNomeFantazia", "Nome Fantasia", "NomeFantazia", 100, false},
    {"edtCEP", "CEP", "CEP", 9, false},
    {"EdtEndereco", "Endereço", "Endereco", 80, true},
    {"EdtNumero", "Nº", "Numero", 0, false},
    {"EdtBairro", "Bairro", "Bairro", 50, true},
    {"EdtCidade", "Cidade", "Cidade", 150, true},
    {"EdtEstado", "Estado", "Estado", 2, true},
    {"edtComplemento", "Complemento", "Complemento", 50, true},
};
// Second tab ("Dados Gerais"). EdtCnpj lives here, which is why validarCnpj switches to page 1.
const CampoFornecedor kGerais[] = {
    {"edtEmail", "E-mail", "Email", 40, false},
    {"EdtCnpj", "Cnpj *", "Cnpj", 100, true},
    {"EdtInscEst", "Inscrição Estadual", "InscricaoEstadual", 80, true},
    {"EdtPais", "País", "Pais", 50, true},
    {"EdtRegimeTrib", "Regime Tributário", "RegimeTributario", 150, true},
    {"EdtFone", "Telefone - WhatsApp", "Telefone", 40, false},
};
} // namespace

TFrmFornecedores::TFrmFornecedores(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmFornecedores"));
    setWindowTitle(QStringLiteral("Cadastro de Fornecedores"));

    PnCadastro = new QWidget(this);
    PnCadastro->setObjectName(QStringLiteral("PnCadastro"));
    PageControl1 = new QTabWidget(PnCadastro);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Each field takes two grid rows, a caption row above an edit row, three fields across. For
    // example, item i=10 puts its caption on row (10/3)*2=6 and its edit on row 7, both in column
    // 10%3=1.
    auto aba = [this](const CampoFornecedor* campos, int n, QLineEdit* extra, const QString& tituloExtra) {
        auto* w = new QWidget;
        auto* g = new QGridLayout(w);
        int i = 0;
        auto por = [&](const QString& titulo, QLineEdit* e) {
            auto* l = new QLabel(titulo, w);
            l->setBuddy(e);
            g->addWidget(l, (i / 3) * 2, i % 3);
            g->addWidget(e, (i / 3) * 2 + 1, i % 3);
            ++i;
        };
        for (int k = 0; k < n; ++k)
            por(QString::fromUtf8(campos[k].titulo),
                novoEdit(campos[k].nome, campos[k].maximo, campos[k].maiusculo));
        if (extra)
            por(tituloExtra, extra);
        // This stretches the first row after the last caption/edit pair. With 11 items on the
        // first tab, (11+2)/3*2=8 is stretched and rows 0–7 are used. With 6 items on the second
        // tab, row 4 is stretched.
        g->setRowStretch((i + 2) / 3 * 2, 1);
        return w;
    };
    // The search box sits on the first tab but is not registered as a data column. limpar skips it
    // by name so a search survives clearing.
    auto* pesquisar = new QLineEdit(this);
    pesquisar->setObjectName(QStringLiteral("EdtPesquisar"));
    pesquisar->setToolTip(QStringLiteral("Digite a Razão Social para pesquisar"));
    PageControl1->addTab(
        aba(kEndereco, std::size(kEndereco), pesquisar, QStringLiteral("Pesquisar por:")),
        QStringLiteral("Endereço"));
    PageControl1->addTab(aba(kGerais, std::size(kGerais), nullptr, {}),
                         QStringLiteral("Dados Gerais"));
    auto* painel = new QVBoxLayout(PnCadastro);
    painel->setContentsMargins(0, 0, 0, 0);
    painel->addWidget(PageControl1);

    // The code cannot be typed. gravar takes it from the current row of the list, not from this
    // edit.
    edit(QStringLiteral("EdtCodigo"))->setEnabled(false);
    // The pattern also accepts an empty text, so these edits may still be left blank.
    const auto digitos = QRegularExpression(QStringLiteral("[0-9]*"));
    for (const char* n : {"EdtCodigo", "EdtNumero"})
        edit(QLatin1String(n))->setValidator(new QRegularExpressionValidator(digitos, this));

    GridClientes = new QTableView(this);
    GridClientes->setObjectName(QStringLiteral("GridClientes"));
    GridClientes->setAccessibleName(QStringLiteral("Fornecedores"));
    auto botao = [this](const char* nome, const QString& texto) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QLatin1String(nome));
        b->setAutoDefault(false);
        return b;
    };
    btnNovo = botao("btnNovo", QStringLiteral("Novo"));
    btnAlterar = botao("btnAlterar", QStringLiteral("Alterar"));
    BtnSalvar = botao("BtnSalvar", QStringLiteral("Salvar"));
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    for (QPushButton* b : {btnNovo, btnAlterar, BtnSalvar})
        botoes->addWidget(b);
    auto* root = new QVBoxLayout(this);
    root->addWidget(PnCadastro);
    root->addWidget(GridClientes, 1);
    root->addLayout(botoes);
    resize(860, 600);
    EnterAsTab::install(this);

    // The cycle and gravar share the Ufornecedores::Modo string. Whatever the cycle sets there
    // decides between insert and alter.
    m_ciclo = new CicloCadastro(this, DM->CdsFornecedores, Ufornecedores::Modo);
    m_ciclo->setPainel(PnCadastro);
    m_ciclo->setBotoes(btnNovo, btnAlterar, BtnSalvar);
    m_ciclo->setGrade(GridClientes,
                      {{QStringLiteral("Codigo"), {}},
                       {QStringLiteral("NomeFantazia"), QStringLiteral("Nome Fantasia")},
                       {QStringLiteral("Cidade"), {}},
                       {QStringLiteral("Estado"), {}},
                       {QStringLiteral("Email"), {}}});
    m_ciclo->setPesquisa(pesquisar, QStringLiteral("NomeFantazia"));
    for (const auto* lista : {std::begin(kEndereco), std::begin(kGerais)}) {
        // The end pointer is chosen by comparing start addresses, so a third table would need its
        // own branch here.
        const CampoFornecedor* fim = lista == std::begin(kEndereco) ? std::end(kEndereco) : std::end(kGerais);
        for (const CampoFornecedor* c = lista; c != fim; ++c)
            m_ciclo->campo(edit(QLatin1String(c->nome)), QLatin1String(c->coluna));
    }
    m_ciclo->conferir(edit(QStringLiteral("EdtNumero")), Regra::Inteiro); // not a silent 0
    m_ciclo->consultar = [] { return TFornecedorController().Consultar(); };
    // This clears every edit in the panel except the search box, returns to the first tab and puts
    // the cursor on the legal name.
    m_ciclo->limpar = [this] {
        for (QLineEdit* e : PnCadastro->findChildren<QLineEdit*>())
            if (e->objectName() != QLatin1String("EdtPesquisar"))
                e->clear();
        PageControl1->setCurrentIndex(0);
        edit(QStringLiteral("EdtNome"))->setFocus();
    };
    // gravar returns a plain int that is cast back to the cycle's result enum.
    m_ciclo->gravar = [this] { return CicloCadastro::Resultado(gravar()); };
    m_ciclo->aposGravar = [this](const QString&) { PageControl1->setCurrentIndex(0); };
    // While the cycle is only navigating this handler does nothing. The name edit is on the first
    // tab, so when another tab is shown isVisible() is false and focus is left alone.
    connect(btnAlterar, &QPushButton::clicked, this, [this] {
        if (m_ciclo->navegando())
            return;
        btnNovo->setEnabled(false);
        QLineEdit* nome = edit(QStringLiteral("EdtNome"));
        if (nome->isVisible())
            nome->setFocus();
    });

    // The filters only act on focus leaving these two edits; see eventFilter.
    edit(QStringLiteral("edtCEP"))->installEventFilter(this);
    edit(QStringLiteral("EdtCnpj"))->installEventFilter(this);
    // Only the first window created registers itself globally. The destructor clears the pointer
    // only if it still names this window.
    if (!FrmFornecedores)
        FrmFornecedores = this;
}

TFrmFornecedores::~TFrmFornecedores() {
    if (FrmFornecedores == this)
        FrmFornecedores = nullptr;
}

QLineEdit* TFrmFornecedores::novoEdit(const char* nome, int maximo, bool maiusculo) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QLatin1String(nome));
    if (maximo > 0)
        e->setMaxLength(maximo);
    if (maiusculo)
        campoMaiusculo(e);
    return e;
}

QLineEdit* TFrmFornecedores::edit(const QString& nome) const {
    return findChild<QLineEdit*>(nome);
}

// The cycle is opened once. Later shows after a hide do not reload the list.
void TFrmFornecedores::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (m_mostrada)
        return;
    m_mostrada = true;
    m_ciclo->abrir();
}

bool TFrmFornecedores::eventFilter(QObject* watched, QEvent* event) {
    // Only when the user moved to another control of this window: not a switch to another
    // program, a context menu, the calendar pop-up or the window closing.
    if (saiuDoCampo(event) && isVisible() && !m_ciclo->navegando()) {
        if (watched == edit(QStringLiteral("edtCEP")))
            buscarCep(this, edit(QStringLiteral("edtCEP")), edit(QStringLiteral("EdtEndereco")),
                      edit(QStringLiteral("EdtCidade")), edit(QStringLiteral("EdtEstado")));
        else if (watched == edit(QStringLiteral("EdtCnpj")))
            // After the focus has settled, so that taking it back does not fight the move.
            QTimer::singleShot(0, this, [this] { validarCnpj(); });
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmFornecedores::validarCnpj() {
    QLineEdit* cnpj = edit(QStringLiteral("EdtCnpj"));
    // This check is repeated because the call arrives through a zero timer, and by then the cycle
    // may have gone back to navigating.
    if (m_ciclo->navegando() || cnpjValido(cnpj->text()))
        return;
    dialogs().message(this, QStringLiteral("CNPJ inválido!"), tilvar(), Dialogs::Icon::Warning);
    // The CNPJ edit is on the second tab. That page is made current first so the focus can land on
    // it.
    PageControl1->setCurrentIndex(1);
    cnpj->setFocus();
}

int TFrmFornecedores::gravar() {
    using R = CicloCadastro::Resultado;
    // An empty CNPJ returns Continua, so the window keeps its mode and entered data instead of
    // failing.
    if (edit(QStringLiteral("EdtCnpj"))->text().isEmpty()) {
        dialogs().message(this, QStringLiteral("Necessário informar o CNPJ."), tilvar(),
                          Dialogs::Icon::Information);
        return int(R::Continua);
    }
    TFornecedorController c;
    TFornecedorModel& m = c.FornecedorModel();
    const ResultSet& lista = DM->CdsFornecedores;
    // Without a current row, or with a non-positive code, the model's code is 0.
    const int codigo = m_ciclo->temAtual() ? lista.field(QStringLiteral("Codigo")).asInteger() : 0;
    m.Codigo = codigo > 0 ? codigo : 0;
    auto texto = [this](const char* n) { return edit(QLatin1String(n))->text(); };
    // Text that does not convert, including an empty number, is stored as 0.
    m.Numero = strToIntDef(texto("EdtNumero"), 0);
    m.Nome = texto("EdtNome");
    m.NomeFantazia = texto("EdtNomeFantazia");
    m.Endereco = texto("EdtEndereco");
    m.Cidade = texto("EdtCidade");
    m.Bairro = texto("EdtBairro");
    m.Estado = texto("EdtEstado");
    m.Cep = texto("edtCEP");
    m.Complemento = texto("edtComplemento");
    m.Email = texto("edtEmail");
    m.Cnpj = texto("EdtCnpj");
    m.InscEst = texto("EdtInscEst");
    m.Pais = texto("EdtPais");
    m.RegimeTributario = texto("EdtRegimeTrib");
    m.Telefone = texto("EdtFone");

    // Only the exact text "Inserir" inserts. Any other mode value, including empty, goes to
    // Alterar.
    if (Ufornecedores::Modo == QLatin1String("Inserir")) {
        if (!c.Inserir()) // has shown the server's text
            return int(R::Falhou);
    } else {
        // A refusal is shown by the general error handling; the window stays in its mode so the
        // user can correct and save again.
        try {
            c.Alterar();
        } catch (...) {
            showCurrentException(this);
            return int(R::Continua);
        }
    }
    // This is reached only after a successful insert or alter. Returning Gravado lets the cycle
    // run aposGravar, which brings back the first tab.
    dialogs().message(this, QStringLiteral("Dados gravados com sucesso."), tilvar(),
                      Dialogs::Icon::Information);
    return int(R::Gravado);
}
