#include "kit/CamposCadastro.h"
#include "registries/UAliquotasIbsCbs.h"

#include "controllers/UIbsCbsController.h"
#include "data/ResultSetModel.h"
#include "platform/Dialogs.h"
#include "platform/EnterAsTab.h"
#include "platform/ErrorHandler.h"
#include "platform/Regional.h"

#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QVBoxLayout>

namespace {


QString percentual(const FieldRef& f) {
    return formatCurr(QStringLiteral("0.00##"), f.asCurrency());
}

} // namespace

TFrmAliquotasIbsCbs::TFrmAliquotasIbsCbs(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmAliquotasIbsCbs"));
    setWindowTitle(QStringLiteral("Alíquotas IBS/CBS"));

    GridAliquotas = new QTableView(this);
    GridAliquotas->setObjectName(QStringLiteral("GridAliquotas"));
    GridAliquotas->setAccessibleName(QStringLiteral("Alíquotas por ano"));
    GridAliquotas->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridAliquotas->setSelectionMode(QAbstractItemView::SingleSelection);
    GridAliquotas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridAliquotas->verticalHeader()->hide();
    m_modelo = new ResultSetModel(&m_aliquotas, this);
    using F = ResultSetModel::Format;
    m_modelo->setColumns({{QStringLiteral("Ano"), QStringLiteral("Ano"), F::Integer},
                          {QStringLiteral("PCBS"), QStringLiteral("CBS %"), F::Float, 4},
                          {QStringLiteral("PIBSUF"), QStringLiteral("IBS UF %"), F::Float, 4},
                          {QStringLiteral("PIBSMun"), QStringLiteral("IBS Município %"), F::Float, 4},
                          {QStringLiteral("Origem"), QStringLiteral("Definidas por"), F::Text}});
    m_modelo->bindView(GridAliquotas);
    GridAliquotas->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    EdtAno = campoComPadrao(this, "EdtAno", 4, "(20[2-9][0-9])?");
    EdtCBS = campoComPadrao(this, "EdtCBS", 8, "[0-9]{0,3}(,[0-9]{0,4})?");
    EdtIBSUF = campoComPadrao(this, "EdtIBSUF", 8, "[0-9]{0,3}(,[0-9]{0,4})?");
    EdtIBSMun = campoComPadrao(this, "EdtIBSMun", 8, "[0-9]{0,3}(,[0-9]{0,4})?");
    LblSituacao = new QLabel(this);
    LblSituacao->setObjectName(QStringLiteral("LblSituacao"));
    LblSituacao->setWordWrap(true);
    BtnSalvar = new QPushButton(QStringLiteral("Salvar"), this);
    BtnSalvar->setObjectName(QStringLiteral("BtnSalvar"));
    BtnFechar = new QPushButton(QStringLiteral("Fechar"), this);
    BtnFechar->setObjectName(QStringLiteral("BtnFechar"));

    auto* form = new QFormLayout;
    linhaRotulada(form, this, QStringLiteral("Ano"), EdtAno);
    linhaRotulada(form, this, QStringLiteral("CBS %"), EdtCBS);
    linhaRotulada(form, this, QStringLiteral("IBS UF %"), EdtIBSUF);
    linhaRotulada(form, this, QStringLiteral("IBS Município %"), EdtIBSMun);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    for (QPushButton* b : {BtnSalvar, BtnFechar}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(GridAliquotas, 1);
    raiz->addLayout(form);
    raiz->addWidget(LblSituacao);
    raiz->addLayout(botoes);
    resize(560, 420);

    EnterAsTab::install(this);
    connect(GridAliquotas->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { mostrarLinha(); });
    connect(BtnSalvar, &QPushButton::clicked, this, [this] { runGuarded(this, [this] { Salvar(); }); });
    connect(BtnFechar, &QPushButton::clicked, this, &QDialog::reject);
    Carregar();
}

void TFrmAliquotasIbsCbs::Carregar() {
    ResultSet rs;
    TIbsCbsController().Aliquotas(rs);
    // The flags' row (no year) stays out of the grid.
    bool exigido = false;
    QString aviso;
    for (bool ok = rs.first(); ok; ok = rs.next())
        exigido = exigido || rs.field(QStringLiteral("Exigido")).asInteger() != 0;
    ResultData d = rs.snapshot();
    const int ano = rs.columnIndex(QStringLiteral("Ano"));
    d.rows.removeIf([ano](const QVector<QVariant>& r) { return ano < 0 || r.value(ano).isNull(); });
    m_aliquotas.load(d);
    aviso = TIbsCbsController().Aviso();
    LblSituacao->setText(
        (exigido ? QStringLiteral("As NFC-e da empresa levam o IBS/CBS com as alíquotas do ano da "
                                  "emissão.")
                 : QStringLiteral("As NFC-e da empresa ainda não levam o IBS/CBS.")) +
        (aviso.isEmpty() ? QString() : QStringLiteral("\n") + aviso));
    mostrarLinha();
}

void TFrmAliquotasIbsCbs::mostrarLinha() {
    if (m_aliquotas.isEmpty()) {
        EdtAno->setText(QString::number(QDate::currentDate().year()));
        return;
    }
    EdtAno->setText(QString::number(m_aliquotas.field(QStringLiteral("Ano")).asInteger()));
    EdtCBS->setText(percentual(m_aliquotas.field(QStringLiteral("PCBS"))));
    EdtIBSUF->setText(percentual(m_aliquotas.field(QStringLiteral("PIBSUF"))));
    EdtIBSMun->setText(percentual(m_aliquotas.field(QStringLiteral("PIBSMun"))));
}

bool TFrmAliquotasIbsCbs::Salvar() {
    int ano = 0;
    Currency cbs, uf, mun;
    if (!tryStrToInt(EdtAno->text(), &ano) || !tryStrToCurr(EdtCBS->text(), &cbs) ||
        !tryStrToCurr(EdtIBSUF->text(), &uf) || !tryStrToCurr(EdtIBSMun->text(), &mun)) {
        dialogs().message(this, QStringLiteral("Informe o ano e as três alíquotas."), tilvar(),
                          Dialogs::Icon::Warning);
        return false;
    }
    const QString motivo = TIbsCbsController().GravarAliquotas(ano, cbs, uf, mun);
    if (!motivo.isEmpty()) {
        dialogs().message(this, motivo, tilvar(), Dialogs::Icon::Warning);
        return false;
    }
    dialogs().message(this, QStringLiteral("Alíquotas de %1 gravadas.").arg(ano), tilvar(),
                      Dialogs::Icon::Information);
    Carregar();
    m_aliquotas.locate(QStringLiteral("Ano"), ano);
    mostrarLinha();
    return true;
}
