#include "registries/UTentativasAcesso.h"

#include "controllers/UTentativaAcessoController.h"
#include "data/DataModule.h"
#include "data/ResultSetModel.h"
#include "platform/Campos.h"
#include "platform/Dialogs.h"
#include "platform/EnterAsTab.h"
#include "platform/ErrorHandler.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

TFrmTentativasAcesso::TFrmTentativasAcesso(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmTentativasAcesso"));
    setWindowTitle(QStringLiteral("Tentativas de Acesso"));

    EdtDias = new QSpinBox(this);
    EdtDias->setObjectName(QStringLiteral("EdtDias"));
    EdtDias->setRange(1, 365);
    EdtDias->setValue(7);
    auto* lblDias = new QLabel(QStringLiteral("Últimos dias:"), this);
    lblDias->setBuddy(EdtDias);
    BtnConsultar = new QPushButton(QStringLiteral("Consultar"), this);
    BtnConsultar->setObjectName(QStringLiteral("BtnConsultar"));

    GridTentativas = new QTableView(this);
    GridTentativas->setObjectName(QStringLiteral("GridTentativas"));
    GridTentativas->setAccessibleName(QStringLiteral("Tentativas de Acesso"));
    gradeSomenteLeitura(GridTentativas);
    auto* modelo = new ResultSetModel(&DM->CdsTentativasAcesso, GridTentativas);
    using F = ResultSetModel::Format;
    modelo->setColumns({{QStringLiteral("DataHora"), QStringLiteral("Data/Hora"), F::DateTime},
                        {QStringLiteral("Usuario"), QStringLiteral("Usuário")},
                        {QStringLiteral("Cadastrado"), QStringLiteral("Cadastrado")},
                        {QStringLiteral("Ocorrencia"), QStringLiteral("Ocorrência")},
                        {QStringLiteral("Estacao"), QStringLiteral("Estação")},
                        {QStringLiteral("Conexao"), QStringLiteral("Conexão"), F::Integer}});
    modelo->bindView(GridTentativas);

    LblTotal = new QLabel(this);
    LblTotal->setObjectName(QStringLiteral("LblTotal"));
    BtnDesbloquear = new QPushButton(QStringLiteral("Desbloquear"), this);
    BtnDesbloquear->setObjectName(QStringLiteral("BtnDesbloquear"));
    BtnDesbloquear->setToolTip(QStringLiteral("Retira a espera do usuário da linha selecionada"));
    BtnFechar = new QPushButton(QStringLiteral("Fechar"), this);
    BtnFechar->setObjectName(QStringLiteral("BtnFechar"));
    for (QPushButton* b : {BtnConsultar, BtnDesbloquear, BtnFechar})
        b->setAutoDefault(false);

    auto* filtro = new QHBoxLayout;
    filtro->addWidget(lblDias);
    filtro->addWidget(EdtDias);
    filtro->addWidget(BtnConsultar);
    filtro->addStretch();
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(LblTotal);
    rodape->addStretch();
    rodape->addWidget(BtnDesbloquear);
    rodape->addWidget(BtnFechar);
    auto* root = new QVBoxLayout(this);
    root->addLayout(filtro);
    root->addWidget(GridTentativas, 1);
    root->addLayout(rodape);
    resize(820, 440);

    setTabOrder(EdtDias, BtnConsultar);
    setTabOrder(BtnConsultar, GridTentativas);
    setTabOrder(GridTentativas, BtnDesbloquear);
    setTabOrder(BtnDesbloquear, BtnFechar);
    EnterAsTab::install(this);

    connect(BtnConsultar, &QPushButton::clicked, this,
            [this] { runGuarded(this, [this] { Consultar(); }); });
    connect(BtnDesbloquear, &QPushButton::clicked, this,
            [this] { runGuarded(this, [this] { Desbloquear(); }); });
    connect(BtnFechar, &QPushButton::clicked, this, &QDialog::close);
}

void TFrmTentativasAcesso::Desbloquear() {
    const ResultSet& r = DM->CdsTentativasAcesso;
    if (!r.isOpen() || r.isEmpty() || r.currentRow() < 0) {
        dialogs().message(this, QStringLiteral("Selecione na lista o usuário a desbloquear."),
                          QStringLiteral("TILVAR"), Dialogs::Icon::Information);
        return;
    }
    const QString nome = r.field(QStringLiteral("Usuario")).asString();
    if (dialogs().ask(this,
                      QStringLiteral("Retirar o bloqueio de acesso de \"%1\"? As senhas erradas "
                                     "já digitadas para este nome deixam de contar.")
                          .arg(nome),
                      QStringLiteral("TILVAR"), Dialogs::Icon::Question,
                      {Dialogs::Button::Yes, Dialogs::Button::No},
                      Dialogs::Button::No) != Dialogs::Button::Yes)
        return;
    TTentativaAcessoController c;
    c.TentativaAcessoModel().Nome = nome;
    if (!c.Desbloquear()) {
        dialogs().message(this,
                          QStringLiteral("Não foi possível desbloquear: ") +
                              c.TentativaAcessoModel().Erro,
                          QStringLiteral("TILVAR"), Dialogs::Icon::Warning);
        return;
    }
    dialogs().message(this, QStringLiteral("Bloqueio retirado."), QStringLiteral("TILVAR"),
                      Dialogs::Icon::Information);
    Consultar();
}

void TFrmTentativasAcesso::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!m_carregado) {
        m_carregado = true;
        runGuarded(this, [this] { Consultar(); });
    }
    EdtDias->setFocus();
}

void TFrmTentativasAcesso::Consultar() {
    TTentativaAcessoController c;
    c.TentativaAcessoModel().Dias = EdtDias->value();
    if (!c.Consultar()) {
        DM->CdsTentativasAcesso.close(); // no list is shown as if it were this one
        LblTotal->clear();
        dialogs().message(this,
                          QStringLiteral("Não foi possível consultar as tentativas de acesso: ") +
                              c.TentativaAcessoModel().Erro,
                          QStringLiteral("TILVAR"), Dialogs::Icon::Warning);
        return;
    }
    const int n = DM->CdsTentativasAcesso.rowCount();
    LblTotal->setText(n == 0 ? QStringLiteral("Nenhuma tentativa inválida no período.")
                             : QStringLiteral("%1 tentativa(s) inválida(s) no período.").arg(n));
}
