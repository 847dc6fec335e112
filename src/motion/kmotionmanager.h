#pragma once

// The process-wide manager of the motion card (QML "motionManager"). A thread
// object: its run opens the card, brings the drives up and then polls the
// twelve motors every 20 ms, publishing what it reads as properties with
// change signals. It also carries the card link: every command of the program
// goes through getResponse (or sendLine), which filters commands while the card
// is not known to answer, retries a failed exchange once and latches the
// network-broken state.

#include "kmccboard.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QPointF>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <functional>

class KMotionManager : public QThread
{
    Q_OBJECT
    Q_PROPERTY(bool connectState READ connectState WRITE setConnectState NOTIFY connectStateChanged)
    Q_PROPERTY(bool isDisconnectNet READ isDisconnectNet WRITE setIsDisconnectNet NOTIFY isDisconnectNetChanged)
    Q_PROPERTY(bool homing READ homing WRITE setHoming NOTIFY homingChanged)
    Q_PROPERTY(double currentX READ currentX WRITE setCurrentX NOTIFY currentXChanged)
    Q_PROPERTY(double currentY READ currentY WRITE setCurrentY NOTIFY currentYChanged)
    Q_PROPERTY(double currentZ READ currentZ WRITE setCurrentZ NOTIFY currentZChanged)
    Q_PROPERTY(double currentW READ currentW WRITE setCurrentW NOTIFY currentWChanged)
    Q_PROPERTY(double currentX2 READ currentX2 WRITE setCurrentX2 NOTIFY currentX2Changed)
    Q_PROPERTY(double currentY2 READ currentY2 WRITE setCurrentY2 NOTIFY currentY2Changed)
    Q_PROPERTY(double currentZ2 READ currentZ2 WRITE setCurrentZ2 NOTIFY currentZ2Changed)
    Q_PROPERTY(double currentW2 READ currentW2 WRITE setCurrentW2 NOTIFY currentW2Changed)
    Q_PROPERTY(double currentYPlatform READ currentYPlatform WRITE setCurrentYPlatform NOTIFY currentYPlatformChanged)
    Q_PROPERTY(int inputState READ inputState WRITE setInputState NOTIFY inputStateChanged)
    Q_PROPERTY(int outputState READ outputState WRITE setOutputState NOTIFY outputStateChanged)
    Q_PROPERTY(QString inputAllState READ inputAllState WRITE setInputAllState NOTIFY inputAllStateChanged)
    Q_PROPERTY(QString outputAllState READ outputAllState WRITE setOutputAllState NOTIFY outputAllStateChanged)
    Q_PROPERTY(QList<int> motorState READ motorState WRITE setMotorState NOTIFY motorStateChanged)
    Q_PROPERTY(QList<int> axisEncoderPos READ axisEncoderPos WRITE setAxisEncoderPos NOTIFY axisEncoderPosChanged)
    Q_PROPERTY(QList<double> axisPos READ axisPos WRITE setAxisPos NOTIFY axisPosChanged)
    Q_PROPERTY(QList<double> axisRealSpeed READ axisRealSpeed WRITE setAxisRealSpeed NOTIFY axisRealSpeedChanged)
    Q_PROPERTY(QList<double> axisThoerySpeed READ axisThoerySpeed WRITE setAxisThoerySpeed NOTIFY axisThoerySpeedChanged)
    Q_PROPERTY(QList<int> posLimitUnexpectCount READ posLimitUnexpectCount WRITE setPosLimitUnexpectCount NOTIFY posLimitUnexpectCountChanged)
    Q_PROPERTY(QList<int> negLimitUnexpectCount READ negLimitUnexpectCount WRITE setNegLimitUnexpectCount NOTIFY negLimitUnexpectCountChanged)

public:
    // Motor lists have one entry per motor number 0..12 (entry 0 unused).
    static constexpr int MotorListSize = 13;

    // The single manager, created on first use (which loads the card library).
    static KMotionManager *instance();

    // Where the link warnings ("getResponse 失败", "网络断开，请点击系统重连")
    // reach the operator: the application sets a function that shows them
    // (the drawing view's warning signal), called on the thread that found
    // the fault with the text and its level (1: the fault stops or endangers
    // work). Without one they only go to the log; they always go there.
    using WarningHook = std::function<void(const QString &text, int level)>;
    static void setWarningHook(WarningHook hook);
    static WarningHook warningHook();

