/*
 * Edits the shop's scale-label layouts in a dialog whose grid shows DM->CdsEtiquetaBalanca through
 * a ResultSetModel, with the form below it. TProdutoController loads the list (consultar). A
 * change of the list's current row refills the fields (mostrarAtual), and any change to a field
 * redraws the sample label (mostrarExemplo). Gravar and Excluir both go through alterar, which
 * sends the prefix, a digit count and the value kind to the controller, with Excluir sending 0
 * digits. Afterwards alterar reloads the list and selects the prefix again. A DbError from the
 * controller becomes a warning, and alterar then returns false.
 */
#include "catalogue/UEtiquetaBalanca.h"

#include "controllers/UProdutoController.h"
#include "data/DataModule.h"
#include "data/DbError.h"
#include "data/ResultSetModel.h"
#include "platform/Campos.h"
#include "platform/Dialogs.h"
#include "platform/EnterAsTab.h"
#include "platform/ErrorHandler.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Title of every message box this window shows.
const QString kTitulo = QStringLiteral("TILVAR");
} // namespace

TFrmEtiquetaBalanca::TFrmEtiquetaBalanca(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmEtiquetaBalanca"));
    setWindowTitle(QStringLiteral("Etiquetas de Balança"));

    GridEtiquetas = new QTableView(this);
    GridEtiquetas->setObjectName(QStringLiteral("GridEtiquetas"));
    gradeSomenteLeitura(GridEtiquetas);
    // The model is parented to the grid, so the grid deletes it. Each pair maps a field of the
    // list to the column title the grid shows.
    auto* modelo = new ResultSetModel(&DM->CdsEtiquetaBalanca, GridEtiquetas);
    modelo->setColumns({{QStringLiteral("Prefixo"), QStringLiteral("Prefixo")},
                        {QStringLiteral("DigitosCodigo"), QStringLiteral("Dígitos do Código")},
                        {QStringLiteral("Valor"), QStringLiteral("Valor na Etiqueta")}});
    GridEtiquetas->setModel(modelo);
    modelo->bindView(GridEtiquetas);

    EdtPrefixo = new QLineEdit(this);
    EdtPrefixo->setObjectName(QStringLiteral("EdtPrefixo"));
    // The prefix holds at most two digits. The validator also accepts an empty text, which Gravar
    // and Excluir then refuse.
    EdtPrefixo->setMaxLength(2);
    EdtPrefixo->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), EdtPrefixo));
    CmbDigitos = new QComboBox(this);
    CmbDigitos->setObjectName(QStringLiteral("CmbDigitos"));
    // Only 4, 5 or 6 code digits can be chosen, and the chosen text is read back with toInt.
    CmbDigitos->addItems({QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")});
    CmbValor = new QComboBox(this);
    CmbValor->setObjectName(QStringLiteral("CmbValor"));
    // The item data, "PRECO" or "PESO", is what is sent, stored and compared. The visible text is
    // only for the user.
    CmbValor->addItem(QStringLiteral("Preço em centavos"), QStringLiteral("PRECO"));
    CmbValor->addItem(QStringLiteral("Peso em gramas"), QStringLiteral("PESO"));
    LblExemplo = new QLabel(this);
    LblExemplo->setObjectName(QStringLiteral("LblExemplo"));

    auto* campos = new QFormLayout;
    const auto linha = [&](const QString& rotulo, QWidget* campo) {
        auto* l = new QLabel(rotulo, this);
        l->setBuddy(campo);
        campos->addRow(l, campo);
    };
    linha(QStringLiteral("&Prefixo"), EdtPrefixo);
    linha(QStringLiteral("&Dígitos do Código"), CmbDigitos);
    linha(QStringLiteral("&Valor na Etiqueta"), CmbValor);
    campos->addRow(QStringLiteral("Etiqueta:"), LblExemplo);

    BtnGravar = new QPushButton(QStringLiteral("Gravar"), this);
    BtnGravar->setObjectName(QStringLiteral("BtnGravar"));
    BtnExcluir = new QPushButton(QStringLiteral("Excluir"), this);
    BtnExcluir->setObjectName(QStringLiteral("BtnExcluir"));
    BtnFechar = new QPushButton(QStringLiteral("Fechar"), this);
    BtnFechar->setObjectName(QStringLiteral("BtnFechar"));
    // With autoDefault off, a focused button does not become the dialog's default, so Enter does
    // not press it.
    for (QPushButton* b : {BtnGravar, BtnExcluir, BtnFechar})
        b->setAutoDefault(false);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BtnGravar);
    botoes->addWidget(BtnExcluir);
    botoes->addWidget(BtnFechar);

    auto* l = new QVBoxLayout(this);
    l->addWidget(GridEtiquetas, 1);
    l->addLayout(campos);
    l->addLayout(botoes);
    setTabOrder(EdtPrefixo, CmbDigitos);
    setTabOrder(CmbDigitos, CmbValor);
    setTabOrder(CmbValor, BtnGravar);
    EnterAsTab::install(this);

    connect(BtnGravar, &QPushButton::clicked, this, [this] { runGuarded(this, [this] { Gravar(); }); });
    connect(BtnExcluir, &QPushButton::clicked, this, [this] { runGuarded(this, [this] { Excluir(); }); });
    connect(BtnFechar, &QPushButton::clicked, this, &QDialog::close);
    // Moving through the list, including a reload, rewrites the fields from the new current row.
    connect(&DM->CdsEtiquetaBalanca, &ResultSet::currentRowChanged, this, [this] { mostrarAtual(); });
    connect(EdtPrefixo, &QLineEdit::textChanged, this, [this] { mostrarExemplo(); });
    connect(CmbDigitos, &QComboBox::currentIndexChanged, this, [this] { mostrarExemplo(); });
    connect(CmbValor, &QComboBox::currentIndexChanged, this, [this] { mostrarExemplo(); });

    // With an empty list, mostrarAtual returns at once, so the sample label stays blank until a
    // field changes. The combo items were added before their signals were connected.
    consultar();
    mostrarAtual();
    EdtPrefixo->setFocus(Qt::OtherFocusReason);
}

