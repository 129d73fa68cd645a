// The product window's hooks in the registry cycle: the bound columns, filling and emptying the
// fields, the save and what follows it (the scale code, the packagings).
#include "catalogue/UProduto.h"

#include "kit/CamposCadastro.h"
#include "kit/CicloCadastro.h"
#include "catalogue/UCadEmbalagem.h"
#include "catalogue/UProdutoCampos.h"
#include "controllers/UProdutoController.h"
#include "data/DataModule.h"
#include "data/DbError.h"
#include "fiscal/FiscalProduto.h"
#include "platform/DateEdit.h"
#include "platform/Dialogs.h"
#include "platform/Regional.h"
#include "pos/NFCeVenda.h"
#include "pos/UChamaImagem.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>

using namespace produto;

namespace {
// Edits bound to a column of the product list, shown as text (numbers in general format).
struct Coluna {
    const char* edit;
    const char* coluna;
};
const Coluna kColunas[] = {
    {"EdtNome", "Descricao"},
    {"EdtCodigoBalanca", "CodigoBalanca"},
    {"EdtCusto", "Custo"},
    {"EdtMargem", "Margem"},
    {"edtCodFornec", "CodFornec"},
    {"EdtPrateleira", "Prateleira"},
    {"edtMaximo", "Maximo"},
    {"edtMinimo", "Minimo"},
    {"Edticm", "icm"},
    {"edtncm", "ncm"},
    {"edtpeso", "peso"},
    {"edtcsosn", "csosn"},
    {"edtcfop", "cfop"},
    {"edtICMSCST", "ICMSCST"},
    {"edtICMSPICMS", "ICMSPICMS"},
    {"edtICMSVICMS", "ICMSVICMS"},
    {"edtIPICST", "IPICST"},
    {"edtIPIVBC", "IPIVBC"},
    {"edtIPIVIPI", "IPIVIPI"},
    {"edtPISCST", "PISCST"},
    {"edtPISVBC", "PISVBC"},
    {"edtPISPPIS", "PISPPIS"},
    {"edtPISVPIS", "PISVPIS"},
    {"edtCOFINSCST", "COFINSCST"},
    {"edtCOFINSVBC", "COFINSVBC"},
    {"edtCOFINSPCOFINS", "COFINSPCOFINS"},
    {"edtCOFINSVCOFINS", "COFINSVCOFINS"},
    {"edtCEST", "CEST"},
    {"edtCategoria", "Categoria"},
    {"edtCST", "CST"},
    {"edtAliquotaIcms", "AliquotaIcms"},
    {"edtAliquotaIPI", "AliquotaIPI"},
    {"edtAliquotaPIS", "AliquotaPIS"},
    {"edtAliquotaCOFINS", "AliquotaCOFINS"},
    {"EdtFrete", "Frete"},
    {"edtSeguro", "Seguro"},
    {"edtOutraDespesa", "OutraDesp"},
    {"edtipi", "IPI"},
    {"edtDespExtra", "DespExtra"},
    {"edtCustoFinal", "CustoFinal"},
    {"edtImpFederal", "ImpFederal"},
    {"edtRedBcIcms", "RedBcIcms"},
    {"EdtBcIcms", "BcIcms"},
};

// "Novo" empties these and sets kZeros to "0"; the rest keep what they show.
const char* const kVazios[] = {
    "EdtNome",           "EdtCodigoBalanca", "edtCodFornec", "EdtPrateleira",   "Edticm",           "edtncm",
    "edtpeso",           "edtcsosn",     "edtcfop",         "edtPISVBC",        "edtPISPPIS",
    "edtPISVPIS",        "edtCOFINSCST", "edtCOFINSVBC",    "edtCOFINSPCOFINS", "edtCOFINSVCOFINS",
    "edtCEST",           "edtCST",       "edtAliquotaIcms", "edtAliquotaIPI",   "edtAliquotaPIS",
    "edtAliquotaCOFINS", "edtIPIVBC",    "edtIPIVIPI",      "edtICMSPICMS",     "edtICMSVICMS",
    "edtIPICST",         "edtPISCST",    "edtCategoria"};

// Text fields limited to their column's length, so that nothing longer can be typed.
const std::pair<const char*, int> kLimites[] = {
    {"edtncm", 20}, {"edtcsosn", 10}, {"edtCEST", 20}, {"edtCategoria", 100}, {"edtCST", 10}};
// Fields that hold numbers: integers, the cost price and margin (floats), and money.
const char* const kInteiros[] = {"edtCodFornec", "EdtPrateleira", "edtMaximo", "edtMinimo",
                                 "edtcfop"};
const char* const kNumeros[] = {"EdtCusto", "EdtMargem"};
const char* const kTextos[] = {"EdtNome", "edtncm", "edtcsosn", "edtCEST", "edtCategoria", "edtCST"};
} // namespace

