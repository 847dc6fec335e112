#pragma once

#include <QObject>
#include <QString>
#include <QTime>

#include <atomic>
#include <functional>
#include <memory>

#include "cuttingmodetype.h"
#include "kcutterstore.h"
#include "kcuttime.h"

class KAbstractAxisSearchHome;
class KCuttingProcess;

// The cutter facade that QML drives: start, pause, stop, simulate, modes.
class KCutter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(CuttingModeType::Type cuttingMode READ cuttingMode WRITE setCuttingMode NOTIFY cuttingModeChanged)
    Q_PROPERTY(bool isRunning READ isRunning WRITE setIsRunning NOTIFY isRunningChanged)
    // The job was paused; a breakpoint cut continues it.
    Q_PROPERTY(bool isPaused READ isPaused WRITE setIsPaused NOTIFY isPausedChanged)
    // A stopped job left a breakpoint that can be continued.
    Q_PROPERTY(bool canBreakPoint READ canBreakPoint WRITE setCanBreakPoint NOTIFY canBreakPointChanged)
    // Set by stop, for scripts.
    Q_PROPERTY(bool stopJavaScript READ stopJavaScript WRITE setStopJavaScript NOTIFY stopJavaScriptChanged)
    // A return move runs: jogging is locked.
    Q_PROPERTY(bool goHomeDisableJog READ goHomeDisableJog WRITE setGoHomeDisableJog NOTIFY goHomeDisableJogChanged)
    // An axis still travels after a jog.
    Q_PROPERTY(bool stepping READ stepping WRITE setStepping NOTIFY steppingChanged)
    // The program's running time (from the cut-time record).
    Q_PROPERTY(QTime softwareRunningTime READ softwareRunningTime NOTIFY softwareRunningTimeChanged)
    Q_PROPERTY(QString softwareRunningTimeString READ softwareRunningTimeString NOTIFY softwareRunningTimeStringChanged)
    // The job's clock, its text, the predicted total and the countdown (from the cut-time record).
    Q_PROPERTY(double cutTime READ cutTime NOTIFY cutTimeChanged)
    Q_PROPERTY(QString showWorkCutTime READ showWorkCutTime NOTIFY showWorkCutTimeChanged)
    Q_PROPERTY(double predictTime READ predictTime NOTIFY predictTimeChanged)
    Q_PROPERTY(QString cutCountdownString READ cutCountdownString NOTIFY cutCountdownStringChanged)
    Q_PROPERTY(bool isOutofCutTimeAutoPause READ isOutofCutTimeAutoPause WRITE setIsOutofCutTimeAutoPause NOTIFY isOutofCutTimeAutoPauseChanged)
    Q_PROPERTY(int outofCutTimeAutoPauseType READ outofCutTimeAutoPauseType WRITE setOutofCutTimeAutoPauseType NOTIFY outofCutTimeAutoPauseTypeChanged)
    // 1 with concentrated piercing (every point pierced before cutting).
    Q_PROPERTY(int cutType READ cutType WRITE setCutType NOTIFY cutTypeChanged)
    // Finished passes of the Cut and breakpoint modes, the planned count and
    // what reaching it does; the cut-time record owns them, the cutter shows them.
    Q_PROPERTY(int currentCutCount READ currentCutCount WRITE setCurrentCutCount NOTIFY currentCutCountChanged)
    Q_PROPERTY(int planCutCount READ planCutCount WRITE setPlanCutCount NOTIFY planCutCountChanged)
    Q_PROPERTY(int cutFinashPlanType READ cutFinashPlanType WRITE setCutFinashPlanType NOTIFY cutFinashPlanTypeChanged)
    Q_PROPERTY(int laserDelayType READ laserDelayType WRITE setLaserDelayType NOTIFY laserDelayTypeChanged)
    Q_PROPERTY(bool isRunTrack READ isRunTrack WRITE setIsRunTrack NOTIFY isRunTrackChanged)
    Q_PROPERTY(bool firstPointOnece READ firstPointOnece WRITE setFirstPointOnece NOTIFY firstPointOneceChanged)
    Q_PROPERTY(bool hlxlFixHeightCut READ hlxlFixHeightCut WRITE setHlxlFixHeightCut NOTIFY hlxlFixHeightCutChanged)
    Q_PROPERTY(double cuttingProgress READ cuttingProgress NOTIFY cuttingProgressChanged)
    // How many of the drawing's contours to cut are marked cut.
    Q_PROPERTY(int cutDoneCount READ cutDoneCount NOTIFY cutDoneCountChanged)
    // The job's cut time, countdown and running-time clock.
    Q_PROPERTY(KCutTime *cutRecord READ cutRecord CONSTANT)
    // True from the operator's yes to the one-key calibration until its end.
    Q_PROPERTY(bool isOneKeyCalibrating READ isOneKeyCalibrating NOTIFY isOneKeyCalibratingChanged)
    // Homing: set by an all-axes abort (ends the card-routine waits), and
    // true while the height controller homes its axis.
    Q_PROPERTY(bool shouldExitGohome READ shouldExitGohome WRITE setShouldExitGohome NOTIFY shouldExitGohomeChanged)
    Q_PROPERTY(bool isHeighterControlHome READ isHeighterControlHome WRITE setIsHeighterControlHome NOTIFY
                   isHeighterControlHomeChanged)
