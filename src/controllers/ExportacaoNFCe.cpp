#include "controllers/ExportacaoNFCe.h"

#include "data/ResultSet.h"
#include "fiscal/ArquivoZip.h"
#include "platform/ReportDocument.h"
#include "platform/ReportExport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <stdexcept>

namespace exportacaonfce {

namespace {
// The month's files carry customers' CPFs: readable by their owner only, from the moment they
// exist (made empty with those rights before anything is written into them).
void soDoDono(const QString& caminho) {
    QFile f(caminho);
    if (!f.exists() && f.open(QIODevice::WriteOnly))
        f.close();
    if (!QFile::setPermissions(caminho, QFile::ReadOwner | QFile::WriteOwner))
        throw std::runtime_error(
            QStringLiteral("Não foi possível restringir o acesso a %1.").arg(caminho).toStdString());
}

constexpr auto kEsq = Qt::AlignLeft | Qt::AlignVCenter;
constexpr auto kDir = Qt::AlignRight | Qt::AlignVCenter;
constexpr auto kCentro = Qt::AlignCenter;
const QString kMoeda = QStringLiteral("#,##0.00");
} // namespace

QString nomeArquivo(const QString& cnpj, int ano, int mes) {
    QString d;
    for (QChar c : cnpj)
        if (c.isLetterOrNumber())
            d += c;
    return QStringLiteral("%1-%2-%3.zip")
        .arg(d)
        .arg(ano, 4, 10, QLatin1Char('0'))
        .arg(mes, 2, 10, QLatin1Char('0'));
}

ReportTemplate modeloEmitidas(const QString& dtaini, const QString& dtafim, const QString& filtro) {
    ReportTemplate t;
    t.name = QStringLiteral("NFC-e emitidas");
    t.fileName = QStringLiteral("NFCeEmitidas");
    t.variables = {{QStringLiteral("Dtaini"), dtaini},
                   {QStringLiteral("Dtafim"), dtafim},
                   {QStringLiteral("Filtro"), filtro}};
    t.groupField = QStringLiteral("Situacao");

    t.title.height = 22;
    t.title.text({0, 0, 190, 8}, QStringLiteral("NFC-E EMITIDAS"), kCentro, true).fontPt = 14;
    t.title.text({0, 10, 95, 5}, QStringLiteral("Período: [Dtaini] à [Dtafim]"));
    t.title.text({95, 10, 95, 5}, QStringLiteral("Emissão: [DATE] [TIME]"), kDir);
    t.title.text({0, 15, 190, 5}, QStringLiteral("[Filtro]"));
    t.title.line(21);

    ReportBand& gh = t.groupHeader;
    gh.height = 14;
    gh.text({0, 1, 190, 6}, QStringLiteral("[Situacao]"), kEsq, true).fontPt = 11;
    gh.text({0, 8, 12, 5}, QStringLiteral("Série"), kCentro, true);
    gh.text({12, 8, 22, 5}, QStringLiteral("Número"), kDir, true);
    gh.text({34, 8, 22, 5}, QStringLiteral("Até"), kDir, true);
    gh.text({58, 8, 32, 5}, QStringLiteral("Data"), kCentro, true);
    gh.text({90, 8, 30, 5}, QStringLiteral("Caixa"), kEsq, true);
    gh.text({120, 8, 18, 5}, QStringLiteral("Venda"), kDir, true);
    gh.text({140, 8, 25, 5}, QStringLiteral("Motivo"), kEsq, true);
    gh.text({165, 8, 25, 5}, QStringLiteral("Valor"), kDir, true);
    gh.line(13.6);

    ReportBand& d = t.detail;
    d.height = 5;
    d.text({0, 0, 12, 5}, QStringLiteral("[Serie]"), kCentro);
    d.text({12, 0, 22, 5}, QStringLiteral("[Numero]"), kDir);
    d.text({34, 0, 22, 5}, QStringLiteral("[NumeroFinal]"), kDir);
    d.text({58, 0, 32, 5}, QStringLiteral("[Data]"), kCentro, false,
           QStringLiteral("dd/mm/yyyy hh:nn"));
    d.text({90, 0, 30, 5}, QStringLiteral("[NomeCaixa]"));
    d.text({120, 0, 18, 5}, QStringLiteral("[Venda]"), kDir);
    d.text({140, 0, 25, 5}, QStringLiteral("[Motivo]"));
    d.text({165, 0, 25, 5}, QStringLiteral("[Total]"), kDir, false, kMoeda);

    ReportBand& gf = t.groupFooter;
    gf.height = 9;
    gf.line(0.5, 100, 90);
    gf.text({100, 1, 40, 5}, QStringLiteral("Quantidade"), kDir, true);
    gf.text({140, 1, 18, 5}, QStringLiteral("[SUM(Quantidade)]"), kDir, true,
            QStringLiteral("#,##0"));
    gf.text({158, 1, 32, 5}, QStringLiteral("[SUM(Total)]"), kDir, true, kMoeda);

    t.summary.height = 10;
    t.summary.line(1);
    t.summary.text({60, 3, 80, 6}, QStringLiteral("Total geral"), kDir, true);
    t.summary.text({140, 3, 18, 6}, QStringLiteral("[SUM(Quantidade)]"), kDir, true,
                   QStringLiteral("#,##0"));
    t.summary.text({158, 3, 32, 6}, QStringLiteral("[SUM(Total)]"), kDir, true, kMoeda);

    t.pageFooter.height = 8;
    t.pageFooter.text({0, 2, 190, 5}, QStringLiteral("[PAGE#]"), kCentro);

    using K = ExportColumn::Kind;
    t.exportColumns = {
        {QStringLiteral("Situação"), QStringLiteral("Situacao"), K::Text},
        {QStringLiteral("Série"), QStringLiteral("Serie"), K::Integer},
        {QStringLiteral("Número"), QStringLiteral("Numero"), K::Integer},
        {QStringLiteral("Até"), QStringLiteral("NumeroFinal"), K::Integer},
        {QStringLiteral("Quantidade"), QStringLiteral("Quantidade"), K::Integer},
        {QStringLiteral("Data"), QStringLiteral("Data"), K::DateTime},
        {QStringLiteral("Caixa"), QStringLiteral("NomeCaixa"), K::Text},
        {QStringLiteral("Venda"), QStringLiteral("Venda"), K::Integer},
        {QStringLiteral("Chave"), QStringLiteral("Chave"), K::Text},
        {QStringLiteral("Valor"), QStringLiteral("Total"), K::Money},
        {QStringLiteral("Motivo"), QStringLiteral("Motivo"), K::Text},
    };
    return t;
}

MemoryReportTable tabelaEmitidas(const ResultSet& linhas) {
    using K = ReportTable::Kind;
    const QList<MemoryReportTable::Column> colunas = {
        {QStringLiteral("Situacao"), K::Text},      {QStringLiteral("Serie"), K::Integer},
        {QStringLiteral("Numero"), K::Integer},     {QStringLiteral("NumeroFinal"), K::Integer},
        {QStringLiteral("Quantidade"), K::Integer}, {QStringLiteral("Data"), K::DateTime},
        {QStringLiteral("NomeCaixa"), K::Text},     {QStringLiteral("Venda"), K::Integer},
        {QStringLiteral("Chave"), K::Text},         {QStringLiteral("Total"), K::Number},
        {QStringLiteral("Motivo"), K::Text}};
    MemoryReportTable t(colunas);
    for (int r = 0; r < linhas.rowCount(); ++r) {
        QVector<QVariant> v;
        for (const MemoryReportTable::Column& c : colunas) {
            const FieldRef f = linhas.fieldAt(r, linhas.columnIndex(c.name));
            switch (c.kind) {
            case K::Integer:
                v << QVariant(qlonglong(f.asInt64()));
                break;
            case K::Number:
                v << QVariant(f.asFloat());
                break;
            case K::DateTime:
                v << QVariant(f.isNull() ? QDateTime() : f.asDateTime().toQDateTime());
                break;
            case K::Text:
                v << QVariant(f.asString());
                break;
            }
        }
        t.addRow(v);
    }
    return t;
}

Resultado gravar(const ResultSet& arquivos, const ResultSet& emitidas, const QString& caminhoZip,
                 int ano, int mes) {
    Resultado r;
    nfce::ArquivoZip zip;
    const int cTipo = arquivos.columnIndex(QStringLiteral("Tipo"));
    const int cNome = arquivos.columnIndex(QStringLiteral("Nome"));
    const int cXml = arquivos.columnIndex(QStringLiteral("Xml"));
    for (int i = 0; i < arquivos.rowCount(); ++i) {
        const QString tipo = arquivos.fieldAt(i, cTipo).asString();
        const QString pasta = tipo == QLatin1String("nfe")      ? QStringLiteral("NFCe/")
                              : tipo == QLatin1String("evento") ? QStringLiteral("Eventos/")
                                                                : QStringLiteral("Inutilizacoes/");
        zip.adicionar(pasta + arquivos.fieldAt(i, cNome).asString(),
                      arquivos.fieldAt(i, cXml).asString().toUtf8());
        (tipo == QLatin1String("nfe")      ? r.notas
         : tipo == QLatin1String("evento") ? r.eventos
                                           : r.inutilizacoes)++;
    }
    QString erro;
    soDoDono(caminhoZip);
    if (!zip.gravar(caminhoZip, &erro))
        throw std::runtime_error(erro.toStdString());
    soDoDono(caminhoZip);
    r.zip = caminhoZip;

    const QFileInfo info(caminhoZip);
    const QString base = info.dir().filePath(info.completeBaseName() + QStringLiteral("-resumo"));
    const QDate primeiro(ano, mes, 1);
    const ReportTemplate modelo =
        modeloEmitidas(primeiro.toString(QStringLiteral("dd/MM/yyyy")),
                       primeiro.addMonths(1).addDays(-1).toString(QStringLiteral("dd/MM/yyyy")),
                       QStringLiteral("Todos os caixas, todas as situações"));
    const MemoryReportTable tabela = tabelaEmitidas(emitidas);
    r.csv = base + QStringLiteral(".csv");
    soDoDono(r.csv);
    if (!reportexport::toCsv(modelo, tabela, r.csv, &erro))
        throw std::runtime_error(erro.toStdString());
    soDoDono(r.csv);
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        ReportDocument documento(modelo, tabela);
        r.pdf = base + QStringLiteral(".pdf");
        soDoDono(r.pdf);
        if (!reportexport::toPdf(documento, r.pdf, &erro))
            throw std::runtime_error(erro.toStdString());
        soDoDono(r.pdf);
    }
    return r;
}

} // namespace exportacaonfce
