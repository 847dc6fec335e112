#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include "cuttingmodetype.h"

// The cutter facade that QML drives: start, pause, stop, simulate, modes.
class KCutter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(CuttingModeType::Type cuttingMode READ cuttingMode WRITE setCuttingMode NOTIFY cuttingModeChanged)
    Q_PROPERTY(bool isRunning READ isRunning WRITE setIsRunning NOTIFY isRunningChanged)
    // Seconds since the program started, and the same as "hh:mm:ss".
    Q_PROPERTY(qint64 softwareRunningTime READ softwareRunningTime NOTIFY softwareRunningTimeChanged)
    Q_PROPERTY(QString softwareRunningTimeString READ softwareRunningTimeString NOTIFY softwareRunningTimeStringChanged)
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

public slots:
    // Homes all axes.
    void searchHome();

signals:
    void cuttingModeChanged();
    void isRunningChanged();
    void softwareRunningTimeChanged();
    void softwareRunningTimeStringChanged();

private:
    void updateRunningTime();

    CuttingModeType::Type m_cuttingMode = CuttingModeType::Idle;
    bool m_isRunning = false;
    qint64 m_softwareRunningTime = 0;
    QString m_softwareRunningTimeString;
    QElapsedTimer m_started;
    QTimer m_runningTimer;
};
