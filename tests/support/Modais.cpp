#include "support/Modais.h"

#include <QApplication>
#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QtTest>

QWidget* alvo(QWidget* janela) {
    QWidget* f = QApplication::focusWidget();
    return f && f->window() == janela ? f : janela;
}

void digitar(QWidget* janela, const QString& texto) {
    QTest::keyClicks(alvo(janela), texto);
    QTest::keyClick(alvo(janela), Qt::Key_Return);
}

void apertar(QAbstractButton* botao) { QTest::keyClick(botao, Qt::Key_Space); }

void digitarEm(QLineEdit* campo, const QString& texto) {
    campo->setFocus();
    campo->selectAll();
    QTest::keyClick(campo, Qt::Key_Delete);
    QTest::keyClicks(campo, texto);
}

namespace {
QList<const Modais*> g_vivos; // oldest first
} // namespace

Modais::Modais(QList<Passo> passos) : m_passos(std::move(passos)) {
    g_vivos.append(this);
    m_timer.setInterval(20);
    connect(&m_timer, &QTimer::timeout, this, &Modais::tick);
    m_timer.start();
}

Modais::~Modais() { g_vivos.removeOne(this); }

void Modais::tick() {
    if (g_vivos.last() != this)
        return;
    QWidget* m = QApplication::activeModalWidget();
    if (!m || !m->isVisible() || m_ocupado)
        return;
    if (!m->isActiveWindow() && !QTest::currentTestFailed())
        return; // activation arrives through the window system's queue
    if (QTest::currentTestFailed() || m_passos.isEmpty()) {
        if (!QTest::currentTestFailed())
            QTest::qFail(qPrintable(QStringLiteral("janela inesperada: %1").arg(m->objectName())),
                         __FILE__, __LINE__);
        fechar(m);
        return;
    }
    m_ocupado = true;
    QPointer<QWidget> janela = m;
    Passo p = m_passos.takeFirst();
    p(m);
    m_ocupado = false;
    if (janela && janela->isVisible()) {
        if (!QTest::currentTestFailed())
            QTest::qFail("o passo deixou a janela aberta", __FILE__, __LINE__);
        fechar(janela);
    }
}

void Modais::fechar(QWidget* m) {
    if (auto* d = qobject_cast<QDialog*>(m))
        d->done(QDialog::Rejected);
    else
        m->close();
}
