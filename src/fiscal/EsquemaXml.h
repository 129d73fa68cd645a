#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Validation of a fiscal document against the official schemas (libxml2). Each schema file is
// compiled once per process and kept.
namespace nfce {

// The errors found ("linha N: mensagem"); empty when valid. A schema that cannot be read gives
// one error saying so.
QStringList validarEsquema(const QByteArray& xml, const QString& arquivoXsd);

} // namespace nfce
