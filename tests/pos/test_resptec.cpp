// The technical responsible (infRespTec) and its CSRT against the state's stand-in, which
// applies the states' rules (972 without the group in AL, AM, MS, PE, PR, SC, TO; 975 for a
// missing or wrong CSRT hash in PR): sales at the till of a shop in PR (and AM, SP), online and
// offline; `tilvar-admin fiscal responsavel` and "Configuração Fiscal" keep the CSRT on the
// server and never show it; `tilvar-admin fiscal enderecos` prints the addresses in use; an
// event (cancellation, substitution) or voiding its schema refuses is not sent.
#include "controllers/ContingenciaNFCe.h"
#include "controllers/TransmissaoNFCe.h"
#include "fiscal/Signatario.h"
#include "controllers/UNFCeEventosController.h"
#include "controllers/URespTecController.h"
#include "data/DataModule.h"
#include "data/ResultSet.h"
#include "fiscal/Certificado.h"
#include "fiscal/ClienteSefaz.h"
#include "fiscal/EnderecosSefaz.h"
#include "fiscal/Xml.h"
#include "platform/AppConfig.h"
#include "platform/ScriptedDialogs.h"
#include "pos/UPedido.h"
#include "registries/UConfiguracaoFiscal.h"
#include "registries/UPainelRespTec.h"
#include "support/PassosCaixa.h"
#include "support/FerramentaAdmin.h"
#include "support/LojaFiscal.h"
#include "support/StandardShop.h"
#include "support/TestDatabase.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

using Falha = SefazSimulada::Falha;

const QByteArray kCsrt = "G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO";
const QByteArray kOutroCsrt = "OUTRO0CSRT0DO0FISCO0123456789ABCDEF";
const QString kRespCnpj = QStringLiteral("99887766000105");
const QString kJust = QStringLiteral("Cliente desistiu da compra no caixa");

QString valor(const QString& sql) {
    return LojaFiscal::valor(sql);
}

void exec(const QString& sql) {
    TestDatabase::instance().adminExec(sql);
}

void definirUF(const QString& uf, const QString& municipio) {
    exec(QStringLiteral("CALL adm_GravarFiscal(%1, '%2', '%3', 'CIDADE', 'CENTRO', '80010-000', "
                        "'9012345678', 1, 2, 1, '')")
             .arg(StandardShop::instance().empresa)
             .arg(uf, municipio));
}

// The responsible: none, without a CSRT, or with CSRT 01.
enum class Resp { Nenhum, SemCsrt, ComCsrt };

void definirResponsavel(Resp r) {
    const int empresa = StandardShop::instance().empresa;
    exec(QStringLiteral("DELETE FROM empresa_resptec WHERE CodEmpresa = %1").arg(empresa));
    if (r != Resp::Nenhum)
        exec(QStringLiteral("CALL adm_GravarResponsavelTecnico(%1, '%2', 'SUPORTE TILVAR', "
                            "'suporte@example.com', '1140040000', %3, '%4')")
                 .arg(empresa)
                 .arg(kRespCnpj)
                 .arg(r == Resp::ComCsrt ? 1 : 0)
                 .arg(r == Resp::ComCsrt ? QString::fromLatin1(kCsrt) : QString()));
}

QString hashEsperado(const QByteArray& csrt, const QString& chave) {
    return QString::fromLatin1(
        QCryptographicHash::hash(csrt + chave.toLatin1(), QCryptographicHash::Sha1).toBase64());
}

// A copy of the schema package where the events' descEvento and the voiding's xServ take other
// values: what the program builds is then refused by "its" schema.
QString esquemasAlterados(const QString& original, const QString& destino) {
    QDir().mkpath(destino);
    QDirIterator it(original, {QStringLiteral("*.xsd")}, QDir::Files);
    while (it.hasNext()) {
        const QString arquivo = it.next();
        QFile f(arquivo);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QByteArray texto = f.readAll();
        texto.replace("value=\"Cancelamento\"", "value=\"Cancelado\"");
        texto.replace("value=\"Cancelamento por substituicao\"", "value=\"Cancelado por substituicao\"");
        texto.replace("value=\"INUTILIZAR\"", "value=\"INUTILIZADO\"");
        QFile g(QDir(destino).filePath(QFileInfo(arquivo).fileName()));
        if (!g.open(QIODevice::WriteOnly))
            return {};
        g.write(texto);
    }
    return destino;
}

} // namespace

Q_DECLARE_METATYPE(Resp)

