#pragma once

#include <QGroupBox>

class QLineEdit;

// The technical responsible's fields of "Configuração Fiscal" (infRespTec of every note): CNPJ,
// contact, e-mail, phone, CSRT id and CSRT. The stored CSRT is never shown: an empty field keeps
// it, an id of 0 (or empty) takes it away.
class TPainelRespTec : public QGroupBox {
    Q_OBJECT
public:
    explicit TPainelRespTec(QWidget* parent = nullptr);

    QLineEdit* EdtRespCnpj = nullptr;
    QLineEdit* EdtRespContato = nullptr;
    QLineEdit* EdtRespEmail = nullptr;
    QLineEdit* EdtRespFone = nullptr;
    QLineEdit* EdtCsrtId = nullptr;
    QLineEdit* EdtCsrt = nullptr;

    void Carregar();
    // Stores the fields when any is filled; false, with the reason shown over `dono`, when the
    // server refused them.
    bool Salvar(QWidget* dono);
};