    // Starts the polling thread at time-critical priority (once).
    void init();
    // Waits until the polling thread has made its first round of status
    // queries (which tells whether the card answers), at most timeoutMs;
    // false when that has not happened in time or the thread is not running.
    bool waitForFirstPoll(int timeoutMs);
    // Exit sequence: stops the polling loop, switches the buffer, the pulse
    // outputs, the drives and the flashing outputs off, waits until the loop
    // has let go of the card and closes it. Called after the event loop ends.
    void shutdown();

    bool connectState() const { return m_connectState; }
    bool isDisconnectNet() const { return m_isDisconnectNet; }
    bool homing() const { return m_homing; }
    double currentX() const { return m_currentX; }
    double currentY() const { return m_currentY; }
    double currentZ() const { return m_currentZ; }
    double currentW() const { return m_currentW; }
    double currentX2() const { return m_currentX2; }
    double currentY2() const { return m_currentY2; }
    double currentZ2() const { return m_currentZ2; }
    double currentW2() const { return m_currentW2; }
    double currentYPlatform() const { return m_currentYPlatform; }
    int inputState() const { return m_inputState; }
    int outputState() const { return m_outputState; }
    QString inputAllState() const;
    QString outputAllState() const;
    QList<int> motorState() const;
    QList<int> axisEncoderPos() const;
    QList<double> axisPos() const;
    QList<double> axisRealSpeed() const;
    QList<double> axisThoerySpeed() const;
    QList<int> posLimitUnexpectCount() const;
    QList<int> negLimitUnexpectCount() const;

    void setConnectState(bool value);
    void setIsDisconnectNet(bool value);
    void setHoming(bool value);
    void setCurrentX(double value);
    void setCurrentY(double value);
    void setCurrentZ(double value);
    void setCurrentW(double value);
    void setCurrentX2(double value);
    void setCurrentY2(double value);
    void setCurrentZ2(double value);
    void setCurrentW2(double value);
    void setCurrentYPlatform(double value);
    void setInputState(int value);
    void setOutputState(int value);
    void setInputAllState(const QString &value);
    void setOutputAllState(const QString &value);
    void setMotorState(const QList<int> &value);
    void setAxisEncoderPos(const QList<int> &value);
    void setAxisPos(const QList<double> &value);
    void setAxisRealSpeed(const QList<double> &value);
    void setAxisThoerySpeed(const QList<double> &value);
    void setPosLimitUnexpectCount(const QList<int> &value);
    void setNegLimitUnexpectCount(const QList<int> &value);

public slots:
    // ---- card link (any thread) ----
    // Filtered, retried exchange: while connectState is false only commands
    // that filterCommand passes reach the card; while isDisconnectNet is set
    // nothing does. A failed exchange warns "getResponse 失败", waits 500 ms
    // and is asked once more; a second failure latches isDisconnectNet and
    // warns "网络断开，请点击系统重连".
    QString getResponse(QString cmd);
    // The same exchange without filter and retry, command and answer logged.
    QString getMccResponse(QString cmd);
    void sendLine(QString cmd);
    // False for an empty text; true when it contains "a", "#" or "ver".
    bool filterCommand(QString str);
    bool isConnect();
    void fileDownload(QString filename);
    void fileUpload(QString filename, int mode);
    QByteArray getDiffMeasure();

    // ---- axis mapping ----
    void setAxisReflect();
    int getXAxisNum();
    int getYAxisNum();
    int getZAxisNum();
    int getWAxisNum();
    int getXAxisSlaveNum();
    int getYAxisSlaveNum();
    int getZAxisSlaveNum();
    int getWAxisSlaveNum();
    int getXPlatformAxisNum();
    int getXPlatformAxisSlaveNum();
    int getYPlatformAxisNum();
    int getYPlatformAxisSlaveNum();
    int getZPlatformAxisNum();
    int getZPlatformAxisSlaveNum();
    uint useTwoDrive(uint main, uint slave);
    uint getTwoDriveMain(uint value);
    uint getTwoDriveSlave(uint value);
    bool isTwoDrive(uint value);
    // Sends the counts ratio of every motor to the card's jog encoder.
    void updateJogEncoder();

