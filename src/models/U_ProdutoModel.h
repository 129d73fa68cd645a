#pragma once

#include "platform/Currency.h"
#include "platform/TDateTime.h"

#include <QString>

// A product, one of its packagings or a stock movement as one call needs it. Zero-filled.
class TProdutoModel {
public:
    int Codigo = 0;
    QString Descricao;
    double Custo = 0;
    double Margem = 0;
    QString Situacao;
    double Quantidade = 0; // stock movement: base units, kilograms for what is sold by weight
    QString caminhoImagem;
    QString CodigoBarras;
    int CodEmpresa = 0;
    QString CodCnpj;
    int CodFornec = 0;
    int Prateleira = 0;
    int Maximo = 0;
    int Minimo = 0;
    Currency ipi;
    Currency icm;
    QString ncm;
    Currency peso;
    QString csosn;
    int cfop = 0;
    Currency ICMSCST;
    Currency ICMSPICMS;
    Currency ICMSVICMS;
    Currency IPICST;
    Currency IPIVBC;
    Currency IPIVIPI;
    Currency PISCST;
    Currency PISVBC;
    Currency PISPPIS;
    Currency PISVPIS;
    Currency COFINSCST;
    Currency COFINSVBC;
    Currency COFINSPCOFINS;
    Currency COFINSVCOFINS;
    QString CEST;
    TDateTime DataCadastro;
    QString Categoria;
    QString CST;
    Currency AliquotaIcms;
    Currency AliquotaIPI;
    Currency AliquotaPIS;
    Currency AliquotaCOFINS;
    TDateTime DataAtualizacao;
    TDateTime DataUltCompra;
    QString unidade;
    int NF = 0;
    QString TipoMovimento;
    QString Motivo;
    QString Usuario;
    QString Chave; // the stock movement's key (Kardex): sent again, it is stored once
    Currency Desconto;
    Currency Frete;
    Currency Seguro;
    Currency OutraDesp;
    Currency RedBcIcms;
    Currency ImpFederal;
    Currency DespExtra;
    Currency CustoFinal;
    Currency BcIcms;
    int Contagem = 0;
    double Diferenca = 0;
    int Fator = 0;
    QString Embalagem;
    int CodEmbalagem = 0;
    int RetornoContagem = 0;
    int QuantContagem = 0;
    TDateTime Dataini;
    TDateTime Datafim;

    // Every packaging of the company into DM->CdsConsultaEmbPdv; then Fator := the first row's
    // Fator (0 with no row). False on any error, also a missing Fator column after the load.
    bool ConsultarEmbPdv();

    // Product records: insert and change (every property), the company's list into
    // DM->CdsProduto.
    bool Inserir();
    bool Alterar();
    bool Consultar();
    // Packagings: the product Codigo's list into DM->CdsEmbalagem; writes take CodEmbalagem
    // (the product on insert, id_embalagem on change and delete). InserirEmbalagem shows why it
    // failed.
    bool ConsultarEmbalagem();
    bool InserirEmbalagem();
    bool AlterarEmbalagem();
    bool DeletarEmbalagem();

    // Stock movements and the stock count. Each is false on any error of its call.
    // One ledger entry for the barcode in CodigoBarras: Quantidade units, NF, TipoMovimento,
    // Motivo, Usuario, CodEmbalagem (the product the barcode lookup found).
    bool Kardex();
    // The company's stock list with the running count into DM->CdsContagemEstoque.
    bool EstoqueAtual();
    // The product of the barcode in CodigoBarras: RetornoContagem := its key and QuantContagem :=
    // the units one scan counts. False (both unchanged) when no active product carries it.
    bool PesquisaProdutoContagem();
    // Adds Contagem units to the count of the barcode's product (CodEmbalagem: that product),
    // with Diferenca as the difference the workstation computed.
    bool ContagemEstoque();
    // Resets the company's count.
    bool LimparContagem();

    // Scale labels: the product Codigo's scale code := CodigoBalanca (0 removes it). Throws
    // DbError with the server's reason (code in use, too long).
    qint64 CodigoBalanca = 0;
    void AlterarCodigoBalanca();
    // The company's label layouts into DM->CdsEtiquetaBalanca; one prefix's layout (digits 0
    // removes it), throwing DbError with the server's reason.
    bool ConsultarEtiquetas();
    void AlterarEtiqueta(const QString& prefixo, int digitos, const QString& valor);

    // Reports: the ABC ranking of the finalised sales between Dataini and Datafim into
    // DM->CdsRelCurvaABC.
    bool RelCurvaABC();

    // Why the last packaging change or stock movement failed, as the user may read it (empty on
    // success).
    QString ErroEscrita;
};
