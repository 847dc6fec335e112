#pragma once

// The cutting-time estimate of the current drawing: every cut unit runs
// through the planner the machine uses for PC interpolation, without moving
// anything; the planned 1 ms samples, the fixed and per-layer delays and the
// empty moves between the units (each a jog of X, then of Y) give the times
// the report sheet shows.

#include "entity/kentity.h"
#include "geometry/kcutpath.h"
#include "motion/kcutunit.h"
#include "process/kprocessparameter.h"

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>

class KCutPathQuene;

// The estimate of one cut unit (lengths mm, times s).
struct ExpectParam
{
    double emptyMoveLength = 0.0;
    int pierceCount = 0;
    double cutSeconds = 0.0;
    double emptyMoveSeconds = 0.0;
    double pierceSeconds = 0.0;

    ExpectParam &operator+=(const ExpectParam &o)
    {
        emptyMoveLength += o.emptyMoveLength;
        pierceCount += o.pierceCount;
        cutSeconds += o.cutSeconds;
        emptyMoveSeconds += o.emptyMoveSeconds;
        pierceSeconds += o.pierceSeconds;
        return *this;
    }
};

class GetEstimateTime : public QThread
{
    Q_OBJECT
    Q_PROPERTY(bool shouldStopRun READ shouldStopRun WRITE setShouldStopRun NOTIFY shouldStopRunChanged)
public:
    // The machine settings an estimate reads, taken when it starts.
    struct Options
    {
        double cutAcc = 0.0;
        double cutLowFreq = 0.0;
        double jogSpeedX = 0.0, jogAccX = 0.0, jogLowFreqX = 0.0;
        double jogSpeedY = 0.0, jogAccY = 0.0, jogLowFreqY = 0.0;
        bool isDoPunch = false;
        int cutType = 0;
        // Where the first empty move starts.
        QPointF startPosition;

        // From the settings and the cutter; the first empty move starts at
        // the work origin (the origin of the machine when that is no point).
        static Options fromSettings();
    };

    // Totals of a run, and how it ended.
    struct Result
    {
        ExpectParam totals;
        int cutUnits = 0;
        int emptyMoves = 0;
        // False when a wait for a unit was aborted; message says why.
        bool completed = true;
        QString message;
    };

    // Progress of a walk: the units estimated so far (both walks counted).
    using Progress = std::function<void(int counter)>;

    static GetEstimateTime *instance();

    explicit GetEstimateTime(QObject *parent = nullptr);
    ~GetEstimateTime() override;

    // Not consulted by the estimate: a report is cancelled through the
    // report sheet's stopProduce.
    bool shouldStopRun() const { return m_shouldStopRun; }
    void setShouldStopRun(bool value);

    // ---- the estimators ----
    // One cut unit: the empty move from *startPosition to the unit's start
    // (which then becomes the start position), the planned cutting time with
    // the unit's delays, and the layer's piercing dwell.
    static ExpectParam estimateCutUnit(const CutUnit &unit, const KCutPath &path, bool isPunch,
                                       const KProcessParameterData &params, const Options &options,
                                       QPointF *startPosition, const std::atomic<bool> *stop);
    // One empty move, the first edge of path: a jog of X to the target's x,
    // then of Y; the longer of the two, less the card's overlap of 0.11 s,
    // never below 0.
    static ExpectParam estimateNullMove(const KCutPath &path, const Options &options, const std::atomic<bool> *stop);
    // "%d分%.2f秒"; what is no number or below 0 is shown as 0.
    static QString timeText(double seconds);

    // A whole estimate of the given entities (in cut order, with their
    // sources) on a queue of its own, in the calling thread: the cut units,
    // then the empty moves between them. stop is polled between units and
    // by every wait for a unit. Nothing is published.
    static Result estimate(const QList<KEntityHandle> &working, const QList<KEntityHandle> &sources,
                           const KProcessParameterData &params, const Options &options, const std::atomic<bool> *stop,
                           const Progress &progress = Progress());

    // The results into the report sheet and the setting calcCutTargetTime.
    static void publish(const Result &result, bool isDoPunch);

    // The last completed run of the thread.
    Result lastResult() const;

signals:
    void shouldStopRunChanged();

protected:
    // One estimate of the current drawing, published to the report sheet.
    void run() override;

private:
    // The estimate of one unit, safe to run beside others.
    using Estimator = std::function<ExpectParam(const CutUnit &, const KCutPath &)>;
    // What has to follow the units' order (the empty moves between them).
    using InOrder = std::function<void(const CutUnit &, ExpectParam &)>;
    // What makes two units take the same time (empty: the unit is estimated
    // on its own); units of one key are estimated once per walk.
    using KeyOf = std::function<QByteArray(const CutUnit &)>;
    static void walkCutUnits(KCutPathQuene &queue, const Estimator &estimator, const InOrder &inOrder,
                             const KeyOf &keyOf, const std::atomic<bool> *stop, ExpectParam *totals, int *units,
                             int *counter, const Progress &progress);

    std::atomic<bool> m_shouldStopRun{false};
    mutable QMutex m_resultMutex;
    Result m_lastResult;
};
