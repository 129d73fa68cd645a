#pragma once

#include <QDialog>
#include <QString>

class CicloCadastro;
class DateEdit;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class TPictureBox;
class TProdutoModel;

// Program-wide state of the product registry, kept between openings.
namespace UProduto {
inline QString Modo;          // "", "Inserir", "Alterar"
inline QString CaminhoImagem; // picture path of the product shown or entered
inline bool tela = false;     // the product list loaded when the window was created
} // namespace UProduto

// Product registry: the company's products on four tabs, the final-cost sum, a picture per
// product (a path), and the packaging registry after a new product.
class TFrmProduto : public QDialog {
    Q_OBJECT
public:
    explicit TFrmProduto(QWidget* parent = nullptr);
    ~TFrmProduto() override;

    QWidget* PnCadastro = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QTableView* GridProduto = nullptr;
    QPushButton* btnNovo = nullptr;
    QPushButton* btnAlterar = nullptr;
    QPushButton* BtnSalvar = nullptr;
    QPushButton* btnImagem = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QComboBox* cmbSituacao = nullptr;
    TPictureBox* DBImage1 = nullptr;
    DateEdit* edtDataUltCompra = nullptr;
    DateEdit* edtDataCadastro = nullptr;

    // Any edit of the window by its objectName ("EdtNome", "edtCodFornec", "EdtCusto", ...).
    QLineEdit* edit(const QString& nome) const;

    CicloCadastro* ciclo() const { return m_ciclo; }

    // Handlers (also driven by tests).
    void InserirImagem();
    void CalcularCustoFinal();
    void PesquisarFornecedor();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* montarAbaDescricao();
    QWidget* montarAbaGerais();
    QWidget* montarAbaFiscais();
    QWidget* montarAbaCustos();
    QLineEdit* novoEdit(const QString& nome, int maximo = 0);
    void configurarCiclo();
    void mostrarProduto();
    void limparCampos();
    // The fiscal and cost fields into the model (UProdutoFiscal.cpp).
    void lerFiscaisECustos(TProdutoModel& m) const;
    int gravar(); // CicloCadastro::Resultado
    void aposGravar(const QString& modo);
    void conferirEmbalagens();
    bool codigoBalancaLivre(int produto);
    bool gravarCodigoBalanca(int produto);
    // IBS/CBS (UProdutoFiscal.cpp): the fields bound to the list, checked with the official table
    // before the save, stored after it.
    void ligarIbsCbs();
    bool conferirIbsCbs();
    void gravarIbsCbs(int produto);
    QString m_cstIbsCbs, m_classTrib; // as typed at the last save
    int m_codigoEditado = 0;    // key of the product of the last save (a new one's once known)
    qint64 m_codigoBalanca = 0; // as typed at the last save
    bool m_gravarCodigoBalanca = false;

    CicloCadastro* m_ciclo = nullptr;
};

// The window while it is open.
inline TFrmProduto* FrmProduto = nullptr;
