// Pix at the till against the test server: the shop's key checked by the server per kind and kept
// by the manager only; the payment window with a key (F8 shows the code of the amount due and waits
// for Enter or Esc, a Pix amount typed in the form shows its code) and without one (as ever); a
// whole sale of 37,90 paid by Pix whose receipt carries the same code, natively and as a raster
// image; the customer display following the till. Codes on screen and on paper are read back with
// zbarimg.
#include "data/Call.h"
#include "data/DbError.h"
#include "fiscal/PixBrCode.h"
#include "platform/AppConfig.h"
#include "platform/PosPrinterDecoder.h"
#include "platform/QrCodeView.h"
#include "platform/ScriptedDialogs.h"
#include "pos/EstadoVenda.h"
#include "pos/PainelPix.h"
#include "pos/PixLoja.h"
#include "pos/UPedido.h"
#include "pos/UTelaCliente.h"
#include "pos/UTipoPagamento.h"
#include "registries/UPix.h"
#include "support/LeitorQr.h"
#include "support/Modais.h"
#include "support/PassosCaixa.h"
#include "support/StandardShop.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Button = Dialogs::Button;

const QString kCafe = QStringLiteral("7896005800010"); // 18,95 a unit: two are 37,90
const pix::Recebedor kLoja{QStringLiteral("11222333000181"), QStringLiteral("MERCADO MODELO"),
                           QStringLiteral("SÃO PAULO")};

QString pixNoServidor() {
    return TestDatabase::instance()
        .adminValue(QStringLiteral("SELECT CONCAT_WS('|', TipoChave, Chave, Nome, Cidade) FROM "
                                   "empresa_pix"))
        .toString();
}

// Field 54 (the amount) of a code, "" when absent.
QByteArray valorDoCodigo(const QByteArray& p) {
    for (qsizetype i = 0; i + 4 <= p.size();) {
        const int len = p.mid(i + 2, 2).toInt();
        if (p.mid(i, 2) == "54")
            return p.mid(i + 4, len);
        i += 4 + len;
    }
    return {};
}

QByteArray codigo(const char* valor, int pedido) {
    return pix::payload(kLoja, Currency::fromDecimalText(QString::fromLatin1(valor)),
                        QString::number(pedido));
}

} // namespace

class TestPix : public QObject {
    Q_OBJECT
    std::unique_ptr<TDM> dm;
    std::unique_ptr<Connection> gerente;
    ScriptedDialogs dlg;
    QTemporaryDir dir;
    QString captura;

    // SP_AlterarPix on `c`: "" when stored, else the server's refusal.
    static QString alterar(Connection& c, const QString& tipo, const QString& chave,
                           const QString& nome, const QString& cidade) {
        const StandardShop& shop = StandardShop::instance();
        try {
            Call(c, QStringLiteral("CALL SP_AlterarPix(:T,:C,:N,:Ci,:CodEmpresa,:CodCnpj)"))
                .setString(QStringLiteral("T"), tipo)
                .setString(QStringLiteral("C"), chave)
                .setString(QStringLiteral("N"), nome)
                .setString(QStringLiteral("Ci"), cidade)
                .setInt(QStringLiteral("CodEmpresa"), shop.empresa)
                .setString(QStringLiteral("CodCnpj"), shop.cnpj)
                .exec();
            return {};
        } catch (const DbError& e) {
            return e.message();
        }
    }
    void chaveDaLoja(bool com) {
        QCOMPARE(alterar(*gerente, com ? QStringLiteral("CNPJ") : QString(), com ? kLoja.chave : QString(),
                         kLoja.nome, kLoja.cidade),
                 QString());
        PixLoja::atualizar();
        QCOMPARE(PixLoja::atual().definido(), com);
    }

