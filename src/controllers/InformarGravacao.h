#pragma once

// Says how a save of the accounts windows went: "Dados gravados com sucesso." (information) or
// "Erro ao gravados os dados." (error), caption "TILVAR". Returns `gravou`.
bool informarGravacao(bool gravou);
