// NFC-e after issue, against the state's stand-in over HTTPS and a real server: "Cancelar NFC-e"
// cancels an authorised note with its sale (stock and register totals back) only inside the
// window and only when the state registered the event, a refusal changing nothing; a cashier is
// refused by the server. The gaps of numbering are proposed (never an authorised or contingency
// number) and voided. "Exportar XML" writes the month's zip, read back with unzip: exactly the
// month's notes, events and voidings, each valid against its schema, the same as the admin tool's;
// the report "NFC-e emitidas" totals each status as the server holds them.
#include "app/U_Principal.h"
#include "controllers/UCaixaController.h"
#include "controllers/UNFCeController.h"
#include "controllers/UNFCeEventosController.h"
#include "fiscal/EsquemaXml.h"
#include "platform/AppConfig.h"
#include "platform/ReportPreview.h"
#include "platform/ScriptedDialogs.h"
#include "pos/UCancelarNFCe.h"
#include "reports/Arquivos.h"
#include "reports/UExportarXml.h"
#include "reports/URelNFCeEmitidas.h"
#include "sefaz/CertificadosTeste.h"
#include "sefaz/Esquemas.h"
#include "sefaz/SefazSimulada.h"
#include "support/CaixaSimulada.h"
#include "support/FerramentaAdmin.h"
#include "support/Modais.h"
#include "support/StandardShop.h"
#include "support/TestDatabase.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

using Button = Dialogs::Button;
const QByteArray kCsc = "TILVAR0TESTE0CSC0123456789ABCDEF";
const QString kJust = QStringLiteral("Cliente desistiu da compra no caixa");

QString valor(const QString& sql) {
    return TestDatabase::instance().adminValue(sql).toString();
}

void exec(const QString& sql) {
    TestDatabase::instance().adminExec(sql);
}

// Every product's stock, and the open movement's totals per means of payment.
QString estoque() {
    return valor(
        QStringLiteral("SELECT GROUP_CONCAT(CONCAT(Codigo, ':', EstoqueAtual) ORDER BY Codigo) "
                       "FROM produto WHERE CodEmpresa = %1")
            .arg(StandardShop::instance().empresa));
}

QString totaisCaixa() {
    const QString mov = valor(
        QStringLiteral("SELECT MovimentoID FROM caixa_movimento WHERE CaixaID = %1 AND Aberto = 1")
            .arg(StandardShop::instance().caixaId));
    exec(QStringLiteral("CALL adm_TotaisMovimento(%1, @d, @de, @c, @ch, @p, @o, @t, @s)").arg(mov));
    return valor(QStringLiteral("SELECT CONCAT_WS('|', @d, @de, @c, @ch, @p, @o, @t)"));
}

