#pragma once

#include <QByteArray>

#include <cstddef>

// Bytes that must not leave the process: kept in pages of their own, locked in memory (never
// swapped) where the limit allows, left out of core dumps (MADV_DONTDUMP) and wiped when freed.
namespace nfce {

class Segredo {
public:
    explicit Segredo(const char* dados, std::size_t tamanho);
    explicit Segredo(const QByteArray& bytes) : Segredo(bytes.constData(), std::size_t(bytes.size())) {}
    ~Segredo();
    Segredo(const Segredo&) = delete;
    Segredo& operator=(const Segredo&) = delete;

    const char* dados() const { return m_dados; }
    std::size_t tamanho() const { return m_tamanho; }
    // A view of the bytes (no copy); valid while this object lives.
    QByteArray vista() const { return QByteArray::fromRawData(m_dados, qsizetype(m_tamanho)); }
    // Whether the pages are locked in memory (mlock may be refused by RLIMIT_MEMLOCK).
    bool travado() const { return m_travado; }
    // Whether the pages are excluded from core dumps.
    bool foraDoDump() const { return m_foraDoDump; }

private:
    char* m_dados = nullptr;
    std::size_t m_tamanho = 0;
    std::size_t m_paginas = 0; // bytes mapped
    bool m_travado = false;
    bool m_foraDoDump = false;
};

} // namespace nfce
