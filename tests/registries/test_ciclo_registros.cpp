// The registry cycle in the users, salespeople, register, payables and receivables windows,
// driven by keys against the test server: after a click, the arrow keys, a search, a reload or
// an insert the server refuses, the fields show the list's current row; then "Alterar" →
// "Salvar" changes that record and no other.
#include "kit/CicloCadastro.h"
#include "cash/UCadCaixa.h"
#include "data/Call.h"
#include "finance/UContasPagar.h"
#include "finance/UContasReceber.h"
#include "platform/DateEdit.h"
#include "platform/ScriptedDialogs.h"
#include "registries/UUsuario.h"
#include "registries/UVendedor.h"
#include "support/Modais.h"
#include "support/StandardShop.h"
#include "support/TestDatabase.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

#include <functional>

namespace {

QVariant valor(const QString& sql) {
    return TestDatabase::instance().adminValue(sql);
}

// One registry window as this test drives it.
struct Janela {
    std::unique_ptr<QDialog> w;
    CicloCadastro* ciclo = nullptr;
    QLineEdit* nome = nullptr;     // the field checked against the list
    QLineEdit* pesquisa = nullptr; // incremental search
    QTableView* grade = nullptr;
    QAbstractButton *novo = nullptr, *alterar = nullptr, *salvar = nullptr;
    QString coluna;                  // list column shown in `nome`
    QString tabela, colunaBanco;     // where the server keeps it
    QString chave, chaveBanco;       // list key and table key
    std::function<void()> completar; // fills what a save needs beyond the name
    std::function<void()> recusavel; // fills a new record the server refuses
    QString motivo;                  // what the refusal says, when the window says the server's
    QAbstractButton* excluir = nullptr;
};

template <typename W> void comum(Janela& j, W* w, QLineEdit* nome) {
    j.w.reset(w);
    j.ciclo = w->ciclo();
    j.nome = nome;
    j.pesquisa = w->template findChild<QLineEdit*>(QStringLiteral("EdtPesquisar"));
    j.novo = w->btnNovo;
    j.alterar = w->btnAlterar;
    j.salvar = w->BtnSalvar;
}

Janela abrir(const QString& qual) {
    Janela j;
    if (qual == QLatin1String("usuario")) {
        auto* w = new TFrmUsuario;
        comum(j, w, w->EdtNome);
        j.grade = w->GridVendedor;
        j.coluna = j.colunaBanco = QStringLiteral("Nome");
        j.tabela = QStringLiteral("usuario");
        j.chave = j.chaveBanco = QStringLiteral("Codigo");
        j.recusavel = [w] {
            digitarEm(w->EdtNome, QStringLiteral("GERENTE")); // a name the company already has
            w->RdCaixa->setChecked(true);
        };
        j.motivo = QStringLiteral("Já existe um usuário com este nome.");
        j.excluir = w->btnDeletar;
    } else if (qual == QLatin1String("vendedor")) {
        auto* w = new TFrmVendedor;
        comum(j, w, w->edit(QStringLiteral("EdtNome")));
        j.grade = w->GridVendedor;
        j.coluna = QStringLiteral("Operador");
        j.colunaBanco = QStringLiteral("Nome");
        j.tabela = QStringLiteral("vendedor");
        j.chave = j.chaveBanco = QStringLiteral("Codigo");
        j.completar = [w] { w->EdtDataAdmissao->setText(QStringLiteral("02/01/2024")); };
        j.excluir = w->btnDeletar;
        j.recusavel = [w] {
            digitarEm(w->edit(QStringLiteral("EdtNome")), QStringLiteral("SEM LOGIN"));
            w->EdtLogin->setText(QStringLiteral("999999")); // no such login
            w->EdtDataAdmissao->setText(QStringLiteral("02/01/2024"));
        };
    } else if (qual == QLatin1String("caixa")) {
        auto* w = new TFrmCaixa;
        comum(j, w, w->EdtNome);
        j.grade = w->GridCaixa;
        j.coluna = j.colunaBanco = QStringLiteral("NomeCaixa");
        j.tabela = QStringLiteral("caixa");
        j.chave = j.chaveBanco = QStringLiteral("CaixaID");
        j.recusavel = [w] { digitarEm(w->EdtNome, QStringLiteral("CAIXA 01")); };
        j.motivo = QStringLiteral("Já existe um caixa com este nome.");
        j.excluir = w->BtnExcluir;
    } else if (qual == QLatin1String("pagar")) {
        auto* w = new TFrmContasPagar;
        comum(j, w, w->EdtDescricao);
        j.grade = w->GridContasPagar;
        j.coluna = j.colunaBanco = QStringLiteral("Descricao");
        j.tabela = QStringLiteral("contas_pagar");
        j.chave = j.chaveBanco = QStringLiteral("Codigo");
        j.recusavel = [w] {
            digitarEm(w->EdtDescricao, QStringLiteral("SEM FORNECEDOR"));
            digitarEm(w->EdtFornecedor, QStringLiteral("999999")); // no such supplier
        };
        j.excluir = w->btnDeletar;
    } else {
        auto* w = new TFrmContasReceber;
        comum(j, w, w->EdtDescricao);
        j.grade = w->GridContasReceber;
        j.coluna = j.colunaBanco = QStringLiteral("Descricao");
        j.tabela = QStringLiteral("contas_receber");
        j.chave = j.chaveBanco = QStringLiteral("Codigo");
        j.recusavel = [w] {
            digitarEm(w->EdtDescricao, QStringLiteral("NEGATIVA"));
            digitarEm(w->EdtValorReceber, QStringLiteral("-5")); // refused by the server
        };
        j.excluir = w->btnDeletar;
    }
    j.w->show();
    j.w->activateWindow();
    if (!QTest::qWaitForWindowActive(j.w.get()))
        qWarning("window did not become active");
    return j;
}

} // namespace

