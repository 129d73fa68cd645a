// The items' tax codes, CFOP and GTINs as the state's authoriser checks them, against the
// stand-in that applies its rules (590/591 CST or CSOSN for the regime, 725 CFOP, MEI's 782/337,
// 885/886 GTINs): each regime's ICMS group on a note sold by keys and authorised; a box sold by
// its own barcode with the unit's GTIN in the taxable fields; codes the company's regime or the
// NFC-e cannot take refused when the product is saved (window and tilvar-admin) and at the
// ring-up; the DANFE with the key-lookup address and the descriptions whole, and the shop's copy
// of a contingency note when asked for.
#include "catalogue/UCadEmbalagem.h"
#include "catalogue/UProduto.h"
#include "controllers/ContingenciaNFCe.h"
#include "controllers/UFornecedorController.h"
#include "data/DataModule.h"
#include "fiscal/Xml.h"
#include "platform/AppConfig.h"
#include "platform/PosPrinterDecoder.h"
#include "platform/ScriptedDialogs.h"
#include "pos/UPedido.h"
#include "support/FerramentaAdmin.h"
#include "support/LojaFiscal.h"
#include "support/Modais.h"
#include "support/PassosCaixa.h"
#include "support/StandardShop.h"
#include "support/TestDatabase.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

namespace {

using Falha = SefazSimulada::Falha;

const QString kUnidade = QStringLiteral("7891000070017"); // a can, 2,50
const QString kCaixa = QStringLiteral("7891000070024");   // the box of 12 cans, 30,00
const QString kLonga = QStringLiteral("7891000070031");   // a long description, 7,90
const QString kRegime = QStringLiteral("7891000070048");  // 4,00, its codes set per row
const QString kTeste = QStringLiteral("7891000070055");   // codes a regime refuses, 3,00
const QString kDescricaoLonga = QStringLiteral(
    "BOLACHA RECHEADA SABOR CHOCOLATE COM AVELA PACOTE FAMILIA 400G EMBALAGEM ECONOMICA");
const QString kListaCfop = QStringLiteral(
    "CFOP não aceito em NFC-e (use 5101, 5102, 5103, 5104, 5115, 5405, 5656, 5667, 5910 ou 5933).");

QString valor(const QString& sql) {
    return LojaFiscal::valor(sql);
}

void sql(const QString& comando) {
    TestDatabase::instance().adminExec(comando);
}

// The n-th <det> of a note (1-based).
xmlNode* item(xmlNode* raiz, int n) {
    int i = 0;
    for (xmlNode* d = nfce::achar(raiz, "infNFe")->children; d; d = d->next)
        if (d->type == XML_ELEMENT_NODE && !qstrcmp(reinterpret_cast<const char*>(d->name), "det") &&
            ++i == n)
            return d;
    return nullptr;
}

// The name of the element below `grupo` (ICMS00, ICMSSN102, PISAliq …).
QString subgrupo(xmlNode* det, const char* grupo) {
    xmlNode* g = nfce::achar(det, grupo);
    for (xmlNode* c = g ? g->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            return QString::fromLatin1(reinterpret_cast<const char*>(c->name));
    return {};
}

} // namespace

class TestNFCeTributacao : public QObject {
    Q_OBJECT
    std::unique_ptr<TDM> dm;
    ScriptedDialogs dlg;
    LojaFiscal loja;
    QString captura;
    TFrmPedido* frm = nullptr;
    int fornecedor = 0;
    int produtoTeste = 0;

    SefazSimulada& sefaz() { return *loja.sefaz; }

