// The NFC-e's life as one state machine on the server: every transition nfce_transicao lists is
// walked through the procedure that takes it, by whom it names (a cashier trying a manager's
// step is refused and nothing changes), and changes it does not list are refused by the server
// whoever tries them. Also the server's rules around it: one note per sale in the manager's
// cancellation list and no cancellation of one note of a replaced pair; an early "not found"
// (217) inside the state's processing window decides nothing; claims last what the server says
// and belong to the session that took them; denied numbers are never proposed for voiding.
#include "data/Call.h"
#include "data/DataModule.h"
#include "data/DbError.h"
#include "data/ResultSet.h"
#include "support/CaixaSimulada.h"
#include "support/StandardShop.h"
#include "support/TestDatabase.h"

#include <QtTest>

namespace {

QString valor(const QString& sql) {
    return TestDatabase::instance().adminValue(sql).toString();
}

void exec(const QString& sql) {
    TestDatabase::instance().adminExec(sql);
}

const QString kJust = QStringLiteral("Venda registrada em duplicidade no caixa");

enum class Quem { Caixa, Remetente, Gerente };

// One transition of the table: the note's state before, the step, the state after, who takes it.
struct Passo {
    const char* nome;
    const char* de;
    const char* para;
    Quem quem;
};

// Every transition the server lists, in its order (De, Para).
const Passo kPassos[] = {
    {"reserved at the till", "", "pendente", Quem::Caixa},
    {"issued offline at the till", "", "contingencia", Quem::Caixa},
    {"contingency note authorised by the sender", "contingencia", "autorizada", Quem::Remetente},
    {"contingency note rejected", "contingencia", "rejeitada", Quem::Remetente},
    {"authorised note of a replaced sale marked", "autorizada", "autorizada/substituir",
     Quem::Remetente},
    {"authorised note cancelled by the manager", "autorizada", "cancelada", Quem::Gerente},
    {"replaced note cancelled by substitution", "autorizada/substituir", "cancelada",
     Quem::Remetente},
    {"pending note authorised", "pendente", "autorizada", Quem::Caixa},
    {"replaced pending note found authorised", "pendente", "autorizada/substituir",
     Quem::Remetente},
    {"pending note never sent voided", "pendente", "inutilizada", Quem::Gerente},
    {"replaced note unknown past the window", "pendente", "pendente/inutilizar", Quem::Remetente},
    {"pending note rejected", "pendente", "rejeitada", Quem::Caixa},
    {"note to void found authorised later", "pendente/inutilizar", "autorizada/substituir",
     Quem::Remetente},
    {"note to void voided", "pendente/inutilizar", "inutilizada", Quem::Gerente},
    {"rejected note sent again authorised", "rejeitada", "autorizada", Quem::Caixa},
    {"rejected contingency note sent again", "rejeitada", "contingencia", Quem::Gerente},
    {"rejected normal note voided", "rejeitada", "inutilizada", Quem::Gerente},
    {"rejected normal note rebuilt", "rejeitada", "pendente", Quem::Gerente},
};

} // namespace

Q_DECLARE_METATYPE(Quem)

class TestEstadosNFCe : public QObject {
    Q_OBJECT
    std::unique_ptr<TDM> dm;
    QStringList codigos;
    unsigned semente = 11;
    Quem sessao = Quem::Caixa;

    const StandardShop& shop() { return StandardShop::instance(); }

    void entrarComo(Quem q) {
        if (q == sessao)
            return;
        DM->Conn.close();
        if (q == Quem::Gerente)
            shop().loginAsManager(*dm);
        else
            shop().loginAsCashier(*dm);
        sessao = q;
    }

    Call chamada(const QString& texto) {
        Call c(DM->Conn, texto);
        c.setInt(QStringLiteral("CodEmpresa"), shop().empresa);
        c.setString(QStringLiteral("CodCnpj"), shop().cnpj);
        return c;
    }

    // A finalised sale rung up by the cashier's headless till.
    int venda() {
        entrarComo(Quem::Caixa);
        CaixaSimulada caixa(shop().caixaId, shop().operadorId, codigos, semente++, 2);
        if (!caixa.vender()) {
            qWarning() << caixa.erro();
            return 0;
        }
        return caixa.vendas().last().pedido;
    }

