#include "reports/GraficoAbc.h"

#include "platform/Regional.h"
#include "platform/ReportTable.h"

#include <QChart>
#include <QGraphicsScene>
#include <QLegend>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>

#include <algorithm>

namespace {
// The chart is laid out on a scene of this size (pixels) and scaled into the target, so its
// proportions are the same on every device. Fonts are in pixels for the same reason: a point
// size would follow the device's resolution instead of the scene's scale.
constexpr double kLargura = 900;
constexpr double kAltura = 560;
// Slices thinner than this share carry no label: their names would only overprint each other.
constexpr double kMenorRotulo = 1.5;
// Qt Charts handles a pie of some hundreds of slices; a year of a large shop ranks a hundred
// thousand products, which it would take minutes to build. Past this many slices the rest of
// the ranking shares one last slice, so the whole and every share stay true.
constexpr int kMaxFatias = 500;

QFont fonte(int pixels, bool negrito = false) {
    QFont f;
    f.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                   QStringLiteral("DejaVu Sans")});
    f.setPixelSize(pixels);
    f.setBold(negrito);
    f.setStyleStrategy(QFont::PreferNoShaping); // no ligatures: the PDF's text stays searchable
    return f;
}
} // namespace

void pintarGraficoAbc(QPainter& painter, const QRectF& alvo, const ReportTable& linhas) {
    struct Fatia {
        QString nome;
        double valor;
    };
    QList<Fatia> fatias;
    const int desc = linhas.columnIndex(QStringLiteral("Descricao"));
    const int qtd = linhas.columnIndex(QStringLiteral("TotalQuantidade"));
    double total = 0;
    if (desc >= 0 && qtd >= 0) {
        for (int r = 0; r < linhas.rowCount(); ++r) {
            const double v = linhas.number(r, qtd);
            if (v > 0) {
                fatias.append({linhas.value(r, desc).toString(), v});
                total += v;
            }
        }
    }
    std::stable_sort(fatias.begin(), fatias.end(),
                     [](const Fatia& a, const Fatia& b) { return a.valor > b.valor; });
    if (fatias.size() > kMaxFatias) {
        double resto = 0;
        for (qsizetype i = kMaxFatias - 1; i < fatias.size(); ++i)
            resto += fatias[i].valor;
        const qsizetype demais = fatias.size() - (kMaxFatias - 1);
        fatias.resize(kMaxFatias - 1);
        fatias.append({QStringLiteral("Demais %1 produtos").arg(demais), resto});
    }

    QGraphicsScene cena;
    auto* grafico = new QChart;
    cena.addItem(grafico);
    grafico->setAnimationOptions(QChart::NoAnimation);
    grafico->setBackgroundVisible(false);
    grafico->setTitle(QStringLiteral("Gráfico de Produtos Mais Vendidos"));
    grafico->setTitleFont(fonte(22, true));
    grafico->legend()->hide();

    auto* serie = new QPieSeries;
    serie->setPieSize(0.62);
    // All slices in one append: appending one by one recomputes every share each time.
    QList<QPieSlice*> lista;
    lista.reserve(fatias.size());
    for (const Fatia& f : fatias) {
        const double parte = 100.0 * f.valor / total;
        auto* s = new QPieSlice(
            QStringLiteral("%1 (%2 %)").arg(f.nome, formatFloat(QStringLiteral("0.0"), parte)),
            f.valor);
        s->setLabelFont(fonte(13));
        s->setLabelPosition(QPieSlice::LabelOutside);
        s->setLabelArmLengthFactor(0.12);
        s->setLabelVisible(parte >= kMenorRotulo);
        // White borders part a few slices; on hundreds they would paint the pie white.
        if (fatias.size() <= 60)
            s->setBorderColor(Qt::white);
        else
            s->setPen(Qt::NoPen);
        lista.append(s);
    }
    serie->append(lista);
    grafico->addSeries(serie);
    grafico->resize(kLargura, kAltura);
    cena.setSceneRect(0, 0, kLargura, kAltura);
    cena.render(&painter, alvo, cena.sceneRect(), Qt::KeepAspectRatio);
}
