#include "kit/JanelaConsulta.h"

#include "data/ResultSet.h"
#include "platform/Campos.h"
#include "platform/EnterAsTab.h"
#include "platform/ErrorHandler.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

JanelaConsulta::JanelaConsulta(QWidget* parent, const char* nome, const QString& titulo)
    : QDialog(parent) {
    setObjectName(QLatin1String(nome));
    setWindowTitle(titulo);
    m_busca = new QGridLayout;
    BtnConfirmar = new QPushButton(QStringLiteral("Confirmar"), this);
    BtnConfirmar->setObjectName(QStringLiteral("BtnConfirmar"));
    BtnConfirmar->setAutoDefault(false);
    connect(BtnConfirmar, &QPushButton::clicked, this,
            [this] { runGuarded(this, [this] { Confirmar(); }); });
}

void JanelaConsulta::setFonte(ResultSet* lista, std::function<void()> carregar) {
    m_lista = lista;
    m_carregar = std::move(carregar);
    if (!m_grade)
        return;
    // A list already shown follows its new source.
    delete m_modelo;
    m_modelo = new ResultSetModel(lista, this);
    m_modelo->setColumns(m_colunas);
    m_modelo->bindView(m_grade);
}

QLineEdit* JanelaConsulta::campoBusca(const char* nome, const QString& rotulo,
                                      const QString& coluna, int maximo, bool maiusculas) {
    auto* campo = new QLineEdit(this);
    campo->setObjectName(QLatin1String(nome));
    if (maximo > 0)
        campo->setMaxLength(maximo);
    if (maiusculas)
        campoMaiusculo(campo);
    auto* l = new QLabel(rotulo, this); // same parent as the field: it names it
    l->setBuddy(campo);
    m_busca->addWidget(l, 0, m_colunaBusca);
    m_busca->addWidget(campo, 1, m_colunaBusca++);
    m_campos.append(campo);
    if (!coluna.isEmpty())
        ligar(campo, coluna);
    return campo;
}

QPushButton* JanelaConsulta::botaoBusca(const char* nome, const QString& texto) {
    auto* b = new QPushButton(texto, this);
    b->setObjectName(QLatin1String(nome));
    b->setAutoDefault(false);
    m_busca->addWidget(b, 1, m_colunaBusca++);
    return b;
}

void JanelaConsulta::ligar(QLineEdit* campo, const QString& coluna) {
    connect(campo, &QLineEdit::textChanged, this, [this, coluna](const QString& texto) {
        if (m_lista && m_lista->hasColumn(coluna))
            m_lista->locatePrefix(coluna, texto);
    });
}

QTableView* JanelaConsulta::grade(const char* nome, const QString& nomeAcessivel,
                                  const QList<ResultSetModel::ColumnSpec>& colunas) {
    m_grade = new QTableView(this);
    m_grade->setObjectName(QLatin1String(nome));
    m_grade->setAccessibleName(nomeAcessivel);
    gradeSomenteLeitura(m_grade);
    m_colunas = colunas;
    if (m_lista)
        setFonte(m_lista, m_carregar);
    return m_grade;
}

void JanelaConsulta::montar(int largura, int altura) {
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BtnConfirmar);
    auto* root = new QVBoxLayout(this);
    root->addLayout(m_busca);
    root->addWidget(m_grade, 1);
    root->addLayout(botoes);
    for (int c = 0; c < m_colunaBusca; ++c)
        m_busca->setColumnStretch(c, qobject_cast<QLineEdit*>(
                                         m_busca->itemAtPosition(1, c)->widget())
                                         ? 1
                                         : 0);
    resize(largura, altura);
    EnterAsTab::install(this);
    for (QLineEdit* campo : std::as_const(m_campos))
        ligarPesquisa(campo, m_grade, [this] { runGuarded(this, [this] { Confirmar(); }); });
}

void JanelaConsulta::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!m_carregado) {
        m_carregado = true;
        if (m_carregar)
            runGuarded(this, m_carregar);
    }
    if (!m_campos.isEmpty())
        m_campos.first()->setFocus();
}