    // A note of `pedido` stored as the server would hold it in `estado`, issued `minutos` ago;
    // returns its id.
    int nota(int pedido, const QString& estado, int tpEmis = 1, int minutos = 0) {
        const QStringList partes = estado.split(QLatin1Char('/'));
        exec(QStringLiteral("CALL adm_ProximoNumeroNFCe(%1, %2, @serie, @numero)")
                 .arg(shop().empresa)
                 .arg(shop().caixaId));
        const int numero = valor(QStringLiteral("SELECT @numero")).toInt();
        const int serie = valor(QStringLiteral("SELECT @serie")).toInt();
        const QString chave = QStringLiteral("3526121122233300018165") +
                              QStringLiteral("%1").arg(serie, 3, 10, QLatin1Char('0')) +
                              QStringLiteral("%1").arg(numero, 9, 10, QLatin1Char('0')) +
                              QString::number(tpEmis) + QStringLiteral("12345678") +
                              QString::number(numero % 10);
        const bool autorizada = partes[0] == QLatin1String("autorizada") ||
                                partes[0] == QLatin1String("cancelada");
        const QStringList valores = {
            QString::number(shop().empresa),
            QString::number(pedido),
            QString::number(shop().caixaId),
            QString::number(serie),
            QString::number(numero),
            QStringLiteral("'12345678'"),
            QString::number(tpEmis),
            QStringLiteral("2"),
            QLatin1Char('\'') + chave + QLatin1Char('\''),
            QLatin1Char('\'') + partes[0] + QLatin1Char('\''),
            QLatin1Char('\'') + partes.value(1) + QLatin1Char('\''),
            QStringLiteral("NOW() - INTERVAL %1 MINUTE").arg(minutos),
            QStringLiteral("'<NFe/>'"),
            autorizada ? QStringLiteral("'135260000000001'") : QStringLiteral("''"),
            autorizada ? QStringLiteral("NOW()") : QStringLiteral("NULL"),
            tpEmis == 9 ? QStringLiteral("NOW() - INTERVAL 1 HOUR") : QStringLiteral("NULL"),
        };
        exec(QStringLiteral("INSERT INTO nfce (CodEmpresa, CodPedido, CaixaID, Serie, Numero, CNF, "
                            "TpEmis, Ambiente, Chave, Estatus, Pendencia, DataEmissao, Xml, "
                            "Protocolo, DataAutorizacao, DhCont) VALUES (") +
             valores.join(QStringLiteral(", ")) + QLatin1Char(')'));
        return valor(QStringLiteral("SELECT NotaID FROM nfce WHERE Chave = '%1'").arg(chave))
            .toInt();
    }

    // Only `nota` is left for the senders to claim (the earlier cases' notes are held).
    static void soEsta(int nota) {
        exec(QStringLiteral("UPDATE nfce SET EnvioPor = 'outro', EnvioAte = NOW(3) + INTERVAL 1 HOUR "
                            "WHERE NotaID <> %1 AND Estatus IN ('pendente', 'contingencia')")
                 .arg(nota));
    }

    static QString estado(int nota) {
        return valor(QStringLiteral("SELECT CONCAT_WS('/', Estatus, NULLIF(Pendencia, '')) FROM "
                                    "nfce WHERE NotaID = %1")
                         .arg(nota));
    }

    // The note claimed by the calling session's sender, as SP_ProximaNFCePendente leaves it.
    void reivindicar(int nota) {
        Call c(DM->Conn, QStringLiteral("SELECT SHA2(@tilvar_sessao, 256) AS S"));
        const ResultData r = c.open();
        const QString sessaoHash = r.rows.isEmpty() ? QString() : r.rows[0].value(0).toString();
        exec(QStringLiteral("UPDATE nfce SET EnvioPor = 'remetente-teste', EnvioSessao = '%1', "
                            "EnvioAte = NOW(3) + INTERVAL 60 SECOND, Envios = Envios + 1 "
                            "WHERE NotaID = %2")
                 .arg(sessaoHash)
                 .arg(nota));
    }

