#include "platform/PosPrinter.h"

#include "platform/AppConfig.h"
#include "platform/QrCode.h"

#include <QFileInfo>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <optional>
#include <mutex>
#include <thread>
#include <utility>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using Clock = std::chrono::steady_clock;

PrinterError::PrinterError(const QString& message) : std::runtime_error(message.toStdString()) {}

namespace {

constexpr char ESC = 0x1B;
constexpr char GS = 0x1D;
constexpr char LF = 0x0A;
constexpr int MaxTimeoutSeconds = 120;

QString sysError(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

int remainingMs(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? int(left.count()) : 0;
}

// Writing to a FIFO or device whose reader went away raises SIGPIPE, which would end the program.
// Block it for this thread around the write and swallow one that the write itself raised.
class SigpipeGuard {
public:
    SigpipeGuard() {
        sigemptyset(&m_set);
        sigaddset(&m_set, SIGPIPE);
        sigset_t pending;
        sigemptyset(&pending);
        sigpending(&pending);
        m_wasPending = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &m_set, &m_old);
    }
    ~SigpipeGuard() {
        if (m_raised && !m_wasPending) {
            const timespec zero{};
            while (sigtimedwait(&m_set, nullptr, &zero) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }
    void raised() { m_raised = true; }

private:
    sigset_t m_set;
    sigset_t m_old;
    bool m_wasPending = false;
    bool m_raised = false;
};

enum class TagKind { None, Control, Rule, Style };

struct Tag {
    const char* text;
    TagKind kind;
};

constexpr Tag kTags[] = {
    {"</zera>", TagKind::Control},
    {"</ce>", TagKind::Control},
    {"</ad>", TagKind::Control},
    {"</ae>", TagKind::Control},
    {"</corte_total>", TagKind::Control},
    {"</corte_parcial>", TagKind::Control},
    {"</linha_simples>", TagKind::Rule},
    {"</linha_dupla>", TagKind::Rule},
    {"<n>", TagKind::Style},
    {"</n>", TagKind::Style},
    {"<c>", TagKind::Style},
    {"</c>", TagKind::Style},
    {"<e>", TagKind::Style},
    {"</e>", TagKind::Style},
};

const Tag* findTag(QStringView candidate) {
    for (const Tag& t : kTags)
        if (candidate.compare(QLatin1String(t.text), Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// "<qrcode>TEXT</qrcode>" alone on a line (blanks around it allowed): TEXT.
std::optional<QString> qrCodeText(QStringView line) {
    static const QLatin1String open("<qrcode>");
    static const QLatin1String close("</qrcode>");
    const QStringView t = line.trimmed();
    if (t.size() < open.size() + close.size() || !t.startsWith(open, Qt::CaseInsensitive) ||
        !t.endsWith(close, Qt::CaseInsensitive))
        return std::nullopt;
    const QStringView text = t.sliced(open.size(), t.size() - open.size() - close.size());
    if (text.contains(open, Qt::CaseInsensitive) || text.contains(close, Qt::CaseInsensitive))
        return std::nullopt;
    return text.toString();
}

// GS ( k for the QR symbol (cn 49): pL pH cn fn and the parameters.
QByteArray qrFunction(char fn, const QByteArray& params) {
    const int len = int(params.size()) + 2;
    QByteArray b;
    b.append(GS).append('(').append('k');
    b.append(char(len & 0xFF)).append(char((len >> 8) & 0xFF));
    b.append(char(49)).append(fn).append(params);
    return b;
}

constexpr int QrQuietModules = 4;
constexpr int QrAutoMaxDots = 280; // 35 mm at 8 dots/mm

// Resolves host:port within the deadline. getaddrinfo has no time-out of its own, so a name is
// looked up on a helper thread that is abandoned (and cleans up after itself) when time runs out.
struct AddrInfoDeleter {
    void operator()(addrinfo* a) const {
        if (a)
            freeaddrinfo(a);
    }
};
using AddrList = std::unique_ptr<addrinfo, AddrInfoDeleter>;

AddrList resolve(const QByteArray& host, const QByteArray& service, Clock::time_point deadline,
                 const QString& port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* res = nullptr;
    if (getaddrinfo(host.constData(), service.constData(), &hints, &res) == 0)
        return AddrList(res);

    struct Lookup {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        bool abandoned = false;
        int rc = 0;
        addrinfo* res = nullptr;
    };
    auto st = std::make_shared<Lookup>();
    std::thread([st, host, service] {
        addrinfo h{};
        h.ai_family = AF_UNSPEC;
        h.ai_socktype = SOCK_STREAM;
        h.ai_flags = AI_NUMERICSERV;
        addrinfo* r = nullptr;
        const int rc = getaddrinfo(host.constData(), service.constData(), &h, &r);
        std::lock_guard lock(st->m);
        if (st->abandoned) {
            if (r)
                freeaddrinfo(r);
            return;
        }
        st->rc = rc;
        st->res = r;
        st->done = true;
        st->cv.notify_all();
    }).detach();

    std::unique_lock lock(st->m);
    if (!st->cv.wait_until(lock, deadline, [&] { return st->done; })) {
        st->abandoned = true;
        throw PrinterError(
            QStringLiteral("Tempo esgotado ao procurar o endereço da impressora %1.").arg(port));
    }
    if (st->rc != 0 || !st->res)
        throw PrinterError(QStringLiteral("Endereço da impressora não encontrado: %1 (%2).")
                               .arg(port, QString::fromLocal8Bit(gai_strerror(st->rc))));
    return AddrList(st->res);
}

} // namespace

PosPrinter::~PosPrinter() {
    deactivate();
}

PosPrinter::PosPrinter(PosPrinter&& other) noexcept {
    *this = std::move(other);
}

PosPrinter& PosPrinter::operator=(PosPrinter&& other) noexcept {
    if (this != &other) {
        deactivate();
        m_model = other.m_model;
        m_port = std::move(other.m_port);
        m_codePage = other.m_codePage;
        m_codePageError = std::move(other.m_codePageError);
        m_columns = other.m_columns;
        m_lineSpacing = other.m_lineSpacing;
        m_linesBetweenReceipts = other.m_linesBetweenReceipts;
        m_bufferLines = other.m_bufferLines;
        m_timeoutSeconds = other.m_timeoutSeconds;
        m_drawerEnabled = other.m_drawerEnabled;
        m_drawerPin = other.m_drawerPin;
        m_drawerOnMs = other.m_drawerOnMs;
        m_drawerOffMs = other.m_drawerOffMs;
        m_qrNative = other.m_qrNative;
        m_qrModuleSize = other.m_qrModuleSize;
        m_fd = std::exchange(other.m_fd, -1);
        m_isSocket = other.m_isSocket;
        m_prefixPending = other.m_prefixPending;
        m_lines = std::move(other.m_lines);
    }
    return *this;
}

PosPrinter PosPrinter::fromConfig(const AppConfig& config) {
    PosPrinter p;
    p.setPort(config.impressora.porta);
    if (const auto page = codepage::fromName(config.impressora.paginaCodigo))
        p.setCodePage(*page);
    else
        p.m_codePageError = QStringLiteral("Página de código da impressora desconhecida: \"%1\" "
                                           "(use CP850, CP437, CP860, CP858 ou CP1252).")
                                .arg(config.impressora.paginaCodigo);
    p.setTimeoutSeconds(config.impressora.tempoLimite);
    p.setDrawerEnabled(config.impressora.gaveta);
    p.setDrawerPin(config.impressora.gavetaPino);
    p.setDrawerOnMs(config.impressora.gavetaLigado);
    p.setDrawerOffMs(config.impressora.gavetaDesligado);
    p.setQrNative(config.impressora.qrNativo);
    return p;
}

// ---------------------------------------------------------------------------------------------
// Markup -> ESC/POS

QByteArray PosPrinter::initSequence() const {
    QByteArray b;
    b.append(ESC).append('t').append(char(codepage::escPosNumber(m_codePage)));
    if (m_lineSpacing > 0)
        b.append(ESC).append('3').append(char(qBound(0, m_lineSpacing, 255)));
    return b;
}

QByteArray PosPrinter::encode(const QStringList& lines) const {
    QByteArray out;
    char align = 0; // ESC a in force, restored after a QR code
    for (const QString& full : lines) {
        if (const auto qr = qrCodeText(full)) { // the text may hold line breaks
            out.append(encodeQr(*qr, align));
            continue;
        }
        const QStringList parts = full.split(QLatin1Char('\n'));
        for (const QString& line : parts) {
            if (const auto qr = qrCodeText(line)) {
                out.append(encodeQr(*qr, align));
                continue;
            }
            bool content = false; // something on the line prints or styles text
            bool control = false; // a command tag that prints nothing
            QString text;
            auto flushText = [&] {
                if (!text.isEmpty()) {
                    out.append(codepage::encode(text, m_codePage));
                    content = true;
                    text.clear();
                }
            };
            for (qsizetype i = 0; i < line.size();) {
                if (line.at(i) == u'<') {
                    const qsizetype close = line.indexOf(u'>', i + 1);
                    const Tag* tag =
                        close > i ? findTag(QStringView(line).sliced(i, close - i + 1)) : nullptr;
                    if (tag) {
                        flushText();
                        const QByteArray name = QByteArray(tag->text);
                        if (name == "</zera>") {
                            out.append(ESC).append('@').append(initSequence());
                            align = 0;
                        } else if (name == "</ce>" || name == "</ad>" || name == "</ae>") {
                            const char n = name == "</ce>" ? 1 : name == "</ad>" ? 2 : 0;
                            out.append(ESC).append('a').append(n);
                            align = n;
                        } else if (name == "</corte_total>" || name == "</corte_parcial>") {
                            if (content) { // a cut acts at the start of a line: end this one
                                out.append(LF);
                                content = false;
                            }
                            out.append(GS)
                                .append('V')
                                .append(char(name == "</corte_total>" ? 65 : 66))
                                .append('\0');
                        } else if (name == "</linha_simples>") {
                            out.append(QByteArray(m_columns, '-'));
                        } else if (name == "</linha_dupla>") {
                            out.append(QByteArray(m_columns, '='));
                        } else if (name == "<n>" || name == "</n>") {
                            out.append(ESC).append('E').append(char(name == "<n>" ? 1 : 0));
                        } else if (name == "<c>" || name == "</c>") {
                            out.append(ESC).append('M').append(char(name == "<c>" ? 1 : 0));
                        } else if (name == "<e>" || name == "</e>") {
                            out.append(GS).append('!').append(char(name == "<e>" ? 0x10 : 0x00));
                        }
                        if (tag->kind == TagKind::Control)
                            control = true;
                        else
                            content = true;
                        i = close + 1;
                        continue;
                    }
                }
                text.append(line.at(i));
                ++i;
            }
            // Trailing blanks print nothing, but past the paper's width they would wrap onto a
            // line of their own (the 40 + 10 column totals are 50 wide on 48-column paper).
            while (!text.isEmpty() && text.back() == u' ')
                text.chop(1);
            flushText();
            if (content || !control)
                out.append(LF);
        }
    }
    return out;
}

QByteArray PosPrinter::encodeQr(const QString& text, char alignAfter) const {
    const QByteArray data = text.toUtf8();
    if (data.isEmpty())
        return {};
    const QrCode code = QrCode::encode(data, QrCode::Level::M);
    if (code.isEmpty())
        throw PrinterError(
            QStringLiteral("Texto longo demais para um QR code (%1 bytes).").arg(data.size()));
    const int paperDots = qMax(8, m_columns * 12); // font A is 12 dots wide
    int module = m_qrModuleSize > 0 ? qMin(m_qrModuleSize, 16)
                                    : qBound(1, QrAutoMaxDots / code.size(), 16);

    QByteArray b;
    if (m_qrNative) {
        b.append(ESC).append('a').append(char(1));
        b.append(qrFunction(65, QByteArray::fromHex("3200")));    // model 2
        b.append(qrFunction(67, QByteArray(1, char(module))));  // module size
        b.append(qrFunction(69, QByteArray(1, char(49))));      // error correction M
        b.append(qrFunction(80, QByteArray(1, '0') + data));    // store
        b.append(qrFunction(81, QByteArray(1, '0')));           // print
        b.append(ESC).append('a').append(alignAfter);
        return b;
    }

    // Raster: the symbol centred on a paper-wide image, so no alignment command is needed.
    while (module > 1 && (code.size() + 2 * QrQuietModules) * module > paperDots)
        --module;
    const int side = code.size() * module;
    const int quiet = QrQuietModules * module;
    const int widthBytes = (paperDots + 7) / 8;
    const int height = side + 2 * quiet;
    const int left = (widthBytes * 8 - side) / 2;
    QByteArray image(qsizetype(widthBytes) * height, '\0');
    for (int y = 0; y < side; ++y) {
        char* row = image.data() + qsizetype(y + quiet) * widthBytes;
        for (int x = 0; x < side; ++x)
            if (code.dark(x / module, y / module)) {
                const int px = left + x;
                row[px / 8] = char(uchar(row[px / 8]) | (0x80 >> (px % 8)));
            }
    }
    b.append(GS).append('v').append('0').append('\0');
    b.append(char(widthBytes & 0xFF)).append(char(widthBytes >> 8));
    b.append(char(height & 0xFF)).append(char(height >> 8));
    b.append(image);
    return b;
}

// ---------------------------------------------------------------------------------------------
// Sequence

void PosPrinter::buffer(const QStringList& lines) {
    for (const QString& l : lines) {
        m_lines.append(l);
        if (m_bufferLines > 0 && m_lines.size() > m_bufferLines)
            sendBuffer();
    }
}

void PosPrinter::buffer(const QString& line) {
    buffer(QStringList{line});
}

void PosPrinter::sendBuffer() {
    if (!isActive())
        throw PrinterError(QStringLiteral("A impressora não está ativa."));
    QByteArray bytes = encode(m_lines);
    m_lines.clear();
    writeAll(bytes);
}

void PosPrinter::cutPaper(bool partial) {
    if (!isActive())
        throw PrinterError(QStringLiteral("A impressora não está ativa."));
    QByteArray bytes = encode(m_lines);
    m_lines.clear();
    bytes.append(QByteArray(qMax(0, m_linesBetweenReceipts), LF));
    bytes.append(GS).append('V').append(char(partial ? 66 : 65)).append('\0');
    writeAll(bytes);
}

QByteArray PosPrinter::encodeDrawerPulse() const {
    if (!m_drawerEnabled)
        return {};
    auto units = [](int ms) { return char(qBound(1, ms / 2, 255)); };
    QByteArray b;
    b.append(ESC).append('p').append(char(m_drawerPin == 5 ? 1 : 0));
    b.append(units(m_drawerOnMs)).append(units(m_drawerOffMs));
    return b;
}

void PosPrinter::openDrawer() {
    const QByteArray pulse = encodeDrawerPulse();
    if (pulse.isEmpty())
        return;
    if (isActive()) {
        writeAll(pulse);
        return;
    }
    activate();
    m_prefixPending = false; // a pulse alone prints no text
    try {
        writeAll(pulse);
    } catch (...) {
        deactivate();
        throw;
    }
    deactivate();
}

void PosPrinter::printDocument(const QStringList& lines, bool openDrawerFirst) {
    activate();
    try {
        if (openDrawerFirst)
            openDrawer();
        buffer(lines);
        cutPaper(false);
    } catch (...) {
        deactivate();
        throw;
    }
    deactivate();
}

void PosPrinter::activate() {
    if (isActive())
        return;
    if (!m_codePageError.isEmpty())
        throw PrinterError(m_codePageError);
    const QString port = m_port.trimmed();
    if (port.isEmpty())
        throw PrinterError(QStringLiteral("A porta da impressora não está configurada."));
    if (port.startsWith(QLatin1String("tcp:"), Qt::CaseInsensitive))
        openTcp(port.mid(4));
    else if (port.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        openDevice(port.mid(5), true);
    else if (port.compare(QLatin1String("USB"), Qt::CaseInsensitive) == 0)
        openDevice(QStringLiteral("/dev/usb/lp0"), false);
    else
        openDevice(port, false);
    m_prefixPending = true;
}

void PosPrinter::deactivate() noexcept {
    m_lines.clear();
    if (m_fd < 0)
        return;
    if (m_isSocket) {
        // Unread bytes from the printer (status replies) would turn the close into a reset that
        // can discard the tail of the document still queued.
        char sink[256];
        while (::recv(m_fd, sink, sizeof sink, MSG_DONTWAIT) > 0) {
        }
        ::shutdown(m_fd, SHUT_WR);
    }
    ::close(m_fd);
    m_fd = -1;
    m_isSocket = false;
}

// ---------------------------------------------------------------------------------------------
// Ports

void PosPrinter::openDevice(const QString& path, bool appendFile) {
    if (path.isEmpty())
        throw PrinterError(QStringLiteral("A porta da impressora não está configurada."));
    int flags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    if (appendFile)
        flags |= O_CREAT | O_APPEND;
    const QByteArray native = QFileInfo(path).filePath().toLocal8Bit();
    int fd;
    do {
        fd = ::open(native.constData(), flags, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int err = errno;
        if (appendFile)
            throw PrinterError(
                QStringLiteral("Não foi possível abrir o arquivo da impressora %1 (%2).")
                    .arg(path, sysError(err)));
        switch (err) {
        case ENOENT:
        case ENXIO:
        case ENODEV:
            throw PrinterError(
                QStringLiteral("Impressora não encontrada na porta %1. Verifique se está ligada e "
                               "conectada.")
                    .arg(path));
        case EACCES:
        case EPERM:
            throw PrinterError(
                QStringLiteral("Sem permissão para usar a impressora na porta %1.").arg(path));
        case EBUSY:
            throw PrinterError(
                QStringLiteral("A impressora na porta %1 está em uso por outro programa.")
                    .arg(path));
        default:
            throw PrinterError(
                QStringLiteral("Não foi possível abrir a impressora na porta %1 (%2).")
                    .arg(path, sysError(err)));
        }
    }
    m_fd = fd;
    m_isSocket = false;
}

void PosPrinter::openTcp(const QString& hostPort) {
    const QString port = QStringLiteral("tcp:") + hostPort;
    QString host;
    QString service;
    if (hostPort.startsWith(u'[')) {
        const qsizetype end = hostPort.indexOf(u']');
        if (end > 0 && hostPort.mid(end + 1).startsWith(u':')) {
            host = hostPort.mid(1, end - 1);
            service = hostPort.mid(end + 2);
        }
    } else if (const qsizetype colon = hostPort.lastIndexOf(u':'); colon > 0) {
        host = hostPort.left(colon);
        service = hostPort.mid(colon + 1);
    }
    bool ok = false;
    const int portNumber = service.toInt(&ok);
    if (host.isEmpty() || !ok || portNumber < 1 || portNumber > 65535)
        throw PrinterError(
            QStringLiteral("Porta da impressora inválida: %1 (use tcp:ENDERECO:PORTA).").arg(port));

    const int timeout = qBound(1, m_timeoutSeconds > 0 ? m_timeoutSeconds : DefaultTimeoutSeconds,
                               MaxTimeoutSeconds);
    const auto deadline = Clock::now() + std::chrono::seconds(timeout);
    const AddrList addrs = resolve(host.toUtf8(), QByteArray::number(portNumber), deadline, port);

    int lastErr = ETIMEDOUT;
    for (addrinfo* a = addrs.get(); a; a = a->ai_next) {
        const int fd =
            ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            lastErr = errno;
            continue;
        }
        int rc = ::connect(fd, a->ai_addr, a->ai_addrlen);
        if (rc < 0 && errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            do {
                rc = ::poll(&p, 1, remainingMs(deadline));
            } while (rc < 0 && errno == EINTR);
            if (rc == 0) {
                ::close(fd);
                lastErr = ETIMEDOUT;
                break; // time is up for every address
            }
            int soErr = 0;
            socklen_t len = sizeof soErr;
            if (rc < 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soErr, &len) < 0)
                soErr = errno;
            rc = soErr == 0 ? 0 : -1;
            errno = soErr;
        }
        if (rc == 0) {
            m_fd = fd;
            m_isSocket = true;
            return;
        }
        lastErr = errno;
        ::close(fd);
        if (remainingMs(deadline) == 0)
            break;
    }
    if (lastErr == ETIMEDOUT)
        throw PrinterError(
            QStringLiteral("A impressora em %1 não respondeu em %2 s.").arg(port).arg(timeout));
    if (lastErr == ECONNREFUSED)
        throw PrinterError(QStringLiteral("A impressora em %1 recusou a conexão.").arg(port));
    throw PrinterError(QStringLiteral("Não foi possível conectar à impressora em %1 (%2).")
                           .arg(port, sysError(lastErr)));
}

void PosPrinter::writeAll(const QByteArray& document) {
    QByteArray bytes = document;
    if (m_prefixPending) {
        bytes.prepend(initSequence());
        m_prefixPending = false;
    }
    const int timeout = qBound(1, m_timeoutSeconds > 0 ? m_timeoutSeconds : DefaultTimeoutSeconds,
                               MaxTimeoutSeconds);
    const QString port = m_port;

    auto lost = [&](int err) {
        if (err == ENOSPC)
            return PrinterError(
                QStringLiteral("A impressora na porta %1 está sem papel.").arg(port));
        if (err == EPIPE || err == ECONNRESET || err == ENODEV || err == EIO || err == 0)
            return PrinterError(
                QStringLiteral("A conexão com a impressora na porta %1 foi perdida.").arg(port));
        return PrinterError(QStringLiteral("Erro ao enviar dados à impressora na porta %1 (%2).")
                                .arg(port, sysError(err)));
    };
    // Waits until the port takes bytes again, at most the time-out.
    auto waitWritable = [&] {
        const auto deadline = Clock::now() + std::chrono::seconds(timeout);
        pollfd p{m_fd, POLLOUT, 0};
        int rc;
        do {
            p.revents = 0;
            rc = ::poll(&p, 1, remainingMs(deadline));
        } while (rc < 0 && errno == EINTR);
        if (rc == 0)
            throw PrinterError(
                QStringLiteral("A impressora na porta %1 não recebeu os dados em %2 s "
                               "(desligada, sem papel ou ocupada).")
                    .arg(port)
                    .arg(timeout));
        if (rc < 0)
            throw lost(errno);
        if (!(p.revents & POLLOUT)) {
            int soErr = 0;
            socklen_t len = sizeof soErr;
            if (m_isSocket)
                ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &soErr, &len);
            throw lost(soErr);
        }
    };

    struct stat st {};
    const bool regular = ::fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode);

    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        ssize_t n;
        int err = 0;
        if (m_isSocket) {
            n = ::send(m_fd, data, size_t(left), MSG_NOSIGNAL);
            err = errno;
        } else {
            SigpipeGuard guard;
            n = ::write(m_fd, data, size_t(left));
            err = errno;
            if (n < 0 && err == EPIPE)
                guard.raised();
        }
        if (n > 0) {
            data += n;
            left -= n;
            continue;
        }
        if (n < 0 && err == EINTR)
            continue;
        if (n == 0 || err == EAGAIN || err == EWOULDBLOCK) {
            waitWritable();
            continue;
        }
        throw lost(err);
    }
    // A USB printer reports writable only once its last transfer completed; closing earlier
    // would cancel it.
    if (!m_isSocket && !regular)
        waitWritable();
}
