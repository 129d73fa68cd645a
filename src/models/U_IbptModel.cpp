#include "models/U_IbptModel.h"

#include "models/ModelCall.h"

namespace {

TIbptModel::Situacao situacao(const ResultSet& rs) {
    TIbptModel::Situacao s;
    if (rs.isEmpty())
        return s;
    s.existe = true;
    s.uf = textoDoCampo(rs, "UF");
    s.versao = textoDoCampo(rs, "Versao");
    s.chave = textoDoCampo(rs, "Chave");
    s.fonte = textoDoCampo(rs, "Fonte");
    s.inicio = rs.field(QStringLiteral("VigenciaInicio")).asDateTime().toQDateTime().date();
    s.fim = rs.field(QStringLiteral("VigenciaFim")).asDateTime().toQDateTime().date();
    s.linhas = rs.field(QStringLiteral("Linhas")).asInteger();
    s.importadaEm = rs.field(QStringLiteral("ImportadaEm")).asDateTime().toQDateTime();
    s.ufDaEmpresa = rs.field(QStringLiteral("UFEmpresa")).asInteger() == 1;
    return s;
}

} // namespace

TIbptModel::Situacao TIbptModel::Consultar() {
    ResultSet rs;
    chamadaTenant(QStringLiteral("Call SP_ConsultaIbpt (:CodEmpresa,:CodCnpj)"), CodEmpresa, CodCnpj)
        .openInto(rs);
    return situacao(rs);
}

TIbptModel::Situacao TIbptModel::Importar(const ibpt::Tabela& t) {
    Call q = chamadaTenant(QStringLiteral("Call SP_ImportarIbpt (:UF,:Versao,:Chave,:Fonte,:Inicio,"
                                          ":Fim,:Linhas,:CodEmpresa,:CodCnpj)"),
                           CodEmpresa, CodCnpj);
    q.setString(QStringLiteral("UF"), t.uf);
    q.setString(QStringLiteral("Versao"), t.versao);
    q.setString(QStringLiteral("Chave"), t.chave);
    q.setString(QStringLiteral("Fonte"), t.fonte);
    q.setString(QStringLiteral("Inicio"), t.inicio.toString(Qt::ISODate));
    q.setString(QStringLiteral("Fim"), t.fim.toString(Qt::ISODate));
    q.setString(QStringLiteral("Linhas"), QString::fromLatin1(ibpt::linhasJson(t)));
    ResultSet rs;
    q.openInto(rs); // the import's own summary
    return Consultar();
}
