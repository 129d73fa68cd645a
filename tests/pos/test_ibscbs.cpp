// IBS/CBS with the server: `fiscal definir --ibscbs` as a table of regimes and days; a till's
// sale whose note carries the group and is authorised by the stand-in (which applies the group's
// rules), printed with its IBS and CBS; the rates of the note's issue year (the installation's,
// a company's own, none); a register and a sale start refused in a year without rates; products
// whose CST/cClassTrib an NFC-e cannot carry refused when saved (admin tool and product window);
// the manager's December warning.
#include "catalogue/UProduto.h"
#include "controllers/UCaixaController.h"
#include "controllers/UIbsCbsController.h"
#include "data/Call.h"
#include "data/DataModule.h"
#include "data/DbError.h"
#include "fiscal/EsquemaXml.h"
#include "fiscal/MontadorNFCe.h"
#include "models/U_NFCeModel.h"
#include "platform/AppConfig.h"
#include "platform/PosPrinterDecoder.h"
#include "platform/ScriptedDialogs.h"
#include "pos/UPedido.h"
#include "registries/UAliquotasIbsCbs.h"
#include "support/FerramentaAdmin.h"
#include "support/LojaFiscal.h"
#include "support/StandardShop.h"
#include "support/TestDatabase.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString valor(const QString& sql) {
    return LojaFiscal::valor(sql);
}

} // namespace

class TestIbsCbsCaixa : public QObject {
    Q_OBJECT
    std::unique_ptr<TDM> dm;
    ScriptedDialogs dlg;
    LojaFiscal loja;
    QTemporaryDir dir;
    QString config, captura;
    int notaVendida = 0;

    // TILVAR_GUARDAR_RELATORIOS keeps what the user would see (the DANFE's text, the window).
    static void guardar(const QString& nome, const QByteArray& bytes, QWidget* janela = nullptr) {
        const QString pasta = qEnvironmentVariable("TILVAR_GUARDAR_RELATORIOS");
        if (pasta.isEmpty())
            return;
        QDir().mkpath(pasta);
        const QString arquivo = QDir(pasta).filePath(nome);
        if (janela) {
            janela->grab().save(arquivo);
        } else {
            QFile f(arquivo);
            if (f.open(QIODevice::WriteOnly))
                f.write(bytes);
        }
        std::printf("kept %s\n", qPrintable(arquivo));
    }

    ExecucaoAdmin admin(const QStringList& args) {
        return rodarAdmin(QStringLiteral(TILVAR_ADMIN_BIN), config, args);
    }

    ExecucaoAdmin fiscal(int crt, const QString& modo) {
        return admin({"fiscal", "definir", "--empresa", QString::number(StandardShop::instance().empresa),
                      "--uf", "SP", "--municipio", "3550308", "--cidade", "SAO PAULO", "--bairro",
                      "CENTRO", "--cep", "01001-000", "--ie", "111222333444", "--crt",
                      QString::number(crt), "--ambiente", "2", "--csc-id", "1", "--csc", "",
                      "--ibscbs", modo});
    }

private slots:
    void initTestCase() {
        const StandardShop& shop = StandardShop::instance();
        dm = shop.makeDataModule();
        QString erro;
        QVERIFY2(loja.preparar(10, &erro), qPrintable(erro));
        config = configAdmin(dir.path());
        QVERIFY(!config.isEmpty());
        const ExecucaoAdmin r = fiscal(1, QStringLiteral("sim"));
        QVERIFY2(r.codigo == 0, qPrintable(r.erros));
        QVERIFY(shop.abrirCaixaDoOperador(*dm));
        captura = dir.filePath(QStringLiteral("impressora.bin"));
        appConfig().impressora.porta = QStringLiteral("file:") + captura;
    }

    void init() { dlg.clear(); }

