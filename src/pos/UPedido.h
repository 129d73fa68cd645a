#pragma once

#include "data/ResultSet.h"

#include <QDialog>
#include <QPointer>

class ConnectivityWatchdog;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimeEdit;
class QTimer;
class ResultSetModel;

// The till ("TELA - PDV"): starts a sale, rings up items by barcode, cancels items or the sale
// under a supervisor's authorisation, takes payment, prints the receipt, withdraws cash, checks
// prices. Driven by function keys, seen before the focused control sees them. The sale state
// lives in namespace Venda (pos/EstadoVenda.h).
class TFrmPedido : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPedido(QWidget* parent = nullptr);
    ~TFrmPedido() override;

    // Status bar; its text is the till's state: "Caixa Livre" or "Venda em Andamento".
    QLabel* PnPesquisar = nullptr;
    QLabel* lblNomeCaixa = nullptr;
    QTimeEdit* JvTimeEdit1 = nullptr;
    QLabel* ImgOnline = nullptr;
    QLabel* ImgOffline = nullptr;
    QLabel* lblConecta = nullptr;

    QFrame* PnCadastro = nullptr;
    QLineEdit* EdtCodigo = nullptr;
    QLineEdit* EdtVendedor = nullptr;
    QLineEdit* EdtDataPedido = nullptr;
    QLineEdit* EdtCodBarras = nullptr;
    QPushButton* BtnInserirItem = nullptr; // hidden
    QTableView* JvDBGrid1 = nullptr;       // DM->CdsItemPedido
    ResultSetModel* GridModel = nullptr;
    QLabel* DBImage1 = nullptr; // picture of the last product
    QFrame* PnTotal = nullptr;
    QLineEdit* EdtTotalPedido = nullptr; // "Total Venda"

    QPushButton* BtnIncluir = nullptr;       // " F2 - Nova Venda"
    QPushButton* btnDeletar = nullptr;       // "F3 - Cancelar Venda"
    QPushButton* BtnDeletarItem = nullptr;   // "F4 - Excluir Item"
    QPushButton* BtnSangria = nullptr;       // "F5 - Sangria"
    QPushButton* BtnConsultaPreco = nullptr; // "F6 - Consulta Preço"
    QPushButton* BtnGaveta = nullptr;        // "F8 - Abrir Gaveta"
    QPushButton* BtnReimprimir = nullptr;    // "F9 - Reimprimir Cupom"
    QPushButton* BtnMultiplicador = nullptr; // "F12 - Multiplicador"
    QPushButton* BtnPagamento = nullptr;     // "F7 - Pagamento"
    QPushButton* BtnFinalizar = nullptr;     // "F10 - Finalizar"

    QTimer* Timer1 = nullptr; // clock, 1000 ms
    QTimer* Timer2 = nullptr; // connectivity probe, 5000 ms
    // The probe (own connection, own thread); tests may point it elsewhere.
    ConnectivityWatchdog* Vigia = nullptr;

    // The control that had the focus when the payment window opened.
    QPointer<QWidget> FLastFocusedControl;

    // True while the indicator shows the server reachable (ImgOnline shown).
    bool Online() const;

    // Operations other windows and the keys use.
    void Limpar();
    bool CapaPedido(); // false (after saying so) when the sale could not be created
    void Cupom();      // with the drawer pulse when cash was taken; throws on a printer error
    bool Permissao();  // permission step after the supervisor window
    void RestoreFocus();

    // Key actions (each also runs from its button).
    void BtnIncluirClick();       // F2
    void btnDeletarClick();       // F3
    void BtnDeletarItemClick();   // F4
    void BtnSangriaClick();       // F5
    void BtnConsultaPrecoClick(); // F6
    void BtnPagamentoClick();     // F7
    void BtnGavetaClick();        // F8: opens the cash drawer under a supervisor's consent
    void BtnReimprimirClick();    // F9: the register's last receipt again ("SEGUNDA VIA")
    void BtnFinalizarClick();     // F10
    void BtnMultiplicadorClick(); // F12
    void BtnInserirItemClick();   // leaving the barcode field

    // Runs the action of a function key as the key preview does; false for other keys.
    bool TratarTecla(int key);

    void reject() override; // Esc and the system's close command do not close the till
    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    bool event(QEvent* e) override;

private:
    void retomarTeclado();
    void leituraRegistrada(); // the barcode field's text is being rung up
    void mostrarConexao(bool conectado);
    bool carregarOperador();
    void restaurarOperador();
    bool autorizarSupervisor();
    bool cancelamentoAutorizado();
    void estadoLivre();
    void focarCodBarras();
    void darFocoJanela();
    void semConexao();
    bool vendaEmAndamento(); // says "A venda está em Andamento." when the register is not free
    void mostrarTotal();
    void carregarImagem(const QString& caminho);
    void guardado(void (TFrmPedido::*acao)());
    bool conferirVenda();
    bool vendaEncerradaFora(); // a failed write: the sale settled elsewhere frees the till
    void liberarCaixa();

    ResultData m_operador;     // the operator's own record, put back after a supervisor check
    bool m_podeFechar = false; // set by F10 on a free register
    bool m_registrando = false;
    bool m_conferir = false; // a ring-up's outcome is unknown: read the sale back first
};

inline TFrmPedido* FrmPedido = nullptr;
