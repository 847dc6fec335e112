// What the job tests of this folder share: small drawings, the machine set-up
// on the simulated card, starting a job and waiting for its end, and the
// checks of a machine left safe.
#pragma once

#include "cutting/kcutter.h"
#include "cutting/kcuttingprocess.h"
#include "device/kairdevice.h"
#include "device/klaserdevice.h"
#include "document/kdocument.h"
#include "entity/kentitycircle.h"
#include "entity/kentityline.h"
#include "entity/kentitypolyline.h"
#include "motion/bufferlink.h"
#include "motion/kmotionmanager.h"
#include "motion/kmotorbuffer.h"
#include "process/kcursemanager.h"
#include "process/kprocessparameter.h"
#include "settings/kusersetting.h"
#include "mccsimclient.h"
#include "testwait.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <functional>

namespace cutjob {

// A closed square polyline with its lower-left corner at (x, y).
inline KEntityHandle square(double x, double y, double size, int layer = 1)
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
    e->setLayer(layer, false);
    return e;
}

inline KEntityHandle circle(double x, double y, double r, int layer = 1)
{
    KEntityHandle e = makeEntity<KEntityCircle>(x, y, r, 0.0, false);
    e->setLayer(layer, false);
    return e;
}

inline KEntityHandle line(const QPointF &a, const QPointF &b, int layer = 1)
{
    KEntityHandle e = makeEntity<KEntityLine>(a.x(), a.y(), b.x(), b.y());
    e->setLayer(layer, false);
    return e;
}

using ::waitFor;

inline double pathLength(const mccsim::Path &p)
{
    double l = 0;
    for (size_t i = 1; i < p.size(); ++i)
        l += std::hypot(p[i].x - p[i - 1].x, p[i].y - p[i - 1].y);
    return l;
}

template <typename T>
void setLayerEntry(const QList<T> &(KProcessParameterBase::*get)() const,
                   void (KProcessParameterBase::*set)(const QList<T> &), int layer, T value)
{
    KProcessParameter *pp = KProcessParameter::instance();
    QList<T> l = (pp->*get)();
    l[layer] = value;
    (pp->*set)(l);
}

inline void setLineSpeed(double v, int layer = 1)
{
    setLayerEntry<double>(&KProcessParameterBase::lineSpeed, &KProcessParameterBase::setLineSpeed, layer, v);
}

inline KDocument *document() { return KDocument::currentDocument(); }

inline void clearDocument()
{
    for (const KEntityHandle &e : document()->entities())
        document()->removeEntity(e, false);
}

// Replaces the drawing by the entities, numbered 1..n in cut order.
inline void placeJob(const QList<KEntityHandle> &list)
{
    clearDocument();
    int n = 1;
    for (const KEntityHandle &e : list) {
        e->order = n++;
        document()->addEntity(e, true);
    }
}

// The simulated card with the given clock scale, the board gas device, the
// motion manager polling, and the settings every job test starts from.
inline bool startMachine(MccSimClient &sim, double clockScale)
{
    if (!sim.isLoaded())
        return false;
    sim.reset("i10=1000");
    sim.setClock(clockScale);
    if (!KAirDevice::instance()->switchInterface(QStringLiteral("Board")))
        return false;
    if (!startMotionManager())
        return false;
    KUserSetting *s = KUserSetting::instance();
    s->setSplineToPolylineTol(0.01);
    s->setEnableGlobleFocus(false);
    s->setSoftwareLimitation(false);
    s->setIsRepeateCut(false);
    s->setCutAfterAutoReturned(false);
    s->setOnlyCutSelected(false);
    s->setUpperInterpolartion(false);
    // The drawing is cut where it lies: the job start does not move it to a
    // work origin.
    s->setIsAbsolutePos(true);
    return true;
}

// Starts a Cut job from the cutter and waits for its end; its message, or
// "<time-out>" after stopping a job that did not end in time.
inline QString runCutJob(int timeoutMs = 120000)
{
    KCutter *cutter = KCutter::instance();
    QSignalSpy ended(cutter, &KCutter::jobEnded);
    cutter->cut();
    if (!ended.wait(timeoutMs) && ended.isEmpty()) {
        cutter->stop();
        ended.wait(20000);
        return QStringLiteral("<time-out>");
    }
    return ended.first().first().toString();
}

// Runs one job of the given mode on the job thread, as the cutter starts it,
// and waits for its end; its message, or "<time-out>".
inline QString runModeJob(CuttingModeType::Type mode, int timeoutMs = 120000,
                          const std::function<void()> &whileRunning = {})
{
    KCutter *cutter = KCutter::instance();
    KCuttingProcess *p = cutter->cuttingProcess();
    if (p->isRunning())
        return QStringLiteral("<busy>");
    cutter->setCuttingMode(mode);
    QSignalSpy ended(p, &KCuttingProcess::jobEnded);
    p->setSnapshot(KProcessParameter::instance()->snapshot(), KCurseManager::instance()->snapshot());
    p->setMode(mode);
    cutter->setIsRunning(true);
    p->start(QThread::InheritPriority);
    if (whileRunning)
        whileRunning();
    if (!ended.wait(timeoutMs) && ended.isEmpty()) {
        p->setStopFlag(true);
        ended.wait(20000);
        p->wait(20000);
        cutter->setIsRunning(false);
        return QStringLiteral("<time-out>");
    }
    p->wait(20000);
    cutter->setIsRunning(false);
    return ended.first().first().toString();
}

inline bool laserOnAtCard(MccSimClient &sim) { return sim.query("laser") != QStringLiteral("0,0"); }

// Laser and gas off, buffer closed, the cutter idle.
inline void checkSafeEnd(MccSimClient &sim)
{
    QCOMPARE(sim.query("laser"), QStringLiteral("0,0"));
    QVERIFY(!KMotorBuffer::instance()->isMoterBufferOn());
    QVERIFY(!KLaserDevice::instance()->isLaserOn());
    QVERIFY(!KAirDevice::instance()->isAirOn());
    QVERIFY(!KCutter::instance()->isRunning());
}

} // namespace cutjob
