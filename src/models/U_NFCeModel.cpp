#include "models/U_NFCeModel.h"

#include "fiscal/FusoHorario.h"
#include "models/IbsCbsNota.h"
#include "models/ModelCall.h"

namespace {

Currency valor(const ResultSet& rs, const char* nome) {
    return rs.field(QLatin1String(nome)).asCurrency();
}

int inteiro(const ResultSet& rs, const char* nome) {
    return int(rs.field(QLatin1String(nome)).asCurrency().raw() / 10000);
}

} // namespace

Call TNFCeModel::chamada(const QString& texto) const {
    Call q(Conexao ? *Conexao : DM->Conn, texto);
    q.setInt(QStringLiteral("CodEmpresa"), CodEmpresa);
    q.setString(QStringLiteral("CodCnpj"), CodCnpj);
    return q;
}

bool TNFCeModel::Reservar(int pedido, const QString& cnf, const QString& cpf, Reserva* r) {
    Call q =
        chamada(QStringLiteral("Call SP_ReservarNFCe (:Pedido,:CNF,:Cpf,:CodEmpresa,:CodCnpj)"));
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
    Call q = chamada(QStringLiteral("Call SP_ConsultaVendaNFCe (:Nota,:CodEmpresa,:CodCnpj)"));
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
    // Stored from the server's UTC clock; the note carries it in the shop's legal zone.
    n.emissao = nfce::naLoja(
        nfce::comoUtc(rs.field(QStringLiteral("DataEmissao")).asDateTime().toQDateTime()), e.uf,
        e.codMunicipio);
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
        it.unidade = textoDoCampo(rs, "Unidade");
        it.unidadeBase = textoDoCampo(rs, "UnidadeBase");
        it.fator = inteiro(rs, "Fator");
        it.gtinTrib = textoDoCampo(rs, "GtinTrib");
        it.unidadeTrib = textoDoCampo(rs, "UnidadeTrib");
        it.fatorTrib = inteiro(rs, "FatorTrib");
        it.reducaoBase = valor(rs, "RedBcIcms");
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
        it.ibpt.daTabela = !rs.field(QStringLiteral("IbptFederal")).isNull();
        it.ibpt.federal = valor(rs, "IbptFederal");
        it.ibpt.estadual = valor(rs, "IbptEstadual");
        it.ibpt.municipal = valor(rs, "IbptMunicipal");
        it.aliquotaIcms = valor(rs, "AliquotaIcms");
        it.aliquotaPis = valor(rs, "AliquotaPIS");
        it.aliquotaCofins = valor(rs, "AliquotaCOFINS");
        it.pisCst = inteiro(rs, "PisCst");
        it.cofinsCst = inteiro(rs, "CofinsCst");
        n.itens.append(it);
    }
    Call ibsCbs = chamada(QStringLiteral("Call SP_IbsCbsNFCe (:Nota,:CodEmpresa,:CodCnpj)"));
    ibsCbs.setInt(QStringLiteral("Nota"), nota);
    completarIbsCbs(ibsCbs, n);
    return n;
}

QString TNFCeModel::QrCode(int nota, const QString& chave, const QString& dados) {
    Call q =
        chamada(QStringLiteral("Call SP_QrCodeNFCe (:Nota,:Chave,:Dados,:CodEmpresa,:CodCnpj)"));
    q.setInt(QStringLiteral("Nota"), nota);
    q.setString(QStringLiteral("Chave"), chave);
    q.setString(QStringLiteral("Dados"), dados);
    ResultSet rs;
    q.openInto(rs);
    return textoDoCampo(rs, "Parametros");
}

void TNFCeModel::Gravar(int nota, const QByteArray& xml) {
    Call q = chamada(QStringLiteral("Call SP_GravarNFCe (:Nota,:Xml,:CodEmpresa,:CodCnpj)"));
    q.setInt(QStringLiteral("Nota"), nota);
    q.setString(QStringLiteral("Xml"), QString::fromUtf8(xml));
    q.exec();
}