    QByteArray lerCaptura() const {
        QFile f(captura);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    void regime(int crt) {
        sql(QStringLiteral("UPDATE empresa_fiscal SET CRT = %1").arg(crt));
        StandardShop::instance().loadCompany(*DM); // the product window reads the regime there
    }

    // The till, its cashier logged in.
    void abrirCaixa() {
        DM->Conn.close();
        StandardShop::instance().loginAsCashier(*dm);
        mostrarTelaCaixa(frm);
    }

    // The note of a sale sold by keys: its XML, after checking it was authorised.
    QByteArray notaAutorizada(int pedido) {
        const QString onde = QStringLiteral(" FROM nfce WHERE CodPedido = %1").arg(pedido);
        const QString estado = valor(QStringLiteral("SELECT CONCAT_WS(' ', Estatus, CStat, Motivo)") + onde);
        if (!estado.startsWith(QLatin1String("autorizada")))
            qWarning("%s", qPrintable(estado));
        return estado.startsWith(QLatin1String("autorizada"))
                   ? valor(QStringLiteral("SELECT Xml") + onde).toUtf8()
                   : QByteArray();
    }

    // A new product typed into the product window as the manager, with these fiscal codes;
    // returns the last message shown. `gravado`: the save is expected to go through (the
    // packaging window it opens then is closed).
    QString salvarNaJanela(const QString& descricao, const QString& csosn, const QString& cst,
                           const QString& cfop, bool gravado) {
        StandardShop::instance().loginAsManager(*dm);
        dlg.clear();
        TFrmProduto w;
        FrmProduto = &w;
        w.show();
        w.activateWindow();
        if (!QTest::qWaitForWindowActive(&w))
            return QStringLiteral("window not active");
        QTest::mouseClick(w.btnNovo, Qt::LeftButton);
        QTest::keyClicks(w.edit(QStringLiteral("EdtNome")), descricao);
        w.PageControl1->setCurrentIndex(1);
        w.edit(QStringLiteral("edtCodFornec"))->setText(QString::number(fornecedor));
        w.edit(QStringLiteral("edtncm"))->setText(QStringLiteral("19052090"));
        w.edit(QStringLiteral("edtcsosn"))->setText(csosn);
        w.edit(QStringLiteral("edtcfop"))->setText(cfop);
        w.PageControl1->setCurrentIndex(2);
        w.edit(QStringLiteral("edtCST"))->setText(cst);
        w.edit(QStringLiteral("edtAliquotaIcms"))->setText(QStringLiteral("18"));
        w.PageControl1->setCurrentIndex(3);
        w.edit(QStringLiteral("EdtCusto"))->setText(QStringLiteral("3"));
        // A stored product opens its packaging window: closed here, and said when unexpected.
        Modais embalagem({[](QWidget* m) {
            QVERIFY(qobject_cast<TFrmCadEmbalagem*>(m));
            static_cast<QDialog*>(m)->reject();
        }});
        QTest::mouseClick(w.BtnSalvar, Qt::LeftButton);
        FrmProduto = nullptr;
        if (!gravado && embalagem.pendentes() == 0)
            return QStringLiteral("gravado: ") + dlg.describe();
        const QStringList t = textos(dlg.messages());
        return t.isEmpty() ? QString() : t.first();
    }

private slots:
    void initTestCase() {
        const StandardShop& shop = StandardShop::instance();
        dm = shop.makeDataModule();
        QString erro;
        QVERIFY2(loja.preparar(2, &erro), qPrintable(erro));
        QVERIFY(shop.abrirCaixaDoOperador(*dm));
        captura = loja.dir.filePath(QStringLiteral("impressora.bin"));
        TestDatabase& db = TestDatabase::instance();
        const int e = shop.empresa;
        db.createProduct(e, QStringLiteral("REFRIGERANTE LATA 350ML"), 2.5, 0, kUnidade);
        db.createProduct(e, QStringLiteral("REFRIGERANTE LATA 350ML"), 2.5, 0, kCaixa,
                         QStringLiteral("CX"), 12);
        db.createProduct(e, kDescricaoLonga, 7.9, 0, kLonga);
        db.createProduct(e, QStringLiteral("CHA GELADO LIMAO"), 4, 0, kRegime);
        produtoTeste = db.createProduct(e, QStringLiteral("PRODUTO DO TESTE"), 3, 0, kTeste);
        sql(QStringLiteral("UPDATE produto SET ncm = '22021000', cfop = 5102, csosn = '102', CST = '00', "
                           "AliquotaIcms = 18, PISCST = 1, COFINSCST = 1, AliquotaPIS = 1.65, "
                           "AliquotaCOFINS = 7.6 WHERE ncm = ''"));
        shop.loginAsManager(*dm);
        TFornecedorController f;
        f.FornecedorModel().Nome = QStringLiteral("ALFA DISTRIBUIDORA LTDA");
        f.FornecedorModel().NomeFantazia = QStringLiteral("ALFA");
        f.FornecedorModel().Cnpj = QStringLiteral("11.444.777/0001-61");
        f.FornecedorModel().Cidade = QStringLiteral("RECIFE");
        QVERIFY(f.Inserir());
        fornecedor = valor(QStringLiteral("SELECT MAX(Codigo) FROM fornecedor")).toInt();
    }

    void init() {
        dlg.clear();
        ContingenciaNFCe::sair();
        sefaz().setFalha(Falha::Nenhuma);
        appConfig().impressora = AppConfig::Impressora{};
        appConfig().impressora.porta = QStringLiteral("file:") + captura;
        appConfig().impressora.tempoLimite = 2;
        appConfig().fiscal.segundaViaContingencia = false;
        QFile::remove(captura);
        regime(1);
    }

    void cleanup() {
        fecharTelaCaixa(frm);
        sefaz().setFalha(Falha::Nenhuma);
        ContingenciaNFCe::sair();
    }

    // Each regime's ICMS group, sold by keys at the till and authorised by the stand-in, which
    // refuses a CST from CRT 1/4 (590) and a CSOSN from CRT 2/3 (591). The product carries a CSOSN
    // and a CST alike: the company's regime picks the one the note takes.
    void regimes_data() {
        QTest::addColumn<int>("crt");
        QTest::addColumn<QString>("csosn");
        QTest::addColumn<QString>("cst");
        QTest::addColumn<int>("cfop");
        QTest::addColumn<QString>("reducao");
        QTest::addColumn<QString>("grupo");
        QTest::addColumn<QString>("vBC");
        QTest::addColumn<QString>("vICMS");
        QTest::addColumn<QString>("pis");
        QTest::newRow("CRT 2 (Simples over the sub-limit), CST 00")
            << 2 << "102" << "00" << 5102 << "0" << "ICMS00" << "4.00" << "0.72" << "PISAliq";
        QTest::newRow("CRT 3, CST 00") << 3 << "102" << "00" << 5102 << "0" << "ICMS00" << "4.00"
                                       << "0.72" << "PISAliq";
        QTest::newRow("CRT 3, CST 20 with 40 % off the base")
            << 3 << "102" << "20" << 5102 << "40" << "ICMS20" << "2.40" << "0.43" << "PISAliq";
        QTest::newRow("CRT 3, CST 40") << 3 << "102" << "40" << 5102 << "0" << "ICMS40" << "0.00"
                                       << "0.00" << "PISAliq";
        QTest::newRow("CRT 3, CST 60 under ICMS-ST, CFOP 5405")
            << 3 << "500" << "60" << 5405 << "0" << "ICMS60" << "0.00" << "0.00" << "PISAliq";
        QTest::newRow("CRT 1, CSOSN 500 under ICMS-ST, CFOP 5405")
            << 1 << "500" << "60" << 5405 << "0" << "ICMSSN500" << "0.00" << "0.00" << "PISOutr";
        QTest::newRow("CRT 4 (MEI), CSOSN 102, CFOP 5102")
            << 4 << "102" << "00" << 5102 << "0" << "ICMSSN102" << "0.00" << "0.00" << "PISOutr";
    }
    void regimes() {
        QFETCH(int, crt);
        QFETCH(QString, csosn);
        QFETCH(QString, cst);
        QFETCH(int, cfop);
        QFETCH(QString, reducao);
        QFETCH(QString, grupo);
        QFETCH(QString, vBC);
        QFETCH(QString, vICMS);
        QFETCH(QString, pis);
        regime(crt);
        sql(QStringLiteral("UPDATE produto SET csosn = '%1', CST = '%2', cfop = %3, RedBcIcms = %4, "
                           "CEST = '0300700' WHERE Descricao = 'CHA GELADO LIMAO'")
                .arg(csosn, cst)
                .arg(cfop)
                .arg(reducao));
        abrirCaixa();
        const int pedido = venderNoCaixa(frm, dlg, {kRegime});
        QVERIFY2(pedido > 0, qPrintable(dlg.describe()));
        QVERIFY2(dlg.messages().isEmpty(), qPrintable(dlg.describe()));
        QVERIFY2(sefaz().erros().isEmpty(), qPrintable(sefaz().erros().join(QLatin1Char('\n'))));
        const QByteArray xml = notaAutorizada(pedido);
        QVERIFY(!xml.isEmpty());
        nfce::XmlDoc doc = nfce::lerXml(xml);
        xmlNode* raiz = xmlDocGetRootElement(doc.get());
        QCOMPARE(nfce::texto(raiz, "CRT"), QString::number(crt));
        QCOMPARE(subgrupo(item(raiz, 1), "ICMS"), grupo);
        QCOMPARE(subgrupo(item(raiz, 1), "PIS"), pis);
        QCOMPARE(subgrupo(item(raiz, 1), "COFINS"), QStringLiteral("COFINS") + pis.mid(3));
        xmlNode* tot = nfce::achar(raiz, "ICMSTot");
        QCOMPARE(nfce::texto(tot, "vBC"), vBC);
        QCOMPARE(nfce::texto(tot, "vICMS"), vICMS);
        QCOMPARE(nfce::texto(tot, "vPIS"), pis == QLatin1String("PISAliq") ? QStringLiteral("0.07")
                                                                           : QStringLiteral("0.00"));
        QCOMPARE(nfce::texto(item(raiz, 1), "CFOP"), QString::number(cfop));
    }

    // A box sold by its own barcode: the commercial fields are the box (its GTIN, CX, one box at
    // the box's price), the taxable ones the can inside (its GTIN, UN, twelve at the can's price);
    // a can sold alone has its GTIN on both.
    void caixaComDoisGtins() {
        abrirCaixa();
        const int pedido = venderNoCaixa(frm, dlg, {kCaixa, kUnidade});
        QVERIFY2(pedido > 0, qPrintable(dlg.describe()));
        QVERIFY2(dlg.messages().isEmpty(), qPrintable(dlg.describe()));
        const QByteArray xml = notaAutorizada(pedido);
        QVERIFY(!xml.isEmpty());
        nfce::XmlDoc doc = nfce::lerXml(xml);
        xmlNode* raiz = xmlDocGetRootElement(doc.get());
        auto campos = [](xmlNode* det) {
            QStringList c;
            for (const char* nome : {"cEAN", "uCom", "qCom", "vUnCom", "vProd", "cEANTrib", "uTrib",
                                     "qTrib", "vUnTrib"})
                c << nfce::texto(det, nome);
            return c.join(QLatin1Char('|'));
        };
        QCOMPARE(campos(item(raiz, 1)),
                 kCaixa + "|CX|1.0000|30.0000|30.00|" + kUnidade + "|UN|12.0000|2.5000");
        QCOMPARE(campos(item(raiz, 2)),
                 kUnidade + "|UN|1.0000|2.5000|2.50|" + kUnidade + "|UN|1.0000|2.5000");
        QCOMPARE(nfce::texto(raiz, "vNF"), QStringLiteral("32.50"));
    }

    // The printed DANFE: the key-lookup address (SP's is 54 characters) and every description
    // whole, wrapped within the 48 columns.
    void danfeSemCortes() {
        abrirCaixa();
        const int pedido = venderNoCaixa(frm, dlg, {LojaFiscal::kBiscoito, kLonga});
        QVERIFY2(pedido > 0, qPrintable(dlg.describe()));
        const QByteArray xml = notaAutorizada(pedido);
        QVERIFY(!xml.isEmpty());
        nfce::XmlDoc doc = nfce::lerXml(xml);
        const QString url = nfce::texto(xmlDocGetRootElement(doc.get()), "urlChave");
        QVERIFY2(url.size() > 48, qPrintable(url));
        const QList<DecodedPrint> docs = PosPrinterDecoder::decodeDocuments(lerCaptura());
        QCOMPARE(docs.size(), 1);
        const QStringList linhas = docs.first().lines;
        const qsizetype consulte = linhas.indexOf(
            QRegularExpression(QStringLiteral("^\\s*Consulte pela Chave de Acesso em\\s*$")));
        QVERIFY(consulte >= 0);
        QString endereco;
        for (qsizetype i = consulte + 1; i < linhas.size() && endereco.size() < url.size(); ++i) {
            QVERIFY2(linhas[i].size() <= 48, qPrintable(linhas[i]));
            endereco += linhas[i].trimmed();
        }
        QCOMPARE(endereco, url);
        QStringList palavras;
        for (const QString& l : linhas) {
            QVERIFY2(l.size() <= 64, qPrintable(l)); // condensed lines hold 64
            palavras << l.simplified();
        }
        const QString texto = palavras.join(QLatin1Char(' '));
        QVERIFY2(texto.contains(QStringLiteral(
                     "NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL")),
                 qPrintable(linhas.join(QLatin1Char('\n'))));
        QVERIFY2(texto.contains(kDescricaoLonga), qPrintable(linhas.join(QLatin1Char('\n'))));
    }

    // A contingency DANFE is followed by the shop's copy, "Via Estabelecimento", after a cut,
    // when [Fiscal] SegundaViaContingencia=1; an authorised note's DANFE prints once.
    void viaEstabelecimento_data() {
        QTest::addColumn<bool>("fora");
        QTest::addColumn<bool>("segundaVia");
        QTest::addColumn<int>("documentos");
        QTest::newRow("contingency, set") << true << true << 2;
        QTest::newRow("contingency, not set") << true << false << 1;
        QTest::newRow("authorised, set") << false << true << 1;
    }
    void viaEstabelecimento() {
        QFETCH(bool, fora);
        QFETCH(bool, segundaVia);
        QFETCH(int, documentos);
        appConfig().fiscal.segundaViaContingencia = segundaVia;
        if (fora)
            sefaz().setFalha(Falha::Fora);
        abrirCaixa();
        const int pedido = venderNoCaixa(frm, dlg, {LojaFiscal::kBiscoito});
        QVERIFY2(pedido > 0, qPrintable(dlg.describe()));
        QCOMPARE(valor(QStringLiteral("SELECT MAX(TpEmis) FROM nfce WHERE CodPedido = %1").arg(pedido)),
                 fora ? QStringLiteral("9") : QStringLiteral("1"));
        const QList<DecodedPrint> docs = PosPrinterDecoder::decodeDocuments(lerCaptura());
        QCOMPARE(docs.size(), documentos);
        const QString primeira = docs.first().lines.join(QLatin1Char('\n'));
        QVERIFY(!primeira.contains(QStringLiteral("Via Estabelecimento")));
        if (documentos == 2) {
            const QString segunda = docs.last().lines.join(QLatin1Char('\n'));
            QCOMPARE(segunda.count(QStringLiteral("Via Estabelecimento")), 1);
            QCOMPARE(segunda.count(QStringLiteral("EMITIDA EM CONTINGÊNCIA")), 2);
            QCOMPARE(docs.last().qrCodes, docs.first().qrCodes);
            QCOMPARE(docs.first().fullCuts, 1);
        }
    }

    // A CFOP an NFC-e does not take is refused when the product is saved, in the window and by
    // tilvar-admin, naming the list; 5910 (NT 2024.001) is taken.
    void cfopRecusado() {
        const QString antes = valor(QStringLiteral("SELECT COUNT(*) FROM produto"));
        QCOMPARE(salvarNaJanela(QStringLiteral("BRINDE CHAVEIRO"), QStringLiteral("102"), QString(),
                                QStringLiteral("5949"), false),
                 kListaCfop);
        QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM produto")), antes);
        QCOMPARE(salvarNaJanela(QStringLiteral("BRINDE CANETA"), QStringLiteral("102"), QString(),
                                QStringLiteral("5910"), true),
                 QStringLiteral("Dados gravados com sucesso."));
        QCOMPARE(valor(QStringLiteral("SELECT cfop FROM produto WHERE Descricao = 'BRINDE CANETA'")),
                 QStringLiteral("5910"));

        QTemporaryDir dir;
        const QString config = configAdmin(dir.path());
        QVERIFY(!config.isEmpty());
        const QStringList criar{"produto",       "criar",         "--empresa",
                                QString::number(StandardShop::instance().empresa),
                                "--descricao",   "BRINDE IMA",    "--custo",
                                "1",             "--margem",      "0",
                                "--codigo-barras", "7891000070062", "--ncm",
                                "19052090",      "--csosn",       "102"};
        const ExecucaoAdmin r =
            rodarAdmin(QStringLiteral(TILVAR_ADMIN_BIN), config, criar + QStringList{"--cfop", "5949"});
        QCOMPARE(r.codigo, 1);
        QVERIFY2(r.erros.contains(kListaCfop), qPrintable(r.erros));
        QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM produto WHERE Descricao = 'BRINDE IMA'")),
                 QStringLiteral("0"));
        const ExecucaoAdmin ok =
            rodarAdmin(QStringLiteral(TILVAR_ADMIN_BIN), config, criar + QStringList{"--cfop", "5102"});
        QVERIFY2(ok.codigo == 0, qPrintable(ok.erros));
    }

