// The sale screen's controls, their layout and tab order, its keys' buttons, the clock and the
// connectivity probe.
#include "pos/UPedido.h"

#include "kit/AbrirJanela.h"
#include "kit/Session.h"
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
#include "platform/TeclasOrfas.h"
#include "platform/ErrorHandler.h"
#include "platform/Regional.h"
#include "pos/ConferenciaVenda.h"
#include "pos/EstadoVenda.h"
#include "pos/Gaveta.h"
#include "pos/Reimpressao.h"
#include "pos/UChamaImagem.h"
#include "pos/UCupom.h"
#include "pos/UPedidoTextos.h"
#include "pos/UTelaCliente.h"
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

// The barcode field: rings up on its own Enter (a scanner's suffix), and tells the till when the
// focus has left it after the edit has finished its own focus-out handling (so the till may give
// the focus straight back). A scan is rung up once: a focus-out after its Enter does not ring it
// again; only what was typed since the last ring-up (or an empty field, the picker) is pending.
class CodBarrasEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CodBarrasEdit(QWidget* parent) : QLineEdit(parent) {
        connect(this, &QLineEdit::textEdited, this, [this] { m_pendente = true; });
        connect(this, &QLineEdit::returnPressed, this, [this] {
            m_pendente = false;
            emit leitura();
        });
    }
    void registrada() { m_pendente = false; }

signals:
    void leitura();                       // Enter
    void saiu(Qt::FocusReason reason, bool pendente); // focus left

protected:
    void focusOutEvent(QFocusEvent* e) override {
        QLineEdit::focusOutEvent(e);
        emit saiu(e->reason(), m_pendente || text().isEmpty());
    }

private:
    bool m_pendente = false;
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
    // Enter in the barcode field rings the item up there, whatever the window's activation; so
    // does leaving the field by Tab or a click with a scan not yet rung up. Not when the window
    // merely loses activation (a message box or another window opening over the till).
    EnterAsTab::setExcluded(EdtCodBarras);
    connect(codBarras, &CodBarrasEdit::leitura, this,
            [this] { guardado(&TFrmPedido::BtnInserirItemClick); });
    connect(codBarras, &CodBarrasEdit::saiu, this, [this](Qt::FocusReason r, bool pendente) {
        if (!pendente || r == Qt::ActiveWindowFocusReason || r == Qt::PopupFocusReason ||
            r == Qt::MenuBarFocusReason)
            return;
        guardado(&TFrmPedido::BtnInserirItemClick);
    });

    EnterAsTab::install(this);
    TeclasOrfas::instalar(this);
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
    TFrmTelaCliente::abrirSeConfigurada(this, EdtTotalPedido);
}

void TFrmPedido::leituraRegistrada() {
    static_cast<CodBarrasEdit*>(EdtCodBarras)->registrada();
}

TFrmPedido::~TFrmPedido() {
    // No handler may run on a half-destroyed till (the barcode field loses its focus on the way).
    disconnect(EdtCodBarras, nullptr, this, nullptr);
    Timer2->stop();
    delete Vigia;
    Vigia = nullptr;
}

#include "UPedidoTela.moc"
