#include "pos/UPedido.h"

#include "app/AbrirJanela.h"
#include "app/Session.h"
#include "cash/USangria.h"
#include "catalogue/UConsultaPreco.h"
#include "catalogue/UConsultaProduto.h"
#include "controllers/UPedidoVendaController.h"
#include "controllers/UUsuarioController.h"
#include "data/DataModule.h"
#include "data/DbError.h"
#include "data/ResultSetModel.h"
#include "platform/Campos.h"
#include "platform/Dialogs.h"
#include "platform/EnterAsTab.h"
#include "platform/ErrorHandler.h"
#include "platform/Regional.h"
#include "pos/ConferenciaVenda.h"
#include "pos/EstadoVenda.h"
#include "pos/Gaveta.h"
#include "pos/Reimpressao.h"
#include "pos/UChamaImagem.h"
#include "pos/UCupom.h"
#include "pos/ULoginCancelamentos.h"
#include "pos/UTipoPagamento.h"
#include "pos/Watchdog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QTableView>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <limits>
#include <exception>

namespace {

const QString kCaixaLivre = QStringLiteral("Caixa Livre");
const QString kVendaEmAndamento = QStringLiteral("Venda em Andamento");

// The barcode field: tells the till when the focus has left it, after the edit has finished
// its own focus-out handling (so the till may give the focus straight back).
class CodBarrasEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

signals:
    void saiu(Qt::FocusReason reason);

protected:
    void focusOutEvent(QFocusEvent* e) override {
        QLineEdit::focusOutEvent(e);
        emit saiu(e->reason());
    }
};

QPixmap bolinha(const QColor& cor) {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setBrush(cor);
    g.setPen(cor.darker(140));
    g.drawEllipse(1, 1, 14, 14);
    return p;
}

QPixmap codigoDeBarras() {
    QPixmap p(120, 40);
    p.fill(Qt::white);
    QPainter g(&p);
    static const int larguras[] = {2, 1, 3, 1, 1, 2, 3, 1, 2, 1, 1, 3,
                                   2, 1, 2, 2, 1, 3, 1, 2, 1, 1, 2, 3};
    int x = 4;
    bool barra = true;
    for (int w : larguras) {
        if (barra)
            g.fillRect(x, 2, w * 2, 36, Qt::black);
        x += w * 2;
        barra = !barra;
    }
    return p;
}


void esvaziar(ResultSet& rs) {
    rs.load(ResultData{rs.columns(), {}});
}

// Opens a window modally through its program-wide variable, after `preparar`; the variable is
// cleared and the window freed also when something throws.
template <typename W, typename F> void abrirModal(QWidget* dono, W*& variavel, F preparar) {
    struct Liberar {
        W*& v;
        ~Liberar() {
            delete v;
            v = nullptr;
        }
    } liberar{variavel};
    variavel = new W(dono);
    preparar(*variavel);
    variavel->exec();
}

} // namespace

