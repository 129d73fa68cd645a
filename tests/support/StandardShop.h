#pragma once

#include "data/DataModule.h"

#include <QString>
#include <memory>

// One provisioned shop in the test database: company 1 with a valid CNPJ, the register
// "CAIXA 01", the manager "GERENTE"/"gerente123" and the cashier "CAIXA1"/"caixa123" on that
// register. Created on first use, once per test binary.
struct StandardShop {
    int empresa = 1;
    QString cnpj = QStringLiteral("11.222.333/0001-81");  // as configured
    QString cnpjDigits = QStringLiteral("11222333000181"); // the same, digits only
    QString razaoSocial = QStringLiteral("MERCADO MODELO LTDA");
    QString endereco = QStringLiteral("RUA DAS FLORES");
    QString numero = QStringLiteral("123");

    int caixaId = 0;
    QString caixaNome = QStringLiteral("CAIXA 01");

    int gerenteId = 0;
    QString gerenteNome = QStringLiteral("GERENTE");
    QString gerenteSenha = QStringLiteral("gerente123");

    int operadorId = 0; // the cashier
    QString operadorNome = QStringLiteral("CAIXA1");
    QString operadorSenha = QStringLiteral("caixa123");

    // The identity of this test binary's workstation (the data module's connections present it);
    // other connections made from companyApp() present none.
    QString estacao;

    static StandardShop& instance();

    // Sets appConfig() for this shop (database on the program's account, company code and CNPJ,
    // workstation identity) and creates the data module on it (DM points to it while it lives). With
    // withCompany the session company record DM.CdsEmpresa is loaded as at start-up.
    std::unique_ptr<TDM> makeDataModule(bool withCompany = true) const;

    // The session company record as the company lookup loads it.
    void loadCompany(TDM& dm) const;
    // The session user record as the login lookup loads it (no window involved); when the user
    // is found, the session is kept as a login keeps it: usuariologado and a session token.
    void loginAs(TDM& dm, const QString& nome, const QString& senha) const;
    // The kept session becomes this user's (usuariologado and a session token from a login on a
    // connection of its own), whoever is in dm's session record: as when the back office left
    // another user there.
    void lembrarSessao(const QString& nome, const QString& senha) const;
    void loginAsManager(TDM& dm) const { loginAs(dm, gerenteNome, gerenteSenha); }
    // A login on a connection of its own (another till): the server then lets that connection
    // act as the user.
    void loginOn(Connection& c, const QString& nome, const QString& senha) const;
    void loginAsCashier(TDM& dm) const { loginAs(dm, operadorNome, operadorSenha); }
    // The day's start at the till: the manager opens the cashier's register with `troco` of
    // change, then the cashier logs in. False when the opening was refused.
    bool abrirCaixaDoOperador(TDM& dm, double troco = 100) const;

private:
    StandardShop();
};
