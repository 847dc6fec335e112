#pragma once

#include <QMap>
#include <QMutex>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <atomic>
#include <functional>

#include "airinterface.h"

// The gas device facade: one current gas implementation, every operation under
// the device lock, on the caller's thread or as a pool task.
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

    // Gas-correction set file of the three tables.
    void loadAirCorrects();
    void saveAirCorrects();

    // Closes all gas. With isAync the body runs as a pool task and the call
    // returns at once.
    Q_INVOKABLE void airOff(bool isAync = true);
    // Sets the pressure (bar) on the current implementation; a value that is
    // no number or below 0 is refused. With isAync as a pool task.
    void setAirPre(double bar, bool isAync = true);
    // Opens the current gas; false when the implementation refuses.
    bool airOn();
    // Selects the gas type (0..7); false for another value.
    bool switchAir(int type);
    // Waits until the pressure has settled; true when it waited.
    bool waitAir();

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
    void airOffBody();

    QMutex m_deviceLock;
    mutable QMutex m_interfaceLock;
    QSharedPointer<AirInterFace> m_current;
    QMap<QString, std::function<QSharedPointer<AirInterFace>()>> m_registry;
    double m_airPre = 0.0;
    // Written by the pool task of airOff while the interface reads them.
    std::atomic<bool> m_isAirOn{false};
    std::atomic<bool> m_isProcessing{false};
    int m_currentAirType = 0;
};