TFrmPedido::TFrmPedido(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmPedido"));
    setWindowTitle(QStringLiteral("TELA - PDV"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);

    // Status bar.
    PnPesquisar = new QLabel(kCaixaLivre, this);
    PnPesquisar->setObjectName(QStringLiteral("PnPesquisar"));
    PnPesquisar->setAlignment(Qt::AlignCenter);
    PnPesquisar->setFocusPolicy(Qt::ClickFocus);
    PnPesquisar->setMinimumHeight(52);
    PnPesquisar->setAutoFillBackground(true);
    PnPesquisar->setStyleSheet(QStringLiteral(
        "#PnPesquisar { background:#1f4e79; color:white; font-size:20pt; font-weight:bold; }"
        "#PnPesquisar QLabel { color:white; font-size:11pt; font-weight:normal; }"));
    lblNomeCaixa = new QLabel(PnPesquisar);
    lblNomeCaixa->setObjectName(QStringLiteral("lblNomeCaixa"));
    ImgOnline = new QLabel(PnPesquisar);
    ImgOnline->setObjectName(QStringLiteral("ImgOnline"));
    ImgOnline->setPixmap(bolinha(QColor(0x2e, 0xa0, 0x43)));
    ImgOnline->setToolTip(QStringLiteral("Online"));
    ImgOffline = new QLabel(PnPesquisar);
    ImgOffline->setObjectName(QStringLiteral("ImgOffline"));
    ImgOffline->setPixmap(bolinha(QColor(0xc6, 0x28, 0x28)));
    ImgOffline->setToolTip(QStringLiteral("Offline"));
    ImgOffline->setVisible(false);
    lblConecta = new QLabel(QStringLiteral("Online"), PnPesquisar);
    lblConecta->setObjectName(QStringLiteral("lblConecta"));
    JvTimeEdit1 = new QTimeEdit(PnPesquisar);
    JvTimeEdit1->setObjectName(QStringLiteral("JvTimeEdit1"));
    JvTimeEdit1->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    JvTimeEdit1->setReadOnly(true);
    JvTimeEdit1->setButtonSymbols(QAbstractSpinBox::NoButtons);
    JvTimeEdit1->setFocusPolicy(Qt::NoFocus);
    JvTimeEdit1->setTime(QTime::currentTime());
    auto* barra = new QHBoxLayout(PnPesquisar);
    barra->setContentsMargins(12, 4, 12, 4);
    barra->addWidget(lblNomeCaixa);
    barra->addStretch();
    barra->addWidget(ImgOnline);
    barra->addWidget(ImgOffline);
    barra->addWidget(lblConecta);
    barra->addSpacing(16);
    barra->addWidget(JvTimeEdit1);

    // Sale header and the barcode field.
    PnCadastro = new QFrame(this);
    PnCadastro->setObjectName(QStringLiteral("PnCadastro"));
    PnCadastro->setFrameShape(QFrame::StyledPanel);
    EdtCodigo = new QLineEdit(PnCadastro);
    EdtCodigo->setObjectName(QStringLiteral("EdtCodigo"));
    EdtCodigo->setEnabled(false);
    EdtCodigo->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), EdtCodigo));
    EdtVendedor = new QLineEdit(PnCadastro);
    EdtVendedor->setObjectName(QStringLiteral("EdtVendedor"));
    EdtVendedor->setMaxLength(100);
    campoMaiusculo(EdtVendedor);
    EdtDataPedido = new QLineEdit(PnCadastro);
    EdtDataPedido->setObjectName(QStringLiteral("EdtDataPedido"));
    auto* figuraBarras = new QLabel(PnCadastro);
    figuraBarras->setPixmap(codigoDeBarras());
    auto* tituloItens = new QLabel(QStringLiteral("ITENS DE VENDA"), PnCadastro);
    QFont ft = tituloItens->font();
    ft.setPointSize(ft.pointSize() + 4);
    ft.setBold(true);
    tituloItens->setFont(ft);
    auto* codBarras = new CodBarrasEdit(PnCadastro);
    EdtCodBarras = codBarras;
    EdtCodBarras->setObjectName(QStringLiteral("EdtCodBarras"));
    EdtCodBarras->setMaxLength(50); // a barcode's length: a longer text is no barcode we hold
    QFont fb = EdtCodBarras->font();
    fb.setPointSize(fb.pointSize() + 6);
    EdtCodBarras->setFont(fb);
    EdtCodBarras->setEnabled(false);
    BtnInserirItem = new QPushButton(QStringLiteral("Inserir Item"), PnCadastro);
    BtnInserirItem->setObjectName(QStringLiteral("BtnInserirItem"));
    BtnInserirItem->setVisible(false);

    auto* lblCodigo = new QLabel(QStringLiteral("Código Venda"), PnCadastro);
    lblCodigo->setBuddy(EdtCodigo);
    auto* lblVendedor = new QLabel(QStringLiteral("Operador"), PnCadastro);
    lblVendedor->setBuddy(EdtVendedor);
    auto* lblData = new QLabel(QStringLiteral("Data da Venda"), PnCadastro);
    lblData->setBuddy(EdtDataPedido);
    auto* lblCodBarras = new QLabel(QStringLiteral("Código de Barras"), PnCadastro);
    lblCodBarras->setBuddy(EdtCodBarras);
    auto* cab = new QGridLayout(PnCadastro);
    cab->addWidget(lblCodigo, 0, 0);
    cab->addWidget(lblVendedor, 0, 1);
    cab->addWidget(lblData, 0, 2);
    cab->addWidget(figuraBarras, 0, 3, 2, 1);
    cab->addWidget(EdtCodigo, 1, 0);
    cab->addWidget(EdtVendedor, 1, 1);
    cab->addWidget(EdtDataPedido, 1, 2);
    cab->addWidget(tituloItens, 2, 0, 1, 4);
    cab->addWidget(lblCodBarras, 3, 0, 1, 4);
    cab->addWidget(EdtCodBarras, 4, 0, 1, 3);
    cab->addWidget(BtnInserirItem, 4, 3);
    cab->setColumnStretch(1, 2);
    cab->setColumnStretch(2, 1);
    PnCadastro->setEnabled(false);

    // Items.
    JvDBGrid1 = new QTableView(this);
    JvDBGrid1->setObjectName(QStringLiteral("JvDBGrid1"));
    JvDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    JvDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    JvDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    JvDBGrid1->verticalHeader()->setVisible(false);
    GridModel = new ResultSetModel(&DM->CdsItemPedido, this);
    using F = ResultSetModel::Format;
    GridModel->setColumns({
        {QStringLiteral("Codigo"), QStringLiteral("CÓDIGO DE BARRAS"), F::Text},
        {QStringLiteral("CodItem"), QStringLiteral("ITEM"), F::Integer},
        {QStringLiteral("Produto"), QStringLiteral("PRODUTO"), F::Text},
        {QStringLiteral("QuantTela"), QStringLiteral("QUANTIDADE"), F::Quantity},
        {QStringLiteral("Unidade"), QStringLiteral("UN"), F::Text},
        {QStringLiteral("Desconto"), QStringLiteral("DESC %"), F::Money},
        {QStringLiteral("ValorUnitario"), QStringLiteral("VALOR UNITÁRIO"), F::Money},
        {QStringLiteral("Total"), QStringLiteral("TOTAL"), F::Money},
    });
    GridModel->bindView(JvDBGrid1);
    JvDBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    JvDBGrid1->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    JvDBGrid1->setEnabled(false);

    // Right column: picture and total.
    DBImage1 = new TPictureBox(this);
    DBImage1->setObjectName(QStringLiteral("DBImage1"));
    DBImage1->setMinimumSize(240, 240);
    PnTotal = new QFrame(this);
    PnTotal->setObjectName(QStringLiteral("PnTotal"));
    PnTotal->setFrameShape(QFrame::StyledPanel);
    EdtTotalPedido = new QLineEdit(PnTotal);
    EdtTotalPedido->setObjectName(QStringLiteral("EdtTotalPedido"));
    EdtTotalPedido->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    EdtTotalPedido->setReadOnly(true);
    EdtTotalPedido->setFocusPolicy(Qt::ClickFocus);
    QFont fTotal = EdtTotalPedido->font();
    fTotal.setPointSize(fTotal.pointSize() + 14);
    fTotal.setBold(true);
    EdtTotalPedido->setFont(fTotal);
    auto* lblTotal = new QLabel(QStringLiteral("Total Venda"), PnTotal);
    lblTotal->setBuddy(EdtTotalPedido);
    auto* tot = new QVBoxLayout(PnTotal);
    tot->addWidget(lblTotal);
    tot->addWidget(EdtTotalPedido);
    PnTotal->setEnabled(false);

    // Bottom bar.
    auto botao = [this](const char* nome, const QString& texto) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus); // the keys drive the till; the focus stays in the fields
        b->setMinimumHeight(40);
        return b;
    };
    BtnIncluir = botao("BtnIncluir", QStringLiteral(" F2 - Nova Venda"));
    btnDeletar = botao("btnDeletar", QStringLiteral("F3 - Cancelar Venda"));
    BtnDeletarItem = botao("BtnDeletarItem", QStringLiteral("F4 - Excluir Item"));
    BtnSangria = botao("BtnSangria", QStringLiteral("F5 - Sangria"));
    BtnConsultaPreco = botao("BtnConsultaPreco", QStringLiteral("F6 - Consulta Preço"));
    BtnGaveta = botao("BtnGaveta", QStringLiteral("F8 - Abrir Gaveta"));
    BtnReimprimir = botao("BtnReimprimir", QStringLiteral("F9 - Reimprimir Cupom"));
    BtnMultiplicador = botao("BtnMultiplicador", QStringLiteral("F12 - Multiplicador"));
    BtnPagamento = botao("BtnPagamento", QStringLiteral("F7 - Pagamento"));
    BtnFinalizar = botao("BtnFinalizar", QStringLiteral("F10 - Finalizar"));
    btnDeletar->setEnabled(false);
    BtnDeletarItem->setEnabled(false);
    BtnMultiplicador->setEnabled(false);
    BtnPagamento->setEnabled(false);
    BtnInserirItem->setAutoDefault(false);

    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(PnCadastro);
    esquerda->addWidget(JvDBGrid1, 1);
    auto* direita = new QVBoxLayout;
    direita->addWidget(DBImage1, 1);
    direita->addWidget(PnTotal);
    auto* meio = new QHBoxLayout;
    meio->addLayout(esquerda, 3);
    meio->addLayout(direita, 1);
    auto* rodape = new QHBoxLayout;
    for (QPushButton* b : {BtnIncluir, btnDeletar, BtnDeletarItem, BtnSangria, BtnConsultaPreco,
                           BtnGaveta, BtnReimprimir, BtnMultiplicador})
        rodape->addWidget(b);
    rodape->addStretch();
    rodape->addWidget(BtnPagamento);
    rodape->addWidget(BtnFinalizar);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 8);
    root->addWidget(PnPesquisar);
    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(8, 0, 8, 0);
    corpo->addLayout(meio, 1);
    corpo->addLayout(rodape);
    root->addLayout(corpo, 1);

    setTabOrder(EdtCodigo, EdtVendedor);
    setTabOrder(EdtVendedor, EdtDataPedido);
    setTabOrder(EdtDataPedido, EdtCodBarras);
    setTabOrder(EdtCodBarras, JvDBGrid1);

    // Buttons run the actions of their keys.
    const std::pair<QPushButton*, void (TFrmPedido::*)()> acoes[] = {
        {BtnIncluir, &TFrmPedido::BtnIncluirClick},
        {btnDeletar, &TFrmPedido::btnDeletarClick},
        {BtnDeletarItem, &TFrmPedido::BtnDeletarItemClick},
        {BtnSangria, &TFrmPedido::BtnSangriaClick},
        {BtnConsultaPreco, &TFrmPedido::BtnConsultaPrecoClick},
        {BtnMultiplicador, &TFrmPedido::BtnMultiplicadorClick},
        {BtnPagamento, &TFrmPedido::BtnPagamentoClick},
        {BtnGaveta, &TFrmPedido::BtnGavetaClick},
        {BtnReimprimir, &TFrmPedido::BtnReimprimirClick},
        {BtnFinalizar, &TFrmPedido::BtnFinalizarClick},
        {BtnInserirItem, &TFrmPedido::BtnInserirItemClick},
    };
    for (const auto& [botao, acao] : acoes)
        connect(botao, &QPushButton::clicked, this, [this, acao] { guardado(acao); });
    // Leaving the barcode field rings the item up; not when the window merely loses activation
    // (a message box or another window opening over the till).
    connect(codBarras, &CodBarrasEdit::saiu, this, [this](Qt::FocusReason r) {
        if (r == Qt::ActiveWindowFocusReason || r == Qt::PopupFocusReason ||
            r == Qt::MenuBarFocusReason)
            return;
        guardado(&TFrmPedido::BtnInserirItemClick);
    });

    EnterAsTab::install(this);
    // Key preview: the till sees its function keys before any of its controls.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);

    // Clock and connectivity probe, running from now on.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { JvTimeEdit1->setTime(QTime::currentTime()); });
    Timer1->start();
    Vigia =
        new ConnectivityWatchdog(ConnectivityWatchdog::probeSettings(DM->Conn.settings()), this);
    connect(Vigia, &ConnectivityWatchdog::probed, this, &TFrmPedido::mostrarConexao);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(5000);
    connect(Timer2, &QTimer::timeout, Vigia, &ConnectivityWatchdog::probe);
    Timer2->start();

    DBImage1->clear();
}

