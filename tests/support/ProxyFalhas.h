#pragma once

#include <QByteArray>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A relay on loopback between the program and a MariaDB server, for fault tests. It reads the
// program's commands (a text query, or the execution of a prepared statement, known by the text
// it was prepared from) and, when one matches the armed cut, breaks that connection at the
// chosen moment:
//   AntesDoServidor  the command never reaches the server;
//   SemResposta      the server runs it and answers, and the answer is never delivered.
// At the cut the test's action runs on the relay's thread (kill the server, restart it) before
// the program's side is closed, so the program sees its connection lost. Plain protocol only
// (no TLS, no compression). Every other connection is relayed untouched.
class ProxyFalhas {
public:
    enum class Corte { AntesDoServidor, SemResposta };

    explicit ProxyFalhas(int portaServidor);
    ~ProxyFalhas();
    ProxyFalhas(const ProxyFalhas&) = delete;
    ProxyFalhas& operator=(const ProxyFalhas&) = delete;

    int porta() const { return m_porta; }

    // One cut, at the next command whose text contains `trecho` (case ignored).
    void armar(const QByteArray& trecho, Corte corte, std::function<void()> acao);
    void desarmar();
    bool disparado() const { return m_disparado; }

private:
    struct Ligacao;
    void laco();
    void aceitar();
    bool doCliente(Ligacao& l);  // false: close the pair
    bool doServidor(Ligacao& l); // false: close the pair
    bool confere(const QByteArray& texto, Corte* corte);
    void disparar();

    int m_portaServidor;
    int m_porta = 0;
    int m_escuta = -1;
    int m_acorda[2] = {-1, -1};
    std::atomic<bool> m_parar{false};
    std::atomic<bool> m_disparado{false};
    std::mutex m_mutex; // guards the armed cut
    bool m_armado = false;
    QByteArray m_trecho;
    Corte m_corte = Corte::AntesDoServidor;
    std::function<void()> m_acao;
    std::vector<Ligacao*> m_ligacoes; // the relay thread's own
    std::thread m_thread;
};
