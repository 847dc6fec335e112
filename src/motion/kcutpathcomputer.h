#pragma once

// The look-ahead computer of one cut unit: interpolates the unit's path on a
// thread of its own while the machine is still busy with the unit's empty
// move and piercing; the motion buffer waits for the result and turns it
// into micro-steps. Started by its constructor; destroying it asks a running
// computation to stop and waits for the thread.

#include "entity/kcutpathinterpolation.h"
#include "geometry/kcutpath.h"

#include <QList>
#include <QMutex>
#include <QPointF>
#include <QPolygonF>
#include <QSharedPointer>
#include <QThread>
#include <QVector>

#include <atomic>

class KCutPathComputer : public QThread
{
public:
    // stopFlag: the job's stop flag (may be null); speed and acceleration of
    // the path; quickFlyCut: the unit is a quick fly-cut group.
    KCutPathComputer(bool isCut, const KCutPath &path, const std::atomic<bool> *stopFlag, double speed,
                     double acceleration, bool isQuickFlyCut);
    ~KCutPathComputer() override;

    // Returns when the result is there; throws "计算前瞻时停止" when the job
    // stops first and "计算前瞻时线程停止" when the computer is being destroyed.
    void waitComputed() const;
    bool isComputed() const { return m_isComputed; }

    // The result, read after waitComputed.
    const QVector<QVector<QPointF>> &pieces() const { return m_pieces; }
    const QList<bool> &laserOffFlags() const { return m_laserOffFlags; }
    const QPolygonF &laserSwitchPoints() const { return m_switchPoints; }

protected:
    void run() override;

private:
    QVector<QVector<QPointF>> m_pieces;
    QList<bool> m_laserOffFlags;
    QPolygonF m_switchPoints;
    const std::atomic<bool> *m_stopFlag;
    std::atomic<bool> m_isAborted{false};
    std::atomic<bool> m_isComputed{false};
    bool m_isCut;
    KCutPath m_path;
    double m_speed;
    double m_acceleration;
    QMutex m_mutex;
    bool m_isQuickFlyCut;
};

using KCutPathComputerHandle = QSharedPointer<KCutPathComputer>;
