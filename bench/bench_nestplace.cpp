// Placement on a sheet, a timed driver:
//  - time per placement against the number of parts already on the sheet
//    (1 to 500): two small parts laid alternately one at a time on a
//    3000 x 1500 sheet, so every search subtracts the NFPs of all placed
//    parts; the ratio is against the time with one part on the sheet;
//  - filling a 3000 x 1500 sheet with 1000 copies of a small part, rows of
//    copies at its pitch (goal below 10 s);
//  - utilisation of the same job of mixed parts by the row search with
//    half-turned copies against a plain bottom-left fill (one part at a time
//    at the lowest, then leftmost free position): part area over the
//    sheet width times the height used (goal: ratio at least 1.05).
//
// Run: bench_nestplace [sections: any of p (per placement), f (fill),
//                       u (utilisation), default pfu]

#include "nest/knestnfpcache.h"
#include "nest/knestpart.h"
#include "nest/knestsheet.h"

#include "entity/kentitypolyline.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstring>

using namespace KNest;

namespace {

KEntityHandle polyline(const QVector<QPointF>& pts)
{
    QList<KBulgeVertex> v;
    for (const QPointF& p : pts)
        v.append(KBulgeVertex(p.x(), p.y(), 0));
    v.append(v.first());
    return KEntityHandle(new KEntityPolyline(v));
}

QVector<QPointF> rect(double w, double h)
{
    return {QPointF(0, 0), QPointF(w, 0), QPointF(w, h), QPointF(0, h)};
}

KNestItem part(const char* name, const QVector<QPointF>& pts, double spacing)
{
    return KNestPartBasic::create(QString::fromLatin1(name), polyline(pts), {}, spacing, false);
}

KNestSheet bigSheet(const char* name)
{
    return KNestSheet(QString::fromLatin1(name), polyline(rect(3000, 1500)), {}, 0.5);
}

double usedHeightUtilisation(const KNestSheet& s)
{
    if (s.placements().isEmpty())
        return 0.0;
    double area = 0.0;
    for (const PlacementInfo& p : s.placements())
        area += p.part->area();
    const QRectF b = s.placements().last().bounds;
    const QRectF sheet = s.outline().outer.boundingRect();
    const double h = b.bottom() - sheet.top();
    return h > 0 ? area / (sheet.width() * h) : 0.0;
}

void perPlacement()
{
    KNestNfpCache::instance().clear();
    KNestSheet s = bigSheet("perPlacement");
    const KNestItem a = part("tri", {QPointF(0, 0), QPointF(40, 0), QPointF(10, 30)}, 0.5);
    const KNestItem b = part("ell", {QPointF(0, 0), QPointF(30, 0), QPointF(30, 8), QPointF(8, 8), QPointF(8, 25),
                                     QPointF(0, 25)},
                             0.5);
    const int marks[] = {1, 10, 50, 100, 200, 300, 400, 500};
    std::printf("time per placement, two parts laid alternately one at a time\n");
    std::printf("%10s %14s %10s\n", "on sheet", "ms/placement", "/ at 1");
    double first = 0.0;
    int next = 0;
    QElapsedTimer t;
    while (next < int(sizeof marks / sizeof marks[0])) {
        const int n = s.placements().size();
        const KNestItem& it = n % 2 ? b : a;
        if (n + 1 == marks[next] || n == marks[next]) {
            // Average over four placements around the mark.
            t.start();
            int done = 0;
            for (int k = 0; k < 4; ++k)
                done += s.placeOne(s.placements().size() % 2 ? b : a, nullptr) ? 1 : 0;
            const double ms = t.nsecsElapsed() / 1e6 / 4;
            if (done == 0)
                break;
            if (next == 0)
                first = ms;
            std::printf("%10d %14.3f %10.2f\n", marks[next], ms, first > 0 ? ms / first : 0.0);
            ++next;
            continue;
        }
        if (!s.placeOne(it, nullptr))
            break;
    }
}

void fillSheet()
{
    KNestNfpCache::instance().clear();
    KNestSheet s = bigSheet("fill");
    const KNestItem p = part("small", {QPointF(0, 0), QPointF(60, 0), QPointF(60, 20), QPointF(25, 20),
                                       QPointF(25, 45), QPointF(0, 45)},
                             0.5);
    QElapsedTimer t;
    t.start();
    bool stop = false;
    int calls = 0;
    while (s.placedCount() < 1000) {
        const QList<PlacementInfo> got = s.findPlacementsLimited(p, 1000 - s.placedCount(), &stop);
        if (got.isEmpty())
            break;
        s.appendPlacements(got);
        ++calls;
    }
    const double sec = t.nsecsElapsed() / 1e9;
    std::printf("\nfill 3000 x 1500 with 1000 copies: %d placed in %.2f s (%d searches), %.3f ms per part, "
                "goal 10 s: %s\n",
                s.placedCount(), sec, calls, sec * 1000 / std::max(1, s.placedCount()),
                sec < 10 && s.placedCount() == 1000 ? "met" : "missed");
}

struct JobPart
{
    KNestItem item;
    int count;
};

QList<JobPart> mixedJob()
{
    return {{part("u1", {QPointF(0, 0), QPointF(90, 0), QPointF(90, 60), QPointF(65, 60), QPointF(65, 20),
                         QPointF(25, 20), QPointF(25, 60), QPointF(0, 60)},
                  0.5),
             60},
            {part("t1", {QPointF(0, 0), QPointF(80, 0), QPointF(20, 50)}, 0.5), 80},
            {part("l1", {QPointF(0, 0), QPointF(70, 0), QPointF(70, 15), QPointF(15, 15), QPointF(15, 55),
                         QPointF(0, 55)},
                  0.5),
             80},
            {part("r1", rect(45, 30), 0.5), 60}};
}

void utilisation()
{
    KNestNfpCache::instance().clear();
    QElapsedTimer t;
    // Row search with half-turned copies, as the line nesting drives it.
    KNestSheet rows(QStringLiteral("rows"), polyline(rect(1500, 3000)), {}, 0.5);
    rows.rowSelectMode = 2;
    t.start();
    bool stop = false;
    int rowParts = 0;
    for (const JobPart& jp : mixedJob()) {
        int left = jp.count;
        const KNestItem turned = jp.item->rotated(jp.item->center(), 180);
        bool own = true;
        int misses = 0;
        while (left > 0 && misses < 2) {
            const QList<PlacementInfo> got = rows.findPlacementsLimited(own ? jp.item : turned, left, &stop);
            own = !own;
            if (got.isEmpty()) {
                ++misses;
                continue;
            }
            misses = 0;
            rows.appendPlacements(got);
            for (const PlacementInfo& p : got)
                left -= p.part->partCount();
        }
        rowParts += jp.count - left;
    }
    const double rowSec = t.nsecsElapsed() / 1e9;

    // Reference: plain bottom-left fill, one part at a time, own orientation.
    KNestNfpCache::instance().clear();
    KNestSheet blf(QStringLiteral("blf"), polyline(rect(1500, 3000)), {}, 0.5);
    t.start();
    int blfParts = 0;
    for (const JobPart& jp : mixedJob())
        for (int i = 0; i < jp.count; ++i)
            blfParts += blf.placeOne(jp.item, nullptr) ? 1 : 0;
    const double blfSec = t.nsecsElapsed() / 1e9;

    const double ur = usedHeightUtilisation(rows), ub = usedHeightUtilisation(blf);
    std::printf("\nutilisation of 280 mixed parts on a 1500 x 3000 sheet (part area / width x height used)\n");
    std::printf("%-22s %8s %10s %8s\n", "", "parts", "utilis.", "s");
    std::printf("%-22s %8d %10.3f %8.2f\n", "row search", rowParts, ur, rowSec);
    std::printf("%-22s %8d %10.3f %8.2f\n", "bottom-left fill", blfParts, ub, blfSec);
    std::printf("ratio row search / bottom-left fill: %.3f (goal 1.05: %s)\n", ub > 0 ? ur / ub : 0.0,
                ub > 0 && ur / ub >= 1.05 ? "met" : "missed");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const char* sections = argc > 1 ? argv[1] : "pfu";
    if (std::strchr(sections, 'p'))
        perPlacement();
    if (std::strchr(sections, 'f'))
        fillSheet();
    if (std::strchr(sections, 'u'))
        utilisation();
    return 0;
}
