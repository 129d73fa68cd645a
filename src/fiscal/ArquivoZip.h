#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVector>

// A small .zip writer (deflate over zlib, UTF-8 names, no ZIP64: up to 65535 entries and 4 GiB)
// for the accountant's files. The archive is written to a temporary file and renamed, so a
// failure leaves no half archive behind.
namespace nfce {

class ArquivoZip {
public:
    // Adds one file; `momento` is its modification time (the shop's wall clock).
    void adicionar(const QString& nome, const QByteArray& conteudo,
                   const QDateTime& momento = QDateTime::currentDateTime());
    int quantidade() const { return int(m_entradas.size()); }

    // Writes the archive; false with a Portuguese reason in *erro when it cannot.
    bool gravar(const QString& caminho, QString* erro) const;

private:
    struct Entrada {
        QByteArray nome;
        QByteArray comprimido;
        quint32 crc = 0;
        quint32 tamanho = 0;
        quint16 hora = 0, data = 0;
        quint16 metodo = 8;
    };
    QVector<Entrada> m_entradas;
};

} // namespace nfce
