#include "pos/NFCeVenda.h"

#include "controllers/UNFCeController.h"
#include "data/DataModule.h"
#include "fiscal/DanfeNFCe.h"
#include "platform/AppConfig.h"
#include "platform/CursorEspera.h"
#include "platform/Dialogs.h"
#include "pos/UCupom.h"

namespace NFCeVenda {

bool ativa() {
    if (!DM)
        return false; // no data module (a window built on its own): nothing fiscal to issue
    const ResultSet& e = DM->CdsEmpresa;
    return !e.isEmpty() && e.hasColumn(QStringLiteral("NFCe")) &&
           e.field(QStringLiteral("NFCe")).asInteger() == 1;
}

int regime() {
    if (!DM)
        return 0;
    const ResultSet& e = DM->CdsEmpresa;
    return !e.isEmpty() && e.hasColumn(QStringLiteral("CRT"))
               ? e.field(QStringLiteral("CRT")).asInteger()
               : 0;
}

QByteArray emitir(QWidget* janela, int pedido, const QString& cpf) {
    if (!ativa())
        return {};
    TNFCeController::Resultado r;
    {
        CursorEspera espera;
        r = TNFCeController().Emitir(pedido, cpf);
    }
    using S = TNFCeController::Resultado::Situacao;
    if (r.situacao == S::Autorizada || r.situacao == S::Contingencia || r.situacao == S::SemFiscal)
        return r.xml; // a contingency note prints its DANFE as such
    dialogs().message(janela, r.mensagem, QStringLiteral("TILVAR"), Dialogs::Icon::Warning);
    return {};
}

void imprimirDanfe(const QByteArray& xml, bool abrirGaveta, bool segundaVia) {
    ImprimirDocumento(segundaVia ? nfce::danfeLinhas(xml, true)
                                 : nfce::danfeVias(xml, appConfig().fiscal.segundaViaContingencia),
                      abrirGaveta);
}

QByteArray notaDaVenda(int pedido) {
    return TNFCeController().XmlParaImprimir(pedido);
}

} // namespace NFCeVenda
