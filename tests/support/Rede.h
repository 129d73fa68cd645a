#pragma once

#include <QString>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

// This machine's first IPv4 address that is not loopback (empty when it has none): to the
// program, a server reached there is on another machine.
inline QString enderecoDaRede()
{
    ifaddrs* lista = nullptr;
    if (getifaddrs(&lista) != 0)
        return {};
    QString achado;
    for (ifaddrs* i = lista; i && achado.isEmpty(); i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET)
            continue;
        const auto* a = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
        if ((ntohl(a->sin_addr.s_addr) >> 24) == 127)
            continue;
        char texto[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &a->sin_addr, texto, sizeof texto);
        achado = QString::fromLatin1(texto);
    }
    freeifaddrs(lista);
    return achado;
}