void TFrmProduto::configurarCiclo() {
    m_ciclo = new CicloCadastro(this, DM->CdsProduto, UProduto::Modo);
    m_ciclo->setPainel(PnCadastro);
    m_ciclo->setBotoes(btnNovo, btnAlterar, BtnSalvar);
    m_ciclo->setGrade(GridProduto, {{QStringLiteral("Descricao"), QStringLiteral("Descrição")},
                                    {QStringLiteral("PrecoVenda"), QStringLiteral("Preço de Venda"),
                                     ResultSetModel::Format::Money}});
    m_ciclo->setPesquisa(edit(QStringLiteral("EdtPesquisar")), QStringLiteral("Descricao"));
    for (const Coluna& c : kColunas)
        m_ciclo->campo(edit(QLatin1String(c.edit)), QLatin1String(c.coluna));
    for (const auto& [nome, maximo] : kLimites)
        edit(QLatin1String(nome))->setMaxLength(maximo);
    for (const Coluna& c : kColunas) {
        const QLatin1String nome(c.edit);
        const auto em = [&nome](const auto& lista) {
            return std::any_of(std::begin(lista), std::end(lista),
                               [&nome](const char* n) { return nome == QLatin1String(n); });
        };
        if (em(kInteiros))
            m_ciclo->conferir(edit(nome), Regra::Inteiro);
        else if (em(kNumeros))
            m_ciclo->conferir(edit(nome), Regra::Numero);
        else if (!em(kTextos))
            m_ciclo->conferir(edit(nome), Regra::Valor);
    }
    ligarIbsCbs();
    m_ciclo->campo(edtDataUltCompra, QStringLiteral("DataUltCompra"));
    m_ciclo->campo(edtDataCadastro, QStringLiteral("DataCadastro"));

    m_ciclo->consultar = [] { return TProdutoController().Consulta(); };
    m_ciclo->preencher = [this] { mostrarProduto(); };
    m_ciclo->limpar = [this] { limparCampos(); };
    m_ciclo->gravar = [this] { return CicloCadastro::Resultado(gravar()); };
    m_ciclo->aposGravar = [this](const QString& modo) { aposGravar(modo); };
    m_ciclo->aposFalhar = [this](const QString&) { conferirEmbalagens(); };

    // The window's own states beyond the cycle's.
    connect(btnNovo, &QPushButton::clicked, this, [this] {
        cmbSituacao->setEnabled(false);
        edit(QStringLiteral("EdtNome"))->setFocus();
    });
    connect(btnAlterar, &QPushButton::clicked, this, [this] {
        if (m_ciclo->navegando())
            return;
        btnNovo->setEnabled(true);
        cmbSituacao->setEnabled(true);
        edit(QStringLiteral("EdtNome"))->setFocus();
    });
}

void TFrmProduto::mostrarProduto() {
    if (!m_ciclo->temAtual())
        return;
    const ResultSet& lista = DM->CdsProduto;
    UProduto::CaminhoImagem = lista.field(QStringLiteral("caminhoImagem")).asString();
    TImagemChamada::CarregarImagem(DBImage1, UProduto::CaminhoImagem);
    cmbSituacao->setCurrentIndex(
        lista.field(QStringLiteral("Situacao")).asString() == QLatin1String("A") ? 0 : 1);
}

