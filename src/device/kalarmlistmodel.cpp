/*
 * Holds the user's alarm list for the view: each row has a text, an input and a set of flags, kept
 * in parallel lists that must stay equal in length. A further list marks the rows whose warning is
 * registered with the warning manager. An edit changes the row, registers its warning again, then
 * notifies the view and the listeners of the input signals. When an input already carries a
 * warning, the row stays in the list unarmed and is tried again once an armed row gives up its
 * input. Loading and saving go through a JSON object, with the input names kept in the I/O
 * registry.
 */
#include "kalarmlistmodel.h"

#include "kiomanager.h"
#include "kwarningmanager.h"

#include "motion/kmotionmanager.h"
#include "settings/kmessageservice.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>

#include <algorithm>

namespace {
// Indexed by flag number, so the order must match the flag constants. The strings serve as role
// names for the view and as keys in the stored JSON; renaming one makes that flag read as false
// from existing files.
const char *const FlagKeys[KAlarmListModel::FlagCount] = {"isAlwaysHigh", "notAllowCut", "notAllowFollow",
                                                          "notAllowReturnZero", "notAllowMove", "notAllowXJog",
                                                          "notAllowYJog"};
} // namespace

KAlarmListModel::KAlarmListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

KAlarmListModel::~KAlarmListModel() = default;

KAlarmListModel *KAlarmListModel::instance()
{
    static KAlarmListModel model;
    return &model;
}

int KAlarmListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_discript.size(); }

QVariant KAlarmListModel::data(const QModelIndex &index, int role) const
{
    const int row = index.row();
    if (!index.isValid() || row < 0 || row >= m_discript.size())
        return QVariant();
    if (role == Qt::UserRole + 1)
        return m_discript.at(row);
    if (role == Qt::UserRole + 2)
        return m_port.at(row);
    // Flag roles follow the text and input roles: Qt::UserRole + 5 gives flag 2, "notAllowFollow".
    const int flag = role - (Qt::UserRole + 3);
    if (flag >= 0 && flag < FlagCount)
        return m_flags[flag].at(row);
    return QVariant();
}

QHash<int, QByteArray> KAlarmListModel::roleNames() const
{
    QHash<int, QByteArray> roles{{Qt::UserRole + 1, "alarmDiscript"}, {Qt::UserRole + 2, "portNumber"}};
    for (int f = 0; f < FlagCount; ++f)
        roles.insert(Qt::UserRole + 3 + f, FlagKeys[f]);
    return roles;
}

void KAlarmListModel::setCurrentIndex(int index)
{
    if (m_currentIndex == index)
        return;
    m_currentIndex = index;
    emit currentIndexChanged();
}

void KAlarmListModel::emitFlagChanged(int flag)
{
    switch (flag) {
    case AlwaysHigh: emit isAlwaysHighChanged(); break;
    case Cut: emit notAllowCutChanged(); break;
    case Follow: emit notAllowFollowChanged(); break;
    case ReturnZero: emit notAllowReturnZeroChanged(); break;
    case Move: emit notAllowMoveChanged(); break;
    case XJog: emit notAllowXJogChanged(); break;
    case YJog: emit notAllowYJogChanged(); break;
    default: break;
    }
}

// Sends the motion manager's own signals although no input changed, so that their listeners look
// at the inputs again with the changed warnings.
void KAlarmListModel::announceInputs()
{
    KMotionManager *m = KMotionManager::instance();
    emit m->inputStateChanged();
    emit m->inputAllStateChanged();
}

// Registers the row's warning on `port`. An alarm without an input (-1)
// has no warning: it can never stand, and -1 is no input to share.
bool KAlarmListModel::registerRow(int idx, int port)
{
    if (port < 0)
        return true;
    // The flags are passed by position and not in the order of FlagKeys: AlwaysHigh comes last
    // here. The compiler would not notice two of them swapped. Callers take false to mean that the
    // input already has a warning.
    return KWarningManager::instance()->regInputWarning(
        port, m_discript.at(idx), m_flags[Cut].at(idx), false, m_flags[Follow].at(idx), m_flags[ReturnZero].at(idx),
        m_flags[Move].at(idx), m_flags[XJog].at(idx), m_flags[YJog].at(idx), m_flags[AlwaysHigh].at(idx));
}

// A new row has all flags set but no input, so nothing is registered until setPortNumber gives it
// one.
void KAlarmListModel::add()
{
    const int row = m_discript.size();
    beginInsertRows(QModelIndex(), row, row);
    m_discript << QString();
    m_port << -1;
    for (auto &l : m_flags)
        l << true;
    m_armed << false;
    endInsertRows();
    setCurrentIndex(row);
    emit lengthChanged();
}