    void retornoEnvio(int nota, int cStat) {
        Call c = chamada(QStringLiteral("Call SP_RetornoEnvioNFCe (:Nota,:Por,:CStat,:Motivo,"
                                        ":Protocolo,:DataAutorizacao,:Xml,:CodEmpresa,:CodCnpj)"));
        c.setInt(QStringLiteral("Nota"), nota)
            .setString(QStringLiteral("Por"), QStringLiteral("remetente-teste"))
            .setInt(QStringLiteral("CStat"), cStat)
            .setString(QStringLiteral("Motivo"), QStringLiteral("Resposta %1").arg(cStat));
        if (cStat == 100)
            c.setString(QStringLiteral("Protocolo"), QStringLiteral("135260000000099"))
                .setString(QStringLiteral("Xml"), QStringLiteral("<nfeProc/>"));
        c.exec();
    }

    void retorno(int nota, int cStat) {
        Call c = chamada(QStringLiteral("Call SP_RetornoNFCe (:Nota,:CStat,:Motivo,:Protocolo,"
                                        ":DataAutorizacao,:Xml,:CodEmpresa,:CodCnpj)"));
        c.setInt(QStringLiteral("Nota"), nota)
            .setInt(QStringLiteral("CStat"), cStat)
            .setString(QStringLiteral("Motivo"), QStringLiteral("Resposta %1").arg(cStat));
        if (cStat == 100)
            c.setString(QStringLiteral("Protocolo"), QStringLiteral("135260000000098"))
                .setString(QStringLiteral("Xml"), QStringLiteral("<nfeProc/>"));
        c.exec();
    }

    void inutilizar(int nota) {
        const QStringList sn =
            valor(QStringLiteral("SELECT CONCAT(Serie, '|', Numero) FROM nfce WHERE NotaID = %1")
                      .arg(nota))
                .split(QLatin1Char('|'));
        Call c = chamada(QStringLiteral(
            "Call SP_InutilizarNFCe (:Serie,:Inicio,:Fim,:Justificativa,:CStat,:Motivo,"
            ":Protocolo,:DataRegistro,:Xml,:CodEmpresa,:CodCnpj)"));
        c.setInt(QStringLiteral("Serie"), sn[0].toInt())
            .setInt(QStringLiteral("Inicio"), sn[1].toInt())
            .setInt(QStringLiteral("Fim"), sn[1].toInt())
            .setString(QStringLiteral("Justificativa"), kJust)
            .setInt(QStringLiteral("CStat"), 102)
            .setString(QStringLiteral("Protocolo"), QStringLiteral("135260000000777"))
            .setString(QStringLiteral("Xml"), QStringLiteral("<ProcInutNFe/>"));
        c.exec();
    }

    void evento(const char* procedimento, int nota) {
        const bool substituicao = qstrcmp(procedimento, "SP_SubstituicaoNFCe") == 0;
        Call c = chamada(
            substituicao
                ? QStringLiteral("Call SP_SubstituicaoNFCe (:Nota,:CStat,:Motivo,:Protocolo,"
                                 ":DataRegistro,:Xml,:Justificativa,:CodEmpresa,:CodCnpj)")
                : QStringLiteral("Call SP_CancelarNFCe (:Nota,:Justificativa,:CStat,:Motivo,"
                                 ":Protocolo,:DataRegistro,:Xml,:CodEmpresa,:CodCnpj)"));
        c.setInt(QStringLiteral("Nota"), nota)
            .setInt(QStringLiteral("CStat"), 135)
            .setString(QStringLiteral("Protocolo"), QStringLiteral("135260000000555"))
            .setString(QStringLiteral("Xml"), QStringLiteral("<procEventoNFe/>"))
            .setString(QStringLiteral("Justificativa"), kJust);
        c.exec();
    }

    // The note of transition `i` in its first state (0 for a sale without a note yet).
    int preparar(int i, int pedido) {
        const QString de = QString::fromLatin1(kPassos[i].de);
        const QString para = QString::fromLatin1(kPassos[i].para);
        if (de.isEmpty())
            return 0;
        const bool substituida = para.endsWith(QLatin1String("substituir")) ||
                                 para == QLatin1String("pendente/inutilizar") ||
                                 de == QLatin1String("autorizada/substituir");
        const bool contingencia =
            de == QLatin1String("contingencia") || para == QLatin1String("contingencia");
        // Notes voided or found unknown past the window were issued long enough ago.
        const int minutos = (para == QLatin1String("inutilizada") ||
                             para == QLatin1String("pendente/inutilizar"))
                                ? 20
                                : 0;
        const int n = nota(pedido, de, contingencia ? 9 : 1, minutos);
        if (substituida) // the sale went offline after it: its contingency note, authorised
            nota(pedido, QStringLiteral("autorizada"), 9);
        if (para == QLatin1String("inutilizada") && de == QLatin1String("pendente"))
            exec(QStringLiteral("UPDATE nfce SET Xml = NULL WHERE NotaID = %1").arg(n));
        return n;
    }

