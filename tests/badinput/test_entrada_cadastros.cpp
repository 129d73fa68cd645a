// Bad input in the registry windows (products, packagings, suppliers, users, salespeople,
// registers, payables, receivables): each row types one text into one field of the test record,
// "Alterar" → "Salvar", and reads back what the server holds. Either the value is stored as the
// field shows it, or the window refuses with its message and nothing is stored.
#include "kit/CicloCadastro.h"
#include "badinput/Entrada.h"
#include "cash/UCadCaixa.h"
#include "catalogue/UCadEmbalagem.h"
#include "catalogue/UProduto.h"
#include "controllers/UProdutoController.h"
#include "data/DataModule.h"
#include "finance/UContasPagar.h"
#include "finance/UContasReceber.h"
#include "platform/ScriptedDialogs.h"
#include "registries/UUsuario.h"
#include "registries/UVendedor.h"
#include "registries/Ufornecedores.h"
#include "support/Modais.h"
#include "support/StandardShop.h"
#include "support/TestDatabase.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace entrada;

namespace {

// Where a window keeps its test record.
struct Registro {
    QString tabela, chave; // table and its key column
    QString chaveLista;    // the list's key column
    int id = 0;
};
QHash<QString, Registro> registros;

struct Janela {
    std::unique_ptr<QDialog> w;
    CicloCadastro* ciclo = nullptr;
    QAbstractButton *alterar = nullptr, *salvar = nullptr;
};

template <typename W> Janela montar(W* w, QAbstractButton* alterar, QAbstractButton* salvar) {
    Janela j;
    j.w.reset(w);
    j.ciclo = w->ciclo();
    j.alterar = alterar;
    j.salvar = salvar;
    return j;
}

Janela abrir(const QString& qual) {
    if (qual == QLatin1String("produto")) {
        auto* w = new TFrmProduto;
        return montar(w, w->btnAlterar, w->BtnSalvar);
    }
    if (qual == QLatin1String("embalagem")) {
        // The packaging window works on the product list's current product.
        TProdutoController().Consulta();
        DM->CdsProduto.locate(QStringLiteral("Codigo"), registros[QStringLiteral("produto")].id);
        auto* w = new TFrmCadEmbalagem;
        return montar(w, w->BtnAlterarEmb, w->BtnSalvarEmb);
    }
    if (qual == QLatin1String("fornecedor")) {
        auto* w = new TFrmFornecedores;
        return montar(w, w->btnAlterar, w->BtnSalvar);
    }
    if (qual == QLatin1String("usuario")) {
        auto* w = new TFrmUsuario;
        return montar(w, w->btnAlterar, w->BtnSalvar);
    }
    if (qual == QLatin1String("vendedor")) {
        auto* w = new TFrmVendedor;
        return montar(w, w->btnAlterar, w->BtnSalvar);
    }
    if (qual == QLatin1String("caixa")) {
        auto* w = new TFrmCaixa;
        return montar(w, w->btnAlterar, w->BtnSalvar);
    }
    if (qual == QLatin1String("pagar")) {
        auto* w = new TFrmContasPagar;
        return montar(w, w->btnAlterar, w->BtnSalvar);
    }
    auto* w = new TFrmContasReceber;
    return montar(w, w->btnAlterar, w->BtnSalvar);
}

// A field of a window: its control, the column that stores it, how many characters it keeps and
// whether it turns what is typed into upper case.
struct Campo {
    const char* janela;
    const char* nome;
    const char* coluna;
    int guarda;
    bool maiusculo;
};
const Campo kTextos[] = {
    {"produto", "EdtNome", "Descricao", 100, true},
    {"produto", "edtncm", "ncm", 20, false},
    {"produto", "edtCategoria", "Categoria", 100, false},
    {"embalagem", "CmbUnidade", "Embalagem", 10, false},
    {"fornecedor", "EdtNome", "Razao", 100, true},
    {"fornecedor", "EdtNomeFantazia", "NomeFantazia", 100, false},
    {"fornecedor", "edtEmail", "Email", 40, false},
    {"usuario", "EdtNome", "Nome", 100, false},
    {"vendedor", "EdtNome", "Nome", 100, true},
    {"vendedor", "EdtCPF", "CPF", 80, true},
    {"caixa", "EdtNome", "NomeCaixa", 100, true},
    {"caixa", "edtLozalizacao", "Localizacao", 100, true},
    {"pagar", "EdtDescricao", "Descricao", 100, true},
    {"pagar", "EdtBanco", "Banco", 100, true},
    {"receber", "EdtDescricao", "Descricao", 100, true},
    {"receber", "EdtBanco", "Banco", 100, true},
};

// Numeric, date and code fields: (window, field, column, input, stored value or empty when
// refused, part of the refusal message). Stored values as the server reads them back.
struct Numero {
    const char* janela;
    const char* nome;
    const char* coluna;
    QString entrada;
    QString guardado;
    QString recusa;
};
QList<Numero> numeros() {
    const QString valor = QStringLiteral("não é um valor válido");
    const QString inteiro = QStringLiteral("não é um valor inteiro válido");
    const QString data = QStringLiteral("não é uma data válida");
    QList<Numero> n;
    for (const auto& [janela, nome, coluna] :
         {std::tuple{"produto", "EdtCusto", "Custo"}, {"produto", "EdtMargem", "Margem"},
          {"produto", "EdtFrete", "Frete"}, {"embalagem", "EdtDescontoEmb", "Desconto"},
          {"vendedor", "EdtSalario", "Salario"}, {"pagar", "EdtValorPagar", "ValoraPagar"},
          {"receber", "EdtValorRecebido", "ValorRecebido"}}) {
        const bool duplo = QLatin1String(coluna) == QLatin1String("Custo") ||
                           QLatin1String(coluna) == QLatin1String("Margem");
        n << Numero{janela, nome, coluna, QStringLiteral("abc"), {}, valor}
          << Numero{janela, nome, coluna, QStringLiteral("1e30"), {}, valor}
          << Numero{janela, nome, coluna, QStringLiteral("99999999999999999999"),
                    // the margin field keeps nine characters
                    QLatin1String(coluna) == QLatin1String("Margem") ? QStringLiteral("999999999")
                                                                      : QString(),
                    QLatin1String(coluna) == QLatin1String("Margem") ? QString() : valor}
          << Numero{janela, nome, coluna, QStringLiteral("12,5"),
                    duplo ? QStringLiteral("12.5") : QStringLiteral("12.5000"), {}};
    }
    // A cost within the money range whose selling price (cost plus the 50 % margin) is not: the
    // server refuses, the window says its own "Erro.".
    n << Numero{"produto", "EdtCusto", "Custo", QStringLiteral("900000000000000"), {},
                QStringLiteral("Erro.")};
    // Negative amounts: stored as typed where the server takes them, refused where it does not.
    n << Numero{"produto", "EdtFrete", "Frete", QStringLiteral("-3,25"), QStringLiteral("-3.2500"),
                {}};
    for (const auto& [janela, nome, coluna] :
         {std::tuple{"produto", "edtMaximo", "Maximo"}, {"produto", "edtcfop", "cfop"},
          {"embalagem", "CmbFator", "Fator"}, {"fornecedor", "EdtNumero", "Numero"},
          {"vendedor", "EdtNumero", "Numero"}, {"pagar", "edtPrazo", "Prazo"}}) {
        n << Numero{janela, nome, coluna, QStringLiteral("99999999999999999999"), {}, inteiro}
          << Numero{janela, nome, coluna, QStringLiteral("5102"), QStringLiteral("5102"), {}};
    }
    n << Numero{"produto", "edtMaximo", "Maximo", QStringLiteral("abc"), {}, inteiro};
    n << Numero{"vendedor", "EdtLogin", "CodLogin", QStringLiteral("abc"), {}, inteiro};
    for (const auto& [janela, nome, coluna] :
         {std::tuple{"produto", "edtDataCadastro", "DataCadastro"},
          {"vendedor", "EdtNascimento", "Nascimento"},
          {"vendedor", "EdtDataAdmissao", "DataAdmissao"}, {"pagar", "EdtVencimento", "Vencimento"},
          {"receber", "EdtEmissao", "Emissao"}}) {
        n << Numero{janela, nome, coluna, QStringLiteral("31/02/2026"), {}, data}
          << Numero{janela, nome, coluna, QStringLiteral("29/02/2024"), QStringLiteral("29/02/2024"),
                    {}};
    }
    // A barcode: digits only, as long as the column.
    n << Numero{"embalagem", "EdtCodBarras", "CodigoBarras", QString(200, QLatin1Char('7')),
                QString(50, QLatin1Char('7')), {}};
    // A pasted barcode with a control character: the field takes none of it, the server refuses
    // the empty barcode and says why.
    n << Numero{"embalagem", "EdtCodBarras", "CodigoBarras", QStringLiteral("789\x01" "123"), {},
                QStringLiteral("Código de barras inválido.")};
    // CEP: nine characters at most.
    n << Numero{"fornecedor", "edtCEP", "CEP", QStringLiteral("01310-100999"),
                QStringLiteral("01310-100"), {}};
    n << Numero{"vendedor", "edtCEP", "Cep", QStringLiteral("01310-100999"),
                QStringLiteral("01310-100"), {}};
    return n;
}

QLineEdit* campoDe(QWidget* w, const QString& nome) {
    if (auto* c = w->findChild<QComboBox*>(nome))
        return c->lineEdit();
    return w->findChild<QLineEdit*>(nome);
}

} // namespace

