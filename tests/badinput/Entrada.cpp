#include "badinput/Entrada.h"

#include "support/TestDatabase.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QRegularExpression>
#include <QtTest>

namespace entrada {

QList<Texto> textosLivres() {
    return {
        {"aspas e barras", QStringLiteral("D'AGUA \"X\" \\ \\'")},
        {"injecao", QStringLiteral("'; DROP TABLE x; --")},
        {"emoji", QStringLiteral("BANANA 🍌")},
        {"10000 letras", QString(10000, QLatin1Char('A'))},
        // An emoji where the field's limit falls: never half of it.
        {"emoji no limite", QString(99, QLatin1Char('B')) + QStringLiteral("🍌🍌")},
    };
}

QList<Texto> textosComControle() {
    return {
        {"tabulacao", QStringLiteral("A\tB")},
        {"SOH", QStringLiteral("A\x01" "B")},
        {"escape", QStringLiteral("A\x1b" "B")},
        {"quebra de linha", QStringLiteral("A\nB")},
    };
}

void colar(QLineEdit* campo, const QString& texto) {
    campo->setFocus();
    campo->selectAll();
    QTest::keyClick(campo, Qt::Key_Delete);
    QApplication::clipboard()->setText(texto);
    QTest::keyClick(campo, Qt::Key_V, Qt::ControlModifier);
}

QString lerTexto(const QString& sql) {
    return TestDatabase::instance().adminValue(sql).toString();
}

QString assinatura(const QString& tabela, const QString& chave) {
    const QString colunas = lerTexto(
        QStringLiteral("SELECT GROUP_CONCAT(CONCAT('IFNULL(`', COLUMN_NAME, '`, ''<null>'')') "
                       "ORDER BY ORDINAL_POSITION SEPARATOR ',') FROM information_schema.COLUMNS "
                       "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = '%1'")
            .arg(tabela));
    return lerTexto(QStringLiteral("SELECT MD5(GROUP_CONCAT(MD5(CONCAT_WS('|', %1)) ORDER BY `%2` "
                                   "SEPARATOR '')) FROM `%3`")
                        .arg(colunas, chave, tabela));
}

QString mensagensEmIngles(const ScriptedDialogs& dlg) {
    static const QRegularExpression ingles(
        QStringLiteral("data too long|incorrect|out of range|truncat|duplicate|syntax|error|"
                       "cannot|column|value for|invalid|warning|exception"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList achadas;
    for (const auto& m : dlg.messages())
        if (ingles.match(m.text).hasMatch())
            achadas << m.text;
    return achadas.join(QLatin1Char('\n'));
}

} // namespace entrada