public:
    explicit KCutter(QObject *parent = nullptr);
    ~KCutter() override;

    static KCutter *instance();

    // Start-up: connects the cutter's signals and starts the running-time clock.
    void init();
    // Shutdown: stops the cutting thread.
    void deInit();

    CuttingModeType::Type cuttingMode() const { return m_cuttingMode; }
    void setCuttingMode(CuttingModeType::Type mode);
    bool isRunning() const { return m_isRunning; }
    void setIsRunning(bool running);
    bool isPaused() const { return m_isPaused; }
    void setIsPaused(bool on);
    bool canBreakPoint() const { return m_canBreakPoint; }
    void setCanBreakPoint(bool on);
    bool stopJavaScript() const { return m_stopJavaScript; }
    void setStopJavaScript(bool on);
    bool goHomeDisableJog() const { return m_goHomeDisableJog; }
    void setGoHomeDisableJog(bool on);
    bool stepping() const { return m_stepping; }
    void setStepping(bool on);
    QTime softwareRunningTime() const { return m_cutRecord.softwareRunningTime(); }
    QString softwareRunningTimeString() const { return m_cutRecord.softwareRunningTimeString(); }
    double cutTime() const { return m_cutRecord.cutTime(); }
    QString showWorkCutTime() const { return m_cutRecord.showWorkCutTime(); }
    double predictTime() const { return m_cutRecord.predictTime(); }
    QString cutCountdownString() const { return m_cutRecord.cutCountdownString(); }
    bool isOutofCutTimeAutoPause() const { return m_cutRecord.isOutofCutTimeAutoPause(); }
    void setIsOutofCutTimeAutoPause(bool on) { m_cutRecord.setIsOutofCutTimeAutoPause(on); }
    int outofCutTimeAutoPauseType() const { return m_cutRecord.outofCutTimeAutoPauseType(); }
    void setOutofCutTimeAutoPauseType(int type) { m_cutRecord.setOutofCutTimeAutoPauseType(type); }
    KCutTime *cutRecord() { return &m_cutRecord; }

    int cutType() const { return m_cutType; }
    void setCutType(int type);
    int currentCutCount() const { return m_cutRecord.currentCutCount(); }
    // Refused (no change) while a job runs or for a negative count.
    void setCurrentCutCount(int count);
    int planCutCount() const { return m_cutRecord.planCutCount(); }
    void setPlanCutCount(int count);
    int cutFinashPlanType() const { return m_cutRecord.cutFinashPlanType(); }
    void setCutFinashPlanType(int type);
    // One more sheet cut; the job thread calls it at the end of a pass.
    void countCut() { m_cutRecord.countCut(); }
    int laserDelayType() const { return m_laserDelayType; }
    void setLaserDelayType(int type);
    bool isRunTrack() const { return m_isRunTrack; }
    void setIsRunTrack(bool on);
    bool firstPointOnece() const { return m_firstPointOnece; }
    void setFirstPointOnece(bool on);
    // Constant-height cutting: cube faces are cut without following.
    bool hlxlFixHeightCut() const { return m_hlxlFixHeightCut; }
    void setHlxlFixHeightCut(bool on);
    double cuttingProgress() const { return m_cutRecord.cuttingProgress(); }
    int cutDoneCount() const { return m_cutDoneCount; }

    // ---- homing (kcutter_homing.cpp) ----
    bool shouldExitGohome() const { return m_shouldExitGohome; }
    void setShouldExitGohome(bool on);
    bool isHeighterControlHome() const { return m_isHeighterControlHome; }
    void setIsHeighterControlHome(bool on);
    // True while a homing task still runs (it may outlast the homing flag
    // by the time its axes take to stop after an abort).
    bool homingTaskRunning() const { return m_homingTasks.load() > 0; }
    // Lifts the head before homing; false when that did not happen (homing
    // stopped, or the controller never reported the head docked).
    bool prepareHeadForHoming();
    // Time-out of each homing wait of the cutter (ms); tests shorten it.
    static void setHomingWaitTimeoutMs(int ms);
    // Stores the device configuration after a homing re-anchored the cut
    // range; the application installs the settings-database save.
    using SetupStore = std::function<bool()>;
    // One axis step of a homing run: it homes with the run, notes a failure
    // with fail and returns whether its axis homed.
    using AxisRun = std::function<bool(KAbstractAxisSearchHome &)>;
    using AxisFail = std::function<void(const QString &)>;
    using AxisStep = std::function<bool(const std::atomic<bool> *flag, const AxisRun &run, const AxisFail &fail)>;
    void setSetupStore(SetupStore store) { m_setupStore = std::move(store); }

    // The one cutting-job thread.
    KCuttingProcess *cuttingProcess();
    // A tag-point or origin list cut or padded with zeros to the 20 entries every index may use.
    static QList<double> paddedTagList(const QList<double> &list);
    // Set by stop: a return move ends at its next poll; cleared when a move starts.
    bool manualStopRequested() const { return m_manualStop.load(); }
    // Stop-aware wait of the running job (a plain wait without one).
    void interruptSleep(double ms);

    bool isOneKeyCalibrating() const { return m_isOneKeyCalibrating; }
    // How long the background wait of the one-key calibration waits for the
    // controller's finish (60 s).
    void setOneKeyCalibrationTimeout(int ms) { m_calibrationTimeoutMs = ms; }