class TestRespTec : public QObject {
    Q_OBJECT
    std::unique_ptr<TDM> dm;
    ScriptedDialogs dlg;
    TFrmPedido* frm = nullptr;
    LojaFiscal loja;
    QString config;

    SefazSimulada& sefaz() { return *loja.sefaz; }

    ExecucaoAdmin admin(const QStringList& args, const QByteArray& entrada = {},
                        const QString& arquivo = {}) {
        return rodarAdmin(QStringLiteral(TILVAR_ADMIN_BIN), arquivo.isEmpty() ? config : arquivo,
                          args, entrada);
    }

    // "Estatus|CStat" of the sale's note with this emission type, and its XML.
    static QString situacao(int pedido, int tpEmis = 1) {
        return valor(QStringLiteral("SELECT CONCAT_WS('|', Estatus, CStat) FROM nfce WHERE "
                                    "CodPedido = %1 AND TpEmis = %2")
                         .arg(pedido)
                         .arg(tpEmis));
    }
    static QString xmlDaNota(int pedido, int tpEmis = 1) {
        return valor(QStringLiteral("SELECT Xml FROM nfce WHERE CodPedido = %1 AND TpEmis = %2")
                         .arg(pedido)
                         .arg(tpEmis));
    }

    // The note's infRespTec as the state reads it, hash checked against its own key.
    void conferirGrupo(const QString& xml, bool comCsrt) {
        nfce::XmlDoc doc = nfce::lerXml(xml.toUtf8());
        xmlNode* raiz = xmlDocGetRootElement(doc.get());
        xmlNode* grupo = nfce::achar(raiz, "infRespTec");
        QVERIFY2(grupo, qPrintable(xml.left(300)));
        QCOMPARE(nfce::texto(grupo, "CNPJ"), kRespCnpj);
        QCOMPARE(nfce::texto(grupo, "xContato"), QStringLiteral("SUPORTE TILVAR"));
        xmlChar* id = xmlGetProp(nfce::achar(raiz, "infNFe"), BAD_CAST "Id");
        const QString chave = QString::fromLatin1(reinterpret_cast<const char*>(id)).mid(3);
        xmlFree(id);
        QCOMPARE(nfce::texto(grupo, "idCSRT"), comCsrt ? QStringLiteral("01") : QString());
        QCOMPARE(nfce::texto(grupo, "hashCSRT"), comCsrt ? hashEsperado(kCsrt, chave) : QString());
        QVERIFY(!xml.contains(QString::fromLatin1(kCsrt)));
    }

    void comoGerente() {
        DM->Conn.close();
        StandardShop::instance().loginAsManager(*dm);
    }

private slots:
    void initTestCase() {
        const StandardShop& shop = StandardShop::instance();
        dm = shop.makeDataModule();
        QString erro;
        QVERIFY2(loja.preparar(5, &erro), qPrintable(erro));
        QVERIFY(shop.abrirCaixaDoOperador(*dm));
        sefaz().setCsrt(1, kCsrt);
        const QString base = QStringLiteral("https://127.0.0.1:%1/ws/").arg(sefaz().porta());
        appConfig().fiscal.urlInutilizacao = base + QStringLiteral("NFeInutilizacao4.asmx");
        appConfig().impressora = AppConfig::Impressora{};
        appConfig().impressora.porta = QStringLiteral("file:") + loja.dir.filePath(QStringLiteral("p.bin"));
        config = configAdmin(loja.dir.path());
        QVERIFY(!config.isEmpty());
    }

    void init() {
        dlg.clear();
        ContingenciaNFCe::sair();
        sefaz().setFalha(Falha::Nenhuma);
        sefaz().setCsrt(1, kCsrt);
        appConfig().fiscal.esquemas = loja.esquemas;
        appConfig().fiscal.validarEsquema = true;
        DM->Conn.close();
        StandardShop::instance().loginAsCashier(*dm);
        mostrarTelaCaixa(frm);
    }

    void cleanup() {
        fecharTelaCaixa(frm);
        sefaz().setFalha(Falha::Nenhuma);
        ContingenciaNFCe::sair();
    }

