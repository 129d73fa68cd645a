#include "platform/Campos.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QTableView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QValidator>

namespace {

class Maiusculas : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

class Pesquisa : public QObject {
public:
    Pesquisa(QLineEdit* busca, QAbstractItemView* lista, std::function<void()> escolher)
        : QObject(busca), m_busca(busca), m_lista(lista), m_escolher(std::move(escolher))
    {
        busca->installEventFilter(this);
        lista->installEventFilter(this);
        connect(lista, &QAbstractItemView::doubleClicked, this, [this] { m_escolher(); });
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        const int tecla = static_cast<QKeyEvent*>(e)->key();
        if (o == m_busca && (tecla == Qt::Key_Up || tecla == Qt::Key_Down ||
                             tecla == Qt::Key_PageUp || tecla == Qt::Key_PageDown)) {
            QApplication::sendEvent(m_lista, e);
            return true;
        }
        if (o == m_lista && (tecla == Qt::Key_Return || tecla == Qt::Key_Enter)) {
            m_escolher();
            return true;
        }
        return false;
    }

private:
    QLineEdit* m_busca;
    QAbstractItemView* m_lista;
    std::function<void()> m_escolher;
};

} // namespace

void campoMaiusculo(QLineEdit* campo)
{
    campo->setValidator(new Maiusculas(campo));
}

void ligarPesquisa(QLineEdit* busca, QAbstractItemView* lista, std::function<void()> escolher)
{
    new Pesquisa(busca, lista, std::move(escolher));
}

void gradeSomenteLeitura(QTableView* grade)
{
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->verticalHeader()->hide();
    grade->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
}
