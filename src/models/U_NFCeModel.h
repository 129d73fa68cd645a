#pragma once

#include "fiscal/NotaFiscal.h"

#include <QByteArray>
#include <QString>

class ResultSet;

// The NFC-e calls: a sale's note taken, what it is built from, the QR code's hash (the CSC stays
// on the server), the signed XML and the state's answer stored, and the company's fiscal data.
// Errors are not caught: the controller turns them into the operator's message.
class TNFCeModel {
public:
    int CodEmpresa = 0;
    QString CodCnpj;

    // SP_ReservarNFCe. False when the company does not issue NFC-e.
    struct Reserva {
        int nota = 0;
        QString estatus;
        QString chave;
    };
    bool Reservar(int pedido, const QString& cnf, const QString& cpf, Reserva* reserva);
    // SP_ConsultaVendaNFCe into a note (number, company, items, payments).
    nfce::Nota ConsultaVenda(int nota);
    // SP_QrCodeNFCe: the QR code's parameters (hash included).
    QString QrCode(int nota, const QString& chave, const QString& dados = {});
    void Gravar(int nota, const QByteArray& xml);
    void Retorno(int nota, int cStat, const QString& motivo, const QString& protocolo,
                 const QDateTime& autorizacao, const QByteArray& xml);
    // SP_NFCeDaVenda into `nota` (no row: the sale has no note).
    void NFCeDaVenda(int pedido, ResultSet& nota);

    // The manager's fiscal window.
    void ConsultaFiscal(ResultSet& fiscal);
    struct DadosFiscais {
        QString uf, municipio, cidade, bairro, cep, ie;
        int crt = 1, ambiente = 2, cscId = 0;
        QString csc; // empty: keep the stored one
        bool ativo = false;
    };
    void GravarFiscal(const DadosFiscais& d);
};