    // A payment window for `devido`, shown, as the till opens it for sale 4711.
    std::unique_ptr<TFrmTipoPagamento> janelaPagamento(const QString& devido) {
        Venda::CodPedido = 4711;
        Venda::Debito = Venda::Credito = Venda::Dinheiro = Venda::Cheque = 0;
        Venda::Outros = Venda::Pix = Venda::Troco = 0;
        Venda::TipoPagamento.clear();
        Venda::ImprimirCumpo = false;
        auto w = std::make_unique<TFrmTipoPagamento>();
        w->EdtTotalPedido->setText(devido);
        w->show();
        w->activateWindow();
        return w;
    }

private slots:
    void initTestCase() {
        const StandardShop& shop = StandardShop::instance();
        TestDatabase& db = TestDatabase::instance();
        db.createProduct(shop.empresa, QStringLiteral("CAFE TORRADO 500G"), 18.95, 0, kCafe);
        dm = shop.makeDataModule();
        QVERIFY(shop.abrirCaixaDoOperador(*dm));
        gerente = std::make_unique<Connection>(db.companyApp(shop.empresa));
        gerente->open();
        shop.loginOn(*gerente, shop.gerenteNome, shop.gerenteSenha);
        captura = dir.filePath(QStringLiteral("impressora.bin"));
    }

    void init() {
        dlg.clear();
        appConfig().impressora = AppConfig::Impressora{};
        appConfig().impressora.porta = QStringLiteral("file:") + captura;
        appConfig().impressora.tempoLimite = 2;
        appConfig().tela = AppConfig::Tela{};
        QFile::remove(captura);
    }

    // The server keeps a key only in the form of its kind, and the name and city within the
    // lengths the code carries.
    void servidorConfereAChave_data() {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("cidade");
        QTest::addColumn<QString>("erro"); // part of the refusal; "" = stored
        const QString n = QStringLiteral("LOJA");
        const QString c = QStringLiteral("NATAL");
        QTest::newRow("CPF") << "CPF" << "12345678909" << n << c << "";
        QTest::newRow("CPF, wrong check digit") << "CPF" << "12345678900" << n << c << "CPF da chave Pix inválido";
        QTest::newRow("CPF punctuated") << "CPF" << "123.456.789-09" << n << c << "11 dígitos";
        QTest::newRow("CPF all equal") << "CPF" << "11111111111" << n << c << "11 dígitos";
        QTest::newRow("CNPJ") << "cnpj" << "11222333000181" << n << c << "";
        QTest::newRow("CNPJ, wrong check digit") << "CNPJ" << "11222333000180" << n << c << "CNPJ da chave Pix inválido";
        QTest::newRow("e-mail") << "EMAIL" << "vendas@mercado-modelo.com.br" << n << c << "";
        QTest::newRow("e-mail in capitals") << "EMAIL" << "Vendas@x.com" << n << c << "em minúsculas";
        QTest::newRow("e-mail of 78") << "EMAIL" << QString(66, u'a') + "@exemplo.com" << n << c << "até 77";
        QTest::newRow("phone") << "TELEFONE" << "+5584998765432" << n << c << "";
        QTest::newRow("phone without +55") << "TELEFONE" << "84998765432" << n << c << "Telefone da chave Pix";
        QTest::newRow("random key") << "ALEATORIA" << "7d9f0335-8dcc-4054-9bf8-b2c3e5a7e6e9" << n << c << "";
        QTest::newRow("random key in capitals")
            << "ALEATORIA" << "7D9F0335-8DCC-4054-9BF8-B2C3E5A7E6E9" << n << c << "aleatória Pix inválida";
        QTest::newRow("an e-mail given as a CPF") << "CPF" << "vendas@x.com" << n << c << "11 dígitos";
        QTest::newRow("unknown kind") << "PIX" << "12345678909" << n << c << "Tipo de chave Pix desconhecido";
        QTest::newRow("name of 25 with accents, city of 15")
            << "CPF" << "12345678909" << QStringLiteral("AÇOUGUE E MERCEARIA ÁGUIA")
            << QStringLiteral("SÃO JOSÉ DO RIO") << "";
        QTest::newRow("name of 26") << "CPF" << "12345678909" << QString(26, u'A') << c << "no máximo 25";
        QTest::newRow("city of 16") << "CPF" << "12345678909" << n << QString(16, u'A') << "no máximo 15";
        QTest::newRow("blank name") << "CPF" << "12345678909" << "   " << c << "Informe o nome";
        QTest::newRow("no city") << "CPF" << "12345678909" << n << "" << "Informe a cidade";
    }
    void servidorConfereAChave() {
        QFETCH(QString, tipo);
        QFETCH(QString, chave);
        QFETCH(QString, nome);
        QFETCH(QString, cidade);
        QFETCH(QString, erro);
        QCOMPARE(alterar(*gerente, QStringLiteral("CPF"), QStringLiteral("52998224725"),
                         QStringLiteral("ANTES"), QStringLiteral("RECIFE")),
                 QString());
        const QString msg = alterar(*gerente, tipo, chave, nome, cidade);
        if (erro.isEmpty()) {
            QCOMPARE(msg, QString());
            QCOMPARE(pixNoServidor(), QStringList({tipo.toUpper(), chave, nome, cidade}).join(u'|'));
        } else {
            QVERIFY2(msg.contains(erro), qPrintable(msg));
            QCOMPARE(pixNoServidor(), QStringLiteral("CPF|52998224725|ANTES|RECIFE"));
        }
    }

