#include "models/U_NFCeEventosModel.h"

#include "models/ModelCall.h"

namespace {


void retorno(Call& q, const TNFCeEventosModel::Retorno& r) {
    q.setInt(QStringLiteral("CStat"), r.cStat);
    q.setString(QStringLiteral("Motivo"), r.motivo.left(255));
    q.setString(QStringLiteral("Protocolo"), r.protocolo);
    if (r.registro.isValid())
        q.setDateTime(QStringLiteral("DataRegistro"), TDateTime::fromQDateTime(r.registro.toUTC()));
    q.setString(QStringLiteral("Xml"), QString::fromUtf8(r.xml));
}

} // namespace

void TNFCeEventosModel::ConsultaCancelamento(int pedido, int numero, const QString& chave,
                                             ResultSet& notas) {
    Call q =
        chamadaTenant(QStringLiteral("Call SP_ConsultaNFCeCancelamento (:Pedido,:Numero,:Chave,"
                                     ":CodEmpresa,:CodCnpj)"),
                      CodEmpresa, CodCnpj);
    q.setInt(QStringLiteral("Pedido"), pedido);
    q.setInt(QStringLiteral("Numero"), numero);
    q.setString(QStringLiteral("Chave"), chave);
    q.openInto(notas);
}

TNFCeEventosModel::DadosEvento
TNFCeEventosModel::PrepararCancelamento(int nota, const QString& justificativa) {
    Call q = chamadaTenant(QStringLiteral("Call SP_PrepararCancelamentoNFCe (:Nota,:Justificativa,"
                                          ":CodEmpresa,:CodCnpj)"),
                           CodEmpresa, CodCnpj);
    q.setInt(QStringLiteral("Nota"), nota);
    q.setString(QStringLiteral("Justificativa"), justificativa);
    ResultSet rs;
    q.openInto(rs);
    if (rs.isEmpty())
        throw DbError(QStringLiteral("NFC-e não encontrada."));
    DadosEvento d;
    d.chave = textoDoCampo(rs, "Chave");
    d.protocolo = textoDoCampo(rs, "Protocolo");
    d.cnpj = textoDoCampo(rs, "Cnpj");
    d.uf = textoDoCampo(rs, "UF");
    d.justificativa = textoDoCampo(rs, "Justificativa");
    d.ambiente = rs.field(QStringLiteral("Ambiente")).asInteger();
    d.sequencia = rs.field(QStringLiteral("NSeq")).asInteger();
    return d;
}

void TNFCeEventosModel::Cancelar(int nota, const QString& justificativa, const Retorno& r) {
    Call q =
        chamadaTenant(QStringLiteral("Call SP_CancelarNFCe (:Nota,:Justificativa,:CStat,:Motivo,"
                                     ":Protocolo,:DataRegistro,:Xml,:CodEmpresa,:CodCnpj)"),
                      CodEmpresa, CodCnpj);
    q.setInt(QStringLiteral("Nota"), nota);
    q.setString(QStringLiteral("Justificativa"), justificativa);
    retorno(q, r);
    q.exec();
}

void TNFCeEventosModel::Lacunas(ResultSet& lacunas) {
    chamadaTenant(QStringLiteral("Call SP_LacunasNFCe (:CodEmpresa,:CodCnpj)"), CodEmpresa, CodCnpj)
        .openInto(lacunas);
}

TNFCeEventosModel::DadosInutilizacao
TNFCeEventosModel::PrepararInutilizacao(int serie, int inicio, int fim,
                                        const QString& justificativa) {
    Call q = chamadaTenant(QStringLiteral("Call SP_PrepararInutilizacaoNFCe (:Serie,:Inicio,:Fim,"
                                          ":Justificativa,:CodEmpresa,:CodCnpj)"),
                           CodEmpresa, CodCnpj);
    q.setInt(QStringLiteral("Serie"), serie);
    q.setInt(QStringLiteral("Inicio"), inicio);
    q.setInt(QStringLiteral("Fim"), fim);
    q.setString(QStringLiteral("Justificativa"), justificativa);
    ResultSet rs;
    q.openInto(rs);
    if (rs.isEmpty())
        throw DbError(QStringLiteral("Dados fiscais da empresa não encontrados."));
    DadosInutilizacao d;
    d.cnpj = textoDoCampo(rs, "Cnpj");
    d.uf = textoDoCampo(rs, "UF");
    d.justificativa = textoDoCampo(rs, "Justificativa");
    d.ambiente = rs.field(QStringLiteral("Ambiente")).asInteger();
    d.ano = rs.field(QStringLiteral("Ano")).asInteger();
    return d;
}

void TNFCeEventosModel::Inutilizar(int serie, int inicio, int fim, const QString& justificativa,
                                   const Retorno& r) {
    Call q = chamadaTenant(
        QStringLiteral("Call SP_InutilizarNFCe (:Serie,:Inicio,:Fim,:Justificativa,"
                       ":CStat,:Motivo,:Protocolo,:DataRegistro,:Xml,:CodEmpresa,:CodCnpj)"),
        CodEmpresa, CodCnpj);
    q.setInt(QStringLiteral("Serie"), serie);
    q.setInt(QStringLiteral("Inicio"), inicio);
    q.setInt(QStringLiteral("Fim"), fim);
    q.setString(QStringLiteral("Justificativa"), justificativa);
    retorno(q, r);
    q.exec();
}

void TNFCeEventosModel::Exportar(int ano, int mes, ResultSet& arquivos) {
    Call q = chamadaTenant(QStringLiteral("Call SP_ExportarNFCe (:Ano,:Mes,:CodEmpresa,:CodCnpj)"),
                           CodEmpresa, CodCnpj);
    q.setInt(QStringLiteral("Ano"), ano);
    q.setInt(QStringLiteral("Mes"), mes);
    q.openInto(arquivos);
}

void TNFCeEventosModel::RelEmitidas(const QDateTime& inicio, const QDateTime& fim, int caixa,
                                    const QString& estatus, ResultSet& linhas) {
    Call q =
        chamadaTenant(QStringLiteral("Call SP_RelNFCeEmitidas (:Dtaini,:Dtafim,:Caixa,:Estatus,"
                                     ":CodEmpresa,:CodCnpj)"),
                      CodEmpresa, CodCnpj);
    q.setDateTime(QStringLiteral("Dtaini"), TDateTime::fromQDateTime(inicio));
    q.setDateTime(QStringLiteral("Dtafim"), TDateTime::fromQDateTime(fim));
    q.setInt(QStringLiteral("Caixa"), caixa);
    q.setString(QStringLiteral("Estatus"), estatus);
    q.openInto(linhas);
}
