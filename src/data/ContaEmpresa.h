#pragma once

#include "data/Connection.h"

#include <QString>
#include <QStringList>

// Each company's workstations reach the server with an account of their own: it may only
// EXECUTE the program's routines (through the role below), and every procedure accepts only the
// company that account is mapped to.
namespace ContaEmpresa {

// The role holding EXECUTE on the program's routines; the loader grants to it.
inline const QString kPapel = QStringLiteral("tilvar_programa");

struct Conta {
    QString usuario;
    QString senha; // never logged or shown
    QString cnpj;  // as workstations configure it (NN.NNN.NNN/NNNN-NN)
    QString estacao; // the workstation's identity (criarEstacao); never logged or shown
};

// Creates the company's account (named after the database and the company code) or, when it
// exists, gives it a new generated password; maps it to the company. `admin` is a connection of
// the administration account. Throws DbError when the company or the role does not exist.
Conta preparar(Connection& admin, int codigo,
               const QStringList& hosts = {QStringLiteral("%"), QStringLiteral("localhost")});

// Enrols one more workstation of the company: its identity, which only its file keeps (the
// server keeps a hash of it). Failed logins are counted per workstation by it.
QString criarEstacao(Connection& admin, int codigo);

// Writes the company's complete workstation settings (mode 0600, replaced atomically): the
// server of `servidor` with the company's account, the company keys and the workstation's
// identity.
// The [Banco] and [Empresa] sections of a configuration file for the account `usuario` on the
// server of `servidor`: key=value lines written as they are (QSettings would quote and escape
// values the program reads back as they are).
QString secoesBancoEmpresa(const ConnectionSettings& servidor, const QString& usuario,
                           const QString& senha, int codigo, const QString& cnpj);

void gravarEstacao(const QString& arquivo, const ConnectionSettings& servidor, int codigo,
                   const Conta& conta);

// Gives an existing workstation file (a copy of another workstation's) an identity of its own:
// [Seguranca] Estacao replaced, everything else kept. Throws when the file is missing or is not
// the company's.
void gravarIdentidade(const QString& arquivo, int codigo, const QString& identidade);

} // namespace ContaEmpresa
