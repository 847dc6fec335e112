/*
 * Holds the operator's outputs as three parallel lists, so one row number picks an output's name,
 * pin and lock flag, and shows them to QML as a list model. Edits change the lists and signal the
 * views; press and release turn a row into output calls on the motion manager. decode replaces the
 * rows from stored JSON and registers their names with the IO manager, and encode writes the same
 * keys back. Apart from the rows, a timer inverts the heartbeat output and follows three user
 * settings once startHeartBeat was called.
 */
#include "kcustomoutputmanager.h"

#include "kiomanager.h"

#include "motion/kmotionmanager.h"
#include "settings/kusersetting.h"

#include <QCoreApplication>
#include <QJsonObject>

#include <algorithm>
#include <climits>
#include <cmath>

KCustomOutputManager::KCustomOutputManager(QObject *parent)
    : QAbstractListModel(parent)
{
    for (int i = 0; i < 16; ++i)
        m_remainPins << i;
    m_heartBeat.setSingleShot(false);
    connect(&m_heartBeat, &QTimer::timeout, this, &KCustomOutputManager::heartBeatTick);
}

KCustomOutputManager::~KCustomOutputManager() = default;

KCustomOutputManager *KCustomOutputManager::instance()
{
    static KCustomOutputManager manager;
    return &manager;
}

// The list is flat: a row has no children, so a valid parent gets 0.
int KCustomOutputManager::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_names.size(); }

QVariant KCustomOutputManager::data(const QModelIndex &index, int role) const
{
    const int row = index.row();
    if (!index.isValid() || row < 0 || row >= m_names.size())
        return QVariant();
    switch (role) {
    case Qt::UserRole + 1: return m_names.at(row);
    case Qt::UserRole + 2: return m_pins.at(row);
    case Qt::UserRole + 3: return m_locks.at(row);
    default: return QVariant();
    }
}

QHash<int, QByteArray> KCustomOutputManager::roleNames() const
{
    return {{Qt::UserRole + 1, "name"}, {Qt::UserRole + 2, "pin"}, {Qt::UserRole + 3, "lock"}};
}

void KCustomOutputManager::setCurrentIndex(int index)
{
    if (m_currentIndex == index)
        return;
    m_currentIndex = index;
    emit currentIndexChanged();
}

void KCustomOutputManager::append(const QString &name, int pin, bool lock)
{
    const int row = m_names.size();
    beginInsertRows(QModelIndex(), row, row);
    m_names << name;
    m_pins << pin;
    m_locks << lock;
    endInsertRows();
    emit countChanged();
    emit outputNamesChanged();
    emit gpioPinsChanged();
    emit isLockSelfsChanged();
}

void KCustomOutputManager::add(QString name, int gpioPin, bool isLockSelf)
{
    append(name, gpioPin, isLockSelf);
    const int last = m_names.size() - 1;
    // A selection on row 0 stays there, another one moves to the new row. With three rows and row
    // 1 selected, the add selects row 3.
    if (m_currentIndex != 0 && m_currentIndex != last)
        setCurrentIndex(last);
}

void KCustomOutputManager::add()
{
    append(QString(), -1, false);
    setCurrentIndex(m_names.size() - 1);
}

void KCustomOutputManager::erease(int idx)
{
    if (idx < 0 || idx >= m_names.size())
        return;
    // Qt wants the removal announced before the lists change. All three must lose the same row, or
    // later rows would pair a name with another row's pin.
    beginRemoveRows(QModelIndex(), idx, idx);
    m_names.removeAt(idx);
    m_pins.removeAt(idx);
    m_locks.removeAt(idx);
    endRemoveRows();
    emit countChanged();
    emit outputNamesChanged();
    emit gpioPinsChanged();
    emit isLockSelfsChanged();
    // A selection past the new end moves back: of three rows with row 2 selected, removing one
    // leaves two and selects row 1. An emptied list selects 0.
    if (m_currentIndex >= m_names.size())
        setCurrentIndex(std::max<int>(m_names.size() - 1, 0));
}

void KCustomOutputManager::setName(int idx, QString name)
{
    if (idx < 0 || idx >= m_names.size())
        return;
    m_names[idx] = name;
    emit dataChanged(index(idx), index(idx), {});
}

void KCustomOutputManager::setPin(int idx, int gpioPin)
{
    if (idx < 0 || idx >= m_names.size())
        return;
    m_pins[idx] = gpioPin;
    emit dataChanged(index(idx), index(idx), {});
}

void KCustomOutputManager::setLock(int idx, bool isLockSelf)
{
    if (idx < 0 || idx >= m_names.size())
        return;
    m_locks[idx] = isLockSelf;
    emit dataChanged(index(idx), index(idx), {});
}