    // Takes the step of transition `i` on note `n` (of sale `pedido`); returns the note.
    int agir(int i, int pedido, int n) {
        const QString de = QString::fromLatin1(kPassos[i].de);
        const QString para = QString::fromLatin1(kPassos[i].para);
        if (de.isEmpty()) {
            Call c = chamada(
                para == QLatin1String("pendente")
                    ? QStringLiteral("Call SP_ReservarNFCe (:Pedido,:CNF,:Cpf,:CodEmpresa,:CodCnpj)")
                    : QStringLiteral("Call SP_ContingenciaNFCe (:Pedido,:CNF,:Cpf,:DhCont,"
                                     ":CodEmpresa,:CodCnpj)"));
            c.setInt(QStringLiteral("Pedido"), pedido).setString(QStringLiteral("CNF"),
                                                                 QStringLiteral("87654321"));
            if (para != QLatin1String("pendente"))
                c.setDateTime(QStringLiteral("DhCont"),
                              TDateTime::fromQDateTime(QDateTime::currentDateTime()));
            ResultSet rs;
            c.openInto(rs);
            return rs.field(QStringLiteral("NotaID")).asInteger();
        }
        if (kPassos[i].quem == Quem::Remetente)
            reivindicar(n);
        if (para == QLatin1String("inutilizada")) {
            inutilizar(n);
        } else if (para == QLatin1String("cancelada")) {
            evento(kPassos[i].quem == Quem::Gerente ? "SP_CancelarNFCe" : "SP_SubstituicaoNFCe", n);
        } else if (para == QLatin1String("pendente/inutilizar")) {
            retornoEnvio(n, 217);
        } else if (de == QLatin1String("rejeitada") && para == QLatin1String("pendente")) {
            Call c = chamada(QStringLiteral("Call SP_RefazerNFCe (:Nota,:CNF,:CodEmpresa,:CodCnpj)"));
            c.setInt(QStringLiteral("Nota"), n).setString(QStringLiteral("CNF"),
                                                          QStringLiteral("11112222"));
            ResultSet rs;
            c.openInto(rs);
        } else if (para == QLatin1String("contingencia")) {
            Call c = chamada(
                QStringLiteral("Call SP_ReenviarContingenciaNFCe (:Nota,:CodEmpresa,:CodCnpj)"));
            c.setInt(QStringLiteral("Nota"), n);
            c.exec();
        } else {
            const int cStat = para.startsWith(QLatin1String("autorizada")) ? 100 : 778;
            if (kPassos[i].quem == Quem::Remetente)
                retornoEnvio(n, cStat);
            else
                retorno(n, cStat);
        }
        return n;
    }

private slots:
    void initTestCase() {
        TestDatabase& db = TestDatabase::instance();
        db.adminExec(QStringLiteral(
                         "CALL adm_GravarFiscal(%1, 'SP', '3550308', 'SAO PAULO', 'CENTRO', "
                         "'01001-000', '111222333444', 1, 2, 1, 'TILVAR0TESTE0CSC0123456789ABCDEF')")
                         .arg(shop().empresa));
        db.adminExec(QStringLiteral("CALL adm_AtivarFiscal(%1, 1)").arg(shop().empresa));
        dm = shop().makeDataModule();
        QVERIFY(shop().abrirCaixaDoOperador(*dm));
        sessao = Quem::Caixa;
        codigos = {QStringLiteral("7891000053508"), QStringLiteral("7896004000015")};
        db.createProduct(shop().empresa, QStringLiteral("BISCOITO RECHEADO"), 4, 0, codigos[0]);
        db.createProduct(shop().empresa, QStringLiteral("SABAO EM BARRA"), 1.9, 0, codigos[1]);
        db.adminExec(QStringLiteral("UPDATE produto SET EstoqueAtual = 1000, ncm = '19052090', "
                                    "cfop = 5102, csosn = '102'"));
    }

