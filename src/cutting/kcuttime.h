#pragma once

#include <QObject>
#include <QString>
#include <QTime>
#include <QTimer>

#include <functional>

// The cut-time record of a job: the cutting clock, the progress and the predicted total,
// the auto-pause countdown, the program's running time and the production count.
//
// Every timer lives in the thread that owns this object (the GUI thread). The record
// commands may be called from any thread: from another thread they are queued to the
// owner, because a timer can only be started or stopped from its own thread.
class KCutTime : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double cutTime READ cutTime NOTIFY cutTimeChanged)
    Q_PROPERTY(QString showWorkCutTime READ showWorkCutTime NOTIFY showWorkCutTimeChanged)
    Q_PROPERTY(double cuttingProgress READ cuttingProgress NOTIFY cuttingProgressChanged)
    Q_PROPERTY(double predictTime READ predictTime NOTIFY predictTimeChanged)
    Q_PROPERTY(QTime cutCountdown READ cutCountdown NOTIFY cutCountdownChanged)
    Q_PROPERTY(QString cutCountdownString READ cutCountdownString NOTIFY cutCountdownStringChanged)
    Q_PROPERTY(bool isOutofCutTimeAutoPause READ isOutofCutTimeAutoPause WRITE setIsOutofCutTimeAutoPause NOTIFY isOutofCutTimeAutoPauseChanged)
    Q_PROPERTY(int outofCutTimeAutoPauseType READ outofCutTimeAutoPauseType WRITE setOutofCutTimeAutoPauseType NOTIFY outofCutTimeAutoPauseTypeChanged)
    Q_PROPERTY(QTime softwareRunningTime READ softwareRunningTime NOTIFY softwareRunningTimeChanged)
    Q_PROPERTY(QString softwareRunningTimeString READ softwareRunningTimeString NOTIFY softwareRunningTimeStringChanged)
    Q_PROPERTY(int planCutCount READ planCutCount WRITE setPlanCutCount NOTIFY planCutCountChanged)
    Q_PROPERTY(int currentCutCount READ currentCutCount WRITE setCurrentCutCount NOTIFY currentCutCountChanged)
    Q_PROPERTY(int cutFinashPlanType READ cutFinashPlanType WRITE setCutFinashPlanType NOTIFY cutFinashPlanTypeChanged)
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY isRecordingChanged)
public:
    enum PlanType { PlanNothing = 0, PlanMessage = 1, PlanForbid = 2 };
    Q_ENUM(PlanType)

    static constexpr int CountdownChoices = 9;

    explicit KCutTime(QObject *parent = nullptr);
    ~KCutTime() override;

    // The clock, epoch milliseconds. Tests replace it; the default is the wall clock.
    using Clock = std::function<qint64()>;
    void setClock(Clock clock);
    qint64 now() const;

    // "%d时%d分%d秒%d毫秒" for t seconds with the carries of the rounded milliseconds.
    // Negative or non-finite times are shown as 0; huge ones are capped at 10^12 s.
    static QString durationText(double seconds);
    // Hours, minutes and seconds of q joined without separators and leading zeros.
    static QString formatClockText(const QTime &q);
    // Seconds of the countdown at the given index, or -1 outside the table.
    static int countdownSeconds(int index);

    double cutTime() const { return m_cutTime; }
    QString showWorkCutTime() const { return m_showWorkCutTime; }
    double cuttingProgress() const { return m_cuttingProgress; }
    double predictTime() const { return m_predictTime; }
    QTime cutCountdown() const { return m_cutCountdown; }
    QString cutCountdownString() const { return m_cutCountdownString; }
    bool isOutofCutTimeAutoPause() const { return m_autoPause; }
    void setIsOutofCutTimeAutoPause(bool on);
    int outofCutTimeAutoPauseType() const { return m_autoPauseType; }
    // Refuses (returns false) an index outside the table.
    bool setOutofCutTimeAutoPauseType(int type);
    QTime softwareRunningTime() const { return m_runningTime; }
    QString softwareRunningTimeString() const { return m_runningTimeString; }
    int planCutCount() const { return m_planCutCount; }
    bool setPlanCutCount(int count);
    int currentCutCount() const { return m_currentCutCount; }
    bool setCurrentCutCount(int count);
    int cutFinashPlanType() const { return m_planType; }
    bool setCutFinashPlanType(int type);
    bool isRecording() const { return m_cutTimeTimer.isActive(); }

    // The plan is reached: the count has come to the planned number.
    bool planReached() const { return m_currentCutCount >= m_planCutCount; }
    // Type 1: the job in progress ends at the start of its next pass.
    bool planEndsJob() const { return m_planType == PlanMessage && planReached(); }
    // Type 2: no job may start until the count is reset or the plan raised.
    bool planForbidsCutting() const { return m_planType == PlanForbid && planReached(); }

    // Starts the running-time clock (from now).
    void startRunningClock();

public slots:
    void startRecordCutTime();
    void continueRecordCutTime();
    void endRecordCutTime();
    void upDateCutTime();
    void calcWorkCutTime(double diff_seconds);
    // Takes the queue's progress (0 to 1); larger values count as 1, bad ones as 0.
    void computeCuttingProgress(double queueProgress);
    // One more sheet cut (from the cutting thread).
    void countCut();
    void updateCountdown();
    void updateRunningTime();

signals:
    void cutTimeChanged();
    void showWorkCutTimeChanged();
    void cuttingProgressChanged();
    void predictTimeChanged();
    void cutCountdownChanged();
    void cutCountdownStringChanged();
    void isOutofCutTimeAutoPauseChanged();
    void outofCutTimeAutoPauseTypeChanged();
    void softwareRunningTimeChanged();
    void softwareRunningTimeStringChanged();
    void planCutCountChanged();
    void currentCutCountChanged();
    void cutFinashPlanTypeChanged();
    void isRecordingChanged();
    // The countdown ran out with the auto-pause chosen: the job is to pause.
    void autoPauseRequested();
    // The plan-forbid state changed (type 2): the warning is raised or cleared.
    void planForbidChanged(bool forbidden);

private:
    bool onOwnerThread() const;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void beginTimers(bool resetCutTime);
    void setCutTimeValue(double t);
    void setText(QString &field, const QString &text, void (KCutTime::*sig)());
    void setCountdownString(const QString &text);
    void checkPlanForbid();

    Clock m_clock;
    QTimer m_cutTimeTimer;
    QTimer m_countdownTimer;
    QTimer m_runningTimeTimer;
    qint64 m_recordStartMs = 0;
    qint64 m_countdownStartMs = 0;
    qint64 m_softwareStartMs = 0;
    double m_cutTime = 0;
    QString m_showWorkCutTime;
    double m_shownWorkSeconds = 0;
    double m_cuttingProgress = 0;
    double m_predictTime = 0;
    QTime m_cutCountdown = QTime(0, 0);
    QString m_cutCountdownString;
    bool m_autoPause = false;
    int m_autoPauseType = 0;
    QTime m_runningTime = QTime(0, 0);
    QString m_runningTimeString;
    int m_planCutCount = 1;
    int m_currentCutCount = 0;
    int m_planType = PlanNothing;
    bool m_lastForbid = false;
};
