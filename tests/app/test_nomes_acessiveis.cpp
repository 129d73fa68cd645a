// Every editable field of every window has a name for screen readers and the accessibility tree:
// its label's text; every window class of the sources is walked. Qt takes a field's name from its label only when both have the same parent,
// so a field built beside its button, inside a row of its own, comes out nameless unless the
// window names it. Each window is built, shown (some fill their fields then) and walked.
#include "app/U_Principal.h"
#include "app/ULogin.h"
#include "cash/UAberturaCaixa.h"
#include "cash/UCadCaixa.h"
#include "cash/UConsultaCaixa.h"
#include "cash/UFechamentoCaixa.h"
#include "cash/USangria.h"
#include "catalogue/UCadEmbalagem.h"
#include "catalogue/UConsultaPreco.h"
#include "catalogue/UConsultaProduto.h"
#include "catalogue/UContagemEstoque.h"
#include "catalogue/UEtiquetaBalanca.h"
#include "catalogue/UMovimentoEstoque.h"
#include "catalogue/UProduto.h"
#include "finance/UContasPagar.h"
#include "finance/UContasReceber.h"
#include "platform/ScriptedDialogs.h"
#include "pos/UConsultaVendedor.h"
#include "pos/UCancelarNFCe.h"
#include "pos/ULoginCancelamentos.h"
#include "pos/UPedido.h"
#include "pos/UTelaCliente.h"
#include "pos/UTipoPagamento.h"
#include "registries/UAliquotasIbsCbs.h"
#include "registries/UConsultaFornecedores.h"
#include "registries/UConfiguracaoFiscal.h"
#include "registries/UIbpt.h"
#include "registries/UConsultaLogin.h"
#include "registries/UPix.h"
#include "registries/UTentativasAcesso.h"
#include "registries/UUsuario.h"
#include "registries/UVendedor.h"
#include "registries/Ufornecedores.h"
#include "reports/URelAbc.h"
#include "reports/UExportarXml.h"
#include "reports/URelCancelados.h"
#include "reports/URelNFCeEmitidas.h"
#include "reports/URelFechamento.h"
#include "reports/URelVendas.h"
#include "support/StandardShop.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QtTest>

#include <functional>

namespace {

using Fabrica = std::function<QWidget*()>;

template <typename W> Fabrica fabrica() {
    return [] { return new W; };
}

// Every window of the program.
const QList<std::pair<const char*, Fabrica>>& janelas() {
    static const QList<std::pair<const char*, Fabrica>> lista{
        {"TFrmLogin", fabrica<TFrmLogin>()},
        {"TFrmPrincipal", fabrica<TFrmPrincipal>()},
        {"TFrmPedido", fabrica<TFrmPedido>()},
        {"TFrmTipoPagamento", fabrica<TFrmTipoPagamento>()},
        {"TFrmLoginCancelamentos", fabrica<TFrmLoginCancelamentos>()},
        {"TFrmConsultaVendedor", fabrica<TFrmConsultaVendedor>()},
        {"TFrmAberturaCaixa", fabrica<TFrmAberturaCaixa>()},
        {"TFrmSangria", fabrica<TFrmSangria>()},
        {"TFrmFechamentoCaixa", fabrica<TFrmFechamentoCaixa>()},
        {"TFrmCaixa", fabrica<TFrmCaixa>()},
        {"TFrmConsultaCaixa", fabrica<TFrmConsultaCaixa>()},
        {"TFrmProduto", fabrica<TFrmProduto>()},
        {"TFrmCadEmbalagem", fabrica<TFrmCadEmbalagem>()},
        {"TFrmConsultaPreco", fabrica<TFrmConsultaPreco>()},
        {"TFrmConsultaProduto", fabrica<TFrmConsultaProduto>()},
        {"TFrmMovimentoEstoque", fabrica<TFrmMovimentoEstoque>()},
        {"TFrmContagemEstoque", fabrica<TFrmContagemEstoque>()},
        {"TFrmEtiquetaBalanca", fabrica<TFrmEtiquetaBalanca>()},
        {"TFrmUsuario", fabrica<TFrmUsuario>()},
        {"TFrmVendedor", fabrica<TFrmVendedor>()},
        {"TFrmConsultaLogin", fabrica<TFrmConsultaLogin>()},
        {"TFrmFornecedores", fabrica<TFrmFornecedores>()},
        {"TFrmConsultaFornecedores", fabrica<TFrmConsultaFornecedores>()},
        {"TFrmContasPagar", fabrica<TFrmContasPagar>()},
        {"TFrmContasReceber", fabrica<TFrmContasReceber>()},
        {"TFrmRelVendas", fabrica<TFrmRelVendas>()},
        {"TFrmRelCancelados", fabrica<TFrmRelCancelados>()},
        {"TFrmRelFechamento", fabrica<TFrmRelFechamento>()},
        {"TFrmRelAbc", fabrica<TFrmRelAbc>()},
        {"TFrmTentativasAcesso", fabrica<TFrmTentativasAcesso>()},
        {"TFrmConfiguracaoFiscal", fabrica<TFrmConfiguracaoFiscal>()},
        {"TFrmIbpt", fabrica<TFrmIbpt>()},
        {"TFrmPix", fabrica<TFrmPix>()},
        {"TFrmAliquotasIbsCbs", fabrica<TFrmAliquotasIbsCbs>()},
        {"TFrmCancelarNFCe", fabrica<TFrmCancelarNFCe>()},
        {"TFrmExportarXml", fabrica<TFrmExportarXml>()},
        {"TFrmRelNFCeEmitidas", fabrica<TFrmRelNFCeEmitidas>()},
        {"TFrmTelaCliente",
         [] {
             auto* caixa = new QWidget; // the till it follows, gone with it
             auto* w = new TFrmTelaCliente(caixa, nullptr);
             QObject::connect(w, &QObject::destroyed, caixa, &QObject::deleteLater);
             return static_cast<QWidget*>(w);
         }},
    };
    return lista;
}

// The line edit an editable combo box is typed into: a screen reader reaches it as a field of its
// own, so it carries the combo box's name.
QComboBox* comboDoCampo(const QWidget* w) {
    auto* combo = qobject_cast<QComboBox*>(w->parentWidget());
    return qobject_cast<const QLineEdit*>(w) && combo && combo->lineEdit() == w ? combo : nullptr;
}

// A control the user types into or chooses a value in (also a read-only one the focus reaches).
// The line edit inside a spin box is part of that control; a read-only display the focus never
// reaches (the till's clock) is not a field.
bool editavel(const QWidget* w) {
    if (const auto* s = qobject_cast<const QAbstractSpinBox*>(w))
        return !s->isReadOnly() || s->focusPolicy() != Qt::NoFocus;
    if (qobject_cast<const QComboBox*>(w) || qobject_cast<const QTextEdit*>(w) ||
        qobject_cast<const QPlainTextEdit*>(w))
        return true;
    if (!qobject_cast<const QLineEdit*>(w))
        return false;
    const QWidget* pai = w->parentWidget();
    return comboDoCampo(w) || !qobject_cast<const QAbstractSpinBox*>(pai);
}

// What a screen reader names the field by. A line edit or spin box carries its name; a combo box
// (on Linux) names itself by its value and points to its label through the "labelled by"
// relation.
QString nomeLido(QWidget* campo) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(campo);
    if (!a)
        return {};
    if (!qobject_cast<QComboBox*>(campo))
        return a->text(QAccessible::Name);
    for (const auto& [rotulo, relacao] : a->relations(QAccessible::Label))
        return rotulo->text(QAccessible::Name);
    return campo->accessibleName();
}

