#pragma once

// What the product window's units share: captions, the labelled-grid layout, fields set to "0".

#include "kit/CamposCadastro.h"

#include <QLineEdit>
#include <QList>
#include <QString>
#include <QWidget>

#include <utility>

class QGridLayout;

namespace produto {
inline const QString kAtivo = QStringLiteral("ATIVO");
inline const QString kInativo = QStringLiteral("INATIVO");

// Edits a tab lays out as labelled fields, four to a row: objectName and caption.
struct Rotulo {
    const char* nome;
    const char* titulo;
};

// Lays out labelled fields in a grid, `porLinha` to a row, each caption above its field.
void grade(QGridLayout* g, const QList<std::pair<QString, QWidget*>>& campos, int porLinha = 4);

// "Novo" and a new window set these to "0".
inline const char* const kZeros[] = {"EdtCusto",   "EdtMargem",    "edtMaximo",    "edtMinimo",
                                     "edtICMSCST", "EdtFrete",     "edtSeguro",    "edtOutraDespesa",
                                     "edtipi",     "edtDespExtra", "edtCustoFinal"};

// The money fields are checked before a save (CicloCadastro::conferir): only an empty field reads 0.
inline Currency moeda(const QLineEdit* e) {
    return lerValor(e->text()).value_or(Currency{});
}
} // namespace produto
