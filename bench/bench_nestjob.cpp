// The line-nest executor on the part families of nestfamilies.h: 5 families
// x 8 kinds x 6 copies = 240 parts (1 mm spacing) on 1500 x 1000 sheets, with
// the process-wide pool limited to 1, 4 and 8 threads. Reports per thread
// count the wall time, the parts placed, the sheets used and the utilisation
// (net part area over the area of the used sheets, the last one counted up to
// the height its parts reach), and the speed-up against the one-thread run
// (the reference), which must place the same parts the same way.
//
// usage: bench_nestjob [copies [threads ...]]  (threads: 1 4 8 by default;
// the reference is the first count). Each run also prints a digest of the
// exact positions, to compare the layout of two builds.

#include "nestfamilies.h"

#include "nest/knestexecutor.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QThreadPool>

#include <cmath>
#include <cstdio>

using namespace KNest;

namespace {

struct RunResult
{
    double seconds = 0;
    double attributeSeconds = 0; // the parallel phase: every part's form chosen
    int placed = 0;
    int sheetsUsed = 0;
    double utilisation = 0;
    QStringList layout;
};

RunResult runOnce(int threads, int copies)
{
    QThreadPool::globalInstance()->setMaxThreadCount(threads);
    QList<KNestPartPair> parts;
    for (int f = 0; f < NestFamilies::FamilyCount; ++f)
        for (int i = 0; i < 8; ++i) {
            const NestFamilies::FamilyPart p = NestFamilies::familyPart(f, i);
            const KNestItem item = KNestPartBasic::create(p.name, p.outer, p.holes, 0.5, false);
            if (item)
                parts.append({item, copies});
        }
    const KEntityHandle sheetEntity = NestFamilies::closedPolyline(NestFamilies::rectangle(1500, 1000));
    QList<KNestPartPair> sheets{{KNestItem(new KNestSheet(QStringLiteral("S"), sheetEntity, {}, 0.5)), 4}};
    KNestExec_LineNest exec(parts, sheets);
    bool stop = false;
    QElapsedTimer t;
    t.start();
    RunResult r;
    exec.run([&](const KNestAbstractExecutor::NestCallbackInfo &info) {
        if (info.state != 1 && r.attributeSeconds == 0)
            r.attributeSeconds = t.nsecsElapsed() / 1e9;
    }, &stop);
    r.seconds = t.nsecsElapsed() / 1e9;
    double partArea = 0;
    double usedArea = 0;
    for (const KNestItem &s : exec.sheets()) {
        const auto *sheet = static_cast<const KNestSheet *>(s.data());
        if (sheet->placements().isEmpty())
            continue;
        ++r.sheetsUsed;
        r.placed += sheet->placedCount();
        for (const PlacementInfo &p : sheet->placements()) {
            partArea += p.part->area();
            const QPointF ref = p.part->referencePoint();
            r.layout.append(QString::asprintf("%.17g %.17g", ref.x(), ref.y()));
        }
        const QRectF box = sheet->outline().outer.boundingRect();
        const QRectF used = sheet->placements().last().bounds;
        usedArea += box.width() * (used.bottom() - box.top());
    }
    // Full sheets count whole; the last one up to its parts' height.
    r.utilisation = usedArea > 0 ? partArea / usedArea : 0;
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int copies = argc > 1 ? std::max(1, atoi(argv[1])) : 6;
    std::printf("line-nest executor, %d parts (5 families x 8 kinds x %d)\n", 40 * copies, copies);
    QList<int> counts;
    for (int i = 2; i < argc; ++i)
        if (atoi(argv[i]) > 0)
            counts.append(std::min(64, atoi(argv[i])));
    if (counts.isEmpty())
        counts = {1, 4, 8};
    RunResult reference;
    for (int i = 0; i < counts.size(); ++i) {
        const int threads = counts[i];
        const RunResult r = runOnce(threads, copies);
        if (i == 0)
            reference = r;
        const QByteArray digest =
            QCryptographicHash::hash(r.layout.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
        std::printf("threads %d: %.2f s (forms %.2f s), placed %d, sheets %d, utilisation %.6f, layout %s, "
                    "speed-up vs %d thread(s) %.2f (forms %.2f)%s\n",
                    threads, r.seconds, r.attributeSeconds, r.placed, r.sheetsUsed, r.utilisation,
                    digest.constData(), counts[0],
                    r.seconds > 0 ? reference.seconds / r.seconds : 0.0,
                    r.attributeSeconds > 0 ? reference.attributeSeconds / r.attributeSeconds : 0.0,
                    r.layout == reference.layout ? "" : " (LAYOUT DIFFERS)");
    }
    return 0;
}
