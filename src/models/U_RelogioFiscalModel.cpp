#include "models/U_RelogioFiscalModel.h"

#include "fiscal/FusoHorario.h"
#include "models/ModelCall.h"

namespace {

Call chamadaRelogio(const TRelogioFiscalModel& m, const QString& texto) {
    Call q(m.Conexao ? *m.Conexao : DM->Conn, texto);
    q.setInt(QStringLiteral("CodEmpresa"), m.CodEmpresa);
    q.setString(QStringLiteral("CodCnpj"), m.CodCnpj);
    return q;
}

} // namespace

TRelogioFiscalModel::Leitura TRelogioFiscalModel::Ler() {
    ResultSet rs;
    chamadaRelogio(*this, QStringLiteral("Call SP_RelogioFiscal (:CodEmpresa,:CodCnpj)")).openInto(rs);
    Leitura l;
    if (rs.isEmpty())
        return l;
    l.agoraUtc = nfce::comoUtc(rs.field(QStringLiteral("AgoraUtc")).asDateTime().toQDateTime());
    l.uf = textoDoCampo(rs, "UF");
    l.municipio = textoDoCampo(rs, "CodMunicipio");
    return l;
}

void TRelogioFiscalModel::RegistrarSefaz(const QDateTime& recebido) {
    Call q = chamadaRelogio(
        *this, QStringLiteral("Call SP_RelogioSefaz (:Recebido,:CodEmpresa,:CodCnpj)"));
    q.setDateTime(QStringLiteral("Recebido"), TDateTime::fromQDateTime(recebido.toUTC()));
    q.exec();
}

bool TRelogioFiscalModel::Desvio(int* segundos, QDateTime* medidoEm) {
    ResultSet rs;
    chamadaRelogio(*this, QStringLiteral("Call SP_ConsultaRelogioSefaz (:CodEmpresa,:CodCnpj)"))
        .openInto(rs);
    if (rs.isEmpty())
        return false;
    *segundos = rs.field(QStringLiteral("DesvioSegundos")).asInteger();
    *medidoEm = rs.field(QStringLiteral("MedidoEm")).asDateTime().toQDateTime();
    return true;
}
