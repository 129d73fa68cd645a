#pragma once

#include "models/U_NFCeEventosModel.h"

#include <QString>

#include <memory>

class ResultSet;

// The manager's NFC-e after issue: cancelling an authorised note (110111) with its sale, voiding
// gaps of numbers, and the accountant's month. The server checks the request first (rights,
// window, range); the event is built, signed with the workstation's certificate and sent; only
// what the state registered is stored, and a refusal leaves everything as it was. Never throws.
class TNFCeEventosController {
public:
    TNFCeEventosController() : m_model(std::make_unique<TNFCeEventosModel>()) {}
    TNFCeEventosModel& Model() { return *m_model; }

    struct Resultado {
        bool ok = false;
        QString mensagem; // Portuguese, for the manager, success or not
        QString protocolo;
    };

    // Reads into `notas` (SP_ConsultaNFCeCancelamento); false with the reason in *motivo.
    bool Consultar(int pedido, int numero, const QString& chave, ResultSet& notas, QString* motivo);
    Resultado Cancelar(int nota, const QString& justificativa);

    bool Lacunas(ResultSet& lacunas, QString* motivo);
    Resultado Inutilizar(int serie, int inicio, int fim, const QString& justificativa);

    // The month's .zip at `caminhoZip`, the summary beside it.
    Resultado Exportar(int ano, int mes, const QString& caminhoZip);

    bool RelEmitidas(const QDateTime& inicio, const QDateTime& fim, int caixa,
                     const QString& estatus, ResultSet& linhas, QString* motivo);

private:
    std::unique_ptr<TNFCeEventosModel> m_model;
};
