#pragma once

#include <QList>
#include <QObject>
#include <QQuickItem>
#include <QString>
#include <QTimer>

#include <array>

// The warning monitor: turns the motion manager's axis states and input
// levels, the height controller's alarms, the light curtain and a few
// settings into raise and clear calls of the warning manager, pauses or stops
// the running job (or the homing) when a warning stands, runs the alarm
// process hooks, hands input edges to the configurable input actions and
// drives the six indicator outputs. GUI thread; the window's invisible
// "Warnings" item attaches it once, tests attach it directly.
class KWarningMonitor : public QObject
{
    Q_OBJECT
public:
    // The six indicator outputs, in the order of their settings.
    enum Indicator { Run, Ready, Ring, Light, RedLight, LaserOn, IndicatorCount };

    explicit KWarningMonitor(QObject *parent = nullptr);
    ~KWarningMonitor() override;

    static KWarningMonitor *instance();

    struct Group;

    bool isAttached() const { return m_attached; }
    // The input text the edges are measured against (empty before the first
    // report of the motion manager).
    QString previousInputs() const { return m_previousInputs; }

public slots:
    // Connects to its sources and evaluates everything once.
    void attach();
    // The cutter's running state changed (the cutter sits above this layer;
    // start-up connects its signal here).
    void cutterRunningChanged();

    void evaluateInputs();
    void evaluateAxes();
    void evaluateGroups();
    void evaluateHeightAlarms();
    void evaluateNotHomed();
    void checkLightCurtain();
    void reactToWarnings();
    void evaluateIndicators();
    void registerEmergencyStop();
    void registerGasAlarms();

public:
    // A gas alarm input: its input setting, its level setting and its warning.
    struct GasAlarm
    {
        const char *input;
        const char *alwaysHigh;
        const char *key;
    };
    enum { GasAlarmCount = 9 };
    static const GasAlarm GasAlarms[GasAlarmCount];

private:
    bool registerOwnedInput(int *owned, int input, const char *key, bool forbidAll, bool high,
                            bool takesPrecedence = false);
    void releaseGasAlarms();
    void homingChanged();
    bool checkAxesKnown();
    void setGroup(const Group &g, bool active, bool limitsOnly);
    int motorWord(int motor) const;
    bool groupActive(const Group &g) const;
    bool indicatorCondition(int i) const;
    void applyIndicator(int i, bool on);
    void updateLightCurtainTimer();

    bool m_attached = false;
    // The warning state reactToWarnings last acted on: the manager reports
    // one change more than once (the flag and the text), and the reaction
    // (a stop, the hook, their log lines) belongs to the change; "idle" while
    // an idle machine has been stopped for the warnings that stand.
    QString m_reactedState;
    QList<int> m_lastMotorState;
    QString m_previousInputs;
    bool m_inputsSeeded = false;
    QList<int> m_lastHeightAlarms;
    QTimer m_lightCurtain;
    QTimer m_firstPollWait;
    bool m_axesKnown = false;
    std::array<int, IndicatorCount> m_indicatorState{}; // -1 unknown, 0 off, 1 on
    std::array<int, IndicatorCount> m_indicatorOutput{};
    int m_emergencyStopInput = -1;
    std::array<int, GasAlarmCount> m_gasAlarmInput{{-1, -1, -1, -1, -1, -1, -1, -1, -1}};
    bool m_wasHoming = false;
    bool m_attaching = false;
};

// The window's invisible "Warnings" item: attaches the monitor once it is
// complete.
class KWarningsItem : public QQuickItem
{
    Q_OBJECT
public:
    explicit KWarningsItem(QQuickItem *parent = nullptr)
        : QQuickItem(parent)
    {
    }

protected:
    void componentComplete() override
    {
        QQuickItem::componentComplete();
        KWarningMonitor::instance()->attach();
    }
};
