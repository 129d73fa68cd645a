#pragma once

#include <functional>

class QAbstractItemView;
class QLineEdit;
class QTableView;

// Whatever is typed or pasted into the field becomes upper case.
void campoMaiusculo(QLineEdit* campo);

// Keyboard for a picker: arrow and page keys in the search field walk the list, so the keyboard
// alone can pick; Enter or a double click on the list picks the current row.
void ligarPesquisa(QLineEdit* busca, QAbstractItemView* lista, std::function<void()> escolher);

// A read-only grid picked by whole rows, without row numbers; its columns share its width.
void gradeSomenteLeitura(QTableView* grade);
