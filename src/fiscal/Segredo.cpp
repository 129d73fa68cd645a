#include "fiscal/Segredo.h"

#include <openssl/crypto.h>

#include <cstring>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace nfce {

Segredo::Segredo(const char* dados, std::size_t tamanho) : m_tamanho(tamanho) {
    const std::size_t pagina = std::size_t(::sysconf(_SC_PAGESIZE));
    m_paginas = ((tamanho ? tamanho : 1) + pagina - 1) / pagina * pagina;
    void* p = ::mmap(nullptr, m_paginas, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    m_dados = static_cast<char*>(p);
    m_foraDoDump = ::madvise(p, m_paginas, MADV_DONTDUMP) == 0;
    m_travado = ::mlock(p, m_paginas) == 0;
    if (tamanho)
        std::memcpy(m_dados, dados, tamanho);
}

Segredo::~Segredo() {
    OPENSSL_cleanse(m_dados, m_paginas);
    if (m_travado)
        ::munlock(m_dados, m_paginas);
    ::munmap(m_dados, m_paginas);
}

} // namespace nfce