void KAlarmListModel::erease(int idx)
{
    if (idx < 0 || idx >= m_discript.size())
        return;
    // Copied before the removal, as the release steps below need them when the row is gone.
    const int port = m_port.at(idx);
    const bool armed = m_armed.at(idx);
    beginRemoveRows(QModelIndex(), idx, idx);
    m_discript.removeAt(idx);
    m_port.removeAt(idx);
    for (auto &l : m_flags)
        l.removeAt(idx);
    m_armed.removeAt(idx);
    endRemoveRows();
    // Must follow the removal from m_port: the search for another row on the input would otherwise
    // find the removed one.
    releaseRegistry(port);
    // Only the row's own warning goes; the input's other owner keeps its
    // one, and another row on the input takes over.
    if (armed) {
        KWarningManager::instance()->cancelInputWarning(port);
        syncWarningManagerAll();
    }
    // Keeps the selection within the list: with three rows and index 2, removing a row gives 1.
    // When the last row goes, the index becomes 0, not -1.
    if (m_currentIndex >= m_discript.size())
        setCurrentIndex(std::max<int>(m_discript.size() - 1, 0));
    else if (m_discript.isEmpty() && m_currentIndex < 0 && m_currentIndex != -1)
        setCurrentIndex(-1);
    emit lengthChanged();
    announceInputs();
}

// A removed row's input in the registry: released when an alarm holds it
// there ("报警:" from the page's picker, "报警：" from the setup load) and no
// other row is on it; another owner's claim stays.
void KAlarmListModel::releaseRegistry(int port)
{
    if (port < 0)
        return;
    KIOManager *io = KIOManager::instance();
    const QStringList names = io->inputRegistName();
    const QString held = port < names.size() ? names.at(port) : QString();
    if (!held.startsWith(QStringLiteral("报警:")) && !held.startsWith(QStringLiteral("报警：")))
        return;
    const int other = m_port.indexOf(port);
    // The name is given up only when no row uses the input any more; otherwise it changes to the
    // text of the first remaining row.
    if (other < 0)
        io->cancelInput(port);
    else
        io->setInputRegistName(port, QStringLiteral("报警:") + m_discript.at(other));
}

void KAlarmListModel::setAlarmDiscript(int idx, QString dis)
{
    if (idx < 0 || idx >= m_discript.size())
        return;
    m_discript[idx] = dis;
    // The text is part of the registered warning, so the warning has to be registered again to
    // show it.
    syncWarningManager(idx);
    // An empty role list tells the view that all roles of the row may have changed.
    emit dataChanged(index(idx), index(idx), {});
    announceInputs();
}

void KAlarmListModel::setFlag(int flag, int idx, bool value)
{
    if (idx < 0 || idx >= m_discript.size())
        return;
    // The flag number is used as an index without a test, so callers must pass 0 to FlagCount - 1.
    m_flags[flag][idx] = value;
    syncWarningManager(idx);
    emit dataChanged(index(idx), index(idx), {});
    announceInputs();
}

void KAlarmListModel::setList(int flag, const QList<bool> &list)
{
    // Replaces one flag for all rows and needs exactly one value per row. An equal list returns
    // without a signal, which also covers the empty model, so the row range below has at least one
    // row.
    if (list.size() != m_discript.size() || list == m_flags[flag])
        return;
    m_flags[flag] = list;
    emitFlagChanged(flag);
    emit dataChanged(index(0), index(m_discript.size() - 1), {});
}

// Moves a row to another input, or to none with a negative number. False means that the row does
// not exist or the input is taken, and the row is then unchanged.
bool KAlarmListModel::setPortNumber(int idx, int portNum)
{
    if (idx < 0 || idx >= m_discript.size())
        return false;
    const int old = m_port.at(idx);
    if (portNum == old) {
        // Choosing the same input again gives an unarmed row another try at registering its
        // warning.
        syncWarningManager(idx);
    } else {
        // The new input first: when it carries another warning, the alarm
        // stays where it is and keeps its warning.
        if (!registerRow(idx, portNum)) {
            KMessageService::warning(QStringLiteral("Varnex"),
                                     QCoreApplication::translate("KAlarmListModel", "输入口%1已有报警，不能重复配置")
                                         .arg(KIOManager::displayForm(portNum)));
            return false;
        }
        // Read before m_armed is overwritten, because only an armed row has a warning to cancel on
        // the old input.
        const bool wasArmed = m_armed.at(idx);
        m_port[idx] = portNum;
        // registerRow also succeeds for a negative input, but such a row is not armed. Going from
        // input 3 to -1 cancels the warning on 3 and leaves the row unarmed.
        m_armed[idx] = portNum >= 0;
        if (wasArmed) {
            KWarningManager::instance()->cancelInputWarning(old);
            // Runs after m_port has changed, so this row no longer competes for the old input and
            // another row waiting there can take it.
            syncWarningManagerAll();
        }
    }
    emit dataChanged(index(idx), index(idx), {});
    announceInputs();
    return true;
}

