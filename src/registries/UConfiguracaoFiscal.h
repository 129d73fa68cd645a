#pragma once

#include <QDialog>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TPainelRespTec;

// "Configuração Fiscal" (manager): the company's NFC-e data on the server (UF, municipality,
// neighbourhood, CEP, IE, regime, environment, CSC id and CSC, issuing on or off, the technical
// responsible with the CSRT) and this
// workstation's A1 certificate with its expiry. The stored CSC is never shown: an empty field
// keeps it.
class TFrmConfiguracaoFiscal : public QDialog {
    Q_OBJECT
public:
    explicit TFrmConfiguracaoFiscal(QWidget* parent = nullptr);

    QComboBox* CmbUF = nullptr;
    QLineEdit* EdtMunicipio = nullptr;  // IBGE code
    QLineEdit* EdtCidade = nullptr;
    QLineEdit* EdtBairro = nullptr;
    QLineEdit* EdtCep = nullptr;
    QLineEdit* EdtIE = nullptr;
    QComboBox* CmbCRT = nullptr;
    QComboBox* CmbAmbiente = nullptr;
    QLineEdit* EdtCscId = nullptr;
    QLineEdit* EdtCsc = nullptr;
    QCheckBox* ChkAtivo = nullptr;
    QLabel* LblCertificado = nullptr;
    TPainelRespTec* PnRespTec = nullptr; // the technical responsible (infRespTec)
    QPushButton* BtnSalvar = nullptr;
    QPushButton* BtnFechar = nullptr;

    void Carregar();
    bool Salvar();
};

inline TFrmConfiguracaoFiscal* FrmConfiguracaoFiscal = nullptr;

// The certificate of this workstation as the fiscal window and the login show it: holder and
// expiry, or why it cannot be read; empty when none is configured.
QString situacaoCertificado();
// Days until the workstation's certificate expires (negative: expired); none when there is no
// certificate to read.
std::optional<int> diasParaVencerCertificado();
