#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The events and voidings checked against their envelope schemas from the official package
// before they are sent, the way the notes are: what goes to the state is the message checked.
namespace nfce {

// The lot of one signed event (envEvento with idLote), as the client sends it, against
// envEventoCancNFe (110111) or envEventoCancSubst (110112) in `pasta`. Empty when valid or when
// `pasta` is empty (the check is off).
QStringList errosEsquemaEvento(const QByteArray& eventoAssinado, int tipo, qint64 idLote,
                               const QString& pasta);

// The signed inutNFe against inutNFe_v4.00.xsd in `pasta`; empty when valid or `pasta` is empty.
QStringList errosEsquemaInutilizacao(const QByteArray& inutAssinada, const QString& pasta);

// "Falha de esquema" and the first errors, for the manager.
QString textoFalhaEsquema(const QStringList& erros);

} // namespace nfce
