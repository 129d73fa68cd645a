#include "models/U_FornecedorModel.h"

#include "models/ModelCall.h"
#include "platform/Dialogs.h"

namespace {
void parametros(Call& q, const TFornecedorModel& m) {
    q.setString(QStringLiteral("Razao"), m.Nome);
    q.setString(QStringLiteral("Cnpj"), m.Cnpj);
    q.setString(QStringLiteral("InscricaoEstadual"), m.InscEst);
    q.setString(QStringLiteral("Telefone"), m.Telefone);
    q.setString(QStringLiteral("Email"), m.Email);
    q.setString(QStringLiteral("Endereco"), m.Endereco);
    q.setInt(QStringLiteral("Numero"), m.Numero);
    q.setString(QStringLiteral("Complemento"), m.Complemento);
    q.setString(QStringLiteral("Bairro"), m.Bairro);
    q.setString(QStringLiteral("Cidade"), m.Cidade);
    q.setString(QStringLiteral("Estado"), m.Estado);
    q.setString(QStringLiteral("Cep"), m.Cep);
    q.setString(QStringLiteral("Pais"), m.Pais);
    q.setString(QStringLiteral("RegimeTributario"), m.RegimeTributario);
    q.setString(QStringLiteral("NomeFantazia"), m.NomeFantazia);
}
} // namespace

bool TFornecedorModel::Inserir() {
    try {
        Call q = chamadaTenant(
            QStringLiteral(
                "Call SP_InserirFornecedor (:Razao,:Cnpj,:InscricaoEstadual,:Telefone,"
                ":Email,:Endereco,:Numero,:Complemento,:Bairro,:Cidade,:Estado,:Cep,:Pais,"
                ":RegimeTributario,:DataCadastro,:NomeFantazia,:CodEmpresa,:CodCnpj) "),
            CodEmpresa, CodCnpj);
        parametros(q, *this);
        q.setDateTime(QStringLiteral("DataCadastro"), TDateTime::today());
        q.exec();
        return true;
    } catch (const std::exception& e) {
        dialogs().message(nullptr, QString::fromUtf8(e.what()), applicationTitle(),
                          Dialogs::Icon::None);
        return false;
    }
}

bool TFornecedorModel::Alterar() {
    Call q = chamadaTenant(
        QStringLiteral("Call SP_AlterarFornecedor (:Codigo, :Razao,:Cnpj,:InscricaoEstadual,"
                       ":Telefone,:Email,:Endereco,:Numero,:Complemento,:Bairro,:Cidade,:Estado,"
                       ":Cep,:Pais,:RegimeTributario,:DataCadastro,:NomeFantazia,:CodEmpresa,"
                       ":CodCnpj) "),
        CodEmpresa, CodCnpj);
    parametros(q, *this);
    q.setInt(QStringLiteral("Codigo"), Codigo);
    // The server keeps the stored registration date; the zero date goes as NULL.
    q.setDateTime(QStringLiteral("DataCadastro"), DataCadastro);
    q.exec();
    return true;
}

bool TFornecedorModel::Consultar() {
    return semErro([&] {
        chamadaTenant(QStringLiteral("Call SP_ConsultaFornecedores (:CodEmpresa,:CodCnpj)"),
                      CodEmpresa, CodCnpj)
            .openInto(DM->CdsFornecedores);
    });
}
