// Genetic nesting: utilisation and wall time of our genetic driver on a fixed
// set of part families (rectangles, L shapes, gears, jigsaw-like interlocking
// parts, plates with holes), against the reference in the same run: the
// genetic strategy's single run of the unchanged input (largest parts first,
// no turns). The driver runs with 1, 4 and 8 threads on the same seed, so
// the results must agree and only the time changes.
//
// usage: bench_genetic [parts per family (default 40)] [generations (default 3)] [population (default 8)]

#include "nest/knestgenetic.h"

#include "entity/kentities.h"
#include "nestfamilies.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace DeepNest;

namespace {

QVector<QPointF> gearPoints(double r, int teeth)
{
    QVector<QPointF> p;
    for (int i = 0; i < teeth * 4; ++i) {
        const double a = 2 * M_PI * i / (teeth * 4);
        const double rr = (i % 4 < 2) ? r : r * 0.8;
        p.append(QPointF(rr * std::cos(a), rr * std::sin(a)));
    }
    return p;
}

// A 40 x 40 square with a tab on its right side and a notch on its left.
QVector<QPointF> jigsawPoints()
{
    return {QPointF(0, 0),   QPointF(40, 0),  QPointF(40, 15), QPointF(48, 12), QPointF(48, 28),
            QPointF(40, 25), QPointF(40, 40), QPointF(0, 40),  QPointF(0, 25),  QPointF(8, 28),
            QPointF(8, 12),  QPointF(0, 15)};
}

KCutPath contourOf(const QVector<QPointF>& pts, bool reverse = false)
{
    QVector<QPointF> q = pts;
    if (reverse)
        std::reverse(q.begin(), q.end());
    return KCutPath::fromPolyline(q + QVector<QPointF>{q.first()});
}

QVector<QPointF> rect(double x, double y, double w, double h)
{
    return {QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)};
}

KNestComponment record(const QString& kind, int id, const QVector<QPointF>& outer,
                       const QList<QVector<QPointF>>& holes, const KNestParamBlock* block)
{
    KNestComponment c;
    c.entity = NestFamilies::closedPolyline(outer);
    c.outline = contourOf(outer);
    for (const auto& h : holes) {
        c.innerEntities.append(NestFamilies::closedPolyline(h));
        c.holes.append(contourOf(h, true));
    }
    c.id = id;
    c.textId = kind;
    c.params = block;
    return c;
}

KNestStrategy_DeepNest input(int perFamily, const KNestParamBlock* block)
{
    KNestStrategy_DeepNest s;
    int id = 0;
    for (int i = 0; i < perFamily; ++i) {
        const int v = i % 4; // four sizes per family
        s.parts << record(QStringLiteral("rect%1").arg(v), id++, rect(0, 0, 60 + 20 * v, 30 + 5 * v), {}, block);
        const double w = 50 + 10 * v, h = 40 + 10 * v, t = 15;
        s.parts << record(QStringLiteral("L%1").arg(v), id++,
                          NestFamilies::lShape(w, h, t), {}, block);
        s.parts << record(QStringLiteral("gear%1").arg(v), id++, gearPoints(20 + 5 * v, 12), {}, block);
        s.parts << record(QStringLiteral("jig"), id++, jigsawPoints(), {}, block);
        s.parts << record(QStringLiteral("plate%1").arg(v), id++, rect(0, 0, 80 + 10 * v, 60),
                          {rect(15, 15, 30 + 5 * v, 30)}, block);
    }
    // Largest bounding rectangle first, as the input of a genetic run comes.
    std::stable_sort(s.parts.begin(), s.parts.end(), [](const KNestComponment& a, const KNestComponment& b) {
        const QRectF ra = a.outline.boundingRect(), rb = b.outline.boundingRect();
        return ra.width() * ra.height() > rb.width() * rb.height();
    });
    for (int i = 0; i < 8; ++i) {
        KNestSheet sh;
        sh.entity = NestFamilies::closedPolyline(rect(0, 0, 1500, 1000));
        sh.outline = contourOf(rect(0, 0, 1500, 1000));
        sh.sheetId = i;
        sh.params = block;
        s.sheets << sh;
    }
    return s;
}

// Part area over the area of the used sheets, the last one counted only up
// to the rectangle from its corner to the farthest extents of its parts.
double utilisation(const KNestStrategy_DeepNest& s, const QList<KNestSheet>& sheets)
{
    double partArea = 0.0;
    int lastSheet = -1;
    double right = 0.0, top = 0.0;
    for (int i = 0; i < s.placedParts.size(); ++i) {
        partArea += s.placedParts[i].netArea();
        const KNestPotision& p = s.positions[i];
        const QRectF b = s.placedParts[i].outline.boundingRect().translated(p.x, p.y);
        if (p.sheetNumber > lastSheet) {
            lastSheet = p.sheetNumber;
            right = b.right();
            top = b.bottom();
        } else if (p.sheetNumber == lastSheet) {
            right = std::max(right, b.right());
            top = std::max(top, b.bottom());
        }
    }
    if (lastSheet < 0)
        return 0.0;
    const QRectF r = sheets.first().outline.boundingRect();
    const double used = lastSheet * r.width() * r.height() + (right - r.left()) * (top - r.top());
    return partArea / used;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int perFamily = argc > 1 ? std::max(1, atoi(argv[1])) : 40;
    const int generations = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    const int population = argc > 3 ? std::max(1, atoi(argv[3])) : 8;
    KNestParamBlock block;
    const KNestStrategy_DeepNest base = input(perFamily, &block);
    std::printf("%d parts (5 families), sheets 1500 x 1000, %d generations of %d\n", int(base.parts.size()),
                generations, population);

    KNestStrategy_DeepNest plain = base;
    DeepNestRunContext ctx;
    QElapsedTimer t;
    t.start();
    plain.run(ctx);
    const double plainMs = t.elapsed();
    const double plainU = utilisation(plain, base.sheets);
    std::printf("reference single run: placed %d, utilisation %.3f, %.0f ms\n", int(plain.placedParts.size()), plainU,
                plainMs);

    double oneThreadMs = 0.0;
    double firstFitness = 0.0;
    for (int threads : {1, 4, 8}) {
        KNestGeneticSettings s;
        s.populationCount = population;
        s.generations = generations;
        s.threadCount = threads;
        s.seed = 1;
        KNestGeneticDriver driver(base, s);
        t.restart();
        const QList<KNestStrategy_DeepNest> pop = driver.run(nullptr);
        const double ms = t.elapsed();
        if (threads == 1) {
            oneThreadMs = ms;
            firstFitness = pop.first().fitness;
        }
        const double u = utilisation(pop.first(), base.sheets);
        std::printf("threads %d: placed %d, utilisation %.3f (x %.3f of the reference), %.0f ms (speed-up %.2f over 1 "
                    "thread)%s\n",
                    threads, int(pop.first().placedParts.size()), u, u / plainU, ms, oneThreadMs / ms,
                    pop.first().fitness == firstFitness ? "" : "  RESULT DIFFERS");
    }
    return 0;
}
