// The sale screen: its window events, function keys, the operator record and the keys that
// open other windows (withdrawal, price check, drawer, reprint).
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
#include "platform/ErrorHandler.h"
#include "platform/Regional.h"
#include "pos/ConferenciaVenda.h"
#include "pos/EstadoVenda.h"
#include "pos/Gaveta.h"
#include "pos/Reimpressao.h"
#include "pos/UChamaImagem.h"
#include "pos/UCupom.h"
#include "pos/UPedidoTextos.h"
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

// After any modal over the till closes: the till takes the keyboard back and the barcode field
// the focus, without waiting for the window manager (a scan typed at once must land there).
bool TFrmPedido::event(QEvent* e) {
    const bool r = QDialog::event(e);
    if (e->type() == QEvent::WindowUnblocked && isVisible())
        retomarTeclado();
    return r;
}

void TFrmPedido::retomarTeclado() {
    activateWindow();
    if (!isActiveWindow())
        QApplication::setActiveWindow(this);
    if (EdtCodBarras->isEnabled() && !EdtCodBarras->hasFocus())
        EdtCodBarras->setFocus(Qt::OtherFocusReason);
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
    return c.RetomarSessao(tokenSessao()) && registroDoOperador();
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
    if (!consultarOperador()) {
        // The supervisor's session must not stay on the till's connection: closed, the next call
        // opens a new one on which the operator logs in again (reconnect hook).
        DM->Conn.close();
        DM->CdsUsuario.load(m_operador); // the copy kept before the check
    }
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
