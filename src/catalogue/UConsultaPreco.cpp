#include "catalogue/UConsultaPreco.h"

#include "catalogue/UConsultaProduto.h"
#include "controllers/UPedidoVendaController.h"
#include "platform/Dialogs.h"
#include "platform/EnterAsTab.h"
#include "platform/ErrorHandler.h"
#include "platform/Regional.h"
#include "pos/UChamaImagem.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextOption>
#include <QVBoxLayout>

TFrmConsultaPreco::TFrmConsultaPreco(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmConsultaPreco"));
    setWindowTitle(QStringLiteral("Consulta Valor do Produto"));

    EdtCodBarras = new QLineEdit(this);
    EdtCodBarras->setObjectName(QStringLiteral("EdtCodBarras"));
    EdtCodBarras->setMaxLength(50);
    auto* lblCodBarras = new QLabel(QStringLiteral("CÓDIGO DE BARRAS"), this);
    lblCodBarras->setBuddy(EdtCodBarras);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setAccessibleName(QStringLiteral("Descrição do produto"));
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setFocusPolicy(Qt::NoFocus);
    Memo1->viewport()->setAutoFillBackground(false);
    Memo1->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
    QFont fonteMemo = Memo1->font();
    fonteMemo.setPointSize(fonteMemo.pointSize() + 4);
    fonteMemo.setBold(true);
    Memo1->setFont(fonteMemo);
    Memo1->setMaximumHeight(90);

    EdtValor = new QLabel(this);
    EdtValor->setObjectName(QStringLiteral("EdtValor"));
    EdtValor->setAccessibleName(QStringLiteral("Preço"));
    EdtValor->setAlignment(Qt::AlignCenter);
    QFont fonteValor = EdtValor->font();
    fonteValor.setPointSize(fonteValor.pointSize() + 14);
    fonteValor.setBold(true);
    EdtValor->setFont(fonteValor);

    EdtDescricao = new QLabel(this);
    EdtDescricao->setObjectName(QStringLiteral("EdtDescricao"));

    DBImage1 = new TPictureBox(this);
    DBImage1->setObjectName(QStringLiteral("DBImage1"));
    DBImage1->setAccessibleName(QStringLiteral("Imagem do produto"));
    DBImage1->setMinimumSize(200, 200);

    BtnConfirmar = new QPushButton(QStringLiteral("Confirmar"), this);
    BtnConfirmar->setObjectName(QStringLiteral("BtnConfirmar"));
    BtnConfirmar->setAutoDefault(false);

    auto* dados = new QVBoxLayout;
    dados->addWidget(lblCodBarras);
    dados->addWidget(EdtCodBarras);
    dados->addWidget(Memo1);
    dados->addWidget(EdtValor);
    dados->addWidget(EdtDescricao);
    dados->addStretch();
    auto* corpo = new QHBoxLayout;
    corpo->addLayout(dados, 1);
    corpo->addWidget(DBImage1, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BtnConfirmar);
    auto* root = new QVBoxLayout(this);
    root->addLayout(corpo, 1);
    root->addLayout(botoes);
    resize(640, 320);

    setTabOrder(EdtCodBarras, BtnConfirmar);
    EnterAsTab::install(this);
    EdtCodBarras->installEventFilter(this);

    connect(BtnConfirmar, &QPushButton::clicked, this, &QDialog::accept);
}

void TFrmConsultaPreco::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    m_fechando = false;
    EdtCodBarras->setFocus();
}

bool TFrmConsultaPreco::eventFilter(QObject* o, QEvent* e) {
    // Leaving the barcode field for another control of this window runs the lookup; losing the
    // focus to another window (a message box, the picker) or closing does not.
    if (o == EdtCodBarras && e->type() == QEvent::FocusOut && !m_consultando && !m_fechando &&
        isVisible()) {
        const Qt::FocusReason motivo = static_cast<QFocusEvent*>(e)->reason();
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason)
            runGuarded(this, [this] { ConsultarPreco(); });
    }
    return QDialog::eventFilter(o, e);
}

void TFrmConsultaPreco::ConsultarPreco() {
    m_consultando = true;
    struct Fim {
        bool& flag;
        ~Fim() { flag = false; }
    } fim{m_consultando};

    Memo1->clear();
    if (EdtCodBarras->text().isEmpty()) {
        UConsultaProduto::ConsultaPreco = true;
        struct Release {
            ~Release() {
                delete FrmConsultaProduto;
                FrmConsultaProduto = nullptr;
            }
        } release;
        FrmConsultaProduto = new TFrmConsultaProduto(this);
        FrmConsultaProduto->exec();
    }

    TPedidoVendaController controller;
    controller.PedidoVendaModel().CodBarras = EdtCodBarras->text();
    if (controller.ConsultaProdutoVenda()) {
        const TPedidoVendaModel& produto = controller.PedidoVendaModel();
        Memo1->appendPlainText(produto.Descripro);
        if (produto.QuantidadeEtiqueta > 0) {
            // a scale label: what it weighs and what it charges
            Memo1->appendPlainText(QStringLiteral("Peso: %1 kg a R$ %2/kg")
                                       .arg(quantityText(produto.QuantidadeEtiqueta, true),
                                            formatCurr(QStringLiteral("#,##0.00"), produto.PrecoVenda)));
            EdtValor->setText(formatCurr(QStringLiteral("#,##0.00"), produto.TotalEtiqueta));
        } else {
            EdtValor->setText(formatCurr(QStringLiteral("#,##0.00"), produto.PrecoVenda));
        }
        TImagemChamada::CarregarImagem(DBImage1, produto.CaminhoImg);
        BtnConfirmar->setFocus();
    } else {
        EdtDescricao->clear();
        EdtValor->clear();
        dialogs().message(this, QStringLiteral("Produto não encontrado."), QStringLiteral("TILVAR"),
                          Dialogs::Icon::Warning);
    }
}

void TFrmConsultaPreco::done(int r) {
    m_fechando = true;
    QDialog::done(r);
}