    // Only a manager changes the key; every logged-in user reads it (the till makes the code).
    void somenteOGerenteAltera() {
        chaveDaLoja(true);
        QCOMPARE(alterar(DM->Conn, QStringLiteral("EMAIL"), QStringLiteral("x@y.com"),
                         QStringLiteral("X"), QStringLiteral("Y")),
                 QStringLiteral("Operação permitida somente ao gerente."));
        QCOMPARE(pixNoServidor(), QStringLiteral("CNPJ|11222333000181|MERCADO MODELO|SÃO PAULO"));
        QCOMPARE(PixLoja::atual().chave, kLoja.chave);
        // Removed by an empty key; the till then has none at its next read.
        chaveDaLoja(false);
        QCOMPARE(pixNoServidor(), QString());
    }

    // F8 with a key: the code of the amount due, read back from the screen; F4 copies it; Esc goes
    // back with nothing paid; F8 and Enter pay the whole amount by Pix.
    void f8MostraOCodigoEEsperaOCaixa() {
        chaveDaLoja(true);
        auto w = janelaPagamento(QStringLiteral("37,9"));
        QTest::keyClick(alvo(w.get()), Qt::Key_F8);
        QVERIFY(w->isVisible());
        QVERIFY(w->PnPix->isVisible());
        QCOMPARE(w->PnPix->LblValorPix->text(), QStringLiteral("Valor: R$ 37,90"));
        QVERIFY(w->PnPix->LblRecebedorPix->text().contains(kLoja.nome));
        const QByteArray esperado = codigo("37.90", 4711);
        QCOMPARE(w->PnPix->copiaECola(), esperado);
        QCOMPARE(lerQr(w->PnPix->ImgQrPix->grab().toImage()), QString::fromLatin1(esperado));
        QVERIFY(w->PnPix->ImgQrPix->width() >= (w->PnPix->ImgQrPix->code().size() + 8) * 8);

        QTest::keyClick(alvo(w.get()), Qt::Key_F4);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromLatin1(esperado));
        QTest::keyClick(alvo(w.get()), Qt::Key_F5); // ignored while the code waits
        QVERIFY(w->isVisible());
        QCOMPARE(Venda::Debito, 0.0);

        QTest::keyClick(alvo(w.get()), Qt::Key_Escape);
        QVERIFY(w->isVisible());
        QVERIFY(!w->PnPix->isVisible());
        QCOMPARE(Venda::Pix, 0.0);
        QVERIFY(dlg.calls().isEmpty()); // no cancellation question

