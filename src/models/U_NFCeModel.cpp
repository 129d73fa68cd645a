#include "models/U_NFCeModel.h"

#include "models/ModelCall.h"

namespace {


Currency valor(const ResultSet& rs, const char* nome) {
    return rs.field(QLatin1String(nome)).asCurrency();
}

int inteiro(const ResultSet& rs, const char* nome) {
    return int(rs.field(QLatin1String(nome)).asCurrency().raw() / 10000);
}

} // namespace

bool TNFCeModel::Reservar(int pedido, const QString& cnf, const QString& cpf, Reserva* r) {
    Call q = chamadaTenant(
        QStringLiteral("Call SP_ReservarNFCe (:Pedido,:CNF,:Cpf,:CodEmpresa,:CodCnpj)"),
        CodEmpresa, CodCnpj);
    q.setInt(QStringLiteral("Pedido"), pedido);
    q.setString(QStringLiteral("CNF"), cnf);
    q.setString(QStringLiteral("Cpf"), cpf);
    ResultSet rs;
    q.openInto(rs);
    if (rs.isEmpty())
        return false;
    r->nota = rs.field(QStringLiteral("NotaID")).asInteger();
    r->estatus = textoDoCampo(rs, "Estatus");
    r->chave = textoDoCampo(rs, "Chave");
    return true;
}

nfce::Nota TNFCeModel::ConsultaVenda(int nota) {
    Call q = chamadaTenant(QStringLiteral("Call SP_ConsultaVendaNFCe (:Nota,:CodEmpresa,:CodCnpj)"),
                           CodEmpresa, CodCnpj);
    q.setInt(QStringLiteral("Nota"), nota);
    ResultSet rs;
    q.openInto(rs);
    if (rs.isEmpty())
        throw DbError(QStringLiteral("Venda da NFC-e sem itens."));
    nfce::Nota n;
    n.serie = rs.field(QStringLiteral("Serie")).asInteger();
    n.numero = rs.field(QStringLiteral("Numero")).asInteger();
    n.cnf = textoDoCampo(rs, "CNF");
    n.tpEmis = rs.field(QStringLiteral("TpEmis")).asInteger();
    n.ambiente = rs.field(QStringLiteral("Ambiente")).asInteger();
    n.emissao = rs.field(QStringLiteral("DataEmissao")).asDateTime().toQDateTime();
    n.cpf = textoDoCampo(rs, "Cpf");
    nfce::Emitente& e = n.emitente;
    e.cnpj = textoDoCampo(rs, "Cnpj");
    e.razaoSocial = textoDoCampo(rs, "RazaoSocial");
    e.logradouro = textoDoCampo(rs, "Endereco");
    e.numero = textoDoCampo(rs, "NumeroEndereco");
    e.bairro = textoDoCampo(rs, "Bairro");
    e.codMunicipio = textoDoCampo(rs, "CodMunicipio");
    e.municipio = textoDoCampo(rs, "Cidade");
    e.uf = textoDoCampo(rs, "UF");
    e.cep = textoDoCampo(rs, "Cep");
    e.ie = textoDoCampo(rs, "IE");
    e.crt = rs.field(QStringLiteral("CRT")).asInteger();
    // Payment kinds as the state codes them (cards not integrated with the till, static Pix).
    const struct {
        const char* coluna;
        const char* tPag;
    } meios[] = {{"Dinheiro", "01"}, {"Cheque", "02"}, {"Credito", "03"},
                 {"Debito", "04"},   {"Pix", "20"},    {"Outros", "99"}};
    for (const auto& m : meios)
        n.pagamentos.append({QString::fromLatin1(m.tPag), valor(rs, m.coluna)});
    n.troco = valor(rs, "Troco");
    for (bool ok = rs.first(); ok; ok = rs.next()) {
        nfce::Item it;
        it.codigo = textoDoCampo(rs, "Produto");
        it.gtin = textoDoCampo(rs, "CodBarras");
        it.descricao = textoDoCampo(rs, "Descricao");
        it.unidade = textoDoCampo(rs, "UnidadeBase");
        it.ncm = textoDoCampo(rs, "Ncm");
        it.cfop = textoDoCampo(rs, "Cfop");
        it.csosn = textoDoCampo(rs, "Csosn");
        it.cst = textoDoCampo(rs, "Cst");
        it.cest = textoDoCampo(rs, "Cest");
        it.origem = rs.field(QStringLiteral("Origem")).asInteger();
        it.quantidade = valor(rs, "Quantidade");
        it.valorUnitario = valor(rs, "ValorUnitario");
        it.total = valor(rs, "Total");
        it.impFederal = valor(rs, "ImpFederal");
        it.aliquotaIcms = valor(rs, "AliquotaIcms");
        it.aliquotaPis = valor(rs, "AliquotaPIS");
        it.aliquotaCofins = valor(rs, "AliquotaCOFINS");
        it.pisCst = inteiro(rs, "PisCst");
        it.cofinsCst = inteiro(rs, "CofinsCst");
        n.itens.append(it);
    }
    return n;
}

