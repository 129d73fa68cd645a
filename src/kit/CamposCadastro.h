#pragma once

#include "platform/Currency.h"

#include <QList>
#include <QString>

#include <optional>

class DateEdit;
class QDialog;
class QGridLayout;
class QPushButton;
class QTabWidget;
class QLabel;
class QFormLayout;
class QLineEdit;
class QTableView;
class QWidget;

// Money typed in a field under the regional settings: "1.234,50", "1234,5", "1234". A "." counts
// only as thousands grouping ("1.234" or "12.345.678,9"); any other "." makes the text not a
// number ("1500.50"), so a typed decimal point never multiplies the amount. nullopt when the text
// is not a number. Exact: no double on the way.
std::optional<Currency> lerValor(const QString& texto);

// A reason shown on its own (a write's refusal): its first letter in upper case.
inline QString comoFrase(QString motivo) {
    if (!motivo.isEmpty())
        motivo[0] = motivo[0].toUpper();
    return motivo;
}

// Password field: what is typed shows as "*".
void campoSenha(QLineEdit* campo);
// Switches a password field between showing "*" and showing the text.
void alternarSenha(QLineEdit* campo);
// Whatever is typed or pasted becomes lower case.
void campoMinusculo(QLineEdit* campo);
// Accepts digits only.
void campoDigitos(QLineEdit* campo);

// Puts `titulo` above `campo` in the grid cell (linha, coluna) and makes it the field's buddy
// (nomearCampo).
QLabel* rotular(QGridLayout* grade, int linha, int coluna, const QString& titulo, QWidget* campo,
                int colunas = 1);

// Makes the label name the field: its buddy, and the field's accessible name even when the field
// sits in another parent (beside its button, comBotao). Call once both are in their parents.
void nomearCampo(QLabel* rotulo, QWidget* campo);

// A grid showing every column of a wide list: each column keeps a readable width and the grid
// scrolls sideways.
void gradeLarga(QTableView* grade, int largura = 120);

// --- Building a registry window ------------------------------------------------------------------

// What a text field accepts.
enum class Letras { Livres, Maiusculas, Minusculas, Digitos };

// A line edit named `nome`; `maximo` > 0 limits its length; `inicio` is its text at start.
QLineEdit* novoCampo(QWidget* pai, const char* nome, int maximo = 0, Letras letras = Letras::Livres,
                     const QString& inicio = {});
// A line edit named `nome` of at most `maximo` characters that takes only what the regular
// expression `padrao` matches (none: any text).
QLineEdit* campoComPadrao(QWidget* pai, const char* nome, int maximo, const char* padrao = nullptr);
// A row of a form: the label `rotulo` (a child of `pai`, as the field) as the field's buddy, so
// that it names the field, and the field.
void linhaRotulada(QFormLayout* form, QWidget* pai, const QString& rotulo, QWidget* campo);
// A date field that allows no date.
DateEdit* novaData(QWidget* pai, const char* nome);
// A button that Enter in a field does not press (only Enter or Space on the button itself).
QPushButton* novoBotao(QWidget* pai, const char* nome, const QString& texto);
// The page control ("PageControl1") that fills the edit panel.
QTabWidget* paginasDoPainel(QWidget* painel);
// A field with its button beside it, as one cell; focusing the cell focuses the field.
QWidget* comBotao(QWidget* pai, QWidget* campo, QWidget* botao);
// Tab (and Enter) go through the controls in this order.
void ordemTab(const QList<QWidget*>& ordem);
// The window's body: the edit panel on top, the list below it, the buttons at the bottom right.
void montarCadastro(QDialog* janela, QWidget* painel, QTableView* grade,
                    const QList<QPushButton*>& botoes);
