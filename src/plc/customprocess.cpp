/*
 * Keeps the editable list of actions behind a hook and runs it step by step. Edits change
 * m_actionList between the model's begin and end calls, then publish() builds a frozen list and
 * swaps it into m_steps under m_stepsMutex. A run asks VxPlcRun::stepsFor for a frozen list and
 * hands it to runSteps, which works on Step values rather than on m_actionList. The editor's
 * operations sit on top of the plain entry mutators and add the checks on editability, catalogue
 * names and selection.
 */
#include "customprocess.h"

#include "kplcmanager.h"
#include "kplcrunstate.h"

#include <QDebug>
#include <QJsonObject>
#include <QMutexLocker>

#include <cmath>

CustomActionPtr makeCustomAction(const QString &name, std::function<void(double)> callback, bool hasParam,
                                 double param)
{
    auto action = std::make_shared<CustomAction>();
    action->name = name;
    action->callback = std::move(callback);
    // The value reaches the callback on a run whatever this flag says; the flag decides whether
    // setEntryParam may change it.
    action->hasParam = hasParam;
    action->param = param;
    return action;
}

CustomProcess::CustomProcess(const QString &stageName, bool group, bool allowEdit, const QString &parent)
    : m_steps(std::make_shared<const Steps>())
{
    setName(stageName);
    setIsGroup(group);
    setIsAllowEdit(allowEdit);
    setParentName(parent);
    m_currentIndex = 0;
    m_visible = true;
    hasParam = false;
    param = 0.0;
    // Lets this node stand as an entry in another hook's list. The lambda holds a bare this, so a
    // copy of callback must not be called once the node is gone.
    callback = [this](double) { runActions(0.0); };
}

CustomProcess::~CustomProcess() = default;

void CustomProcess::setName(const QString &value)
{
    // An unchanged value emits nothing, which keeps a two-way binding from circling. The other
    // setters do the same.
    if (name == value)
        return;
    name = value;
    emit nameChanged();
}

void CustomProcess::setCurrentIndex(int value)
{
    // no row has a negative number
    if (m_currentIndex == value || value < 0)
        return;
    m_currentIndex = value;
    emit currentIndexChanged();
}

void CustomProcess::setIsGroup(bool value)
{
    if (m_isGroup == value)
        return;
    m_isGroup = value;
    emit isGroupChanged();
}

void CustomProcess::setIsAllowEdit(bool value)
{
    if (m_isAllowEdit == value)
        return;
    m_isAllowEdit = value;
    emit isAllowEditChanged();
}

void CustomProcess::setParentName(const QString &value)
{
    if (m_parentName == value)
        return;
    m_parentName = value;
    emit parentNameChanged();
}

void CustomProcess::setVisible(bool value)
{
    if (m_visible == value)
        return;
    m_visible = value;
    emit visibleChanged();
}

CustomProcess::StepsPtr CustomProcess::steps() const
{
    // The lock covers just the copy of the pointer. The caller's copy keeps that list alive after
    // publish() has put another in its place.
    QMutexLocker lock(&m_stepsMutex);
    return m_steps;
}

void CustomProcess::publish()
{
    // Built outside the lock, so a thread in steps() waits no longer than the swap takes. Each
    // Step copies param: a step frozen with 50 still runs with 50 after the entry is set to 80.
    auto frozen = std::make_shared<Steps>();
    frozen->reserve(m_actionList.size());
    const KPLCManager *manager = KPLCManager::instance();
    for (const CustomActionPtr &a : m_actionList)
        frozen->append(Step{a, a->param, manager->hookOf(a.get())});
    QMutexLocker lock(&m_stepsMutex);
    m_steps = std::move(frozen);
}

void CustomProcess::runActions(double)
{
    // A null or empty list ends here, so a hook without steps leaves no log line.
    const StepsPtr frozen = VxPlcRun::stepsFor(this);
    if (frozen && !frozen->isEmpty())
        runSteps(*frozen);
}

void CustomProcess::testDo()
{
    KPLCManager::instance()->doProcess(name);
}

void CustomProcess::runSteps(const Steps &list)
{
    // This object lives until the method returns, so the hook counts as running while its steps,
    // nested hooks included, are at work.
    VxPlcRun::Entered entered(this);
    if (!entered.ok()) {
        // A hook that reaches itself through its list: the run is refused at
        // this point; the caller's list goes on.
        qWarning().noquote() << QStringLiteral("PLC过程循环调用，已拒绝：") + name;
        return;
    }
    static const QString inputChange = QStringLiteral("GPIO输入变化");
    if (name != inputChange)
        qInfo().noquote() << QStringLiteral("PLC过程：") + name;
    for (const Step &step : list) {
        // A hook entry goes through its own runActions, which fetches that hook's frozen list; the
        // step's param is not used. A step with neither hook nor callback is passed over.
        if (step.hook)
            step.hook->runActions(0.0);
        else if (step.action->callback)
            step.action->callback(step.param);
    }
}