    // A product without the code its company's regime uses (or with one a MEI may not use) is
    // refused when saved and at the ring-up, with the reason.
    void codigoDoRegime_data() {
        QTest::addColumn<int>("crt");
        QTest::addColumn<QString>("csosn");
        QTest::addColumn<QString>("cst");
        QTest::addColumn<int>("cfop");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("CRT 2 with a CSOSN only")
            << 2 << "102" << "" << 5102 << "Produto sem CST de ICMS: o regime da empresa (CRT 2) usa CST.";
        QTest::newRow("CRT 3 with a CSOSN only")
            << 3 << "102" << "" << 5102 << "Produto sem CST de ICMS: o regime da empresa (CRT 3) usa CST.";
        QTest::newRow("CRT 1 with a CST only")
            << 1 << "" << "00" << 5102 << "Produto sem CSOSN: o regime da empresa (CRT 1) usa CSOSN.";
        QTest::newRow("MEI with CSOSN 500")
            << 4 << "500" << "" << 5102 << "MEI (CRT 4) usa na NFC-e somente o CSOSN 102 ou 300.";
        QTest::newRow("MEI with CFOP 5405")
            << 4 << "102" << "" << 5405 << "MEI (CRT 4) usa na NFC-e somente o CFOP 5102.";
        QTest::newRow("CST 20 without its base reduction")
            << 3 << "" << "20" << 5102
            << "CST 20 pede o percentual de redução da base do ICMS (Red.Bc.Icms %).";
    }
    void codigoDoRegime() {
        QFETCH(int, crt);
        QFETCH(QString, csosn);
        QFETCH(QString, cst);
        QFETCH(int, cfop);
        QFETCH(QString, motivo);
        regime(crt);
        const QString antes = valor(QStringLiteral("SELECT COUNT(*) FROM produto"));
        QCOMPARE(salvarNaJanela(QStringLiteral("PRODUTO RECUSADO"), csosn, cst, QString::number(cfop),
                                false),
                 motivo);
        QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM produto")), antes);
        // The server refuses the same save from any client.
        QVERIFY_THROWS_EXCEPTION(
            std::exception,
            sql(QStringLiteral("CALL adm_DefinirFiscalProduto(%1, %2, '19052090', %3, '%4', '%5', '', 0)")
                    .arg(StandardShop::instance().empresa)
                    .arg(produtoTeste)
                    .arg(cfop)
                    .arg(csosn, cst)));

        sql(QStringLiteral("UPDATE produto SET csosn = '%1', CST = '%2', cfop = %3, RedBcIcms = 0 "
                           "WHERE Codigo = %4")
                .arg(csosn, cst)
                .arg(cfop)
                .arg(produtoTeste));
        abrirCaixa();
        dlg.clear();
        QTest::keyClick(alvo(frm), Qt::Key_F2);
        QTest::keyClicks(frm->EdtCodBarras, kTeste);
        QTest::keyClick(frm->EdtCodBarras, Qt::Key_Return);
        QCOMPARE(textos(dlg.messages()),
                 QStringList{QStringLiteral("Produto não pode ser vendido com NFC-e: ") + motivo});
        QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM pedido_item WHERE CodPedido = %1")
                           .arg(frm->EdtCodigo->text().toInt())),
                 QStringLiteral("0"));
    }
};

QTEST_MAIN(TestNFCeTributacao)
#include "test_nfce_tributacao.moc"
