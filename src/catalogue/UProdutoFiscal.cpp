// The product window's fiscal and cost fields: their tabs, what they put in the model, and the
// final-cost sum.
#include "catalogue/UProduto.h"

#include "kit/CamposCadastro.h"
#include "catalogue/UProdutoCampos.h"
#include "controllers/UIbsCbsController.h"
#include "controllers/UProdutoController.h"
#include "platform/Dialogs.h"
#include "platform/ErrorHandler.h"
#include "platform/Regional.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <tuple>

using namespace produto;

namespace {
// The components of the final cost, added in this order.
const char* const kComposicao[] = {"edtICMSCST", "EdtFrete",     "edtSeguro", "edtOutraDespesa",
                                   "edtipi",     "edtDespExtra", "EdtCusto"};
} // namespace

QWidget* TFrmProduto::montarAbaFiscais() {
    auto* aba = new QWidget;
    const Rotulo rotulos[] = {{"edtPISVBC", "PISVBC"},
                              {"edtPISPPIS", "PISPPIS"},
                              {"edtPISVPIS", "PISVPIS"},
                              {"edtCOFINSCST", "COFINSCST"},
                              {"edtCOFINSVBC", "COFINSVBC"},
                              {"edtCOFINSPCOFINS", "COFINSPCOFINS"},
                              {"edtCOFINSVCOFINS", "COFINSVCOFINS"},
                              {"edtCEST", "CEST"},
                              {"edtCST", "CST"},
                              {"edtAliquotaIcms", "Aliquota Icms %"},
                              {"edtAliquotaIPI", "Aliquota IPI %"},
                              {"edtAliquotaPIS", "Aliquota PIS %"},
                              {"edtAliquotaCOFINS", "Aliquota COFINS %"},
                              {"edtRedBcIcms", "Red.Bc.Icms %"},
                              {"EdtBcIcms", "BC.ICMS"},
                              {"edtImpFederal", "Imp. Federal %"},
                              {"edtIPIVBC", "IPIVBC"},
                              {"edtIPIVIPI", "IPIVIPI"},
                              {"edtCstIbsCbs", "CST IBS/CBS"},
                              {"edtCClassTrib", "cClassTrib"}};
    QList<std::pair<QString, QWidget*>> campos;
    for (const Rotulo& r : rotulos)
        campos.append({QString::fromUtf8(r.titulo), novoEdit(QLatin1String(r.nome))});
    grade(new QGridLayout(aba), campos);
    return aba;
}

QWidget* TFrmProduto::montarAbaCustos() {
    auto* aba = new QWidget;
    auto* custo = novoEdit(QStringLiteral("EdtCusto"));
    auto* margem = novoEdit(QStringLiteral("EdtMargem"), 9);
    margem->setToolTip(QStringLiteral("O Preço de Venda é Gerado Automaticamente."));
    auto* topo = new QGridLayout;
    grade(topo, {{QStringLiteral("Preço de Custo"), custo},
                 {QStringLiteral("Margem de Lucro %"), margem}});
    auto* titulo = new QLabel(QStringLiteral("Composição para o Cálculo do Custo Final"), aba);
    const Rotulo rotulos[] = {{"EdtFrete", "Frete"},
                              {"edtSeguro", "Seguro"},
                              {"edtOutraDespesa", "Outras Despesas"},
                              {"edtDespExtra", "Despesa Extra"},
                              {"edtICMSCST", "Valor ICMS ST"},
                              {"edtipi", "Valor Ipi"},
                              {"edtCustoFinal", "Custo Final"}};
    QList<std::pair<QString, QWidget*>> campos;
    for (const Rotulo& r : rotulos)
        campos.append({QString::fromUtf8(r.titulo), novoEdit(QLatin1String(r.nome))});
    auto* composicao = new QGridLayout;
    grade(composicao, campos);
    auto* l = new QVBoxLayout(aba);
    l->addLayout(topo);
    l->addWidget(titulo);
    l->addLayout(composicao, 1);
    return aba;
}

void TFrmProduto::CalcularCustoFinal() {
    double soma = 0;
    for (const char* nome : kComposicao)
        soma += strToFloat(edit(QLatin1String(nome))->text());
    edit(QStringLiteral("edtCustoFinal"))->setText(floatToStr(soma));
}

