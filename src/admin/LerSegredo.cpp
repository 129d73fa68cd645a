#include "admin/LerSegredo.h"

#include <openssl/crypto.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

QByteArray lerSegredo(const char* prompt)
{
    const bool tty = isatty(STDIN_FILENO);
    termios antigo{};
    if (tty) {
        std::fprintf(stderr, "%s", prompt);
        tcgetattr(STDIN_FILENO, &antigo);
        termios mudo = antigo;
        mudo.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &mudo);
    }
    std::string linha;
    std::getline(std::cin, linha);
    if (tty) {
        tcsetattr(STDIN_FILENO, TCSANOW, &antigo);
        std::fprintf(stderr, "\n");
    }
    if (!linha.empty() && linha.back() == '\r')
        linha.pop_back();
    QByteArray s(linha.data(), qsizetype(linha.size()));
    OPENSSL_cleanse(linha.data(), linha.size());
    return s;
}
