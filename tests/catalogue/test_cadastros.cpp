// Product, packaging and supplier registries in real windows against the test server: the fields
// always show the list's current row, a product with a box packaging reaches the till, the final
// cost, the supplier's checks and picker.
#include "kit/CicloCadastro.h"
#include "catalogue/UCadEmbalagem.h"
#include "catalogue/UProduto.h"
#include "controllers/UFornecedorController.h"
#include "controllers/UPedidoVendaController.h"
#include "controllers/UProdutoController.h"
#include "data/Call.h"
#include "platform/DateEdit.h"
#include "platform/ScriptedDialogs.h"
#include "pos/UChamaImagem.h"
#include "registries/UConsultaFornecedores.h"
#include "registries/UVendedor.h"
#include "registries/Ufornecedores.h"
#include "platform/AppConfig.h"
#include "support/Modais.h"
#include "support/ServidorHttp.h"
#include "support/StandardShop.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {
using Button = Dialogs::Button;

// One value stored on the server (admin connection).
QVariant valor(const QString& sql) {
    Call q(TestDatabase::instance().adminConnection(), sql);
    const ResultData r = q.open();
    return r.rows.isEmpty() ? QVariant() : r.rows[0][0];
}

int fornecedor(const QString& razao, const QString& fantasia, const QString& cnpj) {
    TFornecedorController c;
    TFornecedorModel& m = c.FornecedorModel();
    m.Nome = razao;
    m.NomeFantazia = fantasia;
    m.Cnpj = cnpj;
    m.Cidade = QStringLiteral("RECIFE");
    if (!c.Inserir())
        return 0;
    return valor(QStringLiteral("SELECT MAX(Codigo) FROM fornecedor")).toInt();
}

void mostrar(QDialog& w) {
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
}
} // namespace

class TestCadastros : public QObject {
    Q_OBJECT
    std::unique_ptr<TDM> dm;
    int fornec1 = 0;

private slots:
    void initTestCase() {
        const StandardShop& shop = StandardShop::instance();
        dm = shop.makeDataModule();
        shop.loginAsManager(*dm);
        ScriptedDialogs dlg;
        fornec1 = fornecedor(QStringLiteral("ALFA DISTRIBUIDORA LTDA"), QStringLiteral("ALFA"),
                             QStringLiteral("11.444.777/0001-61"));
        QVERIFY2(fornec1 > 0, qPrintable(dlg.describe()));
        QVERIFY(fornecedor(QStringLiteral("BETA ALIMENTOS SA"), QStringLiteral("BETA"),
                           QStringLiteral("45.723.174/0001-10")) > 0);
        QVERIFY(fornecedor(QStringLiteral("GAMA BEBIDAS LTDA"), QStringLiteral("GAMA"),
                           QStringLiteral("04.252.011/0001-10")) > 0);
        auto& db = TestDatabase::instance();
        db.createProduct(shop.empresa, QStringLiteral("ARROZ 5KG"), 19.9, 25,
                         QStringLiteral("7890000000011"));
        db.createProduct(shop.empresa, QStringLiteral("FEIJAO 1KG"), 6.5, 30,
                         QStringLiteral("7890000000028"));
        db.createProduct(shop.empresa, QStringLiteral("OLEO 900ML"), 5.25, 20,
                         QStringLiteral("7890000000035"));
    }

