#pragma once

#include <QMap>
#include <QMutex>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "airinterface.h"
#include "kairqueue.h"

// Runs posted tasks one after the other, in the order they were posted, on a
// thread of its own.
class KOrderedQueue
{
public:
    KOrderedQueue() = default;
    ~KOrderedQueue();
    KOrderedQueue(const KOrderedQueue &) = delete;
    KOrderedQueue &operator=(const KOrderedQueue &) = delete;

    void post(std::function<void()> task);
    // Waits until every task posted before the call has run; false on the
    // time-out. Called from a task of the queue itself it returns true at once
    // (the earlier tasks have run).
    bool drain(int timeoutMs);
    bool onQueueThread() const;

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<std::function<void()>> m_tasks;
    quint64 m_posted = 0;
    quint64 m_done = 0;
    bool m_quit = false;
    std::thread m_thread;
    std::thread::id m_threadId;
};

// The gas device facade: one current gas implementation, every operation under
// the device lock, on the caller's thread or on the device's own queue. Both
// keep one order: an operation on the caller's thread first waits (with a
// time-out) for the queued ones posted before it, so a pressure set
// asynchronously is in place when the gas opens right after. Closing the gas
// waits for nothing but the operation running (see KAirQueue).
class KAirDevice : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double airPre READ airPre WRITE setAirPreValue NOTIFY airPreChanged)
    Q_PROPERTY(bool isAirOn READ isAirOn WRITE setIsAirOn NOTIFY isAirOnChanged)
    Q_PROPERTY(bool isProcessing READ isProcessing WRITE setIsProcessing NOTIFY isProcessingChanged)
    Q_PROPERTY(int currentAirType READ currentAirType WRITE setCurrentAirType NOTIFY currentAirTypeChanged)
public:
    explicit KAirDevice(QObject *parent = nullptr);
    ~KAirDevice() override;

    static KAirDevice *instance();

    // Makes the implementation registered under the name current and returns
    // it; null (current one kept) for a name that is not registered.
    QSharedPointer<AirInterFace> switchInterface(const QString &name);
    QSharedPointer<AirInterFace> currentInterface() const;

    // Gas-correction set file of the three tables ("AirCorrects.vxacs" in the
    // working directory unless a path is given).
    void loadAirCorrects(const QString &path = QString());
    // False (with a warning in the log) when the file could not be replaced;
    // the old file then stays as it was.
    bool saveAirCorrects(const QString &path = QString());

    Q_INVOKABLE void setAirPre(bool isAync = true);
    Q_INVOKABLE void airOn(bool isAync = true);
    Q_INVOKABLE void airOnByVoltage(double voltage, bool isAync = true);
    // Closes all gas. With isAync the body runs on the device's queue and the
    // call returns at once.
    Q_INVOKABLE void airOff(bool isAync = true);
    // Returns once every gas operation started before the call has finished;
    // false after the time-out (kWaitMs).
    Q_INVOKABLE bool waitAir();
    // The same for a job: also returns (false) as soon as stop is set.
    bool waitAir(const std::atomic<bool> &stop);

    // How long a wait for earlier gas operations lasts at most.
    static constexpr int kWaitMs = 30000;
    Q_INVOKABLE void switchAir(int airType, bool isAync = true);
    Q_INVOKABLE void switchAirByName(QString airType, bool isAync = true);
    Q_INVOKABLE int airStringToType(QString airType) const;
    Q_INVOKABLE QString airTypeToString(int airType) const;

    double airPre() const { return m_airPre; }
    void setAirPreValue(double bar);
    bool isAirOn() const { return m_isAirOn; }
    void setIsAirOn(bool on);
    bool isProcessing() const { return m_isProcessing; }
    void setIsProcessing(bool processing);
    int currentAirType() const { return m_currentAirType; }
    void setCurrentAirType(int type);

signals:
    void airPreChanged();
    void isAirOnChanged();
    void isProcessingChanged();
    void currentAirTypeChanged();

private:
    void run(KAirQueue::Kind kind, bool isAync, std::function<void(AirInterFace *)> body);
    bool waitQueued(const std::atomic<bool> *stop);
    void airOffBody();

    QMutex m_deviceLock;
    mutable QMutex m_interfaceLock;
    QSharedPointer<AirInterFace> m_current;
    QMap<QString, std::function<QSharedPointer<AirInterFace>()>> m_registry;
    QMap<QString, int> m_nameToType;
    QMap<int, QString> m_typeToName;
    std::atomic<double> m_airPre{0.0};
    std::atomic<bool> m_isAirOn{false};
    std::atomic<bool> m_isProcessing{false};
    std::atomic<int> m_currentAirType{0};
    KAirQueue m_queue;
};
