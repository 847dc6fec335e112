#pragma once

#include "cuttingmodetype.h"
#include "geometry/kcutpath.h"
#include "motion/kcutunit.h"
#include "process/kcursemanager.h"
#include "process/kprocessparameter.h"

#include <QMap>
#include <QByteArray>
#include <QMutex>
#include <QPolygonF>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>

// The thread on which a machine job of the main platform runs. The cutter
// writes the mode and the job's snapshot of process parameters and curves,
// then starts it; the thread runs one job and ends. A job is aborted by a
// thrown QString (a stop seen in a wait, a failed preparation); the frame
// around the handler catches it, logs it and leaves the machine safe: laser
// off, buffer closed, gas off.
class KCuttingProcess : public QThread
{
    Q_OBJECT
public:
    using UnitCallback = std::function<void(CutUnit &, const KCutPath &, bool pierce, bool leapfrog)>;
    using PathRunner = std::function<void(const UnitCallback &)>;

    explicit KCuttingProcess(QObject *parent = nullptr);
    ~KCuttingProcess() override;

    // The mode of the job, written before start.
    void setMode(int mode) { m_mode = mode; }
    int mode() const { return m_mode; }
    // The process parameters and curves the job reads, taken on the GUI
    // thread when the job starts.
    void setSnapshot(const KProcessParameterData &params, const KCurseSnapshot &curves);
    const KProcessParameterData &params() const { return m_params; }

    // Set from the GUI thread; polled by every wait of the job.
    // Setting it while the job runs also holds the card's status polls back
    // until the job's safety lines are out, so that on a slow card they are
    // not queued behind polls.
    void setStopFlag(bool stop);
    const std::atomic<bool> &stopFlag() const { return stopRequested; }

    // Stop-aware wait: 20 ms steps and the remainder, the stop flag looked at
    // before each; throws "等待时停止".
    void interruptSleep(double ms);
    // Waits for the gas operations started so far (pressures are set
    // asynchronously); throws "等待时停止" when stopped meanwhile.
    void waitGas();

    // Why the last job ended: empty after a job that ran to its end, else the
    // thrown text.
    QString lastMessage() const;

    // Cached device setters of a job: each throws its stop text first and
    // sends only a changed value (the power is always sent).
    bool setAirPressure(double bar);
    bool setDuty(double percent);
    bool setFrequency(double hz);
    bool setPower(double percent);
    bool setAir(bool on, int type, double delayMs);

    // The tables of one layer's curves as card command strings.
    QStringList freqCurseCommands(int layer) const;
    QStringList powerCurseCommands(int layer) const;
    // The same from given parameters and curves (layers 1 to 19; none else).
    static QStringList curseCommands(const KProcessParameterData &params, const KCurseSnapshot &curves, int layer,
                                     bool freq);

    // The active table zone: 0 X1Y1, 1 X2Y1, 2 X1Y2, 3 X2Y2.
    static int platformZoneIndex();
    // The height controller's speed for a change to pierce level 0..3 (0 is
    // the cutting height) of a layer over a distance.
    double followMoveSpeed(int level, int layer, double distance) const;
    // The buffer back on the sheet's coordinate system after cube faces.
    void restoreSheetCoordinateSystem();

    // ---- check runs: border, track and simulation ----
    // The nearest point of the rectangle's border to p and its side (0
    // top-left to top-right, 1 top-right to bottom-right, 2 bottom-left to
    // bottom-right, 3 top-left to bottom-left, in the rectangle's own terms).
    static QPointF nearestPointOnRectBorder(const QPointF &p, const QRectF &rect, int *side = nullptr);
    // The head's stops of a border run over the job rectangle (machine
    // coordinates, y up) for a docking type, after the move to the docking
    // point; head is the head's position then (for centre docking: before
    // any move). The relative zero point is not part of it.
    static QList<QPointF> borderWalk(const QRectF &rect, int dockedType, const QPointF &head, bool reverse,
                                     double placeAngle);
    // The docking point of a type on the rectangle (its centre for types
    // outside 1..9).
    static QPointF borderDockingPoint(const QRectF &rect, int dockedType);
    // The points of a simulated path: a point every step along the polyline
    // of the path, only the last one when it is shorter than a step.
    static QList<QPointF> simulationPoints(const QPolygonF &polyline, double step);
    // ---- breakpoints ----
    // Puts the breakpoint on the queue's current place after a stop, moving
    // the head there with move; enables back and front.
    void breakPointLocate(bool move);

