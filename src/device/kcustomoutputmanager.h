#pragma once

#include <QAbstractListModel>
#include <QJsonArray>
#include <QList>
#include <QStringList>
#include <QTimer>
#include <QVariantList>

// The operator's own named outputs, switched from buttons in the main window:
// name, output number (-1 none) and mode (toggle, or on while held). Stored
// in the platform setup. GUI thread only.
class KCustomOutputManager : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(QVariantList remainPins READ remainPins NOTIFY remainPinsChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QStringList outputNames READ outputNames NOTIFY outputNamesChanged)
    Q_PROPERTY(QList<int> gpioPins READ gpioPins NOTIFY gpioPinsChanged)
    Q_PROPERTY(QList<bool> isLockSelfs READ isLockSelfs NOTIFY isLockSelfsChanged)
public:
    explicit KCustomOutputManager(QObject *parent = nullptr);
    ~KCustomOutputManager() override;

    static KCustomOutputManager *instance();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int index);
    QVariantList remainPins() const { return m_remainPins; }
    int count() const { return m_names.size(); }
    QStringList outputNames() const { return m_names; }
    QList<int> gpioPins() const { return m_pins; }
    QList<bool> isLockSelfs() const { return m_locks; }

    void decode(const QJsonArray &array);
    QJsonArray encode() const;

    // The heartbeat output of the same settings page: while isEnableHeartBeat
    // is set, heartBeatTime is above 0 and ioHeartBeat is assigned, the output
    // is inverted every heartBeatTime ms. Follows the three settings from the
    // call on (start-up calls it once).
    void startHeartBeat();
    bool isHeartBeatRunning() const { return m_heartBeat.isActive(); }
    int heartBeatInterval() const { return m_heartBeat.interval(); }
    // The name the heartbeat output is claimed under in the IO registry.
    Q_INVOKABLE QString heartBeatOwnerName() const;

public slots:
    void add();
    void add(QString name, int gpioPin, bool isLockSelf);
    void erease(int idx);
    void setName(int idx, QString name);
    void setPin(int idx, int gpioPin);
    void setLock(int idx, bool isLockSelf);
    // The buttons of the main window: a press of a toggle button inverts
    // the output as last polled, a held button switches it on and its
    // release off. A row without an output switches nothing.
    void press(int idx);
    void release(int idx);

signals:
    void currentIndexChanged();
    void remainPinsChanged();
    void countChanged();
    void outputNamesChanged();
    void gpioPinsChanged();
    void isLockSelfsChanged();

private:
    void append(const QString &name, int pin, bool lock);
    void updateHeartBeat();
    void heartBeatTick();

    int m_currentIndex = 0;
    QVariantList m_remainPins;
    QStringList m_names;
    QList<int> m_pins;
    QList<bool> m_locks;
    QTimer m_heartBeat;
    bool m_heartBeatStarted = false;
};
