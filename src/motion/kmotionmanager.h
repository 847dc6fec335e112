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
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QPointF>
#include <QString>
#include <QStringList>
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
    Q_PROPERTY(int outputState READ outputState WRITE setOutputStateValue NOTIFY outputStateChanged)
    Q_PROPERTY(int lastInputState READ lastInputState WRITE setLastInputState NOTIFY lastInputStateChanged)
    Q_PROPERTY(int lastOutputState READ lastOutputState WRITE setLastOutputState NOTIFY lastOutputStateChanged)
    Q_PROPERTY(int exInputState READ exInputState WRITE setExInputStateValue NOTIFY exInputStateChanged)
    Q_PROPERTY(int exOutputState READ exOutputState WRITE setExOutputStateValue NOTIFY exOutputStateChanged)
    Q_PROPERTY(double xAxisCurrentCount READ xAxisCurrentCount WRITE setXAxisCurrentCount NOTIFY xAxisCurrentCountChanged)
    Q_PROPERTY(int ringCounts READ ringCounts WRITE setRingCounts NOTIFY ringCountsChanged)
    Q_PROPERTY(double degree READ degree WRITE setDegree NOTIFY degreeChanged)
    Q_PROPERTY(QString lastAllInputState READ lastAllInputState WRITE setLastAllInputState NOTIFY lastAllInputStateChanged)
    Q_PROPERTY(QString lastAllOutputState READ lastAllOutputState WRITE setLastAllOutputState NOTIFY lastAllOutputStateChanged)
    Q_PROPERTY(QString inputAllState READ inputAllState WRITE setInputAllState NOTIFY inputAllStateChanged)
    Q_PROPERTY(QString outputAllState READ outputAllState WRITE setOutputAllState NOTIFY outputAllStateChanged)
    Q_PROPERTY(QList<int> motorState READ motorState WRITE setMotorState NOTIFY motorStateChanged)
    Q_PROPERTY(QList<int> axisEncoderPos READ axisEncoderPos WRITE setAxisEncoderPos NOTIFY axisEncoderPosChanged)
    Q_PROPERTY(QList<double> axisPos READ axisPos WRITE setAxisPos NOTIFY axisPosChanged)
    Q_PROPERTY(QList<double> axisRealSpeed READ axisRealSpeed WRITE setAxisRealSpeed NOTIFY axisRealSpeedChanged)
    Q_PROPERTY(QList<double> axisThoerySpeed READ axisThoerySpeed WRITE setAxisThoerySpeed NOTIFY axisThoerySpeedChanged)
    Q_PROPERTY(QList<int> posLimitUnexpectCount READ posLimitUnexpectCount WRITE setPosLimitUnexpectCount NOTIFY posLimitUnexpectCountChanged)
    Q_PROPERTY(QList<int> negLimitUnexpectCount READ negLimitUnexpectCount WRITE setNegLimitUnexpectCount NOTIFY negLimitUnexpectCountChanged)
    Q_PROPERTY(QList<bool> laserOut READ laserOut WRITE setLaserOut NOTIFY laserOutChanged)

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

    // What the manager needs of the objects above it (devices, cutter, the
    // window). The application fills them in at start; each may stay empty:
    // no extension boards, laser state not forwarded, warnings only logged,
    // not simulating, no firmware file chosen.
    struct MachineHooks
    {
        std::function<int()> extensionBoardCount;            // configured extension IO boards
        std::function<bool()> laserGate;                      // the laser device's gate is open
        std::function<void(bool)> setLaserOn;                 // the laser device's isLaserOn
        std::function<void(const QString &, bool)> setWarning; // set or clear a warning by its id
        std::function<bool()> isSimulating;                   // the cutter runs a simulation
        std::function<QString()> chooseFirmwareFile;          // open-file dialog; empty: cancelled
    };
    static void setMachineHooks(const MachineHooks &hooks);
    static MachineHooks machineHooks();

    // Time-outs of the waits when the caller gives none (ms).
    static constexpr int DefaultAxisWaitMs = 600000;
    static constexpr int DefaultMoveWaitMs = 120000;
    // A wait also ends when the card has not answered for this long.
    static constexpr int CardSilenceMs = 2000;
    static constexpr int ReconnectChecks = 52;
    static constexpr int ReconnectCheckPauseMs = 200;

    // Safety lines: the texts that bring the machine to a safe state, each
    // with or without a buffer prefix ("@M1<", "@M2<"): halting the card
    // program ("R"), closing a buffer ("close buffer", "close buffer2"),
    // switching a pulse output or a laser head off ("SPWM CLOSE", "SPWM2
    // CLOSE", "M2", "M4") and zeroing an analog output ("#<n>D0"). The link
    // never filters them, whatever the link state looks like; they go to the
    // card ahead of the status polls; and one the card leaves unanswered (a
    // card that executes but does not answer, a broken link) is sent again by
    // the polling thread every SafetyResendMs, in the order first sent, until
    // the card answers it or SafetyResendLimitMs have passed. A later text
    // that takes the card out of the safe state (a buffer opened, that pulse
    // output or analog output set) drops the lines it overrides.
    static bool isSafetyLine(const QString &cmd);
    static constexpr int SafetyResendMs = 500;
    static constexpr int SafetyResendLimitMs = 60000;

    // The exchanges of one thread that bring the machine to a safe state (the
    // end of a job: halt, buffer close, laser off, gas off), from construction
    // to destruction. Meanwhile everything that thread sends (the reads and
    // writes of a gas-off output word too) passes the link's filter as a
    // safety line does, though only the safety lines themselves are sent
    // again, and the status polls wait, so that on a slow card the sequence is
    // not held up behind them. Sequences nest.
    class SafetySequence
    {
    public:
        SafetySequence();
        ~SafetySequence();
        SafetySequence(const SafetySequence &) = delete;
        SafetySequence &operator=(const SafetySequence &) = delete;
        // whether the calling thread is in one
        static bool active();
    };

    // Holds the status polls back, as a safety sequence does but without
    // changing what any thread sends, until releasePolls or for ms at the
    // most: a job being stopped holds them from the stop until its safety
    // lines are out.
    void holdPolls(int ms);
    void releasePolls();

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
    // True while the start-up sequence runs: until it has switched the drives
    // on ("#<n>j/" after they settle) any move the card starts is stopped again.
    bool startingUp() const { return m_inStartup; }
    // The homing flag itself, for the homing objects that stop when it drops.
    const std::atomic<bool> *homingFlag() const { return &m_homing; }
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
    int lastInputState() const { return m_lastInputState; }
    int lastOutputState() const { return m_lastOutputState; }
    int exInputState() const { return m_exInputState; }
    int exOutputState() const { return m_exOutputState; }
    double xAxisCurrentCount() const { return m_xAxisCurrentCount; }
    int ringCounts() const { return m_ringCounts; }
    double degree() const { return m_degree; }
    QString lastAllInputState() const;
    QString lastAllOutputState() const;
    QList<bool> laserOut() const;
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
    // The published output word (the card's word is written by the slot
    // setOutputState).
    void setOutputStateValue(int value);
    void setLastInputState(int value);
    void setLastOutputState(int value);
    void setExInputStateValue(int value);
    void setExOutputStateValue(int value);
    void setXAxisCurrentCount(double value);
    void setRingCounts(int value);
    void setDegree(double value);
    void setLastAllInputState(const QString &value);
    void setLastAllOutputState(const QString &value);
    void setLaserOut(const QList<bool> &value);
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

    // ---- list elements: the entry, or 0/false outside the list; SetAt
    // stores inside the list (with the change signal) and returns false ----
    int motorStateGetAt(int idx);
    bool motorStateSetAt(int idx, int value);
    int axisEncoderPosGetAt(int idx);
    bool axisEncoderPosSetAt(int idx, int value);
    double axisPosGetAt(int idx);
    bool axisPosSetAt(int idx, double value);
    double axisRealSpeedGetAt(int idx);
    bool axisRealSpeedSetAt(int idx, double value);
    double axisThoerySpeedGetAt(int idx);
    bool axisThoerySpeedSetAt(int idx, double value);
    bool laserOutGetAt(int idx);
    bool laserOutSetAt(int idx, bool value);

    // ---- moves ----
    // Absolute jog of one motor to a position in machine units:
    // "#<axis>j=<counts>A<jogAcc>FF<jogLowFreq>", the counts being the
    // position times the motor's counts per unit, truncated. Does not wait for
    // the motion to end. Nothing is sent (false) for a motor outside 1..12, a
    // position that is not finite or whose count does not fit the card's
    // integer, or a motor whose counts ratio is zero or not finite; false too
    // when the card did not take the command. While the soft limits are on,
    // a position outside the motor's travel (knownTravel) is refused too.
    // useLowFreq changes nothing.
    bool moveTo(int axis, double position, bool useLowFreq = true);
    // moveTo of the current X axis with xy.x, then of the current Y axis with
    // xy.y. Both targets are checked first (count range and travel): a point
    // that either axis refuses moves neither. useLowFreq changes nothing.
    bool moveToXY(QPointF xy, bool useLowFreq = true);
    bool moveToXY(double x, double y, bool useLowFreq = true);
    // Absolute move clamped into the soft range when the motor is the current
    // X, Y or Z axis. A position that is not finite moves nothing.
    bool moveSoftLimitTo(int axis, double position, bool useLowFreq = true);
    // Relative jog: "#<axis>j:<counts>A..FF..", counts = trunc(|ratio| x step),
    // negated when the motor's jog is reversed.
    bool moveStep(int axis, double step, bool useLowFreq = true);
    // Relative jog that keeps the current X, Y and Z axes inside their soft
    // range (X and Y drop a step that would leave it, Z is shortened to the
    // limit). Nothing is sent when the position cannot be read.
    bool moveSoftLimitStep(int axis, double step, bool useLowFreq = true);
    bool moveToPositiveSoftlimit(int axis, bool useLowFreq = true);
    bool moveToNegativeSoftlimit(int axis, bool useLowFreq = true);
    // Continuous jog toward a limit switch ("#<axis>j+" / "j-", swapped when
    // reversed), or at a speed ("#<axis>F=<speed>").
    bool moveToPositivelimit(int axis, bool useLowFreq = true);
    bool moveToNegativelimit(int axis, bool useLowFreq = true);
    bool moveToPositivelimit(int axis, int speed, bool useLowFreq = true);
    bool moveToNegativelimit(int axis, int speed, bool useLowFreq = true);
    // Stop with a temporary stop deceleration: "i<axis>15" is read, set to
    // speed, "#<axis>jS<mode>" sent and the old value restored. When the old
    // value cannot be read (or speed is not finite) only the stop is sent.
    void safeStopMoving(int axis, int mode = 1, double speed = 10);
    void stopMoving(int axis);
    // Waits until the motor reports bit 0x10 of "#<axis>MS": true then; false
    // for axis 0, on the time-out, when the card has not answered for
    // CardSilenceMs, or when the manager shuts down.
    bool waitAxis(int axisNum, int timeoutMs = DefaultAxisWaitMs);
    // "I<axis>24=<speed>" for motors 1..13.
    bool setAxisJogSpeed(int axis, double speed);
    void setJogSpeed(int x, int y1, int y2, int z);
    // "I<axis>21" and "I<axis>22" from the jog speed and acceleration; an
    // acceleration that is not above 0 or not finite is refused.
    bool setAxisJogAcc(int axis, double speed, double acc);
    // The card's time estimate of a move ("SCPT ...") in ms; 0 when the card
    // gives no number or a value is not finite.
    double computeMoveTime(double moveLen, double moveSpeed, double moveAcc, double moveVa, double moveVb);
    double convertCircleCountToCountUnit(double circleCount);

    // ---- positions ----
    QPointF realCurrentXY();
    double realCurrentX();
    double realCurrentY();
    double realCurrentZ();
    double realCurrentW();
    // "#<axis>P" into xAxisCurrentCount; motors 1..12 only.
    void getCurrentAxisCount(int axis);
    void resetWAxisEncodeData();
    QString getMotorInfo(int axis);

    // ---- inputs and outputs ----
    // Reads give the card's word, 0 when it did not answer with a number.
    int getInputState();
    int getOutputState();
    // "*GPOUT1=<state>" under the general-output write lock; true when the
    // card took it.
    bool setOutputState(int state);
    bool setOutputStateInner(int state);
    int getExInputState();
    int getExOutputState();
    int getExInputStateLow(int board);
    int getExOutputStateLow(int board);
    int getExInputStateHigh(int board);
    int getExOutputStateHigh(int board);
    bool setExOutputStateLow(int board, int state);
    bool setExOutputStateHigh(int board, int state);
    bool setExOutputState(int state);
    // All inputs / outputs as '0'/'1' text: 32 general pins, then per
    // configured extension board its low and its high word.
    QString getAllInputState();
    QString getAllOutputState();
    // Read-modify-write of one bit. A word whose read fails is never written:
    // a warning is logged and false returned. setOutputPinState takes the
    // system-wide output number (as setAllOutputPinStateByInt);
    // setExOutputPinState the extension output k, which is output 32 + k.
    // Negative numbers and numbers past the configured boards are refused.
    bool setOutputPinState(int pin, bool isOn);
    bool setExOutputPinState(int pin, bool isOn);
    // Global output number: 0..31 general, then 64 per extension board (low
    // word, high word); a board that is not configured is left alone (false).
    bool setAllOutputPinStateByInt(int outNum, int isOn);
    // The name is the decimal number of a general output (0..31).
    bool setAllOutputPinStateByName(QString outName, int isOn);
    // Pins by system-wide number from the polled words and all-pins texts; no
    // card exchange. Numbers outside them read as off.
    bool getOutputPinState(int pin);
    bool getInputPinState(int pin);
    // Outputs 0..7 flash through M40..M47, 8..14 through M30..M36.
    void flashOutputPinState(int pin, double higtMs, double lowMs, bool isOn);

    // ---- card variables and the motion buffer ----
    bool setIVar(int number, int value);
    bool setIVar(int number, double value);
    double getIVar(int number);
    int getBufferCount();
    bool isBufferIdle();
    bool isBufferLookForword();

    // ---- drives and card maintenance ----
    // "#<n>ja" for every motor but the height controller's.
    void activation();
    // Motors whose drive status "i<n>02" reads "6.0000" are switched off and
    // back on (motors 1 and 2 with a fault clear).
    void recoverBusDriverActivation();
    // Reopens the card, recovers the drives, clears the broken-link latch and
    // watches for the link for about 10 s on a pool task ("板卡重接成功!" or
    // "板卡重连超时!" in the log). Always true.
    bool boradReConnect();
    // Asks the operator, then downloads a chosen firmware file with the
    // polling paused and the card lock held; true when the card took it.
    bool updateFirmware();
    // Jogs the motor by step on a pool task and logs whether its encoder
    // counts up ("编码器检测为正向") or not ("编码器检测为负向").
    void testAxisEncoderDir(int axis, int step);

