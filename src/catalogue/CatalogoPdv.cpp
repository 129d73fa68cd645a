#include "catalogue/CatalogoPdv.h"

#include "kit/Session.h"
#include "data/Call.h"
#include "data/DataModule.h"

#include <QCoreApplication>

#include <algorithm>
#include <numeric>

QString ListaPdv::chave(const QString& texto) {
    const QString nfd = texto.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(nfd.size());
    for (QChar c : nfd)
        if (c.category() != QChar::Mark_NonSpacing)
            out.append(c);
    return out.toUpper();
}

int ListaPdv::linhaDoPrefixo(const QString& texto) const {
    const QString k = chave(texto);
    const auto it = std::lower_bound(chaves.cbegin(), chaves.cend(), k);
    if (it == chaves.cend() || !it->startsWith(k))
        return -1;
    return int(it - chaves.cbegin());
}

std::shared_ptr<ListaPdv> ListaPdv::montar(ResultData dados, qint64 versao) {
    auto lista = std::make_shared<ListaPdv>();
    lista->versao = versao;
    int col = -1;
    for (int i = 0; i < dados.columns.size(); ++i)
        if (dados.columns[i].name.compare(QLatin1String("Descricao"), Qt::CaseInsensitive) == 0)
            col = i;
    const int n = int(dados.rows.size());
    QVector<QString> chaves(n);
    for (int r = 0; r < n; ++r)
        chaves[r] = col < 0 ? QString() : chave(dados.rows[r].value(col).toString());
    QVector<int> ordem(n);
    std::iota(ordem.begin(), ordem.end(), 0);
    // Stable: rows of one description keep the server's order (factor, packaging).
    std::stable_sort(ordem.begin(), ordem.end(),
                     [&chaves](int a, int b) { return chaves[a] < chaves[b]; });
    lista->dados.columns = std::move(dados.columns);
    lista->dados.rows.reserve(n);
    lista->chaves.reserve(n);
    for (int r : ordem) {
        lista->dados.rows.append(std::move(dados.rows[r]));
        lista->chaves.append(std::move(chaves[r]));
    }
    return lista;
}

namespace {

// The company's catalogue counter, read on this connection.
qint64 versaoDoCatalogo(Connection& c, int empresa, const QString& cnpj) {
    Call versao(c, QStringLiteral("call SP_VersaoCatalogo(:CodEmpresa,:CodCnpj)"));
    versao.setInt(QStringLiteral("CodEmpresa"), empresa).setString(QStringLiteral("CodCnpj"), cnpj);
    const ResultData v = versao.open();
    return v.rows.isEmpty() ? 0 : v.rows[0].value(0).toLongLong();
}

} // namespace

// Lives in the catalogue's thread; owns its connection.
class CatalogoTrabalho : public QObject {
    Q_OBJECT
public:
    struct Pedido {
        ConnectionSettings conexao;
        int empresa = 0;
        QString cnpj;
        QString usuario;
        QString token; // the session's (never the password)
        qint64 versaoAtual = -1;
        int geracao = 0;
    };

    void verificar(const Pedido& p) {
        try {
            const QString destino = p.conexao.describe() + u'/' + p.conexao.database + u'/' +
                                    p.conexao.user + u'/' + QString::number(p.empresa) + u'/' +
                                    p.usuario;
            if (!m_conn || m_destino != destino) {
                m_conn = std::make_unique<Connection>(p.conexao);
                m_conn->open();
                if (!retomarNaConexao(*m_conn, p.token, p.empresa, p.cnpj))
                    throw DbError(QStringLiteral("O login não foi aceito."));
                m_destino = destino;
            }
            const qint64 atual = versaoDoCatalogo(*m_conn, p.empresa, p.cnpj);
            if (atual == p.versaoAtual) {
                emit concluido(nullptr, p.geracao);
                return;
            }
            // The picker's own call, as the till made it before the list was kept.
            Call q(*m_conn, QStringLiteral("Call SP_ConsultarEmbPdv (:CodEmpresa,:CodCnpj)"));
            q.setInt(QStringLiteral("CodEmpresa"), p.empresa)
                .setString(QStringLiteral("CodCnpj"), p.cnpj);
            emit concluido(ListaPdv::montar(q.open(), atual), p.geracao);
        } catch (const std::exception& e) {
            m_conn.reset(); // opened and logged in again on the next check
            m_destino.clear();
            emit falha(QString::fromUtf8(e.what()), p.geracao);
        }
    }

