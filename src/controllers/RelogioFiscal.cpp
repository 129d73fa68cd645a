#include "controllers/RelogioFiscal.h"

#include "data/DataModule.h"
#include "fiscal/FusoHorario.h"
#include "fiscal/Xml.h"
#include "models/U_RelogioFiscalModel.h"

#include <cstdlib>
#include <stdexcept>

namespace RelogioFiscal {

namespace {

TRelogioFiscalModel modelo(const Empresa& e) {
    TRelogioFiscalModel m;
    m.CodEmpresa = e.codigo;
    m.CodCnpj = e.cnpj;
    m.Conexao = e.conexao;
    return m;
}

} // namespace

Empresa daSessao() {
    return {DM->codEmpresa(), DM->cnpj(), nullptr};
}

QDateTime agoraUtc(const Empresa& e) {
    try {
        const TRelogioFiscalModel::Leitura l = modelo(e).Ler();
        if (l.agoraUtc.isValid()) {
            nfce::relogio::aprender(l.agoraUtc, l.uf, l.municipio);
            return l.agoraUtc;
        }
    } catch (const std::exception&) {
        // the server is away: its clock as last learnt
    }
    const QDateTime aprendido = nfce::relogio::agoraUtc();
    if (!aprendido.isValid())
        throw nfce::XmlError("Relógio do servidor indisponível.");
    return aprendido;
}

QDateTime agoraNaLoja(const Empresa& e) {
    agoraUtc(e);
    return nfce::relogio::agoraNaLoja();
}

void conferirSefaz(const QDateTime& dhRecbto, const Empresa& e) {
    if (!dhRecbto.isValid())
        return;
    try {
        modelo(e).RegistrarSefaz(dhRecbto);
    } catch (const std::exception&) {
    }
}

QString avisoGerente() {
    int desvio = 0;
    QDateTime quando;
    try {
        if (!modelo(daSessao()).Desvio(&desvio, &quando))
            return {};
    } catch (const std::exception&) {
        return {};
    }
    if (std::abs(desvio) <= kDesvioMaximoSegundos)
        return {};
    const int minutos = (std::abs(desvio) + 30) / 60;
    return QStringLiteral("O relógio do servidor de banco de dados está %1 min %2 em relação ao "
                          "relógio da SEFAZ (última resposta em %3). A SEFAZ rejeita a NFC-e "
                          "emitida mais de 5 minutos fora do seu relógio: acerte o relógio do "
                          "servidor (NTP).")
        .arg(minutos)
        .arg(desvio > 0 ? QStringLiteral("atrasado") : QStringLiteral("adiantado"))
        .arg(quando.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
}

} // namespace RelogioFiscal