    // A sale at the till of a shop of each state, with and without the responsible and its
    // CSRT: the states that demand the group refuse a note without it, PR checks the hash.
    void vendaNoCaixa_data() {
        QTest::addColumn<QString>("uf");
        QTest::addColumn<QString>("municipio");
        QTest::addColumn<Resp>("resp");
        QTest::addColumn<bool>("outroCsrt"); // the state holds another CSRT than the server
        QTest::addColumn<QString>("situacao");
        QTest::newRow("PR with responsible and CSRT")
            << "PR" << "4106902" << Resp::ComCsrt << false << "autorizada|100";
        QTest::newRow("PR without responsible")
            << "PR" << "4106902" << Resp::Nenhum << false << "rejeitada|972";
        QTest::newRow("PR with responsible, no CSRT")
            << "PR" << "4106902" << Resp::SemCsrt << false << "rejeitada|975";
        QTest::newRow("PR, hash over another CSRT")
            << "PR" << "4106902" << Resp::ComCsrt << true << "rejeitada|975";
        QTest::newRow("AM without responsible")
            << "AM" << "1302603" << Resp::Nenhum << false << "rejeitada|972";
        QTest::newRow("AM with responsible, no CSRT")
            << "AM" << "1302603" << Resp::SemCsrt << false << "autorizada|100";
        QTest::newRow("SP without responsible")
            << "SP" << "3550308" << Resp::Nenhum << false << "autorizada|100";
    }

    void vendaNoCaixa() {
        QFETCH(QString, uf);
        QFETCH(QString, municipio);
        QFETCH(Resp, resp);
        QFETCH(bool, outroCsrt);
        QFETCH(QString, situacao);
        definirUF(uf, municipio);
        definirResponsavel(resp);
        if (outroCsrt)
            sefaz().setCsrt(1, kOutroCsrt);
        const int pedido = venderNoCaixa(frm, dlg, {LojaFiscal::kBiscoito});
        QVERIFY2(pedido > 0, qPrintable(dlg.describe()));
        QCOMPARE(this->situacao(pedido), situacao);
        QVERIFY2(sefaz().erros().isEmpty(), qPrintable(sefaz().erros().join(QLatin1Char('\n'))));
        const bool autorizada = situacao.startsWith(QLatin1String("autorizada"));
        // A refusal is told at the till with the state's code.
        QCOMPARE(dlg.messages().isEmpty(), autorizada);
        if (!autorizada)
            QVERIFY2(dlg.lastText().contains(situacao.mid(10)), qPrintable(dlg.describe()));
        if (resp != Resp::Nenhum)
            conferirGrupo(xmlDaNota(pedido), resp == Resp::ComCsrt);
        else
            QVERIFY(!xmlDaNota(pedido).contains(QLatin1String("infRespTec")));
    }

    // Offline the note is built without the state but with the server: the contingency note
    // carries the hash over its own key (the CSRT never reaches the workstation).
    void contingencia() {
        definirUF(QStringLiteral("PR"), QStringLiteral("4106902"));
        definirResponsavel(Resp::ComCsrt);
        sefaz().setFalha(Falha::Fora);
        const int pedido = venderNoCaixa(frm, dlg, {LojaFiscal::kBiscoito});
        QVERIFY2(pedido > 0, qPrintable(dlg.describe()));
        QCOMPARE(valor(QStringLiteral("SELECT Estatus FROM nfce WHERE CodPedido = %1 AND TpEmis = 9")
                           .arg(pedido)),
                 QStringLiteral("contingencia"));
        conferirGrupo(xmlDaNota(pedido, 9), true);
    }

