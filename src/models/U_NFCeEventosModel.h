#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

class ResultSet;

// The calls of what follows an issued NFC-e: the notes a manager may cancel, the checks before an
// event or a voiding is sent and the state's answer stored after, the gaps to void, the month's
// files and the notes issued. Errors are not caught: the controller turns them into messages.
class TNFCeEventosModel {
public:
    int CodEmpresa = 0;
    QString CodCnpj;

    // SP_ConsultaNFCeCancelamento: by sale, number or key (0/empty: not used).
    void ConsultaCancelamento(int pedido, int numero, const QString& chave, ResultSet& notas);

    struct DadosEvento {
        QString chave, protocolo, cnpj, uf, justificativa;
        int ambiente = 2, sequencia = 1;
    };
    // SP_PrepararCancelamentoNFCe: refused (with the reason) outside the window.
    DadosEvento PrepararCancelamento(int nota, const QString& justificativa);

    struct Retorno {
        int cStat = 0;
        QString motivo, protocolo;
        QDateTime registro;
        QByteArray xml;
    };
    // SP_CancelarNFCe: the sale cancelled with its note, the event stored.
    void Cancelar(int nota, const QString& justificativa, const Retorno& retorno);

    // SP_LacunasNFCe: Serie, Inicio, Fim, Quantidade, NomeCaixa.
    void Lacunas(ResultSet& lacunas);

    struct DadosInutilizacao {
        QString cnpj, uf, justificativa;
        int ambiente = 2, ano = 0;
    };
    DadosInutilizacao PrepararInutilizacao(int serie, int inicio, int fim,
                                           const QString& justificativa);
    void Inutilizar(int serie, int inicio, int fim, const QString& justificativa,
                    const Retorno& retorno);

    // SP_ExportarNFCe: Tipo, Nome, Xml of the month.
    void Exportar(int ano, int mes, ResultSet& arquivos);
    // SP_RelNFCeEmitidas (caixa 0: all; estatus empty: all).
    void RelEmitidas(const QDateTime& inicio, const QDateTime& fim, int caixa,
                     const QString& estatus, ResultSet& linhas);
};