void TNFCeModel::Retorno(int nota, int cStat, const QString& motivo, const QString& protocolo,
                         const QDateTime& autorizacao, const QByteArray& xml) {
    Call q = chamada(QStringLiteral("Call SP_RetornoNFCe (:Nota,:CStat,:Motivo,:Protocolo,"
                                    ":DataAutorizacao,:Xml,:CodEmpresa,:CodCnpj)"));
    q.setInt(QStringLiteral("Nota"), nota);
    q.setInt(QStringLiteral("CStat"), cStat);
    q.setString(QStringLiteral("Motivo"), motivo.left(255));
    q.setString(QStringLiteral("Protocolo"), protocolo);
    if (autorizacao.isValid())
        q.setDateTime(QStringLiteral("DataAutorizacao"),
                      TDateTime::fromQDateTime(autorizacao.toUTC()));
    if (!xml.isEmpty())
        q.setString(QStringLiteral("Xml"), QString::fromUtf8(xml));
    q.exec();
}

void TNFCeModel::NFCeDaVenda(int pedido, ResultSet& nota) {
    Call q = chamada(QStringLiteral("Call SP_NFCeDaVenda (:Pedido,:CodEmpresa,:CodCnpj)"));
    q.setInt(QStringLiteral("Pedido"), pedido);
    q.openInto(nota);
}

void TNFCeModel::ConsultaFiscal(ResultSet& fiscal) {
    chamada(QStringLiteral("Call SP_ConsultaFiscal (:CodEmpresa,:CodCnpj)")).openInto(fiscal);
}