TFrmPedido::~TFrmPedido() {
    // No handler may run on a half-destroyed till (the barcode field loses its focus on the way).
    disconnect(EdtCodBarras, nullptr, this, nullptr);
    Timer2->stop();
    delete Vigia;
    Vigia = nullptr;
}

bool TFrmPedido::Online() const {
    return !ImgOnline->isHidden();
}

void TFrmPedido::mostrarConexao(bool conectado) {
    ImgOnline->setVisible(conectado);
    ImgOffline->setVisible(!conectado);
    lblConecta->setText(conectado ? QStringLiteral("Online") : QStringLiteral("Offline"));
}

void TFrmPedido::guardado(void (TFrmPedido::*acao)()) {
    runGuarded(this, [this, acao] { (this->*acao)(); });
}

// ---- window ------------------------------------------------------------------------------

void TFrmPedido::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (e->spontaneous())
        return;
    if (QScreen* s = screen())
        setGeometry(s->geometry());
    Limpar();
    bool operadorOk = false;
    runGuarded(this, [&] { operadorOk = carregarOperador(); });
    if (!operadorOk) {
        dialogs().message(
            this,
            QStringLiteral("Não foi possível carregar os dados do operador. Verifique a "
                           "conexão e abra a tela de vendas novamente."),
            QStringLiteral("TILVAR"), Dialogs::Icon::Warning);
        QTimer::singleShot(0, this, [this] {
            m_podeFechar = true;
            done(QDialog::Rejected);
        });
        return;
    }
    runGuarded(this, [this] {
        lblNomeCaixa->setText(DM->CdsUsuario.field(QStringLiteral("NomeCaixa")).asString());
    });
    PnPesquisar->setFocus();
}