class TestCicloRegistros : public QObject {
    Q_OBJECT
    std::unique_ptr<TDM> dm;

private slots:
    void initTestCase() {
        const StandardShop& loja = StandardShop::instance();
        dm = loja.makeDataModule();
        TestDatabase& db = TestDatabase::instance();
        const int cx2 = db.createRegister(loja.empresa, QStringLiteral("CAIXA 02"));
        db.createRegister(loja.empresa, QStringLiteral("CAIXA 03"));
        db.createUser(loja.empresa, QStringLiteral("ANA"), QStringLiteral("ana1"), false, cx2);
        db.createUser(loja.empresa, QStringLiteral("BRUNO"), QStringLiteral("bruno1"), false, cx2);
        for (const char* n : {"CARLA DIAS", "DANIEL REIS", "ELISA MOTA"})
            db.createSalesperson(loja.empresa, QString::fromLatin1(n));
        for (const char* t : {"contas_pagar (CodEmpresa, Descricao, ValoraPagar)",
                              "contas_receber (CodEmpresa, Descricao, Valorareceber)"})
            db.adminExec(QStringLiteral("INSERT INTO %1 VALUES (%2, 'ALUGUEL', 1500), "
                                        "(%2, 'ENERGIA', 320.75), (%2, 'INTERNET', 99.9)")
                             .arg(QLatin1String(t))
                             .arg(loja.empresa));
    }

    void init() { StandardShop::instance().loginAsManager(*dm); }

