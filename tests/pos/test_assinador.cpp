// The workstation's signer (tilvar-assinador) run for real, as the test's own uid: the manager
// stores the certificate on the server with tilvar-admin, the signer fetches it, and the till,
// holding no certificate, sells with NFC-e through it against the state's stand-in. The signer
// refuses another company's documents, any address outside the company's table and a peer whose
// uid it does not allow; it cannot be dumped; a certificate replaced on the server reaches the
// running signer; with the server away a restarted signer signs from its own copy.
#include "controllers/ContingenciaNFCe.h"
#include "controllers/EnviadorNFCe.h"
#include "controllers/UNFCeEventosController.h"
#include "data/DataModule.h"
#include "fiscal/ClienteSefaz.h"
#include "fiscal/Signatario.h"
#include "fiscal/Xml.h"
#include "kit/Session.h"
#include "platform/AppConfig.h"
#include "platform/ScriptedDialogs.h"
#include "pos/UPedido.h"
#include "support/FerramentaAdmin.h"
#include "support/LojaFiscal.h"
#include "support/StandardShop.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QtTest>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kNs = QStringLiteral("http://www.portalfiscal.inf.br/nfe");

// An access key of the CNPJ (model, series 1, number 1).
QString chave(const QString& cnpj, const QString& modelo = QStringLiteral("65")) {
    return QStringLiteral("352612") + cnpj + modelo + QStringLiteral("001000000001100000001") +
           QStringLiteral("0");
}

QByteArray nota(const QString& cnpjChave, const QString& cnpjEmit, const QString& modelo = QStringLiteral("65")) {
    return QStringLiteral("<NFe xmlns=\"%1\"><infNFe Id=\"NFe%2\" versao=\"4.00\"><ide><mod>%3</mod>"
                          "</ide><emit><CNPJ>%4</CNPJ></emit></infNFe></NFe>")
        .arg(kNs, chave(cnpjChave, modelo), modelo, cnpjEmit)
        .toUtf8();
}

QByteArray evento(const QString& autor, const QString& cnpjChave) {
    return QStringLiteral("<evento xmlns=\"%1\" versao=\"1.00\"><infEvento Id=\"ID110111%201\">"
                          "<cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>%3</CNPJ><chNFe>%2</chNFe>"
                          "</infEvento></evento>")
        .arg(kNs, chave(cnpjChave), autor)
        .toUtf8();
}

QByteArray inutilizacao(const QString& cnpj) {
    return QStringLiteral("<inutNFe xmlns=\"%1\" versao=\"4.00\"><infInut Id=\"ID35%2650010000000010000000002\">"
                          "<tpAmb>2</tpAmb><CNPJ>%2</CNPJ></infInut></inutNFe>")
        .arg(kNs, cnpj)
        .toUtf8();
}

// The INI text with `chave` of `secao` set to `valor`.
QString mudar(const QString& texto, const QString& secao, const QString& chave, const QString& valor) {
    QStringList linhas = texto.split(QLatin1Char('\n'));
    QString atual;
    for (QString& l : linhas) {
        if (l.startsWith(QLatin1Char('[')))
            atual = l.mid(1, l.indexOf(QLatin1Char(']')) - 1);
        else if (atual == secao && l.startsWith(chave + QLatin1Char('=')))
            l = chave + QLatin1Char('=') + valor;
    }
    return linhas.join(QLatin1Char('\n'));
}

QString ler(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

bool gravar(const QString& caminho, const QString& texto) {
    QFile f(caminho);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(texto.toUtf8()) >= 0;
}

} // namespace

class TestAssinador : public QObject {
    Q_OBJECT
    std::unique_ptr<TDM> dm;
    LojaFiscal loja;
    QString admin, ini, socket, pasta, captura;
    QProcess assinador;

    QString cnpj() const { return StandardShop::instance().cnpjDigits; }
    QString empresa() const { return QString::number(StandardShop::instance().empresa); }

