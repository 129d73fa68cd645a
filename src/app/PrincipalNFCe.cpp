// The main window's NFC-e line and the manager's notice of notes in trouble.
#include "app/U_Principal.h"

#include "controllers/EnviadorNFCe.h"
#include "controllers/RelogioFiscal.h"
#include "controllers/TransmissaoNFCe.h"
#include "controllers/UNFCeController.h"
#include "data/DataModule.h"
#include "data/ResultSet.h"
#include "platform/AppConfig.h"
#include "platform/Dialogs.h"
#include "pos/NFCeVenda.h"

#include <QLabel>

namespace {

// "2 h 05 min", "12 min".
QString idade(qint64 segundos) {
    const qint64 minutos = std::max<qint64>(0, segundos) / 60;
    if (minutos < 60)
        return QStringLiteral("%1 min").arg(minutos);
    return QStringLiteral("%1 h %2 min")
        .arg(minutos / 60)
        .arg(minutos % 60, 2, 10, QLatin1Char('0'));
}

// Nearing the deadline: three quarters of it gone.
bool pertoDoPrazo(qint64 segundos) {
    const qint64 prazo = qint64(std::max(1, appConfig().fiscal.prazoContingencia)) * 3600;
    return segundos >= prazo * 3 / 4;
}

} // namespace

bool TFrmPrincipal::gerente() const {
    const ResultSet& u = DM->CdsUsuario;
    return u.hasColumn(QStringLiteral("Gerente")) && u.field(QStringLiteral("Gerente")).asBoolean();
}

void TFrmPrincipal::ligarNFCe() {
    if (!NFCeVenda::ativa())
        return;
    connect(&EnviadorNFCe::daEstacao(), &EnviadorNFCe::rodada, this,
            [this](int pendentes, qint64 idadeSegundos, int rejeitadas, bool) {
                MostrarNFCe(pendentes, idadeSegundos, rejeitadas);
            });
}

void TFrmPrincipal::AtualizarNFCe() {
    if (!NFCeVenda::ativa())
        return;
    TNFCeModel::Resumo r;
    if (!TNFCeController().ResumoPendentes(&r))
        return;
    MostrarNFCe(r.pendentes, r.maisAntiga.isValid() ? r.maisAntiga.secsTo(r.agora) : -1,
                r.rejeitadas);
}

void TFrmPrincipal::MostrarNFCe(int pendentes, qint64 idadeSegundos, int rejeitadas) {
    m_nfcePerto = pendentes > 0 && pertoDoPrazo(idadeSegundos);
    QStringList partes;
    if (pendentes > 0)
        partes << QStringLiteral("NFC-e em contingência: %1 pendente(s), a mais antiga há %2")
                      .arg(pendentes)
                      .arg(idade(idadeSegundos));
    if (rejeitadas > 0)
        partes << QStringLiteral("%1 rejeitada(s)").arg(rejeitadas);
    LblNFCe->setText(partes.join(QStringLiteral(" - ")));
    LblNFCe->setVisible(!partes.isEmpty());
    LblNFCe->setStyleSheet(
        m_nfcePerto && gerente() ? QStringLiteral("color:#c00000; font-weight:bold;") : QString());
}

void TFrmPrincipal::AvisarNFCe() {
    if (!NFCeVenda::ativa() || !gerente())
        return;
    QStringList avisos;
    const QString relogio = RelogioFiscal::avisoGerente();
    if (!relogio.isEmpty())
        avisos << relogio;
    if (m_nfcePerto)
        avisos << QStringLiteral("Há NFC-e emitida em contingência perto do prazo de autorização "
                                 "(%1 h). Verifique a conexão com a SEFAZ.")
                      .arg(appConfig().fiscal.prazoContingencia);
    ResultSet notas;
    QList<QPair<int, QDateTime>> reenviaveis; // contingency note, its contingency moment
    QList<int> refazer;                       // normal notes rebuilt under their numbers
    if (TNFCeController().ContingenciaRejeitadas(notas)) {
        for (bool ok = notas.first(); ok; ok = notas.next()) {
            const int cStat = notas.field(QStringLiteral("CStat")).asInteger();
            const bool contingencia = notas.field(QStringLiteral("TpEmis")).asInteger() == 9;
            const int nota = notas.field(QStringLiteral("NotaID")).asInteger();
            if (TransmissaoNFCe::podeReenviar(cStat)) {
                if (contingencia)
                    reenviaveis.append(
                        {nota, notas.field(QStringLiteral("DhCont")).asDateTime().toQDateTime()});
                else
                    refazer.append(nota);
            }
            avisos << QStringLiteral("NFC-e %1 série %2 (venda %3)%4 rejeitada pela SEFAZ: "
                                     "%5 - %6\n%7")
                          .arg(notas.field(QStringLiteral("Numero")).asInteger())
                          .arg(notas.field(QStringLiteral("Serie")).asInteger())
                          .arg(notas.field(QStringLiteral("Pedido")).asInteger())
                          .arg(contingencia ? QStringLiteral(", emitida em contingência,")
                                            : QString())
                          .arg(cStat)
                          .arg(notas.field(QStringLiteral("Motivo")).asString(),
                               TransmissaoNFCe::caminhoRejeicao(cStat));
        }
    }
    if (avisos.isEmpty())
        return;
    dialogs().message(this, avisos.join(QStringLiteral("\n\n")), QStringLiteral("TILVAR"),
                      Dialogs::Icon::Warning);
    if ((reenviaveis.isEmpty() && refazer.isEmpty()) ||
        dialogs().ask(this,
                      refazer.isEmpty()
                          ? QStringLiteral("Reenviar agora as NFC-e de contingência rejeitadas "
                                           "que podem ser corrigidas? Faça antes a correção "
                                           "indicada.")
                          : QStringLiteral("Reenviar agora as NFC-e rejeitadas que podem ser "
                                           "corrigidas? Faça antes a correção indicada."),
                      QStringLiteral("TILVAR"), Dialogs::Icon::Question,
                      {Dialogs::Button::Yes, Dialogs::Button::No},
                      Dialogs::Button::No) != Dialogs::Button::Yes)
        return;
    QStringList falhas;
    for (const auto& [nota, dhCont] : reenviaveis) {
        const QString erro = TNFCeController().ReenviarContingencia(nota, dhCont);
        if (!erro.isEmpty())
            falhas << erro;
    }
    for (const int nota : refazer) {
        const QString erro = TNFCeController().RefazerRejeitada(nota);
        if (!erro.isEmpty())
            falhas << erro;
    }
    if (!falhas.isEmpty())
        dialogs().message(
            this,
            QStringLiteral("Não foi possível reenviar:\n%1").arg(falhas.join(QLatin1Char('\n'))),
            QStringLiteral("TILVAR"), Dialogs::Icon::Warning);
    AtualizarNFCe();
}
