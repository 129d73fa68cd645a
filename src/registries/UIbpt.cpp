#include "registries/UIbpt.h"

#include "controllers/UIbptController.h"
#include "data/DbError.h"
#include "platform/CursorEspera.h"
#include "platform/Dialogs.h"
#include "platform/EnterAsTab.h"
#include "platform/ErrorHandler.h"

#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrmIbpt::TFrmIbpt(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmIbpt"));
    setWindowTitle(QStringLiteral("Tabela IBPT"));

    auto* explica = new QLabel(
        QStringLiteral("Tributos aproximados da Lei 12.741/2012 nas NFC-e: a tabela do IBPT do "
                       "estado da empresa (arquivo CSV do IBPT). Os produtos cujo NCM não está na "
                       "tabela usam o seu próprio percentual federal."),
        this);
    explica->setWordWrap(true);
    LblSituacao = new QLabel(this);
    LblSituacao->setObjectName(QStringLiteral("LblSituacao"));
    LblSituacao->setWordWrap(true);
    EdtArquivo = new QLineEdit(this);
    EdtArquivo->setObjectName(QStringLiteral("EdtArquivo"));
    EdtArquivo->setMaxLength(1024);
    auto* lblArquivo = new QLabel(QStringLiteral("Arquivo"), this);
    lblArquivo->setBuddy(EdtArquivo);
    BtnProcurar = new QPushButton(QStringLiteral("Procurar..."), this);
    BtnProcurar->setObjectName(QStringLiteral("BtnProcurar"));
    BtnImportar = new QPushButton(QStringLiteral("Importar"), this);
    BtnImportar->setObjectName(QStringLiteral("BtnImportar"));
    BtnFechar = new QPushButton(QStringLiteral("Fechar"), this);
    BtnFechar->setObjectName(QStringLiteral("BtnFechar"));
    for (QPushButton* b : {BtnProcurar, BtnImportar, BtnFechar})
        b->setAutoDefault(false);

    auto* grade = new QGridLayout;
    grade->addWidget(lblArquivo, 0, 0);
    grade->addWidget(EdtArquivo, 0, 1);
    grade->addWidget(BtnProcurar, 0, 2);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(BtnImportar);
    botoes->addWidget(BtnFechar);
    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(explica);
    raiz->addWidget(LblSituacao);
    raiz->addLayout(grade);
    raiz->addLayout(botoes);

    EnterAsTab::install(this);
    connect(BtnProcurar, &QPushButton::clicked, this, [this] {
        const QString f = dialogs().openFileName(this, QStringLiteral("Tabela IBPT"),
                                                 QStringLiteral("Tabela IBPT (*.csv);;Todos (*)"));
        if (!f.isEmpty())
            EdtArquivo->setText(f);
    });
    connect(BtnImportar, &QPushButton::clicked, this, [this] { runGuarded(this, [this] { Importar(); }); });
    connect(BtnFechar, &QPushButton::clicked, this, &QDialog::reject);
    Carregar();
}

void TFrmIbpt::Carregar() {
    TIbptModel::Situacao s;
    if (!TIbptController().Consultar(&s)) {
        LblSituacao->setText(QStringLiteral("Não foi possível ler a tabela em uso."));
        caber();
        return;
    }
    QString texto = s.existe ? QStringLiteral("Tabela em uso: ") + TIbptController::Descricao(s) +
                                   QStringLiteral(", importada em ") +
                                   s.importadaEm.toString(QStringLiteral("dd/MM/yyyy HH:mm")) +
                                   QLatin1Char('.')
                             : TIbptController::Descricao(s);
    const QString aviso = TIbptController::Aviso(s, QDate::currentDate());
    if (!aviso.isEmpty())
        texto += QLatin1Char('\n') + aviso;
    LblSituacao->setText(texto);
    LblSituacao->setStyleSheet(aviso.isEmpty() ? QString() : QStringLiteral("color:#c00000;"));
    caber();
}

// The wrapped texts whole at the window's width.
void TFrmIbpt::caber() {
    const int largura = std::max(width(), 560);
    layout()->activate();
    const int altura = layout()->totalHeightForWidth(largura);
    resize(largura, std::max(altura, layout()->totalMinimumSize().height()));
}

bool TFrmIbpt::Importar() {
    const QString arquivo = EdtArquivo->text().trimmed();
    if (arquivo.isEmpty()) {
        dialogs().message(this, QStringLiteral("Informe o arquivo da tabela IBPT."), tilvar(),
                          Dialogs::Icon::Warning);
        EdtArquivo->setFocus();
        return false;
    }
    TIbptModel::Situacao s;
    try {
        const CursorEspera espera;
        s = TIbptController().Importar(arquivo);
    } catch (const ibpt::ErroTabela& e) {
        dialogs().message(this, QStringLiteral("A tabela não foi importada:\n") + QString::fromStdString(e.what()),
                          tilvar(), Dialogs::Icon::Warning);
        return false;
    } catch (const DbError& e) {
        // Refused: nothing changed. Any other failure (a lost connection) may have come after the
        // server's commit: the table in use is read again and shown as it is.
        const bool recusa = e.sqlState() == QLatin1String("45000");
        dialogs().message(this,
                          recusa ? QStringLiteral("A tabela não foi importada: ") + e.message()
                                 : QStringLiteral("Não foi possível confirmar a importação (falha na "
                                                  "comunicação com o servidor). Confira a tabela em uso."),
                          tilvar(), Dialogs::Icon::Warning);
        if (!recusa)
            Carregar();
        return false;
    }
    QString texto = QStringLiteral("Tabela IBPT importada: ") + TIbptController::Descricao(s) +
                    QLatin1Char('.');
    const QString aviso = TIbptController::Aviso(s, QDate::currentDate());
    if (!aviso.isEmpty())
        texto += QLatin1Char('\n') + aviso;
    dialogs().message(this, texto, tilvar(),
                      aviso.isEmpty() ? Dialogs::Icon::Information : Dialogs::Icon::Warning);
    Carregar();
    return true;
}
