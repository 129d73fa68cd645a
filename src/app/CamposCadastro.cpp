#include "app/CamposCadastro.h"

#include "platform/Regional.h"

#include <QApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStyleFactory>
#include <QTableView>

namespace {
// The application's style with "*" as the password character.
class EstiloSenha : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* opcao, const QWidget* widget,
                  QStyleHintReturn* retorno) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, opcao, widget, retorno);
    }
};
class Minusculas : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        input = input.toLower();
        return Acceptable;
    }
};
} // namespace

std::optional<Currency> lerValor(const QString& texto)
{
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

void campoSenha(QLineEdit* campo)
{
    auto* estilo = new EstiloSenha(QStyleFactory::create(QApplication::style()->name()));
    estilo->setParent(campo);
    campo->setStyle(estilo);
    campo->setEchoMode(QLineEdit::Password);
}

void alternarSenha(QLineEdit* campo)
{
    campo->setEchoMode(campo->echoMode() == QLineEdit::Password ? QLineEdit::Normal
                                                                : QLineEdit::Password);
}

void campoMinusculo(QLineEdit* campo) { campo->setValidator(new Minusculas(campo)); }

void campoDigitos(QLineEdit* campo)
{
    campo->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]*")), campo));
}

QLabel* rotular(QGridLayout* grade, int linha, int coluna, const QString& titulo, QWidget* campo,
                int colunas)
{
    auto* rotulo = new QLabel(titulo);
    rotulo->setBuddy(campo);
    grade->addWidget(rotulo, linha, coluna, 1, colunas);
    grade->addWidget(campo, linha + 1, coluna, 1, colunas);
    return rotulo;
}

void gradeLarga(QTableView* grade, int largura)
{
    grade->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grade->horizontalHeader()->setDefaultSectionSize(largura);
    grade->horizontalHeader()->setStretchLastSection(true);
}
