#pragma once

#include <QMutex>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>

// The lubrication of the guide rails: a thread that switches the pump's
// output on for the set time whenever the set interval has passed, counted
// in time or in distance cut, and a 200 ms check of the pump's two alarm
// inputs (over-pressure, low oil) whose changes go to the log.
class AutoLubricate : public QThread
{
    Q_OBJECT
    Q_PROPERTY(bool isSuccess READ isSuccess WRITE setIsSuccess NOTIFY isSuccessChanged)
    Q_PROPERTY(bool alreadyStart READ alreadyStart NOTIFY alreadyStartChanged)
    Q_PROPERTY(qint64 initialTime READ initialTime NOTIFY initialTimeChanged)
    Q_PROPERTY(double mileageDistance READ mileageDistance NOTIFY mileageDistanceChanged)
public:
    explicit AutoLubricate(QObject *parent = nullptr);
    ~AutoLubricate() override;

    bool isSuccess() const { return m_isSuccess.load(); }
    void setIsSuccess(bool on);
    bool alreadyStart() const { return m_alreadyStart.load(); }
    qint64 initialTime() const { return m_initialTime.load(); }
    double mileageDistance() const;
    // The distance cut since the last lubrication (mm) is one count for the
    // process: the cutting adds to it from its thread without needing the
    // lubrication object. A non-finite or negative distance is no distance.
    static void addCutDistance(double mm);
    void addMileage(double mm) { addCutDistance(mm); }
    // Whether the pump output is switched on by this thread now.
    bool isPumping() const { return m_pumping.load(); }

    // Starts the loop unless it runs already (GUI thread).
    void startLoop();
    // Shutdown: ends the loop, also during pumping, and switches the pump off.
    void stop();

    // Seconds since the epoch; tests replace the clock.
    using Clock = std::function<double()>;
    void setClock(Clock clock);
    double now() const;
    // Pause between passes (500 ms) and while pumping (200 ms); tests shorten them.
    void setPassMs(int passMs, int pumpStepMs);

public slots:
    void checkInputPinState();

signals:
    void isSuccessChanged();
    void alreadyStartChanged();
    void initialTimeChanged();
    void mileageDistanceChanged();

protected:
    void run() override;

private:
    void setAlreadyStart(bool on);
    void setInitialTime(qint64 t);
    void resetMileage();
    void pump(bool on, int output);
    bool sleepUnlessStopped(int ms);

    std::atomic<bool> m_isSuccess{false};
    std::atomic<bool> m_alreadyStart{false};
    std::atomic<qint64> m_initialTime{0};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_pumping{false};
    std::atomic<int> m_pumpOutput{-1};
    std::atomic<int> m_passMs{500};
    std::atomic<int> m_pumpStepMs{200};
    QMutex m_clockMutex;
    Clock m_clock;
    bool m_lastOverpressure = false;
    bool m_lastLowOil = false;
    QTimer *m_inputTimer;
};

// Holder of the automatic lubrication, published to QML as "configTools".
class KConfigTools : public QObject
{
    Q_OBJECT
public:
    explicit KConfigTools(QObject *parent = nullptr);
    ~KConfigTools() override;

    static KConfigTools *instance();

    AutoLubricate *lubricate() const { return m_lubricate; }
    // Shutdown: stops the lubrication and switches the pump off.
    void deInit();

    // Starts the automatic lubrication; false when it could not.
    Q_INVOKABLE bool startLubricate();

private:
    AutoLubricate *m_lubricate;
};