    // `fiscal responsavel` stores the CSRT read from stdin and lists everything but it; the
    // manager's window shows the fields, not the CSRT; no listing returns it.
    void csrtNuncaListado() {
        const QString empresa = QString::number(StandardShop::instance().empresa);
        exec(QStringLiteral("DELETE FROM empresa_resptec"));
        ExecucaoAdmin r = admin({"fiscal", "responsavel", "--empresa", empresa});
        QCOMPARE(r.codigo, 0);
        QCOMPARE(r.saida, QStringLiteral("nenhum responsável técnico definido"));

        const QStringList definir{"fiscal", "responsavel", "--empresa", empresa, "--cnpj",
                                  "99.887.766/0001-05", "--contato", "SUPORTE TILVAR", "--email",
                                  "suporte@example.com", "--fone", "(11) 4004-0000", "--csrt-id", "1"};
        r = admin(definir, kCsrt + "\n");
        QCOMPARE(r.codigo, 0);
        const QString listagem = QStringLiteral("CNPJ 99887766000105\nContato SUPORTE TILVAR\n"
                                                "E-mail suporte@example.com\nTelefone 1140040000\n"
                                                "CSRT 01 (gravado no servidor)");
        QCOMPARE(r.saida, listagem);
        QVERIFY(!r.erros.contains(QString::fromLatin1(kCsrt)));
        QCOMPARE(valor(QStringLiteral("SELECT CONCAT(CsrtId, ':', Csrt) FROM empresa_resptec")),
                 QStringLiteral("1:") + QString::fromLatin1(kCsrt));
        r = admin({"fiscal", "responsavel", "--empresa", empresa});
        QCOMPARE(r.saida, listagem);
        // Changing the phone keeps the CSRT; an empty line with an id keeps it too.
        QStringList fone = definir.mid(0, definir.size() - 2);
        fone[fone.indexOf(QStringLiteral("(11) 4004-0000"))] = QStringLiteral("1133334444");
        QCOMPARE(admin(fone).codigo, 0);
        QCOMPARE(admin(definir, "\n").codigo, 0);
        QCOMPARE(valor(QStringLiteral("SELECT CONCAT(Fone, ':', Csrt) FROM empresa_resptec")),
                 QStringLiteral("1140040000:") + QString::fromLatin1(kCsrt));
        // Refusals: check digits of the CNPJ; a CSRT too short.
        QStringList cnpjErrado = definir;
        cnpjErrado[5] = QStringLiteral("99.887.766/0001-06");
        r = admin(cnpjErrado, kCsrt + "\n");
        QCOMPARE(r.codigo, 2);
        QVERIFY2(r.erros.contains(QStringLiteral("CNPJ inválido")), qPrintable(r.erros));
        r = admin(definir, "CURTO\n");
        QCOMPARE(r.codigo, 1);
        QVERIFY2(r.erros.contains(QLatin1String("O CSRT tem de 16 a 36")), qPrintable(r.erros));
        QVERIFY(!r.erros.contains(QLatin1String("CURTO")));

        // The manager's listing: every column, none of them the CSRT.
        comoGerente();
        ResultSet rs;
        QVERIFY(TRespTecController().Consulta(rs));
        QCOMPARE(rs.rowCount(), 1);
        for (const Column& coluna : rs.columns())
            QVERIFY(!rs.field(coluna.name).asString().contains(QString::fromLatin1(kCsrt)));
        QCOMPARE(rs.field(QStringLiteral("CsrtDefinido")).asInteger(), 1);

        // The window: fields filled, the CSRT field empty and write-only.
        TFrmConfiguracaoFiscal w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        TPainelRespTec* p = w.PnRespTec;
        QCOMPARE(p->EdtRespCnpj->text(), kRespCnpj);
        QCOMPARE(p->EdtRespFone->text(), QStringLiteral("1140040000"));
        QCOMPARE(p->EdtCsrtId->text(), QStringLiteral("1"));
        QVERIFY(p->EdtCsrt->text().isEmpty());
        QCOMPARE(p->EdtCsrt->echoMode(), QLineEdit::Password);
        // A new CSRT typed in the window is stored, and read back by no one.
        p->EdtCsrtId->setText(QStringLiteral("2"));
        p->EdtCsrt->setText(QString::fromLatin1(kOutroCsrt));
        QVERIFY2(w.Salvar(), qPrintable(dlg.describe()));
        QCOMPARE(valor(QStringLiteral("SELECT CONCAT(CsrtId, ':', Csrt) FROM empresa_resptec")),
                 QStringLiteral("2:") + QString::fromLatin1(kOutroCsrt));
        QVERIFY(p->EdtCsrt->text().isEmpty());
        QCOMPARE(p->EdtCsrtId->text(), QStringLiteral("2"));
        // A CSRT without its identifier is refused with the server's reason.
        p->EdtCsrtId->clear();
        p->EdtCsrt->setText(QString::fromLatin1(kCsrt));
        dlg.clear();
        QVERIFY(!w.Salvar());
        QCOMPARE(dlg.lastText(), QStringLiteral("Informe o identificador do CSRT."));
        QCOMPARE(valor(QStringLiteral("SELECT CsrtId FROM empresa_resptec")), QStringLiteral("2"));
        w.grab().save(QDir::temp().filePath(QStringLiteral("tilvar_configuracao_fiscal.png")));
        w.close();
        definirResponsavel(Resp::ComCsrt);
    }

