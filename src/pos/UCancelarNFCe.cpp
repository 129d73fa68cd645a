/*
 * Builds the manager's NFC-e dialog. Its Cancelamento page searches notes through
 * TNFCeEventosController into the Notas set, which the grid shows directly, and cancels the
 * selected one. The first time the dialog is shown it runs the search and loads the gaps for the
 * Inutilização page. Button handlers run inside runGuarded, and each refusal is reported in a
 * message box before returning.
 */
#include "pos/UCancelarNFCe.h"

#include "controllers/UNFCeEventosController.h"
#include "data/ResultSetModel.h"
#include "fiscal/EventoNFCe.h"
#include "platform/CursorEspera.h"
#include "platform/Dialogs.h"
#include "platform/EnterAsTab.h"
#include "platform/ErrorHandler.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kTitulo = QStringLiteral("Cancelar NFC-e");

// The validator is a child of the field, so it is deleted with it. When no pattern is given, only
// the maximum length limits the text.
QLineEdit* campo(QWidget* pai, const char* nome, int maximo, const char* padrao = nullptr) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setMaxLength(maximo);
    if (padrao)
        e->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QString::fromLatin1(padrao)), e));
    return e;
}

QLabel* rotulo(QWidget* pai, const QString& texto, QWidget* campo) {
    auto* l = new QLabel(texto, pai);
    // The buddy lets the label's mnemonic move focus to its field.
    l->setBuddy(campo);
    return l;
}

QPushButton* botao(QWidget* pai, const QString& texto, const char* nome) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QString::fromLatin1(nome));
    // Without auto-default, a focused button does not become the dialog's default, so Enter in a
    // field is not taken as a click.
    b->setAutoDefault(false);
    return b;
}

} // namespace

QTableView* TFrmCancelarNFCe::criarGrade(QWidget* pai, const char* nome, ResultSet* linhas) {
    auto* g = new QTableView(pai);
    g->setObjectName(QString::fromLatin1(nome));
    // The model reads the ResultSet through its pointer, so the set must outlive the grid; the
    // dialog's members Notas and Lacunas do.
    g->setModel(new ResultSetModel(linhas, g));
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->horizontalHeader()->setStretchLastSection(true);
    g->verticalHeader()->hide();
    return g;
}

TFrmCancelarNFCe::TFrmCancelarNFCe(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmCancelarNFCe"));
    setWindowTitle(kTitulo);
    resize(760, 460);
    Paginas = new QTabWidget(this);
    Paginas->setObjectName(QStringLiteral("Paginas"));
    Paginas->addTab(criarCancelamento(), QStringLiteral("Cancelamento"));
    Paginas->addTab(criarInutilizacao(), QStringLiteral("Inutilização"));
    auto* root = new QVBoxLayout(this);
    root->addWidget(Paginas);
    EnterAsTab::install(this);
}

QWidget* TFrmCancelarNFCe::criarCancelamento() {
    auto* p = new QWidget(this);
    // The validators accept only digits, up to the number of digits each field allows; the key
    // field takes up to 44.
    EdtVenda = campo(p, "EdtVenda", 10, "[0-9]{0,10}");
    EdtNumero = campo(p, "EdtNumero", 9, "[0-9]{0,9}");
    EdtChave = campo(p, "EdtChave", 44, "[0-9]{0,44}");
    BtnPesquisar = botao(p, QStringLiteral("Pesquisar"), "BtnPesquisar");
    GrdNotas = criarGrade(p, "GrdNotas", &Notas);
    EdtJustificativa = campo(p, "EdtJustificativa", 255);
    BtnCancelar = botao(p, QStringLiteral("Cancelar NFC-e"), "BtnCancelar");

    auto* g = new QGridLayout(p);
    g->addWidget(rotulo(p, QStringLiteral("Venda:"), EdtVenda), 0, 0);
    g->addWidget(EdtVenda, 0, 1);
    g->addWidget(rotulo(p, QStringLiteral("Número:"), EdtNumero), 0, 2);
    g->addWidget(EdtNumero, 0, 3);
    g->addWidget(rotulo(p, QStringLiteral("Chave:"), EdtChave), 1, 0);
    g->addWidget(EdtChave, 1, 1, 1, 3);
    g->addWidget(BtnPesquisar, 1, 4);
    g->addWidget(GrdNotas, 2, 0, 1, 5);
    g->addWidget(rotulo(p, QStringLiteral("Justificativa:"), EdtJustificativa), 3, 0);
    g->addWidget(EdtJustificativa, 3, 1, 1, 4);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BtnCancelar);
    g->addLayout(botoes, 4, 0, 1, 5);
    // The grid row gets all the extra height when the dialog is resized.
    g->setRowStretch(2, 1);

    connect(BtnPesquisar, &QPushButton::clicked, this,
            [this] { runGuarded(this, [this] { Pesquisar(); }); });
    connect(BtnCancelar, &QPushButton::clicked, this,
            [this] { runGuarded(this, [this] { CancelarNota(); }); });
    return p;
}

