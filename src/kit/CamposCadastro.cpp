#include "kit/CamposCadastro.h"

#include "platform/Campos.h"
#include "platform/DateEdit.h"
#include "platform/Regional.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// The application's style with "*" as the password character.
class EstiloSenha : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* opcao, const QWidget* widget,
                  QStyleHintReturn* retorno) const override {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, opcao, widget, retorno);
    }
};
class Minusculas : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        input = input.toLower();
        return Acceptable;
    }
};
} // namespace

std::optional<Currency> lerValor(const QString& texto) {
    static const QRegularExpression agrupado(
        QStringLiteral("^\\s*[-+]?\\d{1,3}(\\.\\d{3})+(,\\d*)?\\s*$"));
    QString t = texto;
    if (agrupado.match(t).hasMatch())
        t.remove(regional::kThousandSeparator);
    Currency valor;
    if (!tryStrToCurr(t, &valor))
        return std::nullopt;
    return valor;
}

void campoSenha(QLineEdit* campo) {
    auto* estilo = new EstiloSenha(QStyleFactory::create(QApplication::style()->name()));
    estilo->setParent(campo);
    campo->setStyle(estilo);
    campo->setEchoMode(QLineEdit::Password);
}

void alternarSenha(QLineEdit* campo) {
    campo->setEchoMode(campo->echoMode() == QLineEdit::Password ? QLineEdit::Normal
                                                                : QLineEdit::Password);
}

void campoMinusculo(QLineEdit* campo) {
    campo->setValidator(new Minusculas(campo));
}

void campoDigitos(QLineEdit* campo) {
    campo->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), campo));
}

QLabel* rotular(QGridLayout* grade, int linha, int coluna, const QString& titulo, QWidget* campo,
                int colunas) {
    auto* rotulo = new QLabel(titulo);
    grade->addWidget(rotulo, linha, coluna, 1, colunas);
    grade->addWidget(campo, linha + 1, coluna, 1, colunas);
    nomearCampo(rotulo, campo);
    return rotulo;
}

void nomearCampo(QLabel* rotulo, QWidget* campo) {
    // A row made by comBotao hands the focus (and so its label) to its field.
    QWidget* alvo = campo->focusProxy() ? campo->focusProxy() : campo;
    rotulo->setBuddy(alvo);
    // Qt names a field after a label only when both have the same parent.
    QString nome = rotulo->text();
    nome.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    if (alvo->parentWidget() != rotulo->parentWidget())
        alvo->setAccessibleName(nome);
    // An editable combo box is typed into through a line edit of its own, which a screen reader
    // reaches as a field by itself: it is named as the combo box is.
    if (auto* combo = qobject_cast<QComboBox*>(alvo); combo && combo->lineEdit())
        combo->lineEdit()->setAccessibleName(nome);
}

void gradeLarga(QTableView* grade, int largura) {
    grade->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grade->horizontalHeader()->setDefaultSectionSize(largura);
    grade->horizontalHeader()->setStretchLastSection(true);
}

QLineEdit* campoComPadrao(QWidget* pai, const char* nome, int maximo, const char* padrao) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setMaxLength(maximo);
    if (padrao)
        e->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QString::fromLatin1(padrao)), e));
    return e;
}

void linhaRotulada(QFormLayout* form, QWidget* pai, const QString& rotulo, QWidget* campo) {
    auto* l = new QLabel(rotulo, pai);
    l->setBuddy(campo);
    form->addRow(l, campo);
}

QLineEdit* novoCampo(QWidget* pai, const char* nome, int maximo, Letras letras,
                     const QString& inicio) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    if (maximo > 0)
        e->setMaxLength(maximo);
    switch (letras) {
    case Letras::Maiusculas:
        campoMaiusculo(e);
        break;
    case Letras::Minusculas:
        campoMinusculo(e);
        break;
    case Letras::Digitos:
        campoDigitos(e);
        break;
    case Letras::Livres:
        break;
    }
    e->setText(inicio);
    return e;
}

DateEdit* novaData(QWidget* pai, const char* nome) {
    auto* d = new DateEdit(pai);
    d->setObjectName(QLatin1String(nome));
    return d;
}

QPushButton* novoBotao(QWidget* pai, const char* nome, const QString& texto) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QLatin1String(nome));
    b->setAutoDefault(false);
    return b;
}

QWidget* comBotao(QWidget* pai, QWidget* campo, QWidget* botao) {
    auto* w = new QWidget(pai);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(campo, 1);
    l->addWidget(botao);
    w->setFocusProxy(campo);
    return w;
}

void montarCadastro(QDialog* janela, QWidget* painel, QTableView* grade,
                    const QList<QPushButton*>& botoes) {
    auto* barra = new QHBoxLayout;
    barra->addStretch();
    for (QPushButton* b : botoes)
        barra->addWidget(b);
    auto* raiz = new QVBoxLayout(janela);
    raiz->addWidget(painel);
    raiz->addWidget(grade, 1);
    raiz->addLayout(barra);
}

void ordemTab(const QList<QWidget*>& ordem) {
    for (qsizetype i = 1; i < ordem.size(); ++i)
        QWidget::setTabOrder(ordem[i - 1], ordem[i]);
}

QTabWidget* paginasDoPainel(QWidget* painel) {
    auto* paginas = new QTabWidget(painel);
    paginas->setObjectName(QStringLiteral("PageControl1"));
    auto* l = new QVBoxLayout(painel);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(paginas);
    return paginas;
}