    // The server lists exactly the transitions walked below.
    void tabela() {
        QStringList servidor, aqui;
        for (const Passo& p : kPassos)
            aqui << QStringLiteral("%1 -> %2").arg(QLatin1String(p.de), QLatin1String(p.para));
        entrarComo(Quem::Caixa);
        ResultSet rs;
        chamada(QStringLiteral("Call SP_TransicoesNFCe (:CodEmpresa,:CodCnpj)")).openInto(rs);
        for (bool ok = rs.first(); ok; ok = rs.next())
            servidor << QStringLiteral("%1 -> %2").arg(rs.field(QStringLiteral("De")).asString(),
                                                       rs.field(QStringLiteral("Para")).asString());
        aqui.sort();
        servidor.sort();
        QCOMPARE(servidor, aqui);
    }

    void transicao_data() {
        QTest::addColumn<int>("indice");
        for (int i = 0; i < int(std::size(kPassos)); ++i)
            QTest::newRow(kPassos[i].nome) << i;
    }

    // Each transition taken by whom the table names; a manager's step refused to a cashier.
    void transicao() {
        QFETCH(int, indice);
        const Passo& p = kPassos[indice];
        const int pedido = venda();
        QVERIFY(pedido > 0);
        const int antes = preparar(indice, pedido);
        if (p.quem == Quem::Gerente) {
            entrarComo(Quem::Caixa);
            QVERIFY_THROWS_EXCEPTION(DbError, agir(indice, pedido, antes));
            QCOMPARE(estado(antes), QString::fromLatin1(p.de));
        }
        entrarComo(p.quem == Quem::Gerente ? Quem::Gerente : Quem::Caixa);
        const int n = agir(indice, pedido, antes);
        QCOMPARE(estado(n), QString::fromLatin1(p.para));
    }

    // Changes the table does not list are refused by the server, whoever makes them.
    void recusada_data() {
        QTest::addColumn<QString>("de");
        QTest::addColumn<QString>("sql"); // the change, %1 the note
        QTest::newRow("authorised note rejected")
            << "autorizada" << "UPDATE nfce SET Estatus = 'rejeitada' WHERE NotaID = %1";
        QTest::newRow("contingency number voided")
            << "contingencia" << "UPDATE nfce SET Estatus = 'inutilizada' WHERE NotaID = %1";
        QTest::newRow("cancelled note authorised again")
            << "cancelada" << "UPDATE nfce SET Estatus = 'autorizada' WHERE NotaID = %1";
        QTest::newRow("voided number authorised")
            << "inutilizada" << "UPDATE nfce SET Estatus = 'autorizada' WHERE NotaID = %1";
        QTest::newRow("authorised note marked to void")
            << "autorizada" << "UPDATE nfce SET Pendencia = 'inutilizar' WHERE NotaID = %1";
        QTest::newRow("note to void sent as pending again")
            << "pendente/inutilizar" << "UPDATE nfce SET Pendencia = '' WHERE NotaID = %1";
    }

    void recusada() {
        QFETCH(QString, de);
        QFETCH(QString, sql);
        const int pedido = venda();
        QVERIFY(pedido > 0);
        const int n = nota(pedido, de);
        QVERIFY_THROWS_EXCEPTION(DbError, exec(sql.arg(n)));
        QCOMPARE(estado(n), de);
    }