void TFrmProduto::limparCampos() {
    for (const char* nome : kVazios)
        edit(QLatin1String(nome))->clear();
    for (const char* nome : kZeros)
        edit(QLatin1String(nome))->setText(QStringLiteral("0"));
    edtDataUltCompra->clearDate();
    edtDataCadastro->clearDate();
    edit(QStringLiteral("edtCstIbsCbs"))->setText(QStringLiteral("000")); // full taxation
    edit(QStringLiteral("edtCClassTrib"))->setText(QStringLiteral("000001"));
    DBImage1->clear();
    UProduto::CaminhoImagem.clear();
    // A new product is active unless the user says otherwise (the box is locked while inserting).
    cmbSituacao->setCurrentIndex(0);
}

int TFrmProduto::gravar() {
    using R = CicloCadastro::Resultado;
    if (edit(QStringLiteral("edtCodFornec"))->text().isEmpty()) {
        dialogs().message(this, QStringLiteral("Fornecedor esta vazio! Escolha o fornecedor."),
                          tilvar(), Dialogs::Icon::Warning);
        return int(R::Continua);
    }
    TProdutoController c;
    TProdutoModel& m = c.ProdutoModel();
    m.Codigo = m_ciclo->temAtual() ? DM->CdsProduto.field(QStringLiteral("Codigo")).asInteger() : 0;
    auto texto = [this](const char* nome) { return edit(QLatin1String(nome))->text(); };
    auto inteiro = [&](const char* nome) { return strToIntDef(texto(nome), 0); };
    auto numero = [&](const char* nome) { return strToFloatDef(texto(nome), 0); };
    auto valor = [this](const char* nome) { return moeda(edit(QLatin1String(nome))); };

    m.CodFornec = strToInt(texto("edtCodFornec")); // a code that is no integer stops the save
    m.Descricao = texto("EdtNome");
    m.Custo = numero("EdtCusto");
    m.Margem = numero("EdtMargem");
    const QString situacao = cmbSituacao->currentText();
    m.Situacao = situacao == kAtivo     ? QStringLiteral("A")
                 : situacao == kInativo ? QStringLiteral("I")
                                        : QString();
    m.caminhoImagem = UProduto::CaminhoImagem;
    m.Quantidade = 0;
    m.DataUltCompra = edtDataUltCompra->date();
    m.DataCadastro = edtDataCadastro->date();
    m.Prateleira = inteiro("EdtPrateleira");
    m.Maximo = inteiro("edtMaximo");
    m.Minimo = inteiro("edtMinimo");
    lerFiscaisECustos(m);
    m.Categoria = texto("edtCategoria");
    m.peso = valor("edtpeso");
    m.DataAtualizacao = TDateTime::today();

    const bool inserir = UProduto::Modo == QLatin1String("Inserir");
    m_codigoEditado = m.Codigo;
    // The scale code is written once the product is stored (for a new one its key is known only
    // then). A code another product of the list holds is refused here, before anything is sent.
    m_codigoBalanca = texto("EdtCodigoBalanca").toLongLong();
    const bool codigoMudou =
        inserir || m_codigoBalanca != DM->CdsProduto.field(QStringLiteral("CodigoBalanca")).asInt64();
    m_gravarCodigoBalanca = codigoMudou && !(inserir && m_codigoBalanca == 0);
    if (m_gravarCodigoBalanca && !codigoBalancaLivre(inserir ? 0 : m.Codigo))
        return int(R::Continua);
    // A company that issues NFC-e keeps only fiscal codes a note can carry, its regime's among
    // them (the server refuses the same).
    if (NFCeVenda::ativa()) {
        QString motivo = nfce::motivoFiscalProduto(m.ncm, m.cfop, m.csosn, m.CST, m.CEST);
        if (motivo.isEmpty())
            motivo = nfce::motivoRegimeProduto(NFCeVenda::regime(), m.cfop, m.csosn, m.CST,
                                               m.RedBcIcms);
        if (!motivo.isEmpty()) {
            dialogs().message(this, motivo, tilvar(), Dialogs::Icon::Warning);
            return int(R::Continua);
        }
    }
    if (!conferirIbsCbs())
        return int(R::Continua);
    if (!(inserir ? c.Inserir() : c.Alterar())) // Alterar has said "Erro."
        return int(R::Falhou);
    if (!inserir)
        gravarIbsCbs(m.Codigo);
    dialogs().message(this, QStringLiteral("Dados gravados com sucesso."), tilvar(),
                      Dialogs::Icon::Information);
    if (!inserir && m_gravarCodigoBalanca)
        gravarCodigoBalanca(m.Codigo);
    return int(R::Gravado);
}

