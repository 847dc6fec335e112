#pragma once

// The nesting worker thread: one job at a time. A job takes the part and
// sheet rows still wanted, runs the line-nest executor on them and turns
// every sheet that received parts into a result row, with progress, pictures
// of the sheet being filled and the elapsed time on the way; it can pause
// after every placement (single-step mode) and be stopped.

#include "knestexecutor.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QStringList>
#include <QThread>

#include <atomic>

struct NestEelement;

class KNestProcess : public QThread
{
    Q_OBJECT
    Q_PROPERTY(bool isRunning READ isRunning WRITE setIsRunning NOTIFY isRunningChanged)
    Q_PROPERTY(QStringList nestImages READ nestImages WRITE setNestImages NOTIFY nestImagesChanged)
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY progressChanged)
    Q_PROPERTY(bool isSingleStepMode READ isSingleStepMode WRITE setIsSingleStepMode NOTIFY
                   isSingleStepModeChanged)
    Q_PROPERTY(bool isPaused READ isPaused WRITE setIsPaused NOTIFY isPausedChanged)
    Q_PROPERTY(double nestTimeMs READ nestTimeMs WRITE setNestTimeMs NOTIFY nestTimeMsChanged)
public:
    explicit KNestProcess(QObject *parent = nullptr);
    ~KNestProcess() override;

    static KNestProcess *instance();

    bool isRunning() const { return m_isRunning.load(); }
    void setIsRunning(bool v);
    QStringList nestImages() const;
    void setNestImages(const QStringList &v);
    double progress() const { return m_progress.load(); }
    void setProgress(double v);
    bool isSingleStepMode() const { return m_isSingleStepMode.load(); }
    void setIsSingleStepMode(bool v);
    bool isPaused() const { return m_isPaused.load(); }
    void setIsPaused(bool v);
    double nestTimeMs() const { return m_nestTimeMs.load(); }
    void setNestTimeMs(double v);

    // The result rows of a finished executor run (sheets without placements
    // passed over); the counts of the rows' parts by key are in each row.
    static QList<NestEelement> resultRows(KNest::KNestExec_LineNest &executor);

    // How long a paused job waits between looks at its flags, and the longest
    // it stays paused before it gives up (a forgotten pause never pins the
    // worker for ever).
    static constexpr int pausePollMs = 10;
    static constexpr int pauseLimitMs = 30 * 60 * 1000;

public slots:
    void startCompute();
    void setStoped(bool value);
    void getStoped();
    void nextStep();

signals:
    void isRunningChanged();
    void nestImagesChanged();
    void progressChanged();
    void isSingleStepModeChanged();
    void isPausedChanged();
    void nestTimeMsChanged();
    // A job ended (normally, early or abandoned).
    void jobFinished();

protected:
    void run() override;

private:
    void nestJob();
    void nestProgressCallback(const KNest::KNestAbstractExecutor::NestCallbackInfo &info);

    std::atomic<bool> m_isRunning{false};
    QStringList m_nestImages;
    mutable QMutex m_imageLock;
    std::atomic<double> m_progress{0.0};
    std::atomic<bool> m_isSingleStepMode{false};
    std::atomic<bool> m_isPaused{false};
    std::atomic<double> m_nestTimeMs{0.0};
    bool m_stopFlag = false; // read by the executor with atomic loads
    std::atomic<bool> m_starting{false};

    QElapsedTimer m_clock;
    qint64 m_lastTick = 0;
};
