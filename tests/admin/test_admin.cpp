// The provisioning tool run as a technician runs it: arguments, password on stdin, exit codes.
#include "controllers/UUsuarioController.h"
#include "data/Autenticacao.h"
#include "data/Call.h"
#include "data/DbError.h"
#include "platform/AppConfig.h"
#include "support/FerramentaAdmin.h"
#include "support/ProxyFalhas.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
struct Run {
    int code = -1;
    QString out, err;
};
} // namespace

class TestAdmin : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString config;

    Run admin(const QStringList& args, const QByteArray& stdinText = {}) {
        const ExecucaoAdmin r =
            rodarAdmin(QStringLiteral(TILVAR_ADMIN_BIN), config, args, stdinText);
        return {r.codigo, r.saida, r.erros};
    }

private slots:
    void initTestCase() {
        config = configAdmin(dir.path());
        QVERIFY(!config.isEmpty());
    }

    void refusals_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("cnpj com digito errado")
            << QStringList{"empresa", "criar", "--codigo", "7", "--cnpj", "11.222.333/0001-82",
                           "--razao", "X"}
            << "CNPJ inválido";
        QTest::newRow("falta a razao")
            << QStringList{"empresa", "criar", "--codigo", "7", "--cnpj", "11222333000181"}
            << "falta a opção --razao";
        QTest::newRow("opcao desconhecida")
            << QStringList{"caixa", "criar", "--empresa", "7", "--nome", "C", "--cor", "azul"}
            << "opção desconhecida";
        QTest::newRow("gerente e caixa juntos")
            << QStringList{"usuario", "criar", "--empresa", "7",
                           "--nome",  "A",     "--gerente", "--caixa"}
            << "escolha --gerente ou --caixa";
        QTest::newRow("custo invalido")
            << QStringList{"produto", "criar", "--empresa", "7",  "--descricao",     "P",
                           "--custo", "abc",   "--margem",  "10", "--codigo-barras", "1"}
            << "--custo deve ser um valor";
        QTest::newRow("produto sem codigo de barras nem de balanca")
            << QStringList{"produto", "criar", "--empresa", "7", "--descricao", "P",
                           "--custo", "1", "--margem", "10"}
            << "informe --codigo-barras ou --codigo-balanca";
        QTest::newRow("pix: CPF com digito errado")
            << QStringList{"pix", "definir", "--empresa", "7", "--chave", "123.456.789-00",
                           "--nome", "LOJA", "--cidade", "NATAL"}
            << "CPF inválido";
        QTest::newRow("pix: nome de 26")
            << QStringList{"pix", "definir", "--empresa", "7", "--chave", "loja@exemplo.com",
                           "--nome", QString(26, u'A'), "--cidade", "NATAL"}
            << "o máximo é 25";
        QTest::newRow("pix: remover nao leva chave")
            << QStringList{"pix", "remover", "--empresa", "7", "--chave", "x@y.com"}
            << "opção desconhecida";
    }
    void refusals() {
        QFETCH(QStringList, args);
        QFETCH(QString, mensagem);
        const Run r = admin(args);
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(mensagem), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
    }

    void helpOfEveryCommand_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("opcoes");
        QTest::newRow("tudo") << QStringList{"--help"}
                              << QStringList{"--config", "empresa criar", "empresa conta",
                                             "produto criar", "--codigo-barras"};
        QTest::newRow("empresa criar")
            << QStringList{"empresa", "criar", "--help"}
            << QStringList{"--codigo", "--cnpj", "--razao", "--endereco", "--numero",
                           "--workstation", "--hosts"};
        QTest::newRow("empresa conta")
            << QStringList{"empresa", "conta", "--help"}
            << QStringList{"--codigo", "--workstation", "--hosts"};
        QTest::newRow("produto criar")
            << QStringList{"produto", "criar", "--help"}
            << QStringList{"--codigo-barras", "--codigo-balanca", "--unidade", "KG"};
        QTest::newRow("etiqueta definir")
            << QStringList{"etiqueta", "definir", "--help"}
            << QStringList{"--empresa", "--prefixo", "--digitos", "--valor", "PRECO|PESO"};
        QTest::newRow("pix definir")
            << QStringList{"pix", "definir", "--help"}
            << QStringList{"--empresa", "--chave", "--nome", "--cidade"};
        QTest::newRow("usuario criar") << QStringList{"usuario", "criar", "-h"}
                                       << QStringList{"--gerente", "--caixa", "--caixa-id"};
        QTest::newRow("estacao criar") << QStringList{"estacao", "criar", "--help"}
                                       << QStringList{"--empresa", "--workstation"};
        QTest::newRow("usuario desbloquear") << QStringList{"usuario", "desbloquear", "--help"}
                                             << QStringList{"--empresa", "--nome"};
        QTest::newRow("fiscal definir") << QStringList{"fiscal", "definir", "--help"}
                                        << QStringList{"--csc -"};
    }
    void helpOfEveryCommand() {
        QFETCH(QStringList, args);
        QFETCH(QStringList, opcoes);
        const Run r = admin(args);
        QCOMPARE(r.code, 0);
        for (const QString& o : opcoes)
            QVERIFY2(r.out.contains(o), qPrintable(o + " in\n" + r.out));
    }

    void provisionsAShop() {
        const QString estacao = dir.filePath(QStringLiteral("loja7.ini"));
        Run r = admin({"empresa", "criar", "--codigo", "7", "--cnpj", "11.444.777/0001-61",
                       "--razao", "LOJA DO TESTE LTDA", "--endereco", "RUA B", "--numero", "9",
                       "--workstation", estacao});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // The workstation file: the company's own account, its keys and the workstation's
        // identity (the installation's salt no longer), owner only.
        const QFileDevice::Permissions outros =
            QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        QVERIFY(QFile::permissions(estacao) & QFileDevice::ReadOwner);
        QCOMPARE(QFile::permissions(estacao) & outros, QFileDevice::Permissions{});
        const AppConfig loja = AppConfig::load(estacao);
        QCOMPARE(loja.empresa.codigo, 7);
        QCOMPARE(loja.empresa.cnpj, QStringLiteral("11.444.777/0001-61"));
        QVERIFY(loja.seguranca.sal.isEmpty());
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(loja.seguranca.estacao).hasMatch());
        QCOMPARE(TestDatabase::instance()
                     .adminValue(QStringLiteral("SELECT CodEmpresa FROM estacao WHERE Chave = "
                                                "LOWER(SHA2('%1', 256))")
                                     .arg(loja.seguranca.estacao))
                     .toInt(),
                 7);
        QVERIFY(loja.banco.usuario != TestDatabase::instance().app().user);
        QVERIFY(loja.banco.senha.size() >= 32);
        r = admin({"empresa", "criar", "--codigo", "7", "--cnpj", "11.444.777/0001-61", "--razao",
                   "DE NOVO"});
        QCOMPARE(r.code, 1); // the server refuses a second company 7, and says why
        QVERIFY(!r.err.trimmed().isEmpty());

        r = admin({"caixa", "criar", "--empresa", "7", "--nome", "CAIXA 07"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const int caixa = r.out.toInt();
        QVERIFY(caixa > 0);

        // The password comes on stdin and is stored in its salted form; the server compares.
        r = admin({"usuario", "criar", "--empresa", "7", "--nome", "ANA", "--caixa", "--caixa-id",
                   QString::number(caixa)},
                  "senha com espaço e ç\n");
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(r.out.toInt() > 0);
        Connection app(ConnectionSettings::fromConfig(loja));
        app.open();
        Call login(app, QStringLiteral("call Sp_ConsultaLogin(:Nome,:Senha,:CodEmpresa,:CodCnpj)"));
        login.setString("Nome", "ANA").setString("Senha", QStringLiteral("senha com espaço e ç"));
        login.setInt("CodEmpresa", 7).setString("CodCnpj", "11444777000161");
        ResultSet rs;
        login.openInto(rs);
        QCOMPARE(rs.rowCount(), 1);
        QVERIFY(!rs.hasColumn("Senha"));
        QCOMPARE(rs.field("NomeCaixa").asString(), QStringLiteral("CAIXA 07"));

        r = admin({"usuario", "criar", "--empresa", "7", "--nome", "SEMSENHA", "--gerente"}, "");
        QCOMPARE(r.code, 2);

        // A product with its unit, then a box of 12 of the same product; amounts with a comma.
        r = admin({"produto", "criar", "--empresa", "7", "--descricao", "AGUA 500ML", "--custo",
                   "1,00", "--margem", "50", "--codigo-barras", "7894900011517"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QString produto = r.out;
        r = admin({"produto", "criar", "--empresa", "7", "--descricao", "AGUA 500ML", "--custo",
                   "1.00", "--margem", "50", "--codigo-barras", "17894900011514", "--unidade", "CX",
                   "--fator", "12", "--desconto", "10"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.out, produto);
        Call preco(
            app, QStringLiteral("Call SP_ConsultaProdutoVenda (:Codbarras, :CodEmpresa,:CodCnpj)"));
        preco.setString("Codbarras", "17894900011514")
            .setInt("CodEmpresa", 7)
            .setString("CodCnpj", "11444777000161");
        preco.openInto(rs);
        QCOMPARE(rs.field("fator_conversao").asInteger(), 12);
        QCOMPARE(rs.field("Valor").asCurrency(), Currency::fromRaw(13500)); // 1,50 less 10 %
        r = admin({"produto", "criar", "--empresa", "7", "--descricao", "OUTRO", "--custo", "1",
                   "--margem", "1", "--codigo-barras", "7894900011517"});
        QCOMPARE(r.code, 1); // the barcode is taken in this company

        // A product sold by weight through scale labels alone: no packaging of its own; the
        // label layout "2", 5-digit code, weight in grams.
        r = admin({"etiqueta", "definir", "--empresa", "7", "--prefixo", "2", "--digitos", "5",
                   "--valor", "peso"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        r = admin({"produto", "criar", "--empresa", "7", "--descricao", "QUEIJO KG", "--custo",
                   "40", "--margem", "0", "--codigo-balanca", "25", "--unidade", "KG"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QString queijo = r.out;
        preco.setString("Codbarras", "2000250005006"); // 00025, 500 g
        preco.openInto(rs);
        QCOMPARE(rs.field("Codigo").asString(), queijo);
        QCOMPARE(rs.field("TotalEtiqueta").asCurrency(), Currency::fromRaw(200000));
        // the scale code is the company's: taken, and nothing is created
        r = admin({"produto", "criar", "--empresa", "7", "--descricao", "OUTRO KG", "--custo", "1",
                   "--margem", "1", "--codigo-balanca", "25", "--unidade", "KG"});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("QUEIJO KG")), qPrintable(r.err));
        QCOMPARE(TestDatabase::instance()
                     .adminValue(QStringLiteral("SELECT COUNT(*) FROM produto WHERE Descricao = 'OUTRO KG'"))
                     .toInt(),
                 0);
        r = admin({"etiqueta", "definir", "--empresa", "7", "--prefixo", "2", "--digitos", "3",
                   "--valor", "PESO"});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("4, 5 ou 6")), qPrintable(r.err));

        // The shop's Pix key: read by its form and stored as the code carries it; removed again.
        r = admin({"pix", "definir", "--empresa", "7", "--chave", "+55 (84) 99876-5432", "--nome",
                   "LOJA DO TESTE", "--cidade", "NATAL"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.out, QStringLiteral("Telefone +5584998765432"));
        QCOMPARE(TestDatabase::instance()
                     .adminValue(QStringLiteral("SELECT CONCAT_WS('|', TipoChave, Chave, Nome, Cidade) "
                                                "FROM empresa_pix WHERE CodEmpresa = 7"))
                     .toString(),
                 QStringLiteral("TELEFONE|+5584998765432|LOJA DO TESTE|NATAL"));
        QCOMPARE(admin({"pix", "definir", "--empresa", "99", "--chave", "loja@x.com", "--nome", "L",
                        "--cidade", "C"})
                     .code,
                 1); // no such company
        r = admin({"pix", "remover", "--empresa", "7"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(TestDatabase::instance()
                     .adminValue(QStringLiteral("SELECT COUNT(*) FROM empresa_pix WHERE CodEmpresa = 7"))
                     .toInt(),
                 0);

        // A renewed account: the old password no longer opens, the new file does.
        r = admin({"empresa", "conta", "--codigo", "7", "--workstation", estacao});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const AppConfig nova = AppConfig::load(estacao);
        QCOMPARE(nova.banco.usuario, loja.banco.usuario);
        QVERIFY(nova.banco.senha != loja.banco.senha);
        Connection velha(ConnectionSettings::fromConfig(loja));
        QVERIFY_THROWS_EXCEPTION(DbError, velha.open());
        Connection renovada(ConnectionSettings::fromConfig(nova));
        renovada.open();
        QCOMPARE(admin({"empresa", "conta", "--codigo", "99", "--workstation", estacao}).code, 1);
    }

    // A create whose answer is lost is never sent again on the new connection: it may have run.
    // The tool says so and stops; the record exists once.
    void lostAnswerIsNotResent() {
        TestDatabase& db = TestDatabase::instance();
        db.createCompany(8, QStringLiteral("11.222.333/0001-81"), QStringLiteral("LOJA OITO"));
        const int usuario = db.createUser(8, QStringLiteral("BETO"), QStringLiteral("b"), false, 0);
        ProxyFalhas proxy(db.admin().port);
        const ConnectionSettings a = db.admin();
        const QString viaProxy = dir.filePath(QStringLiteral("proxy.ini"));
        QFile f(viaProxy);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[Banco]\nServidor=127.0.0.1\nPorta=%1\nSocket=\nBase=%2\n"
                               "Usuario=%3\nSenha=%4\n")
                    .arg(proxy.porta())
                    .arg(a.database, a.user, a.password)
                    .toUtf8());
        f.close();

        proxy.armar("adm_CriarVendedor", ProxyFalhas::Corte::SemResposta, [] {});
        const ExecucaoAdmin r = rodarAdmin(QStringLiteral(TILVAR_ADMIN_BIN), viaProxy,
                                           {"vendedor", "criar", "--empresa", "8", "--nome",
                                            "BETO VENDAS", "--usuario-id", QString::number(usuario)});
        QVERIFY(proxy.disparado());
        QVERIFY2(r.codigo == 1, qPrintable(r.saida + u'\n' + r.erros));
        QVERIFY2(r.erros.contains(QStringLiteral("não foi enviada de novo")), qPrintable(r.erros));
        QCOMPARE(db.adminValue(QStringLiteral("SELECT COUNT(*) FROM vendedor WHERE CodEmpresa = 8 "
                                              "AND Nome = 'BETO VENDAS'"))
                     .toInt(),
                 1);
    }

    // NFC-e: the company's fiscal data (an empty --csc keeps the stored one), turned on only once
    // defined, off again; a product's fiscal codes checked as it is created, all or nothing.
    void fiscal() {
        TestDatabase& db = TestDatabase::instance();
        db.createCompany(31, QStringLiteral("45.723.174/0001-10"), QStringLiteral("LOJA FISCAL LTDA"));
        auto valor = [&](const QString& sql) { return db.adminValue(sql).toString(); };
        Run r = admin({"fiscal", "ativar", "--empresa", "31"});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("Defina os dados fiscais")), qPrintable(r.err));
        const QStringList definir{"fiscal", "definir", "--empresa", "31", "--uf", "SP",
                                  "--municipio", "3550308", "--cidade", "SAO PAULO", "--bairro",
                                  "CENTRO", "--cep", "01001-000", "--ie", "111.222.333.444",
                                  "--crt", "1", "--ambiente", "2", "--csc-id", "1"};
        r = admin(definir + QStringList{"--csc", "TILVAR0TESTE0CSC0123456789ABCDEF"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(!r.out.contains(QStringLiteral("TILVAR0TESTE")) && !r.err.contains(QStringLiteral("TILVAR0TESTE")));
        QCOMPARE(valor(QStringLiteral("SELECT CONCAT(UF, Cep, IE, CRT, Ambiente, Ativo) FROM empresa_fiscal "
                                      "WHERE CodEmpresa = 31")),
                 QStringLiteral("SP0100100011122233344412") + QStringLiteral("0"));
        QStringList semCsc = definir;
        semCsc[semCsc.indexOf(QStringLiteral("--crt")) + 1] = QStringLiteral("3");
        r = admin(semCsc + QStringList{"--csc", ""});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(valor(QStringLiteral("SELECT CONCAT(CRT, Csc) FROM empresa_fiscal WHERE CodEmpresa = 31")),
                 QStringLiteral("3TILVAR0TESTE0CSC0123456789ABCDEF"));
        r = admin(definir + QStringList{"--csc", "CURTO"});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("O CSC tem de 16 a 36 letras e dígitos.")), qPrintable(r.err));
        QCOMPARE(admin({"fiscal", "ativar", "--empresa", "31"}).code, 0);
        QCOMPARE(valor(QStringLiteral("SELECT CAST(Ativo AS CHAR) FROM empresa_fiscal WHERE CodEmpresa = 31")), QStringLiteral("1"));
        QCOMPARE(admin({"fiscal", "desativar", "--empresa", "31"}).code, 0);
        QCOMPARE(valor(QStringLiteral("SELECT CAST(Ativo AS CHAR) FROM empresa_fiscal WHERE CodEmpresa = 31")), QStringLiteral("0"));

        const QStringList produto{"produto", "criar", "--empresa", "31", "--descricao", "PAO DE QUEIJO",
                                  "--custo", "1", "--margem", "10", "--codigo-barras", "7891000100103",
                                  "--cfop", "5102", "--csosn", "102", "--origem", "2"};
        r = admin(produto + QStringList{"--ncm", "1905209"});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("O NCM deve ter 8 dígitos.")), qPrintable(r.err));
        QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM produto WHERE CodEmpresa = 31")), QStringLiteral("0"));
        r = admin(produto + QStringList{"--ncm", "19052090", "--cest", "1700100"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(valor(QStringLiteral("SELECT CONCAT(ncm, cfop, csosn, CEST, Origem) FROM produto WHERE "
                                      "Codigo = %1").arg(r.out)),
                 QStringLiteral("1905209051021021700100") + QStringLiteral("2"));
    }

    // "--csc -" reads the CSC from standard input (it never appears on the command line); the CSC
    // on the command line still works, with a warning that others can see it.
    void cscPelaEntradaPadrao() {
        TestDatabase& db = TestDatabase::instance();
        db.createCompany(32, QStringLiteral("11.222.333/0002-62"), QStringLiteral("LOJA CSC LTDA"));
        const QStringList definir{"fiscal", "definir", "--empresa", "32", "--uf", "SP",
                                  "--municipio", "3550308", "--cidade", "SAO PAULO", "--bairro",
                                  "CENTRO", "--cep", "01001-000", "--ie", "111.222.333.444",
                                  "--crt", "1", "--ambiente", "2", "--csc-id", "1"};
        const auto csc = [&] {
            return db.adminValue(QStringLiteral("SELECT Csc FROM empresa_fiscal WHERE CodEmpresa = 32"))
                .toString();
        };
        Run r = admin(definir + QStringList{"--csc", "-"}, "CSC0PELA0ENTRADA0123456789\n");
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(csc(), QStringLiteral("CSC0PELA0ENTRADA0123456789"));
        QVERIFY2(!r.err.contains(QStringLiteral("aviso")), qPrintable(r.err));
        QVERIFY(!r.out.contains(QStringLiteral("CSC0PELA")) && !r.err.contains(QStringLiteral("CSC0PELA")));
        r = admin(definir + QStringList{"--csc", "-"}, "\n");
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(QStringLiteral("informe o CSC pela entrada padrão")), qPrintable(r.err));
        QCOMPARE(csc(), QStringLiteral("CSC0PELA0ENTRADA0123456789"));
        r = admin(definir + QStringList{"--csc", "CSC0NA0LINHA0DE0COMANDO0123"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("visível a outros usuários desta máquina")) &&
                     r.err.contains(QStringLiteral("--csc -")),
                 qPrintable(r.err));
        QVERIFY(!r.err.contains(QStringLiteral("CSC0NA0LINHA")));
        QCOMPARE(csc(), QStringLiteral("CSC0NA0LINHA0DE0COMANDO0123"));
    }

    // Each workstation gets an identity of its own ("estacao criar" on a copy of the first file,
    // nothing else of it changed); failed logins count per workstation, and "usuario
    // desbloquear" lifts a name's wait.
    void estacoesEDesbloqueio() {
        TestDatabase& db = TestDatabase::instance();
        const QString primeira = dir.filePath(QStringLiteral("loja33.ini"));
        Run r = admin({"empresa", "criar", "--codigo", "33", "--cnpj", "33.998.877/0001-72",
                       "--razao", "LOJA ESTACOES LTDA", "--workstation", primeira});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        r = admin({"usuario", "criar", "--empresa", "33", "--nome", "CHEFE", "--gerente"}, "chefe-1\n");
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QString segunda = dir.filePath(QStringLiteral("caixa33.ini"));
        QVERIFY(QFile::copy(primeira, segunda));
        r = admin({"estacao", "criar", "--empresa", "33", "--workstation", segunda});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(r.out.isEmpty()); // the identity goes into the file only
        const AppConfig um = AppConfig::load(primeira), dois = AppConfig::load(segunda);
        QVERIFY(!dois.seguranca.estacao.isEmpty() && dois.seguranca.estacao != um.seguranca.estacao);
        QCOMPARE(dois.banco.senha, um.banco.senha);
        QCOMPARE(dois.banco.usuario, um.banco.usuario);
        QCOMPARE(dois.empresa.cnpj, um.empresa.cnpj);
        QCOMPARE(QFile::permissions(segunda) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions{});
        // Not the company's file, or no file: refused.
        QCOMPARE(admin({"estacao", "criar", "--empresa", "7", "--workstation", segunda}).code, 1);
        QCOMPARE(AppConfig::load(segunda).seguranca.estacao, dois.seguranca.estacao);
        QCOMPARE(admin({"estacao", "criar", "--empresa", "33", "--workstation",
                        dir.filePath(QStringLiteral("nenhum.ini"))})
                     .code,
                 2);

        const auto tentar = [&](const AppConfig& estacao, const QString& senha) {
            Connection c(ConnectionSettings::fromConfig(estacao));
            c.open();
            try {
                return autenticacao::entrar(c, QStringLiteral("CHEFE"), senha, 33,
                                            QStringLiteral("33.998.877/0001-72"))
                               .rows.isEmpty()
                           ? QStringLiteral("inv")
                           : QStringLiteral("ok");
            } catch (const DbError& e) {
                return e.message().startsWith(QStringLiteral("Muitas")) ? QStringLiteral("esp")
                                                                         : e.message();
            }
        };
        for (int i = 0; i < 6; ++i)
            tentar(dois, QStringLiteral("errada")); // each on a new connection
        QCOMPARE(tentar(dois, QStringLiteral("chefe-1")), QStringLiteral("esp"));
        QCOMPARE(tentar(um, QStringLiteral("chefe-1")), QStringLiteral("ok"));
        r = admin({"usuario", "desbloquear", "--empresa", "33", "--nome", "CHEFE"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(tentar(dois, QStringLiteral("chefe-1")), QStringLiteral("ok"));
        QCOMPARE(db.adminValue(QStringLiteral("SELECT COUNT(*) FROM login_tentativa WHERE CodEmpresa = 33 "
                                              "AND Evento = 'LIBERADO' AND Nome = 'CHEFE'"))
                     .toInt(),
                 1);
    }
};

QTEST_MAIN(TestAdmin)
#include "test_admin.moc"
