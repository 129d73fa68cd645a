// One clock for every fiscal moment. The database server runs on UTC (a server of this test's
// own, --default-time-zone=+00:00), the till process in Tokyo (TZ, set by ctest) and the shop is
// in Manaus (AM, UTC-4), regime normal: the note is authorised by a stand-in that refuses a dhEmi more than
// 5 minutes off its clock (703/704), with dhEmi in -04:00 and the key's AAMM the shop's month.
// The month's boundary (22:00 on the 31st in São Paulo is still December) holds for the key, the
// QR code's day, the accountant's month and the report's day; dhCont and dhEvento come from the
// server's clock; the cancellation window is measured on it; a state's clock more than
// 2 minutes off the server's is told to the manager at login; stored moments become UTC once.
#include "app/U_Principal.h"
#include "controllers/CertificadoEstacao.h"
#include "controllers/ContingenciaNFCe.h"
#include "controllers/RelogioFiscal.h"
#include "data/Connection.h"
#include "controllers/UNFCeEventosController.h"
#include "data/Call.h"
#include "data/ResultSet.h"
#include "fiscal/Assinador.h"
#include "fiscal/FusoHorario.h"
#include "fiscal/MontadorNFCe.h"
#include "fiscal/Xml.h"
#include "models/U_NFCeEventosModel.h"
#include "models/U_NFCeModel.h"
#include "platform/AppConfig.h"
#include "platform/PosPrinterDecoder.h"
#include "platform/ScriptedDialogs.h"
#include "pos/UPedido.h"
#include "reports/UExportarXml.h"
#include "support/LojaFiscal.h"
#include "support/ServidorPrivado.h"
#include "support/StandardShop.h"
#include "support/TestDatabase.h"

#include <QComboBox>
#include <QFile>
#include <QSpinBox>
#include <QtTest>

namespace {

using Falha = SefazSimulada::Falha;

QString valor(const QString& sql) {
    return LojaFiscal::valor(sql);
}

void admin(const QString& sql) {
    TestDatabase::instance().adminExec(sql);
}

// The program's session clock moved (SET timestamp: NOW() and UTC_TIMESTAMP() follow it), as a
// server whose clock is not the workstation's.
void relogioDoServidor(int segundosAdiante) {
    Call(DM->Conn, QStringLiteral("SET @@timestamp = DEFAULT")).exec();
    if (segundosAdiante != 0)
        Call(DM->Conn, QStringLiteral("SET @@timestamp = UNIX_TIMESTAMP(NOW(6)) + %1")
                           .arg(segundosAdiante))
            .exec();
}

QString dataHora(xmlNode* raiz, const char* nome) {
    return nfce::texto(raiz, nome);
}

// The moment is `esperado` within a minute, written with the offset `offset`.
void conferirMomento(const QString& texto, const QDateTime& esperado, const QString& offset) {
    QVERIFY2(texto.endsWith(offset), qPrintable(texto + QStringLiteral(" sem ") + offset));
    const QDateTime d = QDateTime::fromString(texto, Qt::ISODate);
    QVERIFY2(d.isValid(), qPrintable(texto));
    QVERIFY2(qAbs(d.secsTo(esperado)) <= 60,
             qPrintable(texto + QStringLiteral(" longe de ") + esperado.toString(Qt::ISODate)));
}

ServidorPrivado& servidorUtc() {
    qputenv("TILVAR_DB_SERVER_OPTIONS", "--default-time-zone=+00:00");
    static ServidorPrivado s;
    return s;
}

} // namespace

class TestRelogio : public QObject {
    Q_OBJECT
    std::unique_ptr<TDM> dm;
    ScriptedDialogs dlg;
    TFrmPedido* frm = nullptr;
    LojaFiscal loja;
    int notaAm = 0; // the first sale's note, authorised

    SefazSimulada& sefaz() { return *loja.sefaz; }

    // A sale of one biscuit on the till; its note's id.
    int vender() {
        StandardShop::instance().loginAsCashier(*dm);
        frm = new TFrmPedido;
        FrmPedido = frm;
        frm->show();
        const int pedido = venderNoCaixa(frm, dlg, {LojaFiscal::kBiscoito});
        delete frm;
        frm = nullptr;
        FrmPedido = nullptr;
        if (pedido <= 0)
            return 0;
        return valor(QStringLiteral("SELECT MAX(NotaID) FROM nfce WHERE CodPedido = %1").arg(pedido))
            .toInt();
    }