// The row's warning again from its values. A row that is not armed only
// takes its input when nobody's warning is on it any more.
void KAlarmListModel::syncWarningManager(int idx)
{
    if (idx < 0 || idx >= m_discript.size() || m_port.at(idx) < 0)
        return;
    const int port = m_port.at(idx);
    // An unarmed row must not cancel: the warning on its input belongs to someone else.
    if (m_armed.at(idx))
        KWarningManager::instance()->cancelInputWarning(port);
    m_armed[idx] = registerRow(idx, port);
}

// Goes through the rows from the top, so of several unarmed rows on one free input the first gets
// it. Armed rows are not touched.
void KAlarmListModel::syncWarningManagerAll()
{
    for (int i = 0; i < m_discript.size(); ++i) {
        if (!m_armed.at(i) && m_port.at(i) >= 0)
            m_armed[i] = registerRow(i, m_port.at(i));
    }
}

// Only clears the row's mark and returns its text; the warning manager is not called from here.
// Afterwards the row no longer cancels the warning on that input, and the next sync tries to
// register its own again.
QString KAlarmListModel::disarmInput(int port)
{
    for (int i = 0; i < m_discript.size(); ++i) {
        if (m_armed.at(i) && m_port.at(i) == port) {
            m_armed[i] = false;
            return m_discript.at(i);
        }
    }
    return QString();
}

// Tests only that the list is present and is an array; the entries are not looked at.
bool KAlarmListModel::accepts(const QJsonObject &json)
{
    return json.value(QStringLiteral("alarmList")).isArray();
}

bool KAlarmListModel::decode(const QJsonObject &json)
{
    if (!accepts(json))
        return false;
    const QJsonArray arr = json.value(QStringLiteral("alarmList")).toArray();
    // An empty list counts as decoded but leaves the present rows in place. It also keeps the
    // insert range below valid, as its last row would otherwise be -1.
    if (arr.isEmpty())
        return true;
    // Removes from the end so that the remaining indexes stay valid; erease also gives back each
    // row's warning and its registry name.
    for (int i = m_discript.size() - 1; i >= 0; --i)
        erease(i);
    KWarningManager *wm = KWarningManager::instance();
    beginInsertRows(QModelIndex(), 0, arr.size() - 1);
    for (const QJsonValue &v : arr) {
        // An entry that is not an object gives an empty one and still adds a row, with no text, no
        // input and all flags false. The number of rows therefore matches the range announced to
        // the view.
        const QJsonObject o = v.toObject();
        m_discript << o.value(QStringLiteral("alarmDiscript")).toString();
        // a row stored without its input has none (0 is a real input)
        m_port << o.value(QStringLiteral("portNumber")).toInt(-1);
        for (int f = 0; f < FlagCount; ++f)
            m_flags[f] << o.value(QLatin1String(FlagKeys[f])).toBool();
        const int row = m_discript.size() - 1;
        m_armed << false;
        // The flags have to be in place by now, since registerRow reads them. Rows register in
        // stored order, so of two rows on one input the first is armed and the second gets the
        // message below.
        if (m_port.at(row) >= 0)
            m_armed[row] = registerRow(row, m_port.at(row));
        if (m_port.at(row) >= 0 && !m_armed.at(row)) {
            // The row is kept as stored; the input keeps the warning it has.
            const QString why =
                QCoreApplication::translate("KAlarmListModel", "报警“%1”的输入口%2已有报警“%3”，该报警已停用，请为其另选输入口")
                    .arg(m_discript.at(row), KIOManager::displayForm(m_port.at(row)),
                         wm->inputWarningText(m_port.at(row)));
            qWarning().noquote() << why;
            wm->showWarnBox(why);
        }
    }
    endInsertRows();
    for (int i = 0; i < m_discript.size(); ++i)
        KIOManager::instance()->setInputRegistName(m_port.at(i), QStringLiteral("报警：") + m_discript.at(i));
    setCurrentIndex(0);
    emit lengthChanged();
    emit alarmDiscriptChanged();
    emit portNumberChanged();
    // The rows were filled without the setters, so the change signals are sent here for each flag.
    for (int f = 0; f < FlagCount; ++f)
        emitFlagChanged(f);
    return true;
}

// Whether a row is armed is not stored; decode finds that out again from the inputs that are free
// at load time. A row without an input is written with portNumber -1 and comes back the same way.
QJsonObject KAlarmListModel::encode() const
{
    QJsonArray arr;
    for (int i = 0; i < m_discript.size(); ++i) {
        QJsonObject o{{QStringLiteral("alarmDiscript"), m_discript.at(i)}, {QStringLiteral("portNumber"), m_port.at(i)}};
        for (int f = 0; f < FlagCount; ++f)
            o.insert(QLatin1String(FlagKeys[f]), m_flags[f].at(i));
        arr.append(o);
    }
    return {{QStringLiteral("alarmList"), arr}};
}
