#include "controllers/EnviadorNFCe.h"

#include "controllers/CertificadoEstacao.h"
#include "controllers/ContingenciaNFCe.h"
#include "controllers/RelogioFiscal.h"
#include "controllers/TransmissaoNFCe.h"
#include "data/Autenticacao.h"
#include "data/Call.h"
#include "data/DataModule.h"
#include "fiscal/ChaveAcesso.h"
#include "fiscal/ClienteSefaz.h"
#include "fiscal/EnderecosSefaz.h"
#include "models/U_NFCeModel.h"

#include <QCoreApplication>
#include <QHostInfo>
#include <QTimer>

#include <atomic>
#include <optional>


// Lives in the sender's thread; owns its connection, certificate and timer.
class EnvioTrabalho : public QObject {
    Q_OBJECT
public:
    explicit EnvioTrabalho(QString remetente) : m_remetente(std::move(remetente)) {}

    // Stops and reconfigurations arrive as queued calls, and a request to the state waits in a
    // local event loop that delivers them: during a round they are only noted (m_ativo false, the
    // settings kept) and take effect once the round has returned, so nothing the round uses (its
    // connection, certificate, client) is destroyed under it. A request in flight then completes
    // or is abandoned (the thread's quit ends its wait) and its note's claim lapses.
    void configurar(const EnviadorNFCe::Configuracao& c) {
        if (m_emRodada) {
            m_ativo = false;
            m_depois = c;
            return;
        }
        if (!m_timer) {
            m_timer = new QTimer(this);
            m_timer->setSingleShot(true);
            connect(m_timer, &QTimer::timeout, this, &EnvioTrabalho::rodada);
        }
        m_cfg = c;
        m_conn.reset();
        m_signatario.reset();
        m_espera = std::max(1, c.intervalo);
        m_ativo = true;
        m_timer->start(0);
    }

    void parar() {
        m_ativo = false;
        m_depois.reset();
        if (m_timer)
            m_timer->stop();
        if (m_emRodada)
            return; // released when the round returns
        m_conn.reset();
        m_signatario.reset();
    }

    void rodada();

signals:
    void terminou(int pendentes, qint64 idadeSegundos, int rejeitadas, bool respondeu);

private:
    void rodadaEmCurso();

    void conectar() {
        if (m_conn)
            return;
        auto c = std::make_unique<Connection>(m_cfg.conexao);
        c->open();
        // The session's user logs in on this connection too, with the session's token (the
        // current one: a change of the user's own password issues a new one).
        if (!retomarNaConexao(*c, tokenSessao(), m_cfg.empresa, m_cfg.cnpj))
            throw DbError(QStringLiteral("O login não foi aceito."));
        m_conn = std::move(c);
    }

    // This thread's own: the workstation's signer, or the certificate read here.
    nfce::Signatario& signatario() {
        if (!m_signatario)
            m_signatario = novoSignatario(m_cfg.config);
        return *m_signatario;
    }

    // Notes the round sends at most before it yields (the next one follows at once).
    static constexpr int kPorRodada = 50;

    EnviadorNFCe::Configuracao m_cfg;
    QString m_remetente;
    std::unique_ptr<Connection> m_conn;
    std::unique_ptr<nfce::Signatario> m_signatario;
    QTimer* m_timer = nullptr;
    int m_espera = 30;
    bool m_ativo = false;
    bool m_emRodada = false;
    std::optional<EnviadorNFCe::Configuracao> m_depois; // settings that arrived during a round
};

void EnvioTrabalho::rodada() {
    if (!m_ativo || m_emRodada)
        return;
    m_emRodada = true;
    rodadaEmCurso();
    m_emRodada = false;
    if (m_depois) {
        const EnviadorNFCe::Configuracao c = *m_depois;
        m_depois.reset();
        configurar(c);
    } else if (!m_ativo) {
        parar();
    }
}