    // The addresses in use, state by state, and [Fiscal] Url* of the configuration over them.
    void enderecos_data() {
        QTest::addColumn<QString>("uf");
        QTest::addColumn<QString>("ambiente");
        QTest::addColumn<QString>("autorizacao");
        QTest::addColumn<QString>("qrCode");
        QTest::newRow("SP own, homologação")
            << "SP" << "2" << "https://homologacao.nfce.fazenda.sp.gov.br/ws/NFeAutorizacao4.asmx"
            << "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode";
        QTest::newRow("RS own, produção")
            << "RS" << "1" << "https://nfce.sefazrs.rs.gov.br/ws/NfeAutorizacao/NFeAutorizacao4.asmx"
            << "https://www.sefaz.rs.gov.br/NFCE/NFCE-COM.aspx";
        QTest::newRow("AM own, produção")
            << "AM" << "1" << "https://nfce.sefaz.am.gov.br/nfce-services/services/NfeAutorizacao4"
            << "https://sistemas.sefaz.am.gov.br/nfceweb/consultarNFCe.jsp";
        QTest::newRow("PE by SVRS, homologação")
            << "PE" << "2"
            << "https://nfce-homologacao.svrs.rs.gov.br/ws/NfeAutorizacao/NFeAutorizacao4.asmx"
            << "http://nfcehomolog.sefaz.pe.gov.br/nfce/consulta";
        QTest::newRow("SC: no QR code address")
            << "SC" << "1" << "https://nfce.svrs.rs.gov.br/ws/NfeAutorizacao/NFeAutorizacao4.asmx"
            << "(não configurado: [Fiscal] Url...)";
    }

    void enderecos() {
        QFETCH(QString, uf);
        QFETCH(QString, ambiente);
        QFETCH(QString, autorizacao);
        QFETCH(QString, qrCode);
        const ExecucaoAdmin r = admin({"fiscal", "enderecos", "--uf", uf, "--ambiente", ambiente});
        QCOMPARE(r.codigo, 0);
        const QStringList linhas = r.saida.split(QLatin1Char('\n'));
        QCOMPARE(linhas.size(), 7);
        QCOMPARE(linhas[0], QStringLiteral("NFeAutorizacao4 ") + autorizacao);
        QCOMPARE(linhas[5], QStringLiteral("QRCode ") + qrCode);
        QVERIFY(linhas[6].startsWith(QLatin1String("ConsultaChave ")));
        for (const QString& l : linhas)
            QVERIFY2(l.count(QLatin1Char(' ')) >= 1, qPrintable(l));

        // The workstation's own address wins.
        const QString outro = QDir(loja.dir.path()).filePath(QStringLiteral("estacao.ini"));
        QFile::remove(outro);
        QVERIFY(QFile::copy(config, outro));
        QFile f(outro);
        QVERIFY(f.open(QIODevice::Append));
        f.write("[Fiscal]\nUrlAutorizacao=https://sefaz.example/ws/NFeAutorizacao4\n");
        f.close();
        const ExecucaoAdmin o =
            admin({"fiscal", "enderecos", "--uf", uf, "--ambiente", ambiente}, {}, outro);
        QCOMPARE(o.saida.split(QLatin1Char('\n'))[0],
                 QStringLiteral("NFeAutorizacao4 https://sefaz.example/ws/NFeAutorizacao4"));
        QCOMPARE(o.saida.split(QLatin1Char('\n'))[5], linhas[5]);
    }