    void fiscalEm(const QString& uf, const QString& municipio) {
        admin(QStringLiteral("UPDATE empresa_fiscal SET UF = '%1', CodMunicipio = '%2' "
                             "WHERE CodEmpresa = %3")
                  .arg(uf, municipio)
                  .arg(StandardShop::instance().empresa));
    }

private slots:
    void initTestCase() {
        QCOMPARE(QTimeZone::systemTimeZoneId(), QByteArray("Asia/Tokyo"));
        servidorUtc().usarNosTestes();
        const StandardShop& shop = StandardShop::instance();
        QCOMPARE(valor(QStringLiteral("SELECT @@time_zone")), QStringLiteral("+00:00"));
        dm = shop.makeDataModule();
        QString erro;
        QVERIFY2(loja.preparar(5, &erro), qPrintable(erro));
        // A shop of the normal regime (CRT 3): ICMS by CST, PIS/COFINS by rate, the IBS/CBS group.
        admin(QStringLiteral("CALL adm_GravarFiscal(%1, 'AM', '1302603', 'MANAUS', 'CENTRO', "
                             "'69005-000', '111222333444', 3, 2, 1, '%2')")
                  .arg(shop.empresa)
                  .arg(QString::fromLatin1(LojaFiscal::kCsc)));
        admin(QStringLiteral("UPDATE produto SET CST = '00', AliquotaIcms = 20, PISCST = 1, "
                             "AliquotaPIS = 0.65, COFINSCST = 1, AliquotaCOFINS = 3 "
                             "WHERE CodEmpresa = %1")
                  .arg(shop.empresa));
        // Amazonas refuses a note without its technical responsible (972).
        admin(QStringLiteral("CALL adm_GravarResponsavelTecnico(%1, '11222333000181', 'SUPORTE', "
                             "'suporte@example.com', '1133334444', NULL, NULL)")
                  .arg(shop.empresa));
        AppConfig::Fiscal& f = appConfig().fiscal;
        f.urlQrCode = QStringLiteral("https://127.0.0.1/nfce/qrcode");
        f.urlChave = QStringLiteral("https://127.0.0.1/nfce/consulta");
        QVERIFY(shop.abrirCaixaDoOperador(*dm));
        appConfig().impressora = AppConfig::Impressora{};
        appConfig().impressora.porta = QStringLiteral("file:") + loja.dir.filePath(QStringLiteral("p.bin"));
    }

    void init() {
        dlg.clear();
        relogioDoServidor(0);
        sefaz().setDesvioRelogio(0);
        sefaz().setFalha(Falha::Nenhuma);
        ContingenciaNFCe::sair();
    }

    void cleanup() {
        relogioDoServidor(0);
        sefaz().setDesvioRelogio(0);
        sefaz().setFalha(Falha::Nenhuma);
        ContingenciaNFCe::sair();
    }