public slots:
    // The vision cut preview at a drawing point: the contour picked there is
    // mapped by the marks' alignment, the camera goes over the point of it
    // nearest the pick and the camera picture shows its outline. With
    // isCancle the outline is taken away.
    void visionCutPre(QPointF pt, bool isCancle = false);
    // The cut-time record; safe to call from the job thread.
    void startRecordCutTime() { m_cutRecord.startRecordCutTime(); }
    void continueRecordCutTime() { m_cutRecord.continueRecordCutTime(); }
    void endRecordCutTime() { m_cutRecord.endRecordCutTime(); }
    void upDateCutTime() { m_cutRecord.upDateCutTime(); }
    void calcWorkCutTime(double diff_seconds) { m_cutRecord.calcWorkCutTime(diff_seconds); }
    // Homes all axes, or stops the homing that runs.
    void searchHome();
    // Homes one axis, or stops the homing that runs.
    void searchXHome();
    void searchYHome();
    void searchZHome();
    void searchX2Home();
    void searchY2Home();
    void searchZ2Home();
    void searchWHome();
    // Homes the height controller's axis through the controller.
    void zGoHome();
    // Card-routine homing of one motor and of the gantry Y drives; true when
    // the axis homed.
    bool mcctype_gohome(int axis);
    bool mcctype_doubleDriverGoHome();
    void updateGoHomeInfo(int axis, QString title);

    // Job commands. Each is refused while a job runs, before it changes
    // anything or runs its hook; then its gate, its hook, its mode, the work
    // coordinates and the cut-time record, and the job thread starts.
    void cut();
    void breakPointCut(bool isPunch);
    void breakPointLocate(bool isMove);
    void breakPointLocate() { breakPointLocate(true); }
    void back();
    void front();
    void runTrack();
    void runBorder();
    void simulate();
    // Asks for a G-data file ("*.g") and adds its track to the current
    // drawing as one polyline (one undo step of the main dispatcher). Lines
    // that are no move are skipped; how many is told to the operator.
    void analysis_g_Data();
    void autoFindEdge();
    void ballBarTest();
    void focusTest();
    void motorInterferer();
    void cutVisionLog();
    // Recognises one mark of the mark list (its row) with the camera, after
    // the same re-sort question as a job start; empty when it is cancelled.
    QString markOncePoint(int index);
    void diffMeasure();
    void visionPreview();

    // Pause halts the card program and stops the job at its next wait,
    // leaving a breakpoint; stop ends the job (or, with nothing running,
    // closes the laser outputs and stops the X and Y jogs); resume only logs:
    // a paused job is continued by a breakpoint cut.
    void pause();
    void stop();
    void resume();

    // The double-interpolation production (two gantries over two platforms):
    // mode 0 runs both automation programs, 1 only program 1, 2 only program
    // 2, 3 one zone (the current X axis and platform), 4 that zone as a dry
    // run (no laser power, no pulse set-up). Refused (nothing changes) by the
    // cut gate, while homing, while a job runs or without the mode enabled.
    void enterDoubleInterpMode(int mode);
    void enterDoubleInterpMode() { enterDoubleInterpMode(0); }
    void exitDoubleInterpMode();

    // The double-platform production (one head, two exchange platforms):
    // refused (nothing changes) by the cut gate, a card that does not
    // answer, homing, a job that runs or the mode not enabled.
    void enterDoublePlatformMode();
    void exitDoublePlatformMode();

