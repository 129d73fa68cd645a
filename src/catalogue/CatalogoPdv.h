#pragma once

#include "data/Connection.h"
#include "data/ResultSet.h"

#include <QObject>
#include <QThread>
#include <QVector>

#include <memory>

// The product picker's list (every sellable packaging of the company), kept in memory.
// Rows are in search order: by description with accents and case folded, then as the server
// sent them (packaging factor, packaging key).
struct ListaPdv {
    qint64 versao = -1;       // the catalogue counter it was read at
    ResultData dados;         // the picker's rows, in search order
    QVector<QString> chaves;  // each row's folded description, ascending

    // The first row whose description begins with `texto` (accents and case ignored); -1 when
    // none does. A binary search: a keystroke costs the same over 200 rows or 200,000.
    int linhaDoPrefixo(const QString& texto) const;
    // Upper case without accents (NFD, combining marks dropped): "Pão de Açúcar" → "PAO DE ACUCAR".
    static QString chave(const QString& texto);
    // Puts the server's rows in search order and builds the keys.
    static std::shared_ptr<ListaPdv> montar(ResultData dados, qint64 versao);
};

class CatalogoTrabalho;

// Reads the list on a connection and thread of its own, so the till never waits for it: once
// after login, then again only when the company's catalogue counter moved. Program-wide.
class CatalogoPdv : public QObject {
    Q_OBJECT
public:
    static CatalogoPdv& instancia();
    ~CatalogoPdv() override;

    // Checks the counter in the background and reads the list again when it moved (or when no
    // list was read yet). Returns at once; a check already running is not doubled.
    // The connection logs in with the session token of the user logged in on DM.
    void atualizar();
    // The list as last read; null before the first read.
    std::shared_ptr<const ListaPdv> lista() const { return m_lista; }
    bool ocupado() const { return m_ocupado; }
    // True when the kept list was read at the catalogue's current counter (one call on DM's
    // connection, on the calling thread). Throws DbError.
    bool listaEstaAtual() const;
    // Forgets the list and closes the background connection (another company, a test's fresh
    // database).
    void esquecer();

signals:
    void listaPronta();           // a new list was read
    void falhou(const QString&);  // the check or the read failed (the old list stays)

private:
    CatalogoPdv();
    QThread m_thread;
    CatalogoTrabalho* m_trabalho = nullptr;
    std::shared_ptr<const ListaPdv> m_lista;
    bool m_ocupado = false;
    bool m_pendente = false;
    int m_geracao = 0; // answers to checks asked before esquecer() are dropped
};
