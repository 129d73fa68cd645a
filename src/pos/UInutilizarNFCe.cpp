// The page "Inutilização" of "Cancelar NFC-e": the gaps the program proposes and the voiding of
// a range.
#include "controllers/UNFCeEventosController.h"
#include "fiscal/EventoNFCe.h"
#include "platform/CursorEspera.h"
#include "platform/Dialogs.h"
#include "platform/ErrorHandler.h"
#include "pos/UCancelarNFCe.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>

namespace {

const QString kTitulo = QStringLiteral("Inutilizar numeração de NFC-e");

QLineEdit* numero(QWidget* pai, const char* nome, int maximo) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setMaxLength(maximo);
    e->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    return e;
}

} // namespace

QWidget* TFrmCancelarNFCe::criarInutilizacao() {
    auto* p = new QWidget(this);
    auto* aviso = new QLabel(
        QStringLiteral("Números tomados e nunca autorizados (propostos pelo sistema):"), p);
    GrdLacunas = criarGrade(p, "GrdLacunas", &Lacunas);
    EdtSerie = numero(p, "EdtSerie", 3);
    EdtInicio = numero(p, "EdtInicio", 9);
    EdtFim = numero(p, "EdtFim", 9);
    EdtJustInutilizacao = new QLineEdit(p);
    EdtJustInutilizacao->setObjectName(QStringLiteral("EdtJustInutilizacao"));
    EdtJustInutilizacao->setMaxLength(255);
    BtnAtualizar = new QPushButton(QStringLiteral("Atualizar"), p);
    BtnAtualizar->setObjectName(QStringLiteral("BtnAtualizar"));
    BtnAtualizar->setAutoDefault(false);
    BtnInutilizar = new QPushButton(QStringLiteral("Inutilizar"), p);
    BtnInutilizar->setObjectName(QStringLiteral("BtnInutilizar"));
    BtnInutilizar->setAutoDefault(false);

    auto rotulo = [p](const QString& texto, QWidget* campo) {
        auto* l = new QLabel(texto, p);
        l->setBuddy(campo);
        return l;
    };
    auto* g = new QGridLayout(p);
    g->addWidget(aviso, 0, 0, 1, 6);
    g->addWidget(GrdLacunas, 1, 0, 1, 6);
    g->addWidget(rotulo(QStringLiteral("Série:"), EdtSerie), 2, 0);
    g->addWidget(EdtSerie, 2, 1);
    g->addWidget(rotulo(QStringLiteral("Número inicial:"), EdtInicio), 2, 2);
    g->addWidget(EdtInicio, 2, 3);
    g->addWidget(rotulo(QStringLiteral("Número final:"), EdtFim), 2, 4);
    g->addWidget(EdtFim, 2, 5);
    g->addWidget(rotulo(QStringLiteral("Justificativa:"), EdtJustInutilizacao), 3, 0);
    g->addWidget(EdtJustInutilizacao, 3, 1, 1, 5);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(BtnAtualizar);
    botoes->addStretch();
    botoes->addWidget(BtnInutilizar);
    g->addLayout(botoes, 4, 0, 1, 6);
    g->setRowStretch(1, 1);

    connect(&Lacunas, &ResultSet::currentRowChanged, this,
            [this](int linha) { lacunaEscolhida(linha); });
    connect(BtnAtualizar, &QPushButton::clicked, this,
            [this] { runGuarded(this, [this] { CarregarLacunas(); }); });
    connect(BtnInutilizar, &QPushButton::clicked, this,
            [this] { runGuarded(this, [this] { Inutilizar(); }); });
    return p;
}

void TFrmCancelarNFCe::lacunaEscolhida(int linha) {
    if (linha < 0 || linha >= Lacunas.rowCount())
        return;
    auto texto = [&](const char* coluna) {
        return Lacunas.fieldAt(linha, Lacunas.columnIndex(QLatin1String(coluna))).asString();
    };
    EdtSerie->setText(texto("Serie"));
    EdtInicio->setText(texto("Inicio"));
    EdtFim->setText(texto("Fim"));
}

void TFrmCancelarNFCe::CarregarLacunas() {
    QString motivo;
    CursorEspera espera;
    if (!TNFCeEventosController().Lacunas(Lacunas, &motivo)) {
        Lacunas.close();
        dialogs().message(this, motivo, kTitulo, Dialogs::Icon::Warning);
        return;
    }
    if (!Lacunas.isEmpty()) {
        GrdLacunas->selectRow(0);
        lacunaEscolhida(0);
    }
}

bool TFrmCancelarNFCe::Inutilizar() {
    const int serie = EdtSerie->text().toInt();
    const int inicio = EdtInicio->text().toInt();
    const int fim = EdtFim->text().toInt();
    if (serie <= 0 || inicio <= 0 || fim < inicio) {
        dialogs().message(this,
                          QStringLiteral("Informe a série e a faixa (número inicial até o final)."),
                          kTitulo, Dialogs::Icon::Warning);
        EdtSerie->setFocus();
        return false;
    }
    const QString porque = nfce::motivoJustificativa(EdtJustInutilizacao->text());
    if (!porque.isEmpty()) {
        dialogs().message(this, porque, kTitulo, Dialogs::Icon::Warning);
        EdtJustInutilizacao->setFocus();
        return false;
    }
    if (!dialogs().yesNo(this,
                         QStringLiteral("Inutilizar os números %1 a %2 da série %3?")
                             .arg(inicio)
                             .arg(fim)
                             .arg(serie),
                         kTitulo))
        return false;
    TNFCeEventosController::Resultado r;
    {
        CursorEspera espera;
        r = TNFCeEventosController().Inutilizar(serie, inicio, fim, EdtJustInutilizacao->text());
    }
    dialogs().message(this, r.mensagem, kTitulo,
                      r.ok ? Dialogs::Icon::Information : Dialogs::Icon::Warning);
    if (r.ok) {
        EdtJustInutilizacao->clear();
        CarregarLacunas();
    }
    return r.ok;
}
