#include "support/ProxyFalhas.h"

#include <QHash>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr unsigned char kComQuery = 0x03;
constexpr unsigned char kComStmtPrepare = 0x16;
constexpr unsigned char kComStmtExecute = 0x17;

int tcpLocal()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

sockaddr_in loopback(int porta)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(quint16(porta));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

bool enviarTudo(int fd, const char* p, qsizetype n)
{
    while (n > 0) {
        const ssize_t k = ::send(fd, p, size_t(n), MSG_NOSIGNAL);
        if (k < 0 && errno == EINTR)
            continue;
        if (k <= 0)
            return false;
        p += k;
        n -= k;
    }
    return true;
}

// Appends what the socket has to `buffer`; false on end of stream or error.
bool receber(int fd, QByteArray& buffer)
{
    char bloco[16384];
    const ssize_t k = ::recv(fd, bloco, sizeof bloco, 0);
    if (k < 0 && (errno == EINTR || errno == EAGAIN))
        return true;
    if (k <= 0)
        return false;
    buffer.append(bloco, k);
    return true;
}

// Length of the first whole packet in `b` (header included), or 0 when it is not all there.
qsizetype pacoteInteiro(const QByteArray& b)
{
    if (b.size() < 4)
        return 0;
    const qsizetype n = quint8(b[0]) | (quint8(b[1]) << 8) | (quint8(b[2]) << 16);
    return b.size() >= n + 4 ? n + 4 : 0;
}

} // namespace

struct ProxyFalhas::Ligacao {
    int cliente = -1;
    int servidor = -1;
    QByteArray doCliente;  // bytes of the client not yet framed
    QByteArray doServidor; // bytes of the server not yet framed
    QByteArray preparando; // text of the COM_STMT_PREPARE awaiting its answer
    QHash<quint32, QByteArray> preparados; // statement id -> text
    bool cortarNaResposta = false;

    ~Ligacao()
    {
        if (cliente >= 0)
            ::close(cliente);
        if (servidor >= 0)
            ::close(servidor);
    }
};

ProxyFalhas::ProxyFalhas(int portaServidor) : m_portaServidor(portaServidor)
{
    m_escuta = tcpLocal();
    const int on = 1;
    ::setsockopt(m_escuta, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a = loopback(0);
    if (::bind(m_escuta, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_escuta, 16) != 0)
        throw std::runtime_error("ProxyFalhas: cannot listen on loopback");
    socklen_t len = sizeof a;
    ::getsockname(m_escuta, reinterpret_cast<sockaddr*>(&a), &len);
    m_porta = ntohs(a.sin_port);
    if (::pipe2(m_acorda, O_CLOEXEC) != 0)
        throw std::runtime_error("ProxyFalhas: no pipe");
    m_thread = std::thread([this] { laco(); });
}

ProxyFalhas::~ProxyFalhas()
{
    m_parar = true;
    const char c = 0;
    [[maybe_unused]] const ssize_t w = ::write(m_acorda[1], &c, 1);
    m_thread.join();
    ::close(m_escuta);
    ::close(m_acorda[0]);
    ::close(m_acorda[1]);
}

void ProxyFalhas::armar(const QByteArray& trecho, Corte corte, std::function<void()> acao)
{
    std::lock_guard<std::mutex> g(m_mutex);
    m_armado = true;
    m_disparado = false;
    m_trecho = trecho.toLower();
    m_corte = corte;
    m_acao = std::move(acao);
}

void ProxyFalhas::desarmar()
{
    std::lock_guard<std::mutex> g(m_mutex);
    m_armado = false;
}

bool ProxyFalhas::confere(const QByteArray& texto, Corte* corte)
{
    std::lock_guard<std::mutex> g(m_mutex);
    if (!m_armado || !texto.toLower().contains(m_trecho))
        return false;
    m_armado = false; // one cut per arming
    *corte = m_corte;
    return true;
}

void ProxyFalhas::disparar()
{
    std::function<void()> acao;
    {
        std::lock_guard<std::mutex> g(m_mutex);
        acao = m_acao;
    }
    if (acao)
        acao();
    m_disparado = true;
}

void ProxyFalhas::aceitar()
{
    const int c = ::accept4(m_escuta, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0)
        return;
    const int s = tcpLocal();
    sockaddr_in a = loopback(m_portaServidor);
    if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(s);
        ::close(c); // the server is down: the program sees the connection refused at once
        return;
    }
    const int on = 1;
    ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    auto* l = new Ligacao;
    l->cliente = c;
    l->servidor = s;
    m_ligacoes.push_back(l);
}

