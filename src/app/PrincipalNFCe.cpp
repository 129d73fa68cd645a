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
    QList<QPair<int, QDateTime>> reenviaveis; // note, its contingency moment
    if (TNFCeController().ContingenciaRejeitadas(notas)) {
        for (bool ok = notas.first(); ok; ok = notas.next()) {
            const int cStat = notas.field(QStringLiteral("CStat")).asInteger();
            if (TransmissaoNFCe::podeReenviar(cStat))
                reenviaveis.append(
                    {notas.field(QStringLiteral("NotaID")).asInteger(),
                     notas.field(QStringLiteral("DhCont")).asDateTime().toQDateTime()});
            avisos << QStringLiteral("NFC-e %1 série %2 (venda %3), emitida em contingência, "
                                     "rejeitada pela SEFAZ: %4 - %5\n%6")
                          .arg(notas.field(QStringLiteral("Numero")).asInteger())
                          .arg(notas.field(QStringLiteral("Serie")).asInteger())
                          .arg(notas.field(QStringLiteral("Pedido")).asInteger())
                          .arg(cStat)
                          .arg(notas.field(QStringLiteral("Motivo")).asString(),
                               TransmissaoNFCe::caminhoRejeicao(cStat));
        }
    }
    if (avisos.isEmpty())
        return;
    dialogs().message(this, avisos.join(QStringLiteral("\n\n")), QStringLiteral("TILVAR"),
                      Dialogs::Icon::Warning);
    if (reenviaveis.isEmpty() ||
        dialogs().ask(this,
                      QStringLiteral("Reenviar agora as NFC-e de contingência rejeitadas que podem "
                                     "ser corrigidas? Faça antes a correção indicada."),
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
    if (!falhas.isEmpty())
        dialogs().message(
            this,
            QStringLiteral("Não foi possível reenviar:\n%1").arg(falhas.join(QLatin1Char('\n'))),
            QStringLiteral("TILVAR"), Dialogs::Icon::Warning);
    AtualizarNFCe();
}
