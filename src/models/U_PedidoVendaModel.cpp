#include "models/U_PedidoVendaModel.h"

#include "models/ModelCall.h"

bool TPedidoVendaModel::Inserir() {
    return semErroMotivo(Motivo, [&] {
        Call q = chamadaTenant(
            QStringLiteral("Call SP_InserirPedidoVenda (:Data,:Vendedor,:Cliente,"
                           ":TotalDesconto,:TotalPedido,:Caixa,:CodEmpresa,:CodCnpj) "),
            CodEmpresa, CodCnpj);
        q.setDateTime(QStringLiteral("Data"), TDateTime::now());
        q.setInt(QStringLiteral("Vendedor"), Vendedor);
        q.setInt(QStringLiteral("Cliente"), Cliente);
        q.setCurrency(QStringLiteral("TotalDesconto"), Currency::fromDouble(TotalDesconto));
        q.setCurrency(QStringLiteral("TotalPedido"), Currency::fromDouble(TotalPedido));
        q.setInt(QStringLiteral("Caixa"), Caixa);
        q.exec();
    });
}

bool TPedidoVendaModel::InserirItem() {
    return semErro([&] { comChave(Chave, CodEmpresa, CodCnpj, [&](int sessao) {
        Call q =
            chamadaTenant(QStringLiteral("Call SP_InserirItemPedidoVenda (:CodigoPedido,:Produto,"
                                         ":Quantidade,:QuantTela,:ValorUnitario,:Desconto,:Total,"
                                         ":CodEmpresa,:CodCnpj,:CodBarras)"),
                          CodEmpresa, CodCnpj);
        q.soNaSessao(sessao);
        q.setInt(QStringLiteral("CodigoPedido"), CodPedido);
        q.setInt(QStringLiteral("Produto"), Produto);
        q.setDouble(QStringLiteral("Quantidade"), Quantidade);
        q.setDouble(QStringLiteral("QuantTela"), QuantTela);
        q.setCurrency(QStringLiteral("ValorUnitario"), ValorUnitario);
        q.setCurrency(QStringLiteral("Desconto"), Desconto);
        q.setCurrency(QStringLiteral("Total"), Total);
        q.setString(QStringLiteral("CodBarras"), CodBarras);
        q.exec();
    }); });
}

bool TPedidoVendaModel::Alterar() {
    // One call, atomic on the server (its own transaction; a deadlock victim or a cluster's
    // certification failure is undone whole and sent again by the call layer).
    return semErroMotivo(Motivo, [&] {
        {
            Call q = chamadaTenant(
                QStringLiteral("Call SP_AlterarPedidoVenda (:Data,:Vendedor,:Cliente,"
                               ":TotalDesconto,:TotalPedido,:Debito,:Credito,:Dinheiro,"
                               ":Cheque,:Outros,:Pix,:Troco,:Codigo,:CodEmpresa,:CodCnpj) "),
                CodEmpresa, CodCnpj);
            q.setDateTime(QStringLiteral("Data"), TDateTime::now());
            q.setInt(QStringLiteral("Vendedor"), Vendedor);
            q.setInt(QStringLiteral("Cliente"), Cliente);
            q.setCurrency(QStringLiteral("TotalDesconto"), Currency::fromDouble(TotalDesconto));
            q.setCurrency(QStringLiteral("TotalPedido"), Currency::fromDouble(TotalPedido));
            q.setCurrency(QStringLiteral("Debito"), Debito);
            q.setCurrency(QStringLiteral("Credito"), Credito);
            q.setCurrency(QStringLiteral("Dinheiro"), Dinheiro);
            q.setCurrency(QStringLiteral("Cheque"), Cheque);
            q.setCurrency(QStringLiteral("Outros"), Outros);
            q.setCurrency(QStringLiteral("Pix"), Pix);
            q.setCurrency(QStringLiteral("Troco"), Troco);
            q.setInt(QStringLiteral("Codigo"), CodPedido);
            q.exec();
        }
    });
}

bool TPedidoVendaModel::Excluir() {
    return semErro([&] {
        Call q =
            chamadaTenant(QStringLiteral("Call SP_DeletarPedidoVenda (:Codigo,:CodEmpresa,:CodCnpj,"
                                         ":Vendedor,:Motivo) "),
                          CodEmpresa, CodCnpj);
        q.setInt(QStringLiteral("Codigo"), CodPedido);
        q.setInt(QStringLiteral("Vendedor"), Vendedor);
        q.setString(QStringLiteral("Motivo"), MotivoCancelamento);
        q.exec();
    });
}

bool TPedidoVendaModel::ExcluirItem() {
    return semErro([&] {
        Call q = chamadaTenant(QStringLiteral("Call SP_DeletarItemPedidoVenda (:CodPedido,:CodItem,"
                                              ":CodEmpresa,:CodCnpj) "),
                               CodEmpresa, CodCnpj);
        q.setInt(QStringLiteral("CodPedido"), CodPedido);
        q.setInt(QStringLiteral("CodItem"), CodItem);
        q.exec();
    });
}

bool TPedidoVendaModel::BaixaEstoque() {
    return semErro([&] {
        Call q =
            chamadaTenant(QStringLiteral("Call sp_BaixaEstoque (:Codigo,:CodEmpresa,:CodCnpj)"),
                          CodEmpresa, CodCnpj);
        q.setInt(QStringLiteral("Codigo"), CodPedido);
        q.exec();
    });
}

