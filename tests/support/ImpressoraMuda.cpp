#include "support/ImpressoraMuda.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

ImpressoraMuda::ImpressoraMuda() {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0)
        return;
    m_fds << listener;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener, 0) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        return;
    // Two connections never accepted fill the queue of a backlog of 0.
    for (int i = 0; i < 2; ++i) {
        const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (filler < 0)
            return;
        m_fds << filler;
        ::connect(filler, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    }
    m_porta = QStringLiteral("tcp:127.0.0.1:%1").arg(ntohs(addr.sin_port));
}

ImpressoraMuda::~ImpressoraMuda() {
    for (int fd : m_fds)
        ::close(fd);
}
