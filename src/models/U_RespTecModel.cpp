#include "models/U_RespTecModel.h"

#include "data/ResultSet.h"
#include "models/ModelCall.h"

void TRespTecModel::Consulta(ResultSet& rs) {
    chamadaTenant(QStringLiteral("Call SP_ConsultaResponsavelTecnico (:CodEmpresa,:CodCnpj)"),
                  CodEmpresa, CodCnpj)
        .openInto(rs);
}

void TRespTecModel::Gravar(const Dados& d) {
    Call q = chamadaTenant(QStringLiteral("Call SP_GravarResponsavelTecnico (:Cnpj,:Contato,:Email,"
                                          ":Fone,:CsrtId,:Csrt,:CodEmpresa,:CodCnpj)"),
                           CodEmpresa, CodCnpj);
    q.setString(QStringLiteral("Cnpj"), d.cnpj);
    q.setString(QStringLiteral("Contato"), d.contato);
    q.setString(QStringLiteral("Email"), d.email);
    q.setString(QStringLiteral("Fone"), d.fone);
    if (d.csrtId)
        q.setInt(QStringLiteral("CsrtId"), *d.csrtId);
    q.setString(QStringLiteral("Csrt"), d.csrt);
    q.exec();
}

nfce::ResponsavelTecnico TRespTecModel::ParaNota(int nota, const QString& chave) {
    Call q = chamadaTenant(QStringLiteral("Call SP_RespTecNFCe (:Nota,:Chave,:CodEmpresa,:CodCnpj)"),
                           CodEmpresa, CodCnpj);
    q.setInt(QStringLiteral("Nota"), nota);
    q.setString(QStringLiteral("Chave"), chave);
    ResultSet rs;
    q.openInto(rs);
    nfce::ResponsavelTecnico r;
    if (rs.isEmpty())
        return r;
    r.cnpj = textoDoCampo(rs, "Cnpj");
    r.contato = textoDoCampo(rs, "Contato");
    r.email = textoDoCampo(rs, "Email");
    r.fone = textoDoCampo(rs, "Fone");
    r.idCsrt = textoDoCampo(rs, "IdCsrt");
    r.hashCsrt = textoDoCampo(rs, "HashCsrt");
    r.chave = chave;
    return r;
}
