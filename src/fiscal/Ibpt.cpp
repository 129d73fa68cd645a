#include "fiscal/Ibpt.h"

#include "fiscal/MontadorNFCe.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

namespace ibpt {

namespace {

const QString kLei = QStringLiteral("Tributos Totais Incidentes (Lei Federal 12.741/2012)");
const QStringList kColunas = {"codigo",   "ex",       "tipo",           "descricao", "nacionalfederal",
                              "importadosfederal", "estadual", "municipal", "vigenciainicio",
                              "vigenciafim", "chave", "versao", "fonte"};

// "1.234,56" from a value already in cents.
QString reais(Currency v) {
    const int64_t centavos = v.raw() / 100;
    const int64_t abs = centavos < 0 ? -centavos : centavos;
    QString inteiro = QString::number(abs / 100);
    for (qsizetype i = inteiro.size() - 3; i > 0; i -= 3)
        inteiro.insert(i, QLatin1Char('.'));
    return (centavos < 0 ? QStringLiteral("-") : QString()) + inteiro + QLatin1Char(',') +
           QStringLiteral("%1").arg(abs % 100, 2, 10, QLatin1Char('0'));
}

// The fields of one line: ';'-separated, a field in double quotes may hold ';' and "" for ".
QStringList campos(const QString& linha) {
    QStringList c;
    QString atual;
    bool aspas = false;
    for (qsizetype i = 0; i < linha.size(); ++i) {
        const QChar ch = linha.at(i);
        if (aspas) {
            if (ch == QLatin1Char('"')) {
                if (i + 1 < linha.size() && linha.at(i + 1) == QLatin1Char('"')) {
                    atual += ch;
                    ++i;
                } else {
                    aspas = false;
                }
            } else {
                atual += ch;
            }
        } else if (ch == QLatin1Char('"')) {
            aspas = true;
        } else if (ch == QLatin1Char(';')) {
            c << atual;
            atual.clear();
        } else {
            atual += ch;
        }
    }
    c << atual;
    return c;
}

// A rate: 0 to 100 with up to four decimals, '.' (or ',') as separator.
bool taxa(const QString& texto, Currency* v) {
    static const QRegularExpression re(QStringLiteral("^[0-9]{1,3}([.,][0-9]{1,4})?$"));
    QString t = texto.trimmed();
    if (!re.match(t).hasMatch())
        return false;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return Currency::parse(t, v) && v->raw() <= 100 * 10000;
}

QDate data(const QString& texto) {
    return QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy"));
}

QString decodificar(const QByteArray& bytes) {
    QByteArray b = bytes;
    if (b.startsWith("\xEF\xBB\xBF"))
        b.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = utf8.decode(b);
    if (!utf8.hasError())
        return s;
    return QString::fromLatin1(b); // the IBPT's usual encoding
}

} // namespace

Tributos& Tributos::operator+=(const Tributos& o) {
    federal += o.federal;
    estadual += o.estadual;
    municipal += o.municipal;
    return *this;
}

bool importado(int origem) {
    return origem == 1 || origem == 2 || origem == 6 || origem == 7;
}

Tributos doItem(Currency valor, const Aliquotas& a, Currency impFederalProduto) {
    Tributos t;
    if (!a.daTabela) {
        t.federal = nfce::percentualEmCentavos(valor, impFederalProduto);
        return t;
    }
    t.federal = nfce::percentualEmCentavos(valor, a.federal);
    t.estadual = nfce::percentualEmCentavos(valor, a.estadual);
    t.municipal = nfce::percentualEmCentavos(valor, a.municipal);
    return t;
}

QString textoLei(const Tributos& s, bool fonteIbpt) {
    QString t = kLei + QStringLiteral(": Federal R$ %1 Estadual R$ %2 Municipal R$ %3")
                           .arg(reais(s.federal), reais(s.estadual), reais(s.municipal));
    if (fonteIbpt)
        t += QStringLiteral(" Fonte: IBPT");
    return t;
}

bool ehTextoLei(const QString& texto) {
    return texto.startsWith(kLei);
}

Tabela lerTabela(const QByteArray& conteudo, const QString& nomeArquivo) {
    Tabela t;
    static const QRegularExpression reUf(QStringLiteral("TabelaIBPTax([A-Za-z]{2})"));
    const QRegularExpressionMatch m = reUf.match(QFileInfo(nomeArquivo).fileName());
    if (m.hasMatch())
        t.uf = m.captured(1).toUpper();

    const QStringList linhas = decodificar(conteudo).split(QLatin1Char('\n'));
    QStringList erros;
    const auto erro = [&](int numero, const QString& motivo) {
        erros << QStringLiteral("Linha %1: %2").arg(numero).arg(motivo);
    };
    const QString cabecalho = linhas.isEmpty() ? QString() : linhas.first().trimmed();
    QStringList nomes = campos(cabecalho.toLower());
    if (!nomes.isEmpty() && nomes.last().isEmpty())
        nomes.removeLast(); // a ';' at the end of the line
    if (nomes != kColunas)
        throw ErroTabela(QStringLiteral("Linha 1: não é uma tabela IBPT (o cabeçalho deve ser %1).")
                             .arg(kColunas.join(QLatin1Char(';')))
                             .toStdString());

    static const QRegularExpression reNcm(QStringLiteral("^[0-9]{8}$"));
    static const QRegularExpression reCodigo(QStringLiteral("^[0-9]{1,9}$"));
    static const QRegularExpression reEx(QStringLiteral("^[0-9]{0,3}$"));
    QHash<QString, int> vistas; // tipo|codigo|ex -> line
    t.linhas.reserve(linhas.size());
    for (qsizetype i = 1; i < linhas.size() && erros.size() < 10; ++i) {
        const int numero = int(i) + 1;
        QString texto = linhas.at(i);
        if (texto.endsWith(QLatin1Char('\r')))
            texto.chop(1);
        if (texto.trimmed().isEmpty())
            continue;
        QStringList c = campos(texto);
        if (c.size() == kColunas.size() + 1 && c.last().trimmed().isEmpty())
            c.removeLast();
        if (c.size() != kColunas.size()) {
            erro(numero, QStringLiteral("%1 colunas; a tabela tem %2.").arg(c.size()).arg(kColunas.size()));
            continue;
        }
        Linha l;
        l.numero = numero;
        l.codigo = c.at(0).trimmed();
        l.ex = c.at(1).trimmed();
        bool ok = false;
        l.tipo = c.at(2).trimmed().toInt(&ok);
        if (!ok || l.tipo < 0 || l.tipo > 2) {
            erro(numero, QStringLiteral("tipo \"%1\" inválido (0 NCM, 1 NBS, 2 LC 116).").arg(c.at(2)));
            continue;
        }
        if (!(l.tipo == 0 ? reNcm : reCodigo).match(l.codigo).hasMatch()) {
            erro(numero, QStringLiteral("código \"%1\" inválido%2.")
                             .arg(l.codigo, l.tipo == 0 ? QStringLiteral(" (NCM de 8 dígitos)") : QString()));
            continue;
        }
        if (!reEx.match(l.ex).hasMatch()) {
            erro(numero, QStringLiteral("exceção \"%1\" inválida.").arg(l.ex));
            continue;
        }
        const struct {
            int coluna;
            Currency* valor;
            const char* nome;
        } taxas[] = {{4, &l.nacional, "federal nacional"},
                     {5, &l.importado, "federal de importados"},
                     {6, &l.estadual, "estadual"},
                     {7, &l.municipal, "municipal"}};
        bool taxasOk = true;
        for (const auto& x : taxas) {
            if (!taxa(c.at(x.coluna), x.valor)) {
                erro(numero, QStringLiteral("alíquota %1 \"%2\" inválida (0 a 100).")
                                 .arg(QLatin1String(x.nome), c.at(x.coluna)));
                taxasOk = false;
                break;
            }
        }
        if (!taxasOk)
            continue;
        const QDate inicio = data(c.at(8));
        const QDate fim = data(c.at(9));
        if (!inicio.isValid() || !fim.isValid() || fim < inicio) {
            erro(numero, QStringLiteral("vigência \"%1\" a \"%2\" inválida (dd/mm/aaaa).").arg(c.at(8), c.at(9)));
            continue;
        }
        const QString versao = c.at(11).trimmed();
        if (t.linhas.isEmpty() && t.versao.isEmpty()) {
            t.inicio = inicio;
            t.fim = fim;
            t.versao = versao;
            t.chave = c.at(10).trimmed();
            t.fonte = c.at(12).trimmed();
            if (t.versao.isEmpty() || t.versao.size() > 20) {
                erro(numero, QStringLiteral("versão \"%1\" inválida.").arg(versao));
                continue;
            }
        } else if (inicio != t.inicio || fim != t.fim || versao != t.versao) {
            erro(numero, QStringLiteral("vigência ou versão diferente da primeira linha."));
            continue;
        }
        const QString chave = QStringLiteral("%1|%2|%3").arg(l.tipo).arg(l.codigo, l.ex);
        const auto repetida = vistas.constFind(chave);
        if (repetida != vistas.cend()) {
            erro(numero, QStringLiteral("código %1%2 repete a linha %3.")
                             .arg(l.codigo, l.ex.isEmpty() ? QString() : QStringLiteral(" exceção ") + l.ex)
                             .arg(*repetida));
            continue;
        }
        vistas.insert(chave, numero);
        t.linhas.append(l);
    }
    if (!erros.isEmpty())
        throw ErroTabela(erros.join(QLatin1Char('\n')).toStdString());
    if (t.linhas.isEmpty())
        throw ErroTabela("A tabela IBPT não tem linhas.");
    t.chave = t.chave.left(20);
    t.fonte = t.fonte.left(100);
    return t;
}

Tabela lerArquivo(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw ErroTabela(QStringLiteral("Não foi possível ler o arquivo %1.").arg(caminho).toStdString());
    return lerTabela(f.readAll(), caminho);
}

QByteArray linhasJson(const Tabela& t) {
    QByteArray j;
    j.reserve(t.linhas.size() * 64);
    j += '[';
    const auto texto = [](Currency c) { return c.toDecimalText().toLatin1(); };
    bool primeiro = true;
    for (const Linha& l : t.linhas) {
        if (!primeiro)
            j += ',';
        primeiro = false;
        // Codes and exceptions are digits only (checked above): no escaping needed.
        j += '[' + QByteArray::number(l.numero) + ",\"" + l.codigo.toLatin1() + "\",\"" +
             l.ex.toLatin1() + "\"," + QByteArray::number(l.tipo) + ",\"" + texto(l.nacional) +
             "\",\"" + texto(l.importado) + "\",\"" + texto(l.estadual) + "\",\"" +
             texto(l.municipal) + "\"]";
    }
    j += ']';
    return j;
}

} // namespace ibpt