    // ---- moves ----
    // Absolute jog of one motor to a position in machine units:
    // "#<axis>j=<counts>A<jogAcc>FF<jogLowFreq>", the counts being the
    // position times the motor's counts per unit, truncated. Does not wait for
    // the motion to end. Nothing is sent (false) for a motor outside 1..12, a
    // position that is not finite or whose count does not fit the card's
    // integer, or a motor whose counts ratio is zero or not finite; false too
    // when the card did not take the command. useLowFreq changes nothing.
    bool moveTo(int axis, double position, bool useLowFreq = true);
    // moveTo of the current X axis with xy.x, then of the current Y axis with
    // xy.y. Both targets are checked first: a point that either axis refuses
    // moves neither. useLowFreq changes nothing.
    bool moveToXY(QPointF xy, bool useLowFreq = true);

    // ---- outputs and conversions ----
    // Outputs 0..7 flash through M40..M47, 8..14 through M30..M36.
    void flashOutputPinState(int pin, double higtMs, double lowMs, bool isOn);
    double convertCircleCountToCountUnit(double circleCount);

signals:
    void connectStateChanged();
    void isDisconnectNetChanged();
    void homingChanged();
    void currentXChanged();
    void currentYChanged();
    void currentZChanged();
    void currentWChanged();
    void currentX2Changed();
    void currentY2Changed();
    void currentZ2Changed();
    void currentW2Changed();
    void currentYPlatformChanged();
    void inputStateChanged();
    void outputStateChanged();
    void inputAllStateChanged();
    void outputAllStateChanged();
    void motorStateChanged();
    void axisEncoderPosChanged();
    void axisPosChanged();
    void axisRealSpeedChanged();
    void axisThoerySpeedChanged();
    void posLimitUnexpectCountChanged();
    void negLimitUnexpectCountChanged();

protected:
    void run() override;

private:
    KMotionManager();
    ~KMotionManager() override;

    // Logical axes of the mapping, in its order.
    enum AxisSlot { AxisX, AxisY, AxisZ, AxisW, AxisYPlatform, AxisXPlatform, AxisZPlatform, AxisSlotCount };

    // Logs the warning and hands it to the warning hook.
    static void raiseWarning(const QString &text, int level);
    // The output resets of the start-up, sent once a poll has seen the card.
    void sendStartupResets();

    int heightControllerMotor() const; // motor left out of activation and exit, or 0
    int currentXEntry() const;
    int currentYEntry() const;
    int currentZEntry() const;
    static int mainOf(int value);
    static int slaveOf(int value);
    bool sleepUnlessStopped(int ms);
    // The motor count of a position for an absolute move; false when the
    // move is to be refused (see moveTo).
    static bool jogTargetCount(int axis, double position, int *count);
    bool sendJogTo(int axis, int count);
    void pollMotors();

    KMccBoard m_board;

    std::atomic<bool> m_connectState{false};
    std::atomic<bool> m_isDisconnectNet{false};
    std::atomic<bool> m_homing{false};
    std::atomic<double> m_currentX{0}, m_currentY{0}, m_currentZ{0}, m_currentW{0};
    std::atomic<double> m_currentX2{0}, m_currentY2{0}, m_currentZ2{0}, m_currentW2{0};
    std::atomic<double> m_currentYPlatform{0};
    std::atomic<int> m_inputState{0};
    std::atomic<int> m_outputState{0};

    mutable QMutex m_inputAllMutex, m_outputAllMutex;
    QString m_inputAllState, m_outputAllState;

    mutable QMutex m_motorStateMutex, m_axisEncoderPosMutex, m_axisPosMutex, m_axisRealSpeedMutex,
        m_axisThoerySpeedMutex, m_posLimitMutex, m_negLimitMutex;
    QList<int> m_motorState, m_axisEncoderPos, m_posLimitUnexpectCount, m_negLimitUnexpectCount;
    QList<double> m_axisPos, m_axisRealSpeed, m_axisThoerySpeed;

    std::atomic<int> m_axisMap[AxisSlotCount];

    std::atomic<bool> m_stop{false};
    std::atomic<int> m_loopRunning{0};
    std::atomic<bool> m_inStartup{false};
    std::atomic<bool> m_resetsPending{false};
    QMutex m_firstPollMutex;
    QWaitCondition m_firstPollDone;
    bool m_firstPolled = false;
};