QStringList executar(const QString& programa, const QStringList& args) {
    QProcess p;
    p.start(programa, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestNFCeEventos : public QObject {
    Q_OBJECT
    std::unique_ptr<TDM> dm;
    ScriptedDialogs dlg;
    QTemporaryDir dir;
    QString esquemas;
    CertificadosTeste cert;
    std::unique_ptr<SefazSimulada> sefaz;
    QStringList codigos;
    unsigned semente = 7;

    // A sale rung up by a headless till with its note issued (refused by the state with
    // `rejeicao` when given); the manager logged in again. Returns the sale.
    int venderComNota(int rejeicao = 0) {
        const StandardShop& shop = StandardShop::instance();
        DM->Conn.close();
        shop.loginAsCashier(*dm);
        CaixaSimulada caixa(shop.caixaId, shop.operadorId, codigos, semente++, 3);
        if (!caixa.vender()) {
            qWarning() << "venda:" << caixa.erro();
            return 0;
        }
        const int pedido = caixa.vendas().last().pedido;
        if (rejeicao)
            sefaz->rejeitarProxima(rejeicao, QStringLiteral("Rejeicao: Informado NCM inexistente"));
        const TNFCeController::Resultado r = TNFCeController().Emitir(pedido, QString());
        using S = TNFCeController::Resultado::Situacao;
        if (r.situacao != (rejeicao ? S::Rejeitada : S::Autorizada)) {
            qWarning() << "NFC-e:" << r.mensagem;
            return 0;
        }
        DM->Conn.close();
        shop.loginAsManager(*dm);
        return pedido;
    }

    QString daNota(const char* coluna, int pedido) {
        return valor(QStringLiteral("SELECT %1 FROM nfce WHERE CodPedido = %2")
                         .arg(QLatin1String(coluna))
                         .arg(pedido));
    }

    QStringList errosEsquema(const QByteArray& xml, const char* xsd) {
        return nfce::validarEsquema(xml, esquemas + QLatin1Char('/') + QLatin1String(xsd));
    }

private slots:
    void initTestCase() {
        esquemas = pastaEsquemas(QStringLiteral(TILVAR_SOURCE_DIR));
        QVERIFY2(!esquemas.isEmpty(), "schema folder not found (TILVAR_NFE_ESQUEMAS)");
        cert = CertificadosTeste::criar(dir.filePath(QStringLiteral("cert")));
        sefaz = std::make_unique<SefazSimulada>(cert.servidorCert, cert.servidorChave,
                                                cert.certificadoLoja, esquemas, kCsc, 1);
        QVERIFY(sefaz->porta() != 0);
        const StandardShop& shop = StandardShop::instance();
        TestDatabase& db = TestDatabase::instance();
        db.adminExec(
            QStringLiteral("CALL adm_GravarFiscal(%1, 'SP', '3550308', 'SAO PAULO', 'CENTRO', "
                           "'01001-000', '111222333444', 1, 2, 1, '%2')")
                .arg(shop.empresa)
                .arg(QString::fromLatin1(kCsc)));
        db.adminExec(QStringLiteral("CALL adm_AtivarFiscal(%1, 1)").arg(shop.empresa));
        dm = shop.makeDataModule();
        shop.loginAsManager(*dm);
        TCaixaController abre;
        abre.CaixaModel().CaixaId = shop.caixaId;
        abre.CaixaModel().CodFunc = shop.operadorId;
        abre.CaixaModel().ValorInicial = 100;
        QVERIFY(abre.AbrirCaixa());
        codigos = {QStringLiteral("7891000053508"), QStringLiteral("7894900011517"),
                   QStringLiteral("7896004000015")};
        db.createProduct(shop.empresa, QStringLiteral("BISCOITO RECHEADO"), 4, 0, codigos[0]);
        db.createProduct(shop.empresa, QStringLiteral("REFRIGERANTE LATA"), 2.5, 0, codigos[1],
                         QStringLiteral("CX"), 12);
        db.createProduct(shop.empresa, QStringLiteral("SABAO EM BARRA"), 1.9, 0, codigos[2]);
        db.adminExec(QStringLiteral(
            "UPDATE produto SET ncm = '19052090', cfop = 5102, csosn = '102', EstoqueAtual = 100"));

        AppConfig::Fiscal& f = appConfig().fiscal;
        f.certificado = cert.pfx;
        f.senhaCertificado = cert.senha;
        f.autoridadeCertificadora = cert.servidorCert;
        f.esquemas = esquemas;
        const QString base = QStringLiteral("https://127.0.0.1:%1/ws/").arg(sefaz->porta());
        f.urlAutorizacao = sefaz->url();
        f.urlEvento = base + QStringLiteral("NFeRecepcaoEvento4.asmx");
        f.urlInutilizacao = base + QStringLiteral("NFeInutilizacao4.asmx");
        f.tempoLimite = 10;
    }

    void init() {
        dlg.clear();
        sefaz->setPrazoCancelamento(30 * 60);
    }

    void cancelar_data() {
        QTest::addColumn<int>("minutosAtras"); // authorised that long ago (the server's window: 30)
        QTest::addColumn<int>("prazoSefaz");   // the state's window, seconds
        QTest::addColumn<int>("recusa");       // a refusal the state gives (0: none)
        QTest::addColumn<bool>("cancelada");
        QTest::addColumn<bool>("enviado");     // the event reached the state
        QTest::addColumn<QString>("mensagem"); // the message begins so
        QTest::newRow("inside the window")
            << 0 << 1800 << 0 << true << true << "NFC-e cancelada (protocolo ";
        QTest::newRow("29 minutes after")
            << 29 << 1800 << 0 << true << true << "NFC-e cancelada (protocolo ";
        QTest::newRow("outside the company's window")
            << 31 << 1800 << 0 << false << false
            << "Não foi possível cancelar a NFC-e: Prazo de cancelamento esgotado: a NFC-e só pode "
               "ser "
               "cancelada até 30 minutos após a autorização";
        QTest::newRow("outside the state's window")
            << 0 << 0 << 0 << false << true
            << "A SEFAZ recusou o cancelamento: 501 - Rejeicao: Prazo";
        QTest::newRow("refused by the state")
            << 0 << 1800 << 218 << false << true
            << "A SEFAZ recusou o cancelamento: 218 - Rejeicao: NF-e ja cancelada";
    }

    void cancelar() {
        QFETCH(int, minutosAtras);
        QFETCH(int, prazoSefaz);
        QFETCH(int, recusa);
        QFETCH(bool, cancelada);
        QFETCH(bool, enviado);
        QFETCH(QString, mensagem);
        const QString estoqueAntes = estoque();
        const QString totaisAntes = totaisCaixa();
        const int pedido = venderComNota();
        QVERIFY(pedido > 0);
        const QString estoqueVendido = estoque();
        const QString totaisVendido = totaisCaixa();
        QVERIFY(estoqueVendido != estoqueAntes);
        QVERIFY(totaisVendido != totaisAntes);
        if (minutosAtras)
            exec(QStringLiteral("UPDATE nfce SET DataAutorizacao = NOW() - INTERVAL %1 MINUTE - "
                                "INTERVAL 5 SECOND "
                                "WHERE CodPedido = %2")
                     .arg(minutosAtras)
                     .arg(pedido));
        sefaz->setPrazoCancelamento(prazoSefaz);
        if (recusa)
            sefaz->rejeitarProximoEvento(
                recusa, QStringLiteral("Rejeicao: NF-e ja cancelada na base de dados da SEFAZ"));
        const int eventos = sefaz->eventosRecebidos();

        TFrmCancelarNFCe w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::keyClicks(w.EdtVenda, QString::number(pedido));
        QTest::mouseClick(w.BtnPesquisar, Qt::LeftButton);
        QCOMPARE(w.Notas.rowCount(), 1);
        QCOMPARE(w.Notas.field(QStringLiteral("Chave")).asString(), daNota("Chave", pedido));
        QTest::keyClicks(w.EdtJustificativa, kJust);
        dlg.queueAsk(Button::Yes);
        QCOMPARE(w.CancelarNota(), cancelada);
        QCOMPARE(dlg.messages().size(), 1);
        QVERIFY2(dlg.lastText().startsWith(mensagem), qPrintable(dlg.describe()));
        QCOMPARE(sefaz->eventosRecebidos(), eventos + (enviado ? 1 : 0));
        QVERIFY2(sefaz->erros().isEmpty(), qPrintable(sefaz->erros().join(QLatin1Char('\n'))));

        QCOMPARE(daNota("Estatus", pedido),
                 cancelada ? QStringLiteral("cancelada") : QStringLiteral("autorizada"));
        QCOMPARE(
            valor(QStringLiteral("SELECT Estatus FROM pedido_venda WHERE Codigo = %1").arg(pedido)),
            cancelada ? QStringLiteral("CANCELADO") : QStringLiteral("FINALIZADO"));
        QCOMPARE(estoque(), cancelada ? estoqueAntes : estoqueVendido);
        QCOMPARE(totaisCaixa(), cancelada ? totaisAntes : totaisVendido);
        const QString eventoXml = valor(
            QStringLiteral("SELECT e.Xml FROM nfce_evento e JOIN nfce n ON n.NotaID = e.NotaID "
                           "WHERE n.CodPedido = %1")
                .arg(pedido));
        QCOMPARE(eventoXml.isEmpty(), !cancelada);
        if (cancelada) {
            const QStringList erros =
                errosEsquema(eventoXml.toUtf8(), "procEventoCancNFe_v1.00.xsd");
            QVERIFY2(erros.isEmpty(), qPrintable(erros.join(QLatin1Char('\n'))));
            QVERIFY(eventoXml.contains(daNota("Protocolo", pedido)));
            QCOMPARE(w.Notas.rowCount(), 0); // the list read again: no authorised note of the sale
            QCOMPARE(valor(QStringLiteral(
                               "SELECT MotivoCancelamento FROM pedido_venda WHERE Codigo = %1")
                               .arg(pedido)),
                     QStringLiteral("NFC-e cancelada: ") + kJust);
        }
    }

    // The server refuses a cashier whatever the window lets through; a justification under 15
    // characters is said before anything is sent.
    void soGerente() {
        const int pedido = venderComNota();
        QVERIFY(pedido > 0);
        const int nota = daNota("NotaID", pedido).toInt();
        const int eventos = sefaz->eventosRecebidos();
        const StandardShop& shop = StandardShop::instance();
        DM->Conn.close();
        shop.loginAsCashier(*dm);
        const TNFCeEventosController::Resultado r = TNFCeEventosController().Cancelar(nota, kJust);
        DM->Conn.close();
        shop.loginAsManager(*dm);
        QVERIFY(!r.ok);
        QCOMPARE(r.mensagem,
                 QStringLiteral(
                     "Não foi possível cancelar a NFC-e: Operação permitida somente ao gerente."));
        QCOMPARE(TNFCeEventosController().Cancelar(nota, QStringLiteral("curta demais")).mensagem,
                 QStringLiteral("Não foi possível cancelar a NFC-e: A justificativa deve ter de 15 "
                                "a 255 caracteres."));
        QCOMPARE(sefaz->eventosRecebidos(), eventos);
        QCOMPARE(daNota("Estatus", pedido), QStringLiteral("autorizada"));

        TFrmPrincipal principal;
        QVERIFY(principal.acao(QStringLiteral("Vendas"), QStringLiteral("Cancelar NFC-e")));
        QVERIFY(principal.acao(QStringLiteral("Vendas"), QStringLiteral("Exportar XML")));
        QVERIFY(principal.acao(QStringLiteral("Relatórios"), QStringLiteral("NFC-e emitidas")));
    }

    // A rejected note left for an hour and two numbers taken and never stored make one gap; a
    // recent rejected note and a contingency note are never proposed; the gap is voided.
    void inutilizar() {
        const int rejeitada = venderComNota(778);
        QVERIFY(rejeitada > 0);
        const int serie = daNota("Serie", rejeitada).toInt();
        const int n = daNota("Numero", rejeitada).toInt();
        exec(QStringLiteral(
                 "UPDATE nfce SET DataEmissao = NOW() - INTERVAL 1 HOUR WHERE CodPedido = %1")
                 .arg(rejeitada));
        exec(
            QStringLiteral("UPDATE nfce_serie SET UltimoNumero = UltimoNumero + 2 WHERE Serie = %1")
                .arg(serie));
        const int contingencia = venderComNota(778);
        QVERIFY(contingencia > 0);
        exec(QStringLiteral("UPDATE nfce SET Estatus = 'contingencia', TpEmis = 9, DataEmissao = "
                            "NOW() - INTERVAL 1 HOUR "
                            "WHERE CodPedido = %1")
                 .arg(contingencia));
        const int recente = venderComNota(778);
        QVERIFY(recente > 0);
        // Sent, its answer lost, not yet looked up: the state may have authorised it, so it holds
        // its number until the lookup says the state never got it.
        const int semResposta = venderComNota(778);
        QVERIFY(semResposta > 0);
        exec(QStringLiteral("UPDATE nfce SET Estatus = 'pendente', DataEmissao = NOW() - INTERVAL 1 "
                            "HOUR WHERE CodPedido = %1")
                 .arg(semResposta));

        TFrmCancelarNFCe w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY2(dlg.messages().isEmpty(), qPrintable(dlg.describe()));
        QCOMPARE(w.Lacunas.rowCount(), 1);
        QCOMPARE(w.EdtSerie->text(), QString::number(serie));
        QCOMPARE(w.EdtInicio->text(), QString::number(n));
        QCOMPARE(w.EdtFim->text(), QString::number(n + 2));

        // An authorised number is refused by the server before anything is sent.
        const int autorizada = daNota("Numero", venderComNota()).toInt();
        w.Paginas->setCurrentIndex(1);
        w.EdtInicio->setText(QString::number(autorizada));
        w.EdtFim->setText(QString::number(autorizada));
        QTest::keyClicks(w.EdtJustInutilizacao,
                         QStringLiteral("Numeros pulados por falha no sistema"));
        dlg.queueAsk(Button::Yes);
        QVERIFY(!w.Inutilizar());
        QCOMPARE(dlg.lastText(),
                 QStringLiteral("Não foi possível inutilizar a numeração: O número %1 não pode ser "
                                "inutilizado: foi autorizado.")
                     .arg(autorizada));
        QCOMPARE(sefaz->inutilizacoesRecebidas(), 0);

        w.EdtInicio->setText(QString::number(n));
        w.EdtFim->setText(QString::number(n + 2));
        dlg.queueAsk(Button::Yes);
        QVERIFY2(w.Inutilizar(), qPrintable(dlg.describe()));
        QVERIFY(dlg.lastText().startsWith(
            QStringLiteral("Números %1 a %2 da série %3 inutilizados (protocolo ")
                .arg(n)
                .arg(n + 2)
                .arg(serie)));
        QCOMPARE(sefaz->inutilizadas().size(), 1);
        QCOMPARE(daNota("Estatus", rejeitada), QStringLiteral("inutilizada"));
        QCOMPARE(daNota("Estatus", recente), QStringLiteral("rejeitada"));
        QCOMPARE(daNota("Estatus", contingencia), QStringLiteral("contingencia"));
        const QString xml =
            valor(QStringLiteral(
                      "SELECT Xml FROM nfce_inutilizacao WHERE Serie = %1 AND NumeroInicial = %2")
                      .arg(serie)
                      .arg(n));
        const QStringList erros = errosEsquema(xml.toUtf8(), "procInutNFe_v4.00.xsd");
        QVERIFY2(erros.isEmpty(), qPrintable(erros.join(QLatin1Char('\n'))));
        QCOMPARE(w.Lacunas.rowCount(), 0); // read again: nothing left to void

        exec(QStringLiteral("UPDATE nfce SET Pendencia = 'inutilizar' WHERE CodPedido = %1")
                 .arg(semResposta));
        w.CarregarLacunas();
        QCOMPARE(w.Lacunas.rowCount(), 1);
        QCOMPARE(w.EdtInicio->text(), daNota("Numero", semResposta));
        QCOMPARE(w.EdtFim->text(), daNota("Numero", semResposta));
    }

    // The month's zip from the window and from the admin tool: the same files, exactly the
    // month's authorised (and cancelled) notes, events and voidings, each valid against its
    // schema; a note of another month stays out. The summary lies beside it as PDF and CSV.
    void exportar() {
        const int antiga = venderComNota();
        QVERIFY(antiga > 0);
        exec(
            QStringLiteral(
                "UPDATE nfce SET DataEmissao = DataEmissao - INTERVAL 2 MONTH WHERE CodPedido = %1")
                .arg(antiga));
        const QDate hoje = QDate::currentDate();
        const QString mes = QStringLiteral("DataEmissao >= '%1' AND DataEmissao < '%2'")
                                .arg(hoje.toString(QStringLiteral("yyyy-MM-01")),
                                     hoje.addMonths(1).toString(QStringLiteral("yyyy-MM-01")));
        QStringList esperados =
            valor(QStringLiteral("SELECT GROUP_CONCAT(CONCAT('NFCe/', Chave, '-nfce.xml') ORDER BY "
                                 "Chave SEPARATOR ',') "
                                 "FROM nfce WHERE Estatus IN ('autorizada', 'cancelada') AND ") +
                  mes)
                .split(QLatin1Char(','));
        const int eventos = valor(QStringLiteral("SELECT COUNT(*) FROM nfce_evento")).toInt();
        const int inutilizacoes =
            valor(QStringLiteral("SELECT COUNT(*) FROM nfce_inutilizacao")).toInt();
        QVERIFY(esperados.size() >= 3 && eventos >= 2 && inutilizacoes == 1);

        TFrmExportarXml w;
        w.CmbMes->setCurrentIndex(hoje.month() - 1);
        w.EdtAno->setValue(hoje.year());
        const QString zip = dir.filePath(
            QStringLiteral("11222333000181-%1.zip").arg(hoje.toString(QStringLiteral("yyyy-MM"))));
        dlg.queueSaveFile(zip);
        QVERIFY2(w.Exportar(), qPrintable(dlg.describe()));
        QCOMPARE(dlg.calls(ScriptedDialogs::Kind::SaveFile)
                     .last()
                     .defaultValue.section(QLatin1Char('/'), -1),
                 zip.section(QLatin1Char('/'), -1)); // the suggested name: CNPJ and month

        const QString admin = dir.filePath(QStringLiteral("admin.zip"));
        const ExecucaoAdmin r = rodarAdmin(
            QStringLiteral(TILVAR_ADMIN_BIN), configAdmin(dir.path()),
            {"fiscal", "exportar", "--empresa", QString::number(StandardShop::instance().empresa),
             "--mes", hoje.toString(QStringLiteral("yyyy-MM")), "--saida", admin});
        QVERIFY2(r.codigo == 0, qPrintable(r.erros));
        QCOMPARE(r.saida, QStringLiteral("%1 NFC-e, %2 eventos, %3 inutilizações: %4")
                              .arg(esperados.size())
                              .arg(eventos)
                              .arg(inutilizacoes)
                              .arg(admin));

        // They carry customers' CPFs: readable by their owner alone.
        for (const QString& arquivo :
             {zip, admin, QString(zip).replace(QStringLiteral(".zip"), QStringLiteral("-resumo.csv")),
              QString(admin).replace(QStringLiteral(".zip"), QStringLiteral("-resumo.csv"))})
            QCOMPARE(QFileInfo(arquivo).permissions() &
                         (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther |
                          QFile::WriteOther | QFile::ExeGroup | QFile::ExeOther),
                     QFileDevice::Permissions());

        for (const QString& arquivo : {zip, admin}) {
            QStringList entradas =
                executar(QStringLiteral("unzip"), {QStringLiteral("-Z1"), arquivo});
            QCOMPARE(entradas.filter(QStringLiteral("NFCe/")).size(), esperados.size());
            QStringList notas = entradas.filter(QStringLiteral("NFCe/"));
            notas.sort();
            esperados.sort();
            QCOMPARE(notas, esperados);
            QCOMPARE(entradas.filter(QStringLiteral("Eventos/")).size(), eventos);
            QCOMPARE(entradas.filter(QStringLiteral("Inutilizacoes/")).size(), inutilizacoes);
            for (const QString& e : entradas) {
                const char* xsd = e.startsWith(QLatin1String("NFCe/")) ? "procNFe_v4.00.xsd"
                                  : e.startsWith(QLatin1String("Eventos/"))
                                      ? "procEventoCancNFe_v1.00.xsd"
                                      : "procInutNFe_v4.00.xsd";
                const QStringList erros = errosEsquema(entradaZip(arquivo, e), xsd);
                QVERIFY2(erros.isEmpty(),
                         qPrintable(e + QLatin1Char('\n') + erros.join(QLatin1Char('\n'))));
            }
            const QString base = arquivo.chopped(4) + QStringLiteral("-resumo");
            const QString pdf = textoPdf(base + QStringLiteral(".pdf")).join(QLatin1Char('\n'));
            QVERIFY2(pdf.contains(QStringLiteral("NFC-E EMITIDAS")) &&
                         pdf.contains(QStringLiteral("Cancelada")),
                     qPrintable(pdf));
            QVERIFY(QFileInfo(base + QStringLiteral(".csv")).size() > 0);
        }
    }

    // "NFC-e emitidas" of today, every register: each status' count and total as the server
    // holds them, in the PDF and the CSV; filtered by a status, only that one.
    void relatorio_data() {
        QTest::addColumn<int>("situacao"); // the combo's index
        QTest::addColumn<QString>("estatus");
        QTest::newRow("every status") << 0 << "";
        QTest::newRow("cancelled only") << 4 << "cancelada";
    }

    void relatorio() {
        QFETCH(int, situacao);
        QFETCH(QString, estatus);
        TFrmRelNFCeEmitidas w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.CmbSituacao->setCurrentIndex(situacao);
        const QString base = dir.filePath(QStringLiteral("emitidas%1").arg(situacao));
        Modais modais({[&](QWidget* m) {
            auto* p = qobject_cast<ReportPreview*>(m);
            QVERIFY2(p, "a pré-visualização era esperada");
            dlg.queueSaveFile(base + QStringLiteral(".pdf"));
            dlg.queueSaveFile(base + QStringLiteral(".csv"));
            p->BtnPDF->click();
            p->BtnCSV->click();
            p->reject();
        }});
        w.Confirmar();
        QCOMPARE(modais.pendentes(), 0);
        QVERIFY2(dlg.messages().isEmpty(), qPrintable(dlg.describe()));

        // Per status (today's notes; voided ranges count their numbers): "count total".
        const QString hoje = QStringLiteral("DATE(n.DataEmissao) = CURDATE()");
        const QString sql =
            QStringLiteral("SELECT GROUP_CONCAT(CONCAT(s, ' ', q, ' ', REPLACE(FORMAT(t, 2, "
                           "'pt_BR'), '.', '')) ORDER BY s SEPARATOR ';') FROM ("
                           " SELECT n.Estatus s, COUNT(*) q, SUM(p.TotalPedido) t FROM nfce n JOIN "
                           "pedido_venda p ON p.Codigo = n.CodPedido"
                           " WHERE %1 AND n.Estatus <> 'inutilizada' AND ('%2' = '' OR n.Estatus = "
                           "'%2') GROUP BY n.Estatus"
                           " UNION ALL SELECT 'inutilizada', SUM(NumeroFinal - NumeroInicial + 1), "
                           "0 FROM nfce_inutilizacao"
                           " WHERE '%2' = '' HAVING COUNT(*) > 0) x")
                .arg(hoje, estatus);
        const QStringList esperado = valor(sql).split(QLatin1Char(';'));
        QVERIFY(!esperado.isEmpty());

        // The CSV: one line per row, ";" separated; counted and summed here by status.
        QFile f(base + QStringLiteral(".csv"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList linhas =
            QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QMap<QString, std::pair<qint64, qint64>> porSituacao; // status -> count, cents
        const QMap<QString, QString> codigo{
            {QStringLiteral("Autorizada"), QStringLiteral("autorizada")},
            {QStringLiteral("Cancelada"), QStringLiteral("cancelada")},
            {QStringLiteral("Rejeitada"), QStringLiteral("rejeitada")},
            {QStringLiteral("Contingência pendente"), QStringLiteral("contingencia")},
            {QStringLiteral("Inutilizada"), QStringLiteral("inutilizada")},
            {QStringLiteral("Pendente"), QStringLiteral("pendente")}};
        for (const QString& l : linhas.mid(1)) {
            const QStringList c = l.split(QLatin1Char(';'));
            auto& s = porSituacao[codigo.value(QString::fromLatin1(c[0].toLatin1()), c[0])];
            s.first += c[4].toLongLong();
            s.second += qRound64(
                QString(c[9]).replace(QLatin1Char(','), QLatin1Char('.')).toDouble() * 100);
        }
        QStringList obtido;
        for (auto i = porSituacao.cbegin(); i != porSituacao.cend(); ++i)
            obtido << QStringLiteral("%1 %2 %3,%4")
                          .arg(i.key())
                          .arg(i.value().first)
                          .arg(i.value().second / 100)
                          .arg(i.value().second % 100, 2, 10, QLatin1Char('0'));
        QCOMPARE(obtido, esperado);

        // The PDF prints each group's count and total.
        const QStringList pdf = textoPdf(base + QStringLiteral(".pdf"));
        for (const QString& e : esperado) {
            const QStringList partes = e.split(QLatin1Char(' '));
            const QString rodape = QStringLiteral("Quantidade %1 %2").arg(partes[1], partes[2]);
            QVERIFY2(pdf.filter(rodape).size() == 1,
                     qPrintable(rodape + QLatin1Char('\n') + pdf.join(QLatin1Char('\n'))));
        }
    }
};

QTEST_MAIN(TestNFCeEventos)
#include "test_nfce_eventos.moc"
