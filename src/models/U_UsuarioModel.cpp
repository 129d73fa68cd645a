#include "models/U_UsuarioModel.h"

#include "data/Autenticacao.h"
#include "data/DbError.h"
#include "models/ModelCall.h"
#include "models/ModelEscrita.h"

bool TUsuarioModel::ConsultaLogin() {
    Erro.clear();
    try {
        DM->CdsUsuario.load(autenticacao::entrar(DM->Conn, Nome, Senha, CodEmpresa, CodCnpj));
        return true;
    } catch (const DbError& e) {
        if (e.sqlState() == QLatin1String("45000")) // the server's own refusal, in Portuguese
            Erro = e.message();
    } catch (const std::exception&) {
    }
    return false;
}

bool TUsuarioModel::RetomarSessao(const QString& token) {
    Erro.clear();
    try {
        DM->CdsUsuario.load(autenticacao::retomar(DM->Conn, token, CodEmpresa, CodCnpj));
        return true;
    } catch (const DbError& e) {
        if (e.sqlState() == QLatin1String("45000"))
            Erro = e.message();
    } catch (const std::exception&) {
    }
    return false;
}

bool TUsuarioModel::Consultar() {
    return semErro([&] {
        Call q = chamadaTenant(QStringLiteral("Call SP_ConsultarUsuario (:CodEmpresa,:CodCnpj) "),
                               CodEmpresa, CodCnpj);
        q.openInto(DM->CdsUsuario);
    });
}

bool TUsuarioModel::Inserir() {
    return guardandoMotivo(Erro, [&] {
        autenticacao::exigirCanalProtegido(DM->Conn);
        Call q = chamadaTenant(
            QStringLiteral("Call SP_InserirUsuario "
                           "(:Nome,:Senha,:Caixa,:Gerente,:TCaixa,:CodEmpresa,:CodCnpj) "),
            CodEmpresa, CodCnpj);
        q.setString(QStringLiteral("nome"), Nome);
        q.setString(QStringLiteral("senha"), Senha);
        q.setInt(QStringLiteral("Caixa"), Caixa);
        q.setInt(QStringLiteral("Gerente"), Gerente);
        q.setInt(QStringLiteral("TCaixa"), TCaixa);
        q.exec();
    });
}

bool TUsuarioModel::Alterar() {
    return guardandoMotivo(Erro, [&] {
        Call q = chamadaTenant(
            QStringLiteral("Call SP_AlterarUsuario "
                           "(:Nome,:Senha,:Caixa,:Codigo,:Gerente,:TCaixa,:CodEmpresa,:CodCnpj) "),
            CodEmpresa, CodCnpj);
        q.setString(QStringLiteral("nome"), Nome);
        if (!Senha.isEmpty()) { // an empty password field keeps the stored one (sent as NULL)
            autenticacao::exigirCanalProtegido(DM->Conn);
            q.setString(QStringLiteral("senha"), Senha);
        }
        q.setInt(QStringLiteral("Caixa"), Caixa);
        q.setInt(QStringLiteral("Codigo"), Codigo);
        q.setInt(QStringLiteral("Gerente"), Gerente);
        q.setInt(QStringLiteral("TCaixa"), TCaixa);
        q.exec();
    });
}

bool TUsuarioModel::Excluir() {
    return guardandoMotivo(Erro, [&] {
        Call q =
            chamadaTenant(QStringLiteral("Call SP_DeletarUsuario (:Codigo,:CodEmpresa,:CodCnpj) "),
                          CodEmpresa, CodCnpj);
        q.setInt(QStringLiteral("Codigo"), Codigo);
        q.exec();
    });
}