    void camposSeguemLinhaAtual_data() {
        QTest::addColumn<QString>("janela");
        QTest::addColumn<QString>("movimento");
        for (const char* j : {"usuario", "vendedor", "caixa", "pagar", "receber"})
            for (const char* m : {"clique", "setas", "pesquisa", "recarga", "insercao recusada"})
                QTest::newRow(qPrintable(QStringLiteral("%1/%2").arg(j, m))) << j << m;
    }
    void camposSeguemLinhaAtual() {
        QFETCH(QString, janela);
        QFETCH(QString, movimento);
        ScriptedDialogs dlg;
        Janela j = abrir(janela);
        ResultSet& lista = j.ciclo->lista();
        QVERIFY(lista.rowCount() >= 3);
        QVERIFY(j.ciclo->navegando());
        auto mostraAtual = [&] { return j.nome->text() == lista.field(j.coluna).asString(); };
        QVERIFY(mostraAtual());

        if (movimento == QLatin1String("clique")) {
            const QModelIndex i = j.grade->model()->index(2, 0);
            QTest::mouseClick(j.grade->viewport(), Qt::LeftButton, {},
                              j.grade->visualRect(i).center());
            QCOMPARE(lista.currentRow(), 2);
        } else if (movimento == QLatin1String("setas")) {
            j.grade->setFocus();
            QTest::keyClick(j.grade, Qt::Key_Down);
            QTest::keyClick(j.grade, Qt::Key_Down);
            QCOMPARE(lista.currentRow(), 2);
            QTest::keyClick(j.grade, Qt::Key_Up);
            QCOMPARE(lista.currentRow(), 1);
        } else if (movimento == QLatin1String("pesquisa")) {
            apertar(j.alterar); // the search sits in the edit panel
            const QString texto = lista.fieldAt(2, lista.columnIndex(j.coluna)).asString();
            QTest::keyClicks(j.pesquisa, texto.toLower());
            QCOMPARE(lista.currentRow(), 2);
        } else if (movimento == QLatin1String("recarga")) {
            lista.setCurrentRow(2);
            j.ciclo->recarregar();
            QCOMPARE(lista.currentRow(), 0);
        } else {
            lista.setCurrentRow(1);
            apertar(j.novo);
            j.recusavel();
            apertar(j.salvar);
            QVERIFY2(j.ciclo->navegando(), qPrintable(dlg.describe()));
            QVERIFY2(!dlg.messages().isEmpty(), "the refusal is said");
            if (!j.motivo.isEmpty())
                QCOMPARE(dlg.lastText(), j.motivo); // the server's reason, in Portuguese
            // The register registry reloads its list (first row); the accounts reload theirs
            // and show the last row; the others keep the row.
            const int esperada = janela == QLatin1String("caixa")     ? 0
                                 : janela == QLatin1String("pagar") ||
                                           janela == QLatin1String("receber")
                                     ? lista.rowCount() - 1
                                     : 1;
            QCOMPARE(lista.currentRow(), esperada);
        }
        QVERIFY2(mostraAtual(),
                 qPrintable(j.nome->text() + " <> " + lista.field(j.coluna).asString()));

        // "Alterar" → "Salvar" writes over the shown record only.
        const int alvo = lista.field(j.chave).asInteger();
        const QString outros =
            QStringLiteral("SELECT GROUP_CONCAT(%1 ORDER BY %2) FROM %3 WHERE %2 <> %4")
                .arg(j.colunaBanco, j.chaveBanco, j.tabela)
                .arg(alvo);
        const QString antes = valor(outros).toString();
        const QString original = lista.field(j.coluna).asString();
        if (j.ciclo->navegando())
            apertar(j.alterar);
        const QString novo = QStringLiteral("ALTERADO %1").arg(alvo);
        digitarEm(j.nome, novo);
        if (j.completar)
            j.completar();
        dlg.clear();
        apertar(j.salvar);
        QVERIFY2(j.ciclo->navegando(), qPrintable(dlg.describe()));
        QVERIFY2(dlg.hasMessage(QStringLiteral("Dados gravados com sucesso.")),
                 qPrintable(dlg.describe()));
        const QString onde =
            QStringLiteral(" FROM %1 WHERE %2 = %3").arg(j.tabela, j.chaveBanco).arg(alvo);
        QCOMPARE(valor(QStringLiteral("SELECT ") + j.colunaBanco + onde).toString(), novo);
        QCOMPARE(valor(outros).toString(), antes);
        QVERIFY(mostraAtual());

        // Put the record back for the next rows.
        Call q(TestDatabase::instance().adminConnection(),
               QStringLiteral("UPDATE ") + j.tabela + QStringLiteral(" SET ") + j.colunaBanco +
                   QStringLiteral(" = :v WHERE ") + j.chaveBanco + QStringLiteral(" = :k"));
        q.setString(QStringLiteral("v"), original);
        q.setInt(QStringLiteral("k"), alvo);
        q.exec();
    }

    // A delete answered "No" does nothing: the row shown stays, nothing is reloaded or removed.
    // A users' delete the server refuses does not reload the list either.
    void exclusaoRecusada_data() {
        QTest::addColumn<QString>("janela");
        QTest::addColumn<bool>("servidorRecusa");
        for (const char* j : {"usuario", "vendedor", "caixa", "pagar", "receber"})
            QTest::newRow(qPrintable(QStringLiteral("%1/declined").arg(j))) << j << false;
        QTest::newRow("usuario/refused by the server") << "usuario" << true;
    }
    void exclusaoRecusada() {
        QFETCH(QString, janela);
        QFETCH(bool, servidorRecusa);
        ScriptedDialogs dlg;
        Janela j = abrir(janela);
        ResultSet& lista = j.ciclo->lista();
        int linha = 2;
        if (servidorRecusa) {
            // The company's only manager may not be deleted.
            const QString gerente = StandardShop::instance().gerenteNome;
            QVERIFY(lista.locate(QStringLiteral("Nome"), gerente));
            linha = lista.currentRow();
        } else {
            lista.setCurrentRow(linha);
        }
        const QString nome = lista.field(j.coluna).asString();
        const int antes = valor(QStringLiteral("SELECT COUNT(*) FROM ") + j.tabela).toInt();
        int recargas = 0;
        connect(&lista, &ResultSet::reloaded, &lista, [&recargas] { ++recargas; });
        dlg.queueAsk(servidorRecusa ? Dialogs::Button::Yes : Dialogs::Button::No);
        apertar(j.excluir);
        QCOMPARE(dlg.count(ScriptedDialogs::Kind::Ask), 1);
        QCOMPARE(recargas, 0);
        QCOMPARE(lista.currentRow(), linha);
        QCOMPARE(j.nome->text(), nome);
        QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM ") + j.tabela).toInt(), antes);
        if (servidorRecusa)
            QVERIFY2(dlg.lastText().startsWith(QStringLiteral("Erro ao excluir o registro.")),
                     qPrintable(dlg.describe()));
        else
            QCOMPARE(dlg.count(ScriptedDialogs::Kind::Message), 0);
        disconnect(&lista, &ResultSet::reloaded, &lista, nullptr);
    }
};

QTEST_MAIN(TestCicloRegistros)
#include "test_ciclo_registros.moc"
