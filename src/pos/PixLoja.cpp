#include "pos/PixLoja.h"

#include "controllers/UPixController.h"

#include <stdexcept>

namespace {
pix::Recebedor& dados() {
    static pix::Recebedor r;
    return r;
}
} // namespace

namespace PixLoja {

const pix::Recebedor& atualizar() {
    TPixController c;
    if (c.Consultar()) {
        const pix::Recebedor r = c.Recebedor();
        dados() = r.definido() && pix::conferir(r).isEmpty() ? r : pix::Recebedor{};
    }
    return dados();
}

const pix::Recebedor& atual() {
    return dados();
}

void esquecer() {
    dados() = {};
}

QByteArray payloadVenda(double valor, int codPedido) {
    const Currency v = Currency::fromDouble(valor);
    if (!dados().definido() || v <= Currency() || pix::valorTexto(v) == QLatin1String("0.00"))
        return {};
    try {
        return pix::payload(dados(), v, QString::number(codPedido));
    } catch (const std::invalid_argument&) {
        return {}; // beyond what a code carries: no code rather than a wrong one
    }
}

} // namespace PixLoja