class TestEntradaCadastros : public QObject {
    Q_OBJECT
    std::unique_ptr<TDM> dm;

private slots:
    void initTestCase() {
        const StandardShop& loja = StandardShop::instance();
        dm = loja.makeDataModule();
        TestDatabase& db = TestDatabase::instance();
        const QString e = QString::number(loja.empresa);
        auto inserir = [&](const QString& sql) {
            db.adminExec(sql);
            return db.adminValue(QStringLiteral("SELECT LAST_INSERT_ID()")).toInt();
        };
        const int fornecedor =
            inserir(QStringLiteral("INSERT INTO fornecedor (CodEmpresa, Razao, NomeFantazia, Cnpj) "
                                   "VALUES (%1, 'FORNECEDOR TESTE', 'FORN', '11222333000181')")
                        .arg(e));
        const int produto = db.createProduct(loja.empresa, QStringLiteral("PRODUTO TESTE"), 10, 50,
                                             QStringLiteral("7890000000017"));
        db.adminExec(QStringLiteral("UPDATE produto SET CodFornec = %1 WHERE Codigo = %2")
                         .arg(fornecedor)
                         .arg(produto));
        const int embalagem =
            db.adminValue(QStringLiteral("SELECT id_embalagem FROM embalagem WHERE Produto = %1")
                              .arg(produto))
                .toInt();
        const int caixa = db.createRegister(loja.empresa, QStringLiteral("CAIXA ENTRADA"));
        const int usuario =
            db.createUser(loja.empresa, QStringLiteral("USUARIO ENTRADA"), QStringLiteral("x1"),
                          false, caixa);
        const int vendedor = db.createSalesperson(loja.empresa, QStringLiteral("VENDEDOR ENTRADA"));
        db.adminExec(
            QStringLiteral("UPDATE vendedor SET DataAdmissao = '2024-01-02' WHERE Codigo = %1")
                .arg(vendedor));
        const int pagar = inserir(
            QStringLiteral("INSERT INTO contas_pagar (CodEmpresa, Descricao, ValoraPagar) VALUES "
                           "(%1, 'ALUGUEL', 1500)")
                .arg(e));
        const int receber = inserir(
            QStringLiteral("INSERT INTO contas_receber (CodEmpresa, Descricao, Valorareceber) "
                           "VALUES (%1, 'VENDA A PRAZO', 300)")
                .arg(e));
        const auto c = [](const char* s) { return QString::fromLatin1(s); };
        registros = {
            {c("produto"), {c("produto"), c("Codigo"), c("Codigo"), produto}},
            {c("embalagem"), {c("embalagem"), c("id_embalagem"), c("id_embalagem"), embalagem}},
            {c("fornecedor"), {c("fornecedor"), c("Codigo"), c("Codigo"), fornecedor}},
            {c("usuario"), {c("usuario"), c("Codigo"), c("Codigo"), usuario}},
            {c("vendedor"), {c("vendedor"), c("Codigo"), c("Codigo"), vendedor}},
            {c("caixa"), {c("caixa"), c("CaixaID"), c("CaixaID"), caixa}},
            {c("pagar"), {c("contas_pagar"), c("Codigo"), c("Codigo"), pagar}},
            {c("receber"), {c("contas_receber"), c("Codigo"), c("Codigo"), receber}},
        };
    }

