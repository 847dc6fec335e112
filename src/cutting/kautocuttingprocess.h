#pragma once

// The automatic cutting thread of one platform in double-interpolation mode.
// A zone is one head on one platform (0 X1Y1, 1 X2Y1, 2 X1Y2, 3 X2Y2); the
// thread of platform A serves zones 0 and 1, the thread of platform B zones 2
// and 3, each with its own document, cut-path view, motion buffer (the second
// card buffer for platform B), drawing view and cut-path queue. A run of the
// thread cuts the zone it was given: the zone's stage hooks, preparation of
// its entities into the own queue, the start callback, the passes over the
// units (X1 zones doubleInterpCutCount, X2 zones doubleInterpLobeCount
// passes) and the end callback. What a unit needs from the process
// parameters comes from the four callbacks the cutter installs.

#include "motion/kcutpathquene.h"
#include "motion/kcutunit.h"
#include "process/kcursemanager.h"
#include "process/kprocessparameter.h"

#include <QPointF>
#include <QString>
#include <QThread>
#include <QTransform>

#include <atomic>
#include <functional>

class KCutterView;
class KDocument;
class KDrawingView;
class KMotorBuffer;

class KAutoCuttingProcess : public QThread
{
public:
    using StartCallback = std::function<void()>;
    using UnitCallback = std::function<void(const CutUnit &, bool pierce)>;
    using AfterUnitCallback = std::function<void(const CutUnit &)>;
    using EndCallback = std::function<void()>;

    KAutoCuttingProcess();
    ~KAutoCuttingProcess() override;

    // Set before each start.
    int zone = 0;
    int xAxisMotor = 0, yAxisMotor = 0, thirdAxisMotor = 0;
    bool continueFromBreakpoint = false;
    bool useVision = false;
    // Which piece of the repeated-focus list the X1 unit callback takes.
    int focusRepeatIndex = 0;

    // Bound when the production starts; null members are left alone.
    KDocument *document = nullptr;
    KCutterView *cutterView = nullptr;
    KMotorBuffer *motorBuffer = nullptr;
    KDrawingView *drawingView = nullptr;

    StartCallback startCallback;
    UnitCallback beforeCutCallback;
    AfterUnitCallback afterCutCallback;
    EndCallback endCallback;

    KCutPathQuene &pathQueue() { return m_queue; }

    // Stop request, polled by every wait of this thread. Cleared by
    // prepareStart, not by the run, so that a stop that comes between the
    // start and the run is kept.
    std::atomic<bool> stopRequested{false};
    void requestStop() { stopRequested = true; }
    // A fresh start (continueAtBreakpoint false resets the pass count) or a
    // continuation; clears the stop request.
    void prepareStart(bool continueAtBreakpoint);
    // The last run ended inside the job (a stop, a pause or a fault thrown
    // out of it) rather than at its end.
    bool endedInside() const { return m_endedInside.load(); }

    QPointF breakpointPosition() const;
    QPointF firstStartPoint() const { return m_firstStartPoint; }
    QPointF lastEndPoint() const { return m_lastEndPoint; }
    int passCounter() const { return m_passCounter; }
    QTransform alignTransform;
    // What the last run ended with (a thrown text), empty after a clean run.
    QString lastMessage() const;

    const KProcessParameterData &params() const { return m_params; }
    // The layers' power and frequency curves, taken with the parameters at
    // the start of each run.
    const KCurseSnapshot &curves() const { return m_curves; }

    // The stage name with the zone's prefix ("X1Y1空移前"); empty outside 0..3.
    static QString zoneStageName(int zone, const QString &stage);
    static bool isSecondHeadZone(int zone) { return zone == 1 || zone == 3; }
    static bool isSecondPlatformZone(int zone) { return zone == 2 || zone == 3; }

    // Zone threads running now; the drawing views stay read-only while any does.
    static int runningCount();
    // While a production holds the views, they stay read-only after the last
    // zone thread ends; the production's end releases them.
    static void setProductionHold(bool on);

    // A dry run: no laser power and no pulse set-up (the callbacks read it).
    void setRunTrack(bool on) { m_runTrack = on; }
    bool isRunTrack() const { return m_runTrack; }

    // The vision groups of a zone run (mark alignment, then each group cut
    // through startStageAndPasses); installed by the vision side. Without it a
    // zone with vision runs as one without.
    using VisionGroupsHook = std::function<void(KAutoCuttingProcess &)>;
    static void setVisionGroupsHook(VisionGroupsHook hook);
    // Runs the start stage and the passes; public for the vision hook.
    void startStageAndPasses();
    // Resets the own queue and hands it the zone's entities; false when there
    // is nothing to cut. Throws "超出切割范围，请自行调整！" when the software
    // limits are on and an entity lies outside the zone's cut range.
    bool prepareZone();
    // The same for the entities of one vision group (its marks left out),
    // moved by alignTransform only: the second head's offset is not applied.
    bool prepareVisionGroup(int group);

    // Work lists of the mark alignment (measured and drawn centres of the
    // marks found so far); empty outside it. Used by the alignment thread only.
    QList<QPointF> actualMarks, theoryMarks;

protected:
    void run() override;

private:
    void stage(const QString &name);
    void runPlatform();
    void removeTemporaryEntities();
    void runUnits(bool continueMode);
    // false: nothing cut at the breakpoint (the first-unit flag stays)
    bool continueAtBreakpoint(CutUnit &u);
    // Cuts path (the unit's path or the rest of it) and, where the layer
    // cuts a lobe back, the whole way back; backOnly: path is (the rest of)
    // the way back.
    void cutUnit(CutUnit &u, const KCutPath &path, bool pierce, bool backOnly = false);
    bool cutsBack(const CutUnit &u) const;
    void cutPath(CutUnit &u, const KCutPath &path);
    void setBreakpoint(const QPointF &p);
    void setMessage(const QString &m);
    // group < 0: every cuttable entity, with the second head's offset.
    bool prepareEntities(int group);

    std::atomic<bool> m_endedInside{false};

    KCutPathQuene m_queue;
    KProcessParameterData m_params;
    KCurseSnapshot m_curves;
    int m_passCounter = 0;
    std::atomic<bool> m_runTrack{false};
    QPointF m_firstStartPoint, m_lastEndPoint;
    mutable QMutex m_stateLock;
    QPointF m_breakpoint;
    QString m_lastMessage;
};
