// The sale on the till: starting it, ringing items up (barcodes and scale labels), the
// cancellations under a supervisor, the payment and the receipt.
#include "pos/UPedido.h"

#include "kit/AbrirJanela.h"
#include "kit/Session.h"
#include "cash/USangria.h"
#include "catalogue/UConsultaPreco.h"
#include "catalogue/UConsultaProduto.h"
#include "controllers/CertificadoUso.h"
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
#include "pos/NFCeVenda.h"
#include "pos/Reimpressao.h"
#include "pos/UChamaImagem.h"
#include "pos/PixLoja.h"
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

namespace {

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

// A cancellation whose answer was lost may have been stored: the order read back decides.
bool vendaCancelada(int pedido) {
    TPedidoVendaController c;
    c.PedidoVendaModel().CodPedido = pedido;
    return c.ConsultaPedido() && c.PedidoVendaModel().Estatus == QLatin1String("CANCELADO");
}

} // namespace

// ---- sale ---------------------------------------------------------------------------------

void TFrmPedido::BtnIncluirClick() {
    if (!BtnIncluir->isEnabled())
        return;
    if (NFCeVenda::ativa()) {
        // A sale that could end with no note is not started.
        const QString problema = certificadoInutilizavel();
        if (!problema.isEmpty()) {
            dialogs().message(this, problema, QStringLiteral("TILVAR"), Dialogs::Icon::Warning);
            return;
        }
    }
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
        // the server's reason when it refused (another till's sale in progress, register
        // closed), else the connection
        dialogs().message(
            this,
            !m.Motivo.isEmpty()
                ? m.Motivo
                : QStringLiteral("Não foi possível iniciar a venda. Verifique a conexão e se o "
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

// After a write to the sale failed: the order as the server holds it. Settled without this till
// (cancelled as interrupted by the register's closing or another till's start, or removed) it
// can no longer change: say so and free the till. False while it is open, paid or unknown.
bool TFrmPedido::vendaEncerradaFora() {
    TPedidoVendaController c;
    c.PedidoVendaModel().CodPedido = Venda::CodPedido;
    if (!c.ConsultaPedido())
        return false;
    const QString& estatus = c.PedidoVendaModel().Estatus;
    if (estatus == QLatin1String("ABERTO") || estatus == QLatin1String("FINALIZADO"))
        return false;
    dialogs().message(this,
                      QStringLiteral("Esta venda foi encerrada fora deste terminal (fechamento do "
                                     "caixa ou venda iniciada em outro terminal) e não pode mais "
                                     "ser alterada. O caixa foi liberado."),
                      QStringLiteral("TILVAR"), Dialogs::Icon::Warning);
    liberarCaixa();
    return true;
}

// The sale is over on the server: the till is free for the next one.
void TFrmPedido::liberarCaixa() {
    esvaziar(DM->CdsPedidoVenda);
    esvaziar(DM->CdsItemPedido);
    m_conferir = false;
    BtnPagamento->setEnabled(false);
    Limpar();
    BtnIncluir->setEnabled(true);
    for (QWidget* w : {static_cast<QWidget*>(PnCadastro), static_cast<QWidget*>(EdtCodBarras),
                       static_cast<QWidget*>(btnDeletar), static_cast<QWidget*>(BtnDeletarItem),
                       static_cast<QWidget*>(BtnMultiplicador), static_cast<QWidget*>(BtnInserirItem),
                       static_cast<QWidget*>(JvDBGrid1), static_cast<QWidget*>(PnTotal)})
        w->setEnabled(false);
    PnPesquisar->setText(kCaixaLivre);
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
    leituraRegistrada();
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
    // The total is always the sum of the list as read. A ring-up not read back, or not known to
    // be stored (it may still land), has the sale read back again before the next step.
    if (r.lido)
        Venda::TotalPedido = ConferenciaVenda::somaItens(QStringLiteral("Total"));
    if (!r.lido || !r.gravado)
        m_conferir = true;
    mostrarTotal();
    carregarImagem(m.CaminhoImg);
    focarCodBarras();
    if (!r.lido)
        dialogs().message(this,
                          QStringLiteral("A conexão com o servidor caiu e não foi possível conferir "
                                         "se o item foi registrado. A venda será conferida com o "
                                         "servidor antes do próximo passo."),
                          QStringLiteral("TILVAR"), Dialogs::Icon::Warning);
    else if (!r.gravado && !vendaEncerradaFora())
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
    const int quantidade = strToInt(resposta); // not an integer: the conversion error
    if (quantidade < 1) {
        // a sale only adds goods: taking one back is a cancellation, under a supervisor
        dialogs().message(this, QStringLiteral("Quantidade inválida."), QStringLiteral("TILVAR"),
                          Dialogs::Icon::Warning);
        return;
    }
    Venda::Quantidade = quantidade;
}

// A cancellation's first steps: items to cancel, then the supervisor's authorisation.
bool TFrmPedido::cancelamentoAutorizado() {
    if (TPedidoVendaController().VerificaItens()) {
        dialogs().message(this, QStringLiteral("Não há Itens para cancelar!"),
                          QStringLiteral("TILVAR"), Dialogs::Icon::Information);
        return false;
    }
    return autorizarSupervisor() && !Venda::Cancelado;
}

void TFrmPedido::BtnDeletarItemClick() {
    if (!cancelamentoAutorizado())
        return;
    TPedidoVendaController c;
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
    if (!c.ExcluirItem() && vendaEncerradaFora())
        return;
    // the list as the server holds it now; not read, the sale is read back before the next step
    m_conferir = !c.ConsultaItem();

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
    if (!cancelamentoAutorizado())
        return;
    TPedidoVendaController c;
    if (!dialogs().yesNo(this, QStringLiteral("Deseja cancelar a Venda ?")))
        return;
    if (BtnIncluir->isEnabled() || DM->CdsPedidoVenda.isEmpty())
        return;
    TPedidoVendaModel& m = c.PedidoVendaModel();
    m.CodPedido = DM->CdsPedidoVenda.field(QStringLiteral("Codigo")).asInteger();
    m.Vendedor = DM->CdsPedidoVenda.field(QStringLiteral("Vendedor")).asInteger();
    m.MotivoCancelamento = Venda::MotivoCancelamento;
    if (!c.Excluir() && !vendaCancelada(m.CodPedido)) {
        if (vendaEncerradaFora())
            return;
        dialogs().message(this,
                          QStringLiteral("Não foi possível cancelar a venda no servidor. A venda "
                                         "continua em andamento; tente novamente."),
                          QStringLiteral("TILVAR"), Dialogs::Icon::Warning);
        focarCodBarras();
        return;
    }
    liberarCaixa();
}

void TFrmPedido::BtnPagamentoClick() {
    if (!BtnPagamento->isEnabled())
        return;
    Venda::Debito = Venda::Credito = Venda::Dinheiro = Venda::Cheque = 0;
    Venda::Outros = Venda::Pix = Venda::Troco = 0;
    Venda::TipoPagamento.clear();
    Venda::ImprimirCumpo = false;
    Venda::Cpf.clear();
    if (!conferirVenda() || DM->CdsItemPedido.isEmpty())
        return;

    FLastFocusedControl = focusWidget();
    // The shop's key as it stands now; offline (or on a failed read) the last one read, so an
    // unreachable server never holds up the payment window.
    if (Online())
        PixLoja::atualizar();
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
        if (vendaEncerradaFora())
            return;
        // Not stored (read back, the sale is open), or the server could not be asked: it stays
        // in progress, and another F7 is safe (a payment stored meanwhile is refused and read
        // back, never stored twice). The sale is read back first: the server may hold items
        // this screen has not seen (its total is the server's).
        m_conferir = true;
        dialogs().message(this,
                          QStringList{m.Motivo,
                                      QStringLiteral("Não foi possível gravar o pagamento. A venda "
                                                     "continua em andamento; tente novamente.")}
                              .join(u' ')
                              .trimmed(),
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
    // The fiscal receipt of the stored sale (a company that issues NFC-e): its DANFE prints in
    // place of the non-fiscal receipt; a refusal is told and the till goes on.
    const QByteArray nfce = NFCeVenda::emitir(this, Venda::CodPedido, Venda::Cpf);
    if (Venda::ImprimirCumpo) {
        try {
            if (!nfce.isEmpty())
                NFCeVenda::imprimirDanfe(nfce, Venda::Dinheiro > 0);
            else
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