    void init() { StandardShop::instance().loginAsManager(*dm); }

    void entrada_data() {
        QTest::addColumn<QString>("janela");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("coluna");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("guardado"); // empty: refused
        QTest::addColumn<QString>("recusa");
        const QString controle = QStringLiteral("caracteres de controle");
        for (const Campo& f : kTextos) {
            const QString prefixo = QStringLiteral("%1/%2/").arg(f.janela, f.nome);
            for (const Texto& t : textosLivres()) {
                const QString guardado =
                    (f.maiusculo ? t.valor.toUpper() : t.valor).left(f.guarda);
                // The field's limit falling inside an emoji: refused, never stored as "?".
                const bool cortado = guardado.back().isHighSurrogate();
                QTest::newRow(qPrintable(prefixo + t.nome))
                    << f.janela << f.nome << f.coluna << t.valor
                    << (cortado ? QString() : guardado)
                    << (cortado ? QStringLiteral("cortado pelo limite") : QString());
            }
            for (const Texto& t : textosComControle())
                QTest::newRow(qPrintable(prefixo + t.nome))
                    << f.janela << f.nome << f.coluna << t.valor << QString() << controle;
        }
        for (const Numero& n : numeros())
            QTest::newRow(qPrintable(QStringLiteral("%1/%2/%3").arg(n.janela, n.nome, n.entrada.left(24))))
                << n.janela << n.nome << n.coluna << n.entrada << n.guardado << n.recusa;
    }
    void entrada() {
        QFETCH(QString, janela);
        QFETCH(QString, campo);
        QFETCH(QString, coluna);
        QFETCH(QString, texto);
        QFETCH(QString, guardado);
        QFETCH(QString, recusa);
        const Registro r = registros.value(janela);
        ScriptedDialogs dlg;
        Modais modais; // no window is expected to open
        Janela j = abrir(janela);
        j.w->show();
        j.w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(j.w.get()));
        QVERIFY(j.ciclo->lista().locate(r.chaveLista, r.id));
        apertar(j.alterar);
        QVERIFY2(!j.ciclo->navegando(), qPrintable(dlg.describe()));
        QLineEdit* e = campoDe(j.w.get(), campo);
        QVERIFY2(e, qPrintable(campo));

