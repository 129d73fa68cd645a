#pragma once

#include <QString>

// The company's failed and refused logins, as the manager reads them.
class TTentativaAcessoModel {
public:
    int Dias = 7; // how many days back the list goes
    int CodEmpresa = 0;
    QString CodCnpj;
    int Bloqueios = 0; // lock-outs since the manager's previous visit (ConsultarBloqueios)
    QString Nome;      // the name whose wait Desbloquear lifts
    QString Erro;      // why the last call failed, in words the manager can read

    // The list of the last Dias days into DM->CdsTentativasAcesso, newest first.
    bool Consultar();
    // How many lock-outs there were since the logged-in manager's previous visit, into
    // Bloqueios; the server notes this visit.
    bool ConsultarBloqueios();
    // Lifts the wait of Nome: its failures and those of the workstations that failed it.
    bool Desbloquear();
};