    // A replaced pair: the normal note N the state authorised after the sale went offline, and
    // the sale's contingency note M. The list shows M alone, naming N while it is replaced; the
    // server refuses to cancel either until N's substitution is registered; then M's
    // cancellation cancels the sale.
    void parSubstituido() {
        const int pedido = venda();
        QVERIFY(pedido > 0);
        const int n = nota(pedido, QStringLiteral("autorizada/substituir"));
        const int m = nota(pedido, QStringLiteral("autorizada"), 9);
        entrarComo(Quem::Gerente);
        ResultSet lista;
        Call c = chamada(QStringLiteral("Call SP_ConsultaNFCeCancelamento (:Pedido,:Numero,:Chave,"
                                        ":CodEmpresa,:CodCnpj)"));
        c.setInt(QStringLiteral("Pedido"), pedido);
        c.openInto(lista);
        QCOMPARE(lista.rowCount(), 1);
        QCOMPARE(lista.field(QStringLiteral("NotaID")).asInteger(), m);
        const QString numeroN =
            valor(QStringLiteral("SELECT Numero FROM nfce WHERE NotaID = %1").arg(n));
        QCOMPARE(lista.field(QStringLiteral("Substituicao")).asString(),
                 QStringLiteral("NFC-e %1 em substituição").arg(numeroN));
        auto preparar = [&](int nota) {
            Call p = chamada(QStringLiteral("Call SP_PrepararCancelamentoNFCe (:Nota,:Justificativa,"
                                            ":CodEmpresa,:CodCnpj)"));
            p.setInt(QStringLiteral("Nota"), nota).setString(QStringLiteral("Justificativa"), kJust);
            ResultSet rs;
            p.openInto(rs);
        };
        QVERIFY_THROWS_EXCEPTION(DbError, preparar(n));
        QVERIFY_THROWS_EXCEPTION(DbError, preparar(m));
        entrarComo(Quem::Caixa);
        evento("SP_SubstituicaoNFCe", n); // the sender's, once M is authorised
        QCOMPARE(estado(n), QStringLiteral("cancelada"));
        QCOMPARE(valor(QStringLiteral("SELECT Estatus FROM pedido_venda WHERE Codigo = %1").arg(pedido)),
                 QStringLiteral("FINALIZADO"));
        entrarComo(Quem::Gerente);
        preparar(m);
        evento("SP_CancelarNFCe", m);
        QCOMPARE(estado(m), QStringLiteral("cancelada"));
        QCOMPARE(valor(QStringLiteral("SELECT Estatus FROM pedido_venda WHERE Codigo = %1").arg(pedido)),
                 QStringLiteral("CANCELADO"));
    }

    // A 217 while the state may still be processing the note decides nothing: the note stays
    // pending (looked up again later, never proposed for voiding), and a later authorisation
    // leads to its substitution.
    void naoEncontradaCedo() {
        const int pedido = venda();
        QVERIFY(pedido > 0);
        const int n = nota(pedido, QStringLiteral("pendente"));
        const int m = nota(pedido, QStringLiteral("autorizada"), 9);
        entrarComo(Quem::Caixa);
        reivindicar(n);
        retornoEnvio(n, 217);
        QCOMPARE(estado(n), QStringLiteral("pendente"));
        QVERIFY(valor(QStringLiteral("SELECT EnvioAte > NOW(3) FROM nfce WHERE NotaID = %1").arg(n))
                    .toInt() == 1); // held back, not given up
        exec(QStringLiteral("UPDATE nfce SET EnvioAte = NOW(3) - INTERVAL 1 SECOND WHERE NotaID = %1")
                 .arg(n));
        soEsta(n);
        Call c = chamada(QStringLiteral("Call SP_ProximaNFCePendente (:Por,:Segundos,:CodEmpresa,:CodCnpj)"));
        c.setString(QStringLiteral("Por"), QStringLiteral("remetente-teste")).setInt(QStringLiteral("Segundos"), 30);
        ResultSet rs;
        c.openInto(rs);
        QCOMPARE(rs.rowCount(), 1);
        QCOMPARE(rs.field(QStringLiteral("NotaID")).asInteger(), n); // asked again
        retornoEnvio(n, 100);
        QCOMPARE(estado(n), QStringLiteral("autorizada/substituir"));
        QCOMPARE(estado(m), QStringLiteral("autorizada"));
    }

