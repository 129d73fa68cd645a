#pragma once

#include "fiscal/Xml.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QSslServer>
#include <QString>
#include <QStringList>

// A stand-in of the state's NFC-e services for tests and the demo: HTTPS on loopback that
// demands the shop's client certificate, SOAP 1.2, routed by the SOAP action. Authorisation:
// each request checked against the official schema (enviNFe), its signature verified with
// `xmlsec1 --verify` and its QR code's hash recomputed with the CSC (online or offline form); it
// answers like the state: 100 with a protocol, a chosen rejection, 204 for a key it already
// authorised, 225 when a check failed (recorded in erros()), and the state's rules on the items'
// tax codes, CFOP and GTINs (RegrasTributacao.h: 590, 591, 725, 782, 337, 885, 886). Protocol lookup: 100 with the
// protNFe of a key it authorised, 217 otherwise. Service status: 107, or 108/109 when paused.
// Faults: down (not listening), silent (takes the request, never answers), paused, the answer
// lost after authorising, the next contingency note rejected. The technical responsible as
// the states demand it: 972 without infRespTec in AL, AM, MS, PE, PR, SC and TO, 975 for a
// missing or wrong CSRT hash in PR.
// Events (NFeRecepcaoEvento4, cancellation and cancellation by substitution): 135 for a key it
// authorised, with that protocol, within the cancellation window it is told; 573 for a second
// one; 501 out of the window; a chosen refusal. Voidings (NFeInutilizacao4): 102; 563 for a range
// that overlaps one already voided; 241 for a range holding a number it authorised.
class SefazSimulada : public QObject {
public:
    // servidorCert/servidorChave: its TLS identity; clienteCa: the certificates it accepts from
    // clients (PEM); esquemas: the schema folder; csc/idCsc: the company's QR secret.
    SefazSimulada(const QString& servidorCert, const QString& servidorChave,
                  const QString& clienteCa, const QString& esquemas, const QByteArray& csc,
                  int idCsc, quint16 porta = 0);

    quint16 porta() const { return m_porta; }
    QString url() const; // the authorisation service's address

    // The next answers: 0 = authorise; another code = reject with that code and text.
    void rejeitarProxima(int cStat, const QString& motivo);
    // The next contingency note (tpEmis 9) is rejected with that code and text.
    void rejeitarProximaContingencia(int cStat, const QString& motivo);
    // Look-ups of this key answer this code and text (a denial, a pause, a refused request);
    // cStat 0: answered as the stand-in knows the key again.
    void responderConsulta(const QString& chave, int cStat, const QString& motivo = {}) {
        if (cStat == 0)
            m_consultas.remove(chave);
        else
            m_consultas.insert(chave, {cStat, motivo});
    }
    // The next event is refused with this code and text.
    void rejeitarProximoEvento(int cStat, const QString& motivo);
    // Seconds after the authorisation within which a note may be cancelled (default 30 min).
    void setPrazoCancelamento(int segundos) { m_prazoCancelamento = segundos; }
    const QStringList& canceladas() const { return m_canceladas; } // keys cancelled, in order
    int eventosRecebidos() const { return m_eventos; }
    struct Faixa {
        int serie, inicio, fim;
    };
    const QList<Faixa>& inutilizadas() const { return m_inutilizadas; } // ranges voided
    int inutilizacoesRecebidas() const { return m_inutilizacoes; }

    // The technical responsible's CSRT and its identifier (Paraná checks the note's hashCSRT).
    void setCsrt(int idCsrt, const QByteArray& csrt);
    // Its clock runs `segundos` ahead of the machine's (negative: behind): its answers' dhRecbto,
    // the cancellation window and the 703/704 check on dhEmi follow it (RegrasRelogio.cpp).
    void setDesvioRelogio(int segundos);

    // Off: no schema, signature or QR check (a benchmark timing the program's own path).
    void setVerificar(bool v) { m_verificar = v; }

    enum class Falha {
        Nenhuma,
        Fora,    // not listening: connections refused
        Muda,    // takes each request and never answers (the client's time-out)
        Pausada, // authorisation and status answer the pause code (108 or 109)
        MudaForaDoStatus, // the status answers 107; every other request is taken and never answered
    };
    void setFalha(Falha f, int cStatPausa = 108);
    Falha falha() const { return m_falha; }
    // The next n authorisations are made and their answers dropped (connection closed).
    void perderRespostas(int n = 1) { m_perder = n; }

    // Requests received per service ("NFeAutorizacao4", "NFeConsultaProtocolo4", ...).
    int recebidas(const QString& servico) const { return m_recebidas.value(servico); }
    bool autorizou(const QString& chave) const { return m_autorizadas.contains(chave); }
    QStringList chavesAutorizadas() const { return m_autorizadas.keys(); }

    const QStringList& erros() const { return m_erros; }       // checks that failed
    const QStringList& chaves() const { return m_chaves; }     // keys received, in order
    const QList<QByteArray>& notas() const { return m_notas; } // each NFe received, raw bytes
    int autorizadas() const { return int(m_autorizadas.size()); }

private:
    void atender(QSslSocket* s, const QByteArray& pedido);
    // The answer's message and whether to send it (false: drop the connection).
    struct Resposta {
        QByteArray mensagem;
        bool enviar = true;
    };
    Resposta processar(const QString& servico, const QByteArray& corpo);
    QByteArray autorizacao(const QByteArray& corpo);
    QByteArray consultaProtocolo(const QByteArray& corpo);
    QByteArray statusServico(const QByteArray& corpo);
    QString verificarAssinatura(const QByteArray& xml, const char* elemento = "infNFe");
    QString conferirQrCode(xmlNode* raiz, const QString& chave, int tpAmb);
    struct Recusa {
        int cStat = 0;
        QByteArray motivo;
    };
    // infRespTec where the state demands it (972) and, in PR, its CSRT hash (975).
    Recusa conferirRespTec(xmlNode* raiz, const QString& chave) const;
    QByteArray processarEvento(const QByteArray& corpo);
    QByteArray processarInutilizacao(const QByteArray& corpo);

    QSslServer m_server;
    QString m_esquemas;
    QByteArray m_csc;
    int m_idCsc;
    QByteArray m_csrt;
    int m_idCsrt = 0;
    bool m_verificar = true;
    int m_rejeitar = 0;
    QString m_motivo;
    int m_rejeitarContingencia = 0;
    QString m_motivoContingencia;
    Falha m_falha = Falha::Nenhuma;
    int m_cStatPausa = 108;
    int m_perder = 0;
    quint16 m_porta = 0;
    QList<QSslSocket*> m_mudos; // requests held unanswered
    QHash<QString, int> m_recebidas;
    qint64 m_protocolo = 135260000000000;
    QStringList m_erros;
    QStringList m_chaves;
    QList<QByteArray> m_notas;
    QHash<QString, QString> m_autorizadas; // key -> protocol
    QHash<QString, QDateTime> m_autorizadasEm; // key -> when
    int m_prazoCancelamento = 30 * 60;
    int m_rejeitarEvento = 0;
    QString m_motivoEvento;
    int m_eventos = 0;
    int m_inutilizacoes = 0;
    qint64 m_protocoloEvento = 135260000500000;
    QStringList m_canceladas;
    QList<Faixa> m_inutilizadas;
    QHash<QString, QByteArray> m_protNFe;     // key -> its protNFe
    QHash<QString, QPair<int, QString>> m_consultas; // key -> scripted look-up answer
};