void TNFCeModel::GravarFiscal(const DadosFiscais& d) {
    Call q =
        chamada(QStringLiteral("Call SP_GravarFiscal (:UF,:Municipio,:Cidade,:Bairro,:Cep,:IE,:CRT,"
                               ":Ambiente,:CscId,:Csc,:Ativo,:CodEmpresa,:CodCnpj)"));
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

bool TNFCeModel::Contingencia(int pedido, const QString& cnf, const QString& cpf,
                              const QDateTime& dhCont, Reserva* r) {
    Call q = chamada(QStringLiteral(
        "Call SP_ContingenciaNFCe (:Pedido,:CNF,:Cpf,:DhCont,:CodEmpresa,:CodCnpj)"));
    q.setInt(QStringLiteral("Pedido"), pedido);
    q.setString(QStringLiteral("CNF"), cnf);
    q.setString(QStringLiteral("Cpf"), cpf);
    q.setDateTime(QStringLiteral("DhCont"), TDateTime::fromQDateTime(dhCont.toUTC()));
    ResultSet rs;
    q.openInto(rs);
    if (rs.isEmpty())
        return false;
    r->nota = rs.field(QStringLiteral("NotaID")).asInteger();
    r->estatus = textoDoCampo(rs, "Estatus");
    r->chave = textoDoCampo(rs, "Chave");
    r->dhCont = nfce::comoUtc(rs.field(QStringLiteral("DhCont")).asDateTime().toQDateTime());
    return true;
}

bool TNFCeModel::ProximaPendente(const QString& por, int segundos, Pendente* p) {
    Call q = chamada(
        QStringLiteral("Call SP_ProximaNFCePendente (:Por,:Segundos,:CodEmpresa,:CodCnpj)"));
    q.setString(QStringLiteral("Por"), por);
    q.setInt(QStringLiteral("Segundos"), segundos);
    ResultSet rs;
    q.openInto(rs);
    if (rs.isEmpty())
        return false;
    p->nota = rs.field(QStringLiteral("NotaID")).asInteger();
    p->estatus = textoDoCampo(rs, "Estatus");
    p->tpEmis = rs.field(QStringLiteral("TpEmis")).asInteger();
    p->serie = rs.field(QStringLiteral("Serie")).asInteger();
    p->numero = rs.field(QStringLiteral("Numero")).asInteger();
    p->chave = textoDoCampo(rs, "Chave");
    p->ambiente = rs.field(QStringLiteral("Ambiente")).asInteger();
    p->xml = rs.field(QStringLiteral("Xml")).asString().toUtf8();
    p->envios = rs.field(QStringLiteral("Envios")).asInteger();
    p->substituida = rs.field(QStringLiteral("Substituida")).asInteger() != 0;
    p->uf = textoDoCampo(rs, "UF");
    return true;
}

void TNFCeModel::RetornoEnvio(int nota, const QString& por, int cStat, const QString& motivo,
                              const QString& protocolo, const QDateTime& autorizacao,
                              const QByteArray& xml) {
    Call q =
        chamada(QStringLiteral("Call SP_RetornoEnvioNFCe (:Nota,:Por,:CStat,:Motivo,:Protocolo,"
                               ":DataAutorizacao,:Xml,:CodEmpresa,:CodCnpj)"));
    q.setInt(QStringLiteral("Nota"), nota);
    q.setString(QStringLiteral("Por"), por);
    q.setInt(QStringLiteral("CStat"), cStat);
    q.setString(QStringLiteral("Motivo"), motivo.left(255));
    q.setString(QStringLiteral("Protocolo"), protocolo);
    if (autorizacao.isValid())
        q.setDateTime(QStringLiteral("DataAutorizacao"),
                      TDateTime::fromQDateTime(autorizacao.toUTC()));
    if (!xml.isEmpty())
        q.setString(QStringLiteral("Xml"), QString::fromUtf8(xml));
    q.exec();
}

bool TNFCeModel::ResumoPendentes(Resumo* r) {
    ResultSet rs;
    chamada(QStringLiteral("Call SP_ResumoNFCePendentes (:CodEmpresa,:CodCnpj)")).openInto(rs);
    if (rs.isEmpty())
        return false;
    r->uf = textoDoCampo(rs, "UF");
    r->ambiente = rs.field(QStringLiteral("Ambiente")).asInteger();
    r->pendentes = rs.field(QStringLiteral("Pendentes")).asInteger();
    const TDateTime antiga = rs.field(QStringLiteral("MaisAntiga")).asDateTime();
    r->maisAntiga = antiga.isZero() ? QDateTime() : antiga.toQDateTime();
    r->semResposta = rs.field(QStringLiteral("SemResposta")).asInteger();
    r->substituir = rs.field(QStringLiteral("Substituir")).asInteger();
    r->rejeitadas = rs.field(QStringLiteral("Rejeitadas")).asInteger();
    r->agora = rs.field(QStringLiteral("Agora")).asDateTime().toQDateTime();
    return true;
}

void TNFCeModel::ContingenciaRejeitadas(ResultSet& notas) {
    chamada(QStringLiteral("Call SP_NFCeContingenciaRejeitadas (:CodEmpresa,:CodCnpj)"))
        .openInto(notas);
}

bool TNFCeModel::ProximaSubstituir(const QString& por, int segundos, Substituir* s) {
    Call q = chamada(
        QStringLiteral("Call SP_ProximaNFCeSubstituir (:Por,:Segundos,:CodEmpresa,:CodCnpj)"));
    q.setString(QStringLiteral("Por"), por);
    q.setInt(QStringLiteral("Segundos"), segundos);
    ResultSet rs;
    q.openInto(rs);
    if (rs.isEmpty())
        return false;
    s->nota = rs.field(QStringLiteral("NotaID")).asInteger();
    s->chave = textoDoCampo(rs, "Chave");
    s->protocolo = textoDoCampo(rs, "Protocolo");
    s->chaveSubstituta = textoDoCampo(rs, "ChaveSubstituta");
    s->cnpj = textoDoCampo(rs, "Cnpj");
    s->uf = textoDoCampo(rs, "UF");
    s->ambiente = rs.field(QStringLiteral("Ambiente")).asInteger();
    return true;
}

void TNFCeModel::Substituida(int nota, int cStat, const QString& motivo, const QString& protocolo,
                             const QDateTime& registro, const QByteArray& xml,
                             const QString& justificativa) {
    Call q = chamada(QStringLiteral(
        "Call SP_SubstituicaoNFCe (:Nota,:CStat,:Motivo,:Protocolo,:DataRegistro,:Xml,"
        ":Justificativa,:CodEmpresa,:CodCnpj)"));
    q.setInt(QStringLiteral("Nota"), nota);
    q.setInt(QStringLiteral("CStat"), cStat);
    q.setString(QStringLiteral("Motivo"), motivo.left(255));
    q.setString(QStringLiteral("Protocolo"), protocolo);
    if (registro.isValid())
        q.setDateTime(QStringLiteral("DataRegistro"), TDateTime::fromQDateTime(registro.toUTC()));
    q.setString(QStringLiteral("Xml"), QString::fromUtf8(xml));
    q.setString(QStringLiteral("Justificativa"), justificativa);
    q.exec();
}

void TNFCeModel::ReenviarContingencia(int nota) {
    Call q =
        chamada(QStringLiteral("Call SP_ReenviarContingenciaNFCe (:Nota,:CodEmpresa,:CodCnpj)"));
    q.setInt(QStringLiteral("Nota"), nota);
    q.exec();
}
