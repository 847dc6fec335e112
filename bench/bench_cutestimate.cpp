// The cutting-time estimate, a timed driver:
//  - speed: the estimate of a drawing of 10^4 contours (goal: under 2 s),
//    against computing the cut paths of the same contours alone;
//  - accuracy: the estimate of a smaller drawing against the time the
//    simulated card takes to cut it (card clock), as a ratio.
//
// Run: bench_cutestimate [contours of the cut job, default 100] [card clock scale, default 5]

#include "cutting/kcutestimate.h"
#include "cutting/kcutter.h"
#include "cutting/kcuttingprocess.h"
#include "document/kdocument.h"
#include "entity/kentitypolyline.h"
#include "motion/kmotionmanager.h"
#include "process/kprocessparameter.h"
#include "settings/kusersetting.h"
#include "mccsimclient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cmath>
#include <cstdio>

namespace {

// Times the cutting-time estimate on drawings of 10^4 squares, then lets the simulated card cut a
// smaller grid and compares its clock with the estimate. Both parts go through estimateDrawing,
// but only the second puts its squares into the document, which the cutter works from. main has to
// load the card, start the motion manager and fix the settings first, because the estimate reads
// the settings and process parameters at the moment it is called. While the card works, spin keeps
// Qt events flowing, as no event loop runs otherwise.
KEntityHandle square(double x, double y, double size)
{
    QList<KBulgeVertex> v;
    for (const QPointF &p : {QPointF(x, y), QPointF(x + size, y), QPointF(x + size, y + size), QPointF(x, y + size),
                             QPointF(x, y)}) {
        KBulgeVertex b;
        b.x = p.x();
        b.y = p.y();
        v << b;
    }
    KEntityHandle e = makeEntity<KEntityPolyline>(v);
    // All squares share layer 1; main sets entry 1 of the line speeds to 100.
    e->setLayer(1, false);
    return e;
}

// Fills rows from (10, 10). pitch is measured from corner to corner, so it must exceed size to
// leave a gap: 5 at pitch 8 leaves 3 mm.
KEntityList grid(int count, double size, double pitch)
{
    KEntityList list;
    // Rounded up so that the rows never outnumber the columns: 100 squares give 10 columns, 101
    // give 11.
    const int cols = int(std::ceil(std::sqrt(double(count))));
    for (int i = 0; i < count; ++i)
        list << square(10 + (i % cols) * pitch, 10 + (i / cols) * pitch, size);
    return list;
}

// Replaces the contents of the current document and numbers the new entities from 1 in list order.
void place(const KEntityList &list)
{
    KDocument *doc = KDocument::currentDocument();
    for (const KEntityHandle &e : doc->entities())
        doc->removeEntity(e, false);
    int n = 1;
    for (const KEntityHandle &e : list) {
        e->order = n++;
        doc->addEntity(e, false);
    }
}

// Waits at least ms milliseconds while delivering Qt events. A plain sleep would hold back queued
// signals and timers of this thread.
void spin(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

// Waits in two stages, up to 5 s for the first poll and then up to 15 s for a connection with bit
// 32 set in both state entries 1 and 2. False means one of the limits ran out.
bool startMotionManager()
{
    KMotionManager *mgr = KMotionManager::instance();
    mgr->init();
    if (!mgr->waitForFirstPoll(5000))
        return false;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 15000) {
        // value() gives 0 for a missing entry, so a list that is still too short counts as not
        // ready.
        const QList<int> st = mgr->motorState();
        if (mgr->connectState() && (st.value(1) & 32) && (st.value(2) & 32))
            return true;
        spin(20);
    }
    return false;
}

// Taking the parameter snapshot and reading the options fall inside the measured time. ms is
// written without a check and must not be null.
GetEstimateTime::Result estimateDrawing(const KEntityList &list, double *ms)
{
    QElapsedTimer t;
    t.start();
    const GetEstimateTime::Result r = GetEstimateTime::estimate(list, list, KProcessParameter::instance()->snapshot(),
                                                                GetEstimateTime::Options::fromSettings(), nullptr);
    *ms = t.nsecsElapsed() / 1e6;
    return r;
}

// 10^4 squares on a grid: kinds different sizes (5 mm and up in steps of a
// micron), repeated in turn; kinds = count makes every contour different.
KEntityList kindsGrid(int count, int kinds)
{
    KEntityList list;
    const int cols = int(std::ceil(std::sqrt(double(count))));
    // The size depends on i % kinds: with 100 kinds it runs from 5.000 to 5.099 and square 100 is
    // 5.000 again; with 10000 kinds it goes on to 14.999.
    for (int i = 0; i < count; ++i)
        list << square(10 + (i % cols) * 8, 10 + (i / cols) * 8, 5 + (i % kinds) * 0.001);
    return list;
}

void speedOf(const char *name, const KEntityList &list)
{
    QElapsedTimer ref;
    ref.start();
    // The edges are summed and printed to show how much geometry the reference time stands for.
    int edges = 0;
    for (const KEntityHandle &e : list)
        edges += e->computeCutPath(0.01).size();
    const double refMs = ref.nsecsElapsed() / 1e6;
    double ms = 0;
    const GetEstimateTime::Result r = estimateDrawing(list, &ms);
    // The goal counts as met only if the estimate also ran to completion, so one that ends early
    // cannot pass by being fast.
    std::printf("estimate  %-26s %6d contours  %8.1f ms  (cut paths alone %6.1f ms, %d edges)  x_reference %.1f  "
                "estimated %.1f s of work  goal 2000 ms: %s\n",
                name, int(list.size()), ms, refMs, edges, refMs > 0 ? ms / refMs : 0.0,
                r.totals.cutSeconds + r.totals.emptyMoveSeconds, r.completed && ms < 2000 ? "met" : "missed");
}

// The number of contours stays at 10^4 and only the number of distinct shapes changes, which shows
// how far the estimate's time depends on repetition.
void speed()
{
    speedOf("one square", grid(10000, 5, 8));
    speedOf("100 kinds of square", kindsGrid(10000, 100));
    speedOf("every square different", kindsGrid(10000, 10000));
}

void accuracy(MccSimClient &sim, int contours)
{
    const KEntityList list = grid(contours, 20, 40);
    place(list);
    double ms = 0;
    const GetEstimateTime::Result r = estimateDrawing(list, &ms);
    // Piercing time is left out of the sum and printed beside it, so the ratio covers cutting and
    // empty moves only.
    const double estimated = r.totals.cutSeconds + r.totals.emptyMoveSeconds;

    KCutter *cutter = KCutter::instance();
    // Read before the cut command, so the card time also includes whatever passes between the
    // command and the first move.
    const double cardStart = sim.timeMs();
    QElapsedTimer wall;
    wall.start();
    cutter->cut();
    // The job may not be running yet when cut() returns. Without this wait the next loop could see
    // an idle cutter and end at once.
    while (!cutter->isRunning() && wall.elapsed() < 5000)
        spin(1);
    // The 30 minute limit is wall time counted from the cut command, as the timer is not
    // restarted.
    while ((cutter->isRunning() || cutter->cuttingProcess()->isRunning()) && wall.elapsed() < 1800000)
        spin(5);
    // Card time, not wall time: at scale 5, a job of 60 card seconds takes about 12 s on the wall
    // clock.
    const double cardSeconds = (sim.timeMs() - cardStart) / 1000.0;
    std::printf("accuracy       %5d contours  estimated %8.2f s (cut %.2f, empty moves %.2f, piercing %.2f not added)  "
                "card %8.2f s  estimate/card %.3f  wall %.1f s  job message '%s'  unknown commands %d\n",
                contours, estimated, r.totals.cutSeconds, r.totals.emptyMoveSeconds, r.totals.pierceSeconds,
                cardSeconds, cardSeconds > 0 ? estimated / cardSeconds : 0.0, wall.elapsed() / 1000.0,
                qPrintable(cutter->cuttingProcess()->lastMessage()), int(sim.unknownCommands().size()));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int contours = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    // The card is never run slower than real time; a missing argument gives 5, and anything below
    // 1 or unreadable gives 1.
    const double scale = argc > 2 ? std::max(1.0, std::atof(argv[2])) : 5.0;
    MccSimClient sim;
    if (!sim.isLoaded()) {
        std::fprintf(stderr, "simulated card not loaded: %s\n", qPrintable(sim.errorString()));
        return 1;
    }
    sim.reset("i10=1000");
    sim.setClock(scale);
    if (!startMotionManager()) {
        std::fprintf(stderr, "motion manager did not start\n");
        return 1;
    }
    // These settings stay in force for both the estimate and the cut, so the two describe the same
    // job.
    KUserSetting *s = KUserSetting::instance();
    s->setSplineToPolylineTol(0.01);
    s->setEnableGlobleFocus(false);
    s->setSoftwareLimitation(false);
    s->setIsRepeateCut(false);
    s->setUpperInterpolartion(true);
    s->setCurrentRelativeZero(QPointF(0, 0));
    // The list is read, changed in one entry and written back, which keeps the speeds of the other
    // entries. It needs at least two entries.
    QList<double> lineSpeed = KProcessParameter::instance()->lineSpeed();
    lineSpeed[1] = 100;
    KProcessParameter::instance()->setLineSpeed(lineSpeed);
    speed();
    accuracy(sim, contours);
    KMotionManager::instance()->shutdown();
    return 0;
}