void KCustomOutputManager::press(int idx)
{
    if (idx < 0 || idx >= m_names.size() || m_pins.at(idx) < 0)
        return;
    const int pin = m_pins.at(idx);
    KMotionManager *m = KMotionManager::instance();
    if (m_locks.at(idx)) {
        m->setAllOutputPinStateByInt(pin, 1);
        return;
    }
    const QString state = m->outputAllState();
    // The polled state has one character per output. A pin beyond its end counts as off, so with
    // "0100" pin 1 is switched off and pin 7 on.
    const bool on = pin < state.size() && state.at(pin) == QLatin1Char('1');
    m->setAllOutputPinStateByInt(pin, on ? 0 : 1);
}

void KCustomOutputManager::release(int idx)
{
    // A toggle row ignores the release, because its press has already set the state that is to
    // last.
    if (idx < 0 || idx >= m_names.size() || m_pins.at(idx) < 0 || !m_locks.at(idx))
        return;
    KMotionManager::instance()->setAllOutputPinStateByInt(m_pins.at(idx), 0);
}

void KCustomOutputManager::decode(const QJsonArray &array)
{
    QStringList names;
    QList<int> pins;
    QList<bool> locks;
    for (const QJsonValue &v : array) {
        const QJsonObject o = v.toObject();
        names << o.value(QStringLiteral("outputName")).toString();
        // a row stored without its output has none (0 is a real output)
        pins << o.value(QStringLiteral("gpioPin")).toInt(-1);
        locks << o.value(QStringLiteral("isLockSelf")).toBool(false);
    }
    KIOManager *io = KIOManager::instance();
    // The old rows go before the new ones register, since a pin in both lists would otherwise be
    // cancelled after its new registration. Counting down keeps the remaining indexes valid.
    for (int i = m_names.size() - 1; i >= 0; --i) {
        io->cancelOutput(m_pins.at(i));
        io->setOutputRegistName(m_pins.at(i), QString());
        erease(i);
    }
    setCurrentIndex(0);
    // An empty array ends here: rows 0 to -1 are no valid range to insert, and erease has
    // signalled any removal.
    if (names.isEmpty())
        return;
    for (int i = 0; i < names.size(); ++i)
        io->setOutputRegistName(pins.at(i), names.at(i));
    beginInsertRows(QModelIndex(), 0, names.size() - 1);
    m_names = names;
    m_pins = pins;
    m_locks = locks;
    endInsertRows();
    emit outputNamesChanged();
    emit countChanged();
    emit gpioPinsChanged();
    emit isLockSelfsChanged();
}

QJsonArray KCustomOutputManager::encode() const
{
    QJsonArray arr;
    for (int i = 0; i < m_names.size(); ++i)
        arr.append(QJsonObject{{QStringLiteral("outputName"), m_names.at(i)},
                               {QStringLiteral("gpioPin"), m_pins.at(i)},
                               {QStringLiteral("isLockSelf"), m_locks.at(i)}});
    return arr;
}

// ---- heartbeat ----------------------------------------------------------------------

QString KCustomOutputManager::heartBeatOwnerName() const
{
    return QCoreApplication::translate("KCustomOutputManager", "心跳输出");
}

void KCustomOutputManager::startHeartBeat()
{
    // A second call must not connect again, or each change would run updateHeartBeat twice.
    if (!m_heartBeatStarted) {
        m_heartBeatStarted = true;
        KUserSetting *s = KUserSetting::instance();
        connect(s, &KUserSetting::isEnableHeartBeatChanged, this, &KCustomOutputManager::updateHeartBeat);
        connect(s, &KUserSetting::heartBeatTimeChanged, this, &KCustomOutputManager::updateHeartBeat);
        connect(s, &KUserSetting::ioHeartBeatChanged, this, &KCustomOutputManager::updateHeartBeat);
    }
    updateHeartBeat();
}

void KCustomOutputManager::updateHeartBeat()
{
    const KUserSetting *s = KUserSetting::instance();
    const double ms = s->heartBeatTime();
    // An interval that is not a positive number gives no heartbeat.
    if (!s->isEnableHeartBeat() || s->ioHeartBeat() == -1 || !std::isfinite(ms) || ms <= 0) {
        m_heartBeat.stop();
        return;
    }
    // Fractions are cut and the result is kept between 1 and INT_MAX: 0.4 ms becomes 1, because a
    // 0 ms timer would fire on every pass of the event loop.
    const int interval = ms >= double(INT_MAX) ? INT_MAX : std::max(1, int(ms));
    // Restarting would begin the interval anew, so a change of the output alone leaves the running
    // beat undisturbed.
    if (m_heartBeat.isActive() && m_heartBeat.interval() == interval)
        return;
    m_heartBeat.start(interval);
}

void KCustomOutputManager::heartBeatTick()
{
    // The output is looked up at each tick, so a newly assigned one is used from the next tick on.
    const int out = KUserSetting::instance()->ioHeartBeat();
    if (out == -1)
        return;
    KMotionManager *m = KMotionManager::instance();
    m->setOutputPinState(out, !m->getOutputPinState(out));
}