// Frames the client's bytes into packets, looks at each command, and relays it or cuts.
bool ProxyFalhas::doCliente(Ligacao& l)
{
    if (!receber(l.cliente, l.doCliente))
        return false;
    while (const qsizetype n = pacoteInteiro(l.doCliente)) {
        const QByteArray pacote = l.doCliente.left(n);
        l.doCliente.remove(0, n);
        const bool comando = quint8(pacote[3]) == 0 && pacote.size() > 4;
        QByteArray texto;
        if (comando) {
            const unsigned char tipo = quint8(pacote[4]);
            if (tipo == kComQuery)
                texto = pacote.mid(5);
            else if (tipo == kComStmtPrepare)
                l.preparando = pacote.mid(5);
            else if (tipo == kComStmtExecute && pacote.size() >= 9) {
                const quint32 id = quint8(pacote[5]) | (quint8(pacote[6]) << 8)
                                   | (quint8(pacote[7]) << 16) | (quint32(quint8(pacote[8])) << 24);
                texto = l.preparados.value(id);
            }
        }
        Corte corte = Corte::AntesDoServidor;
        if (!texto.isEmpty() && confere(texto, &corte)) {
            if (corte == Corte::AntesDoServidor) {
                disparar();
                return false;
            }
            l.cortarNaResposta = true;
        }
        if (!enviarTudo(l.servidor, pacote.constData(), pacote.size()))
            return false;
    }
    return true;
}

// Relays the server's bytes; notes the id a prepared statement got; cuts instead of delivering
// the answer to the command that matched.
bool ProxyFalhas::doServidor(Ligacao& l)
{
    if (!receber(l.servidor, l.doServidor))
        return false;
    if (l.cortarNaResposta) {
        disparar();
        return false;
    }
    while (const qsizetype n = pacoteInteiro(l.doServidor)) {
        if (!l.preparando.isEmpty() && n >= 9) {
            if (quint8(l.doServidor[4]) == 0) {
                const quint32 id = quint8(l.doServidor[5]) | (quint8(l.doServidor[6]) << 8)
                                   | (quint8(l.doServidor[7]) << 16)
                                   | (quint32(quint8(l.doServidor[8])) << 24);
                l.preparados.insert(id, l.preparando);
            }
            l.preparando.clear();
        }
        if (!enviarTudo(l.cliente, l.doServidor.constData(), n))
            return false;
        l.doServidor.remove(0, n);
    }
    return true;
}

void ProxyFalhas::laco()
{
    while (!m_parar) {
        std::vector<pollfd> fds;
        fds.push_back({m_acorda[0], POLLIN, 0});
        fds.push_back({m_escuta, POLLIN, 0});
        for (Ligacao* l : m_ligacoes) {
            fds.push_back({l->cliente, POLLIN, 0});
            fds.push_back({l->servidor, POLLIN, 0});
        }
        if (::poll(fds.data(), nfds_t(fds.size()), 200) <= 0)
            continue;
        const size_t polled = m_ligacoes.size();
        if (fds[1].revents & POLLIN)
            aceitar();
        std::vector<Ligacao*> vivas;
        for (size_t i = 0; i < polled; ++i) {
            Ligacao* l = m_ligacoes[i];
            const short rc = fds[2 + 2 * i].revents;
            const short rs = fds[3 + 2 * i].revents;
            bool ok = true;
            if (rc & (POLLIN | POLLHUP | POLLERR))
                ok = doCliente(*l);
            if (ok && (rs & (POLLIN | POLLHUP | POLLERR)))
                ok = doServidor(*l);
            if (ok)
                vivas.push_back(l);
            else
                delete l;
        }
        // A connection accepted during this round is polled from the next one.
        for (size_t i = polled; i < m_ligacoes.size(); ++i)
            vivas.push_back(m_ligacoes[i]);
        m_ligacoes.swap(vivas);
    }
    for (Ligacao* l : m_ligacoes)
        delete l;
    m_ligacoes.clear();
}
