#pragma once

#include <QList>
#include <QPair>
#include <QString>

struct AppConfig;

// The state's web services and the consumer's addresses (QR code, key lookup) for a company's
// UF and environment: the program's table, each address overridable in [Fiscal].
namespace nfce {

struct Enderecos {
    QString autorizacao, consultaProtocolo, statusServico, evento, inutilizacao;
    QString qrCode, urlChave;
};

// The table's addresses (the state's own authoriser or SVRS, and the QR code and key lookup
// addresses it publishes, for the 27 UFs; empty where an address is not known), then the
// workstation's own [Fiscal] Url* settings over them.
Enderecos enderecos(const QString& uf, int ambiente, const AppConfig& config);

// Each address with its service's name, in a fixed order (NFeAutorizacao4 ... QRCode,
// ConsultaChave), as `tilvar-admin fiscal enderecos` prints them.
QList<QPair<QString, QString>> listaEnderecos(const Enderecos& e);

} // namespace nfce
