#include "pos/PainelPix.h"

#include "platform/QrCodeView.h"
#include "pos/PixLoja.h"
#include "pos/ReceiptLayout.h"
#include "pos/UTelaCliente.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel* rotulo(QWidget* parent, const char* nome, int aumento, bool negrito) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(nome));
    l->setWordWrap(true);
    QFont f = l->font();
    f.setPointSize(f.pointSize() + aumento);
    f.setBold(negrito);
    l->setFont(f);
    return l;
}

const QString kTeclasCopiar = QStringLiteral("F4 - copiar o Pix Copia e Cola");

} // namespace

TPainelPix::TPainelPix(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("PnPix"));
    setFrameShape(QFrame::StyledPanel);
    setFocusPolicy(Qt::StrongFocus);

    ImgQrPix = new QrCodeView(this);
    ImgQrPix->setObjectName(QStringLiteral("ImgQrPix"));
    ImgQrPix->setAccessibleName(QStringLiteral("QR code Pix"));
    auto* titulo = rotulo(this, "LblTituloPix", 8, true);
    titulo->setText(QStringLiteral("Pague com Pix"));
    LblValorPix = rotulo(this, "LblValorPix", 10, true);
    LblRecebedorPix = rotulo(this, "LblRecebedorPix", 2, false);
    LblChavePix = rotulo(this, "LblChavePix", 0, false);
    LblTeclasPix = rotulo(this, "LblTeclasPix", 1, true);

    auto* texto = new QVBoxLayout;
    texto->addWidget(titulo);
    texto->addWidget(LblValorPix);
    texto->addWidget(LblRecebedorPix);
    texto->addWidget(LblChavePix);
    texto->addStretch();
    texto->addWidget(LblTeclasPix);
    auto* l = new QHBoxLayout(this);
    l->addWidget(ImgQrPix, 0, Qt::AlignCenter);
    l->addLayout(texto);
    ImgQrPix->setMinimumSize(ImgQrPix->sizeHint());
    setMaximumWidth(900);
    setVisible(false);
}

TPainelPix::~TPainelPix() {
    if (mostrando() && FrmTelaCliente)
        FrmTelaCliente->ocultarPix();
}

bool TPainelPix::mostrar(double valor, int codPedido, bool aguardando) {
    const QByteArray payload = PixLoja::payloadVenda(valor, codPedido);
    if (payload.isEmpty()) {
        ocultar();
        return false;
    }
    const pix::Recebedor& r = PixLoja::atual();
    m_payload = payload;
    m_valor = valor;
    m_aguardando = aguardando;
    ImgQrPix->setText(payload);
    ImgQrPix->setMinimumSize(ImgQrPix->sizeHint());
    const QString valorTexto =
        QStringLiteral("R$ ") + ReceiptLayout::money(Currency::fromDouble(valor));
    LblValorPix->setText(QStringLiteral("Valor: ") + valorTexto);
    LblRecebedorPix->setText(QStringLiteral("Recebedor: %1 - %2").arg(r.nome, r.cidade));
    LblChavePix->setText(QStringLiteral("Chave Pix (%1): %2")
                             .arg(pix::nomeTipo(pix::lerChave(r.chave).tipo), r.chave));
    LblTeclasPix->setText(
        aguardando ? QStringLiteral("Enter - pagamento recebido\nEsc - voltar\n") + kTeclasCopiar
                   : kTeclasCopiar);
    setVisible(true);
    if (FrmTelaCliente)
        FrmTelaCliente->mostrarPix(payload, valorTexto, r.nome);
    return true;
}

void TPainelPix::ocultar() {
    const bool estava = mostrando();
    m_payload.clear();
    m_valor = 0;
    m_aguardando = false;
    ImgQrPix->setText({});
    setVisible(false);
    if (estava && FrmTelaCliente)
        FrmTelaCliente->ocultarPix();
}

void TPainelPix::copiar() {
    if (!mostrando())
        return;
    if (QClipboard* c = QGuiApplication::clipboard())
        c->setText(QString::fromLatin1(m_payload));
    LblTeclasPix->setText(
        LblTeclasPix->text().replace(kTeclasCopiar, QStringLiteral("Pix Copia e Cola copiado")));
}
