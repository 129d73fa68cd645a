#include "controllers/ConferenciaInutilizacao.h"

#include "controllers/Tenant.h"
#include "controllers/TransmissaoNFCe.h"
#include "data/ResultSet.h"
#include "fiscal/ClassificacaoSefaz.h"
#include "fiscal/ClienteSefaz.h"
#include "fiscal/Signatario.h"
#include "fiscal/EnderecosSefaz.h"
#include "models/U_NFCeModel.h"
#include "platform/AppConfig.h"

QString conferirAntesDeInutilizar(int serie, int inicio, int fim,
                                  nfce::Signatario& signatario,
                                  const nfce::Enderecos& urls) {
    TNFCeModel m;
    stampTenant(m);
    ResultSet notas;
    m.EnviadasNaFaixa(serie, inicio, fim, notas);
    if (notas.isEmpty())
        return {};
    nfce::ClienteSefaz cliente(signatario, std::max(1, appConfig().fiscal.tempoLimite));
    for (bool ok = notas.first(); ok; ok = notas.next()) {
        const int nota = notas.field(QStringLiteral("NotaID")).asInteger();
        const int numero = notas.field(QStringLiteral("Numero")).asInteger();
        const nfce::RespostaSefaz c = TransmissaoNFCe::consultar(
            cliente, urls, notas.field(QStringLiteral("Chave")).asString(),
            notas.field(QStringLiteral("Ambiente")).asInteger());
        if (!c.respondeu)
            return QStringLiteral("Não foi possível confirmar na SEFAZ que a NFC-e %1 não foi "
                                  "autorizada: %2\nNada foi inutilizado; tente de novo.")
                .arg(numero)
                .arg(c.erro);
        if (TransmissaoNFCe::autorizadaNaConsulta(c)) {
            m.RetornoEnvio(nota, {}, c.cStatNota, c.motivoNota, c.protocolo, c.recebimento,
                           nfce::montarNfeProc(
                               notas.field(QStringLiteral("Xml")).asString().toUtf8(), c.protNFe));
            return QStringLiteral("A NFC-e %1 foi autorizada pela SEFAZ (protocolo %2) e não "
                                  "será inutilizada: ela será cancelada por substituição.\nNada "
                                  "foi inutilizado.")
                .arg(numero)
                .arg(c.protocolo);
        }
        if (nfce::classeConsulta(c.cStat) != nfce::Classe::Desconhecida)
            return QStringLiteral("A SEFAZ respondeu à consulta da NFC-e %1: %2 - %3\nNada foi "
                                  "inutilizado.")
                .arg(numero)
                .arg(c.cStat)
                .arg(c.motivo);
    }
    return {};
}
