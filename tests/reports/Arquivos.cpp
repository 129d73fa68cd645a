#include "Arquivos.h"

#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {
QByteArray executar(const QString& programa, const QStringList& args) {
    QProcess p;
    p.start(programa, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}
} // namespace

QStringList textoPdf(const QString& caminho) {
    const QString texto = QString::fromUtf8(executar(
        QStringLiteral("pdftotext"), {QStringLiteral("-layout"), caminho, QStringLiteral("-")}));
    QStringList linhas;
    for (const QString& l : texto.split(u'\n'))
        if (!l.trimmed().isEmpty())
            linhas << l.simplified();
    return linhas;
}

QByteArray entradaZip(const QString& caminho, const QString& entrada) {
    return executar(QStringLiteral("unzip"), {QStringLiteral("-p"), caminho, entrada});
}

Planilha lerXlsx(const QString& caminho) {
    Planilha p;
    // Shared strings, in order.
    QStringList textos;
    {
        QXmlStreamReader x(entradaZip(caminho, QStringLiteral("xl/sharedStrings.xml")));
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"t")
                textos << x.readElementText();
    }
    // Styles: bold fonts, and for each cell format its font and number format.
    QList<bool> fontesNegrito;
    QHash<int, QString> formatos;
    struct Xf {
        int fonte = 0, formato = 0;
    };
    QList<Xf> xfs;
    {
        QXmlStreamReader x(entradaZip(caminho, QStringLiteral("xl/styles.xml")));
        bool emFontes = false, emXfs = false;
        while (!x.atEnd()) {
            const auto t = x.readNext();
            if (t == QXmlStreamReader::StartElement) {
                const auto a = x.attributes();
                if (x.name() == u"fonts")
                    emFontes = true;
                else if (x.name() == u"cellXfs")
                    emXfs = true;
                else if (emFontes && x.name() == u"font")
                    fontesNegrito << false;
                else if (emFontes && x.name() == u"b")
                    fontesNegrito.last() = true;
                else if (x.name() == u"numFmt")
                    formatos.insert(a.value(QLatin1String("numFmtId")).toInt(),
                                    a.value(QLatin1String("formatCode")).toString());
                else if (emXfs && x.name() == u"xf")
                    xfs << Xf{a.value(QLatin1String("fontId")).toInt(),
                              a.value(QLatin1String("numFmtId")).toInt()};
            } else if (t == QXmlStreamReader::EndElement) {
                if (x.name() == u"fonts")
                    emFontes = false;
                else if (x.name() == u"cellXfs")
                    emXfs = false;
            }
        }
    }
    const QByteArray folha = entradaZip(caminho, QStringLiteral("xl/worksheets/sheet1.xml"));
    QXmlStreamReader x(folha);
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (x.name() == u"row") {
            p.linhas.append(QList<Planilha::Celula>());
        } else if (x.name() == u"c") {
            const QXmlStreamAttributes a = x.attributes();
            Planilha::Celula c;
            const bool texto = a.value(QLatin1String("t")) == u"s";
            // Blank cells are not written: place the cell by its reference ("C7" is column 3).
            int coluna = 0;
            for (QChar ch : a.value(QLatin1String("r")).toString())
                if (ch.isLetter())
                    coluna = coluna * 26 + (ch.unicode() - 'A' + 1);
            const int estilo = a.value(QLatin1String("s")).toInt();
            if (estilo < xfs.size()) {
                c.negrito = fontesNegrito.value(xfs[estilo].fonte);
                c.formato = formatos.value(xfs[estilo].formato);
            }
            while (!(x.readNext() == QXmlStreamReader::EndElement && x.name() == u"c"))
                if (x.tokenType() == QXmlStreamReader::StartElement && x.name() == u"v")
                    c.valor = x.readElementText();
            if (texto)
                c.valor = textos.value(c.valor.toInt());
            c.numero = !texto;
            QList<Planilha::Celula>& linha = p.linhas.last();
            while (linha.size() < coluna - 1)
                linha.append(Planilha::Celula());
            linha.append(c);
        }
    }
    p.ok = !folha.isEmpty() && !x.hasError();
    return p;
}
