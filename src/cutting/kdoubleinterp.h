#pragma once

// The double-interpolation production: two X gantries (X1 cuts, X2 splits)
// over two Y platforms, four zones (0 X1Y1, 1 X2Y1, 2 X1Y2, 3 X2Y2). Each
// platform has its own automatic cutting thread (KAutoCuttingProcess) with its
// document, cut-path view, motion buffer and drawing view; each gantry has a
// head event, so two zones of one gantry never cut at the same time while the
// other gantry works the other platform.
//
// The zone runs take a stop test (the production's stop request); every wait
// of theirs, the head events' included, ends on it.

#include "kautocuttingprocess.h"
#include "kcutterzonerunner.h"

#include <QMutex>
#include <QObject>
#include <QWaitCondition>

#include <atomic>
#include <functional>

// An auto-reset event: a signal lets one waiter through and resets itself.
class KHeadEvent
{
public:
    explicit KHeadEvent(bool signalled = true) : m_signalled(signalled) {}
    // Takes the event; false (not taken) as soon as stopped() is true.
    bool wait(const std::function<bool()> &stopped);
    void signal();
    bool isSignalled() const;

private:
    mutable QMutex m_lock;
    QWaitCondition m_cond;
    bool m_signalled;
};

class KDoubleInterp : public QObject
{
    Q_OBJECT
public:
    using StopTest = std::function<bool()>;

    static KDoubleInterp *instance();

    KAutoCuttingProcess *processY1() { return &m_y1; }
    KAutoCuttingProcess *processY2() { return &m_y2; }
    KHeadEvent &x1ZoneEvent() { return m_x1Event; }
    KHeadEvent &x2ZoneEvent() { return m_x2Event; }

    // Binds platform A's thread to the current document, the main views and
    // the main buffer, platform B's to the other document, the second views
    // and the second card buffer, and installs the unit callbacks in both
    // (isRunTrack: no laser power and no pulse set-up).
    void bindProcesses(bool isRunTrack);
    // Installs the four callbacks of the zone's unit parameters in a.
    void setDoubleInterpCutFunction(KAutoCuttingProcess *a, bool isRunTrack);

    // On and off time (us) of the pulse of a layer for a zone; false with the
    // reason when the layer's frequency or duty gives no pulse (0, negative,
    // not a number, infinite).
    static bool zonePulseTimes(const KProcessParameterData &p, int zone, int layer, double *on, double *off,
                               QString *why = nullptr);
    // The layers of the zone's cut entities whose pulse cannot be set; the
    // zone run refuses to start when there is one.
    static QList<int> unusableZonePulseLayers(const KProcessParameterData &p, KDocument *doc, int zone);

    // The zone runner: waits for the gantry's head event, binds the zone's
    // motors and indexes, runs the zone's job (and its continuations after
    // pauses) and gives the event back (a stopped run gives back the other
    // gantry's too).
    void runZone(int zone, KAutoCuttingProcess *a, const StopTest &stop, bool announce);
    void runZoneJob(KAutoCuttingProcess *a, const StopTest &stop);
    void resumeZoneAfterPause(KAutoCuttingProcess *a, const StopTest &stop);

    // The production's stop request (autoModeIsStoped) as a test and as the
    // flag the automation programs poll.
    bool stopRequested() const;
    const std::atomic<bool> &stopFlag() const { return m_stop; }
    // Starts a production: clears the stop request, marks the mode running.
    void beginProduction();
    // Pause: both zone threads stop at their breakpoints and wait for resume.
    void pause();
    void resume();
    // Stop: the production ends; both zone threads stop.
    void stop();
    // The end of a production: both head events given back, the mode off.
    void endProduction();

    // The production's body (on a task of its own): the entry hook, the
    // threads bound, the automation programs (modes 0-2) or the one zone of
    // the saved indexes (modes 3, 4) run to their end, both gantries given
    // back, the exit hook, the mode ended.
    void runProduction(int mode);
    // The X axis and platform indexes of a one-zone start (modes 3, 4),
    // restored when it ends.
    void saveIndexes(int xAxisIndex, int platformIndex);
    // The different-files choice of a one-zone start, given back at its end.
    void saveDiffFile(bool on) { m_savedDiffFile = on; m_diffFileSaved = true; }

    // Messages of refused zone runs, for the operator's log and the tests.
    QString lastRefusal() const;

private:
    KDoubleInterp();
    void refuse(const QString &text);

    KAutoCuttingProcess m_y1, m_y2;
    KHeadEvent m_x1Event, m_x2Event;
    // A platform's thread serves one zone at a time (its X1 and X2 zones
    // take turns).
    KHeadEvent m_y1Free, m_y2Free;
    std::atomic<bool> m_stop{false};
    int m_savedXAxisIndex = 0, m_savedPlatformIndex = 0;
    bool m_savedDiffFile = false, m_diffFileSaved = false;
    mutable QMutex m_msgLock;
    QString m_lastRefusal;
};

// The automation cut steps while a double-interpolation production runs: a
// zone cut is the zone runner of its platform's thread, framed by its hooks;
// the platform wait waits for the platform's thread. Outside the production
// the plain body of a one-platform machine runs.
class KDoubleInterpZoneRunner : public KCutterZoneRunner
{
public:
    void cutZone(int head, int platform, bool vision, const AutoPLCStopFlag &stoped) override;
    void waitPlatform(int platform, int head, const AutoPLCStopFlag &stoped) override;
    static bool productionRuns();
};
