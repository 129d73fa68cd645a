#include "registries/UPix.h"

#include "kit/ConferirCampos.h"
#include "controllers/UPixController.h"
#include "data/DbError.h"
#include "fiscal/PixBrCode.h"
#include "platform/Campos.h"
#include "platform/Dialogs.h"
#include "platform/EnterAsTab.h"
#include "platform/ErrorHandler.h"
#include "platform/QrCodeView.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {


void aviso(QWidget* janela, const QString& texto, QWidget* foco = nullptr) {
    dialogs().message(janela, texto, tilvar(), Dialogs::Icon::Warning);
    if (foco)
        foco->setFocus(Qt::OtherFocusReason);
}

} // namespace

TFrmPix::TFrmPix(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmPix"));
    setWindowTitle(QStringLiteral("Pix"));

    EdtChave = new QLineEdit(this);
    EdtChave->setObjectName(QStringLiteral("EdtChave"));
    EdtChave->setMaxLength(pix::MaxEmail);
    LblTipoChave = new QLabel(this);
    LblTipoChave->setObjectName(QStringLiteral("LblTipoChave"));
    EdtNome = new QLineEdit(this);
    EdtNome->setObjectName(QStringLiteral("EdtNome"));
    EdtNome->setMaxLength(pix::MaxNome);
    EdtCidade = new QLineEdit(this);
    EdtCidade->setObjectName(QStringLiteral("EdtCidade"));
    EdtCidade->setMaxLength(pix::MaxCidade);
    ImgExemplo = new QrCodeView(this);
    ImgExemplo->setObjectName(QStringLiteral("ImgExemplo"));
    ImgExemplo->setAccessibleName(QStringLiteral("Exemplo de QR code Pix"));

    auto* campos = new QFormLayout;
    const auto linha = [&](const QString& rotulo, QLineEdit* campo) {
        auto* l = new QLabel(rotulo, this);
        l->setBuddy(campo);
        campos->addRow(l, campo);
    };
    linha(QStringLiteral("&Chave Pix"), EdtChave);
    campos->addRow(QStringLiteral("Tipo:"), LblTipoChave);
    linha(QStringLiteral("&Nome do Recebedor"), EdtNome);
    linha(QStringLiteral("C&idade"), EdtCidade);
    auto* nota = new QLabel(
        QStringLiteral("Nome (até 25) e cidade (até 15) como o banco do pagador mostra.\n"
                       "Exemplo do QR code no caixa (R$ 1,00):"),
        this);

    BtnGravar = new QPushButton(QStringLiteral("Gravar"), this);
    BtnGravar->setObjectName(QStringLiteral("BtnGravar"));
    BtnRemover = new QPushButton(QStringLiteral("Remover Chave"), this);
    BtnRemover->setObjectName(QStringLiteral("BtnRemover"));
    BtnFechar = new QPushButton(QStringLiteral("Fechar"), this);
    BtnFechar->setObjectName(QStringLiteral("BtnFechar"));
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    for (QPushButton* b : {BtnGravar, BtnRemover, BtnFechar}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    auto* l = new QVBoxLayout(this);
    l->addLayout(campos);
    l->addWidget(nota);
    l->addWidget(ImgExemplo, 1, Qt::AlignCenter);
    l->addLayout(botoes);
    setTabOrder(EdtChave, EdtNome);
    setTabOrder(EdtNome, EdtCidade);
    setTabOrder(EdtCidade, BtnGravar);
    EnterAsTab::install(this);

    campoMaiusculo(EdtNome);
    campoMaiusculo(EdtCidade);
    for (QLineEdit* e : {EdtChave, EdtNome, EdtCidade})
        connect(e, &QLineEdit::textChanged, this, [this] { mostrarTipo(); });
    connect(BtnGravar, &QPushButton::clicked, this,
            [this] { runGuarded(this, [this] { Gravar(); }); });
    connect(BtnRemover, &QPushButton::clicked, this,
            [this] { runGuarded(this, [this] { Remover(); }); });
    connect(BtnFechar, &QPushButton::clicked, this, &QDialog::close);

    consultar();
    EdtChave->setFocus(Qt::OtherFocusReason);
}

void TFrmPix::consultar() {
    TPixController c;
    if (!c.Consultar()) {
        aviso(this, QStringLiteral("Não foi possível ler os dados Pix da empresa."));
        return;
    }
    EdtChave->setText(c.PixModel().Chave);
    EdtNome->setText(c.PixModel().Nome);
    EdtCidade->setText(c.PixModel().Cidade);
    mostrarTipo();
}

// The key's kind as its form says, or why it is none; the sample code when all three fit.
void TFrmPix::mostrarTipo() {
    const pix::LeituraChave k = pix::lerChave(EdtChave->text());
    LblTipoChave->setText(k.tipo != pix::TipoChave::Nenhuma ? pix::nomeTipo(k.tipo)
                          : k.erro.isEmpty()                ? QStringLiteral("sem chave")
                                                            : k.erro);
    const pix::Recebedor r{k.chave, EdtNome->text().trimmed(), EdtCidade->text().trimmed()};
    ImgExemplo->setText(pix::conferir(r).isEmpty()
                            ? pix::payload(r, Currency::fromRaw(10000), QStringLiteral("EXEMPLO"))
                            : QByteArray());
}

bool TFrmPix::gravar(const QString& tipo, const QString& chave, const QString& nome,
                     const QString& cidade) {
    TPixController c;
    TPixModel& m = c.PixModel();
    m.TipoChave = tipo;
    m.Chave = chave;
    m.Nome = nome;
    m.Cidade = cidade;
    try {
        c.Alterar();
    } catch (const DbError& e) {
        aviso(this, e.message());
        return false;
    }
    return true;
}

void TFrmPix::Gravar() {
    for (QLineEdit* e : {EdtChave, EdtNome, EdtCidade})
        if (!conferirCampo(e, Regra::Texto))
            return;
    const pix::LeituraChave k = pix::lerChave(EdtChave->text());
    if (k.tipo == pix::TipoChave::Nenhuma)
        return aviso(this, k.erro.isEmpty() ? QStringLiteral("Informe a chave Pix.") : k.erro,
                     EdtChave);
    const pix::Recebedor r{k.chave, EdtNome->text().trimmed(), EdtCidade->text().trimmed()};
    if (const QString erro = pix::conferir(r); !erro.isEmpty())
        return aviso(this, erro,
                     r.nome.isEmpty() || erro.contains(QLatin1String("nome")) ? EdtNome
                                                                              : EdtCidade);
    if (!gravar(pix::codigoTipo(k.tipo), r.chave, r.nome, r.cidade))
        return;
    consultar(); // the key as stored (digits only, lower case)
    dialogs().message(this, QStringLiteral("Dados gravados com sucesso."), tilvar(),
                      Dialogs::Icon::Information);
}

void TFrmPix::Remover() {
    if (!dialogs().yesNo(this, QStringLiteral("Remover a chave Pix? O caixa deixa de mostrar o "
                                              "QR code Pix.")))
        return;
    if (gravar(QString(), QString(), QString(), QString()))
        consultar();
}