QString TNFCeModel::QrCode(int nota, const QString& chave, const QString& dados) {
    Call q = chamadaTenant(
        QStringLiteral("Call SP_QrCodeNFCe (:Nota,:Chave,:Dados,:CodEmpresa,:CodCnpj)"),
        CodEmpresa, CodCnpj);
    q.setInt(QStringLiteral("Nota"), nota);
    q.setString(QStringLiteral("Chave"), chave);
    q.setString(QStringLiteral("Dados"), dados);
    ResultSet rs;
    q.openInto(rs);
    return textoDoCampo(rs, "Parametros");
}

void TNFCeModel::Gravar(int nota, const QByteArray& xml) {
    Call q = chamadaTenant(QStringLiteral("Call SP_GravarNFCe (:Nota,:Xml,:CodEmpresa,:CodCnpj)"),
                           CodEmpresa, CodCnpj);
    q.setInt(QStringLiteral("Nota"), nota);
    q.setString(QStringLiteral("Xml"), QString::fromUtf8(xml));
    q.exec();
}

void TNFCeModel::Retorno(int nota, int cStat, const QString& motivo, const QString& protocolo,
                         const QDateTime& autorizacao, const QByteArray& xml) {
    Call q = chamadaTenant(QStringLiteral("Call SP_RetornoNFCe (:Nota,:CStat,:Motivo,:Protocolo,"
                                          ":DataAutorizacao,:Xml,:CodEmpresa,:CodCnpj)"),
                           CodEmpresa, CodCnpj);
    q.setInt(QStringLiteral("Nota"), nota);
    q.setInt(QStringLiteral("CStat"), cStat);
    q.setString(QStringLiteral("Motivo"), motivo.left(255));
    q.setString(QStringLiteral("Protocolo"), protocolo);
    if (autorizacao.isValid())
        q.setDateTime(QStringLiteral("DataAutorizacao"), TDateTime::fromQDateTime(autorizacao));
    if (!xml.isEmpty())
        q.setString(QStringLiteral("Xml"), QString::fromUtf8(xml));
    q.exec();
}

void TNFCeModel::NFCeDaVenda(int pedido, ResultSet& nota) {
    Call q = chamadaTenant(QStringLiteral("Call SP_NFCeDaVenda (:Pedido,:CodEmpresa,:CodCnpj)"),
                           CodEmpresa, CodCnpj);
    q.setInt(QStringLiteral("Pedido"), pedido);
    q.openInto(nota);
}

void TNFCeModel::ConsultaFiscal(ResultSet& fiscal) {
    chamadaTenant(QStringLiteral("Call SP_ConsultaFiscal (:CodEmpresa,:CodCnpj)"), CodEmpresa,
                  CodCnpj)
        .openInto(fiscal);
}

void TNFCeModel::GravarFiscal(const DadosFiscais& d) {
    Call q = chamadaTenant(
        QStringLiteral("Call SP_GravarFiscal (:UF,:Municipio,:Cidade,:Bairro,:Cep,:IE,:CRT,"
                       ":Ambiente,:CscId,:Csc,:Ativo,:CodEmpresa,:CodCnpj)"),
        CodEmpresa, CodCnpj);
    q.setString(QStringLiteral("UF"), d.uf);
    q.setString(QStringLiteral("Municipio"), d.municipio);
    q.setString(QStringLiteral("Cidade"), d.cidade);
    q.setString(QStringLiteral("Bairro"), d.bairro);
    q.setString(QStringLiteral("Cep"), d.cep);
    q.setString(QStringLiteral("IE"), d.ie);
    q.setInt(QStringLiteral("CRT"), d.crt);
    q.setInt(QStringLiteral("Ambiente"), d.ambiente);
    q.setInt(QStringLiteral("CscId"), d.cscId);
    q.setString(QStringLiteral("Csc"), d.csc);
    q.setInt(QStringLiteral("Ativo"), d.ativo ? 1 : 0);
    q.exec();
}