    void fechar() {
        m_conn.reset();
        m_destino.clear();
    }

signals:
    void concluido(std::shared_ptr<const ListaPdv> lista, int geracao); // null: unchanged
    void falha(const QString& mensagem, int geracao);

private:
    std::unique_ptr<Connection> m_conn;
    QString m_destino; // server, database, account, company and user it is logged in as
};

CatalogoPdv& CatalogoPdv::instancia() {
    static CatalogoPdv* unico = [] {
        auto* c = new CatalogoPdv;
        // Ends with the application, before the connector's library is shut down: on quit, and
        // in any case when the application object goes (a program that never ran its loop), so
        // no read is still running on the worker while the process exits.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, c, [c] { c->esquecer(); });
        qAddPostRoutine([] { delete unico; unico = nullptr; });
        return c;
    }();
    return *unico;
}

CatalogoPdv::CatalogoPdv() : m_trabalho(new CatalogoTrabalho) {
    qRegisterMetaType<std::shared_ptr<const ListaPdv>>();
    m_thread.setObjectName(QStringLiteral("CatalogoPdv"));
    m_trabalho->moveToThread(&m_thread);
    connect(m_trabalho, &CatalogoTrabalho::concluido, this,
            [this](std::shared_ptr<const ListaPdv> lista, int geracao) {
                if (geracao != m_geracao)
                    return; // asked for before esquecer()
                m_ocupado = false;
                if (lista) {
                    m_lista = std::move(lista);
                    emit listaPronta();
                }
                if (m_pendente) {
                    m_pendente = false;
                    atualizar();
                }
            });
    connect(m_trabalho, &CatalogoTrabalho::falha, this, [this](const QString& m, int geracao) {
        if (geracao != m_geracao)
            return;
        m_ocupado = false;
        m_pendente = false;
        emit falhou(m);
    });
    m_thread.start();
}

CatalogoPdv::~CatalogoPdv() {
    ++m_geracao; // a read finishing now is dropped
    m_thread.quit();
    m_thread.wait();
    delete m_trabalho; // its connection closes here, after its thread ended
}

void CatalogoPdv::atualizar() {
    if (!DM)
        return;
    if (m_ocupado) {
        m_pendente = true; // checked again as soon as the running check ends
        return;
    }
    CatalogoTrabalho::Pedido p;
    p.conexao = DM->Conn.settings();
    p.empresa = DM->codEmpresa();
    p.cnpj = DM->cnpj();
    p.usuario = usuariologado;
    p.token = tokenSessao();
    p.versaoAtual = m_lista ? m_lista->versao : -1;
    p.geracao = m_geracao;
    m_ocupado = true;
    QMetaObject::invokeMethod(m_trabalho, [t = m_trabalho, p] { t->verificar(p); },
                              Qt::QueuedConnection);
}

bool CatalogoPdv::listaEstaAtual() const {
    if (!m_lista || !DM)
        return false;
    return versaoDoCatalogo(DM->Conn, DM->codEmpresa(), DM->cnpj()) == m_lista->versao;
}

void CatalogoPdv::esquecer() {
    ++m_geracao;
    m_lista.reset();
    m_pendente = false;
    QMetaObject::invokeMethod(m_trabalho, [t = m_trabalho] { t->fechar(); },
                              Qt::BlockingQueuedConnection);
    m_ocupado = false;
}

#include "CatalogoPdv.moc"