        dlg.queueAsk(Button::No);
        QTest::keyClick(alvo(w.get()), Qt::Key_F8);
        QTest::keyClick(alvo(w.get()), Qt::Key_Return);
        QVERIFY(!w->isVisible());
        QCOMPARE(Venda::Pix, 37.9);
        QCOMPARE(Venda::Dinheiro + Venda::Debito + Venda::Credito + Venda::Cheque + Venda::Outros, 0.0);
        QCOMPARE(textos(dlg.calls()), QStringList{QStringLiteral("Deseja Imprimir o Cupom ?")});
    }

    // A Pix amount typed in the form shows the code of that amount beside the fields; clearing
    // it hides the code; F11 confirms as ever.
    void pixDigitadoMostraOCodigo() {
        chaveDaLoja(true);
        auto w = janelaPagamento(QStringLiteral("50"));
        QTest::keyClick(alvo(w.get()), Qt::Key_F1);
        digitarEm(w->EdtDinheiro, QStringLiteral("20"));
        digitarEm(w->EdtPix, QStringLiteral("30,00"));
        QVERIFY(w->PnPix->isVisible());
        QVERIFY(!w->PnPix->aguardando());
        QCOMPARE(valorDoCodigo(w->PnPix->copiaECola()), QByteArray("30.00"));
        QCOMPARE(lerQr(w->PnPix->ImgQrPix->grab().toImage()),
                 QString::fromLatin1(codigo("30", 4711)));
        digitarEm(w->EdtPix, QStringLiteral("abc"));
        QVERIFY(!w->PnPix->isVisible());
        digitarEm(w->EdtPix, QStringLiteral("30"));
        QVERIFY(w->PnPix->isVisible());
        dlg.queueAsk(Button::No);
        QTest::keyClick(alvo(w.get()), Qt::Key_F11);
        QVERIFY(!w->isVisible());
        QCOMPARE(Venda::Dinheiro, 20.0);
        QCOMPARE(Venda::Pix, 30.0);
    }

    // Without a key nothing changes: F8 pays at once, a typed Pix amount shows no code.
    void semChaveNadaMuda() {
        chaveDaLoja(false);
        auto w = janelaPagamento(QStringLiteral("37,9"));
        QTest::keyClick(alvo(w.get()), Qt::Key_F1);
        digitarEm(w->EdtPix, QStringLiteral("10"));
        QVERIFY(!w->PnPix->isVisible());
        dlg.queueAsk(Button::No);
        QTest::keyClick(alvo(w.get()), Qt::Key_F8);
        QVERIFY(!w->isVisible());
        QCOMPARE(Venda::Pix, 37.9);
    }

    // The whole sale at the till: 37,90 paid by Pix (F7, F8, Enter), receipt asked for. The
    // customer display follows; the receipt carries the same code as the screen when QrPix is on.
    void vendaPorPix_data() {
        QTest::addColumn<bool>("qrPix");
        QTest::addColumn<bool>("nativo");
        QTest::addColumn<bool>("telaCliente");
        QTest::newRow("receipt with the printer's QR command") << true << true << false;
        QTest::newRow("receipt with a raster QR, customer display") << true << false << true;
        QTest::newRow("QrPix off: no code on paper") << false << true << false;
    }
    void vendaPorPix() {
        QFETCH(bool, qrPix);
        QFETCH(bool, nativo);
        QFETCH(bool, telaCliente);
        chaveDaLoja(true);
        appConfig().impressora.qrPix = qrPix;
        appConfig().impressora.qrNativo = nativo;
        appConfig().tela.cliente = telaCliente;

        auto frm = std::make_unique<TFrmPedido>();
        FrmPedido = frm.get();
        frm->show();
        frm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frm.get()));
        QCOMPARE(FrmTelaCliente != nullptr, telaCliente);
        QTest::keyClick(alvo(frm.get()), Qt::Key_F2);
        for (int i = 0; i < 2; ++i) {
            QTest::keyClicks(frm->EdtCodBarras, kCafe);
            QTest::keyClick(frm->EdtCodBarras, Qt::Key_Return);
        }
        QCOMPARE(frm->EdtTotalPedido->text(), QStringLiteral("37,90"));
        const int pedido = frm->EdtCodigo->text().toInt();
        QVERIFY(pedido > 0);
        const QByteArray esperado = codigo("37.90", pedido);
        if (telaCliente) {
            QCOMPARE(FrmTelaCliente->GridItens->model()->rowCount(), 2);
            QVERIFY(FrmTelaCliente->LblTotal->text().contains(QStringLiteral("37,90")));
            QVERIFY(!FrmTelaCliente->PnPixCliente->isVisible());
        }

        dlg.queueAsk(Button::Yes);
        QString naTela, naTelaDoCliente;
        Modais modais({[&](QWidget* m) {
            auto* w = qobject_cast<TFrmTipoPagamento*>(m);
            QVERIFY(w);
            QTest::keyClick(alvo(w), Qt::Key_F8);
            naTela = lerQr(w->PnPix->ImgQrPix->grab().toImage());
            if (FrmTelaCliente)
                naTelaDoCliente = lerQr(FrmTelaCliente->ImgQrCliente->grab().toImage());
            QTest::keyClick(alvo(w), Qt::Key_Return);
        }});
        QTest::keyClick(alvo(frm.get()), Qt::Key_F7);
        QCOMPARE(modais.pendentes(), 0);
        QCOMPARE(naTela, QString::fromLatin1(esperado));
        if (telaCliente) {
            QCOMPARE(naTelaDoCliente, QString::fromLatin1(esperado));
            QVERIFY(!FrmTelaCliente->PnPixCliente->isVisible());
            QCOMPARE(FrmTelaCliente->GridItens->model()->rowCount(), 0);
        }
        QCOMPARE(TestDatabase::instance()
                     .adminValue(QStringLiteral("SELECT CONCAT(Estatus, ' ', Pix) FROM pedido_venda "
                                                "WHERE Codigo = %1")
                                     .arg(pedido))
                     .toString(),
                 QStringLiteral("FINALIZADO 37.9000"));

        QFile f(captura);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<DecodedPrint> docs = PosPrinterDecoder::decodeDocuments(f.readAll());
        QCOMPARE(docs.size(), 1);
        const DecodedPrint& d = docs[0];
        QVERIFY(d.lines.contains(QStringLiteral("Pagamento:Pix")));
        QCOMPARE(d.lines.contains(QStringLiteral("Pague com Pix: R$ 37,90").rightJustified(35)),
                 qrPix);
        if (!qrPix) {
            QVERIFY(d.qrCodes.isEmpty() && d.rasters.isEmpty());
        } else if (nativo) {
            QCOMPARE(d.qrCodes, QList<QByteArray>{esperado});
        } else {
            QCOMPARE(d.rasters.size(), 1);
            QCOMPARE(lerQr(d.rasters[0]), QString::fromLatin1(esperado));
        }
        FrmPedido = nullptr;
        frm.reset();
        QVERIFY(FrmTelaCliente == nullptr);
    }

    // The manager's "Pix" window: the key typed as people write it is stored as the code carries
    // it, with its kind shown and a sample code; a bad key is refused before anything is sent;
    // "Remover Chave" asks, then removes.
    void janelaDoGerente() {
        chaveDaLoja(false);
        StandardShop::instance().loginAsManager(*dm);
        TFrmPix w;
        w.show();
        digitarEm(w.EdtChave, QStringLiteral("123.456.789-00"));
        QVERIFY(w.LblTipoChave->text().contains(QStringLiteral("CPF inválido")));
        digitarEm(w.EdtNome, QStringLiteral("mercado modelo"));
        w.EdtCidade->setText(QStringLiteral("SÃO PAULO")); // keys of the test type Latin-1 only
        QCOMPARE(w.EdtNome->text(), QStringLiteral("MERCADO MODELO"));
        w.BtnGravar->click();
        QVERIFY2(dlg.lastText().contains(QStringLiteral("CPF inválido")), qPrintable(dlg.describe()));
        QCOMPARE(pixNoServidor(), QString());

        digitarEm(w.EdtChave, QStringLiteral(" 11.222.333/0001-81 "));
        QCOMPARE(w.LblTipoChave->text(), QStringLiteral("CNPJ"));
        QCOMPARE(lerQr(w.ImgExemplo->grab().toImage()),
                 QString::fromLatin1(pix::payload(kLoja, Currency::fromRaw(10000), QStringLiteral("EXEMPLO"))));
        dlg.clear();
        w.BtnGravar->click();
        QCOMPARE(dlg.lastText(), QStringLiteral("Dados gravados com sucesso."));
        QCOMPARE(pixNoServidor(), QStringLiteral("CNPJ|11222333000181|MERCADO MODELO|SÃO PAULO"));
        QCOMPARE(w.EdtChave->text(), QStringLiteral("11222333000181"));

        dlg.queueAsk(Button::No);
        w.BtnRemover->click();
        QVERIFY(!pixNoServidor().isEmpty());
        dlg.queueAsk(Button::Yes);
        w.BtnRemover->click();
        QCOMPARE(pixNoServidor(), QString());
        QCOMPARE(w.EdtChave->text(), QString());
        StandardShop::instance().loginAsCashier(*dm);
    }
};

QTEST_MAIN(TestPix)
#include "test_pix.moc"
