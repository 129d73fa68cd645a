#include "fiscal/ProtocoloAssinador.h"

#include <QCborValue>

#include <cerrno>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace nfce::protocolo {

namespace {

bool enviarTudo(int fd, const char* p, size_t n, QString* erro) {
    while (n > 0) {
        const ssize_t k = ::send(fd, p, n, MSG_NOSIGNAL);
        if (k < 0 && errno == EINTR)
            continue;
        if (k <= 0) {
            *erro = QStringLiteral("Falha ao escrever no assinador.");
            return false;
        }
        p += k;
        n -= size_t(k);
    }
    return true;
}

bool receberTudo(int fd, char* p, size_t n, QString* erro) {
    while (n > 0) {
        const ssize_t k = ::recv(fd, p, n, 0);
        if (k < 0 && errno == EINTR)
            continue;
        if (k == 0) {
            *erro = QStringLiteral("O assinador fechou a conexão.");
            return false;
        }
        if (k < 0) {
            *erro = errno == EAGAIN || errno == EWOULDBLOCK
                        ? QStringLiteral("O assinador não respondeu a tempo.")
                        : QStringLiteral("Falha ao ler do assinador.");
            return false;
        }
        p += k;
        n -= size_t(k);
    }
    return true;
}

} // namespace

bool escrever(int fd, const QCborMap& mensagem, QString* erro) {
    const QByteArray corpo = mensagem.toCborValue().toCbor();
    if (quint64(corpo.size()) > kMaximo) {
        *erro = QStringLiteral("Mensagem grande demais para o assinador.");
        return false;
    }
    const quint32 n = quint32(corpo.size());
    const unsigned char cab[4] = {uchar(n >> 24), uchar(n >> 16), uchar(n >> 8), uchar(n)};
    return enviarTudo(fd, reinterpret_cast<const char*>(cab), 4, erro) &&
           enviarTudo(fd, corpo.constData(), size_t(corpo.size()), erro);
}

bool ler(int fd, QCborMap* mensagem, QString* erro) {
    unsigned char cab[4];
    if (!receberTudo(fd, reinterpret_cast<char*>(cab), 4, erro))
        return false;
    const quint32 n = quint32(cab[0]) << 24 | quint32(cab[1]) << 16 | quint32(cab[2]) << 8 | cab[3];
    if (n > kMaximo) {
        *erro = QStringLiteral("Mensagem grande demais.");
        return false;
    }
    QByteArray corpo(qsizetype(n), Qt::Uninitialized);
    if (!receberTudo(fd, corpo.data(), n, erro))
        return false;
    QCborParserError falha;
    const QCborValue v = QCborValue::fromCbor(corpo, &falha);
    if (falha.error != QCborError::NoError || !v.isMap()) {
        *erro = QStringLiteral("Mensagem ilegível.");
        return false;
    }
    *mensagem = v.toMap();
    return true;
}

QByteArray quadro(const QCborMap& mensagem) {
    const QByteArray corpo = mensagem.toCborValue().toCbor();
    const quint32 n = quint32(corpo.size());
    QByteArray q;
    q.reserve(corpo.size() + 4);
    q.append(char(n >> 24)).append(char(n >> 16)).append(char(n >> 8)).append(char(n));
    return q + corpo;
}

bool extrair(QByteArray& buffer, QCborMap* mensagem, QString* erro) {
    if (buffer.size() < 4)
        return false;
    const auto* b = reinterpret_cast<const unsigned char*>(buffer.constData());
    const quint32 n = quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | b[3];
    if (n > kMaximo) {
        *erro = QStringLiteral("Mensagem grande demais.");
        return false;
    }
    if (quint64(buffer.size()) < quint64(n) + 4)
        return false;
    QCborParserError falha;
    const QCborValue v = QCborValue::fromCbor(buffer.mid(4, qsizetype(n)), &falha);
    buffer.remove(0, qsizetype(n) + 4);
    if (falha.error != QCborError::NoError || !v.isMap()) {
        *erro = QStringLiteral("Mensagem ilegível.");
        return false;
    }
    *mensagem = v.toMap();
    return true;
}

void limitarEspera(int fd, int segundos) {
    timeval t{};
    t.tv_sec = segundos;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &t, sizeof t);
}

} // namespace nfce::protocolo