        const QString antes = assinatura(r.tabela, r.chave);
        colar(e, texto);
        dlg.clear();
        apertar(j.salvar);

        QVERIFY2(mensagensEmIngles(dlg).isEmpty(), qPrintable(mensagensEmIngles(dlg)));
        const QString onde =
            QStringLiteral(" FROM `%1` WHERE `%2` = %3").arg(r.tabela, r.chave).arg(r.id);
        if (recusa.isEmpty()) {
            QVERIFY2(j.ciclo->navegando(), qPrintable(dlg.describe()));
            const bool data = guardado.size() == 10 && guardado[2] == QLatin1Char('/');
            const QString lido =
                lerTexto((data ? QStringLiteral("SELECT DATE_FORMAT(`%1`, '%d/%m/%Y')")
                               : QStringLiteral("SELECT CONCAT(`%1`, '')"))
                             .arg(coluna) +
                         onde);
            QVERIFY2(lido == guardado, qPrintable(lido.left(120) + QStringLiteral(" <> ") +
                                                  guardado.left(120) + QLatin1Char('\n') +
                                                  dlg.describe()));
        } else {
            bool disse = false;
            for (const auto& m : dlg.messages())
                disse = disse || m.text.contains(recusa);
            QVERIFY2(disse, qPrintable(dlg.describe()));
            QCOMPARE(assinatura(r.tabela, r.chave), antes);
        }
    }
};

QTEST_MAIN(TestEntradaCadastros)
#include "test_entrada_cadastros.moc"
