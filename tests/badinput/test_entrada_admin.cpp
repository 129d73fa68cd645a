// Bad input in tilvar-admin's options: each row runs the tool as a technician would. A refusal
// is a Portuguese message on stderr, an exit code other than 0 and nothing stored; what is
// accepted is stored exactly as given.
#include "badinput/Entrada.h"
#include "support/FerramentaAdmin.h"
#include "support/TestDatabase.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace entrada;

namespace {
// What the shop's tables hold, in one text: equal before and after means nothing was stored.
QString contagens() {
    return lerTexto(QStringLiteral(
        "SELECT CONCAT_WS('|', (SELECT COUNT(*) FROM empresa), (SELECT COUNT(*) FROM caixa), "
        "(SELECT COUNT(*) FROM usuario), (SELECT COUNT(*) FROM vendedor), "
        "(SELECT COUNT(*) FROM produto), (SELECT COUNT(*) FROM embalagem))"));
}
} // namespace

class TestEntradaAdmin : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString config;
    int usuario = 0;

    ExecucaoAdmin admin(const QStringList& args, const QByteArray& entrada = {}) {
        return rodarAdmin(QStringLiteral(TILVAR_ADMIN_BIN), config, args, entrada);
    }

private slots:
    void initTestCase() {
        config = configAdmin(dir.path());
        QVERIFY(!config.isEmpty());
        ExecucaoAdmin r = admin({"empresa", "criar", "--codigo", "7", "--cnpj", "11.444.777/0001-61",
                            "--razao", "LOJA SETE"});
        QVERIFY2(r.codigo == 0, qPrintable(r.erros));
        r = admin({"usuario", "criar", "--empresa", "7", "--nome", "DONO", "--gerente"}, "x\n");
        QVERIFY2(r.codigo == 0, qPrintable(r.erros));
        usuario = r.saida.toInt();
    }

    void opcoes_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("senha");    // stdin
        QTest::addColumn<QString>("mensagem"); // on stderr; empty: accepted
        QTest::addColumn<QString>("leitura");  // SQL reading back what was stored ("%1": the key)
        QTest::addColumn<QString>("guardado");
        const QString inteiro = QStringLiteral("deve ser um número inteiro");
        const QString valor = QStringLiteral("deve ser um valor como 2,50");
        const QString controle = QStringLiteral("caracteres de controle");
        const QString aspas = QStringLiteral("'; DROP TABLE x; -- \" \\ \\'");
        const QString longo(10000, QLatin1Char('A'));
        const QStringList empresa{"empresa", "criar", "--cnpj", "11.444.777/0001-61"};
        auto recusa = [&](const char* nome, const QStringList& args, const QString& mensagem,
                          const QString& senha = {}) {
            QTest::newRow(nome) << args << senha << mensagem << QString() << QString();
        };
        recusa("codigo texto", empresa + QStringList{"--codigo", "abc", "--razao", "X"}, inteiro);
        recusa("codigo negativo", empresa + QStringList{"--codigo", "-5", "--razao", "X"}, inteiro);
        recusa("codigo vinte noves",
               empresa + QStringList{"--codigo", "99999999999999999999", "--razao", "X"}, inteiro);
        recusa("codigo 1e30", empresa + QStringList{"--codigo", "1e30", "--razao", "X"}, inteiro);
        recusa("codigo sem valor", empresa + QStringList{"--razao", "X", "--codigo"},
               QStringLiteral("falta o valor de --codigo"));
        recusa("razao vazia", empresa + QStringList{"--codigo", "8", "--razao", ""},
               QStringLiteral("não pode ser vazia"));
        recusa("razao de 10000", empresa + QStringList{"--codigo", "8", "--razao", longo},
               QStringLiteral("--razao tem 10000 caracteres; o máximo é 150"));
        recusa("razao com tabulacao", empresa + QStringList{"--codigo", "8", "--razao", "A\tB"},
               controle);
        recusa("razao com escape", empresa + QStringList{"--codigo", "8", "--razao", "A\x1b" "B"},
               controle);
        recusa("cnpj longo",
               QStringList{"empresa", "criar", "--codigo", "8", "--razao", "X", "--cnpj", longo},
               QStringLiteral("o máximo é 18"));
        QTest::newRow("razao com aspas")
            << empresa + QStringList{"--codigo", "8", "--razao", aspas} << QString() << QString()
            << QStringLiteral("SELECT RazaoSocial FROM empresa WHERE CodigoEmpresa = %1") << aspas;
        QTest::newRow("razao emoji")
            << empresa + QStringList{"--codigo", "9", "--razao", "LOJA 🍌", "--endereco", "RUA 🍌"}
            << QString() << QString()
            << QStringLiteral("SELECT CONCAT(RazaoSocial, '|', Endereco) FROM empresa WHERE "
                              "CodigoEmpresa = %1")
            << QStringLiteral("LOJA 🍌|RUA 🍌");

        const QStringList caixa{"caixa", "criar", "--empresa", "7"};
        recusa("caixa empresa texto",
               QStringList{"caixa", "criar", "--empresa", "sete", "--nome", "C"}, inteiro);
        recusa("caixa nome de 10000", caixa + QStringList{"--nome", longo},
               QStringLiteral("o máximo é 100"));
        recusa("caixa nome com quebra", caixa + QStringList{"--nome", "A\nB"}, controle);
        QTest::newRow("caixa nome de 100")
            << caixa + QStringList{"--nome", QString(100, QLatin1Char('C'))} << QString()
            << QString() << QStringLiteral("SELECT NomeCaixa FROM caixa WHERE CaixaID = %1")
            << QString(100, QLatin1Char('C'));
        QTest::newRow("caixa nome com aspas")
            << caixa + QStringList{"--nome", aspas, "--local", "🍌"} << QString() << QString()
            << QStringLiteral("SELECT CONCAT(NomeCaixa, '|', Localizacao) FROM caixa WHERE "
                              "CaixaID = %1")
            << aspas + QStringLiteral("|🍌");

        const QStringList usuarioCx{"usuario", "criar", "--empresa", "7", "--gerente"};
        recusa("senha de 10000", usuarioCx + QStringList{"--nome", "LONGA"},
               QStringLiteral("a senha tem 10000 caracteres"), longo);
        recusa("usuario com SOH", usuarioCx + QStringList{"--nome", "A\x01" "B"}, controle, "x");
        QTest::newRow("usuario emoji")
            << usuarioCx + QStringList{"--nome", "JOÃO 🍌"} << QStringLiteral("sênha 🍌")
            << QString() << QStringLiteral("SELECT Nome FROM usuario WHERE Codigo = %1")
            << QStringLiteral("JOÃO 🍌");

        recusa("vendedor usuario negativo",
               QStringList{"vendedor", "criar", "--empresa", "7", "--nome", "V", "--usuario-id",
                           "-1"},
               inteiro);

        const QStringList produto{"produto", "criar", "--empresa", "7", "--margem", "10"};
        auto comBarras = [&](const QString& barras) {
            return produto + QStringList{"--descricao", "P", "--custo", "1", "--codigo-barras",
                                         barras};
        };
        recusa("custo 1e30",
               produto + QStringList{"--descricao", "P", "--custo", "1e30", "--codigo-barras",
                                     "1"},
               valor);
        recusa("custo vinte noves",
               produto + QStringList{"--descricao", "P", "--custo", "99999999999999999999",
                                     "--codigo-barras", "1"},
               valor);
        recusa("custo negativo",
               produto + QStringList{"--descricao", "P", "--custo", "-1", "--codigo-barras", "1"},
               valor);
        recusa("custo emoji",
               produto + QStringList{"--descricao", "P", "--custo", "🍌", "--codigo-barras", "1"},
               valor);
        recusa("barras de 200", comBarras(QString(200, QLatin1Char('7'))),
               QStringLiteral("o máximo é 50"));
        recusa("barras com escape", comBarras(QStringLiteral("789\x1b")), controle);
        recusa("fator texto", comBarras(QStringLiteral("7891")) + QStringList{"--fator", "doze"},
               inteiro);
        recusa("unidade longa", comBarras(QStringLiteral("7891")) + QStringList{"--unidade", longo},
               QStringLiteral("o máximo é 10"));
        // IBS/CBS: the rates and a product's pair (the product is not stored either).
        const QStringList tributos{"tributos", "definir", "--ibs-uf", "0,1", "--ibs-mun", "0"};
        recusa("tributos ano texto", tributos + QStringList{"--ano", "dois mil", "--cbs", "0,9"}, inteiro);
        recusa("tributos ano 1999", tributos + QStringList{"--ano", "1999", "--cbs", "0,9"},
               QStringLiteral("Ano inválido"));
        recusa("tributos cbs negativa", tributos + QStringList{"--ano", "2030", "--cbs", "-0,9"}, valor);
        recusa("tributos cbs 1e30", tributos + QStringList{"--ano", "2030", "--cbs", "1e30"}, valor);
        recusa("tributos cbs enorme",
               tributos + QStringList{"--ano", "2030", "--cbs", "99999999999999"},
               QStringLiteral("entre 0 e 100"));
        recusa("cst ibscbs com aspas",
               comBarras(QStringLiteral("7891")) + QStringList{"--cst-ibscbs", "'; --"},
               QStringLiteral("3 dígitos"));
        recusa("cst ibscbs longo",
               comBarras(QStringLiteral("7891")) + QStringList{"--cst-ibscbs", aspas},
               QStringLiteral("o máximo é 10"));
        recusa("cclasstrib emoji",
               comBarras(QStringLiteral("7891")) + QStringList{"--cclasstrib", QStringLiteral("00000🍌")},
               QStringLiteral("6 dígitos"));
        QTest::newRow("descricao com aspas e emoji")
            << produto + QStringList{"--descricao", aspas + QStringLiteral(" 🍌"), "--custo", "2,5",
                                     "--codigo-barras", "7891234567895"}
            << QString() << QString()
            << QStringLiteral("SELECT CONCAT(Descricao, '|', Custo) FROM produto WHERE Codigo = %1")
            << aspas + QStringLiteral(" 🍌|2.5");
    }
    void opcoes() {
        QFETCH(QStringList, args);
        QFETCH(QString, senha);
        QFETCH(QString, mensagem);
        QFETCH(QString, leitura);
        QFETCH(QString, guardado);
        const QString antes = contagens();
        const ExecucaoAdmin r = admin(args, senha.isEmpty() ? QByteArray() : (senha + "\n").toUtf8());
        if (mensagem.isEmpty()) {
            QVERIFY2(r.codigo == 0, qPrintable(r.erros));
            QCOMPARE(lerTexto(leitura.arg(r.saida.toInt())), guardado);
            return;
        }
        QVERIFY2(r.codigo != 0, qPrintable(r.saida));
        QVERIFY2(r.erros.contains(mensagem), qPrintable(r.erros.left(400)));
        QVERIFY(r.saida.isEmpty());
        QCOMPARE(contagens(), antes);
    }
};

QTEST_MAIN(TestEntradaAdmin)
#include "test_entrada_admin.moc"