bool TPedidoVendaModel::ConsultaPedidos() {
    return semErro([&] {
        chamadaTenant(QStringLiteral("Call SP_ConsultaPedidos (:CodEmpresa,:CodCnpj)"), CodEmpresa,
                      CodCnpj)
            .openInto(DM->CdsPedidoVenda);
    });
}

bool TPedidoVendaModel::ConsultarItem() {
    return semErro([&] {
        Call q = chamadaTenant(
            QStringLiteral("Call SP_ConsultarItemPedidoVenda (:Codigo,:CodEmpresa,:CodCnpj)"),
            CodEmpresa, CodCnpj);
        q.setInt(QStringLiteral("Codigo"), CodPedido);
        q.openInto(DM->CdsItemPedido);
    });
}

bool TPedidoVendaModel::ConsultaProdutoVenda() {
    Call q = chamadaTenant(
        QStringLiteral("Call SP_ConsultaProdutoVenda (:Codbarras, :CodEmpresa,:CodCnpj)"),
        CodEmpresa, CodCnpj);
    q.setString(QStringLiteral("Codbarras"), CodBarras);
    ResultSet r;
    r.load(q.open());
    const bool found = !r.isEmpty();
    CodPro = found ? r.field(QStringLiteral("Codigo")).asInteger() : 0;
    PrecoVenda = found ? r.field(QStringLiteral("Valor")).asCurrency() : Currency();
    CaminhoImg = found ? r.field(QStringLiteral("caminhoImagem")).asString() : QString();
    Descripro = found ? r.field(QStringLiteral("Descricao")).asString() : QString();
    Fator = found ? r.field(QStringLiteral("fator_conversao")).asInteger() : 0;
    Unidade = found ? r.field(QStringLiteral("Unidade")).asString() : QString();
    const int etiqueta = r.columnIndex(QStringLiteral("QuantidadeEtiqueta"));
    QuantidadeEtiqueta = found && etiqueta >= 0 ? r.field(QStringLiteral("QuantidadeEtiqueta")).asFloat() : 0;
    TotalEtiqueta = QuantidadeEtiqueta > 0 ? r.field(QStringLiteral("TotalEtiqueta")).asCurrency() : Currency();
    return found;
}

void TPedidoVendaModel::LimparItens() {
    chamadaTenant(QStringLiteral("Call SP_LimparItem (:CodEmpresa,:CodCnpj)"), CodEmpresa, CodCnpj)
        .openInto(DM->CdsItemPedido);
}

bool TPedidoVendaModel::RelVendas() {
    return semErro([&] {
        Call q = chamadaTenant(
            QStringLiteral(
                "Call SP_RelatorioVendas (:Dtaini, :Dtafim,:CodEmpresa,:CodCnpj,:Caixa)"),
            CodEmpresa, CodCnpj);
        q.setDateTime(QStringLiteral("Dtaini"), Dataini);
        q.setDateTime(QStringLiteral("Dtafim"), Datafim);
        q.setInt(QStringLiteral("Caixa"), Caixa);
        q.openInto(DM->CdsRelVendas);
    });
}

bool TPedidoVendaModel::RelCancelados() {
    return semErro([&] {
        Call q = chamadaTenant(
            QStringLiteral("Call SP_RelCancelados (:CodEmpresa,:CodCnpj,:Dtaini,:Dtafim)"),
            CodEmpresa, CodCnpj);
        q.setDateTime(QStringLiteral("Dtaini"), Dataini);
        q.setDateTime(QStringLiteral("Dtafim"), Datafim);
        q.openInto(DM->CdsRelCancelados);
    });
}

bool TPedidoVendaModel::ConsultaPedido() {
    return semErro([&] {
        Call q = chamadaTenant(
            QStringLiteral("Call SP_ConsultaPedidoVenda (:Codigo,:CodEmpresa,:CodCnpj)"),
            CodEmpresa, CodCnpj);
        q.setInt(QStringLiteral("Codigo"), CodPedido);
        ResultSet r;
        r.load(q.open());
        if (r.isEmpty()) {
            Estatus.clear();
            EstoqueBaixado = false;
            return;
        }
        Estatus = r.field(QStringLiteral("Estatus")).asString();
        EstoqueBaixado = r.field(QStringLiteral("EstoqueBaixado")).asBoolean();
        TotalDesconto = r.field(QStringLiteral("TotalDesconto")).asFloat();
        TotalPedido = r.field(QStringLiteral("TotalPedido")).asFloat();
        Debito = r.field(QStringLiteral("Debito")).asCurrency();
        Credito = r.field(QStringLiteral("Credito")).asCurrency();
        Dinheiro = r.field(QStringLiteral("Dinheiro")).asCurrency();
        Cheque = r.field(QStringLiteral("Cheque")).asCurrency();
        Outros = r.field(QStringLiteral("Outros")).asCurrency();
        Pix = r.field(QStringLiteral("Pix")).asCurrency();
        Troco = r.field(QStringLiteral("Troco")).asCurrency();
    });
}

bool TPedidoVendaModel::UltimaVendaCaixa(ResultSet& venda) {
    return semErro([&] {
        Call q = chamadaTenant(
            QStringLiteral("Call SP_UltimaVendaCaixa (:Caixa,:CodEmpresa,:CodCnpj)"), CodEmpresa,
            CodCnpj);
        q.setInt(QStringLiteral("Caixa"), Caixa);
        q.openInto(venda);
    });
}