    // The fields equal the list's current row after every kind of move, in every registry;
    // then "Alterar" → "Salvar" changes that record and no other.
    void camposSeguemLinhaAtual_data() {
        QTest::addColumn<QString>("janela");
        QTest::addColumn<QString>("movimento");
        for (const char* j : {"produto", "fornecedor", "embalagem"})
            for (const char* m : {"clique", "setas", "pesquisa", "recarga"})
                QTest::newRow(qPrintable(QStringLiteral("%1/%2").arg(j, m))) << j << m;
        QTest::newRow("produto/insercao recusada") << "produto"
                                                   << "falha";
        QTest::newRow("fornecedor/insercao recusada") << "fornecedor"
                                                      << "falha";
    }
    void camposSeguemLinhaAtual() {
        QFETCH(QString, janela);
        QFETCH(QString, movimento);
        ScriptedDialogs dlg;
        std::unique_ptr<QDialog> w;
        QLineEdit* campo = nullptr;
        QLineEdit* pesquisa = nullptr;
        QTableView* grade = nullptr;
        CicloCadastro* ciclo = nullptr;
        QString coluna, chave, tabela, colunaBanco;
        if (janela == QLatin1String("produto")) {
            auto* p = new TFrmProduto;
            w.reset(p);
            campo = p->edit(QStringLiteral("EdtNome"));
            pesquisa = p->edit(QStringLiteral("EdtPesquisar"));
            grade = p->GridProduto;
            ciclo = p->ciclo();
            coluna = QStringLiteral("Descricao");
            chave = QStringLiteral("Codigo");
            tabela = QStringLiteral("produto");
        } else if (janela == QLatin1String("fornecedor")) {
            auto* f = new TFrmFornecedores;
            w.reset(f);
            campo = f->edit(QStringLiteral("EdtNomeFantazia"));
            pesquisa = f->edit(QStringLiteral("EdtPesquisar"));
            grade = f->GridClientes;
            ciclo = f->ciclo();
            coluna = QStringLiteral("NomeFantazia");
            chave = QStringLiteral("Codigo");
            tabela = QStringLiteral("fornecedor");
        } else {
            auto* e = new TFrmCadEmbalagem;
            w.reset(e);
            campo = e->EdtCodBarras;
            grade = e->JvDBGrid1;
            ciclo = e->ciclo();
            coluna = QStringLiteral("CodigoBarras");
            chave = QStringLiteral("id_embalagem");
            tabela = QStringLiteral("embalagem");
        }
        colunaBanco = janela == QLatin1String("produto") ? QStringLiteral("Descricao") : coluna;
        mostrar(*w);
        ResultSet& lista = ciclo->lista();
        if (janela == QLatin1String("embalagem")) {
            // A product with three packagings, so the packaging list has rows to move over.
            auto& db = TestDatabase::instance();
            const int emp = StandardShop::instance().empresa;
            static int serie = 0;
            const QString base = QStringLiteral("78911%1").arg(++serie, 2, 10, QChar(u'0'));
            db.createProduct(emp, QStringLiteral("AAA EMBALAGENS %1").arg(serie), 3, 10,
                             base + "000001");
            const int prod = valor("SELECT MAX(Codigo) FROM produto").toInt();
            for (int f : {6, 12})
                db.adminExec(
                    QStringLiteral("INSERT INTO embalagem (CodEmpresa, Produto, CodigoBarras, "
                                   "Embalagem, Fator, Desconto) VALUES (%1, %2, '%3', 'CX', %4, 0)")
                        .arg(emp)
                        .arg(prod)
                        .arg(base + QString::number(f).rightJustified(6, u'0'))
                        .arg(f));
            TProdutoController().Consulta();
            DM->CdsProduto.locate(QStringLiteral("Codigo"), prod);
            QCOMPARE(lista.rowCount(), 3);
        }
        QVERIFY(lista.rowCount() >= 3);
        auto mostraAtual = [&] { return campo->text() == lista.field(coluna).asString(); };

        if (movimento == QLatin1String("clique")) {
            const QModelIndex i = grade->model()->index(2, 0);
            QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, grade->visualRect(i).center());
            QCOMPARE(lista.currentRow(), 2);
        } else if (movimento == QLatin1String("setas")) {
            grade->setFocus();
            QTest::keyClick(grade, Qt::Key_Down);
            QTest::keyClick(grade, Qt::Key_Down);
            QCOMPARE(lista.currentRow(), 2);
            QTest::keyClick(grade, Qt::Key_Up);
            QCOMPARE(lista.currentRow(), 1);
        } else if (movimento == QLatin1String("pesquisa")) {
            if (!pesquisa) {
                // The packaging window searches products: the packaging list follows the product.
                auto* e = static_cast<TFrmCadEmbalagem*>(w.get());
                QTest::keyClicks(e->EdtPesquisar, QStringLiteral("aaa embalagens 1"));
                QCOMPARE(DM->CdsProduto.field(QStringLiteral("Descricao")).asString(),
                         QStringLiteral("AAA EMBALAGENS 1"));
                QCOMPARE(lista.rowCount(), 3);
                QCOMPARE(lista.currentRow(), 0);
            } else {
                ciclo->alterar(); // the search lives in the edit panel
                const QString alvoTexto = lista.fieldAt(2, lista.columnIndex(coluna)).asString();
                QTest::keyClicks(pesquisa, alvoTexto.toLower());
                QCOMPARE(lista.currentRow(), 2);
                ciclo->navegar();
            }
        } else if (movimento == QLatin1String("recarga")) {
            lista.setCurrentRow(2);
            ciclo->recarregar();
            QCOMPARE(lista.currentRow(), 0);
        } else if (movimento == QLatin1String("falha")) {
            lista.setCurrentRow(1);
            ciclo->novo();
            campo->setText(QStringLiteral("DIGITADO E RECUSADO"));
            if (janela == QLatin1String("produto")) {
                static_cast<TFrmProduto*>(w.get())
                    ->edit(QStringLiteral("edtCodFornec"))
                    ->setText("999999");
            } else {
                // A CNPJ the company already has: the server refuses it.
                static_cast<TFrmFornecedores*>(w.get())
                    ->edit(QStringLiteral("EdtCnpj"))
                    ->setText(QStringLiteral("11444777000161"));
            }
            ciclo->salvar();
            QVERIFY(ciclo->navegando());
            QCOMPARE(lista.currentRow(), 1);
        }
        QVERIFY2(mostraAtual(),
                 qPrintable(campo->text() + " <> " + lista.field(coluna).asString()));