    // The server fixes the claim's length, and only the session that took a claim answers for
    // it or renews it.
    void reivindicacao() {
        const int pedido = venda();
        QVERIFY(pedido > 0);
        const int n = nota(pedido, QStringLiteral("contingencia"), 9, 1);
        soEsta(n);
        entrarComo(Quem::Caixa);
        Call c = chamada(QStringLiteral("Call SP_ProximaNFCePendente (:Por,:Segundos,:CodEmpresa,:CodCnpj)"));
        c.setString(QStringLiteral("Por"), QStringLiteral("remetente-teste"))
            .setInt(QStringLiteral("Segundos"), 2000000000);
        ResultSet rs;
        c.openInto(rs);
        QCOMPARE(rs.field(QStringLiteral("NotaID")).asInteger(), n);
        QCOMPARE(valor(QStringLiteral("SELECT EnvioAte <= NOW(3) + INTERVAL 600 SECOND FROM nfce "
                                      "WHERE NotaID = %1").arg(n)),
                 QStringLiteral("1"));
        // Another session under the same sender's name.
        Connection outra(DM->Conn.settings());
        outra.open();
        shop().loginOn(outra, shop().operadorNome, shop().operadorSenha);
        Call renova(outra, QStringLiteral("Call SP_RenovarNFCe (:Nota,:Por,:CodEmpresa,:CodCnpj)"));
        renova.setInt(QStringLiteral("Nota"), n)
            .setString(QStringLiteral("Por"), QStringLiteral("remetente-teste"))
            .setInt(QStringLiteral("CodEmpresa"), shop().empresa)
            .setString(QStringLiteral("CodCnpj"), shop().cnpj);
        QCOMPARE(renova.open().rows.value(0).value(0).toInt(), 0);
        Call rejeita(outra, QStringLiteral("Call SP_RetornoEnvioNFCe (:Nota,:Por,:CStat,:Motivo,"
                                           ":Protocolo,:DataAutorizacao,:Xml,:CodEmpresa,:CodCnpj)"));
        rejeita.setInt(QStringLiteral("Nota"), n)
            .setString(QStringLiteral("Por"), QStringLiteral("remetente-teste"))
            .setInt(QStringLiteral("CStat"), 778)
            .setInt(QStringLiteral("CodEmpresa"), shop().empresa)
            .setString(QStringLiteral("CodCnpj"), shop().cnpj);
        QVERIFY_THROWS_EXCEPTION(DbError, rejeita.exec());
        QCOMPARE(estado(n), QStringLiteral("contingencia"));
        Call minha = chamada(QStringLiteral("Call SP_RenovarNFCe (:Nota,:Por,:CodEmpresa,:CodCnpj)"));
        minha.setInt(QStringLiteral("Nota"), n).setString(QStringLiteral("Por"), QStringLiteral("remetente-teste"));
        QCOMPARE(minha.open().rows.value(0).value(0).toInt(), 1);
        retornoEnvio(n, 100);
        QCOMPARE(estado(n), QStringLiteral("autorizada"));
    }

    // A denied number is spent: never proposed for voiding nor rebuilt.
    void denegadaNaoSeInutiliza() {
        const int pedido = venda();
        QVERIFY(pedido > 0);
        const int n = nota(pedido, QStringLiteral("rejeitada"), 1, 20);
        exec(QStringLiteral("UPDATE nfce SET CStat = 110 WHERE NotaID = %1").arg(n));
        const int numero = valor(QStringLiteral("SELECT Numero FROM nfce WHERE NotaID = %1").arg(n)).toInt();
        entrarComo(Quem::Gerente);
        ResultSet lacunas;
        chamada(QStringLiteral("Call SP_LacunasNFCe (:CodEmpresa,:CodCnpj)")).openInto(lacunas);
        for (bool ok = lacunas.first(); ok; ok = lacunas.next())
            QVERIFY(numero < lacunas.field(QStringLiteral("Inicio")).asInteger() ||
                    numero > lacunas.field(QStringLiteral("Fim")).asInteger());
        Call prep = chamada(QStringLiteral("Call SP_PrepararInutilizacaoNFCe (:Serie,:Inicio,:Fim,"
                                           ":Justificativa,:CodEmpresa,:CodCnpj)"));
        prep.setInt(QStringLiteral("Serie"),
                    valor(QStringLiteral("SELECT Serie FROM nfce WHERE NotaID = %1").arg(n)).toInt())
            .setInt(QStringLiteral("Inicio"), numero)
            .setInt(QStringLiteral("Fim"), numero)
            .setString(QStringLiteral("Justificativa"), kJust);
        QVERIFY_THROWS_EXCEPTION(DbError, prep.exec());
        Call c = chamada(QStringLiteral("Call SP_RefazerNFCe (:Nota,:CNF,:CodEmpresa,:CodCnpj)"));
        c.setInt(QStringLiteral("Nota"), n).setString(QStringLiteral("CNF"), QStringLiteral("11112222"));
        QVERIFY_THROWS_EXCEPTION(DbError, c.exec());
        QCOMPARE(estado(n), QStringLiteral("rejeitada"));
    }
};

QTEST_MAIN(TestEstadosNFCe)
#include "test_estados_nfce.moc"
