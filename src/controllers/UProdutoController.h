#pragma once

#include "models/U_ProdutoModel.h"

#include <memory>

// Catalogue and stock calls: each operation stamps the tenant keys and makes one model call.
class TProdutoController {
public:
    TProdutoController() : m_model(std::make_unique<TProdutoModel>()) {}
    TProdutoModel& ProdutoModel() { return *m_model; }

    bool ConsultarEmbPdv();

    bool Inserir();
    bool Alterar(); // says "Erro." when the change failed
    bool Consulta();
    bool ConsultarEmbalagem();
    bool InserirEmbalagem();
    bool AlterarEmbalagem();
    bool DeletarEmbalagem();

    // Stock: movements and the count.
    bool Kardex();
    bool EstoqueAtual();
    bool PesquisaProdutoContagem();
    bool ContagemEstoque();
    bool LimparContagem();

    // Reports.
    bool RelCurvaABC();

    // Scale labels: the product's scale code; throws DbError with the server's reason.
    void AlterarCodigoBalanca();
    bool ConsultarEtiquetas();
    void AlterarEtiqueta(const QString& prefixo, int digitos, const QString& valor);

private:
    std::unique_ptr<TProdutoModel> m_model;
};