bool TFrmProduto::eventFilter(QObject* watched, QEvent* event) {
    // Summed when the user moves into the field (Tab, Backtab, a click, a shortcut), not when the
    // window comes back to the front or a pop-up or message closes: with a component that is no
    // number the error would come back without end, and a final cost typed by hand would go.
    if (event->type() == QEvent::FocusIn && watched == edit(QStringLiteral("edtCustoFinal"))) {
        switch (static_cast<const QFocusEvent*>(event)->reason()) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::MouseFocusReason:
        case Qt::ShortcutFocusReason:
            runGuarded(this, [this] { CalcularCustoFinal(); });
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmProduto::lerFiscaisECustos(TProdutoModel& m) const {
    auto texto = [this](const char* nome) { return edit(QLatin1String(nome))->text(); };
    auto inteiro = [&](const char* nome) { return strToIntDef(texto(nome), 0); };
    auto valor = [this](const char* nome) { return moeda(edit(QLatin1String(nome))); };
    m.cfop = inteiro("edtcfop");
    m.ncm = texto("edtncm");
    m.csosn = texto("edtcsosn");
    m.CEST = texto("edtCEST");
    m.CST = texto("edtCST");
    m.ipi = valor("edtipi");
    m.icm = valor("Edticm");
    m.ICMSCST = valor("edtICMSCST");
    m.ICMSPICMS = valor("edtICMSPICMS");
    m.ICMSVICMS = valor("edtICMSVICMS");
    m.IPICST = valor("edtIPICST");
    m.IPIVBC = valor("edtIPIVBC");
    m.IPIVIPI = valor("edtIPIVIPI");
    m.PISCST = valor("edtPISCST");
    m.PISVBC = valor("edtPISVBC");
    m.PISPPIS = valor("edtPISPPIS");
    m.PISVPIS = valor("edtPISVPIS");
    m.COFINSCST = valor("edtCOFINSCST");
    m.COFINSVBC = valor("edtCOFINSVBC");
    m.COFINSPCOFINS = valor("edtCOFINSPCOFINS");
    m.COFINSVCOFINS = valor("edtCOFINSVCOFINS");
    m.AliquotaIcms = valor("edtAliquotaIcms");
    m.AliquotaIPI = valor("edtAliquotaIPI");
    m.AliquotaPIS = valor("edtAliquotaPIS");
    m.AliquotaCOFINS = valor("edtAliquotaCOFINS");
    m.Frete = valor("EdtFrete");
    m.Seguro = valor("edtSeguro");
    m.OutraDesp = valor("edtOutraDespesa");
    m.DespExtra = valor("edtDespExtra");
    m.CustoFinal = valor("edtCustoFinal");
    m.ImpFederal = valor("edtImpFederal");
    m.RedBcIcms = valor("edtRedBcIcms");
    m.BcIcms = valor("EdtBcIcms");
}

void TFrmProduto::ligarIbsCbs() {
    for (const auto& [nome, coluna, maximo] :
         {std::tuple{"edtCstIbsCbs", "CstIbsCbs", 3}, {"edtCClassTrib", "CClassTrib", 6}}) {
        QLineEdit* e = edit(QLatin1String(nome));
        e->setMaxLength(maximo);
        m_ciclo->campo(e, QLatin1String(coluna));
    }
}

bool TFrmProduto::conferirIbsCbs() {
    m_cstIbsCbs = edit(QStringLiteral("edtCstIbsCbs"))->text().trimmed();
    m_classTrib = edit(QStringLiteral("edtCClassTrib"))->text().trimmed();
    const QString motivo = TIbsCbsController().ConferirProduto(m_cstIbsCbs, m_classTrib);
    if (motivo.isEmpty())
        return true;
    dialogs().message(this, motivo, tilvar(), Dialogs::Icon::Warning);
    return false;
}

// What conferirIbsCbs read (the fields show the list's row once the save reloaded it). Checked
// before the save: a refusal here is a lost connection or a table changed meanwhile, and the
// message says what was stored.
void TFrmProduto::gravarIbsCbs(int produto) {
    const QString motivo = TIbsCbsController().GravarProduto(produto, m_cstIbsCbs, m_classTrib);
    if (!motivo.isEmpty())
        dialogs().message(this,
                          QStringLiteral("O produto foi gravado, mas o IBS/CBS não: ") + motivo,
                          tilvar(), Dialogs::Icon::Warning);
}