public:
    // The travel the machine knows for a motor: the soft range of the current
    // X, Y or Z axis while the soft limits (softwareLimitation) are on. False
    // for other motors, with the soft limits off, or for a range that is no
    // number. Targets are allowed kTravelSlack (mm) past either end.
    bool knownTravel(int axis, double *minimum, double *maximum);
    static constexpr double kTravelSlack = 1e-6;
    // Waits with the caller's stop flag: false when it is set, on the
    // time-out or when the card goes silent; true once bit 0x10 is set.
    // dbgInfo, when not empty, is logged at every round.
    bool waitAxis(int axisNum, const std::atomic<bool> &stoped, const QString &dbgInfo = QString(),
                  int timeoutMs = DefaultAxisWaitMs);
    // moveToXY, then waits until the head (currentX, currentY) is within 10
    // of desPt. Throws the text "jog运动停止" when the stop flag is set, the
    // move was refused, the card goes silent or the time-out passes.
    void moveToXYAndWait(QPointF desPt, const std::atomic<bool> &stoped, bool useLowFreq = true,
                         int timeoutMs = DefaultMoveWaitMs);
    // While paused the polling loop sends nothing (the firmware download;
    // maintenance that wants the card's log to itself). Pausing returns once
    // a polling pass in progress has ended (at most about 5 s).
    void pausePolling(bool paused);
    bool isPollingPaused() const { return m_pollPaused; }

