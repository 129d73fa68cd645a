#include "fiscal/ChaveAcesso.h"

#include <QHash>
#include <QRandomGenerator>

namespace nfce {

int codigoUF(const QString& uf) {
    static const QHash<QString, int> codigos{
        {"RO", 11}, {"AC", 12}, {"AM", 13}, {"RR", 14}, {"PA", 15}, {"AP", 16}, {"TO", 17},
        {"MA", 21}, {"PI", 22}, {"CE", 23}, {"RN", 24}, {"PB", 25}, {"PE", 26}, {"AL", 27},
        {"SE", 28}, {"BA", 29}, {"MG", 31}, {"ES", 32}, {"RJ", 33}, {"SP", 35}, {"PR", 41},
        {"SC", 42}, {"RS", 43}, {"MS", 50}, {"MT", 51}, {"GO", 52}, {"DF", 53}};
    return codigos.value(uf.trimmed().toUpper(), 0);
}

int digitoVerificador(const QString& chave43) {
    int soma = 0;
    int peso = 2;
    for (qsizetype i = chave43.size() - 1; i >= 0; --i) {
        soma += (chave43.at(i).unicode() - 48) * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int r = soma % 11;
    return r < 2 ? 0 : 11 - r;
}

QString montarChave(int cUF, const QString& aamm, const QString& cnpj, int serie, int numero,
                    int tpEmis, const QString& cnf) {
    const QString base = QStringLiteral("%1").arg(cUF, 2, 10, QLatin1Char('0')) + aamm + cnpj +
                         QStringLiteral("65") + QStringLiteral("%1").arg(serie, 3, 10, QLatin1Char('0')) +
                         QStringLiteral("%1").arg(numero, 9, 10, QLatin1Char('0')) +
                         QString::number(tpEmis) + cnf;
    return base + QString::number(digitoVerificador(base));
}

bool cnfAceito(const QString& cnf, int numero) {
    if (cnf.size() != 8)
        return false;
    for (QChar c : cnf)
        if (!c.isDigit())
            return false;
    if (cnf == QStringLiteral("%1").arg(numero, 8, 10, QLatin1Char('0')))
        return false;
    if (cnf == QString(8, cnf.at(0)))
        return false;
    // 12345678, 23456789, 34567890, ... 01234567: each digit one above the last (9 -> 0).
    bool sequencia = true;
    for (int i = 1; i < 8 && sequencia; ++i)
        sequencia = (cnf.at(i).digitValue() - cnf.at(i - 1).digitValue() + 10) % 10 == 1;
    return !sequencia;
}

QString novoCnf() {
    for (;;) {
        const QString cnf = QStringLiteral("%1").arg(
            QRandomGenerator::system()->bounded(10000000, 100000000), 8, 10, QLatin1Char('0'));
        if (cnfAceito(cnf, 0))
            return cnf;
    }
}

QString chaveEmGrupos(const QString& chave) {
    QStringList grupos;
    for (qsizetype i = 0; i < chave.size(); i += 4)
        grupos << chave.mid(i, 4);
    return grupos.join(QLatin1Char(' '));
}

} // namespace nfce
