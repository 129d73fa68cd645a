/*
 * Rebuilds the receipt of a register's last finished sale from the rows the server returned and
 * prints it again. The authorised NFC-e is printed when the sale has one, and the plain receipt
 * otherwise. The read is done first, and its failure and an empty result each end with their own
 * message before anything is printed.
 */
#include "pos/Reimpressao.h"

#include "controllers/UPedidoVendaController.h"
#include "data/ResultSet.h"
#include "platform/Dialogs.h"
#include "platform/Regional.h"
#include "pos/NFCeVenda.h"

namespace Reimpressao {

CupomVenda segundaVia(const ResultSet& venda) {
    // The sale's columns repeat on every item row, so the row the set stands on gives the same
    // payment and total values.
    auto campo = [&venda](const char* nome) { return venda.field(QLatin1String(nome)); };
    CupomVenda v;
    v.segundaVia = true;
    v.codPedido = campo("Pedido").asInteger();
    v.momento = campo("DataFinalizacao").asDateTime();
    // The receipt keeps a pointer into venda rather than a copy, so venda must outlive the value
    // returned.
    v.itens = &venda;
    // "Valor Total:R$" as the sale screen showed the total.
    v.totalVendaTexto = formatFloat(QStringLiteral("#,0.00"), campo("TotalPedido").asFloat());
    v.dinheiro = campo("Dinheiro").asFloat();
    v.debito = campo("Debito").asFloat();
    v.credito = campo("Credito").asFloat();
    v.cheque = campo("Cheque").asFloat();
    v.outros = campo("Outros").asFloat();
    v.pix = campo("Pix").asFloat();
    v.troco = campo("Troco").asFloat();
    v.operador = campo("Operador").asString();
    v.nomeCaixa = campo("NomeCaixa").asString();
    // The QR code is built again from the Pix data and printer setting in force at the time of the
    // reprint.
    v.qrPix = QrPixDoCupom(v.pix, v.codPedido);
    return v;
}

void reimprimirUltimaVenda(QWidget* janela, int caixa) {
    ResultSet venda;
    TPedidoVendaController c;
    c.PedidoVendaModel().Caixa = caixa;
    // A false return means the read failed, while success with no rows means the register has no
    // finished sale. The order of these two checks keeps the two messages apart.
    if (!c.UltimaVendaCaixa(venda)) {
        dialogs().message(janela,
                          QStringLiteral("Não foi possível ler a última venda deste caixa. "
                                         "Verifique a conexão e tente novamente."),
                          QStringLiteral("TILVAR"), Dialogs::Icon::Warning);
        return;
    }
    if (venda.isEmpty()) {
        dialogs().message(janela, QStringLiteral("Nenhuma venda finalizada neste caixa."),
                          QStringLiteral("TILVAR"), Dialogs::Icon::Information);
        return;
    }
    // Any exception ends up in the same message: reading the note, printing the DANFE, or building
    // the receipt, which throws when the company data is not loaded.
    try {
        // The sale's authorised NFC-e, when it has one, is the document printed again.
        const QByteArray nfce =
            NFCeVenda::notaDaVenda(venda.field(QStringLiteral("Pedido")).asInteger());
        if (!nfce.isEmpty())
            NFCeVenda::imprimirDanfe(nfce, false, true);
        else
            ImprimirDocumento(CupomLinhas(segundaVia(venda)));
    } catch (...) {
        dialogs().message(janela, QStringLiteral("Erro ao gerar o Cupom!"), applicationTitle(),
                          Dialogs::Icon::None);
    }
}

} // namespace Reimpressao
