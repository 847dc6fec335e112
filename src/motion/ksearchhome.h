#pragma once
// Homing of one machine axis on the motion card. One object serves one run:
// the homing driver builds it on a worker thread with the run flag, calls
// searchHome() and destroys it. The PC-driven procedure jogs to the home-side
// switch (origin or limit), backs off, locates again slowly (or lets the card
// search the index mark), backs off by the configured length and declares that
// place zero. Drives that home themselves over the field bus use "#%dhm" only.
//
// Every wait ends on the awaited status, on the run flag dropping or on the
// time-out. A run that did not complete sends a jog stop to its axis and
// zeroes nothing; searchHome() tells whether the axis homed and errorText()
// names the axis and the step that failed.

#include <QString>

#include <atomic>
#include <functional>

class QObject;

namespace searchhome {

// Time-out of one wait step (ms); tests shorten it.
void setWaitTimeoutMs(int ms);
int waitTimeoutMs();

// The home side of a direction setting: 0 positive, 1 negative, 2 and 3
// positive, 4 and 5 negative. False for any other value (the axis then refuses
// to home).
bool homeSideFromSetting(int value, bool *positive);

// True when the re-anchored range lies on the negative side of zero: the
// home side is positive and the count ratio positive, or both negative.
bool rangeOnNegativeSide(bool positiveDir, int numerator, int denominator);

// Runs fn on the application's thread, which owns the settings (at once when
// already there, else queued).
void runOnOwner(QObject *owner, std::function<void()> fn);

} // namespace searchhome

// Polls the motor status until status & mask is non-zero (true), the run flag
// drops or the time-out passes (false). word, when given, receives the last
// status word read. With clear, waits instead until status & mask is zero.
bool waitMotorStatus(int mask, int motor, const std::atomic<bool> *running, int timeoutMs = -1, int *word = nullptr,
                     bool clear = false);

class KAbstractAxisSearchHome
{
public:
    explicit KAbstractAxisSearchHome(int axis = 0) : m_axis(axis) {}
    virtual ~KAbstractAxisSearchHome() = default;
    // True when the axis homed.
    virtual bool searchHome() { return true; }

    int axis() const { return m_axis; }
    QString errorText() const { return m_error; }

protected:
    void fail(const QString &step);
    // The axis name used in failure texts ("X轴", ...).
    virtual QString axisName() const { return QStringLiteral("轴%1").arg(m_axis); }

    int m_axis = 0;
    QString m_error;
};

class KUpperSearchHome : public KAbstractAxisSearchHome
{
public:
    explicit KUpperSearchHome(const std::atomic<bool> *running) : m_running(running) {}

    bool searchHome() override { return true; }

    virtual bool startCoarseLocate();
    virtual bool waitCoarseLocate();
    virtual bool startFirstBack();
    virtual bool waitFirstBack();
    virtual bool startFineLocateZPhase();
    virtual bool waitFineLocateZPhase();
    virtual bool startFineLocate();
    virtual bool waitFineLocate();
    virtual bool startBack();
    virtual bool waitBack();
    virtual bool startBusHome();
    virtual bool waitLimit();
    virtual bool waitBusHome();

    // The home-side limit bit and the switch bit of this axis.
    int limitMask() const { return m_positiveDir ? 1 : 2; }
    int switchMask() const { return m_useOriginSignal ? 4096 : limitMask(); }

    double m_coarseSpeed = 25;
    double m_firstBackSpeed = 25;
    double m_firstBackLength = 10;
    double m_fineSpeed = 10;
    double m_backSpeed = 20;
    double m_backLength = 50;
    bool m_positiveDir = false;
    bool m_useOriginSignal = true;
    bool m_enableZPhase = false;
    bool m_busHome = false;
    bool m_directionValid = true;

protected:
    // The stages of the stepwise procedure; each step enters its stage first.
    enum Stage {
        CoarseStart, CoarseWait, FirstBackStart, FirstBackWait, FineZStart, FineZWait,
        FineStart, FineWait, BackStart, BackWait, BackDone,
    };
    // The state property an axis shows its stages in.
    enum StateTarget { NoState, StateX, StateY, StateZ };

    // Shows the stage (state text, and the log line of axes that log their
    // stages), then lets the axis kind load the speeds and lengths of it.
    void enterStage(Stage stage);
    virtual void loadStage(Stage stage) { Q_UNUSED(stage); }
    // Runs after a completed final back-off has zeroed the axis.
    virtual void afterBack() {}
    static QString stageText(Stage stage);

