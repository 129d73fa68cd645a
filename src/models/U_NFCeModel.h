#pragma once

#include "fiscal/NotaFiscal.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

class Call;
class Connection;
class ResultSet;

// The NFC-e calls: a sale's note taken, what it is built from, the QR code's hash (the CSC stays
// on the server), the signed XML and the state's answer stored, and the company's fiscal data.
// Errors are not caught: the controller turns them into the operator's message.
class TNFCeModel {
public:
    int CodEmpresa = 0;
    QString CodCnpj;
    Connection* Conexao = nullptr; // a worker's own connection; null: the session's (DM->Conn)

    // SP_ReservarNFCe. False when the company does not issue NFC-e.
    struct Reserva {
        int nota = 0;
        QString estatus;
        QString chave;
        QDateTime dhCont; // contingency notes
    };
    bool Reservar(int pedido, const QString& cnf, const QString& cpf, Reserva* reserva);
    // SP_ContingenciaNFCe: the sale's note issued offline (a new number, tpEmis 9), or the one
    // it already has. False when the company does not issue NFC-e.
    bool Contingencia(int pedido, const QString& cnf, const QString& cpf, const QDateTime& dhCont,
                      Reserva* reserva);
    // SP_ConsultaVendaNFCe into a note (number, company, items, payments).
    nfce::Nota ConsultaVenda(int nota);
    // SP_QrCodeNFCe: the QR code's parameters (hash included).
    QString QrCode(int nota, const QString& chave, const QString& dados = {});
    void Gravar(int nota, const QByteArray& xml);
    void Retorno(int nota, int cStat, const QString& motivo, const QString& protocolo,
                 const QDateTime& autorizacao, const QByteArray& xml);
    // SP_NFCeDaVenda into `nota` (no row: the sale has no note).
    void NFCeDaVenda(int pedido, ResultSet& nota);

    // The background sender: the next note to send, claimed for `por` for `segundos`
    // (SP_ProximaNFCePendente); false when there is none.
    struct Pendente {
        int nota = 0;
        QString estatus;
        int tpEmis = 1;
        int serie = 0, numero = 0;
        QString chave;
        int ambiente = 2;
        QByteArray xml;           // the signed note
        int envios = 0;           // claims taken, this one included
        bool substituida = false; // its sale has a newer note
        QString uf;
    };
    bool ProximaPendente(const QString& por, int segundos, Pendente* p);
    // SP_RetornoEnvioNFCe: what the state said (cStat 0: nothing), and the claim given back.
    void RetornoEnvio(int nota, const QString& por, int cStat, const QString& motivo,
                      const QString& protocolo, const QDateTime& autorizacao,
                      const QByteArray& xml);
    // The sender: the next authorised note to cancel by substitution, claimed for `por`
    // (SP_ProximaNFCeSubstituir); false when there is none.
    struct Substituir {
        int nota = 0;
        QString chave, protocolo, chaveSubstituta, cnpj, uf;
        int ambiente = 2;
    };
    bool ProximaSubstituir(const QString& por, int segundos, Substituir* s);
    // SP_SubstituicaoNFCe: the state registered it (xml: procEventoNFe).
    void Substituida(int nota, int cStat, const QString& motivo, const QString& protocolo,
                     const QDateTime& registro, const QByteArray& xml,
                     const QString& justificativa);
    // SP_ResumoNFCePendentes; false when the company does not issue NFC-e.
    struct Resumo {
        QString uf;
        int ambiente = 2;
        int pendentes = 0;    // contingency notes waiting to be sent
        QDateTime maisAntiga; // the oldest one's issue (server clock)
        int semResposta = 0;  // normal notes whose answer was lost
        int substituir = 0;   // authorised notes to cancel by substitution
        int rejeitadas = 0;   // contingency notes the state rejected
        QDateTime agora;      // the server's clock
    };
    bool ResumoPendentes(Resumo* r);
    // SP_NFCeContingenciaRejeitadas (manager).
    void ContingenciaRejeitadas(ResultSet& notas);
    // SP_ReenviarContingenciaNFCe (manager): a rejected contingency note, stored again, back to
    // the senders.
    void ReenviarContingencia(int nota);

    // The state machine's further steps (U_NFCeModelEstados.cpp). SP_AdiarNFCe: the claimed note
    // held back (the sender could not settle it now), the state's code and reason kept.
    void Adiar(int nota, const QString& por, int cStat, const QString& motivo);
    // SP_RenovarNFCe: the caller's own live claim renewed; false when it is not (or no longer) its.
    bool Renovar(int nota, const QString& por);
    // SP_RefazerNFCe (manager): a rejected normal note back to 'pendente' under the same number
    // with a fresh issue moment and `cnf` (a new key), to be built, stored and sent again.
    void Refazer(int nota, const QString& cnf);
    // SP_NFCeEnviadasNaFaixa (manager): the sent notes of a range still without an answer.
    void EnviadasNaFaixa(int serie, int inicio, int fim, ResultSet& notas);

    // The manager's fiscal window.
    void ConsultaFiscal(ResultSet& fiscal);
    struct DadosFiscais {
        QString uf, municipio, cidade, bairro, cep, ie;
        int crt = 1, ambiente = 2, cscId = 0;
        QString csc; // empty: keep the stored one
        bool ativo = false;
    };
    void GravarFiscal(const DadosFiscais& d);

private:
    Call chamada(const QString& texto) const;
};