signals:
    void notifyLaserHeadPosition(QPointF value);
    void notifyCutterPosition(QPointF value);
    void notifyClearCutterPosition();
    void notifyMoterStateSet(QList<int> value);
    void notifyAxisPosSet(QList<double> value);
    void notifyAxisRealSpeedSet(QList<double> value);
    void notifyAxisThoerySpeedSet(QList<double> value);
    void notifySetOutputStateInner(int state);
    void notifySetOutputPinState(int pin, bool isOn);
    void notifySetAllOutputPinStateByName(QString outName, int isOn);
    void notifySetAllOutputPinStateByInt(int outNum, int isOn);

    void lastInputStateChanged();
    void lastOutputStateChanged();
    void exInputStateChanged();
    void exOutputStateChanged();
    void xAxisCurrentCountChanged();
    void ringCountsChanged();
    void degreeChanged();
    void lastAllInputStateChanged();
    void lastAllOutputStateChanged();
    void laserOutChanged();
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
    void raiseCardLost();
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
    // moveTo without the travel test (the soft-range moves decide themselves)
    bool jogTo(int axis, double position, bool useLowFreq);
    bool withinTravel(int axis, double position);
    void pollMotors();
    // the rest of a polling cycle: IO words, all-pins texts, laser, rotary count
    void pollStates();
    void updateHeadPosition();

    // helpers of the command slots
    static bool countsPerUnit(int motor, double *ratio);
    static bool toCount(double value, int *count);
    bool sendJog(const QString &command);
    // one integer word; false when the card gave no integer
    bool readWord(const QString &command, int *value);
    bool readMotorCount(int motor, int *count);
    double realCurrent(int motor);
    bool softRange(int axis, double *minimum, double *maximum);
    bool setBit(const QString &readCommand, const QString &writePrefix, int bit, bool isOn, const char *what);
    QString pinsText(bool inputs);
    int extensionBoardCount() const;
    // sleeps up to ms, in short steps; false when the manager is stopping
    bool sleepUnlessStopped(int ms, const std::atomic<bool> *stoped);

    // the safety lines (see isSafetyLine)
    void yieldToSafetyLines();
    void noteSafetyAnswer(const QString &cmd, bool answered);
    void dropOverriddenSafetyLines(const QString &cmd);
    void resendSafetyLines();

    // The output words (by their read command) as the card last reported
    // them or was last given them. An output a safety sequence switches off
    // while the card does not answer the read is switched off in this word.
    void noteOutputWord(const QString &readCommand, int word);
    bool outputWordForSafety(const QString &readCommand, bool isOn, int *word);
    mutable QMutex m_outputWordsMutex;
    QHash<QString, int> m_outputWords;

    KMccBoard m_board;

    // exchanges of safety lines and safety sequences under way
    std::atomic<int> m_safetyActive{0};
    mutable QMutex m_safetyMutex;
    QStringList m_unansweredSafety;
    std::atomic<bool> m_hasUnansweredSafety{false};
    qint64 m_safetyFirstUnansweredMs = 0; // m_safetyClock times, under m_safetyMutex
    qint64 m_safetyLastSentMs = 0;
    QElapsedTimer m_safetyClock;
    // set by the polling thread while it polls: its exchanges then give way
    // to the safety lines
    std::atomic<bool> m_pollYields{false};
    // holdPolls: until this time of m_holdClock (ms); 0: not held
    QElapsedTimer m_holdClock;
    std::atomic<qint64> m_pollsHeldUntil{0};

    std::atomic<bool> m_connectState{false};
    std::atomic<bool> m_isDisconnectNet{false};
    std::atomic<bool> m_homing{false};
    std::atomic<double> m_currentX{0}, m_currentY{0}, m_currentZ{0}, m_currentW{0};
    std::atomic<double> m_currentX2{0}, m_currentY2{0}, m_currentZ2{0}, m_currentW2{0};
    std::atomic<double> m_currentYPlatform{0};
    std::atomic<int> m_inputState{0};
    std::atomic<int> m_outputState{0};
    std::atomic<int> m_lastInputState{0}, m_lastOutputState{0};
    std::atomic<int> m_exInputState{0}, m_exOutputState{0};
    std::atomic<double> m_xAxisCurrentCount{0};
    std::atomic<int> m_ringCounts{0};
    std::atomic<double> m_degree{0};

    mutable QMutex m_inputAllMutex, m_outputAllMutex, m_lastInputAllMutex, m_lastOutputAllMutex, m_laserOutMutex;
    QString m_inputAllState, m_outputAllState, m_lastAllInputState, m_lastAllOutputState;
    QList<bool> m_laserOut;
    QPointF m_lastHeadPosition;
    std::atomic<bool> m_headPositionSent{false};
    std::atomic<bool> m_pollPaused{false};
    std::atomic<int> m_pollPassesRunning{0};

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