        // "Alterar" → "Salvar" writes over the shown record only.
        const int alvoChave = lista.field(chave).asInteger();
        const QString antes =
            valor(
                QStringLiteral("SELECT GROUP_CONCAT(%1 ORDER BY %2) FROM %3 WHERE %2 <> %4")
                    .arg(colunaBanco,
                         chave == QLatin1String("id_embalagem") ? chave : QStringLiteral("Codigo"),
                         tabela)
                    .arg(alvoChave))
                .toString();
        ciclo->alterar();
        if (janela == QLatin1String("produto"))
            static_cast<TFrmProduto*>(w.get())
                ->edit(QStringLiteral("edtCodFornec"))
                ->setText(QString::number(fornec1));
        const QString novo = janela == QLatin1String("embalagem")
                                 ? QStringLiteral("7899999%1").arg(alvoChave, 6, 10, QChar(u'0'))
                                 : QStringLiteral("ALTERADO %1").arg(alvoChave);
        campo->setText(novo);
        dlg.clear();
        ciclo->salvar();
        QVERIFY2(ciclo->navegando(), qPrintable(dlg.describe()));
        const QString chaveBanco =
            chave == QLatin1String("id_embalagem") ? chave : QStringLiteral("Codigo");
        QCOMPARE(valor(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = %4")
                           .arg(colunaBanco, tabela, chaveBanco)
                           .arg(alvoChave))
                     .toString(),
                 novo);
        QCOMPARE(valor(QStringLiteral("SELECT GROUP_CONCAT(%1 ORDER BY %2) FROM %3 WHERE %2 <> %4")
                           .arg(colunaBanco, chaveBanco, tabela)
                           .arg(alvoChave))
                     .toString(),
                 antes);
        QVERIFY(mostraAtual());
    }

    // A product created in the window with costs and a box packaging is sold by its box barcode
    // at the right unit price and factor.
    void produtoComCaixaChegaAoCaixa() {
        ScriptedDialogs dlg;
        TFrmProduto w;
        FrmProduto = &w;
        mostrar(w);
        // Viewing an inactive product first must not make the new one inactive.
        DM->CdsProduto.setCurrentRow(0);
        w.cmbSituacao->setCurrentIndex(1);
        QTest::mouseClick(w.btnNovo, Qt::LeftButton);
        QCOMPARE(w.cmbSituacao->currentText(), QStringLiteral("ATIVO"));
        QVERIFY(!w.cmbSituacao->isEnabled());
        QCOMPARE(QApplication::focusWidget(), w.edit(QStringLiteral("EdtNome")));
        QTest::keyClicks(w.edit(QStringLiteral("EdtNome")), QStringLiteral("cafe torrado 500g"));
        w.PageControl1->setCurrentIndex(1);
        w.edit(QStringLiteral("edtCodFornec"))->setText(QString::number(fornec1));
        w.edtDataCadastro->setText(QStringLiteral("05/03/2026"));
        w.PageControl1->setCurrentIndex(2);
        w.edit(QStringLiteral("EdtBcIcms"))->setText(QStringLiteral("7,25"));
        w.PageControl1->setCurrentIndex(3);
        w.edit(QStringLiteral("EdtCusto"))->setText(QStringLiteral("10"));
        w.edit(QStringLiteral("EdtMargem"))->setText(QStringLiteral("50"));
        w.edit(QStringLiteral("EdtFrete"))->setText(QStringLiteral("1,5"));
        w.edit(QStringLiteral("edtCustoFinal"))->setFocus(Qt::TabFocusReason);
        QCOMPARE(w.edit(QStringLiteral("edtCustoFinal"))->text(), QStringLiteral("11,5"));

        // After the save the packaging window opens on the new product: a box of 12.
        Modais modais({[&](QWidget* m) {
            auto* e = qobject_cast<TFrmCadEmbalagem*>(m);
            QVERIFY(e);
            QCOMPARE(DM->CdsProduto.field(QStringLiteral("Descricao")).asString(),
                     QStringLiteral("CAFE TORRADO 500G"));
            QVERIFY(DM->CdsEmbalagem.isEmpty());
            QVERIFY(!e->BtnAlterarEmb->isEnabled());
            QTest::mouseClick(e->BtnNovoEmb, Qt::LeftButton);
            QTest::keyClicks(e->EdtCodBarras, QStringLiteral("17890000000999"));
            e->CmbUnidade->setCurrentText(QStringLiteral("CX"));
            e->CmbFator->setText(QStringLiteral("12"));
            QTest::mouseClick(e->BtnSalvarEmb, Qt::LeftButton);
            QVERIFY2(DM->CdsEmbalagem.rowCount() == 1, qPrintable(dlg.describe()));
            QCOMPARE(e->CmbFator->text(), QStringLiteral("12"));
            e->accept();
        }});
        QTest::mouseClick(w.BtnSalvar, Qt::LeftButton);
        QCOMPARE(modais.pendentes(), 0);
        FrmProduto = nullptr;
        QVERIFY2(dlg.hasMessage(QStringLiteral("Dados gravados com sucesso.")),
                 qPrintable(dlg.describe()));
        QVERIFY(!dlg.hasMessage(QStringLiteral("Cadastre a Embalagem !")));

        const QString onde = QStringLiteral(" FROM produto WHERE Descricao = 'CAFE TORRADO 500G'");
        QCOMPARE(valor("SELECT Situacao" + onde).toString(), QStringLiteral("A"));
        QCOMPARE(valor("SELECT CAST(CustoFinal AS CHAR)" + onde).toString(),
                 QStringLiteral("11.5000"));
        QCOMPARE(valor("SELECT CAST(BcIcms AS CHAR)" + onde).toString(), QStringLiteral("7.2500"));
        QCOMPARE(valor("SELECT DATE_FORMAT(DataCadastro, '%d/%m/%Y')" + onde).toString(),
                 QStringLiteral("05/03/2026"));
        QVERIFY(valor("SELECT DataUltCompra" + onde).isNull());
        QCOMPARE(valor("SELECT CodFornec" + onde).toInt(), fornec1);

        // The till finds it by the box barcode: 12 units at the unit price (final cost + 50 %).
        TPedidoVendaController venda;
        venda.PedidoVendaModel().CodBarras = QStringLiteral("17890000000999");
        QVERIFY(venda.ConsultaProdutoVenda());
        QCOMPARE(venda.PedidoVendaModel().Fator, 12);
        QCOMPARE(venda.PedidoVendaModel().PrecoVenda, Currency::fromDouble(17.25));
    }

    // Values come back the Brazilian way, and a stored picture survives a cancelled file dialog.
    void produtoMostradoNoFormatoBrasileiro() {
        ScriptedDialogs dlg;
        QTemporaryDir dir;
        const QString foto = dir.filePath(QStringLiteral("foto.png"));
        QImage(8, 8, QImage::Format_RGB32).save(foto);
        auto& db = TestDatabase::instance();
        db.createProduct(StandardShop::instance().empresa, QStringLiteral("ACUCAR 1KG"), 1234.5, 10,
                         QStringLiteral("7890000000042"), QStringLiteral("UN"), 1, {}, foto);
        TFrmProduto w;
        mostrar(w);
        QVERIFY(DM->CdsProduto.locate(QStringLiteral("Descricao"), QStringLiteral("ACUCAR 1KG")));
        QCOMPARE(w.edit(QStringLiteral("EdtCusto"))->text(), QStringLiteral("1234,5"));
        QCOMPARE(w.edit(QStringLiteral("edtCustoFinal"))->text(), QStringLiteral("0"));
        QCOMPARE(w.edtDataUltCompra->dateText(), DateEdit::emptyText());
        QCOMPARE(UProduto::CaminhoImagem, foto);
        QVERIFY(!w.DBImage1->pixmap().isNull());

        QTest::mouseClick(w.btnAlterar, Qt::LeftButton);
        dlg.queueOpenFile(QString()); // cancelled
        QTest::mouseClick(w.btnImagem, Qt::LeftButton);
        QCOMPARE(UProduto::CaminhoImagem, foto);
        w.PageControl1->setCurrentIndex(1);
        w.edit(QStringLiteral("edtCodFornec"))->setText(QString::number(fornec1));
        QTest::mouseClick(w.BtnSalvar, Qt::LeftButton);
        const QString onde = QStringLiteral(" FROM produto WHERE Descricao = 'ACUCAR 1KG'");
        QCOMPARE(valor("SELECT caminhoImagem" + onde).toString(), foto);
        QCOMPARE(valor("SELECT Custo" + onde).toDouble(), 1234.5);
    }

    // IBS/CBS on the fiscal tab: a pair an NFC-e cannot carry is refused with the table's reason
    // and nothing of the save is stored; a valid one is stored; a new product starts fully taxed.
    void ibsCbsDoProduto() {
        ScriptedDialogs dlg;
        auto& db = TestDatabase::instance();
        const int arroz = db.createProduct(StandardShop::instance().empresa,
                                           QStringLiteral("ARROZ IBS 5KG"), 20, 25,
                                           QStringLiteral("7890000000271"));
        db.adminExec(QStringLiteral("UPDATE produto SET CodFornec = %1 WHERE Codigo = %2").arg(fornec1).arg(arroz));
        TFrmProduto w;
        mostrar(w);
        QVERIFY(DM->CdsProduto.locate(QStringLiteral("Codigo"), arroz));
        QCOMPARE(w.edit(QStringLiteral("edtCstIbsCbs"))->text(), QStringLiteral("000"));
        QCOMPARE(w.edit(QStringLiteral("edtCClassTrib"))->text(), QStringLiteral("000001"));
        const QString onde = QStringLiteral(" FROM produto WHERE Codigo = %1").arg(arroz);
        const auto salvar = [&](const QString& cst, const QString& classTrib, const QString& nome) {
            QTest::mouseClick(w.btnAlterar, Qt::LeftButton);
            w.edit(QStringLiteral("edtCstIbsCbs"))->setText(cst);
            w.edit(QStringLiteral("edtCClassTrib"))->setText(classTrib);
            w.edit(QStringLiteral("EdtNome"))->setText(nome);
            dlg.clear();
            QTest::mouseClick(w.BtnSalvar, Qt::LeftButton);
        };
        salvar(QStringLiteral("000"), QStringLiteral("000002"), QStringLiteral("ARROZ TIPO 1 5KG"));
        QCOMPARE(dlg.lastText(), QStringLiteral("O cClassTrib 000002 não é aceito em NFC-e."));
        QCOMPARE(valor("SELECT Descricao" + onde).toString(), QStringLiteral("ARROZ IBS 5KG"));
        QCOMPARE(valor("SELECT CClassTrib" + onde).toString(), QStringLiteral("000001"));
        salvar(QStringLiteral("200"), QStringLiteral("000001"), QStringLiteral("ARROZ TIPO 1 5KG"));
        QCOMPARE(dlg.lastText(), QStringLiteral("O cClassTrib 000001 é do CST 000, não do CST 200."));
        salvar(QStringLiteral("200"), QStringLiteral("200003"), QStringLiteral("ARROZ IBS 5KG"));
        QCOMPARE(dlg.lastText(), QStringLiteral("Dados gravados com sucesso."));
        QCOMPARE(valor("SELECT CONCAT(CstIbsCbs, '/', CClassTrib)" + onde).toString(),
                 QStringLiteral("200/200003"));
        QVERIFY(DM->CdsProduto.locate(QStringLiteral("Codigo"), arroz));
        QCOMPARE(w.edit(QStringLiteral("edtCClassTrib"))->text(), QStringLiteral("200003"));
        QTest::mouseClick(w.btnNovo, Qt::LeftButton);
        QCOMPARE(w.edit(QStringLiteral("edtCstIbsCbs"))->text(), QStringLiteral("000"));
        QCOMPARE(w.edit(QStringLiteral("edtCClassTrib"))->text(), QStringLiteral("000001"));
    }

    // "Código Balança" on the first tab: a change is stored; a code another product uses is
    // refused with its name, and nothing of the save is stored.
    void codigoBalancaDoProduto() {
        ScriptedDialogs dlg;
        auto& db = TestDatabase::instance();
        const int empresa = StandardShop::instance().empresa;
        const int queijo = db.createProduct(empresa, QStringLiteral("QUEIJO PRATO KG"), 30, 20,
                                            QStringLiteral("7890000000141"), QStringLiteral("KG"));
        const int presunto = db.createProduct(empresa, QStringLiteral("PRESUNTO KG"), 25, 20,
                                              QStringLiteral("7890000000158"), QStringLiteral("KG"));
        db.adminExec(QStringLiteral("UPDATE produto SET CodigoBalanca = 31, CodFornec = %1 WHERE Codigo = %2")
                         .arg(fornec1)
                         .arg(queijo));
        db.adminExec(QStringLiteral("UPDATE produto SET CodFornec = %1 WHERE Codigo = %2").arg(fornec1).arg(presunto));
        TFrmProduto w;
        mostrar(w);
        QVERIFY(DM->CdsProduto.locate(QStringLiteral("Codigo"), queijo));
        QCOMPARE(w.edit(QStringLiteral("EdtCodigoBalanca"))->text(), QStringLiteral("31"));
        QVERIFY(DM->CdsProduto.locate(QStringLiteral("Codigo"), presunto));
        const auto salvar = [&](const QString& codigo, const QString& nome) {
            QTest::mouseClick(w.btnAlterar, Qt::LeftButton);
            w.edit(QStringLiteral("EdtCodigoBalanca"))->setText(codigo);
            w.edit(QStringLiteral("EdtNome"))->setText(nome);
            dlg.clear();
            QTest::mouseClick(w.BtnSalvar, Qt::LeftButton);
        };
        const QString onde = QStringLiteral(" FROM produto WHERE Codigo = %1").arg(presunto);
        salvar(QStringLiteral("31"), QStringLiteral("PRESUNTO COZIDO KG"));
        QCOMPARE(dlg.lastText(), QStringLiteral("Código de balança já usado pelo produto QUEIJO PRATO KG."));
        QCOMPARE(valor("SELECT Descricao" + onde).toString(), QStringLiteral("PRESUNTO KG"));
        QVERIFY(valor("SELECT CodigoBalanca" + onde).isNull());
        salvar(QStringLiteral("32"), QStringLiteral("PRESUNTO KG"));
        QCOMPARE(dlg.lastText(), QStringLiteral("Dados gravados com sucesso."));
        QCOMPARE(valor("SELECT CodigoBalanca" + onde).toInt(), 32);
        QVERIFY(DM->CdsProduto.locate(QStringLiteral("Codigo"), presunto));
        QCOMPARE(w.edit(QStringLiteral("EdtCodigoBalanca"))->text(), QStringLiteral("32"));

        // The product's change refused ("Erro."): its new code is not stored either.
        QTest::mouseClick(w.btnAlterar, Qt::LeftButton);
        w.edit(QStringLiteral("edtCodFornec"))->setText(QStringLiteral("999999"));
        salvar(QStringLiteral("33"), QStringLiteral("PRESUNTO KG"));
        QVERIFY2(dlg.hasMessage(QStringLiteral("Erro.")), qPrintable(dlg.describe()));
        QCOMPARE(valor("SELECT CodigoBalanca" + onde).toInt(), 32);

        // A code the server refuses once the product is stored (longer than the labels' four
        // digits): the message says which part was not saved.
        QVERIFY(DM->CdsProduto.locate(QStringLiteral("Codigo"), presunto));
        salvar(QStringLiteral("12345"), QStringLiteral("PRESUNTO FATIADO KG"));
        QCOMPARE(dlg.lastText(),
                 QStringLiteral("O produto foi gravado, mas o código de balança não: O código de "
                                "balança deve ter de 1 a 4 dígitos."));
        QCOMPARE(valor("SELECT Descricao" + onde).toString(), QStringLiteral("PRESUNTO FATIADO KG"));
        QCOMPARE(valor("SELECT CodigoBalanca" + onde).toInt(), 32);
    }

    // The final cost is summed when the user moves into its field, never when the window comes
    // back to the front or a pop-up closes: with Frete empty that would raise the conversion
    // error again and again, and it would overwrite a final cost typed by hand.
    void custoFinalSoAoEntrar_data() {
        QTest::addColumn<int>("motivo");
        QTest::addColumn<QString>("frete");
        QTest::addColumn<QString>("custoFinal"); // afterwards; typed "99" before
        QTest::addColumn<int>("erros");
        QTest::newRow("Tab") << int(Qt::TabFocusReason) << "1,5" << "11,5" << 0;
        QTest::newRow("Backtab") << int(Qt::BacktabFocusReason) << "1,5" << "11,5" << 0;
        QTest::newRow("mouse") << int(Qt::MouseFocusReason) << "1,5" << "11,5" << 0;
        QTest::newRow("shortcut") << int(Qt::ShortcutFocusReason) << "1,5" << "11,5" << 0;
        QTest::newRow("window activated") << int(Qt::ActiveWindowFocusReason) << "1,5" << "99" << 0;
        QTest::newRow("pop-up closed") << int(Qt::PopupFocusReason) << "1,5" << "99" << 0;
        QTest::newRow("Tab, Frete empty") << int(Qt::TabFocusReason) << "" << "99" << 1;
        QTest::newRow("window activated, Frete empty")
            << int(Qt::ActiveWindowFocusReason) << "" << "99" << 0;
    }
    void custoFinalSoAoEntrar() {
        QFETCH(int, motivo);
        QFETCH(QString, frete);
        QFETCH(QString, custoFinal);
        QFETCH(int, erros);
        ScriptedDialogs dlg;
        TFrmProduto w;
        mostrar(w);
        QTest::mouseClick(w.btnAlterar, Qt::LeftButton);
        w.PageControl1->setCurrentIndex(3);
        w.edit(QStringLiteral("EdtCusto"))->setText(QStringLiteral("10"));
        for (const char* n : {"edtICMSCST", "edtSeguro", "edtOutraDespesa", "edtipi", "edtDespExtra"})
            w.edit(QLatin1String(n))->setText(QStringLiteral("0"));
        w.edit(QStringLiteral("EdtFrete"))->setText(frete);
        QLineEdit* final = w.edit(QStringLiteral("edtCustoFinal"));
        final->setText(QStringLiteral("99"));
        QFocusEvent entrada(QEvent::FocusIn, Qt::FocusReason(motivo));
        QApplication::sendEvent(final, &entrada);
        QCOMPARE(final->text(), custoFinal);
        QCOMPARE(dlg.count(ScriptedDialogs::Kind::Error), erros);
        // The error's dialog closing gives the focus back: no second error.
        QFocusEvent volta(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(final, &volta);
        QCOMPARE(dlg.count(ScriptedDialogs::Kind::Error), erros);
        QCOMPARE(final->text(), custoFinal);
        w.ciclo()->navegar();
    }

    // After "Alterar" → "Salvar" the packagings are those of the product changed, wherever it
    // sits in the list, and the reminder comes only when that product has none; also when the
    // server refused the change. The changed product stays shown.
    void embalagensDoProdutoAlterado_data() {
        QTest::addColumn<bool>("primeiro"); // the changed product is the list's first row
        QTest::addColumn<bool>("temEmbalagem");
        QTest::addColumn<bool>("recusado"); // the server refuses the change
        QTest::newRow("first, with packagings") << true << true << false;
        QTest::newRow("first, without") << true << false << false;
        QTest::newRow("not first, with packagings") << false << true << false;
        QTest::newRow("not first, without") << false << false << false;
        QTest::newRow("refused, not first, with packagings") << false << true << true;
        QTest::newRow("refused, not first, without") << false << false << true;
    }
    void embalagensDoProdutoAlterado() {
        QFETCH(bool, primeiro);
        QFETCH(bool, temEmbalagem);
        QFETCH(bool, recusado);
        ScriptedDialogs dlg;
        auto& db = TestDatabase::instance();
        const int emp = StandardShop::instance().empresa;
        static int serie = 0;
        ++serie;
        // The list is ordered by description: "0NN" comes first (the newest first), "ZZ" last.
        const int topo = db.createProduct(emp, QStringLiteral("0%1 PRIMEIRO").arg(99 - serie), 2, 10,
                                          QStringLiteral("78922%1").arg(serie, 8, 10, QChar(u'0')));
        const int fim = db.createProduct(emp, QStringLiteral("ZZ ULTIMO %1").arg(serie), 2, 10,
                                         QStringLiteral("78933%1").arg(serie, 8, 10, QChar(u'0')));
        const int alvo = primeiro ? topo : fim;
        const int outro = primeiro ? fim : topo;
        // The other product holds the opposite, so that checking the wrong one shows.
        db.adminExec(QStringLiteral("DELETE FROM embalagem WHERE Produto = %1")
                         .arg(temEmbalagem ? outro : alvo));
        db.adminExec(QStringLiteral("UPDATE produto SET CodFornec = %1 WHERE Codigo IN (%2, %3)")
                         .arg(fornec1)
                         .arg(topo)
                         .arg(fim));
        TFrmProduto w;
        mostrar(w);
        ResultSet& lista = DM->CdsProduto;
        QCOMPARE(lista.fieldAt(0, lista.columnIndex(QStringLiteral("Codigo"))).asInteger(), topo);
        QVERIFY(lista.locate(QStringLiteral("Codigo"), alvo));
        QTest::mouseClick(w.btnAlterar, Qt::LeftButton);
        w.edit(QStringLiteral("EdtPrateleira"))->setText(QStringLiteral("7"));
        if (recusado)
            w.edit(QStringLiteral("edtCodFornec"))->setText(QStringLiteral("999999"));
        w.PageControl1->setCurrentIndex(2);
        QTest::mouseClick(w.BtnSalvar, Qt::LeftButton);

        QVERIFY(w.ciclo()->navegando());
        QCOMPARE(dlg.hasMessage(QStringLiteral("Erro.")), recusado);
        QCOMPARE(dlg.hasMessage(QStringLiteral("Dados gravados com sucesso.")), !recusado);
        QCOMPARE(dlg.hasMessage(QStringLiteral("Cadastre a Embalagem !")), !temEmbalagem);
        QCOMPARE(w.PageControl1->currentIndex(), 0);
        QCOMPARE(lista.field(QStringLiteral("Codigo")).asInteger(), alvo);
        QCOMPARE(w.edit(QStringLiteral("EdtNome"))->text(),
                 lista.field(QStringLiteral("Descricao")).asString());
        QCOMPARE(DM->CdsEmbalagem.isEmpty(), !temEmbalagem);
        QCOMPARE(valor(QStringLiteral("SELECT Prateleira FROM produto WHERE Codigo = %1").arg(alvo))
                     .toInt(),
                 recusado ? 0 : 7);
    }

    void produtoSemFornecedorNaoGrava() {
        ScriptedDialogs dlg;
        TFrmProduto w;
        mostrar(w);
        const int antes = valor("SELECT COUNT(*) FROM produto").toInt();
        QTest::mouseClick(w.btnNovo, Qt::LeftButton);
        QTest::keyClicks(w.edit(QStringLiteral("EdtNome")), QStringLiteral("SEM FORNECEDOR"));
        QTest::mouseClick(w.BtnSalvar, Qt::LeftButton);
        QCOMPARE(dlg.lastText(), QStringLiteral("Fornecedor esta vazio! Escolha o fornecedor."));
        QCOMPARE(UProduto::Modo, QStringLiteral("Inserir"));
        QVERIFY(w.BtnSalvar->isEnabled());
        QCOMPARE(valor("SELECT COUNT(*) FROM produto").toInt(), antes);
        // A final-cost component that is not a number is a conversion error.
        w.PageControl1->setCurrentIndex(3);
        w.edit(QStringLiteral("EdtFrete"))->clear();
        w.edit(QStringLiteral("edtCustoFinal"))->setFocus(Qt::TabFocusReason);
        QCOMPARE(dlg.count(ScriptedDialogs::Kind::Error), 1);
    }

    void fornecedorCnpjECodigo() {
        ScriptedDialogs dlg;
        TFrmFornecedores w;
        mostrar(w);
        QTest::mouseClick(w.btnNovo, Qt::LeftButton);
        QLineEdit* cnpj = w.edit(QStringLiteral("EdtCnpj"));
        QVERIFY(cnpj->text().isEmpty());
        QTest::mouseClick(w.BtnSalvar, Qt::LeftButton);
        QCOMPARE(dlg.lastText(), QStringLiteral("Necessário informar o CNPJ."));
        QCOMPARE(Ufornecedores::Modo, QStringLiteral("Inserir"));

        // Leaving the CNPJ field with a wrong check digit brings the focus back.
        w.PageControl1->setCurrentIndex(1);
        cnpj->setFocus();
        QTest::keyClicks(cnpj, QStringLiteral("11.444.777/0001-62"));
        QTest::keyClick(cnpj, Qt::Key_Tab);
        QTRY_COMPARE(dlg.lastText(), QStringLiteral("CNPJ inválido!"));
        QTRY_COMPARE(QApplication::focusWidget(), cnpj);
        dlg.clear();
        cnpj->setText(QStringLiteral("33.000.167/0001-01"));
        QTest::keyClick(cnpj, Qt::Key_Tab);
        QTest::qWait(20);
        QVERIFY2(dlg.isEmpty(), qPrintable(dlg.describe()));
        w.edit(QStringLiteral("EdtNome"))->setText(QStringLiteral("DELTA"));
        QTest::mouseClick(w.BtnSalvar, Qt::LeftButton);
        QVERIFY2(dlg.hasMessage(QStringLiteral("Dados gravados com sucesso.")),
                 qPrintable(dlg.describe()));
        const QString data =
            valor("SELECT DataCadastro FROM fornecedor WHERE Razao = 'DELTA'").toString();
        QVERIFY(!data.isEmpty());

        // A change keeps the stored registration date.
        QVERIFY(DM->CdsFornecedores.locate(QStringLiteral("Razao"), QStringLiteral("DELTA")));
        QTest::mouseClick(w.btnAlterar, Qt::LeftButton);
        w.edit(QStringLiteral("EdtBairro"))->setText(QStringLiteral("CENTRO"));
        QTest::mouseClick(w.BtnSalvar, Qt::LeftButton);
        QCOMPARE(valor("SELECT Bairro FROM fornecedor WHERE Razao = 'DELTA'").toString(),
                 QStringLiteral("CENTRO"));
        QCOMPARE(valor("SELECT DataCadastro FROM fornecedor WHERE Razao = 'DELTA'").toString(),
                 data);
    }

    // The checks run on leaving a field (the CEP lookup, the CNPJ, the admission date) act only
    // when the user moves to another control, not when another program, a context menu or the
    // calendar pop-up takes the focus.
    void saidaDoCampo_data() {
        QTest::addColumn<QString>("janela");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<int>("motivo");
        QTest::addColumn<bool>("age");
        const struct {
            const char* nome;
            Qt::FocusReason motivo;
            bool age;
        } motivos[] = {{"Tab", Qt::TabFocusReason, true},
                       {"mouse", Qt::MouseFocusReason, true},
                       {"other program", Qt::ActiveWindowFocusReason, false},
                       {"pop-up", Qt::PopupFocusReason, false}};
        const std::pair<const char*, const char*> campos[] = {{"fornecedor", "edtCEP"},
                                                              {"fornecedor", "EdtCnpj"},
                                                              {"vendedor", "edtCEP"},
                                                              {"vendedor", "EdtDataAdmissao"}};
        for (const auto& [janela, campo] : campos)
            for (const auto& m : motivos)
                QTest::newRow(qPrintable(QStringLiteral("%1/%2/%3").arg(janela, campo, m.nome)))
                    << janela << campo << int(m.motivo) << m.age;
    }
    void saidaDoCampo() {
        QFETCH(QString, janela);
        QFETCH(QString, campo);
        QFETCH(int, motivo);
        QFETCH(bool, age);
        ServidorHttp viaCep([](const QByteArray&) {
            return ServidorHttp::resposta("200 OK", "application/json; charset=utf-8",
                                          "{\"logradouro\": \"Rua Nova\", \"localidade\": "
                                          "\"Recife\", \"uf\": \"PE\"}");
        });
        appConfig().servicos.viaCep = viaCep.base() + u'/';
        ScriptedDialogs dlg;
        std::unique_ptr<QDialog> w;
        CicloCadastro* ciclo = nullptr;
        if (janela == QLatin1String("fornecedor")) {
            auto* f = new TFrmFornecedores;
            ciclo = f->ciclo();
            w.reset(f);
        } else {
            auto* v = new TFrmVendedor;
            ciclo = v->ciclo();
            w.reset(v);
        }
        mostrar(*w);
        ciclo->novo();
        auto* e = w->findChild<QLineEdit*>(campo);
        QVERIFY(e);
        e->setText(campo == QLatin1String("edtCEP")          ? QStringLiteral("50050-000")
                   : campo == QLatin1String("EdtCnpj")       ? QStringLiteral("11.444.777/0001-62")
                                                             : QStringLiteral("31/02/2024"));
        QFocusEvent saida(QEvent::FocusOut, Qt::FocusReason(motivo));
        QApplication::sendEvent(e, &saida);
        QTest::qWait(20); // the CNPJ is checked once the focus has settled
        if (campo == QLatin1String("edtCEP"))
            QCOMPARE(viaCep.caminhos().size(), age ? 1 : 0);
        else if (campo == QLatin1String("EdtCnpj"))
            QCOMPARE(dlg.hasMessage(QStringLiteral("CNPJ inválido!")), age);
        else
            QCOMPARE(dlg.count(ScriptedDialogs::Kind::Error), age ? 1 : 0);
        ciclo->navegar();
    }

    void pickerDeFornecedorEscreveNoProduto() {
        ScriptedDialogs dlg;
        TFrmProduto w;
        FrmProduto = &w;
        mostrar(w);
        QTest::mouseClick(w.btnAlterar, Qt::LeftButton);
        w.PageControl1->setCurrentIndex(1);
        bool centrado = false;
        Modais modais({[&](QWidget* m) {
            auto* p = qobject_cast<TFrmConsultaFornecedores*>(m);
            QVERIFY(p);
            // "Nome Fantasia" is centred.
            const QAbstractItemModel* grade = p->GridClientes->model();
            QCOMPARE(grade->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Nome Fantasia"));
            centrado = qvariant_cast<Qt::Alignment>(grade->index(0, 2).data(Qt::TextAlignmentRole))
                           .testFlag(Qt::AlignHCenter);
            QCOMPARE(QApplication::focusWidget(), p->EdtCodigo);
            QTest::keyClicks(p->EdtCodigo, QStringLiteral("9"));
            QCOMPARE(dlg.lastText(), QStringLiteral("Código não encotrado."));
            p->EdtCodigo->clear();
            QTest::keyClicks(p->EdtRazao, QStringLiteral("bet"));
            QTest::keyClick(p->EdtRazao, Qt::Key_Return);
            QTest::keyClick(p->GridClientes, Qt::Key_Return);
        }});
        QTest::mouseClick(w.BitBtn2, Qt::LeftButton);
        FrmProduto = nullptr;
        QVERIFY(centrado);
        QCOMPARE(modais.pendentes(), 0);
        QCOMPARE(
            w.edit(QStringLiteral("edtCodFornec"))->text(),
            valor("SELECT Codigo FROM fornecedor WHERE Razao = 'BETA ALIMENTOS SA'").toString());
    }
};

QTEST_MAIN(TestCadastros)
#include "test_cadastros.moc"
