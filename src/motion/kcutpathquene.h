#pragma once

// The cut-path queue: a worker thread that turns a job's entities, in cut
// order, into cut units ahead of the machine (and, for concentrated
// piercing, first into the pierce points of the whole job). The job thread
// reads the units through a cursor while they are being made; a read that
// gets ahead of the producer waits for it in 20 ms steps.
//
// Readers pass the job's stop flag (may be null). A waiting read throws
// "计算时停止" when the flag is set and "计算超时" after about 10 s without
// the item; a read past the end of a finished computation returns the empty
// unit (isValid false) or the null pierce point.

#include "kcutunit.h"

#include "entity/kentity.h"

#include <QMutex>
#include <QObject>
#include <QPointF>
#include <QThread>

#include <atomic>
#include <vector>

class KCutPathQuene : public QThread
{
    Q_OBJECT
    Q_PROPERTY(bool isChangedEntity READ isChangedEntity WRITE setIsChangedEntity NOTIFY isChangedEntityChanged)

public:
    // The queue of the main cutting job.
    static KCutPathQuene *instance();

    KCutPathQuene();
    ~KCutPathQuene() override;

    bool isChangedEntity() const { return m_isChangedEntity; }
    void setIsChangedEntity(bool value);

    // ---- input and control ----
    void setCutData(const QList<KEntityHandle> &entities, const QList<KEntityHandle> &sourceEntities);
    // Stores the cut type (0 normal, other: concentrated piercing), empties
    // the queue, marks it as being computed and starts the thread (after a
    // computation still ending has ended). The settings and process
    // parameters the computation uses are read here.
    void startCompute(int cutType);
    void reset();
    void rewind();

    // ---- reads ----
    CutUnit &unitAt(int i, const std::atomic<bool> *stop);
    CutUnit &currentUnit(const std::atomic<bool> *stop);
    CutUnit &nextUnit(const std::atomic<bool> *stop);
    void advanceUnit() { ++m_unitCursor; }
    CutUnit &previousUnit(const std::atomic<bool> *stop);
    PiercePoint piercePointAt(int i, const std::atomic<bool> *stop);
    PiercePoint currentPiercePoint(const std::atomic<bool> *stop);
    PiercePoint nextPiercePoint(const std::atomic<bool> *stop);
    PiercePoint previousPiercePoint(const std::atomic<bool> *stop);
    int getBreakPointState(const std::atomic<bool> *stop);
    int getPiercePointState() const;
    double cuttingProgress() const;

    int unitCount() const { return m_cutUnits.size(); }
    int piercePointCount() const { return m_piercePoints.size(); }
    int unitCursor() const { return m_unitCursor; }
    void setUnitCursor(int c) { m_unitCursor = c; }
    int pierceCursor() const { return m_pierceCursor; }
    void setPierceCursor(int c) { m_pierceCursor = c; }
    bool isUnitsFinished() const { return m_isUnitsFinished; }
    bool isPiercePointsFinished() const { return m_isPiercePointsFinished; }
    double totalLength() const { return m_totalLength; }
    int cutType() const { return m_cutType; }

    // Every computation of every queue holds this lock, so they never overlap.
    static QMutex &cutUnitComputeLock();

signals:
    void isChangedEntityChanged();

protected:
    void run() override;

private:
    // What a computation reads of the settings and process parameters,
    // taken when it starts.
    struct Options
    {
        double tolerance = 0.01;
        bool microJointFlyCut = false;
        bool microJointFlyCutInfDis = false;
        bool frogNoJump = false;
        double frogNoJumpLength = 0.0;
        bool verticality = false;
        bool correctionType = false;
        double ab = 0, ac = 0, l1 = 0, l2 = 0;
        QList<double> stopTime;
        QList<double> laserOffDelay;
    };

    void computeCutUnits();
    std::vector<CutUnit> makeCutUnits(const KEntityHandle &e, const KEntityHandle &s);
    void applyVerticalityCorrection(std::vector<CutUnit> &units);
    void markFrogJumps(std::vector<CutUnit> &units);
    void throwIfInterrupted() const;
    template <typename Ready, typename Finished>
    void waitFor(Ready ready, Finished finished, const std::atomic<bool> *stop, bool *found);

    bool m_isChangedEntity = false;
    KLockedList<PiercePoint> m_piercePoints;
    KLockedList<CutUnit> m_cutUnits;
    QList<KEntityHandle> m_entities;
    QList<KEntityHandle> m_sourceEntities;
    std::atomic<double> m_totalLength{0.0};
    std::atomic<int> m_unitCursor{0};
    std::atomic<int> m_pierceCursor{0};
    std::atomic<bool> m_isUnitsFinished{true};
    std::atomic<bool> m_isPiercePointsFinished{true};
    std::atomic<bool> m_isInterrupted{true};
    int m_cutType = 0;
    Options m_options;
    // running computation
    QPointF m_previousEnd;
    bool m_firstUnit = true;
};