public:
    // A job of a production's platform program on the cutting thread (the
    // production keeps isRunning); false when the thread still runs.
    bool startProductionJob(CuttingModeType::Type mode);
    static bool doublePlatformRuns();

public slots:

    // Return moves to the work zero point and to a stored tag point.
    void returnZeroPoint();
    void returnTagPoint();
    void returnTagPoint(int tagType);
    // Moves platform A (0) or B to its work (0), load (1) or unload (2)
    // point in the background; the platform's state follows on arrival.
    void toPlatformPoint(int platformIndex, int pointType);
    // Calibrates the height controller's capacitance over the sheet in one
    // step, after the operator's yes; the last wait runs in the background.
    void oneKeyCalibration();

    void computeCuttingProgress();
    // Counts the contours of the current drawing marked cut (GUI thread):
    // while a job runs at every progress step, at its end, and whenever the
    // window changes the marks.
    void refreshCutDoneCount();
    // Fetches the card's log and configuration files into a folder the
    // operator picks.
    void getMccLog();
    // Waits until the height controller has the head at cutting height.
    void waitCHCToIdle();
    void systemReConnect();
    // A modal warning box titled "Varnex" with an OK button; from another
    // thread (a script) the caller waits until it is closed.
    void popupWarning(QString str);
    // The report's progress steps: counts the drawing's cut units.
    void genProgressBar();
    // Brings the head into the visible part of the drawing view.
    void reflushCutView();

