#include "data/DataModule.h"

TDM* DM = nullptr;

namespace {

Column integer(const char* name) { return {QLatin1String(name), FieldType::Integer, 0}; }
Column real(const char* name) { return {QLatin1String(name), FieldType::Float, 0}; }
Column dateTime(const char* name) { return {QLatin1String(name), FieldType::DateTime, 0}; }
Column text(const char* name, int size) { return {QLatin1String(name), FieldType::String, size}; }

} // namespace

TDM::TDM(const ConnectionSettings& settings, QObject* parent) : QObject(parent), Conn(settings)
{
    setObjectName(QStringLiteral("DM"));
    Conn.open();

    // Fields the reports bound to these sets expect; every load replaces them with the result's.
    CdsMovimentoCaixa.setFieldDefs({
        integer("CaixaID"), real("Cheque"), integer("CodFunc"), real("Credito"),
        dateTime("DataFechamento"), dateTime("DataHoraMovimento"), real("Debito"),
        real("Dinheiro"), real("Pix"), real("Sangria"), integer("MovimentoID"), real("Outros"),
        real("Saida"), text("TipoMovimento", 10), real("Troco"), real("ValorFinal"),
        real("ValorInicial"), real("Entradas"), real("Saidas"), real("Fechamento"),
        text("NomeCaixa", 50),
    });
    CdsRelCurvaABC.setFieldDefs({
        text("CodigoBarras", 20), text("Descricao", 150), real("TotalQuantidade"),
        real("QuantidadeAcumulada"), real("SomaQuantidade"), real("PercentualAcumulado"),
        text("Classe", 1),
    });
    CdsRelVendas.setFieldDefs({
        integer("Pedido"), text("CodBarras", 50), text("Operador", 100), text("Pagamento", 8),
        integer("Caixa"), text("Produto", 150), real("Quantidade"), real("Desconto"),
        real("ValorUnitario"), real("Total"), real("TotalPedido"), dateTime("Data"),
        text("NomeCaixa", 50),
    });
    CdsRelCancelados.setFieldDefs({
        integer("Controle"), dateTime("Data"), text("Operador", 100), integer("Caixa"),
        text("MotivoCancelamento", 100), text("NomeCaixa", 50),
    });

    DM = this;
}

TDM::~TDM()
{
    if (DM == this)
        DM = nullptr;
}

int TDM::codEmpresa() const
{
    // Before the company record is loaded (or when it came back empty) calls carry 0 and "".
    if (!CdsEmpresa.hasColumn(QStringLiteral("CodigoEmpresa")))
        return 0;
    return CdsEmpresa.field(QStringLiteral("CodigoEmpresa")).asInteger();
}

QString TDM::cnpj() const
{
    if (!CdsEmpresa.hasColumn(QStringLiteral("Cnpj")))
        return {};
    return CdsEmpresa.field(QStringLiteral("Cnpj")).asString();
}
