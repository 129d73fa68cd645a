#include "support/LojaFiscal.h"

#include "data/DataModule.h"
#include "platform/AppConfig.h"
#include "platform/ScriptedDialogs.h"
#include "pos/UPedido.h"
#include "sefaz/Esquemas.h"
#include "support/Modais.h"
#include "support/PassosCaixa.h"
#include "support/StandardShop.h"
#include "support/TestDatabase.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

bool LojaFiscal::preparar(int tempoLimite, QString* erro) {
    esquemas = pastaEsquemas(QStringLiteral(TILVAR_SOURCE_DIR));
    if (esquemas.isEmpty()) {
        *erro = QStringLiteral("schema folder not found (TILVAR_NFE_ESQUEMAS)");
        return false;
    }
    cert = CertificadosTeste::criar(dir.filePath(QStringLiteral("cert")));
    sefaz = std::make_unique<SefazSimulada>(cert.servidorCert, cert.servidorChave,
                                            cert.certificadoLoja, esquemas, kCsc, 1);
    if (sefaz->porta() == 0) {
        *erro = QStringLiteral("the stand-in could not listen");
        return false;
    }
    const StandardShop& shop = StandardShop::instance();
    TestDatabase& db = TestDatabase::instance();
    db.adminExec(QStringLiteral("CALL adm_GravarFiscal(%1, 'SP', '3550308', 'SAO PAULO', 'CENTRO', "
                                "'01001-000', '111222333444', 1, 2, 1, '%2')")
                     .arg(shop.empresa)
                     .arg(QString::fromLatin1(kCsc)));
    db.adminExec(QStringLiteral("CALL adm_AtivarFiscal(%1, 1)").arg(shop.empresa));
    shop.loadCompany(*DM); // the company record now says NFCe = 1
    db.createProduct(shop.empresa, QStringLiteral("BISCOITO RECHEADO"), 4, 0, kBiscoito);
    db.createProduct(shop.empresa, QStringLiteral("SUCO DE UVA 1L"), 6.5, 0, kSuco);
    db.adminExec(QStringLiteral("UPDATE produto SET ncm = '19052090', cfop = 5102, csosn = '102', "
                                "PISCST = 99, COFINSCST = 99, ImpFederal = 4.2"));
    AppConfig::Fiscal& f = appConfig().fiscal;
    f.certificado = cert.pfx;
    f.senhaCertificado = cert.senha;
    f.autoridadeCertificadora = cert.servidorCert;
    f.esquemas = esquemas;
    const QString base = QStringLiteral("https://127.0.0.1:%1/ws/").arg(sefaz->porta());
    f.urlAutorizacao = base + QStringLiteral("NFeAutorizacao4.asmx");
    f.urlConsultaProtocolo = base + QStringLiteral("NFeConsultaProtocolo4.asmx");
    f.urlStatusServico = base + QStringLiteral("NFeStatusServico4.asmx");
    f.urlEvento = base + QStringLiteral("NFeRecepcaoEvento4.asmx");
    f.tempoLimite = tempoLimite;
    return true;
}

QString LojaFiscal::valor(const QString& sql) {
    return TestDatabase::instance().adminValue(sql).toString();
}

int venderNoCaixa(TFrmPedido* frm, ScriptedDialogs& dlg, const QStringList& codigos,
                  const QStringList& passos) {
    frm->activateWindow();
    if (!QTest::qWaitForWindowActive(frm))
        return 0;
    QTest::keyClick(alvo(frm), Qt::Key_F2);
    if (frm->PnPesquisar->text() == QLatin1String("Caixa Livre"))
        return 0;
    for (const QString& codigo : codigos) {
        frm->EdtCodBarras->setFocus();
        frm->EdtCodBarras->selectAll(); // what the last sale left there is typed over
        QTest::keyClicks(frm->EdtCodBarras, codigo);
        QTest::keyClick(frm->EdtCodBarras, Qt::Key_Return);
    }
    const int pedido = frm->EdtCodigo->text().toInt();
    dlg.queueAsk(Dialogs::Button::Yes); // the receipt
    Modais modais({pagar(passos)});
    QTest::keyClick(alvo(frm), Qt::Key_F7);
    return modais.pendentes() == 0 ? pedido : 0;
}

EnviadorNFCe::Configuracao enviadorDeTeste() {
    EnviadorNFCe::Configuracao c = EnviadorNFCe::daSessao();
    c.intervalo = 1;
    c.intervaloMaximo = 2;
    return c;
}