void EnvioTrabalho::rodadaEmCurso() {
    bool respondeu = false, trabalho = false, maisTrabalho = false;
    TNFCeModel::Resumo resumo;
    try {
        conectar();
        TNFCeModel m;
        m.CodEmpresa = m_cfg.empresa;
        m.CodCnpj = m_cfg.cnpj;
        m.Conexao = m_conn.get();
        // Keeps the server's clock learnt, for the notes issued while the server is away.
        RelogioFiscal::agoraUtc({m.CodEmpresa, m.CodCnpj, m.Conexao});
        if (m.ResumoPendentes(&resumo)) {
            trabalho = resumo.pendentes > 0 || resumo.semResposta > 0 || resumo.substituir > 0 ||
                       ContingenciaNFCe::ativa();
        }
        if (trabalho) {
            const int limite = std::max(1, m_cfg.config.fiscal.tempoLimite);
            const nfce::Enderecos urls = nfce::enderecos(resumo.uf, resumo.ambiente, m_cfg.config);
            nfce::ClienteSefaz cliente(signatario(), limite);
            const nfce::RespostaSefaz st = cliente.statusServico(
                urls.statusServico, nfce::codigoUF(resumo.uf), resumo.ambiente);
            respondeu = st.respondeu && st.cStat == 107;
            if (st.respondeu)
                RelogioFiscal::conferirSefaz(st.relogioSefaz, {m.CodEmpresa, m.CodCnpj, m.Conexao});
            if (respondeu) {
                // A claim outlasts one send and one look-up, each bounded by the time-out.
                const int reivindicacao = 2 * limite + 5;
                int enviadas = 0;
                TNFCeModel::Pendente p;
                while (m_ativo && m.ProximaPendente(m_remetente, reivindicacao, &p)) {
                    const TransmissaoNFCe::Resultado r =
                        TransmissaoNFCe::enviar(m, cliente, urls, p, m_remetente);
                    // A note held back or settled lets the queue move on; only a missing
                    // answer or a pause ends the round.
                    if (r.desfecho == TransmissaoNFCe::Desfecho::SemResposta) {
                        respondeu = false;
                        break;
                    }
                    if (++enviadas >= kPorRodada) {
                        maisTrabalho = true;
                        break;
                    }
                    p = {};
                }
                // The till issues online again only once the status answered in time and no
                // send of the round went without an answer: a status answer alone says nothing
                // of a slow authoriser (each online sale would wait the time-out and make another
                // pair of notes).
                if (respondeu)
                    ContingenciaNFCe::sair();
                // Normal notes the state authorised although their sales went offline: cancelled
                // by substitution once the contingency note is authorised.
                TNFCeModel::Substituir sub;
                while (respondeu && m_ativo && !maisTrabalho &&
                       m.ProximaSubstituir(m_remetente, reivindicacao, &sub)) {
                    TransmissaoNFCe::substituir(m, cliente, urls, signatario(), sub, versaoPrograma(),
                                                m_cfg.config.fiscal.pastaEsquemas());
                    sub = {};
                }
                m.ResumoPendentes(&resumo);
            }
        }
    } catch (const std::exception&) {
        m_conn.reset(); // opened and logged in again next round; a claim held lapses
        respondeu = false;
        trabalho = true;
    }
    if (respondeu || !trabalho)
        m_espera = std::max(1, m_cfg.intervalo);
    const int proxima = maisTrabalho ? 0 : m_espera;
    if (!respondeu && trabalho)
        m_espera = std::min(m_espera * 2, std::max(m_cfg.intervalo, m_cfg.intervaloMaximo));
    emit terminou(resumo.pendentes,
                  resumo.maisAntiga.isValid() ? resumo.maisAntiga.secsTo(resumo.agora) : -1,
                  resumo.rejeitadas, respondeu);
    if (m_ativo && m_timer)
        m_timer->start(proxima * 1000);
}

namespace {

QString novoRemetente() {
    static std::atomic<int> instancias{0};
    return QStringLiteral("%1/%2/%3")
        .arg(QHostInfo::localHostName().left(40))
        .arg(QCoreApplication::applicationPid())
        .arg(++instancias);
}

} // namespace

EnviadorNFCe::EnviadorNFCe(QObject* parent) : QObject(parent), m_remetente(novoRemetente()) {
    m_trabalho = new EnvioTrabalho(m_remetente);
    m_thread.setObjectName(QStringLiteral("EnviadorNFCe"));
    m_trabalho->moveToThread(&m_thread);
    connect(m_trabalho, &EnvioTrabalho::terminou, this, &EnviadorNFCe::rodada);
    m_thread.start();
}

EnviadorNFCe::~EnviadorNFCe() {
    parar();
    m_thread.quit();
    m_thread.wait();
    delete m_trabalho;
}

EnviadorNFCe& EnviadorNFCe::daEstacao() {
    static EnviadorNFCe* unico = [] {
        auto* e = new EnviadorNFCe;
        // Stops with the application, before the connector's library is shut down: on quit, and
        // in any case when the application object goes (a program that never ran its loop).
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, e, [e] { e->parar(); });
        qAddPostRoutine([] {
            delete unico;
            unico = nullptr;
        });
        return e;
    }();
    return *unico;
}

EnviadorNFCe::Configuracao EnviadorNFCe::daSessao() {
    Configuracao c;
    c.conexao = DM->Conn.settings();
    c.empresa = DM->codEmpresa();
    c.cnpj = DM->cnpj();
    c.config = appConfig();
    c.intervalo = std::max(1, c.config.fiscal.intervaloEnvio);
    c.intervaloMaximo = std::max(c.intervalo, 600);
    return c;
}

void EnviadorNFCe::iniciar(const Configuracao& c) {
    QMetaObject::invokeMethod(
        m_trabalho, [t = m_trabalho, c] { t->configurar(c); }, Qt::QueuedConnection);
}

void EnviadorNFCe::parar() {
    if (!m_thread.isRunning())
        return;
    QMetaObject::invokeMethod(
        m_trabalho, [t = m_trabalho] { t->parar(); }, Qt::BlockingQueuedConnection);
}

#include "EnviadorNFCe.moc"