void TFrmProduto::aposGravar(const QString& modo) {
    ResultSet& lista = DM->CdsProduto;
    if (modo == QLatin1String("Inserir")) {
        // The insert returns no key: the new product is the one with the highest key. It becomes
        // the current row, for the packaging window and the reminder below.
        const int col = lista.columnIndex(QStringLiteral("Codigo"));
        int maior = -1;
        for (int r = 0; col >= 0 && r < lista.rowCount(); ++r)
            if (maior < 0 ||
                lista.fieldAt(r, col).asInteger() > lista.fieldAt(maior, col).asInteger())
                maior = r;
        if (maior >= 0)
            lista.setCurrentRow(maior);
        m_codigoEditado = maior >= 0 ? lista.field(QStringLiteral("Codigo")).asInteger() : 0;
        if (m_codigoEditado > 0)
            gravarIbsCbs(m_codigoEditado);
        if (m_codigoEditado > 0 && m_gravarCodigoBalanca &&
            gravarCodigoBalanca(m_codigoEditado)) {
            m_ciclo->recarregar(); // the list shows the code
            lista.locate(QStringLiteral("Codigo"), m_codigoEditado);
        }
        auto embalagem = std::make_unique<TFrmCadEmbalagem>(this);
        embalagem->exec();
    } else if (m_codigoEditado > 0) {
        // The save reloaded the list (first row): the product changed is shown again.
        lista.locate(QStringLiteral("Codigo"), m_codigoEditado);
    }
    conferirEmbalagens();
}

// After every save, stored or not: the packagings of the product saved; a reminder when it has
// none.
void TFrmProduto::conferirEmbalagens() {
    TProdutoController c;
    c.ProdutoModel().Codigo = m_codigoEditado;
    c.ConsultarEmbalagem();
    PageControl1->setCurrentIndex(0);
    if (DM->CdsEmbalagem.isEmpty())
        dialogs().message(this, QStringLiteral("Cadastre a Embalagem !"), tilvar(),
                          Dialogs::Icon::Information);
}

// A scale code no other product of the list holds (0: none); otherwise says which one has it.
bool TFrmProduto::codigoBalancaLivre(int produto) {
    const ResultSet& lista = DM->CdsProduto;
    const int codigo = lista.columnIndex(QStringLiteral("Codigo"));
    const int balanca = lista.columnIndex(QStringLiteral("CodigoBalanca"));
    const int descricao = lista.columnIndex(QStringLiteral("Descricao"));
    if (m_codigoBalanca == 0 || codigo < 0 || balanca < 0 || descricao < 0)
        return true;
    for (int r = 0; r < lista.rowCount(); ++r)
        if (lista.fieldAt(r, balanca).asInt64() == m_codigoBalanca &&
            lista.fieldAt(r, codigo).asInteger() != produto) {
            dialogs().message(this,
                              QStringLiteral("Código de balança já usado pelo produto %1.")
                                  .arg(lista.fieldAt(r, descricao).asString()),
                              tilvar(), Dialogs::Icon::Warning);
            return false;
        }
    return true;
}

// The stored product's scale code as typed. A refusal says plainly that the product was stored
// and its code was not, with the server's reason.
bool TFrmProduto::gravarCodigoBalanca(int produto) {
    TProdutoController c;
    c.ProdutoModel().Codigo = produto;
    c.ProdutoModel().CodigoBalanca = m_codigoBalanca;
    QString motivo = QStringLiteral("o servidor não o aceitou ou não respondeu.");
    try {
        c.AlterarCodigoBalanca();
        return true;
    } catch (const DbError& e) {
        if (e.sqlState() == QLatin1String("45000"))
            motivo = e.message();
    } catch (const std::exception&) {
    }
    dialogs().message(
        this, QStringLiteral("O produto foi gravado, mas o código de balança não: ") + motivo,
        tilvar(), Dialogs::Icon::Warning);
    return false;
}
