#include "support/CaixaSimulada.h"

#include "controllers/UPedidoVendaController.h"
#include "data/DataModule.h"
#include "pos/ConferenciaVenda.h"

#include <QThread>
#include <cmath>

CaixaSimulada::CaixaSimulada(int caixa, int operador, QStringList codigos, unsigned semente,
                             int maxItens)
    : m_caixa(caixa), m_operador(operador), m_codigos(std::move(codigos)),
      m_maxItens(qMax(1, maxItens)), m_rand(semente)
{
}

void CaixaSimulada::preencherItem(TPedidoVendaModel& m, int pedido, int quantidade)
{
    const double preco = m.PrecoVenda.toDouble();
    const int unidades = m.Fator * quantidade;
    m.CodPedido = pedido;
    m.Produto = m.CodPro;
    m.QuantTela = quantidade;
    m.Quantidade = unidades;
    m.ValorUnitario = Currency::fromDouble(preco);
    m.Desconto = Currency();
    m.Total = Currency::fromDouble(unidades * preco);
}

bool CaixaSimulada::falha(const QString& passo)
{
    m_erro = QStringLiteral("venda %1: %2").arg(m_vendas.size() + 1).arg(passo);
    return false;
}

bool CaixaSimulada::vender()
{
    Venda v;
    {
        TPedidoVendaController c;
        c.PedidoVendaModel().Data = TDateTime::now();
        c.PedidoVendaModel().Vendedor = m_operador;
        c.PedidoVendaModel().Caixa = m_caixa;
        // A start that failed without the server's reason (the connection, a conflict the call
        // layer could not get through) is tried again, as the cashier presses F2 again; the
        // server settles a start whose answer was lost at the next one.
        bool iniciada = c.Inserir();
        for (int tentativa = 1; !iniciada && c.PedidoVendaModel().Motivo.isEmpty() && tentativa < 4;
             ++tentativa) {
            QThread::msleep(50 * tentativa);
            iniciada = c.Inserir();
        }
        if (!iniciada)
            return falha(QStringLiteral("início: ") + c.PedidoVendaModel().Motivo);
        if (!c.ConsultaPedidos()
            || !ConferenciaVenda::localizarVendaIniciada(m_operador, m_caixa))
            return falha(QStringLiteral("início"));
        v.pedido = DM->CdsPedidoVenda.field(QStringLiteral("Codigo")).asInteger();
    }

    const int n = std::uniform_int_distribution<int>(1, m_maxItens)(m_rand);
    std::uniform_int_distribution<int> produto(0, int(m_codigos.size()) - 1);
    std::uniform_int_distribution<int> multiplicador(1, 3);
    for (int i = 0; i < n; ++i) {
        TPedidoVendaController c;
        TPedidoVendaModel& m = c.PedidoVendaModel();
        m.CodBarras = m_codigos[produto(m_rand)];
        if (!c.ConsultaProdutoVenda())
            return falha(QStringLiteral("produto %1").arg(m.CodBarras));
        preencherItem(m, v.pedido, multiplicador(m_rand));
        const ConferenciaVenda::Registro r = ConferenciaVenda::registrarItem(c);
        if (!r.gravado || !r.lido)
            return falha(QStringLiteral("item %1").arg(i + 1));
        DM->CdsItemPedido.last();
        v.total += DM->CdsItemPedido.field(QStringLiteral("Total")).asFloat();
        v.itens.append({m.CodBarras, qRound(m.Quantidade), m.Total});
    }

    // A random means: debit, credit, Pix, cash with change, or cash and debit.
    const Currency total = Currency::fromDouble(v.total);
    switch (std::uniform_int_distribution<int>(0, 4)(m_rand)) {
    case 0:
        v.debito = total;
        break;
    case 1:
        v.credito = total;
        break;
    case 2:
        v.pix = total;
        break;
    case 3: {
        const double entregue = std::ceil((v.total + 0.01) / 10.0) * 10.0;
        v.dinheiro = Currency::fromDouble(entregue);
        v.troco = Currency::fromRaw(v.dinheiro.raw() - total.raw());
        break;
    }
    default:
        v.dinheiro = Currency::fromRaw(total.raw() / 2 / 100 * 100);
        v.debito = Currency::fromRaw(total.raw() - v.dinheiro.raw());
        break;
    }

    TPedidoVendaController c;
    TPedidoVendaModel& m = c.PedidoVendaModel();
    m.CodPedido = v.pedido;
    m.Vendedor = m_operador;
    m.Debito = v.debito;
    m.Credito = v.credito;
    m.Dinheiro = v.dinheiro;
    m.Cheque = v.cheque;
    m.Outros = v.outros;
    m.Pix = v.pix;
    m.Troco = v.troco;
    m.TotalPedido = v.total;
    if (!c.Alterar())
        return falha(QStringLiteral("pagamento"));
    if (!c.BaixaEstoque())
        m_semBaixa.append(v.pedido);
    c.LimparItens();
    m_vendas.append(v);
    return true;
}

bool CaixaSimulada::concluir()
{
    for (int pedido : std::as_const(m_semBaixa)) {
        TPedidoVendaController c;
        c.PedidoVendaModel().CodPedido = pedido;
        if (!c.BaixaEstoque()) // written off already (by a later sale start) is success
            return falha(QStringLiteral("baixa da venda %1").arg(pedido));
    }
    return true;
}

QString CaixaSimulada::relatorio() const
{
    QString out;
    for (const Venda& v : m_vendas) {
        out += QStringLiteral("V %1 %2 %3 %4 %5 %6 %7 %8 %9\n")
                   .arg(v.pedido)
                   .arg(Currency::fromDouble(v.total).toDecimalText())
                   .arg(v.debito.toDecimalText(), v.credito.toDecimalText(),
                        v.dinheiro.toDecimalText(), v.cheque.toDecimalText(),
                        v.outros.toDecimalText(), v.pix.toDecimalText(), v.troco.toDecimalText());
        for (const Item& i : v.itens)
            out += QStringLiteral("I %1 %2 %3 %4\n")
                       .arg(v.pedido)
                       .arg(i.codBarras)
                       .arg(i.quantidade)
                       .arg(i.total.toDecimalText());
    }
    return out;
}