    // The note of a sale in Manaus, sold from Tokyo on a UTC server: authorised, dhEmi in -04:00
    // at the server's moment, the key's AAMM Manaus's month.
    void vendaNoAmazonasAutorizada() {
        const QDateTime antes = QDateTime::currentDateTimeUtc();
        notaAm = vender();
        QVERIFY2(notaAm > 0, qPrintable(dlg.describe()));
        QVERIFY2(sefaz().erros().isEmpty(), qPrintable(sefaz().erros().join('\n')));
        QCOMPARE(valor(QStringLiteral("SELECT CONCAT(Estatus, ' ', COALESCE(CStat, ''), ' ', Motivo) "
                                      "FROM nfce WHERE NotaID = %1").arg(notaAm)),
                 QStringLiteral("autorizada 100 Autorizado o uso da NF-e"));
        const QByteArray xml = valor(QStringLiteral("SELECT Xml FROM nfce WHERE NotaID = %1").arg(notaAm)).toUtf8();
        nfce::XmlDoc doc = nfce::lerXml(xml);
        xmlNode* raiz = xmlDocGetRootElement(doc.get());
        QCOMPARE(nfce::texto(raiz, "CRT"), QStringLiteral("3"));
        QVERIFY(nfce::achar(raiz, "ICMS00") && nfce::achar(raiz, "IBSCBSTot"));
        const QString dhEmi = dataHora(raiz, "dhEmi");
        conferirMomento(dhEmi, antes, QStringLiteral("-04:00"));
        const QString chave = valor(QStringLiteral("SELECT Chave FROM nfce WHERE NotaID = %1").arg(notaAm));
        QCOMPARE(chave.left(2), QStringLiteral("13"));
        QCOMPARE(chave.mid(2, 4), antes.toTimeZone(QTimeZone("America/Manaus")).toString(QStringLiteral("yyMM")));
        // Stored as UTC: the server's clock, not a wall clock of either side.
        const QDateTime guardada = nfce::comoUtc(QDateTime::fromString(
            valor(QStringLiteral("SELECT DATE_FORMAT(DataEmissao, '%Y-%m-%dT%H:%i:%s') FROM nfce "
                                 "WHERE NotaID = %1").arg(notaAm)), Qt::ISODate));
        QVERIFY(qAbs(guardada.secsTo(antes)) <= 60);

        // The DANFE: both moments in Manaus's time, although the state answered in Brasília's.
        const QString recebido = dataHora(raiz, "dhRecbto");
        QVERIFY2(recebido.endsWith(QStringLiteral("-03:00")), qPrintable(recebido));
        QFile f(loja.dir.filePath(QStringLiteral("p.bin")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<DecodedPrint> docs = PosPrinterDecoder::decodeDocuments(f.readAll());
        QVERIFY(!docs.isEmpty());
        const QString danfe = docs.last().lines.join(QLatin1Char('\n'));
        const QTimeZone manaus("America/Manaus");
        const QString formato = QStringLiteral("dd/MM/yyyy HH:mm:ss");
        QVERIFY2(danfe.contains(QStringLiteral("Data de autorização: ") +
                                QDateTime::fromString(recebido, Qt::ISODate).toTimeZone(manaus).toString(formato)),
                 qPrintable(danfe));
        QVERIFY2(danfe.contains(QDateTime::fromString(dhEmi, Qt::ISODate).toTimeZone(manaus).toString(formato)),
                 qPrintable(danfe));
    }

    // The state's rule in the stand-in: a dhEmi more than 5 minutes off its clock is refused.
    void sefazRecusaDhEmiForaDoRelogio_data() {
        QTest::addColumn<int>("desvio");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("SEFAZ 10 min adiantada: 704") << 600 << QStringLiteral("rejeitada 704");
        QTest::newRow("SEFAZ 10 min atrasada: 703") << -600 << QStringLiteral("rejeitada 703");
        QTest::newRow("SEFAZ 4 min atrasada: autorizada") << -240 << QStringLiteral("autorizada 100");
    }
    void sefazRecusaDhEmiForaDoRelogio() {
        QFETCH(int, desvio);
        QFETCH(QString, esperado);
        sefaz().setDesvioRelogio(desvio);
        const int nota = vender();
        QVERIFY2(nota > 0, qPrintable(dlg.describe()));
        QCOMPARE(valor(QStringLiteral("SELECT CONCAT(Estatus, ' ', CStat) FROM nfce WHERE NotaID = %1")
                           .arg(nota)),
                 esperado);
    }

    // 22:00 on the 31st in São Paulo is 01:00 on the 1st in UTC: the key's AAMM, the QR code's
    // day, the accountant's month and the report's day are the shop's.
    void viradaDoMes_data() {
        QTest::addColumn<QString>("uf");
        QTest::addColumn<QString>("municipio");
        QTest::addColumn<QString>("utc");
        QTest::addColumn<QString>("aamm");
        QTest::addColumn<QString>("dia");
        QTest::addColumn<int>("mes"); // the accountant's month holding it
        QTest::newRow("SP 22:00 do dia 31") << "SP" << "3550308" << "2027-01-01 01:00:00" << "2612" << "31" << 12;
        QTest::newRow("SP 00:30 do dia 1") << "SP" << "3550308" << "2027-01-01 03:30:00" << "2701" << "01" << 1;
        QTest::newRow("Manaus 21:00 do dia 31") << "AM" << "1302603" << "2027-01-01 01:00:00" << "2612" << "31" << 12;
        QTest::newRow("Eirunepé 20:30 do dia 31") << "AM" << "1301407" << "2027-01-01 01:30:00" << "2612" << "31" << 12;
        QTest::newRow("Noronha 00:30 do dia 1") << "PE" << "2605459" << "2027-01-01 02:30:00" << "2701" << "01" << 1;
        QTest::newRow("Recife 23:30 do dia 31") << "PE" << "2611606" << "2027-01-01 02:30:00" << "2612" << "31" << 12;
    }
    void viradaDoMes() {
        QFETCH(QString, uf);
        QFETCH(QString, municipio);
        QFETCH(QString, utc);
        QFETCH(QString, aamm);
        QFETCH(QString, dia);
        QFETCH(int, mes);
        QVERIFY(notaAm > 0);
        StandardShop::instance().loginAsManager(*dm);
        fiscalEm(uf, municipio);
        admin(QStringLiteral("UPDATE nfce SET DataEmissao = '%1' WHERE NotaID = %2").arg(utc).arg(notaAm));
        TNFCeModel m;
        m.CodEmpresa = DM->codEmpresa();
        m.CodCnpj = DM->cnpj();
        const nfce::Nota nota = m.ConsultaVenda(notaAm);
        nfce::NotaMontada montada = nfce::montarNFCe(nota, QStringLiteral("1.0"));
        QCOMPARE(montada.chave.mid(2, 4), aamm);
        signatarioDaEstacao().assinar(montada.doc, "infNFe");
        QCOMPARE(nfce::dadosQrCodeOffline(montada.doc.get()).left(3), dia + QLatin1Char('|'));

        const QString chave = valor(QStringLiteral("SELECT Chave FROM nfce WHERE NotaID = %1").arg(notaAm));
        TNFCeEventosModel ev;
        ev.CodEmpresa = DM->codEmpresa();
        ev.CodCnpj = DM->cnpj();
        auto exporta = [&](int ano, int mesExportado) {
            ResultSet arquivos;
            ev.Exportar(ano, mesExportado, arquivos);
            for (bool ok = arquivos.first(); ok; ok = arquivos.next())
                if (arquivos.field(QStringLiteral("Nome")).asString() == chave + QStringLiteral("-nfce.xml"))
                    return true;
            return false;
        };
        QCOMPARE(exporta(2026, 12), mes == 12);
        QCOMPARE(exporta(2027, 1), mes == 1);

        // The notes' report of the shop's day.
        const QDate diaDaLoja = mes == 12 ? QDate(2026, 12, 31) : QDate(2027, 1, 1);
        ResultSet linhas;
        ev.RelEmitidas(QDateTime(diaDaLoja, QTime(0, 0)), QDateTime(diaDaLoja, QTime(23, 59, 59)), 0,
                       {}, linhas);
        QVERIFY(linhas.locate(QStringLiteral("Chave"), chave));
        fiscalEm(QStringLiteral("AM"), QStringLiteral("1302603"));
    }

    // Offline: dhCont is the server's clock (an hour ahead of this machine here), in -04:00.
    void dhContDoRelogioDoServidor() {
        relogioDoServidor(3600);
        sefaz().setFalha(Falha::Fora);
        const int nota = vender();
        QVERIFY2(nota > 0, qPrintable(dlg.describe()));
        QCOMPARE(valor(QStringLiteral("SELECT CONCAT(Estatus, TpEmis) FROM nfce WHERE NotaID = %1").arg(nota)),
                 QStringLiteral("contingencia9"));
        const QByteArray xml = valor(QStringLiteral("SELECT Xml FROM nfce WHERE NotaID = %1").arg(nota)).toUtf8();
        nfce::XmlDoc doc = nfce::lerXml(xml);
        xmlNode* raiz = xmlDocGetRootElement(doc.get());
        const QDateTime servidor = QDateTime::currentDateTimeUtc().addSecs(3600);
        conferirMomento(dataHora(raiz, "dhCont"), servidor, QStringLiteral("-04:00"));
        conferirMomento(dataHora(raiz, "dhEmi"), servidor, QStringLiteral("-04:00"));
    }

    // The cancellation: dhEvento by the server's clock; the window (30 min) counted on it from
    // the authorisation.
    void cancelamentoNoRelogioDoServidor_data() {
        QTest::addColumn<int>("depois"); // seconds the server's clock is past the authorisation
        QTest::addColumn<bool>("aceito");
        QTest::newRow("29 minutos: cancelada") << 29 * 60 << true;
        QTest::newRow("31 minutos: fora do prazo") << 31 * 60 << false;
    }
    void cancelamentoNoRelogioDoServidor() {
        QFETCH(int, depois);
        QFETCH(bool, aceito);
        sefaz().setPrazoCancelamento(24 * 3600); // the server's window is the one tested
        const int nota = vender();
        QVERIFY2(nota > 0, qPrintable(dlg.describe()));
        QCOMPARE(valor(QStringLiteral("SELECT Estatus FROM nfce WHERE NotaID = %1").arg(nota)),
                 QStringLiteral("autorizada"));
        StandardShop::instance().loginAsManager(*dm);
        relogioDoServidor(depois);
        const int eventos = sefaz().eventosRecebidos();
        const TNFCeEventosController::Resultado r =
            TNFCeEventosController().Cancelar(nota, QStringLiteral("CANCELAMENTO PEDIDO PELO CLIENTE"));
        QCOMPARE(r.ok, aceito);
        if (!aceito) {
            QVERIFY2(r.mensagem.contains(QStringLiteral("Prazo de cancelamento esgotado")),
                     qPrintable(r.mensagem));
            QCOMPARE(sefaz().eventosRecebidos(), eventos);
            return;
        }
        const QByteArray xml = valor(QStringLiteral("SELECT Xml FROM nfce_evento WHERE NotaID = %1").arg(nota)).toUtf8();
        nfce::XmlDoc doc = nfce::lerXml(xml);
        conferirMomento(dataHora(xmlDocGetRootElement(doc.get()), "dhEvento"),
                        QDateTime::currentDateTimeUtc().addSecs(depois), QStringLiteral("-04:00"));
    }

    // "Exportar XML" proposes the month before the shop's, by the server's clock (here 40 days
    // past this machine's).
    void mesDoContadorProposto() {
        StandardShop::instance().loginAsManager(*dm);
        relogioDoServidor(40 * 86400);
        const QDate anterior = QDateTime::currentDateTimeUtc()
                                   .addSecs(40 * 86400)
                                   .toTimeZone(QTimeZone("America/Manaus"))
                                   .date()
                                   .addMonths(-1);
        TFrmExportarXml w;
        QCOMPARE(w.CmbMes->currentIndex() + 1, anterior.month());
        QCOMPARE(w.EdtAno->value(), anterior.year());
    }

    // Every answer's dhRecbto against the server's clock: off by more than 2 minutes, the
    // manager is told at login.
    void avisoDoRelogioDaSefaz_data() {
        QTest::addColumn<int>("desvio");
        QTest::addColumn<QString>("aviso");
        QTest::newRow("1 min: nada") << 60 << QString();
        QTest::newRow("SEFAZ 3 min adiantada") << 180 << QStringLiteral("3 min atrasado");
        QTest::newRow("SEFAZ 3 min atrasada") << -180 << QStringLiteral("3 min adiantado");
    }
    void avisoDoRelogioDaSefaz() {
        QFETCH(int, desvio);
        QFETCH(QString, aviso);
        sefaz().setDesvioRelogio(desvio);
        const int nota = vender();
        QVERIFY2(nota > 0, qPrintable(dlg.describe()));
        QCOMPARE(valor(QStringLiteral("SELECT Estatus FROM nfce WHERE NotaID = %1").arg(nota)),
                 QStringLiteral("autorizada"));
        StandardShop::instance().loginAsManager(*dm);
        dlg.clear();
        TFrmPrincipal w;
        w.AvisarNFCe();
        const QString texto = dlg.messages().isEmpty() ? QString() : dlg.messages().first().text;
        if (aviso.isEmpty()) {
            QVERIFY2(!texto.contains(QStringLiteral("relógio")), qPrintable(texto));
            return;
        }
        QVERIFY2(texto.contains(QStringLiteral("O relógio do servidor de banco de dados está ") + aviso),
                 qPrintable(dlg.describe()));
        QVERIFY(texto.contains(QStringLiteral("(NTP)")));
    }

    // With the server away, the clock is the server's as last learnt carried on by the monotonic
    // clock, never this machine's wall clock (here six years apart).
    void relogioAprendidoSemServidor() {
        const QDateTime aprendido(QDate(2020, 12, 31), QTime(23, 30), Qt::UTC);
        nfce::relogio::aprender(aprendido, QStringLiteral("PE"), QStringLiteral("2605459"));
        ConnectionSettings longe;
        longe.port = 1; // nothing listens there
        longe.connectTimeout = 2;
        Connection semServidor(longe);
        const QDateTime agora = RelogioFiscal::agoraUtc(
            {StandardShop::instance().empresa, DM->cnpj(), &semServidor});
        QVERIFY2(agora >= aprendido && agora < aprendido.addSecs(60), qPrintable(agora.toString(Qt::ISODate)));
        const QDateTime naLoja = RelogioFiscal::agoraNaLoja(
            {StandardShop::instance().empresa, DM->cnpj(), &semServidor});
        QCOMPARE(naLoja.offsetFromUtc(), -2 * 3600);
        QCOMPARE(naLoja.date(), QDate(2020, 12, 31));
        QCOMPARE(nfce::dataHoraXml(naLoja).left(16), QStringLiteral("2020-12-31T21:30"));
        QVERIFY(nfce::dataHoraXml(naLoja).endsWith(QStringLiteral("-02:00")));
    }

    // The server's offsets (its months and days) are the zones of the program's table.
    void tabelaDeFusosDoServidor() {
        TestDatabase& db = TestDatabase::instance();
        const int linhas = db.adminValue(QStringLiteral("SELECT COUNT(*) FROM fuso_horario")).toInt();
        QCOMPARE(linhas, 27 + 12);
        for (int i = 0; i < linhas; ++i) {
            const QStringList l = valor(QStringLiteral("SELECT CONCAT_WS('|', UF, CodMunicipio, Zona, Minutos) "
                                                       "FROM fuso_horario ORDER BY UF, CodMunicipio LIMIT 1 OFFSET %1")
                                            .arg(i))
                                      .split(QLatin1Char('|'));
            QCOMPARE(l.size(), 4);
            const QTimeZone z = nfce::fusoDaLoja(l[0], l[1]);
            QCOMPARE(QString::fromLatin1(z.id()), l[2]);
            QCOMPARE(z.offsetFromUtc(QDateTime::currentDateTimeUtc()) / 60, l[3].toInt());
        }
    }

    // Stored moments become UTC once: from the note's own XML when it has one, else the server's
    // NOW() offset (DataEmissao) or the shop's zone (the workstation's moments).
    void migracaoUmaVez() {
        QVERIFY(notaAm > 0);
        const QString outra = valor(QStringLiteral("SELECT MAX(NotaID) FROM nfce WHERE NotaID <> %1").arg(notaAm));
        admin(QStringLiteral("DELETE FROM relogio_migracao"));
        admin(QStringLiteral("UPDATE nfce SET DataEmissao = '2026-12-31 22:00:00', "
                             "Xml = REGEXP_REPLACE(Xml, '<dhEmi>[^<]*</dhEmi>', "
                             "'<dhEmi>2026-12-31T21:00:00-04:00</dhEmi>'), "
                             "DataAutorizacao = '2026-12-31 21:00:05' WHERE NotaID = %1").arg(notaAm));
        // (its state stays: the server allows only the changes of a note's life)
        admin(QStringLiteral("UPDATE nfce SET DataEmissao = '2026-12-31 22:00:00', Xml = NULL, "
                             "DataAutorizacao = '2026-12-31 21:00:05' WHERE NotaID = %1").arg(outra));
        const QString dhRecbto = valor(QStringLiteral(
            "SELECT REGEXP_SUBSTR(Xml, '(?<=<dhRecbto>)[^<]*') FROM nfce WHERE NotaID = %1").arg(notaAm));
        for (int vez = 0; vez < 2; ++vez) {
            admin(QStringLiteral("CALL adm_MigrarRelogioFiscal()"));
            QCOMPARE(valor(QStringLiteral("SELECT CAST(DataEmissao AS CHAR) FROM nfce WHERE NotaID = %1").arg(notaAm)),
                     QStringLiteral("2027-01-01 01:00:00"));
            QCOMPARE(valor(QStringLiteral("SELECT DATE_FORMAT(DataAutorizacao, '%Y-%m-%dT%H:%i:%s') "
                                          "FROM nfce WHERE NotaID = %1").arg(notaAm)),
                     QDateTime::fromString(dhRecbto, Qt::ISODate).toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
            // No XML: DataEmissao was the server's NOW() (UTC here), the authorisation Manaus's.
            QCOMPARE(valor(QStringLiteral("SELECT CAST(DataEmissao AS CHAR) FROM nfce WHERE NotaID = %1").arg(outra)),
                     QStringLiteral("2026-12-31 22:00:00"));
            QCOMPARE(valor(QStringLiteral("SELECT CAST(DataAutorizacao AS CHAR) FROM nfce WHERE NotaID = %1").arg(outra)),
                     QStringLiteral("2027-01-01 01:00:05"));
        }
    }
};

QTEST_MAIN(TestRelogio)
#include "test_relogio.moc"
