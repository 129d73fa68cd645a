#pragma once

#include "kit/CicloCadastro.h"

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;
class QTableView;

namespace UCadCaixa {
inline QString Modo; // "", "Inserir", "Alterar"
} // namespace UCadCaixa

// The register registry: each register of the company with its name and location.
class TFrmCaixa : public QDialog {
    Q_OBJECT
public:
    explicit TFrmCaixa(QWidget* parent = nullptr);
    ~TFrmCaixa() override;

    QWidget* PnCadastro = nullptr;
    QLineEdit* EdtCodigo = nullptr;
    QLineEdit* EdtNome = nullptr;
    QLineEdit* edtLozalizacao = nullptr;
    QLineEdit* EdtPesquisar = nullptr;
    QPushButton* btnNovo = nullptr;
    QPushButton* btnAlterar = nullptr;
    QPushButton* BtnSalvar = nullptr;
    QPushButton* BtnExcluir = nullptr;
    QTableView* GridCaixa = nullptr;

    CicloCadastro* ciclo() const { return m_ciclo; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    int gravar(); // CicloCadastro::Resultado
    CicloCadastro::Exclusao excluir();

    CicloCadastro* m_ciclo = nullptr;
    bool m_mostrada = false;
};

inline TFrmCaixa* FrmCaixa = nullptr;