    // Which notes carry the group: the switch, the regime and the day.
    void modo_data() {
        QTest::addColumn<QString>("modo");
        QTest::addColumn<int>("crt");
        QTest::addColumn<QString>("dia");
        QTest::addColumn<int>("exigido");
        QTest::newRow("auto, Simples, 2026") << "auto" << 1 << "2026-12-14" << 0;
        QTest::newRow("auto, Simples, the day before") << "auto" << 1 << "2027-01-03" << 0;
        QTest::newRow("auto, Simples, from 04/01/2027") << "auto" << 1 << "2027-01-04" << 1;
        QTest::newRow("auto, over the sub-limit, 2026") << "auto" << 2 << "2026-06-01" << 0;
        QTest::newRow("auto, MEI, 2027") << "auto" << 4 << "2027-03-01" << 1;
        QTest::newRow("auto, regime normal, 2026") << "auto" << 3 << "2026-01-01" << 1;
        QTest::newRow("sim, Simples, 2026") << "sim" << 1 << "2026-12-14" << 1;
        QTest::newRow("nao, regime normal, 2026") << "nao" << 3 << "2026-12-14" << 0;
        QTest::newRow("nao, Simples, 2027") << "nao" << 1 << "2027-06-01" << 0;
    }

    void modo() {
        QFETCH(QString, modo);
        QFETCH(int, crt);
        QFETCH(QString, dia);
        QFETCH(int, exigido);
        const ExecucaoAdmin r = fiscal(crt, modo);
        QVERIFY2(r.codigo == 0, qPrintable(r.erros));
        QCOMPARE(valor(QStringLiteral("SELECT fn_IbsCbsEmpresa(%1, '%2')")
                           .arg(StandardShop::instance().empresa)
                           .arg(dia))
                     .toInt(),
                 exigido);
    }

    void modoInvalido() {
        const ExecucaoAdmin r = fiscal(1, QStringLiteral("talvez"));
        QCOMPARE(r.codigo, 2);
        QVERIFY2(r.erros.contains(QStringLiteral("--ibscbs")), qPrintable(r.erros));
        QVERIFY2(fiscal(1, QStringLiteral("sim")).codigo == 0, "back to sim");
    }

    // A Simples shop turned on (`sim`): the till's note carries the group, the stand-in applies
    // its rules and authorises it, and the DANFE prints IBS and CBS.
    void vendaComGrupo() {
        QVERIFY2(fiscal(1, QStringLiteral("sim")).codigo == 0, "sim");
        QFile::remove(captura);
        StandardShop::instance().loginAsCashier(*dm);
        auto* frm = new TFrmPedido;
        FrmPedido = frm;
        frm->show();
        const int pedido = venderNoCaixa(frm, dlg, {LojaFiscal::kBiscoito, LojaFiscal::kSuco,
                                                    LojaFiscal::kSuco},
                                         {QStringLiteral("F5")});
        delete frm;
        FrmPedido = nullptr;
        QVERIFY2(pedido > 0, qPrintable(dlg.describe()));
        QVERIFY2(loja.sefaz->erros().isEmpty(), qPrintable(loja.sefaz->erros().join('\n')));
        const QString onde = QStringLiteral(" FROM nfce WHERE CodPedido = %1").arg(pedido);
        QCOMPARE(valor(QStringLiteral("SELECT Estatus") + onde), QStringLiteral("autorizada"));
        notaVendida = valor(QStringLiteral("SELECT NotaID") + onde).toInt();
        const QByteArray xml = valor(QStringLiteral("SELECT Xml") + onde).toUtf8();
        const QStringList erros =
            nfce::validarEsquema(xml, loja.esquemas + QStringLiteral("/procNFe_v4.00.xsd"));
        QVERIFY2(erros.isEmpty(), qPrintable(erros.join('\n')));
        // 4,00 + 2 x 6,50 = 17,00: CBS 0,9 % per item 0,04 + 0,06 + 0,06 (to the cent each),
        // IBS-UF 0,1 % 0,00 + 0,01 + 0,01.
        QVERIFY2(xml.contains("<CST>000</CST><cClassTrib>000001</cClassTrib><gIBSCBS><vBC>4.00</vBC>"),
                 xml.constData());
        QVERIFY(xml.contains("<vBCIBSCBS>17.00</vBCIBSCBS>"));
        QVERIFY(xml.contains("<vIBSUF>0.02</vIBSUF></gIBSUF>"));
        QVERIFY(xml.contains("<vCBS>0.16</vCBS><vCredPres>"));
        QVERIFY(xml.contains("<vNFTot>17.00</vNFTot>"));
        QFile f(captura);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<DecodedPrint> docs = PosPrinterDecoder::decodeDocuments(f.readAll());
        QCOMPARE(docs.size(), 1);
        const QStringList linhas = docs.first().lines;
        guardar(QStringLiteral("danfe-ibscbs.txt"), linhas.join('\n').toUtf8());
        const auto linha = [&](const QString& inicio) {
            for (const QString& l : linhas)
                if (l.startsWith(inicio))
                    return l.simplified();
            return QString();
        };
        QCOMPARE(linha(QStringLiteral("IBS R$")), QStringLiteral("IBS R$ 0,02"));
        QCOMPARE(linha(QStringLiteral("CBS R$")), QStringLiteral("CBS R$ 0,16"));
    }