bool CustomProcess::insertEntry(int row, const CustomActionPtr &action)
{
    // A row equal to the size is valid and appends. The refusals come before beginInsertRows,
    // because a model that has announced rows must insert them.
    if (!action || row < 0 || row > m_actionList.size())
        return false;
    if (KPLCManager::instance()->wouldCycle(this, action.get())) {
        qWarning().noquote() << QStringLiteral("PLC过程循环调用，已拒绝：") + name + QStringLiteral(" / ")
                                    + action->name;
        return false;
    }
    beginInsertRows(QModelIndex(), row, row);
    m_actionList.insert(row, action);
    endInsertRows();
    // Without this the view would show the new row while runs went on with the old list.
    publish();
    return true;
}

bool CustomProcess::removeEntry(int row)
{
    if (row < 0 || row >= m_actionList.size())
        return false;
    beginRemoveRows(QModelIndex(), row, row);
    m_actionList.removeAt(row);
    endRemoveRows();
    publish();
    return true;
}

void CustomProcess::clearEntries()
{
    // beginRemoveRows needs a last row that is not below the first; an empty list would give 0 to
    // -1.
    if (m_actionList.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, m_actionList.size() - 1);
    m_actionList.clear();
    endRemoveRows();
    publish();
}

bool CustomProcess::setEntryParam(int row, double value)
{
    if (row < 0 || row >= m_actionList.size())
        return false;
    CustomAction *a = m_actionList.at(row).get();
    // An equal value also returns false, and neither publishes nor signals.
    if (!a->hasParam || a->param == value)
        return false;
    a->param = value;
    publish();
    const QModelIndex at = index(row);
    emit dataChanged(at, at, {ParamRole});
    return true;
}

void CustomProcess::replaceEntries(const QList<CustomActionPtr> &actions)
{
    beginResetModel();
    m_actionList.clear();
    for (const CustomActionPtr &a : actions) {
        // Nulls are dropped here and refused by insertEntry, since publish, toJson and data use
        // the entries without a test.
        if (a)
            m_actionList.append(a);
    }
    endResetModel();
    publish();
}

bool CustomProcess::addBack(int idx, const QString &cmd)
{
    if (!m_isAllowEdit)
        return false;
    const CustomActionPtr action = KPLCManager::instance()->makeAction(cmd);
    if (!action)
        return false;
    // The sum is made in 64 bits so that the largest int plus one cannot overflow. With three
    // rows, idx 1 gives row 2, idx 9 is cut to 3 (append), and idx -5 gives -4, raised to 0.
    const qint64 size = m_actionList.size();
    const int row = int(qBound<qint64>(0, size == 0 ? qint64(idx) : qint64(idx) + 1, size));
    if (!insertEntry(row, action))
        return false;
    setCurrentIndex(row);
    return true;
}

bool CustomProcess::addFront(int idx, const QString &cmd)
{
    if (!m_isAllowEdit)
        return false;
    const CustomActionPtr action = KPLCManager::instance()->makeAction(cmd);
    if (!action)
        return false;
    return insertEntry(qBound(0, idx, int(m_actionList.size())), action);
}

bool CustomProcess::setValue(int idx, double value)
{
    if (!std::isfinite(value))
        return false;
    return setEntryParam(idx, value);
}

void CustomProcess::erease(int idx)
{
    if (m_actionList.isEmpty())
        return;
    removeEntry(idx);
    const int size = m_actionList.size();
    // With three rows and row 2 selected, a removal leaves two rows and the selection goes to 1. A
    // selection still inside the list keeps its number, even if the rows have moved up under it.
    if (m_currentIndex >= size)
        setCurrentIndex(size > 0 ? size - 1 : 0);
}

void CustomProcess::ereaseAll()
{
    if (m_actionList.isEmpty())
        return;
    clearEntries();
    setCurrentIndex(0);
}

QJsonArray CustomProcess::toJson() const
{
    QJsonArray array;
    for (const CustomActionPtr &a : m_actionList) {
        QJsonObject o;
        o.insert(QStringLiteral("name"), a->name);
        // JSON has no NaN or infinity; such a value is stored as 0.
        o.insert(QStringLiteral("value"), std::isfinite(a->param) ? a->param : 0.0);
        array.append(o);
    }
    return array;
}

void CustomProcess::fromJson(const QJsonArray &array)
{
    replaceEntries(VxPlcRun::entriesFromJson(array));
}

int CustomProcess::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : m_actionList.size();
}

QVariant CustomProcess::data(const QModelIndex &at, int role) const
{
    if (at.row() < 0 || at.row() >= m_actionList.size())
        return QVariant();
    const CustomAction *a = m_actionList.at(at.row()).get();
    switch (role) {
    case NameRole:
        return a->name;
    case HasParamRole:
        return a->hasParam;
    case ParamRole:
        return a->param;
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> CustomProcess::roleNames() const
{
    return {{NameRole, "name"}, {HasParamRole, "hasParam"}, {ParamRole, "param"}};
}
