#pragma once

#include <QString>

struct AppConfig;

// The state's web services and the consumer's addresses (QR code, key lookup) for a company's
// UF and environment: the program's table, each address overridable in [Fiscal].
namespace nfce {

struct Enderecos {
    QString autorizacao, consultaProtocolo, statusServico, evento, inutilizacao;
    QString qrCode, urlChave;
};

// The table's addresses (empty where the program does not know the state's), then the
// workstation's own [Fiscal] Url* settings over them.
Enderecos enderecos(const QString& uf, int ambiente, const AppConfig& config);

} // namespace nfce
