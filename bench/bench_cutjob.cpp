// Cutting jobs on the simulated card, a timed driver:
//  - start latency: from the cutter's cut command to the first move line on
//    the card ("$G00…") for 10^3 and 10^4 parts, against computing the cut
//    paths of the same parts alone (the reference); goal: 10^4 parts in 1 s;
//  - streaming: a long PC-interpolated job (a slow spiral, minutes of cutting at
//    card time) with the card's queue watched at every 2 ms: how often it ran
//    dry while program lines were still pending, against the lines streamed.
//
// Run: bench_cutjob [minutes of cutting for the streaming job, default 10]

#include "cutting/kcutter.h"
#include "cutting/kcuttingprocess.h"
#include "device/kdevicejournal.h"
#include "document/kdocument.h"
#include "entity/kentitypolyline.h"
#include "motion/kmotionmanager.h"
#include "motion/kmotorbuffer.h"
#include "process/kprocessparameter.h"
#include "settings/kusersetting.h"
#include "mccsimclient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>

#include <cmath>
#include <cstdio>

namespace {

KEntityHandle polyline(const QList<QPointF> &points, int layer = 1)
{
    QList<KBulgeVertex> v;
    for (const QPointF &p : points) {
        KBulgeVertex b;
        b.x = p.x();
        b.y = p.y();
        v << b;
    }
    KEntityHandle e = makeEntity<KEntityPolyline>(v);
    e->setLayer(layer, false);
    return e;
}

void spin(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

bool startMotionManager()
{
    KMotionManager *mgr = KMotionManager::instance();
    mgr->init();
    if (!mgr->waitForFirstPoll(5000))
        return false;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 15000) {
        const QList<int> st = mgr->motorState();
        if (mgr->connectState() && (st.value(1) & 32) && (st.value(2) & 32))
            return true;
        spin(20);
    }
    return false;
}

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

void waitJobEnd(KCutter *cutter)
{
    QElapsedTimer t;
    t.start();
    while ((cutter->isRunning() || cutter->cuttingProcess()->isRunning()) && t.elapsed() < 1200000)
        spin(10);
}

void startLatency(MccSimClient &sim, int parts)
{
    KEntityList list;
    const int cols = int(std::ceil(std::sqrt(double(parts))));
    for (int i = 0; i < parts; ++i) {
        const double x = 10 + (i % cols) * 8.0, y = 10 + (i / cols) * 8.0;
        list << polyline({QPointF(x, y), QPointF(x + 5, y), QPointF(x + 5, y + 5), QPointF(x, y + 5), QPointF(x, y)});
    }
    place(list);
    // the reference: the cut paths of the parts alone
    QElapsedTimer ref;
    ref.start();
    int edges = 0;
    for (const KEntityHandle &e : list)
        edges += e->computeCutPath(0.01).size();
    const double refMs = ref.nsecsElapsed() / 1e6;

    KCutter *cutter = KCutter::instance();
    sim.clearLog();
    QElapsedTimer t;
    t.start();
    cutter->cut();
    double firstLineMs = -1;
    int scanned = 0;
    while (t.elapsed() < 60000) {
        const QStringList log = sim.commandLog();
        for (int i = scanned; i < log.size(); ++i) {
            if (log[i].startsWith(QLatin1String("$G00"))) {
                firstLineMs = t.nsecsElapsed() / 1e6;
                break;
            }
        }
        scanned = log.size();
        if (firstLineMs >= 0)
            break;
        QThread::usleep(200);
    }
    cutter->stop();
    waitJobEnd(cutter);
    std::printf("start latency  %6d parts  first move line %8.1f ms  cut paths alone %7.1f ms (%d edges)  x_reference %.2f  goal 1000 ms: %s\n",
                parts, firstLineMs, refMs, edges, refMs > 0 ? firstLineMs / refMs : 0.0,
                parts >= 10000 ? (firstLineMs >= 0 && firstLineMs < 1000 ? "met" : "missed") : "-");
}

void streaming(MccSimClient &sim, double minutes)
{
    KUserSetting::instance()->setUpperInterpolartion(true);
    // A spiral of 1 mm steps cut at 100 mm/s for the given card time.
    const double length = minutes * 60.0 * 100.0;
    // A slow spiral from radius 100 outwards, 0.1 mm a turn, 1 mm steps.
    QList<QPointF> pts;
    double a = 0, r = 100;
    double done = 0;
    pts << QPointF(300 + r, 300);
    while (done < length) {
        a += 1.0 / r;
        r = 100 + a / (2 * M_PI) * 0.1;
        pts << QPointF(300 + r * std::cos(a), 300 + r * std::sin(a));
        done += QLineF(pts[pts.size() - 2], pts.last()).length();
    }
    place({polyline(pts)});
    KCutter *cutter = KCutter::instance();
    KMotorBuffer *b = KMotorBuffer::instance();
    QElapsedTimer t;
    t.start();
    cutter->cut();
    long dry = 0, samples = 0;
    while (!cutter->isRunning())
        spin(1);
    spin(500);
    while (cutter->cuttingProcess()->isRunning()) {
        const QString pr = sim.query("PR");
        const QStringList f = pr.split(QLatin1Char(','));
        if (f.value(1) == QLatin1String("R")) {
            ++samples;
            if (f.value(0).toInt() == 0 && b->pendingLineCount() > 0)
                ++dry;
        }
        QThread::msleep(2);
    }
    waitJobEnd(cutter);
    std::printf("streaming      %.1f min of cutting at card time (%.0f mm)  wall %.1f s  queue samples %ld  ran dry %ld  message '%s'\n",
                minutes, done, t.elapsed() / 1000.0, samples, dry,
                qPrintable(cutter->cuttingProcess()->lastMessage()));
    KUserSetting::instance()->setUpperInterpolartion(false);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const double minutes = argc > 1 ? std::max(0.1, std::atof(argv[1])) : 10.0;
    MccSimClient sim;
    if (!sim.isLoaded()) {
        std::fprintf(stderr, "simulated card not loaded: %s\n", qPrintable(sim.errorString()));
        return 1;
    }
    sim.reset("i10=1000");
    sim.setClock(20);
    if (!startMotionManager()) {
        std::fprintf(stderr, "motion manager did not start\n");
        return 1;
    }
    KUserSetting *s = KUserSetting::instance();
    s->setSplineToPolylineTol(0.01);
    s->setEnableGlobleFocus(false);
    s->setSoftwareLimitation(false);
    s->setIsRepeateCut(false);
    s->setUpperInterpolartion(false);
    QList<double> speed = KProcessParameter::instance()->lineSpeed();
    speed[1] = 100;
    KProcessParameter::instance()->setLineSpeed(speed);
    startLatency(sim, 1000);
    startLatency(sim, 10000);
    // the card runs 20 times faster than the wall clock
    streaming(sim, minutes);
    KMotionManager::instance()->shutdown();
    return 0;
}
