#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>

#include "cuttingmodetype.h"
#include "kcutterstore.h"
#include "kcuttime.h"

class KCuttingProcess;

// The cutter facade that QML drives: start, pause, stop, simulate, modes.
class KCutter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(CuttingModeType::Type cuttingMode READ cuttingMode WRITE setCuttingMode NOTIFY cuttingModeChanged)
    Q_PROPERTY(bool isRunning READ isRunning WRITE setIsRunning NOTIFY isRunningChanged)
    // Seconds since the program started, and the same as "hh:mm:ss".
    Q_PROPERTY(qint64 softwareRunningTime READ softwareRunningTime NOTIFY softwareRunningTimeChanged)
    Q_PROPERTY(QString softwareRunningTimeString READ softwareRunningTimeString NOTIFY softwareRunningTimeStringChanged)
    // 1 with concentrated piercing (every point pierced before cutting).
    Q_PROPERTY(int cutType READ cutType WRITE setCutType NOTIFY cutTypeChanged)
    // Finished passes of the Cut and breakpoint modes, the planned count, and
    // whether reaching it refuses the next pass (1).
    Q_PROPERTY(int currentCutCount READ currentCutCount WRITE setCurrentCutCount NOTIFY currentCutCountChanged)
    Q_PROPERTY(int planCutCount READ planCutCount WRITE setPlanCutCount NOTIFY planCutCountChanged)
    Q_PROPERTY(int cutFinashPlanType READ cutFinashPlanType WRITE setCutFinashPlanType NOTIFY cutFinashPlanTypeChanged)
    Q_PROPERTY(int laserDelayType READ laserDelayType WRITE setLaserDelayType NOTIFY laserDelayTypeChanged)
    Q_PROPERTY(bool isRunTrack READ isRunTrack WRITE setIsRunTrack NOTIFY isRunTrackChanged)
    Q_PROPERTY(bool firstPointOnece READ firstPointOnece WRITE setFirstPointOnece NOTIFY firstPointOneceChanged)
    Q_PROPERTY(double cuttingProgress READ cuttingProgress NOTIFY cuttingProgressChanged)
    // The job's cut time, countdown and running-time clock.
    Q_PROPERTY(KCutTime *cutRecord READ cutRecord CONSTANT)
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
    qint64 softwareRunningTime() const { return m_softwareRunningTime; }
    QString softwareRunningTimeString() const { return m_softwareRunningTimeString; }
    KCutTime *cutRecord() { return &m_cutRecord; }

    int cutType() const { return m_cutType; }
    void setCutType(int type);
    int currentCutCount() const { return m_currentCutCount; }
    void setCurrentCutCount(int count);
    int planCutCount() const { return m_planCutCount; }
    void setPlanCutCount(int count);
    int cutFinashPlanType() const { return m_cutFinashPlanType; }
    void setCutFinashPlanType(int type);
    int laserDelayType() const { return m_laserDelayType; }
    void setLaserDelayType(int type);
    bool isRunTrack() const { return m_isRunTrack; }
    void setIsRunTrack(bool on);
    bool firstPointOnece() const { return m_firstPointOnece; }
    void setFirstPointOnece(bool on);
    double cuttingProgress() const { return m_cuttingProgress; }

    // The one cutting-job thread.
    KCuttingProcess *cuttingProcess();
    // Stop-aware wait of the running job (a plain wait without one).
    void interruptSleep(double ms);

public slots:
    // The cut-time record; safe to call from the job thread.
    void startRecordCutTime() { m_cutRecord.startRecordCutTime(); }
    void continueRecordCutTime() { m_cutRecord.continueRecordCutTime(); }
    void endRecordCutTime() { m_cutRecord.endRecordCutTime(); }
    // Homes all axes.
    void searchHome();
    // Cuts the drawing on the machine: the job thread runs the Cut mode.
    void cut();
    // Stops the running job.
    void stop();
    void computeCuttingProgress();
    // Fetches the card's log and configuration files into a folder the
    // operator picks.
    void getMccLog();
    // Waits until the height controller has the head at cutting height.
    void waitCHCToIdle();
    void systemReConnect();

signals:
    void cuttingModeChanged();
    void isRunningChanged();
    void softwareRunningTimeChanged();
    void softwareRunningTimeStringChanged();
    void cutTypeChanged();
    void currentCutCountChanged();
    void planCutCountChanged();
    void cutFinashPlanTypeChanged();
    void laserDelayTypeChanged();
    void isRunTrackChanged();
    void firstPointOneceChanged();
    void cuttingProgressChanged();
    void notifyOutOfCutPlan();
    // A job ended; the message is empty after a job that ran to its end.
    void jobEnded(const QString &message);

private:
    void updateRunningTime();
    void startCuttingThread();
    void onJobEnded(const QString &message);

    std::atomic<CuttingModeType::Type> m_cuttingMode{CuttingModeType::Idle};
    std::atomic<bool> m_isRunning{false};
    qint64 m_softwareRunningTime = 0;
    QString m_softwareRunningTimeString;
    QElapsedTimer m_started;
    QTimer m_runningTimer;
    KCutTime m_cutRecord;
    KCutterStore m_store;
    KCuttingProcess *m_process = nullptr;
    std::atomic<int> m_cutType{0};
    std::atomic<int> m_currentCutCount{0};
    std::atomic<int> m_planCutCount{0};
    std::atomic<int> m_cutFinashPlanType{0};
    std::atomic<int> m_laserDelayType{0};
    std::atomic<bool> m_isRunTrack{false};
    std::atomic<bool> m_firstPointOnece{false};
    std::atomic<double> m_cuttingProgress{0.0};
    // Ends a head wait outside a job; set by stop.
    std::atomic<bool> m_headWaitStop{false};
};
