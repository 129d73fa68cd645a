#pragma once

#include "data/Connection.h"
#include "data/ResultSet.h"

#include <QObject>

struct AppConfig;

// The data module: the one connection of the user-interface thread and the shared result sets.
class TDM : public QObject {
    Q_OBJECT
public:
    // Opens the connection; throws DbError (naming the server, never the password) on failure.
    explicit TDM(const ConnectionSettings& settings, QObject* parent = nullptr);
    ~TDM() override;

    Connection Conn;

    ResultSet CdsUsuario{QStringLiteral("CdsUsuario")};
    ResultSet CdsEmpresa{QStringLiteral("CdsEmpresa")};
    ResultSet CdsVendedor{QStringLiteral("CdsVendedor")};
    ResultSet CdsCaixa{QStringLiteral("CdsCaixa")};
    ResultSet CdsEstatusCaixa{QStringLiteral("CdsEstatusCaixa")};
    ResultSet CdsMovimentoCaixa{QStringLiteral("CdsMovimentoCaixa")};
    ResultSet CdsContasPagar{QStringLiteral("CdsContasPagar")};
    ResultSet CdsContasReceber{QStringLiteral("CdsContasReceber")};
    ResultSet CdsFornecedores{QStringLiteral("CdsFornecedores")};
    ResultSet CdsProduto{QStringLiteral("CdsProduto")};
    ResultSet CdsRelCurvaABC{QStringLiteral("CdsRelCurvaABC")};
    ResultSet CdsContagemEstoque{QStringLiteral("CdsContagemEstoque")};
    ResultSet CdsEmbalagem{QStringLiteral("CdsEmbalagem")};
    ResultSet CdsConsultaEmbPdv{QStringLiteral("CdsConsultaEmbPdv")};
    ResultSet CdsPedidoVenda{QStringLiteral("CdsPedidoVenda")};
    ResultSet CdsItemPedido{QStringLiteral("CdsItemPedido")};
    ResultSet CdsRelVendas{QStringLiteral("CdsRelVendas")};
    ResultSet CdsRelCancelados{QStringLiteral("CdsRelCancelados")};
    ResultSet CdsEtiquetaBalanca{QStringLiteral("CdsEtiquetaBalanca")};
    ResultSet CdsTentativasAcesso{QStringLiteral("CdsTentativasAcesso")};

    // Tenant keys from the current row of CdsEmpresa.
    int codEmpresa() const;
    QString cnpj() const;
};

// The program-wide data module (set while one exists).
extern TDM* DM;