signals:
    void cuttingModeChanged();
    void isRunningChanged();
    void isPausedChanged();
    void canBreakPointChanged();
    void stopJavaScriptChanged();
    void goHomeDisableJogChanged();
    void steppingChanged();
    void cutTimeChanged();
    void showWorkCutTimeChanged();
    void predictTimeChanged();
    void cutCountdownStringChanged();
    void isOutofCutTimeAutoPauseChanged();
    void outofCutTimeAutoPauseTypeChanged();
    void softwareRunningTimeChanged();
    void softwareRunningTimeStringChanged();
    void cutTypeChanged();
    void currentCutCountChanged();
    void planCutCountChanged();
    void cutFinashPlanTypeChanged();
    void laserDelayTypeChanged();
    void isRunTrackChanged();
    void firstPointOneceChanged();
    void hlxlFixHeightCutChanged();
    void cuttingProgressChanged();
    void cutDoneCountChanged();
    void notifyOutOfCutPlan();
    // Ends the record from a worker thread in the cutter's thread.
    void notifyEndRecordCutTime();
    // A job ended; the message is empty after a job that ran to its end.
    void jobEnded(const QString &message);
    void isOneKeyCalibratingChanged();
    void shouldExitGohomeChanged();
    void isHeighterControlHomeChanged();
    // A homing run ended: ok when every axis of it homed.
    void homingEnded(bool ok);

private:
    // Gate 0 (cut) of the warning manager, with its refusal shown.
    bool cutAllowed();
    // A job, a homing or a return move of the cutter is under way: the new
    // command is refused and logged.
    bool refuseWhileBusy(const char *command);
    // The height controller may cut: refuses when it is configured but does
    // not answer (reconnecting it), or answers but is not homed.
    bool heightControllerReady();
    bool askResortBeforeStart();
    // The re-sort question itself: Yes sorts, No records the order as
    // wanted; false on Cancel.
    bool resortQuestion();
    void showPlanReachedMessage();
    void runHook(const QString &name);
    void startCuttingThread();
    void onCuttingThreadFinished(const QString &message);
    void haltCardProgram();
    void startStopTask();
    void runReturnMove(bool toZero);
    void returnMoveBody(bool toZero);
    void finishOneKeyCalibration();
    void setIsOneKeyCalibrating(bool on);
    // Homing internals (kcutter_homing.cpp).
    struct HomingRun;
    void initHoming();
    void startSingleAxis(const QString &logText, bool touchStates, AxisStep step);
    bool abortRunningHoming(bool all);
    void homeAllAxes(std::shared_ptr<HomingRun> run);
    void finishHoming(std::shared_ptr<HomingRun> run, bool allAxes);

    std::atomic<CuttingModeType::Type> m_cuttingMode{CuttingModeType::Idle};
    std::atomic<bool> m_isRunning{false};
    std::atomic<bool> m_isPaused{false};
    std::atomic<bool> m_canBreakPoint{false};
    std::atomic<bool> m_stopJavaScript{false};
    std::atomic<bool> m_goHomeDisableJog{false};
    std::atomic<bool> m_stepping{false};
    // Set by pause: the end of the job locates its breakpoint.
    bool m_locateBreakPointOnFinish = false;
    // A return move task runs.
    std::atomic<bool> m_returnMoving{false};
    std::atomic<bool> m_manualStop{false};
    // Pool tasks of the cutter still running.
    std::atomic<int> m_tasks{0};
    int m_cutDoneCount = 0;
    KCutTime m_cutRecord;
    KCutterStore m_store;
    KCuttingProcess *m_process = nullptr;
    std::atomic<int> m_cutType{0};
    std::atomic<int> m_laserDelayType{0};
    std::atomic<bool> m_isRunTrack{false};
    std::atomic<bool> m_firstPointOnece{false};
    std::atomic<bool> m_hlxlFixHeightCut{false};
    std::atomic<bool> m_isOneKeyCalibrating{false};
    std::atomic<bool> m_calibrationStop{false};
    std::atomic<int> m_calibrationTimeoutMs{60000};
    // Ends a head wait outside a job; set by stop.
    std::atomic<bool> m_headWaitStop{false};
    std::atomic<bool> m_shouldExitGohome{false};
    std::atomic<bool> m_isHeighterControlHome{false};
    std::atomic<int> m_homingTasks{0};
    SetupStore m_setupStore;
};