bool TFrmEtiquetaBalanca::consultar() {
    return TProdutoController().ConsultarEtiquetas();
}

// The fields show the list's current row.
void TFrmEtiquetaBalanca::mostrarAtual() {
    const ResultSet& lista = DM->CdsEtiquetaBalanca;
    if (lista.isEmpty())
        return;
    EdtPrefixo->setText(lista.field(QStringLiteral("Prefixo")).asString());
    // If the stored digit count is not one of 4, 5 or 6, the combo keeps its current choice.
    CmbDigitos->setCurrentText(lista.field(QStringLiteral("DigitosCodigo")).asString());
    // findData gives -1 when the stored value is neither "PRECO" nor "PESO", and std::max turns
    // that into index 0, the price.
    CmbValor->setCurrentIndex(std::max(0, CmbValor->findData(lista.field(QStringLiteral("Valor")).asString())));
    mostrarExemplo();
}

// "2 CCCC VVVVVVV D": the prefix, the code's digits, the value's digits and the check digit.
void TFrmEtiquetaBalanca::mostrarExemplo() {
    const QString prefixo = EdtPrefixo->text().isEmpty() ? QStringLiteral("?") : EdtPrefixo->text();
    const int codigo = CmbDigitos->currentText().toInt();
    // The label has 12 digits before the check digit. With prefix "2" and 5 code digits, 12 - 1 -
    // 5 = 6 value digits, which shows "2 CCCCC VVVVVV D". An empty prefix counts as 0 digits even
    // though "?" is shown, so 4 code digits leave 8 value digits.
    const int valor = 12 - int(EdtPrefixo->text().size()) - codigo;
    // G marks grams for a weight label and V marks the price digits.
    const QChar v = CmbValor->currentData().toString() == QLatin1String("PESO") ? u'G' : u'V';
    LblExemplo->setText(valor < 4 ? QStringLiteral("sobram menos de 4 dígitos para o valor")
                                  : QStringLiteral("%1 %2 %3 D").arg(prefixo, QString(codigo, u'C'), QString(valor, v)));
}

// digitos is the chosen count when saving and 0 when deleting.
bool TFrmEtiquetaBalanca::alterar(int digitos) {
    TProdutoController c;
    try {
        c.AlterarEtiqueta(EdtPrefixo->text(), digitos, CmbValor->currentData().toString());
    } catch (const DbError& e) {
        dialogs().message(this, e.message(), kTitulo, Dialogs::Icon::Warning);
        return false;
    }
    // The prefix is read before the reload because the reload moves the current row, and its
    // signal overwrites EdtPrefixo.
    const QString prefixo = EdtPrefixo->text();
    consultar();
    DM->CdsEtiquetaBalanca.locate(QStringLiteral("Prefixo"), prefixo); // the saved layout stays in view
    return true;
}

void TFrmEtiquetaBalanca::Gravar() {
    // An empty prefix is refused before anything reaches the controller, and focus goes back to
    // the prefix.
    if (EdtPrefixo->text().isEmpty()) {
        dialogs().message(this, QStringLiteral("Informe o prefixo da etiqueta."), kTitulo,
                          Dialogs::Icon::Warning);
        EdtPrefixo->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (alterar(CmbDigitos->currentText().toInt()))
        dialogs().message(this, QStringLiteral("Dados gravados com sucesso."), kTitulo,
                          Dialogs::Icon::Information);
}

void TFrmEtiquetaBalanca::Excluir() {
    // Nothing happens with an empty prefix or a "no" answer. A successful delete shows no message.
    if (EdtPrefixo->text().isEmpty() ||
        !dialogs().yesNo(this, QStringLiteral("Excluir as etiquetas com o prefixo %1?").arg(EdtPrefixo->text())))
        return;
    alterar(0);
}