QString semAtalho(QString texto) {
    return texto.remove(QRegularExpression(QStringLiteral("&(?!&)")));
}

} // namespace

class TestNomesAcessiveis : public QObject {
    Q_OBJECT
    std::unique_ptr<TDM> dm;

private slots:
    void initTestCase() {
        const StandardShop& loja = StandardShop::instance();
        dm = loja.makeDataModule();
        QVERIFY(loja.abrirCaixaDoOperador(*dm, 100));
        loja.loginAsManager(*dm);
    }

    // Every window class of the sources is in the list above, so a new window is walked too.
    void todasAsJanelas() {
        QSet<QString> listadas;
        for (const auto& [nome, f] : janelas())
            listadas.insert(QLatin1String(nome));
        // A window: a class "TFrm…" derived from a dialog or from one of the window bases.
        const QRegularExpression classe(QStringLiteral(
            R"(class\s+(TFrm\w+)\s*(?:final\s*)?:\s*public\s+(QDialog|QWidget|QMainWindow|)"
            R"(JanelaConsulta|CadastroConta|TFrmFiltroRelatorio)\b)"));
        const QString raiz = QStringLiteral(TILVAR_SOURCE_DIR "/src");
        QStringList faltam;
        QSet<QString> achadas;
        QDirIterator it(raiz, {QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile arquivo(it.next());
            QVERIFY(arquivo.open(QIODevice::ReadOnly));
            const QString texto = QString::fromUtf8(arquivo.readAll());
            for (auto m = classe.globalMatch(texto); m.hasNext();) {
                const QString nome = m.next().captured(1);
                // The report filter is the base of the report windows listed.
                if (nome == QLatin1String("TFrmFiltroRelatorio"))
                    continue;
                achadas.insert(nome);
                if (!listadas.contains(nome))
                    faltam << nome;
            }
        }
        QVERIFY2(faltam.isEmpty(), qPrintable(faltam.join(QStringLiteral(", "))));
        QCOMPARE(achadas, listadas); // the search finds every window listed
    }

    void camposTemONomeDoRotulo_data() {
        QTest::addColumn<int>("janela");
        for (int i = 0; i < janelas().size(); ++i)
            QTest::newRow(janelas()[i].first) << i;
    }
    void camposTemONomeDoRotulo() {
        QFETCH(int, janela);
        ScriptedDialogs dlg;
        std::unique_ptr<QWidget> w(janelas()[janela].second());
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));

        const QList<QLabel*> rotulos = w->findChildren<QLabel*>();
        QStringList falhas;
        int campos = 0;
        for (QWidget* campo : w->findChildren<QWidget*>()) {
            if (!editavel(campo))
                continue;
            ++campos;
            QString esperado;
            const QWidget* rotulado = comboDoCampo(campo) ? comboDoCampo(campo) : campo;
            for (const QLabel* r : rotulos)
                if (r->buddy() == rotulado)
                    esperado = semAtalho(r->text());
            const QString nome = nomeLido(campo);
            if (nome.isEmpty() || (!esperado.isEmpty() && nome != esperado))
                falhas << QStringLiteral("%1: \"%2\" (label \"%3\")")
                              .arg(rotulado->objectName(), nome, esperado);
        }
        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join(QStringLiteral("; "))));
        if (campos == 0)
            qInfo("no editable fields");
        w->close();
    }
};

QTEST_MAIN(TestNomesAcessiveis)
#include "test_nomes_acessiveis.moc"
