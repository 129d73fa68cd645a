#pragma once

#include <QString>

// The NFC-e access key (44 characters) and its parts.
namespace nfce {

// The IBGE code of a state ("SP" -> 35); 0 for an unknown abbreviation.
int codigoUF(const QString& uf);

// The key's check digit (mod 11 over the first 43 characters, weights 2..9 from the right,
// character value = code - 48 so letters of an alphanumeric CNPJ count too).
int digitoVerificador(const QString& chave43);

// cUF, AAMM, CNPJ, 65, series (3), number (9), tpEmis, cNF, DV.
QString montarChave(int cUF, const QString& aamm, const QString& cnpj, int serie, int numero,
                    int tpEmis, const QString& cnf);

// A code the state accepts as cNF for this number: 8 digits, not the number itself, not a run
// of one digit nor an ascending sequence (rejection 897).
bool cnfAceito(const QString& cnf, int numero);

// 8 random digits accepted for any number (the number is not known yet: a code equal to a
// 8-digit number is refused later, so such codes are avoided here).
QString novoCnf();

// The key in 11 groups of four separated by blanks, as the DANFE prints it.
QString chaveEmGrupos(const QString& chave);

} // namespace nfce
