#include "models/U_VendedorModel.h"

#include "models/ModelCall.h"
#include "models/ModelEscrita.h"

namespace {
// The parameters Inserir and Alterar share, each from the property of the same name.
void parametros(Call& q, const TVendedorModel& m) {
    q.setString(QStringLiteral("Nome"), m.Nome);
    q.setInt(QStringLiteral("Codlogin"), m.Codlogin);
    q.setString(QStringLiteral("Cargo"), m.Cargo);
    q.setString(QStringLiteral("Fone"), m.Fone);
    q.setDateTime(QStringLiteral("Cadastro"), m.Cadastro);
    q.setDateTime(QStringLiteral("Nascimento"), m.Nascimento);
    q.setString(QStringLiteral("CPF"), m.CPF);
    q.setString(QStringLiteral("RG"), m.RG);
    q.setString(QStringLiteral("Sexo"), m.Sexo.left(1));
    q.setString(QStringLiteral("Celular"), m.Celular);
    q.setString(QStringLiteral("Email"), m.Email);
    q.setString(QStringLiteral("Endereco"), m.Endereco);
    q.setInt(QStringLiteral("Numero"), m.Numero);
    q.setString(QStringLiteral("Complemento"), m.Complemento);
    q.setString(QStringLiteral("Bairro"), m.Bairro);
    q.setString(QStringLiteral("Cidade"), m.Cidade);
    q.setString(QStringLiteral("Estado"), m.Estado);
    q.setString(QStringLiteral("Cep"), m.Cep);
    q.setString(QStringLiteral("Pais"), m.Pais);
    q.setDateTime(QStringLiteral("DataAdmissao"), m.DataAdmissao);
    q.setCurrency(QStringLiteral("Salario"), m.Salario);
    q.setString(QStringLiteral("Departamento"), m.Departamento);
    q.setString(QStringLiteral("TipoContrato"), m.TipoContrato);
    q.setString(QStringLiteral("JornadaTrabalho"), m.JornadaTrabalho);
    q.setString(QStringLiteral("NumeroCTPS"), m.NumeroCTPS);
    q.setString(QStringLiteral("SerieCTPS"), m.SerieCTPS);
    q.setString(QStringLiteral("Status"), m.Status);
    q.setDateTime(QStringLiteral("DataDemissao"), m.DataDemissao);
}

const QString kCampos = QStringLiteral(
    ":Nome, :Codlogin, :Cargo, :Fone,  :Cadastro, :Nascimento, :CPF, :RG, :Sexo, :Celular, :Email, "
    ":Endereco, :Numero,  :Complemento, :Bairro, :Cidade, :Estado, :Cep, :Pais, :DataAdmissao, "
    ":Salario,  :Departamento, :TipoContrato, :JornadaTrabalho, :NumeroCTPS, :SerieCTPS, :Status, "
    ":DataDemissao,:CodEmpresa,:CodCnpj) ");
} // namespace

bool TVendedorModel::Consulta() {
    return semErro([&] {
        chamadaTenant(QStringLiteral("Call SP_ConsultaVendedor (:CodEmpresa,:CodCnpj) "),
                      CodEmpresa, CodCnpj)
            .openInto(DM->CdsVendedor);
    });
}

bool TVendedorModel::ConsultaOperadores() {
    return semErro([&] {
        chamadaTenant(QStringLiteral("Call SP_ConsultaOperadores (:CodEmpresa,:CodCnpj) "),
                      CodEmpresa, CodCnpj)
            .openInto(DM->CdsVendedor);
    });
}

bool TVendedorModel::Inserir() {
    return escritaComAviso([&](std::optional<Call>& q) {
        q.emplace(chamadaTenant(QStringLiteral("Call SP_InserirVendedor (") + kCampos, CodEmpresa,
                                CodCnpj));
        parametros(*q, *this);
    });
}

bool TVendedorModel::Alterar() {
    return escritaComAviso([&](std::optional<Call>& q) {
        q.emplace(chamadaTenant(QStringLiteral("Call SP_AlterarVendedor (:Codigo, ") + kCampos,
                                CodEmpresa, CodCnpj));
        parametros(*q, *this);
        q->setInt(QStringLiteral("Codigo"), Codigo);
    });
}

bool TVendedorModel::Excluir() {
    return escritaComAviso([&](std::optional<Call>& q) {
        q.emplace(
            chamadaTenant(QStringLiteral("Call SP_DeletarVendedor (:Codigo,:CodEmpresa,:CodCnpj) "),
                          CodEmpresa, CodCnpj));
        q->setInt(QStringLiteral("Codigo"), Codigo);
    });
}