    // The manager's window: the years with their rates and who set them, a year of the company's
    // own stored, all-zero refused; every field named by its label.
    void janelaAliquotas() {
        StandardShop::instance().loginAsManager(*dm);
        TFrmAliquotasIbsCbs w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        for (QLineEdit* e : {w.EdtAno, w.EdtCBS, w.EdtIBSUF, w.EdtIBSMun}) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(e);
            QVERIFY(a && !a->text(QAccessible::Name).isEmpty());
        }
        QCOMPARE(QAccessible::queryAccessibleInterface(w.EdtIBSMun)->text(QAccessible::Name),
                 QStringLiteral("IBS Município %"));
        const auto salvar = [&](const char* cbs, const char* uf, const char* mun) {
            w.EdtAno->setText(QStringLiteral("2029"));
            w.EdtCBS->setText(QString::fromUtf8(cbs));
            w.EdtIBSUF->setText(QString::fromUtf8(uf));
            w.EdtIBSMun->setText(QString::fromUtf8(mun));
            dlg.clear();
            QTest::mouseClick(w.BtnSalvar, Qt::LeftButton);
        };
        salvar("0", "0", "0");
        QCOMPARE(dlg.lastText(), QStringLiteral("Informe ao menos uma alíquota maior que zero."));
        salvar("8,8", "0,1", "0,1");
        QCOMPARE(dlg.lastText(), QStringLiteral("Alíquotas de 2029 gravadas."));
        QCOMPARE(valor(QStringLiteral("SELECT CONCAT(PCBS, '/', PIBSUF, '/', PIBSMun) FROM "
                                      "ibscbs_aliquota WHERE Ano = 2029 AND CodEmpresa = %1")
                           .arg(StandardShop::instance().empresa)),
                 QStringLiteral("8.8000/0.1000/0.1000"));
        const QAbstractItemModel* m = w.GridAliquotas->model();
        bool achou = false;
        for (int r = 0; r < m->rowCount(); ++r)
            achou = achou || (m->index(r, 0).data().toString() == QLatin1String("2029") &&
                              m->index(r, 4).data().toString() == QLatin1String("Empresa"));
        QVERIFY(achou);
        QCOMPARE(w.EdtCBS->text(), QStringLiteral("8,80"));
        guardar(QStringLiteral("aliquotas-ibscbs.png"), QByteArray(), &w);
    }

    // The note takes the rates of its issue year: the installation's, the company's own over
    // them, and none (no note is built with zero rates).
    void aliquotasDoAno() {
        QVERIFY(notaVendida > 0);
        const int empresa = StandardShop::instance().empresa;
        TestDatabase::instance().adminExec(
            QStringLiteral("UPDATE nfce SET DataEmissao = '2027-02-01 10:00:00' WHERE NotaID = %1")
                .arg(notaVendida));
        auto nota = [&] {
            TNFCeModel m;
            m.CodEmpresa = empresa;
            m.CodCnpj = DM->cnpj();
            return m.ConsultaVenda(notaVendida);
        };
        QCOMPARE(admin({"tributos", "definir", "--ano", "2027", "--cbs", "8,8", "--ibs-uf", "0,05",
                        "--ibs-mun", "0,05"})
                     .codigo,
                 0);
        nfce::Nota n = nota();
        QVERIFY(n.ibsCbs);
        QCOMPARE(nfce::decimal(n.pCbs, 4), QStringLiteral("8.8000"));
        QCOMPARE(nfce::decimal(n.pIbsMun, 4), QStringLiteral("0.0500"));
        QCOMPARE(admin({"tributos", "definir", "--empresa", QString::number(empresa), "--ano", "2027",
                        "--cbs", "9", "--ibs-uf", "0,05", "--ibs-mun", "0,05"})
                     .codigo,
                 0);
        QCOMPARE(nfce::decimal(nota().pCbs, 4), QStringLiteral("9.0000"));
        TestDatabase::instance().adminExec(
            QStringLiteral("UPDATE nfce SET DataEmissao = '2028-02-01 10:00:00' WHERE NotaID = %1")
                .arg(notaVendida));
        n = nota();
        QVERIFY(n.ibsCbs);
        QVERIFY_THROWS_EXCEPTION(nfce::XmlError, nfce::montarNFCe(n));
        // All zero is no rate at all: refused.
        const ExecucaoAdmin zero = admin({"tributos", "definir", "--ano", "2028", "--cbs", "0",
                                          "--ibs-uf", "0", "--ibs-mun", "0"});
        QVERIFY(zero.codigo != 0);
        QVERIFY2(zero.erros.contains(QStringLiteral("maior que zero")), qPrintable(zero.erros));
    }

    // Without the current year's rates a register does not open and a sale does not start.
    void semAliquotasNoAno() {
        const StandardShop& shop = StandardShop::instance();
        TestDatabase& db = TestDatabase::instance();
        const int ano = QDate::currentDate().year();
        // The year's rates as they are, given back at the end (as the admin tool takes them).
        const auto taxa = [&](const char* coluna) {
            return valor(QStringLiteral("SELECT REPLACE(CAST(%1 AS CHAR), '.', ',') FROM "
                                        "ibscbs_aliquota WHERE CodEmpresa = 0 AND Ano = %2")
                             .arg(QLatin1String(coluna))
                             .arg(ano));
        };
        const QString cbs = taxa("PCBS"), uf = taxa("PIBSUF"), mun = taxa("PIBSMun");
        QVERIFY(!cbs.isEmpty());
        db.adminExec(QStringLiteral("DELETE FROM ibscbs_aliquota WHERE Ano = %1").arg(ano));
        const int outro = db.createRegister(shop.empresa, QStringLiteral("CAIXA IBS"));
        shop.loginAsManager(*dm);
        auto abrir = [&] {
            Call q(DM->Conn, QStringLiteral("Call SP_AbrirCaixa (:Codigo,:CodFunc,:ValorInicial,"
                                            ":CodEmpresa,:CodCnpj)"));
            q.setInt(QStringLiteral("Codigo"), outro);
            q.setInt(QStringLiteral("CodFunc"), shop.operadorId);
            q.setDouble(QStringLiteral("ValorInicial"), 50);
            q.setInt(QStringLiteral("CodEmpresa"), shop.empresa);
            q.setString(QStringLiteral("CodCnpj"), DM->cnpj());
            q.exec();
        };
        try {
            abrir();
            QFAIL("the register opened without the year's rates");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("Não há alíquotas de IBS/CBS para %1").arg(ano)),
                     qPrintable(e.message()));
        }
        QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM caixa_movimento WHERE CaixaID = %1").arg(outro)),
                 QStringLiteral("0"));
        // The register left open from before: its next sale does not start either.
        shop.loginAsCashier(*dm);
        try {
            Call q(DM->Conn, QStringLiteral("Call SP_InserirPedidoVenda (:Data,:Vendedor,:Cliente,"
                                            ":TotalDesconto,:TotalPedido,:Caixa,:CodEmpresa,:CodCnpj)"));
            q.setInt(QStringLiteral("Caixa"), shop.caixaId);
            q.setInt(QStringLiteral("CodEmpresa"), shop.empresa);
            q.setString(QStringLiteral("CodCnpj"), DM->cnpj());
            q.exec();
            QFAIL("a sale started without the year's rates");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("IBS/CBS")), qPrintable(e.message()));
        }
        // With the rates back, the register opens.
        const ExecucaoAdmin devolvidas = admin({"tributos", "definir", "--ano", QString::number(ano),
                                                "--cbs", cbs, "--ibs-uf", uf, "--ibs-mun", mun});
        QVERIFY2(devolvidas.codigo == 0, qPrintable(devolvidas.erros));
        shop.loginAsManager(*dm);
        abrir();
        QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM caixa_movimento WHERE CaixaID = %1").arg(outro)),
                 QStringLiteral("1"));
    }

    // From 1 December the manager hears that next year has no rates.
    void avisoDeDezembro() {
        StandardShop::instance().loginAsManager(*dm);
        const QDate hoje = QDate::currentDate();
        TestDatabase::instance().adminExec(
            QStringLiteral("DELETE FROM ibscbs_aliquota WHERE Ano = %1").arg(hoje.year() + 1));
        const QString aviso = TIbsCbsController().Aviso();
        QCOMPARE(!aviso.isEmpty(), hoje.month() == 12);
        QCOMPARE(admin({"tributos", "definir", "--ano", QString::number(hoje.year() + 1), "--cbs",
                        "8,8", "--ibs-uf", "0,05", "--ibs-mun", "0,05"})
                     .codigo,
                 0);
        QCOMPARE(TIbsCbsController().Aviso(), QString());
    }

    void produtoAdmin_data() {
        QTest::addColumn<QString>("cst");
        QTest::addColumn<QString>("classTrib");
        QTest::addColumn<QString>("motivo"); // empty: stored
        QTest::newRow("full taxation") << "000" << "000001" << "";
        QTest::newRow("basic basket, zero rate") << "200" << "200003" << "";
        QTest::newRow("exempt bonus") << "410" << "410001" << "";
        QTest::newRow("a code not valid on an NFC-e") << "000" << "000002" << "não é aceito em NFC-e";
        QTest::newRow("the code of another CST") << "200" << "000001" << "é do CST 000";
        QTest::newRow("unknown code") << "000" << "999999" << "não existe na tabela oficial";
        QTest::newRow("unknown CST") << "999" << "000001" << "não existe na tabela oficial";
        QTest::newRow("fuel, single-phase") << "620" << "620001" << "exige grupos";
        QTest::newRow("five digits") << "000" << "00001" << "6 dígitos";
    }

    void produtoAdmin() {
        QFETCH(QString, cst);
        QFETCH(QString, classTrib);
        QFETCH(QString, motivo);
        const QString descricao = QStringLiteral("IBS %1 %2").arg(cst, classTrib);
        const ExecucaoAdmin r = admin({"produto", "criar", "--empresa",
                                       QString::number(StandardShop::instance().empresa),
                                       "--descricao", descricao, "--custo", "1", "--margem", "10",
                                       "--codigo-barras", QStringLiteral("IBS%1%2").arg(cst, classTrib),
                                       "--cst-ibscbs", cst, "--cclasstrib", classTrib});
        const QString onde = QStringLiteral(" FROM produto WHERE Descricao = '%1'").arg(descricao);
        if (motivo.isEmpty()) {
            QVERIFY2(r.codigo == 0, qPrintable(r.erros));
            QCOMPARE(valor(QStringLiteral("SELECT CONCAT(CstIbsCbs, '/', CClassTrib)") + onde),
                     cst + QLatin1Char('/') + classTrib);
        } else {
            QVERIFY(r.codigo != 0);
            QVERIFY2(r.erros.contains(motivo), qPrintable(r.erros));
            QCOMPARE(valor(QStringLiteral("SELECT COUNT(*)") + onde), QStringLiteral("0"));
        }
    }

    // A product without the options is fully taxed.
    void produtoPadrao() {
        const ExecucaoAdmin r = admin({"produto", "criar", "--empresa",
                                       QString::number(StandardShop::instance().empresa),
                                       "--descricao", "IBS PADRAO", "--custo", "1", "--margem", "10",
                                       "--codigo-barras", "IBSPADRAO"});
        QVERIFY2(r.codigo == 0, qPrintable(r.erros));
        QCOMPARE(valor(QStringLiteral("SELECT CONCAT(CstIbsCbs, '/', CClassTrib) FROM produto "
                                      "WHERE Descricao = 'IBS PADRAO'")),
                 QStringLiteral("000/000001"));
    }
};

QTEST_MAIN(TestIbsCbsCaixa)
#include "test_ibscbs.moc"