    // Reads the axis's motor and homing choices; the direction setting goes
    // through the direction table.
    void loadAxis(int motor, int direction, int signalType, bool zPhase, bool bus);
    // False (with the reason) when the axis cannot home: no motor, or a
    // direction setting outside the table.
    bool readyToHome();
    // The standard order: bus homing, or coarse locate, fine locate (index
    // or switch), final back-off and zeroing.
    bool standardOrder();
    bool running() const { return m_running && m_running->load(); }
    bool send(const QString &cmd);
    bool sleepMs(int ms);
    bool jogToHomeSide(double speed);
    // Stops the jog and waits for the axis to stand; failText when it does not.
    bool stopAndSettle(const QString &failText);
    bool moveAway(double speed, double length, bool logIt);
    bool waitStatus(int mask, int *word = nullptr, bool clear = false);
    // The coarse locate met the home-side limit before the origin switch: the
    // axis stood between the two. Goes back over the switch and approaches it
    // again from the usual side.
    bool searchFromLimitSide();
    // Ends an unfinished run: stops the jog of the axis.
    void stopAxis();
    void sendZero(int motor);

    const std::atomic<bool> *m_running = nullptr;
    StateTarget m_stateTarget = NoState;
    QString m_logPrefix; // second-platform and W axes log each stage
};

// X and Y homing of the first platform (platform index 0) or the second (1).
class X_SingleUpperAxisSearchHome : public KUpperSearchHome
{
public:
    X_SingleUpperAxisSearchHome(const std::atomic<bool> *running, int platformIndex);
    bool searchHome() override { return standardOrder(); }

    int m_platformIndex = 0;

protected:
    X_SingleUpperAxisSearchHome(const std::atomic<bool> *running, int platformIndex, int kind);
    QString axisName() const override;
    void loadStage(Stage stage) override;
    void afterBack() override;
    bool m_isY = false;
};

class Y_SingleUpperAxisSearchHome : public X_SingleUpperAxisSearchHome
{
public:
    Y_SingleUpperAxisSearchHome(const std::atomic<bool> *running, int platformIndex);

protected:
    Y_SingleUpperAxisSearchHome(const std::atomic<bool> *running, int platformIndex, int kind)
        : X_SingleUpperAxisSearchHome(running, platformIndex, kind)
    {
    }
};

class Y_DoubleUpperAxisSearchHome : public Y_SingleUpperAxisSearchHome
{
public:
    explicit Y_DoubleUpperAxisSearchHome(const std::atomic<bool> *running);
    bool searchHome() override;
    int m_slaveAxis = 0;
};

class YPlatform_SingleUpperAxisSearchHome : public Y_SingleUpperAxisSearchHome
{
public:
    explicit YPlatform_SingleUpperAxisSearchHome(const std::atomic<bool> *running);
    bool searchHome() override;
};

class W_SingleUpperAxisSearchHome : public X_SingleUpperAxisSearchHome
{
public:
    explicit W_SingleUpperAxisSearchHome(const std::atomic<bool> *running);
};

class XPlatform_SingleUpperAxisSearchHome : public X_SingleUpperAxisSearchHome
{
public:
    explicit XPlatform_SingleUpperAxisSearchHome(const std::atomic<bool> *running);
};

// Short homing: coarse locate and the final back-off only.
class FocusUpperAxisSearchHome : public KUpperSearchHome
{
public:
    explicit FocusUpperAxisSearchHome(const std::atomic<bool> *running);
    bool searchHome() override;

protected:
    FocusUpperAxisSearchHome(const std::atomic<bool> *running, bool second);
    QString axisName() const override;
    void loadStage(Stage stage) override;
    bool m_second = false;
};

class Z2_FocusUpperAxisSearchHome : public FocusUpperAxisSearchHome
{
public:
    explicit Z2_FocusUpperAxisSearchHome(const std::atomic<bool> *running);
};

// Homing with the card's own home routine: jog to the home-side limit, the
// card's index search, a back-off and zeroing. Each step returns whether it
// went through (false once the run flag drops or a wait times out).
class KMccAxisSearchHome : public KAbstractAxisSearchHome
{
public:
    KMccAxisSearchHome(int axis, double jogSpeed, double jogAccTime, double homeSpeed, double homeAccTime,
                       double backSpeed, double backAccTime, double backLength, bool positiveDir,
                       const std::atomic<bool> *running);
    bool searchHome() override { return true; }

    virtual bool startJogToLimit();
    virtual bool waitJogToLimit();
    virtual bool startCardHome();
    virtual bool waitCardHome();
    virtual bool startBack();
    virtual bool waitBack();

    double m_jogSpeed = 0;
    double m_jogAccTime = 0;
    double m_homeSpeed = 0;
    double m_homeAccTime = 0;
    double m_backSpeed = 0;
    double m_backAccTime = 0;
    double m_backLength = 0;
    bool m_positiveDir = false;

protected:
    bool running() const { return m_running && m_running->load(); }
    bool sleepMs(int ms);
    void sendTimes(double accTime);
    const std::atomic<bool> *m_running = nullptr;
};

// Rotary axis: the place where it stands becomes zero.
class RotateAxisSearchHome : public KAbstractAxisSearchHome
{
public:
    RotateAxisSearchHome();
    bool searchHome() override;

protected:
    explicit RotateAxisSearchHome(int axis) : KAbstractAxisSearchHome(axis) {}
};

class XPlatform_RotateAxisSearchHome : public RotateAxisSearchHome
{
public:
    XPlatform_RotateAxisSearchHome();
    bool searchHome() override;
};
