#pragma once

#include <QString>
#include <QStringList>

class Connection;

// tilvar-admin's commands for the workstations' signers:
//   fiscal certificado --empresa N --arquivo LOJA.pfx          (password on stdin)
//   assinador conta --empresa N --arquivo ASSINADOR.ini --permitidos UID[,UID]
//                   [--socket CAMINHO] [--pasta CAMINHO] [--hosts %,localhost]
// True when `what verb` is one of them (then run); throws std::invalid_argument on bad usage and
// std::runtime_error / DbError on failure.
bool comandoAssinador(const QString& what, const QString& verb, const QStringList& args,
                      Connection& conn);

// Their usage lines.
extern const char* const kUsoCertificado;
extern const char* const kUsoAssinadorConta;
