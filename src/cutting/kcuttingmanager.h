#pragma once

#include "entity/kentity.h"
#include "geometry/kcutpath.h"
#include "motion/kcutpathcomputer.h"
#include "motion/kcutunit.h"

#include <QMutex>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QTransform>

#include <atomic>
#include <functional>

class KCutPathQuene;

// The cutting manager: collects a job's entities in cut order and hands them
// to the cut-path queue, and runs the motion of one cut unit on the motion
// buffer. Its members are used by the thread that runs the job, one step
// after another.
class KCuttingManager : public QObject
{
    Q_OBJECT
public:
    explicit KCuttingManager(QObject *parent = nullptr);
    ~KCuttingManager() override;

    static KCuttingManager *instance();

    // The cut-enabled entities not on layer 0 of the current document (only
    // the selected ones with onlyCutSelected), in cut order, flattened.
    QList<KEntityHandle> collectCutEntities() const;
    // The cut entities of one vision group (marks left out), and the cut data
    // of that group made from copies of them.
    QList<KEntityHandle> collectGroupCutEntities(int group) const;
    bool prepareGroupCutData(int group);
    // The mark lists of the alignment under way: a mark measured is added
    // to both; an alignment stopped at a mark keeps them, so that the next
    // run goes on from there; its end clears them.
    void clearMarks()
    {
        m_measuredMarks.clear();
        m_drawingMarks.clear();
    }
    void appendMark(const QPointF &measured, const QPointF &drawn)
    {
        m_measuredMarks.append(measured);
        m_drawingMarks.append(drawn);
    }
    QList<QPointF> measuredMarks() const { return m_measuredMarks; }
    QList<QPointF> drawingMarks() const { return m_drawingMarks; }
    // True when the current document holds a cut-enabled entity to cut.
    bool hasCutEnabledEntities() const;
    // Resets the main queue and hands it the collected entities; false when
    // there is nothing to cut or an entity lies outside the cutting range.
    bool prepareCutData();
    bool startCutData(const QList<KEntityHandle> &working, const QList<KEntityHandle> &sources);
    // Replaces every entity of the list by its placement-rotated copy while
    // the sheet's placement is measured.
    void rotateByPlacement(QList<KEntityHandle> &entities) const;
    bool isEntityOutofPlace(const QList<KEntityHandle> &entities) const;
    // Whether the point lies in the cutting range of the current head and platform.
    bool isInCutRange(const QPointF &p) const;
    // Selects the work coordinate system of the settings and sets the
    // drawing's relative zero to its origin (the head position when floating).
    void offsetCoord();
    // The path of a unit after the vision correction (a copy without one):
    // with an alignment in force and vision on, the path as short lines
    // whose points are mapped by the alignment.
    KCutPath transformCutPath(const KCutPath &path) const;

    // The two-mark alignment from the first and last measured and drawing
    // mark centres: the angle between the two lines, the drawing line's
    // middle as the rotation point and the offset of the middles. False (and
    // nothing changed) for fewer than two marks in a list or a point that is
    // no number.
    bool computeVisionTransform(const QList<QPointF> &measured, const QList<QPointF> &drawing);
    // The end of an alignment with the marks it measured and their drawing
    // centres: exactly two measured marks give the two-mark values; the
    // alignment is in force when drawing marks were given (two of them: the
    // two-mark mapping, otherwise the camera's projection fit).
    void finishVisionAlignment(const QList<QPointF> &measured, const QList<QPointF> &drawing,
                               const QTransform &viewTransform);
    // The expansion of the sheet against the drawing from the measured and
    // drawn mark centres: over every pair of marks whose drawn centres lie
    // apart, the largest |measured distance / drawn distance - 1|. 0 for
    // fewer than two marks (nothing to compare), NaN for lists of different
    // lengths or a centre that is no number.
    static double expansionRatio(const QList<QPointF> &measured, const QList<QPointF> &drawing);
    // Logs the ratio; above the settings' visionAllowScale (or not a number)
    // the operator is asked through the dispatcher, and a No ends the job:
    // throws "涨缩比错误,切割退出". Runs on the job thread.
    static void checkExpansionRatio(const QList<QPointF> &measured, const QList<QPointF> &drawing);
    // An alignment starting: none is in force until it ends.
    void clearVisionAlignment();
    bool isVisionAligned() const;
    bool isTwoMarkAlignment() const;
    QPointF visionOffset() const;
    double visionAngle() const;
    QPointF visionRotationPoint() const;
    // The camera's projection fit (a point of the drawing to the machine);
    // without a camera it is empty and points stay where they are.
    static std::function<QPointF(const QPointF &)> &projectionMap();

    // Builds, commits, runs and waits for the program of one unit; the unit's
    // cutLength follows the head. A stop during the wait stores the head's
    // position as the breakpoint; the text is thrown on. A cut (isCut) that
    // ends its entity marks the entity cut; a unit traced with the laser off
    // marks nothing.
    void runUnitMotion(CutUnit &unit, const KCutPath &path, const std::atomic<bool> *stop, bool isCut,
                       bool isReverse, const KCutPathComputerHandle &handle);

    int passPhase() const { return m_passPhase; }
    void setPassPhase(int phase) { m_passPhase = phase; }
    QPointF breakPointPosition() const { return m_breakPointPosition; }
    void setBreakPointPosition(const QPointF &p) { m_breakPointPosition = p; }

    // The place on a unit nearest the point p (normally the head) whose
    // length along the unit is closest to the approximate cut length:
    // remainingPathFrom gives the unit's path from there to its end,
    // stepPathFrom the piece from there over a signed distance (reversed
    // when negative). Both give the cut length at the place found; an empty
    // path when no edge of the unit passes within 10 of p.
    KCutPath remainingPathFrom(const CutUnit &unit, double cutLength, const QPointF &p,
                               double *foundLength = nullptr) const;
    KCutPath stepPathFrom(const CutUnit &unit, double cutLength, const QPointF &p, double distance,
                          double *foundLength = nullptr) const;
    QPointF jobStartPoint() const { return m_jobStartPoint; }
    QPointF jobEndPoint() const { return m_jobEndPoint; }
    bool hasSteamDecoating() const { return m_hasSteamDecoating; }

private:
    // Edge index, distance along it and length before it of the place of
    // p on the path; false without a candidate.
    static bool locateOnPath(const KCutPath &path, double cutLength, const QPointF &p, int *edge, double *along,
                             double *before);
    bool isEntityOutofPlace(const QList<KEntityHandle> &entities, const QPointF &point) const;

    std::atomic<int> m_passPhase{1};
    QPointF m_breakPointPosition;
    QPointF m_jobStartPoint;
    QPointF m_jobEndPoint;
    bool m_hasSteamDecoating = false;
    QList<QPointF> m_measuredMarks;
    QList<QPointF> m_drawingMarks;
    // The alignment in force, set by the alignment and read by the job.
    mutable QMutex m_visionMutex;
    bool m_isVisionAligned = false;
    bool m_isTwoMarkAlignment = false;
    QPointF m_visionOffset;
    double m_visionAngle = 0.0;
    QPointF m_visionRotationPoint;
    QTransform m_visionTransform;
};