void TFrmPedido::closeEvent(QCloseEvent* e) {
    if (!m_podeFechar)
        e->ignore(); // F10 on a free register is the only way out
    else
        QDialog::closeEvent(e);
}

void TFrmPedido::reject() {}

void TFrmPedido::done(int r) {
    if (m_podeFechar)
        QDialog::done(r);
}

namespace {
bool teclaDeFuncao(int key) {
    switch (key) {
    case Qt::Key_F2:
    case Qt::Key_F3:
    case Qt::Key_F4:
    case Qt::Key_F5:
    case Qt::Key_F6:
    case Qt::Key_F7:
    case Qt::Key_F8:
    case Qt::Key_F9:
    case Qt::Key_F10:
    case Qt::Key_F12:
        return true;
    default:
        return false;
    }
}
} // namespace

void TFrmPedido::keyPressEvent(QKeyEvent* e) {
    if (teclaDeFuncao(e->key())) {
        if (!e->isAutoRepeat()) // a held key does not open the same window again and again
            TratarTecla(e->key());
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TFrmPedido::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (teclaDeFuncao(k->key())) {
            if (!k->isAutoRepeat())
                TratarTecla(k->key());
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

bool TFrmPedido::TratarTecla(int key) {
    switch (key) {
    case Qt::Key_F2:
        if (BtnIncluir->isEnabled())
            guardado(&TFrmPedido::BtnIncluirClick);
        return true;
    case Qt::Key_F3:
        guardado(&TFrmPedido::btnDeletarClick);
        return true;
    case Qt::Key_F4:
        guardado(&TFrmPedido::BtnDeletarItemClick);
        return true;
    case Qt::Key_F5:
        guardado(&TFrmPedido::BtnSangriaClick);
        return true;
    case Qt::Key_F6:
        guardado(&TFrmPedido::BtnConsultaPrecoClick);
        return true;
    case Qt::Key_F7:
        if (BtnPagamento->isEnabled() && !DM->CdsItemPedido.isEmpty())
            guardado(&TFrmPedido::BtnPagamentoClick);
        return true;
    case Qt::Key_F8:
        guardado(&TFrmPedido::BtnGavetaClick);
        return true;
    case Qt::Key_F9:
        guardado(&TFrmPedido::BtnReimprimirClick);
        return true;
    case Qt::Key_F10:
        guardado(&TFrmPedido::BtnFinalizarClick);
        return true;
    case Qt::Key_F12:
        if (BtnMultiplicador->isEnabled())
            guardado(&TFrmPedido::BtnMultiplicadorClick);
        return true;
    default:
        return false;
    }
}

// ---- helpers -----------------------------------------------------------------------------

void TFrmPedido::focarCodBarras() {
    if (EdtCodBarras->isEnabled()) {
        EdtCodBarras->setFocus(Qt::OtherFocusReason);
        EdtCodBarras->selectAll(); // the next scan replaces the last barcode
    }
}

void TFrmPedido::darFocoJanela() {
    activateWindow();
    if (!focusWidget())
        setFocus(Qt::OtherFocusReason);
}

void TFrmPedido::semConexao() {
    dialogs().message(this, QStringLiteral("Sem conexão com a Internet. Operação não realizada."),
                      applicationTitle(), Dialogs::Icon::None);
}

bool TFrmPedido::vendaEmAndamento() {
    if (PnPesquisar->text() == kCaixaLivre)
        return false;
    dialogs().message(this, QStringLiteral("A venda está em Andamento."), QStringLiteral("TILVAR"),
                      Dialogs::Icon::Warning);
    return true;
}

void TFrmPedido::mostrarTotal() {
    EdtTotalPedido->setText(formatFloat(QStringLiteral("#,0.00"), Venda::TotalPedido));
}

void TFrmPedido::carregarImagem(const QString& caminho) {
    runGuarded(this, [&] { TImagemChamada::CarregarImagem(DBImage1, caminho); });
}

// The register is free again: no sale, entry controls disabled.
void TFrmPedido::estadoLivre() {
    BtnPagamento->setEnabled(false);
    Limpar();
    BtnIncluir->setEnabled(true);
    for (QWidget* w : {static_cast<QWidget*>(PnCadastro), static_cast<QWidget*>(EdtCodBarras),
                       static_cast<QWidget*>(btnDeletar), static_cast<QWidget*>(BtnDeletarItem),
                       static_cast<QWidget*>(JvDBGrid1), static_cast<QWidget*>(PnTotal),
                       static_cast<QWidget*>(BtnInserirItem)})
        w->setEnabled(false);
    PnPesquisar->setText(kCaixaLivre);
}

void TFrmPedido::Limpar() {
    for (QLineEdit* e : {EdtCodigo, EdtDataPedido, EdtVendedor, EdtTotalPedido, EdtCodBarras})
        e->clear();
    DBImage1->clear();
    DBImage1->repaint();
    if (QWidget* f = focusWidget())
        f->clearFocus();
}

void TFrmPedido::RestoreFocus() {
    if (FLastFocusedControl && FLastFocusedControl->isEnabled())
        FLastFocusedControl->setFocus(Qt::OtherFocusReason);
}

// ---- operator record ---------------------------------------------------------------------

namespace {
bool registroDoOperador() {
    const ResultSet& u = DM->CdsUsuario;
    return !u.isEmpty() && u.hasColumn(QStringLiteral("Nome")) &&
           u.field(QStringLiteral("Nome")).asString() == usuariologado;
}

bool consultarOperador() {
    TUsuarioController c;
    c.UsuarioModel().Nome = usuariologado;
    c.UsuarioModel().Senha = senhalogada;
    return c.ConsultaLogin() && registroDoOperador();
}
} // namespace

// DM->CdsUsuario may hold other users' records (the users and salespeople windows load them
// there); the till sells only under the logged-in operator's own record.
bool TFrmPedido::carregarOperador() {
    if (!consultarOperador() && !registroDoOperador())
        return false;
    m_operador = DM->CdsUsuario.snapshot();
    return true;
}

void TFrmPedido::restaurarOperador() {
    if (!consultarOperador())
        DM->CdsUsuario.load(m_operador); // server unreachable: the copy kept before the check
}

bool TFrmPedido::Permissao() {
    bool permitido = false;
    try {
        TUsuarioController c;
        permitido = c.Permissao();
    } catch (...) {
        restaurarOperador();
        throw;
    }
    restaurarOperador();
    return permitido;
}

// Supervisor window, then the permission step. The caller also looks at Venda::Cancelado.
bool TFrmPedido::autorizarSupervisor() {
    if (registroDoOperador())
        m_operador = DM->CdsUsuario.snapshot();
    abrirJanela(this, FrmLoginCancelamentos);
    return Permissao();
}

// ---- sale ---------------------------------------------------------------------------------

void TFrmPedido::BtnIncluirClick() {
    if (!BtnIncluir->isEnabled())
        return;
    Venda::TotalPedido = 0;
    for (QWidget* w :
         {static_cast<QWidget*>(PnCadastro), static_cast<QWidget*>(PnTotal),
          static_cast<QWidget*>(JvDBGrid1), static_cast<QWidget*>(btnDeletar),
          static_cast<QWidget*>(BtnDeletarItem), static_cast<QWidget*>(BtnSangria),
          static_cast<QWidget*>(EdtCodBarras), static_cast<QWidget*>(BtnMultiplicador)})
        w->setEnabled(true);
    BtnInserirItem->setEnabled(false);
    EdtDataPedido->setText(dateToStr(TDateTime::today()));
    PnPesquisar->setText(kVendaEmAndamento);
    focarCodBarras();
    if (!Online()) {
        semConexao();
        darFocoJanela();
        return; // "Venda em Andamento" without a sale: F2 tries again
    }
    if (!CapaPedido()) {
        estadoLivre();
        return;
    }
    BtnIncluir->setEnabled(false);
    BtnPagamento->setEnabled(true);
    focarCodBarras();
}

bool TFrmPedido::CapaPedido() {
    BtnInserirItem->setEnabled(true);
    const ResultSet& u = DM->CdsUsuario;
    const int codigo = u.field(QStringLiteral("Codigo")).asInteger();
    Venda::Caixa = u.field(QStringLiteral("Caixa")).asInteger();
    Venda::NomeCaixa = u.field(QStringLiteral("NomeCaixa")).asString();
    Venda::CodVendedor = codigo;
    EdtVendedor->setText(u.field(QStringLiteral("Nome")).asString());

    TPedidoVendaController c;
    TPedidoVendaModel& m = c.PedidoVendaModel();
    m.Data = TDateTime::now();
    m.Cliente = Venda::CodCliente;
    m.Vendedor = Venda::CodVendedor;
    m.Caixa = Venda::Caixa;
    // The newest of this session's open orders that is the operator's on this register. When
    // the answer was lost the order may exist unseen: the next start on this register settles
    // it on the server.
    const bool criado = c.Inserir() && c.ConsultaPedidos() &&
                        ConferenciaVenda::localizarVendaIniciada(codigo, Venda::Caixa);
    if (!criado) {
        dialogs().message(
            this,
            QStringLiteral("Não foi possível iniciar a venda. Verifique a conexão e se o "
                           "caixa está aberto, e tente novamente."),
            QStringLiteral("TILVAR"), Dialogs::Icon::Warning);
        return false;
    }
    EdtCodigo->setText(DM->CdsPedidoVenda.field(QStringLiteral("codigo")).asString());
    esvaziar(DM->CdsItemPedido); // a new sale has no items yet
    m_conferir = false;
    return true;
}

// The sale as the server holds it, after a ring-up whose outcome could not be read back: the
// list and the total are taken from the server before anything else is done to the sale.
bool TFrmPedido::conferirVenda() {
    if (!m_conferir)
        return true;
    if (!ConferenciaVenda::lerItens(Venda::CodPedido)) {
        semConexao();
        focarCodBarras();
        return false;
    }
    m_conferir = false;
    Venda::TotalPedido = ConferenciaVenda::somaItens(QStringLiteral("Total"));
    mostrarTotal();
    return true;
}

void TFrmPedido::BtnInserirItemClick() {
    if (!BtnPagamento->isEnabled() || m_registrando)
        return;
    m_registrando = true;
    struct Fim {
        TFrmPedido* f;
        ~Fim() {
            Venda::Quantidade = 0; // the multiplier applies to one ring-up only
            f->m_registrando = false;
        }
    } fim{this};

    Venda::TotalDesconto = 0;
    TPedidoVendaController c;
    TPedidoVendaModel& m = c.PedidoVendaModel();
    Venda::CodPedido = DM->CdsPedidoVenda.field(QStringLiteral("codigo")).asInteger();
    Venda::DataPedido = DM->CdsPedidoVenda.field(QStringLiteral("Data")).asDateTime();
    if (!conferirVenda())
        return;

    if (EdtCodBarras->text().isEmpty()) {
        ConsultaPreco = false; // the picker hands its barcode back to this screen
        abrirJanela(this, FrmConsultaProduto);
    }

    m.CodBarras = EdtCodBarras->text();
    bool achou = false;
    try {
        achou = c.ConsultaProdutoVenda();
    } catch (const DbError& e) {
        if (e.sqlState() != QLatin1String("45000"))
            throw;
        // the server refused the code (a bad scale label): its reason, and the next scan
        dialogs().message(this, e.message(), QStringLiteral("TILVAR"), Dialogs::Icon::Warning);
        focarCodBarras();
        return;
    }
    if (!achou) {
        dialogs().message(this, QStringLiteral("Produto não encontrado."), QStringLiteral("TILVAR"),
                          Dialogs::Icon::Warning);
        focarCodBarras();
        return;
    }
    Venda::Produto = m.CodPro;
    if (Venda::Quantidade == 0)
        Venda::Quantidade = 1;
    Venda::Desconto = c.Desconto;
    Venda::PrecoVenda = m.PrecoVenda.toDouble();
    // A scale label brings its kilograms and, for a price label, the exact amount printed on it;
    // the multiplier counts labels. A multiplier whose units or total no column holds is
    // refused, not wrapped around.
    const bool etiqueta = m.QuantidadeEtiqueta > 0;
    const double base = etiqueta ? m.QuantidadeEtiqueta : double(m.Fator);
    const double unidades = std::round(base * Venda::Quantidade * 1000.0) / 1000.0;
    if (std::fabs(unidades) > double(std::numeric_limits<int>::max()) ||
        std::fabs(unidades * Venda::PrecoVenda) >= 9.2e14) {
        dialogs().message(this,
                          QStringLiteral("Quantidade fora do limite: %1 unidades.")
                              .arg(quantityText(unidades)),
                          QStringLiteral("TILVAR"), Dialogs::Icon::Warning);
        focarCodBarras();
        return;
    }
    const double bruto = unidades * Venda::PrecoVenda;
    const double desconto = bruto * (Venda::Desconto / 100);
    Venda::Total = etiqueta ? Currency::fromRaw(m.TotalEtiqueta.raw() * Venda::Quantidade).toDouble()
                            : bruto - desconto;

    m.CodPedido = Venda::CodPedido;
    m.Produto = Venda::Produto;
    m.QuantTela = etiqueta ? unidades : Venda::Quantidade;
    m.Quantidade = unidades;
    m.ValorUnitario = Currency::fromDouble(Venda::PrecoVenda);
    m.Desconto = Currency::fromDouble(Venda::Desconto);
    m.Total = Currency::fromDouble(Venda::Total);
    m.CodBarras = EdtCodBarras->text();

    if (!Online()) {
        semConexao();
        focarCodBarras(); // the operator retries with Enter once the server is back
        return;
    }

    const ConferenciaVenda::Registro r = ConferenciaVenda::registrarItem(c);
    ResultSet& itens = DM->CdsItemPedido;
    itens.last();
    if (!r.lido)
        m_conferir = true; // the list and the total are read back before the next step
    else if (r.conferido)
        Venda::TotalPedido = ConferenciaVenda::somaItens(QStringLiteral("Total"));
    else if (r.gravado && !itens.isEmpty())
        Venda::TotalPedido += itens.field(QStringLiteral("Total")).asFloat();
    mostrarTotal();
    carregarImagem(m.CaminhoImg);
    focarCodBarras();
    if (!r.lido)
        dialogs().message(this,
                          QStringLiteral("A conexão com o servidor caiu e não foi possível conferir "
                                         "se o item foi registrado. A venda será conferida com o "
                                         "servidor antes do próximo passo."),
                          QStringLiteral("TILVAR"), Dialogs::Icon::Warning);
    else if (!r.gravado)
        dialogs().message(this,
                          QStringLiteral("Não foi possível registrar o item. Verifique a conexão e "
                                         "passe o produto novamente."),
                          QStringLiteral("TILVAR"), Dialogs::Icon::Warning);
}

void TFrmPedido::BtnMultiplicadorClick() {
    if (!BtnMultiplicador->isEnabled())
        return;
    QString resposta;
    if (!dialogs().input(this, QStringLiteral("Informe o Quantidade."),
                         QStringLiteral("Quantidade:"), &resposta))
        resposta.clear();                   // a cancelled box answers its empty default
    Venda::Quantidade = strToInt(resposta); // not an integer: the conversion error, nothing changes
}

void TFrmPedido::BtnDeletarItemClick() {
    TPedidoVendaController c;
    if (c.VerificaItens()) {
        dialogs().message(this, QStringLiteral("Não há Itens para cancelar!"),
                          QStringLiteral("TILVAR"), Dialogs::Icon::Information);
        return;
    }
    if (!autorizarSupervisor() || Venda::Cancelado)
        return;
    if (BtnIncluir->isEnabled())
        return;
    QString resposta;
    if (!dialogs().input(this, QStringLiteral("Informe o Número do Item para Cancelar."),
                         QStringLiteral("Número do Item:"), &resposta) ||
        resposta.isEmpty())
        return;
    TPedidoVendaModel& m = c.PedidoVendaModel();
    m.CodItem = strToInt(resposta);
    m.CodPedido = DM->CdsPedidoVenda.field(QStringLiteral("Codigo")).asInteger();
    c.ExcluirItem();
    if (c.ConsultaItem())
        m_conferir = false;

    // The total is what the server holds now.
    const ResultSet& itens = DM->CdsItemPedido;
    const int colDesconto = itens.columnIndex(QStringLiteral("Desconto"));
    const int colTotal = itens.columnIndex(QStringLiteral("Total"));
    double desconto = 0, total = 0;
    for (int r = 0; r < itens.rowCount(); ++r) {
        if (colDesconto >= 0)
            desconto += itens.fieldAt(r, colDesconto).asFloat();
        if (colTotal >= 0)
            total += itens.fieldAt(r, colTotal).asFloat();
    }
    Venda::TotalDesconto = desconto;
    Venda::TotalPedido = total;
    mostrarTotal();
    carregarImagem(m.CaminhoImg); // empty: the placeholder
    focarCodBarras();
}

void TFrmPedido::btnDeletarClick() {
    TPedidoVendaController c;
    if (c.VerificaItens()) {
        dialogs().message(this, QStringLiteral("Não há Itens para cancelar!"),
                          QStringLiteral("TILVAR"), Dialogs::Icon::Information);
        return;
    }
    if (!autorizarSupervisor() || Venda::Cancelado)
        return;
    if (!dialogs().yesNo(this, QStringLiteral("Deseja cancelar a Venda ?")))
        return;
    if (BtnIncluir->isEnabled() || DM->CdsPedidoVenda.isEmpty())
        return;
    TPedidoVendaModel& m = c.PedidoVendaModel();
    m.CodPedido = DM->CdsPedidoVenda.field(QStringLiteral("Codigo")).asInteger();
    m.Vendedor = DM->CdsPedidoVenda.field(QStringLiteral("Vendedor")).asInteger();
    m.MotivoCancelamento = Venda::MotivoCancelamento;
    if (!c.Excluir()) {
        dialogs().message(this,
                          QStringLiteral("Não foi possível cancelar a venda no servidor. A venda "
                                         "continua em andamento; tente novamente."),
                          QStringLiteral("TILVAR"), Dialogs::Icon::Warning);
        focarCodBarras();
        return;
    }
    esvaziar(DM->CdsPedidoVenda);
    esvaziar(DM->CdsItemPedido);
    m_conferir = false;
    BtnPagamento->setEnabled(false);
    Limpar();
    BtnIncluir->setEnabled(true);
    for (QWidget* w : {static_cast<QWidget*>(PnCadastro), static_cast<QWidget*>(EdtCodBarras),
                       static_cast<QWidget*>(btnDeletar), static_cast<QWidget*>(BtnDeletarItem),
                       static_cast<QWidget*>(JvDBGrid1), static_cast<QWidget*>(PnTotal)})
        w->setEnabled(false);
    PnPesquisar->setText(kCaixaLivre);
}

void TFrmPedido::BtnPagamentoClick() {
    if (!BtnPagamento->isEnabled())
        return;
    Venda::Debito = Venda::Credito = Venda::Dinheiro = Venda::Cheque = 0;
    Venda::Outros = Venda::Pix = Venda::Troco = 0;
    Venda::TipoPagamento.clear();
    Venda::ImprimirCumpo = false;
    if (!conferirVenda() || DM->CdsItemPedido.isEmpty())
        return;

    FLastFocusedControl = focusWidget();
    abrirModal(this, FrmTipoPagamento, [](TFrmTipoPagamento& w) {
        w.EdtTotalPedido->setText(floatToStr(Venda::TotalPedido));
    });
    RestoreFocus();
    if (Venda::TipoPagamento == QStringLiteral("Cancelado")) {
        focarCodBarras();
        return;
    }

    TPedidoVendaController c;
    TPedidoVendaModel& m = c.PedidoVendaModel();
    m.CodPedido = Venda::CodPedido;
    m.Data = Venda::DataPedido;
    m.Cliente = Venda::CodCliente;
    m.Vendedor = Venda::CodVendedor;
    m.Debito = Currency::fromDouble(Venda::Debito);
    m.Credito = Currency::fromDouble(Venda::Credito);
    m.Dinheiro = Currency::fromDouble(Venda::Dinheiro);
    m.Cheque = Currency::fromDouble(Venda::Cheque);
    m.Outros = Currency::fromDouble(Venda::Outros);
    m.Pix = Currency::fromDouble(Venda::Pix);
    m.Troco = Currency::fromDouble(Venda::Troco);
    m.TotalDesconto = Venda::TotalDesconto;
    m.TotalPedido = Venda::TotalPedido;

    if (!Online()) {
        semConexao();
        darFocoJanela();
        return;
    }
    if (!c.Alterar()) {
        // Not stored (read back, the sale is open), or the server could not be asked: it stays
        // in progress, and another F7 is safe (a payment stored meanwhile is refused and read
        // back, never stored twice).
        dialogs().message(this,
                          QStringLiteral("Não foi possível gravar o pagamento. A venda continua em "
                                         "andamento; tente novamente."),
                          QStringLiteral("TILVAR"), Dialogs::Icon::Warning);
        focarCodBarras();
        return;
    }
    if (c.PagamentoConferido) {
        // The answer was lost and the server holds the payment stored by an earlier try: the
        // receipt shows what is stored.
        Venda::Debito = m.Debito.toDouble();
        Venda::Credito = m.Credito.toDouble();
        Venda::Dinheiro = m.Dinheiro.toDouble();
        Venda::Cheque = m.Cheque.toDouble();
        Venda::Outros = m.Outros.toDouble();
        Venda::Pix = m.Pix.toDouble();
        Venda::Troco = m.Troco.toDouble();
    }
    c.BaixaEstoque(); // on failure the server writes it off at the next sale or the closing
    if (Venda::ImprimirCumpo) {
        try {
            Cupom(); // with the drawer pulse when cash was taken
        } catch (...) {
            dialogs().message(this, QStringLiteral("Erro ao gerar o Cupom!"), applicationTitle(),
                              Dialogs::Icon::None);
        }
    } else if (Venda::Dinheiro > 0) {
        Gaveta::abrir(this);
    }

    // The sale is stored: the till is cleared whatever happens next.
    std::exception_ptr erroLimpar;
    try {
        c.LimparItens();
    } catch (...) {
        erroLimpar = std::current_exception();
        esvaziar(DM->CdsItemPedido);
    }
    BtnPagamento->setEnabled(false);
    EdtCodBarras->setEnabled(false);
    Limpar();
    PnPesquisar->setText(kCaixaLivre);
    PnCadastro->setEnabled(false);
    BtnInserirItem->setEnabled(false);
    BtnIncluir->setEnabled(true);
    Venda::TipoPagamento.clear();
    btnDeletar->setEnabled(false);
    BtnDeletarItem->setEnabled(false);
    BtnMultiplicador->setEnabled(false);
    if (erroLimpar)
        dialogs().error(this, exceptionMessage(erroLimpar));
}

void TFrmPedido::Cupom() {
    ImprimirCupom(EdtTotalPedido->text(), Venda::Dinheiro > 0);
}

// ---- other keys ---------------------------------------------------------------------------

void TFrmPedido::BtnSangriaClick() {
    if (!autorizarSupervisor() || vendaEmAndamento())
        return;
    if (Venda::Cancelado)
        return;
    abrirJanela(this, FrmSangria);
}

void TFrmPedido::BtnConsultaPrecoClick() {
    abrirJanela(this, FrmConsultaPreco);
}

void TFrmPedido::BtnFinalizarClick() {
    if (vendaEmAndamento())
        return;
    m_podeFechar = true;
    done(QDialog::Accepted);
}

void TFrmPedido::BtnGavetaClick() {
    if (vendaEmAndamento() || !Gaveta::ligada(this) || !autorizarSupervisor() ||
        Venda::Cancelado)
        return;
    Gaveta::abrirAutorizada(this, DM->CdsUsuario.field(QStringLiteral("Caixa")).asInteger(),
                            Venda::MotivoCancelamento);
}

void TFrmPedido::BtnReimprimirClick() {
    if (!vendaEmAndamento())
        Reimpressao::reimprimirUltimaVenda(
            this, DM->CdsUsuario.field(QStringLiteral("Caixa")).asInteger());
}

#include "UPedido.moc"
