#pragma once

#include <QDateTime>
#include <QString>

class Connection;

// The server's UTC clock for fiscal moments, and the state's clock as its answers show it.
// Errors are not caught.
class TRelogioFiscalModel {
public:
    int CodEmpresa = 0;
    QString CodCnpj;
    Connection* Conexao = nullptr; // a worker's own connection; null: the session's (DM->Conn)

    struct Leitura {
        QDateTime agoraUtc; // UTC_TIMESTAMP(), Qt::UTC
        QString uf, municipio;
    };
    // SP_RelogioFiscal.
    Leitura Ler();
    // SP_RelogioSefaz: an answer's dhRecbto.
    void RegistrarSefaz(const QDateTime& recebido);
    // SP_ConsultaRelogioSefaz (manager): false before the state's first answer.
    bool Desvio(int* segundos, QDateTime* medidoEm);
};