    // A cancellation and a voiding that fail the configured schema are not sent and say so;
    // with ValidarEsquema=0 the same cancellation goes and the state registers it.
    void eventoForaDoEsquema() {
        definirUF(QStringLiteral("PR"), QStringLiteral("4106902"));
        definirResponsavel(Resp::ComCsrt);
        const int autorizada = venderNoCaixa(frm, dlg, {LojaFiscal::kBiscoito});
        QVERIFY(autorizada > 0);
        QCOMPARE(situacao(autorizada), QStringLiteral("autorizada|100"));
        definirResponsavel(Resp::Nenhum);
        const int rejeitada = venderNoCaixa(frm, dlg, {LojaFiscal::kBiscoito});
        QVERIFY(rejeitada > 0);
        QCOMPARE(situacao(rejeitada), QStringLiteral("rejeitada|972"));
        exec(QStringLiteral("UPDATE nfce SET DataEmissao = NOW() - INTERVAL 1 HOUR WHERE CodPedido = %1")
                 .arg(rejeitada));
        const int nota = valor(QStringLiteral("SELECT NotaID FROM nfce WHERE CodPedido = %1")
                                   .arg(autorizada)).toInt();
        const int serie = valor(QStringLiteral("SELECT Serie FROM nfce WHERE CodPedido = %1")
                                    .arg(rejeitada)).toInt();
        const int numero = valor(QStringLiteral("SELECT Numero FROM nfce WHERE CodPedido = %1")
                                     .arg(rejeitada)).toInt();
        comoGerente();

        appConfig().fiscal.esquemas =
            esquemasAlterados(loja.esquemas, loja.dir.filePath(QStringLiteral("esquemas")));
        QVERIFY(!appConfig().fiscal.esquemas.isEmpty());
        const int eventos = sefaz().eventosRecebidos();
        const int inutilizacoes = sefaz().inutilizacoesRecebidas();
        TNFCeEventosController c;
        TNFCeEventosController::Resultado r = c.Cancelar(nota, kJust);
        QVERIFY(!r.ok);
        QVERIFY2(r.mensagem.startsWith(QStringLiteral("O cancelamento não passou na validação do "
                                                     "esquema e não foi enviado")),
                 qPrintable(r.mensagem));
        QVERIFY2(r.mensagem.contains(QLatin1String("Falha de esquema:\nlinha ")), qPrintable(r.mensagem));
        QCOMPARE(sefaz().eventosRecebidos(), eventos);
        QCOMPARE(situacao(autorizada), QStringLiteral("autorizada|100"));

        r = c.Inutilizar(serie, numero, numero, kJust);
        QVERIFY(!r.ok);
        QVERIFY2(r.mensagem.startsWith(QStringLiteral("A inutilização não passou na validação do "
                                                     "esquema e não foi enviada")),
                 qPrintable(r.mensagem));
        QCOMPARE(sefaz().inutilizacoesRecebidas(), inutilizacoes);
        QCOMPARE(situacao(rejeitada), QStringLiteral("rejeitada|972"));

        // The background sender's cancellation by substitution: not sent under the altered
        // schema; under the official one it goes (and the state, not knowing the substitute
        // note, refuses it: nothing is stored).
        TNFCeModel m;
        m.CodEmpresa = DM->codEmpresa();
        m.CodCnpj = DM->cnpj();
        TNFCeModel::Substituir sub;
        sub.nota = nota;
        sub.chave = valor(QStringLiteral("SELECT Chave FROM nfce WHERE NotaID = %1").arg(nota));
        sub.protocolo = valor(QStringLiteral("SELECT Protocolo FROM nfce WHERE NotaID = %1").arg(nota));
        sub.chaveSubstituta = sub.chave.left(43) + (sub.chave.endsWith(QLatin1Char('0'))
                                                        ? QLatin1Char('1') : QLatin1Char('0'));
        sub.cnpj = sub.chave.mid(6, 14);
        sub.uf = QStringLiteral("PR");
        nfce::SignatarioLocal cert(nfce::Certificado::carregar(loja.cert.pfx, loja.cert.senha),
                                   appConfig().fiscal.autoridadeCertificadora);
        nfce::ClienteSefaz cliente(cert, 5);
        const nfce::Enderecos urls = nfce::enderecos(sub.uf, 2, appConfig());
        QVERIFY(!TransmissaoNFCe::substituir(m, cliente, urls, cert, sub, QStringLiteral("TILVAR"),
                                             appConfig().fiscal.pastaEsquemas()));
        QCOMPARE(sefaz().eventosRecebidos(), eventos);
        QVERIFY(!TransmissaoNFCe::substituir(m, cliente, urls, cert, sub, QStringLiteral("TILVAR"),
                                             loja.esquemas));
        QCOMPARE(sefaz().eventosRecebidos(), eventos + 1);
        QCOMPARE(situacao(autorizada), QStringLiteral("autorizada|100"));

        // The check off: sent, and the state (checking the official schema) takes them.
        appConfig().fiscal.validarEsquema = false;
        r = c.Cancelar(nota, kJust);
        QVERIFY2(r.ok, qPrintable(r.mensagem));
        QCOMPARE(sefaz().eventosRecebidos(), eventos + 2);
        appConfig().fiscal.validarEsquema = true;
        appConfig().fiscal.esquemas = loja.esquemas;
        r = c.Inutilizar(serie, numero, numero, kJust);
        QVERIFY2(r.ok, qPrintable(r.mensagem));
        QCOMPARE(sefaz().inutilizacoesRecebidas(), inutilizacoes + 1);
        QVERIFY2(sefaz().erros().isEmpty(), qPrintable(sefaz().erros().join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestRespTec)
#include "test_resptec.moc"
