#pragma once

#include "cuttingmodetype.h"
#include "geometry/kcutpath.h"
#include "motion/kcutunit.h"
#include "process/kcursemanager.h"
#include "process/kprocessparameter.h"

#include <QMap>
#include <QMutex>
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
    void setStopFlag(bool stop) { stopRequested.store(stop); }
    const std::atomic<bool> &stopFlag() const { return stopRequested; }

    // Stop-aware wait: 20 ms steps and the remainder, the stop flag looked at
    // before each; throws "等待时停止".
    void interruptSleep(double ms);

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
    void forEachCutUnit(int mode, const UnitCallback &callback);
    void runUnitsInOrder(const UnitCallback &callback);

    void repeatCutLoop();
    void runFile(bool trackOnly);
    void cutFilePass();
    void returnToPoint();
    void cutUnitStage(PassState &pass, CutUnit &u, const KCutPath &path, bool pierce, bool leapfrog);
    void emptyMoveTo(int layer, const QPointF &target, bool leapfrog, bool followAfter);
    void waitHeightMove(const char *stopText);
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
    void sendCardTable(const QString &text);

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
    mutable QMutex m_messageMutex;
    QString m_lastMessage;
};
