#include "fiscal/ArquivoZip.h"

#include <QSaveFile>

#include <stdexcept>
#include <zlib.h>

namespace nfce {

namespace {

void u16(QByteArray& b, quint32 v) {
    b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}

void u32(QByteArray& b, quint32 v) {
    u16(b, v & 0xFFFF);
    u16(b, v >> 16);
}

// Raw deflate (no zlib header), as the zip format stores it.
QByteArray deflateBruto(const QByteArray& dados) {
    z_stream z{};
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("zlib");
    QByteArray saida(int(deflateBound(&z, uLong(dados.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.constData()));
    z.avail_in = uInt(dados.size());
    z.next_out = reinterpret_cast<Bytef*>(saida.data());
    z.avail_out = uInt(saida.size());
    const int r = deflate(&z, Z_FINISH);
    const auto escrito = z.total_out;
    deflateEnd(&z);
    if (r != Z_STREAM_END)
        throw std::runtime_error("zlib");
    saida.resize(qsizetype(escrito));
    return saida;
}

} // namespace

void ArquivoZip::adicionar(const QString& nome, const QByteArray& conteudo,
                           const QDateTime& momento) {
    Entrada e;
    e.nome = nome.toUtf8();
    e.tamanho = quint32(conteudo.size());
    e.crc = quint32(
        crc32(0L, reinterpret_cast<const Bytef*>(conteudo.constData()), uInt(conteudo.size())));
    e.comprimido = deflateBruto(conteudo);
    if (e.comprimido.size() >= conteudo.size()) { // not worth it: stored as it is
        e.comprimido = conteudo;
        e.metodo = 0;
    }
    const QDate d = momento.date();
    const QTime t = momento.time();
    e.data = quint16(((std::max(d.year(), 1980) - 1980) << 9) | (d.month() << 5) | d.day());
    e.hora = quint16((t.hour() << 11) | (t.minute() << 5) | (t.second() / 2));
    m_entradas.append(std::move(e));
}

bool ArquivoZip::gravar(const QString& caminho, QString* erro) const {
    if (m_entradas.size() > 0xFFFF) {
        *erro = QStringLiteral("Arquivos demais para um .zip.");
        return false;
    }
    QByteArray corpo, central;
    for (const Entrada& e : m_entradas) {
        const quint32 deslocamento = quint32(corpo.size());
        auto cabecalho = [&](QByteArray& b) {
            u16(b, 20);     // version needed: 2.0
            u16(b, 0x0800); // names in UTF-8
            u16(b, e.metodo);
            u16(b, e.hora);
            u16(b, e.data);
            u32(b, e.crc);
            u32(b, quint32(e.comprimido.size()));
            u32(b, e.tamanho);
            u16(b, quint32(e.nome.size()));
            u16(b, 0); // no extra field
        };
        u32(corpo, 0x04034b50);
        cabecalho(corpo);
        corpo += e.nome;
        corpo += e.comprimido;

        u32(central, 0x02014b50);
        u16(central, 0x0314); // made by: Unix, 2.0
        cabecalho(central);
        u16(central, 0);              // comment
        u16(central, 0);              // disk
        u16(central, 0);              // internal attributes
        u32(central, 0100644u << 16); // regular file, rw-r--r--
        u32(central, deslocamento);
        central += e.nome;
    }
    QByteArray fim;
    u32(fim, 0x06054b50);
    u16(fim, 0);
    u16(fim, 0);
    u16(fim, quint32(m_entradas.size()));
    u16(fim, quint32(m_entradas.size()));
    u32(fim, quint32(central.size()));
    u32(fim, quint32(corpo.size()));
    u16(fim, 0);
    if (qint64(corpo.size()) + central.size() > 0xFFFFFFFFLL) {
        *erro = QStringLiteral("Arquivo .zip grande demais.");
        return false;
    }
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(corpo) != corpo.size() ||
        f.write(central) != central.size() || f.write(fim) != fim.size() || !f.commit()) {
        *erro = QStringLiteral("Não foi possível gravar %1: %2").arg(caminho, f.errorString());
        return false;
    }
    return true;
}

} // namespace nfce