    // ---- measuring and test runs ----
    // The sheet's angle in radians from the four edge probes (two on its
    // left edge, two on its bottom edge); false when two probes of one edge
    // met at one point or a probe is no number.
    static bool edgeFindingAngle(const QPointF &p1, const QPointF &p2, const QPointF &p3, const QPointF &p4,
                                 double *radians);
    // The four probe points of the last edge finding that probed them all.
    QList<QPointF> edgePoints() const;
    // How long each wait of the edge finding may take (ms).
    void setEdgeSearchTimeout(int ms) { m_edgeSearchTimeoutMs.store(ms); }
    // The points of the positions the card gathered (counts per mm sx, sy).
    static QList<QPointF> parseDiffMeasureData(const QByteArray &data, double sx, double sy);
    // The positions of the motor interference run; empty for settings that
    // give no finite run.
    static QList<double> motorInterferePositions(double start, double end, double step, double startOver,
                                                 double endOver);
    struct FocusLine
    {
        QPointF from;
        QPointF to;
        double focus = 0.0;
    };
    // The lines of the focus ladder, highest first; empty for settings that
    // give none or too many.
    static QList<FocusLine> focusTestLines(const QPointF &origin, double start, double end, double spacing,
                                           double lineLength, double lineSpacing);
    // The ball-bar circle, turned the given number of times from its start
    // direction, clockwise when reversed, as half-circle arcs.
    static KCutPath ballBarCirclePath(const QPointF &centre, double radius, int turns, int type, bool reversed);

    // The camera test figure (the calibration cut): its kind (0 cross, 1
    // circle, 2 square), the length of its arms, sides or diameter (mm), and
    // what it is cut with.
    struct VisionLogParams
    {
        int type = 0;
        double speed = 200, length = 20, focusHeight = 50, frequency = 5000, duty = 100, power = 20, airPressure = 100;
    };
    // The test figure around a centre as one path, the moves between its
    // strokes and back to the centre flagged as links (travelled with the
    // laser off). Empty for another kind, a length that is not a positive
    // number up to 1000 mm, or a centre that is no number.
    static KCutPath visionLogFigure(int type, const QPointF &centre, double length);

    // What the vision-preview run needs of the camera side; each may be left
    // empty (no camera: no offset, no focus height, nothing drawn, no
    // alignment, no marks).
    struct CameraHooks
    {
        std::function<QPointF()> offset;                       // camera position relative to the head
        std::function<double()> focusHeight;                   // Z at which the camera sees sharp
        std::function<void(const QList<QPolygonF> &)> drawPath; // outline over the camera picture
        // align a vision group to its marks; a stop seen on the flag throws
        std::function<void(int group, const std::atomic<bool> &stop)> alignGroup;
        std::function<int(int group, bool selectedOnly)> groupMarkCount;
        // fits the alignment from the measured marks; "" or the failure text
        std::function<QString()> fitMarks;
        // what the camera test figure is cut with
        std::function<VisionLogParams()> testCutParams;
    };
    static CameraHooks &cameraHooks();

    // The jog presets of a manual move (low-frequency start speeds,
    // accelerations, jog speeds of the four axes) sent to the card.
    static void applyManualMovePresets();

    // Shows the head's position in the drawing view, zooming out when it
    // lies outside what the view shows.
    void reflushCutView();
    // Counts the cut units of the drawing for the report's progress (the
    // report sheet's shapeIndex becomes twice the count), on a queue of its
    // own so that a running job keeps its queue. Returns the count.
    int genProgressBar();

    double lastPower = 0.0;
    double lastFrequency = 0.0;
    double lastDuty = 0.0;
    double lastAirPressure = 0.0;
    bool lastAirOn = false;
    int lastAirType = 0;

signals:
    void notifyErrorPopup(const QString &text);
    // The job's end, with lastMessage().
    void jobEnded(const QString &message);

public slots:
    // Buffered move of the head for scripts; a stop is logged.
    void sMoveTo(double x, double y);

protected:
    void run() override;

private:
    struct PassState
    {
        bool gasDelay = true;
        bool heightSet = false;
        bool piercedAnything = false;
    };

    void runInBuffer(const std::function<void()> &body, bool checkCutData);
    // Runs the stage's hook (or the body) on the job thread; on a throw the
    // laser and the gas go off, the cause is logged and kept as the job's
    // message, and false is returned.
    bool runFramedHook(const QString &stage, const std::function<void()> &body = {});
    void waitLaserQueue();
    void forEachCutUnit(int mode, const UnitCallback &callback);
    void runUnitsInOrder(const UnitCallback &callback);

    void repeatCutLoop();
    void runFile(bool trackOnly);
    // One file run group by group, each group aligned on its own marks.
    void runFileByVisionGroups(bool trackOnly);
    // The middle of a file run on prepared cut data: its start hook, then
    // the track or the cut passes; and its end: hooks and the return move.
    void runFilePasses(bool trackOnly);
    void runFileEnd();
    // Brings the focus axis back to the height controller's docking height
    // after an alignment.
    void dockFocusAxis();
    void cutFilePass();
    void returnToPoint();
    void cutUnitStage(PassState &pass, CutUnit &u, const KCutPath &path, bool pierce, bool leapfrog);
    void emptyMoveTo(int layer, const QPointF &target, bool leapfrog, bool followAfter);
    void waitHeightMove(const char *stopText);
    // After a job that ended on its lost height controller (message): one
    // lift through it, and the operator told when the head was not lifted.
    void liftAfterLostController(const QString &message);
    void firstPointAirBlow(int layer);
    void pierceStages(int layer);
    void pierceLevel(int k, int layer, bool follow, double step);

