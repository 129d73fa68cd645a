#pragma once

// What the bad-input tests share: the nasty texts, typing as a paste does, reading back what the
// server holds, and telling a driver's English message from ours.
#include "platform/ScriptedDialogs.h"

#include <QString>
#include <QStringList>

class QLineEdit;

namespace entrada {

// The texts every text field must store exactly (or, when longer than the field, as far as the
// field lets the user type), with a readable row name each.
struct Texto {
    const char* nome;
    QString valor;
};
QList<Texto> textosLivres();
// Texts with a control character (tab, SOH, escape, line feed): refused, nothing stored.
QList<Texto> textosComControle();

// Puts `texto` into the field as a paste does: the field's length limit and validator apply,
// nothing is checked on the way.
void colar(QLineEdit* campo, const QString& texto);

// MD5 of every row of `tabela` (all columns, ordered by `chave`): equal before and after means
// nothing was stored.
QString assinatura(const QString& tabela, const QString& chave);
// One value read with the admin account.
QString lerTexto(const QString& sql);

// The messages that carry a driver's or server's English text instead of ours, one a line
// (empty when there is none).
QString mensagensEmIngles(const ScriptedDialogs& dlg);

} // namespace entrada
