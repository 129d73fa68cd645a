#include "fiscal/ClassificacaoSefaz.h"

namespace nfce {

namespace {

bool denegada(int c) {
    return c == 110 || c == 301 || c == 302 || c == 303;
}

bool pausa(int c) {
    return c == 108 || c == 109 || c == 656;
}

} // namespace

Classe classeAutorizacao(int c) {
    if (c == 100 || c == 150)
        return Classe::Autorizada;
    if (denegada(c))
        return Classe::Denegada;
    if (pausa(c))
        return Classe::Pausa;
    if (c == 103 || c == 105)
        return Classe::EmProcessamento;
    if (c == 204 || c == 539)
        return Classe::Duplicidade;
    return Classe::Rejeitada;
}

Classe classeConsulta(int c) {
    if (c == 100 || c == 150)
        return Classe::Autorizada;
    if (denegada(c))
        return Classe::Denegada;
    if (pausa(c))
        return Classe::Pausa;
    if (c == 217)
        return Classe::Desconhecida;
    if (c == 101 || c == 151 || c == 155)
        return Classe::Cancelada;
    return Classe::PedidoRecusado;
}

} // namespace nfce