    void applyLayerGas(bool withDelay, int layer);
    void applyLayerLaser(int layer);
    void applyDefaultParameters();
    void applyCutMotionPresets();
    void startParameterStage();
    void beforeCutParameterStage(CutUnit &u, bool &gasDelay, bool withGas);
    void afterCutParameterStage(CutUnit &u);
    void endParameterStage();
    void sendCurseTables();
    void sendCurseTablesSecondHead();
    void sendCardTable(const QString &text);
    // double interpolation: the zone's head and its lists
    void beforeCutDoubleHead(int layer);
    void applyLayerLaserDoubleHead(int layer);
    void setAnalogPower(double value);
    static bool secondHeadZone();
    // cube faces
    void cubeFaceStage(PassState &pass, CutUnit &u, const KCutPath &p, bool pierce);
    void cubeSheetUnit();
    void reopenBuffer(bool cutThrough);
    KCutPath cubeCenteredPath(const CutUnit &u) const;

    // breakpoints
    void breakPointCutFile();
    void runUnitsFromBreakPoint(const UnitCallback &callback, bool pierceAtBreakPoint);
    void breakPointLocate_helper(const std::function<void(const QPointF &)> &atStart,
                                 const std::function<void(const QPointF &)> &atEnd,
                                 const std::function<void(const KCutPath &, double)> &inside,
                                 const std::function<void()> &tail);
    void breakPointBack();
    void breakPointFront();
    // One front or back step along the path at the breakpoint, after the
    // pierce-point list (if any) has been walked.
    void breakPointWalk(bool forward);
    bool breakPointStep(bool forward, CutUnit &u);
    void moveHeadTo(const QPointF &p);
    void decoatPrePass();
    void decoatUnitStage(CutUnit &u, const KCutPath &path, bool leapfrog, bool &decoated, bool &gasDelay);

    // measuring and test runs
    void autoFindEdge();
    void autoFindEdgeJob();
    void startEdgeFinder();
    QPointF probeEdge(int axis, bool towardsNegative);
    void diffMeasureJob();
    void diffMeasureUnitStage(CutUnit &u, const KCutPath &path);
    void diffMeasureCollect();
    void motorInterfereTest();
    void focusTestJob();
    void focusTest();
    void setFocusList(const QList<double> &list);
    void ballBarJob();
    // The return moves as jobs: to the tag point chosen by paramTagType, and
    // to the work origin; each in its own buffer frame, at the manual-move
    // presets.
    void returnToTagPoint();
    void returnToZeroPoint();
    // The frame of the focus and ball-bar tests: the buffer opened on the
    // machine coordinates, the body run and waited for, the buffer closed
    // and the laser off whatever happened, then after(), then the cutter
    // view cleared.
    void runOwnFrame(const std::function<void()> &body, const std::function<void()> &after);
    void ballBarTest();
    void runBallBarCircle(const KCutPath &path);
    bool waitBallBarContinue();
    void sendBallBarArc(bool clockwise, double i, double j, double x, double y);

    // the camera test figure cut at the head
    void cutVisionLogPattern();

    // vision preview
    void visionPreviewGroups();
    void visionPreviewPass();
    void previewUnitStage(CutUnit &u, const KCutPath &path);

    // check runs
    void runBorder();
    void runTrackJob();
    void runTrackPass();
    void trackUnitStage(CutUnit &u, const KCutPath &path, bool leapfrog, bool follow);
    void simulateJob();
    void simulateUnitStage(CutUnit &u, const KCutPath &path, QPointF &previous);
    void simulateEmptyMove(const QPointF &from, const QPointF &to, double step);
    void simulateCutPath(const KCutPath &path, double step);
    double simulationStep(int layer) const;
    void checkBorderInCutRange(const QRectF &rect, const QList<QPointF> &walk) const;

    double layerValue(const QList<double> &list, int layer, double fallback = 0.0) const;
    bool layerFlag(const QList<bool> &list, int layer) const;
    int layerInt(const QList<int> &list, int layer) const;
    void throwIfStopped(const char *text) const;

    std::atomic<bool> stopRequested{false};
    QMap<int, PathRunner> pathRunners;
    QMap<int, std::function<void()>> modeHandlers;
    QRectF m_cutRegion;
    int m_mode = CuttingModeType::Idle;
    KProcessParameterData m_params;
    KCurseSnapshot m_curves;
    QString m_coordinateState = QStringLiteral("ry");
    // A cube face has moved the head; cleared when a sheet unit centres W.
    bool m_cubeFirst = false;
    mutable QMutex m_messageMutex;
    QString m_lastMessage;
    QList<QPointF> m_edgePoints;
    std::atomic<int> m_edgeSearchTimeoutMs{120000};
};
