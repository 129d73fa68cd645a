#include "pos/UConsultaVendedor.h"

#include "cash/UAberturaCaixa.h"
#include "controllers/UVendedorController.h"
#include "data/DataModule.h"
#include "data/ResultSetModel.h"
#include "platform/EnterAsTab.h"
#include "platform/ErrorHandler.h"

#if __has_include("cash/USangria.h")
#include "cash/USangria.h"
#define TILVAR_HAS_SANGRIA 1
#endif

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <QValidator>

namespace {
// Whatever is typed or pasted becomes upper case.
class MaiusculasValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        input = input.toUpper();
        return Acceptable;
    }
};
} // namespace

TFrmConsultaVendedor::TFrmConsultaVendedor(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmConsultaVendedor"));
    setWindowTitle(QStringLiteral("Pesquisar Operador"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    EdtNome = new QLineEdit(this);
    EdtNome->setObjectName(QStringLiteral("EdtNome"));
    EdtNome->setMaxLength(100);
    EdtNome->setValidator(new MaiusculasValidator(EdtNome));
    auto* lblNome = new QLabel(QStringLiteral("Digite o Nome do Operador Para Pesquisar"), this);
    lblNome->setBuddy(EdtNome);

    GridVendedor = new QTableView(this);
    GridVendedor->setObjectName(QStringLiteral("GridVendedor"));
    GridVendedor->setAccessibleName(QStringLiteral("Operadores"));
    GridVendedor->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridVendedor->setSelectionMode(QAbstractItemView::SingleSelection);
    GridVendedor->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridVendedor->verticalHeader()->hide();
    GridVendedor->horizontalHeader()->setStretchLastSection(true);
    m_modelo = new ResultSetModel(&DM->CdsVendedor, this);
    m_modelo->setColumns({{QStringLiteral("Codigo"), QStringLiteral("Código")},
                          {QStringLiteral("Operador"), QStringLiteral("Nome")},
                          {QStringLiteral("Login"), QStringLiteral("Login")}});
    m_modelo->bindView(GridVendedor);

    BtnConfirmar = new QPushButton(QStringLiteral("Confirmar"), this);
    BtnConfirmar->setObjectName(QStringLiteral("BtnConfirmar"));
    BtnConfirmar->setAutoDefault(false);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BtnConfirmar);
    auto* root = new QVBoxLayout(this);
    root->addWidget(lblNome);
    root->addWidget(EdtNome);
    root->addWidget(GridVendedor, 1);
    root->addLayout(botoes);
    resize(560, 380);

    setTabOrder(EdtNome, GridVendedor);
    setTabOrder(GridVendedor, BtnConfirmar);
    EnterAsTab::install(this);
    EdtNome->installEventFilter(this);
    GridVendedor->installEventFilter(this);

    connect(EdtNome, &QLineEdit::textChanged, this, &TFrmConsultaVendedor::pesquisar);
    connect(BtnConfirmar, &QPushButton::clicked, this,
            [this] { runGuarded(this, [this] { Confirmar(); }); });
    // A double click on a row picks it, as Enter on the list does.
    connect(GridVendedor, &QAbstractItemView::doubleClicked, this,
            [this] { runGuarded(this, [this] { Confirmar(); }); });
}

void TFrmConsultaVendedor::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!m_carregado) {
        m_carregado = true;
        // A list that cannot be fetched leaves the set as it was.
        runGuarded(this, [] { TVendedorController().Consulta(); });
    }
    EdtNome->setFocus();
}

bool TFrmConsultaVendedor::eventFilter(QObject* o, QEvent* e) {
    // Arrow and page keys in the search field walk the list, so the keyboard alone can pick.
    if (o == EdtNome && e->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(e)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            QApplication::sendEvent(GridVendedor, e);
            return true;
        default:
            break;
        }
    }
    // Enter on the list picks the current row.
    if (o == GridVendedor && e->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(e)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            runGuarded(this, [this] { Confirmar(); });
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TFrmConsultaVendedor::pesquisar(const QString& texto) {
    ResultSet& lista = DM->CdsVendedor;
    // No match (or no list loaded yet): the current row stays.
    if (lista.hasColumn(QStringLiteral("Nome")))
        lista.locatePrefix(QStringLiteral("Nome"), texto);
}

void TFrmConsultaVendedor::Confirmar() {
    const ResultSet& lista = DM->CdsVendedor;
    // An empty list (or a missing column) reads as empty text and code 0.
    auto texto = [&lista](const char* coluna) {
        const QString nome = QString::fromLatin1(coluna);
        return lista.hasColumn(nome) ? lista.field(nome).asString() : QString();
    };
    auto inteiro = [&lista](const char* coluna) {
        const QString nome = QString::fromLatin1(coluna);
        return lista.hasColumn(nome) ? lista.field(nome).asInteger() : 0;
    };

    const QString& tela = UConsultaVendedor::Tela;
    if (tela == QLatin1String("AberturaCaixa")) {
        if (FrmAberturaCaixa) {
            FrmAberturaCaixa->EdtOperador->setText(texto("Login"));
            FrmAberturaCaixa->edtCaixa->setText(texto("NomeCaixa"));
        }
        UAberturaCaixa::CodFunc = inteiro("Codigo");
    } else if (tela == QLatin1String("Sangria")) {
#ifdef TILVAR_HAS_SANGRIA
        if (FrmSangria)
            FrmSangria->EdtOperador->setText(texto("CodLogin"));
#endif
    } else if (tela == QLatin1String("ContasPagar")) {
        // The accounts-payable window takes the operator's CodLogin into its employee field
        // (EdtFuncionario) once that window exists; until then nothing is written.
    } else {
        return;
    }
    accept();
}