    // Starts tilvar-assinador with `config` and waits until it answers on `sock` (or its refusal).
    bool iniciar(QProcess& p, const QString& config, const QString& sock) {
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QStringLiteral(TILVAR_ASSINADOR_BIN), {QStringLiteral("--config"), config});
        if (!p.waitForStarted(10000))
            return false;
        for (int i = 0; i < 300 && p.state() == QProcess::Running; ++i) {
            if (QFileInfo::exists(sock))
                return true;
            QTest::qWait(50);
        }
        return false;
    }

    ExecucaoAdmin guardarCertificado(const CertificadosTeste& c, const QString& senha) {
        return rodarAdmin(QStringLiteral(TILVAR_ADMIN_BIN), admin,
                          {QStringLiteral("fiscal"), QStringLiteral("certificado"), QStringLiteral("--empresa"),
                           empresa(), QStringLiteral("--arquivo"), c.pfx},
                          senha.toUtf8() + "\n");
    }

private slots:
    void initTestCase() {
        const StandardShop& shop = StandardShop::instance();
        dm = shop.makeDataModule();
        QString erro;
        QVERIFY2(loja.preparar(10, &erro), qPrintable(erro));
        QVERIFY(shop.abrirCaixaDoOperador(*dm));
        admin = configAdmin(loja.dir.path());
        QVERIFY(!admin.isEmpty());
        captura = loja.dir.filePath(QStringLiteral("impressora.bin"));
        ini = loja.dir.filePath(QStringLiteral("assinador.ini"));
        socket = loja.dir.filePath(QStringLiteral("assinador.sock"));
        pasta = loja.dir.filePath(QStringLiteral("assinador"));

        const ExecucaoAdmin c = guardarCertificado(loja.cert, loja.cert.senha);
        QVERIFY2(c.codigo == 0, qPrintable(c.erros));
        QVERIFY(c.saida.contains(QStringLiteral("revisão 1")));
        QVERIFY2(!c.saida.contains(loja.cert.senha) && !c.erros.contains(loja.cert.senha), qPrintable(c.saida));
        const ExecucaoAdmin conta = rodarAdmin(
            QStringLiteral(TILVAR_ADMIN_BIN), admin,
            {QStringLiteral("assinador"), QStringLiteral("conta"), QStringLiteral("--empresa"), empresa(),
             QStringLiteral("--arquivo"), ini, QStringLiteral("--permitidos"), QString::number(::getuid()),
             QStringLiteral("--socket"), socket, QStringLiteral("--pasta"), pasta});
        QVERIFY2(conta.codigo == 0, qPrintable(conta.erros));
        QVERIFY(!(QFileInfo(ini).permissions() & (QFile::ReadGroup | QFile::ReadOther)));

        // The signer's own [Fiscal]: the stand-in's CA and addresses, polled every second.
        const AppConfig::Fiscal& f = appConfig().fiscal;
        QString texto = mudar(ler(ini), QStringLiteral("Assinador"), QStringLiteral("Intervalo"), QStringLiteral("1"));
        texto += QStringLiteral("[Fiscal]\nAutoridadeCertificadora=%1\nUrlAutorizacao=%2\nUrlConsultaProtocolo=%3\n"
                                "UrlStatusServico=%4\nUrlEvento=%5\nTempoLimite=10\n")
                     .arg(f.autoridadeCertificadora, f.urlAutorizacao, f.urlConsultaProtocolo,
                          f.urlStatusServico, f.urlEvento);
        QVERIFY(gravar(ini, texto));
        QVERIFY(iniciar(assinador, ini, socket));

        // The till holds no certificate and no password: only the signer's socket.
        AppConfig::Fiscal& t = appConfig().fiscal;
        t.certificado.clear();
        t.senhaCertificado.clear();
        t.autoridadeCertificadora.clear();
        t.assinador = socket;
    }

    void cleanupTestCase() {
        assinador.terminate();
        assinador.waitForFinished(5000);
    }

    // A sale at the till is signed by the signer and authorised by the stand-in, which checked
    // the client certificate, the schema and the signature.
    void vendeComNotaAssinadaPeloAssinador() {
        appConfig().impressora = AppConfig::Impressora{};
        appConfig().impressora.porta = QStringLiteral("file:") + captura;
        appConfig().impressora.tempoLimite = 2;
        StandardShop::instance().loginAsCashier(*dm);
        ScriptedDialogs dlg;
        auto frm = std::make_unique<TFrmPedido>();
        FrmPedido = frm.get();
        frm->show();
        const int antes = loja.sefaz->autorizadas();
        const int pedido = venderNoCaixa(frm.get(), dlg, {LojaFiscal::kBiscoito, LojaFiscal::kSuco});
        FrmPedido = nullptr;
        QVERIFY2(pedido > 0, qPrintable(dlg.describe()));
        QCOMPARE(LojaFiscal::valor(QStringLiteral("SELECT Estatus FROM nfce WHERE CodPedido = %1").arg(pedido)),
                 QStringLiteral("autorizada"));
        QCOMPARE(loja.sefaz->autorizadas(), antes + 1);
        QVERIFY2(loja.sefaz->erros().isEmpty(), qPrintable(loja.sefaz->erros().join('\n')));
        const QString xml = LojaFiscal::valor(QStringLiteral("SELECT Xml FROM nfce WHERE CodPedido = %1").arg(pedido));
        QVERIFY(xml.contains(QStringLiteral("<X509Certificate>")));

        // The manager cancels it: the event too is signed and carried by the signer.
        StandardShop::instance().loginAsManager(*dm);
        const int notaId = LojaFiscal::valor(QStringLiteral("SELECT NotaID FROM nfce WHERE CodPedido = %1").arg(pedido)).toInt();
        TNFCeEventosController eventos;
        const TNFCeEventosController::Resultado r =
            eventos.Cancelar(notaId, QStringLiteral("CANCELAMENTO DE TESTE PELO ASSINADOR"));
        QVERIFY2(r.ok, qPrintable(r.mensagem));
        QCOMPARE(loja.sefaz->canceladas().size(), 1);
        QCOMPARE(LojaFiscal::valor(QStringLiteral("SELECT Estatus FROM nfce WHERE NotaID = %1").arg(notaId)),
                 QStringLiteral("cancelada"));
    }

    // The state away: the sale's note is signed offline by the signer; once the state is back the
    // background sender, on its own thread, sends it through the signer and it is authorised.
    void contingenciaEnviadaPeloAssinador() {
        StandardShop::instance().loginAsCashier(*dm);
        ScriptedDialogs dlg;
        auto frm = std::make_unique<TFrmPedido>();
        FrmPedido = frm.get();
        frm->show();
        loja.sefaz->setFalha(SefazSimulada::Falha::Fora);
        const int pedido = venderNoCaixa(frm.get(), dlg, {LojaFiscal::kBiscoito});
        FrmPedido = nullptr;
        loja.sefaz->setFalha(SefazSimulada::Falha::Nenhuma);
        QVERIFY2(pedido > 0, qPrintable(dlg.describe()));
        const QString onde = QStringLiteral(" FROM nfce WHERE CodPedido = %1 AND TpEmis = 9").arg(pedido);
        QCOMPARE(LojaFiscal::valor(QStringLiteral("SELECT Estatus") + onde), QStringLiteral("contingencia"));
        {
            const EnviadorNFCe::Configuracao c = enviadorDeTeste();
            QVERIFY(!c.config.fiscal.assinador.isEmpty() && c.config.fiscal.senhaCertificado.isEmpty());
            EnviadorNFCe enviador;
            enviador.iniciar(c);
            QTRY_COMPARE_WITH_TIMEOUT(LojaFiscal::valor(QStringLiteral("SELECT Estatus") + onde),
                                      QStringLiteral("autorizada"), 30000);
            // the till issues online again once the sender's round has ended
            QTRY_VERIFY_WITH_TIMEOUT(!ContingenciaNFCe::ativa(), 30000);
        }
        QVERIFY2(loja.sefaz->erros().isEmpty(), qPrintable(loja.sefaz->erros().join('\n')));
    }

    void recusaDocumentoAlheio_data() {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("elemento");
        QTest::addColumn<bool>("assina");
        const QString nosso = StandardShop::instance().cnpjDigits;
        const QString outro = QStringLiteral("11444777000161");
        QTest::newRow("NFC-e desta empresa") << nota(nosso, nosso) << "infNFe" << true;
        QTest::newRow("evento desta empresa") << evento(nosso, nosso) << "infEvento" << true;
        QTest::newRow("inutilização desta empresa") << inutilizacao(nosso) << "infInut" << true;
        QTest::newRow("NFC-e de outro CNPJ") << nota(outro, outro) << "infNFe" << false;
        QTest::newRow("chave de outro CNPJ") << nota(outro, nosso) << "infNFe" << false;
        QTest::newRow("emitente de outro CNPJ") << nota(nosso, outro) << "infNFe" << false;
        QTest::newRow("NF-e modelo 55") << nota(nosso, nosso, QStringLiteral("55")) << "infNFe" << false;
        QTest::newRow("evento de outro CNPJ") << evento(outro, outro) << "infEvento" << false;
        QTest::newRow("evento sobre nota de outro CNPJ") << evento(nosso, outro) << "infEvento" << false;
        QTest::newRow("inutilização de outro CNPJ") << inutilizacao(outro) << "infInut" << false;
        QTest::newRow("elemento trocado") << nota(nosso, nosso) << "infEvento" << false;
        QTest::newRow("documento qualquer")
            << QByteArray("<contrato><infNFe Id=\"x\"><CNPJ>11222333000181</CNPJ></infNFe></contrato>")
            << "infNFe" << false;
    }
    void recusaDocumentoAlheio() {
        QFETCH(QByteArray, xml);
        QFETCH(QString, elemento);
        QFETCH(bool, assina);
        nfce::SignatarioRemoto s(socket);
        nfce::XmlDoc doc = nfce::lerXml(xml);
        QString erro;
        try {
            s.assinar(doc, elemento.toLatin1().constData());
        } catch (const std::exception& e) {
            erro = QString::fromUtf8(e.what());
        }
        if (assina) {
            QVERIFY2(erro.isEmpty(), qPrintable(erro));
            QVERIFY(nfce::achar(xmlDocGetRootElement(doc.get()), "SignatureValue"));
        } else {
            QVERIFY2(erro.startsWith(QStringLiteral("O assinador recusou o pedido")), qPrintable(erro));
            QVERIFY(!nfce::achar(xmlDocGetRootElement(doc.get()), "Signature"));
        }
    }

    // The offline QR code of version 3 is signed with the certificate: only for the company's
    // notes, and the signature verifies with its public key.
    void assinaQrCodeSoDaEmpresa_data() {
        QTest::addColumn<QString>("dados");
        QTest::addColumn<bool>("assina");
        const QString nosso = StandardShop::instance().cnpjDigits;
        QTest::newRow("QR desta empresa") << chave(nosso) + QStringLiteral("|3|2|14|28.00||") << true;
        QTest::newRow("QR com CPF") << chave(nosso) + QStringLiteral("|3|2|14|28.00|2|12345678909") << true;
        QTest::newRow("QR de outro CNPJ") << chave(QStringLiteral("11444777000161")) + QStringLiteral("|3|2|14|28.00||")
                                          << false;
        QTest::newRow("QR de NF-e modelo 55") << chave(nosso, QStringLiteral("55")) + QStringLiteral("|3|2|14|28.00||")
                                              << false;
        QTest::newRow("QR versão 2") << chave(nosso) + QStringLiteral("|2|2|1|23247B0694BA8F4D86ADFABB4CF01E0BF8B53F73")
                                     << false;
        QTest::newRow("texto qualquer") << QStringLiteral("transferir R$ 1000,00") << false;
    }
    void assinaQrCodeSoDaEmpresa() {
        QFETCH(QString, dados);
        QFETCH(bool, assina);
        nfce::SignatarioRemoto s(socket);
        QByteArray assinatura;
        QString erro;
        try {
            assinatura = s.assinarQrCode(dados);
        } catch (const std::exception& e) {
            erro = QString::fromUtf8(e.what());
        }
        if (!assina) {
            QVERIFY2(erro.startsWith(QStringLiteral("O assinador recusou o pedido")), qPrintable(erro));
            return;
        }
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        QCOMPARE(assinatura.size(), 344); // 2048-bit RSA in base64
        QFile f(loja.cert.certificadoLoja);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray pub = QSslCertificate(f.readAll(), QSsl::Pem).publicKey().toPem();
        BIO* b = BIO_new_mem_buf(pub.constData(), int(pub.size()));
        EVP_PKEY* chavePublica = PEM_read_bio_PUBKEY(b, nullptr, nullptr, nullptr);
        BIO_free(b);
        QVERIFY(chavePublica);
        const QByteArray texto = dados.toUtf8();
        const QByteArray sig = QByteArray::fromBase64(assinatura);
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        const int ok = EVP_DigestVerifyInit(ctx, nullptr, EVP_sha1(), nullptr, chavePublica) == 1
                           ? EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(sig.constData()),
                                              size_t(sig.size()),
                                              reinterpret_cast<const unsigned char*>(texto.constData()),
                                              size_t(texto.size()))
                           : -1;
        EVP_MD_CTX_free(ctx);
        EVP_PKEY_free(chavePublica);
        QCOMPARE(ok, 1);
    }

    // Only the state's addresses of the company's UF and environment (here the signer's own
    // overrides), each for its own service and operation.
    void recusaEnderecoForaDaTabela_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("servico");
        QTest::addColumn<QString>("operacao");
        const QString status = appConfig().fiscal.urlStatusServico;
        const QString outroHost = QString(status).replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
        QTest::newRow("outro host") << outroHost << "NFeStatusServico4" << "nfeStatusServicoNF";
        QTest::newRow("outro caminho") << QString(status).replace(QStringLiteral("NFeStatusServico4"), QStringLiteral("Outro"))
                                       << "NFeStatusServico4" << "nfeStatusServicoNF";
        QTest::newRow("sem TLS") << QString(status).replace(QStringLiteral("https:"), QStringLiteral("http:"))
                                 << "NFeStatusServico4" << "nfeStatusServicoNF";
        QTest::newRow("endereço de outro serviço") << appConfig().fiscal.urlAutorizacao << "NFeStatusServico4"
                                                   << "nfeStatusServicoNF";
        QTest::newRow("operação trocada") << status << "NFeStatusServico4" << "nfeAutorizacaoLote";
        QTest::newRow("inutilização no endereço do status") << status << "NFeInutilizacao4" << "nfeInutilizacaoNF";
        QTest::newRow("serviço desconhecido") << status << "NFeDistribuicaoDFe" << "nfeDistDFeInteresse";
        QTest::newRow("site qualquer") << QStringLiteral("https://example.com/") << "NFeStatusServico4"
                                       << "nfeStatusServicoNF";
    }
    void recusaEnderecoForaDaTabela() {
        QFETCH(QString, url);
        QFETCH(QString, servico);
        QFETCH(QString, operacao);
        nfce::SignatarioRemoto s(socket);
        nfce::ClienteSefaz cliente(s, 10);
        const int antes = loja.sefaz->recebidas(QStringLiteral("NFeStatusServico4"));
        QString erro;
        const QByteArray r = cliente.chamar(url, servico, operacao,
                                            "<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\"/>", &erro);
        QVERIFY(r.isEmpty());
        QVERIFY2(erro.startsWith(QStringLiteral("O assinador recusou o pedido")), qPrintable(erro));
        QCOMPARE(loja.sefaz->recebidas(QStringLiteral("NFeStatusServico4")), antes);
        // The table's own address goes through.
        const nfce::RespostaSefaz st = cliente.statusServico(appConfig().fiscal.urlStatusServico, 35, 2);
        QVERIFY2(st.respondeu, qPrintable(st.erro));
        QCOMPARE(st.cStat, 107);
    }

    // A peer whose uid the signer's configuration does not list gets a refusal and nothing else.
    void recusaUsuarioNaoPermitido() {
        const QString ini2 = loja.dir.filePath(QStringLiteral("assinador2.ini"));
        const QString sock2 = loja.dir.filePath(QStringLiteral("a2.sock"));
        QString texto = mudar(ler(ini), QStringLiteral("Assinador"), QStringLiteral("Permitidos"),
                              QString::number(::getuid() + 1000));
        texto = mudar(texto, QStringLiteral("Assinador"), QStringLiteral("Socket"), sock2);
        texto = mudar(texto, QStringLiteral("Assinador"), QStringLiteral("Pasta"), loja.dir.filePath(QStringLiteral("a2")));
        QVERIFY(gravar(ini2, texto));
        QProcess outro;
        QVERIFY(iniciar(outro, ini2, sock2));
        nfce::SignatarioRemoto s(sock2);
        QString erro;
        try {
            s.situacao();
        } catch (const std::exception& e) {
            erro = QString::fromUtf8(e.what());
        }
        QVERIFY2(erro.contains(QStringLiteral("uid %1) não autorizado").arg(::getuid())), qPrintable(erro));
        nfce::XmlDoc doc = nfce::lerXml(nota(cnpj(), cnpj()));
        QVERIFY_THROWS_EXCEPTION(std::exception, s.assinar(doc, "infNFe"));
        outro.terminate();
        QVERIFY(outro.waitForFinished(5000));
    }

    // No file the till reads holds the certificate's password: the workstation file the tools
    // write has no [Fiscal] secrets, and the till sold above with none configured. The signer's
    // own copy is its account's alone.
    void nenhumArquivoDoCaixaTemASenha() {
        const QString estacao = loja.dir.filePath(QStringLiteral("estacao.ini"));
        const ExecucaoAdmin e = rodarAdmin(
            QStringLiteral(TILVAR_ADMIN_BIN), admin,
            {QStringLiteral("empresa"), QStringLiteral("criar"), QStringLiteral("--codigo"), QStringLiteral("77"),
             QStringLiteral("--cnpj"), QStringLiteral("11.444.777/0001-61"), QStringLiteral("--razao"),
             QStringLiteral("OUTRA LOJA LTDA"), QStringLiteral("--workstation"), estacao});
        QVERIFY2(e.codigo == 0, qPrintable(e.erros));
        const QString texto = ler(estacao);
        QVERIFY(!texto.isEmpty());
        QVERIFY(!texto.contains(QStringLiteral("SenhaCertificado")));
        QVERIFY(!texto.contains(QStringLiteral("Certificado=")));
        QVERIFY(appConfig().fiscal.senhaCertificado.isEmpty());
        QVERIFY(!ler(ini).contains(QStringLiteral("SenhaCertificado")));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(pasta).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0700u);
        QCOMPARE(::stat(QFile::encodeName(pasta + QStringLiteral("/certificado.cbor")).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0600u);
    }

    // The signer cannot be dumped: no core file at all and not dumpable (which also keeps
    // ptrace by the same user out).
    void processoNaoDespejavel() {
        const qint64 pid = assinador.processId();
        QVERIFY(pid > 0);
        const QString limites = ler(QStringLiteral("/proc/%1/limits").arg(pid));
        const QRegularExpression nucleo(QStringLiteral("Max core file size\\s+0\\s+0\\s"));
        QVERIFY2(nucleo.match(limites).hasMatch(), qPrintable(limites));
        nfce::SignatarioRemoto s(socket);
        QVERIFY(s.situacao().protegido);
        if (::getuid() != 0) // a non-dumpable process's /proc entries belong to root
            QCOMPARE(QFileInfo(QStringLiteral("/proc/%1/status").arg(pid)).ownerId(), 0u);
    }

    // A certificate that does not open with its password, or that is another company's, never
    // reaches the server.
    void certificadoRecusadoPeloAdmin_data() {
        QTest::addColumn<QString>("cnpjCertificado");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("senha errada") << StandardShop::instance().cnpjDigits << "errada"
                                      << "Senha do certificado digital incorreta";
        QTest::newRow("certificado de outro CNPJ") << "11444777000161" << "1234"
                                                   << "o certificado não é do CNPJ da empresa";
    }
    void certificadoRecusadoPeloAdmin() {
        QFETCH(QString, cnpjCertificado);
        QFETCH(QString, senha);
        QFETCH(QString, motivo);
        const CertificadosTeste c = CertificadosTeste::criar(
            loja.dir.filePath(QStringLiteral("cert-") + cnpjCertificado), cnpjCertificado);
        const QString antes = LojaFiscal::valor(QStringLiteral("SELECT Revisao FROM empresa_certificado"));
        const ExecucaoAdmin r = guardarCertificado(c, senha);
        QCOMPARE(r.codigo, 1);
        QVERIFY2(r.erros.contains(motivo), qPrintable(r.erros));
        QCOMPARE(LojaFiscal::valor(QStringLiteral("SELECT Revisao FROM empresa_certificado")), antes);
    }

    // The manager replaces the certificate on the server; the running signer takes it (its next
    // check) and signs with it.
    void certificadoTrocadoChegaAoAssinador() {
        nfce::SignatarioRemoto s(socket);
        const nfce::Signatario::Situacao antes = s.situacao();
        const CertificadosTeste novo = CertificadosTeste::criar(loja.dir.filePath(QStringLiteral("novo")), cnpj(), 400);
        const ExecucaoAdmin c = guardarCertificado(novo, novo.senha);
        QVERIFY2(c.codigo == 0, qPrintable(c.erros));
        QTRY_VERIFY_WITH_TIMEOUT(s.situacao().revisao > antes.revisao, 20000);
        QVERIFY(s.situacao().validoAte < antes.validoAte.addDays(-365));
        nfce::XmlDoc doc = nfce::lerXml(nota(cnpj(), cnpj()));
        s.assinar(doc, "infNFe");
        QFile pem(novo.certificadoLoja);
        QVERIFY(pem.open(QIODevice::ReadOnly));
        const QByteArray der = QSslCertificate(pem.readAll(), QSsl::Pem).toDer().toBase64();
        QCOMPARE(nfce::texto(xmlDocGetRootElement(doc.get()), "X509Certificate").toLatin1(), der);
        // Back to the shop's certificate (the stand-in trusts that one).
        QVERIFY(guardarCertificado(loja.cert, loja.cert.senha).codigo == 0);
        QTRY_VERIFY_WITH_TIMEOUT(s.situacao().validoAte == antes.validoAte, 20000);
    }

    // After a reboot while the server is away, the signer starts from its own copy and signs.
    void semServidorAssinaComACopia() {
        const QString ini3 = loja.dir.filePath(QStringLiteral("assinador3.ini"));
        const QString sock3 = loja.dir.filePath(QStringLiteral("a3.sock"));
        QString texto = mudar(ler(ini), QStringLiteral("Assinador"), QStringLiteral("Socket"), sock3);
        texto = mudar(texto, QStringLiteral("Banco"), QStringLiteral("Socket"), QString());
        texto = mudar(texto, QStringLiteral("Banco"), QStringLiteral("Servidor"), QStringLiteral("127.0.0.1"));
        texto = mudar(texto, QStringLiteral("Banco"), QStringLiteral("Porta"), QStringLiteral("1"));
        QVERIFY(gravar(ini3, texto));
        QProcess terceiro;
        QVERIFY(iniciar(terceiro, ini3, sock3));
        nfce::SignatarioRemoto s(sock3);
        QTRY_VERIFY_WITH_TIMEOUT(!s.situacao().titular.isEmpty(), 10000);
        nfce::XmlDoc doc = nfce::lerXml(nota(cnpj(), cnpj()));
        s.assinar(doc, "infNFe");
        QVERIFY(nfce::achar(xmlDocGetRootElement(doc.get()), "SignatureValue"));
        terceiro.terminate();
        QVERIFY(terceiro.waitForFinished(5000));
    }
};

QTEST_MAIN(TestAssinador)
#include "test_assinador.moc"
