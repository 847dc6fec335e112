// Utilisation of the line nest against a plain bottom-left fill of the same
// parts in the same run, on part families of this benchmark's own:
//  - single-copy families: many different parts of one kind, one of each
//    (goal: ratio line nest / bottom-left at least 1.0 on every family);
//  - many-copy families: a few parts of one kind, many copies of each
//    (goal: ratio at least 1.05 on every family).
// Each family is laid on a strip 600 wide, once on a long strip and once on
// a short one that still takes every part; utilisation is the part area over
// the strip width times the length used, and the length used must not
// depend on how long the strip is (goal: within 2 %).
// Bottom-left: one part at a time, largest first, in its own orientation, at
// the lowest and then leftmost free position.
//
// Run: bench_nestutil [family name to run alone]

#include "nestfamilies.h"

#include "nest/knestexecutor.h"
#include "nest/knestlayoutcheck.h"
#include "nest/knestnfpcache.h"
#include "nest/knestpart.h"
#include "nest/knestsheet.h"

#include "entity/kentitypolyline.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

using namespace KNest;

namespace {

constexpr double stripWidth = 600.0;
constexpr double partGap = 1.0;

KEntityHandle rectEntity(double w, double h)
{
    return NestFamilies::closedPolyline(NestFamilies::rectangle(w, h));
}

QVector<QPointF> tee(double w, double h, double t)
{
    const double a = (w - t) / 2;
    return {QPointF(0, 0), QPointF(w, 0), QPointF(w, t), QPointF(a + t, t), QPointF(a + t, h), QPointF(a, h),
            QPointF(a, t), QPointF(0, t)};
}

QVector<QPointF> triangle(double w, double h, double skew)
{
    return {QPointF(0, 0), QPointF(w, 0), QPointF(w * skew, h)};
}

QVector<QPointF> comb(int teeth, double tooth, double gap, double base, double height)
{
    const double w = teeth * tooth + (teeth - 1) * gap;
    QVector<QPointF> p{QPointF(0, 0), QPointF(w, 0)};
    double x = w;
    for (int i = 0; i < teeth; ++i) {
        p << QPointF(x, height) << QPointF(x - tooth, height);
        x -= tooth;
        if (i + 1 < teeth) {
            p << QPointF(x, base) << QPointF(x - gap, base);
            x -= gap;
        }
    }
    return p;
}

struct Family
{
    const char* name;
    // Part i of the family (the same i, the same part).
    std::function<NestFamilies::FamilyPart(int)> part;
};

QList<Family> families()
{
    using namespace NestFamilies;
    auto own = [](const char* prefix, const QVector<QPointF>& pts, int i) {
        FamilyPart p;
        p.outer = closedPolyline(pts);
        p.name = QString::fromLatin1(prefix) + QString::number(i);
        return p;
    };
    return {
        {"rect", [](int i) { return familyPart(Rectangles, i); }},
        {"ell", [](int i) { return familyPart(LShapes, i); }},
        {"gear", [](int i) { return familyPart(Gears, i); }},
        {"jigsaw", [](int i) { return familyPart(Jigsaw, i); }},
        {"holed", [](int i) { return familyPart(Holed, i); }},
        {"tee", [own](int i) { return own("tee", tee(50 + 6 * (i % 5), 40 + 4 * (i % 3), 12), i); }},
        {"triangle", [own](int i) { return own("tri", triangle(60 + 7 * (i % 6), 35 + 5 * (i % 4), 0.2 * (i % 4)), i); }},
        {"comb", [own](int i) { return own("comb", comb(3 + i % 3, 10, 9 + (i % 2) * 3, 10, 40 + 5 * (i % 4)), i); }},
    };
}

struct Job
{
    QList<KNestPartPair> parts;
    double area = 0.0;
    int count = 0;
};

Job makeJob(const Family& f, bool manyCopies)
{
    Job job;
    const int kinds = manyCopies ? 3 : 16;
    const int copies = manyCopies ? 30 : 1;
    for (int i = 0; i < kinds; ++i) {
        const NestFamilies::FamilyPart fp = f.part(i);
        const KNestItem p = KNestPartBasic::create(fp.name, fp.outer, fp.holes, partGap / 2, false);
        if (!p)
            continue;
        job.parts.append({p, copies});
        job.area += p->area() * copies;
        job.count += copies;
    }
    return job;
}

struct Outcome
{
    int placed = 0;
    double length = 0.0; // strip length used
    double seconds = 0.0;
    QString problem;
};

Outcome measure(const KNestSheet& sheet)
{
    Outcome o;
    o.placed = sheet.placedCount();
    if (!sheet.placements().isEmpty()) {
        const QRectF used = sheet.placements().last().bounds;
        o.length = used.bottom() - sheet.outline().outer.boundingRect().top();
    }
    o.problem = sheetLayoutProblem(sheet);
    return o;
}

Outcome lineNest(const Job& job, double length)
{
    QElapsedTimer t;
    t.start();
    const KNestItem strip(new KNestSheet(QStringLiteral("strip"), rectEntity(stripWidth, length), {}, partGap / 2));
    KNestExec_LineNest exec(job.parts, {{strip, 1}});
    bool stop = false;
    exec.run(&stop);
    Outcome o = measure(*static_cast<const KNestSheet*>(exec.sheets().first().data()));
    o.seconds = t.nsecsElapsed() / 1e9;
    return o;
}

Outcome bottomLeft(const Job& job, double length)
{
    QElapsedTimer t;
    t.start();
    KNestNfpCache::instance().clear();
    KNestSheet strip(QStringLiteral("strip"), rectEntity(stripWidth, length), {}, partGap / 2);
    QList<KNestPartPair> parts = job.parts;
    std::stable_sort(parts.begin(), parts.end(), [](const KNestPartPair& a, const KNestPartPair& b) {
        return std::fabs(a.first->outline().outer.area()) > std::fabs(b.first->outline().outer.area());
    });
    for (const KNestPartPair& p : parts)
        for (int i = 0; i < p.second; ++i)
            if (!strip.placeOne(p.first, nullptr))
                break;
    Outcome o = measure(strip);
    o.seconds = t.nsecsElapsed() / 1e9;
    return o;
}

double utilisation(const Job& job, const Outcome& o)
{
    return o.length > 0 ? job.area / (stripWidth * o.length) : 0.0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const char* only = argc > 1 ? argv[1] : nullptr;
    bool allMet = true;
    std::printf("strip %g wide, part gap %g; utilisation = part area / (width x length used)\n", stripWidth, partGap);
    std::printf("%-9s %-6s %5s | %6s %6s %8s %8s | %6s %6s %8s %8s | %6s %5s %5s\n", "family", "copies", "parts",
                "line", "util", "long", "short", "blf", "util", "long", "short", "ratio", "goal", "len");
    for (bool many : {false, true}) {
        for (const Family& f : families()) {
            if (only && std::strcmp(only, f.name) != 0)
                continue;
            const Job job = makeJob(f, many);
            const double longStrip = 20000.0;
            const Outcome ll = lineNest(job, longStrip);
            const Outcome bl = bottomLeft(job, longStrip);
            // A short strip that still takes every part.
            const double shortStrip = std::ceil(std::max(ll.length, bl.length) * 1.1 + partGap);
            const Outcome ls = lineNest(job, shortStrip);
            const Outcome bs = bottomLeft(job, shortStrip);
            const double ul = utilisation(job, ll), ub = utilisation(job, bl);
            const double ratio = ub > 0 ? ul / ub : 0.0;
            const double goal = many ? 1.05 : 1.0;
            const auto within = [](const Outcome& a, const Outcome& b) {
                return a.length > 0 && std::fabs(a.length - b.length) <= 0.02 * a.length;
            };
            const bool allPlaced =
                ll.placed == job.count && bl.placed == job.count && ls.placed == job.count && bs.placed == job.count;
            const bool sound = ll.problem.isEmpty() && bl.problem.isEmpty() && ls.problem.isEmpty() && bs.problem.isEmpty();
            const bool met = ratio >= goal && within(ll, ls) && within(bl, bs) && allPlaced && sound;
            allMet = allMet && met;
            std::printf("%-9s %-6s %5d | %6d %6.3f %8.1f %8.1f | %6d %6.3f %8.1f %8.1f | %6.3f %5.2f %5s %s%s%s\n",
                        f.name, many ? "many" : "single", job.count, ll.placed, ul, ll.length, ls.length, bl.placed, ub,
                        bl.length, bs.length, ratio, goal, within(ll, ls) && within(bl, bs) ? "ok" : "DIFF",
                        met ? "met" : "MISSED", sound ? "" : " overlap: ",
                        sound ? "" : qPrintable(ll.problem + bl.problem + ls.problem + bs.problem));
            std::fflush(stdout);
        }
    }
    std::printf("all goals: %s\n", allMet ? "met" : "missed");
    return 0;
}
