#include "models/U_UsuarioModel.h"

#include "data/Call.h"
#include "data/DataModule.h"

#include <exception>

bool TUsuarioModel::ConsultaLogin()
{
    try {
        Call q(DM->Conn, QStringLiteral("call Sp_ConsultaLogin(:Nome,:Senha,:CodEmpresa,:CodCnpj)"));
        q.setString(QStringLiteral("nome"), Nome);
        q.setString(QStringLiteral("senha"), Senha);
        q.setInt(QStringLiteral("CodEmpresa"), CodEmpresa);
        q.setString(QStringLiteral("CodCnpj"), CodCnpj);
        q.openInto(DM->CdsUsuario);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TUsuarioModel::Consultar()
{
    try {
        Call q(DM->Conn, QStringLiteral("Call SP_ConsultarUsuario (:CodEmpresa,:CodCnpj) "));
        q.setInt(QStringLiteral("CodEmpresa"), CodEmpresa);
        q.setString(QStringLiteral("CodCnpj"), CodCnpj);
        q.openInto(DM->CdsUsuario);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TUsuarioModel::Inserir()
{
    try {
        Call q(DM->Conn, QStringLiteral(
            "Call SP_InserirUsuario (:Nome,:Senha,:Caixa,:Gerente,:TCaixa,:CodEmpresa,:CodCnpj) "));
        q.setString(QStringLiteral("nome"), Nome);
        q.setString(QStringLiteral("senha"), Senha);
        q.setInt(QStringLiteral("Caixa"), Caixa);
        q.setInt(QStringLiteral("Gerente"), Gerente);
        q.setInt(QStringLiteral("TCaixa"), TCaixa);
        q.setInt(QStringLiteral("CodEmpresa"), CodEmpresa);
        q.setString(QStringLiteral("CodCnpj"), CodCnpj);
        q.exec();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TUsuarioModel::Alterar()
{
    try {
        Call q(DM->Conn,
               QStringLiteral("Call SP_AlterarUsuario "
                              "(:Nome,:Senha,:Caixa,:Codigo,:Gerente,:TCaixa,:CodEmpresa,:CodCnpj) "));
        q.setString(QStringLiteral("nome"), Nome);
        if (!Senha.isEmpty()) // an empty password field keeps the stored one (sent as NULL)
            q.setString(QStringLiteral("senha"), Senha);
        q.setInt(QStringLiteral("Caixa"), Caixa);
        q.setInt(QStringLiteral("Codigo"), Codigo);
        q.setInt(QStringLiteral("Gerente"), Gerente);
        q.setInt(QStringLiteral("TCaixa"), TCaixa);
        q.setInt(QStringLiteral("CodEmpresa"), CodEmpresa);
        q.setString(QStringLiteral("CodCnpj"), CodCnpj);
        q.exec();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TUsuarioModel::Excluir()
{
    try {
        Call q(DM->Conn, QStringLiteral("Call SP_DeletarUsuario (:Codigo,:CodEmpresa,:CodCnpj) "));
        q.setInt(QStringLiteral("Codigo"), Codigo);
        q.setInt(QStringLiteral("CodEmpresa"), CodEmpresa);
        q.setString(QStringLiteral("CodCnpj"), CodCnpj);
        q.exec();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
