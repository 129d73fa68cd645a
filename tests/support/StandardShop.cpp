#include "support/StandardShop.h"

#include "kit/Session.h"

#include "controllers/UCaixaController.h"
#include "data/Call.h"
#include "platform/AppConfig.h"
#include "support/TestDatabase.h"

StandardShop& StandardShop::instance()
{
    static StandardShop shop;
    return shop;
}

StandardShop::StandardShop()
{
    TestDatabase& db = TestDatabase::instance();
    db.createCompany(empresa, cnpj, razaoSocial, endereco, numero);
    caixaId = db.createRegister(empresa, caixaNome);
    gerenteId = db.createUser(empresa, gerenteNome, gerenteSenha, true, 0);
    operadorId = db.createUser(empresa, operadorNome, operadorSenha, false, caixaId);
    estacao = db.createWorkstation(empresa);
}

std::unique_ptr<TDM> StandardShop::makeDataModule(bool withCompany) const
{
    TestDatabase& db = TestDatabase::instance();
    ConnectionSettings s = db.companyApp(empresa);
    s.estacao = estacao;
    AppConfig& c = appConfig();
    c.banco.servidor = s.host;
    c.banco.porta = s.port;
    c.banco.socket = s.socket;
    c.banco.base = s.database;
    c.banco.usuario = s.user;
    c.banco.senha = s.password;
    c.banco.ssl = s.ssl;
    c.banco.sslCa = s.sslCa;
    c.empresa.codigo = empresa;
    c.empresa.cnpj = cnpj;
    c.seguranca.estacao = estacao;

    auto dm = std::make_unique<TDM>(s);
    if (withCompany)
        loadCompany(*dm);
    return dm;
}

void StandardShop::loadCompany(TDM& dm) const
{
    Call(dm.Conn, QStringLiteral("call SP_ConsultaEmpresa(:CodigoEmpresa,:Cnpj,:Estatus) "))
        .setInt(QStringLiteral("CodigoEmpresa"), empresa)
        .setString(QStringLiteral("Cnpj"), cnpj)
        .setString(QStringLiteral("Estatus"), QStringLiteral("ATIVO"))
        .openInto(dm.CdsEmpresa);
}

void StandardShop::loginOn(Connection& c, const QString& nome, const QString& senha) const
{
    autenticacao::entrar(c, nome, senha, empresa, cnpj);
}

void StandardShop::loginAs(TDM& dm, const QString& nome, const QString& senha) const
{
    dm.CdsUsuario.load(autenticacao::entrar(dm.Conn, nome, senha, dm.codEmpresa(), dm.cnpj()));
    // A login that finds the user also keeps the session (the till reloads the operator's record
    // and background connections log in with its token).
    if (!dm.CdsUsuario.isEmpty() && dm.CdsUsuario.field(QStringLiteral("Nome")).asString() == nome)
        iniciarSessao(dm, nome);
}

void StandardShop::lembrarSessao(const QString& nome, const QString& senha) const
{
    ConnectionSettings s = TestDatabase::instance().companyApp(empresa);
    s.estacao = estacao;
    Connection c(s);
    c.open();
    if (autenticacao::entrar(c, nome, senha, empresa, cnpj).rows.isEmpty())
        qFatal("StandardShop: %s could not log in", qPrintable(nome));
    definirTokenSessao(autenticacao::emitirToken(c, empresa, cnpj));
    usuariologado = nome;
}

bool StandardShop::abrirCaixaDoOperador(TDM& dm, double troco) const
{
    loginAsManager(dm);
    TCaixaController abre;
    abre.CaixaModel().CaixaId = caixaId;
    abre.CaixaModel().CodFunc = operadorId;
    abre.CaixaModel().ValorInicial = troco;
    if (!abre.AbrirCaixa())
        return false;
    loginAsCashier(dm);
    return true;
}
