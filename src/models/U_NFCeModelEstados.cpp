#include "data/Call.h"
#include "data/ResultSet.h"
#include "models/U_NFCeModel.h"

void TNFCeModel::Adiar(int nota, const QString& por, int cStat, const QString& motivo) {
    Call q = chamada(
        QStringLiteral("Call SP_AdiarNFCe (:Nota,:Por,:CStat,:Motivo,:CodEmpresa,:CodCnpj)"));
    q.setInt(QStringLiteral("Nota"), nota);
    q.setString(QStringLiteral("Por"), por);
    q.setInt(QStringLiteral("CStat"), cStat);
    q.setString(QStringLiteral("Motivo"), motivo.left(200));
    q.exec();
}

bool TNFCeModel::Renovar(int nota, const QString& por) {
    Call q = chamada(QStringLiteral("Call SP_RenovarNFCe (:Nota,:Por,:CodEmpresa,:CodCnpj)"));
    q.setInt(QStringLiteral("Nota"), nota);
    q.setString(QStringLiteral("Por"), por);
    ResultSet rs;
    q.openInto(rs);
    return !rs.isEmpty() && rs.field(QStringLiteral("Renovada")).asInteger() > 0;
}

void TNFCeModel::Refazer(int nota, const QString& cnf) {
    Call q = chamada(QStringLiteral("Call SP_RefazerNFCe (:Nota,:CNF,:CodEmpresa,:CodCnpj)"));
    q.setInt(QStringLiteral("Nota"), nota);
    q.setString(QStringLiteral("CNF"), cnf);
    ResultSet rs;
    q.openInto(rs);
}

void TNFCeModel::EnviadasNaFaixa(int serie, int inicio, int fim, ResultSet& notas) {
    Call q = chamada(QStringLiteral(
        "Call SP_NFCeEnviadasNaFaixa (:Serie,:Inicio,:Fim,:CodEmpresa,:CodCnpj)"));
    q.setInt(QStringLiteral("Serie"), serie);
    q.setInt(QStringLiteral("Inicio"), inicio);
    q.setInt(QStringLiteral("Fim"), fim);
    q.openInto(notas);
}
