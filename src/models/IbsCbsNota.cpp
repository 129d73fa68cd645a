#include "models/IbsCbsNota.h"

#include "models/ModelCall.h"

void completarIbsCbs(Call& q, nfce::Nota& n) {
    ResultSet rs;
    q.openInto(rs);
    if (rs.rowCount() != n.itens.size())
        throw DbError(QStringLiteral("Itens do IBS/CBS não conferem com os da NFC-e."));
    if (rs.isEmpty())
        return;
    n.ibsCbs = rs.field(QStringLiteral("Exigido")).asInteger() != 0;
    n.pCbs = rs.field(QStringLiteral("PCBS")).asCurrency();
    n.pIbsUf = rs.field(QStringLiteral("PIBSUF")).asCurrency();
    n.pIbsMun = rs.field(QStringLiteral("PIBSMun")).asCurrency();
    int i = 0;
    for (bool ok = rs.first(); ok; ok = rs.next(), ++i) {
        nfce::Item& it = n.itens[i];
        it.cstIbsCbs = textoDoCampo(rs, "CstIbsCbs");
        it.cClassTrib = textoDoCampo(rs, "CClassTrib");
        it.pRedIbs = rs.field(QStringLiteral("PRedIBS")).asCurrency();
        it.pRedCbs = rs.field(QStringLiteral("PRedCBS")).asCurrency();
        it.grupoIbsCbs = rs.field(QStringLiteral("GrupoIbsCbs")).asInteger() != 0;
    }
}