void TFrmCancelarNFCe::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The flag limits the first search and gap load to the first show. Later shows keep whatever
    // the grid held.
    if (m_carregado)
        return;
    m_carregado = true;
    // Both loads run in one guarded call, so an exception from Pesquisar also skips
    // CarregarLacunas.
    runGuarded(this, [this] {
        Pesquisar();
        CarregarLacunas();
    });
    EdtVenda->setFocus();
}

void TFrmCancelarNFCe::Pesquisar() {
    QString motivo;
    CursorEspera espera;
    // Empty fields are sent as 0 and an empty key, because toInt returns 0 for text that is not a
    // number.
    if (!TNFCeEventosController().Consultar(EdtVenda->text().toInt(), EdtNumero->text().toInt(),
                                            EdtChave->text().trimmed(), Notas, &motivo)) {
        // Closing the set on failure keeps the grid from showing rows from an earlier search
        // beside the error.
        Notas.close();
        dialogs().message(this, motivo, kTitulo, Dialogs::Icon::Warning);
        return;
    }
    if (!Notas.isEmpty())
        GrdNotas->selectRow(0);
}

bool TFrmCancelarNFCe::CancelarNota() {
    if (Notas.isEmpty() || Notas.currentRow() < 0) {
        dialogs().message(this, QStringLiteral("Escolha a NFC-e a cancelar."), kTitulo,
                          Dialogs::Icon::Warning);
        GrdNotas->setFocus();
        return false;
    }
    // A non-empty result is the reason the justification is refused.
    const QString porque = nfce::motivoJustificativa(EdtJustificativa->text());
    if (!porque.isEmpty()) {
        dialogs().message(this, porque, kTitulo, Dialogs::Icon::Warning);
        EdtJustificativa->setFocus();
        return false;
    }
    const int nota = Notas.field(QStringLiteral("NotaID")).asInteger();
    // The number, series and sale in the question come from the same row whose NotaID is sent.
    const QString pergunta =
        QStringLiteral("Cancelar a NFC-e %1 da série %2 (venda %3)?\nA venda será "
                       "cancelada e o estoque devolvido.")
            .arg(Notas.field(QStringLiteral("Numero")).asInteger())
            .arg(Notas.field(QStringLiteral("Serie")).asInteger())
            .arg(Notas.field(QStringLiteral("Venda")).asInteger());
    if (!dialogs().yesNo(this, pergunta, kTitulo))
        return false;
    TNFCeEventosController::Resultado r;
    {
        CursorEspera espera;
        r = TNFCeEventosController().Cancelar(nota, EdtJustificativa->text());
    }
    dialogs().message(this, r.mensagem, kTitulo,
                      r.ok ? Dialogs::Icon::Information : Dialogs::Icon::Warning);
    if (r.ok) {
        EdtJustificativa->clear();
        // Searching again after a successful cancellation reloads the rows, so the grid shows the
        // note's new state.
        Pesquisar();
    }
    return r.ok;
}
