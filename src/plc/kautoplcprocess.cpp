/*
 * Holds a list of program steps as a Qt list model and runs that program in the calling thread or
 * on the global thread pool. Editing methods change the list and notify the views, while encode
 * and decode turn it into JSON and back for saving and loading. A run copies the list, hands it to
 * AutoPLCVM and reports the current line through lineChanged, which also does the pausing between
 * steps. Runs and the rest of the program talk through atomic flags and a mutex-guarded name, so a
 * stop takes effect when a run next checks its flag.
 */
#include "kautoplcprocess.h"

#include "settings/ksavefile.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>
#include <QThreadPool>

#include <algorithm>

KAutoPLCProcess::KAutoPLCProcess(int number, QObject *parent)
    : QAbstractListModel(parent)
    , m_number(number)
{
}

KAutoPLCProcess::~KAutoPLCProcess() = default;

KAutoPLCProcess *KAutoPLCProcess::instance()
{
    // Built on first use and kept until the program exits, so the pool tasks may capture a plain
    // pointer to it.
    static KAutoPLCProcess process(0);
    return &process;
}

KAutoPLCProcess *KAutoPLCProcess::slaveInstance()
{
    static KAutoPLCProcess process(1);
    return &process;
}

int KAutoPLCProcess::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a step, and steps have no child rows. Nesting is carried
    // by deepth alone.
    return parent.isValid() ? 0 : m_steps.size();
}

QVariant KAutoPLCProcess::data(const QModelIndex &index, int role) const
{
    if (!validRow(index.row()))
        return QVariant();
    const AutoPLCActionPtr &s = m_steps.at(index.row());
    switch (role) {
    case KeyRole: return s->key;
    case NameRole: return s->name;
    case ClassNameRole: return s->className;
    case EncodeJsonRole: return s->encodeParam();
    case DeepthRole: return s->deepth;
    case ShowParamRole: return s->describe();
    case UserNameRole: return s->userName;
    default: return QVariant();
    }
}

QHash<int, QByteArray> KAutoPLCProcess::roleNames() const
{
    return {{KeyRole, "key"},           {NameRole, "name"},           {ClassNameRole, "className"},
            {EncodeJsonRole, "encodeJson"}, {DeepthRole, "deepth"}, {ShowParamRole, "showParam"},
            {UserNameRole, "userName"}};
}

void KAutoPLCProcess::rowChanged(int first, int last)
{
    // No role list is given, which tells the views that every role of these rows may have changed.
    emit dataChanged(index(first), index(last));
}

void KAutoPLCProcess::replaceStep(int i, const AutoPLCActionPtr &step)
{
    if (!validRow(i) || !step)
        return;
    m_steps[i] = step;
    rowChanged(i, i);
}

QString KAutoPLCProcess::fileName() const
{
    // The name has no directory, so load resolves it against the working directory. Changing the
    // number also changes which file load and save use, for example number 1 gives autoPLC1.aplcp.
    return QStringLiteral("autoPLC%1.aplcp").arg(m_number);
}

// ---- properties ----

void KAutoPLCProcess::setNumber(int v)
{
    if (m_number == v)
        return;
    m_number = v;
    emit numberChanged();
}

void KAutoPLCProcess::setCurrentIndex(int v)
{
    if (m_currentIndex == v)
        return;
    m_currentIndex = v;
    emit currentIndexChanged();
}

QString KAutoPLCProcess::currentDoActionName() const
{
    QMutexLocker lock(&m_nameMutex);
    return m_currentDoActionName;
}

void KAutoPLCProcess::setCurrentDoActionName(const QString &v)
{
    {
        // The lock ends before the signal is sent. A directly connected slot that reads the name
        // takes the same non-recursive mutex and would deadlock if it were still held.
        QMutexLocker lock(&m_nameMutex);
        if (m_currentDoActionName == v)
            return;
        m_currentDoActionName = v;
    }
    emit currentDoActionNameChanged();
}

// exchange returns the old value in one atomic step, so when two threads set the same new value
// the signal goes out once. The signal is emitted on the calling thread, which during a background
// run is a pool thread.
#define VX_ATOMIC_SETTER(Setter, member, Type, Signal)                                                             \
    void KAutoPLCProcess::Setter(Type v)                                                                           \
    {                                                                                                              \
        if (member.exchange(v) != v)                                                                               \
            emit Signal();                                                                                         \
    }
VX_ATOMIC_SETTER(setDbgCurrentIndex, m_dbgCurrentIndex, int, dbgCurrentIndexChanged)
VX_ATOMIC_SETTER(setDbgIsContinue, m_dbgIsContinue, bool, dbgIsContinueChanged)
VX_ATOMIC_SETTER(setDbgStepTime, m_dbgStepTime, int, dbgStepTimeChanged)
VX_ATOMIC_SETTER(setDbgIsSingleStep, m_dbgIsSingleStep, bool, dbgIsSingleStepChanged)
VX_ATOMIC_SETTER(setDbgIsStop, m_dbgIsStop, bool, dbgIsStopChanged)
VX_ATOMIC_SETTER(setDbgIsRunning, m_dbgIsRunning, bool, dbgIsRunningChanged)
VX_ATOMIC_SETTER(setDbgStepIsRunning, m_dbgStepIsRunning, bool, dbgStepIsRunningChanged)
#undef VX_ATOMIC_SETTER

// ---- editing ----

void KAutoPLCProcess::add(const QString &plcName)
{
    AutoPLCActionPtr s = makeStep(plcName);
    if (!s)
        return;
    const int row = m_steps.size();
    beginInsertRows(QModelIndex(), row, row);
    m_steps.append(s);
    endInsertRows();
    setCurrentIndex(row);
    // Emitted even when setCurrentIndex found the number unchanged, so listeners read the row
    // again.
    emit currentIndexChanged();
}

void KAutoPLCProcess::addFront(int index, const QString &plcName)
{
    AutoPLCActionPtr s = makeStep(plcName);
    if (!s)
        return;
    // The new step takes the nesting of the step it is put in front of. With an index outside the
    // list it keeps the depth it was made with.
    if (!m_steps.isEmpty() && validRow(index))
        s->deepth = m_steps.at(index)->deepth;
    // A negative index inserts at the top and one past the end appends. The current index keeps
    // its number, so it may now stand for a different step, which is why the signal is sent
    // without a change of value.
    const int row = std::clamp(index, 0, int(m_steps.size()));
    beginInsertRows(QModelIndex(), row, row);
    m_steps.insert(row, s);
    endInsertRows();
    emit currentIndexChanged();
}

void KAutoPLCProcess::addBack(int index, const QString &plcName)
{
    AutoPLCActionPtr s = makeStep(plcName);
    if (!s)
        return;
    const bool wasEmpty = m_steps.isEmpty();
    if (!wasEmpty && validRow(index)) {
        const AutoPLCActionPtr &at = m_steps.at(index);
        // Behind a parent step the new one becomes its child: a parent at depth 1 gives depth 2,
        // an ordinary step at depth 1 gives depth 1.
        s->deepth = at->deepth + (at->isParent != 0 ? 1 : 0);
    }
    // Computed in 64 bits so that index + 1 cannot overflow. With 5 rows, index 2 inserts at row 3
    // and index 9 is clamped to 5, an append; in an empty list the row comes out as 0.
    const qint64 wanted = wasEmpty ? qint64(index) : qint64(index) + 1;
    const int row = int(std::clamp<qint64>(wanted, 0, m_steps.size()));
    beginInsertRows(QModelIndex(), row, row);
    m_steps.insert(row, s);
    endInsertRows();
    setCurrentIndex(row);
    emit currentIndexChanged();
}

void KAutoPLCProcess::sync(int index, const QString &param)
{
    if (!validRow(index))
        return;
    m_steps.at(index)->decodeParam(param);
    rowChanged(index, index);
}

QString KAutoPLCProcess::getEncode(int index) const
{
    return validRow(index) ? m_steps.at(index)->encodeParam() : QString();
}

QString KAutoPLCProcess::getClassName(int index) const
{
    return validRow(index) ? m_steps.at(index)->className : QString();
}

QString KAutoPLCProcess::getName(int index) const
{
    return validRow(index) ? m_steps.at(index)->name : QString();
}

QString KAutoPLCProcess::getUserName(int index) const
{
    return validRow(index) ? m_steps.at(index)->userName : QString();
}

void KAutoPLCProcess::setUserName(int index, const QString &name)
{
    if (!validRow(index))
        return;
    m_steps.at(index)->userName = name;
    rowChanged(index, index);
}

void KAutoPLCProcess::toLeft(int index)
{
    if (!validRow(index))
        return;
    AutoPLCAction *s = m_steps.at(index).data();
    // The first step has nothing to be nested under, so its depth is set to 0 outright, whatever
    // it was. Other rows go down by one and stop at 0.
    if (index == 0)
        s->deepth = 0;
    else if (s->deepth - 1 >= 0)
        s->deepth -= 1;
    rowChanged(index, index);
}

void KAutoPLCProcess::toRight(int index)
{
    if (!validRow(index) || index == 0)
        return;
    AutoPLCAction *s = m_steps.at(index).data();
    const int prev = m_steps.at(index - 1)->deepth;
    if (s->deepth < INT_MAX) {
        const int d = s->deepth + 1;
        // A step may be at most one level deeper than the row above. With the previous row at
        // depth 1, a step at 1 may go to 2, but a further move to 3 is refused.
        if (d >= 0 && qint64(d) <= qint64(prev) + 1)
            s->deepth = d;
    }
    rowChanged(index, index);
}

void KAutoPLCProcess::toUp(int index)
{
    if (!validRow(index) || index == 0)
        return;
    // The number of rows stays the same, so reporting both rows as changed is enough. The
    // selection follows the moved step.
    m_steps.swapItemsAt(index, index - 1);
    rowChanged(index - 1, index);
    setCurrentIndex(index - 1);
    emit currentIndexChanged();
}

void KAutoPLCProcess::toDown(int index)
{
    if (!validRow(index) || index == m_steps.size() - 1)
        return;
    m_steps.swapItemsAt(index, index + 1);
    rowChanged(index, index + 1);
    setCurrentIndex(index + 1);
    emit currentIndexChanged();
}

void KAutoPLCProcess::erase(int index)
{
    if (m_steps.isEmpty())
        return;
    if (validRow(index)) {
        beginRemoveRows(QModelIndex(), index, index);
        m_steps.removeAt(index);
        endRemoveRows();
    }
    // Keeps the current index inside the list: erasing the last of 3 rows while it is current
    // moves the index from 2 to 1, and an emptied list gives 0.
    if (m_currentIndex >= m_steps.size())
        setCurrentIndex(m_steps.isEmpty() ? 0 : m_steps.size() - 1);
    emit currentIndexChanged();
}

void KAutoPLCProcess::eraseAll()
{
    if (m_steps.isEmpty())
        return;
    // The empty list has returned above, because a removal from row 0 to row -1 would not be a
    // valid range.
    beginRemoveRows(QModelIndex(), 0, m_steps.size() - 1);
    m_steps.clear();
    endRemoveRows();
    setCurrentIndex(0);
}

QJsonObject KAutoPLCProcess::encode() const
{
    QJsonArray arr;
    for (const AutoPLCActionPtr &s : m_steps) {
        QJsonObject o = s->encode();
        // The parameters travel as a string of their own beside the fields of encode, and decode
        // reads them back from the same key.
        o.insert(QStringLiteral("ex"), s->encodeParam());
        arr.append(o);
    }
    QJsonObject jt;
    jt.insert(QStringLiteral("arr"), arr);
    return jt;
}

void KAutoPLCProcess::decode(const QJsonObject &jt)
{
    // The whole list is replaced within one model reset. An entry whose key makes no step is
    // skipped, and an object without "arr" leaves an empty program.
    beginResetModel();
    m_steps.clear();
    for (const QJsonValue &v : jt.value(QStringLiteral("arr")).toArray()) {
        const QJsonObject o = v.toObject();
        AutoPLCActionPtr s = makeStep(o.value(QStringLiteral("key")).toString());
        if (!s)
            continue;
        const QString className = s->className;
        s->decode(o);
        // The class comes from the factory, whatever the file says.
        s->className = className;
        s->decodeParam(o.value(QStringLiteral("ex")).toString());
        m_steps.append(s);
    }
    endResetModel();
    setCurrentIndex(0);
}

bool KAutoPLCProcess::load()
{
    QFile f(fileName());
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
    // The check comes before decode, because decode clears the present steps at once.
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    decode(doc.object());
    return true;
}

bool KAutoPLCProcess::save()
{
    QString error;
    if (!VxSaveFile::write(fileName(), QJsonDocument(encode()).toJson(QJsonDocument::Indented), &error)) {
        qWarning().noquote() << fileName() + QStringLiteral(": ") + error;
        return false;
    }
    return true;
}

// ---- runs ----

QString KAutoPLCProcess::stepTitle(int line, const QList<AutoPLCActionPtr> &program) const
{
    const AutoPLCActionPtr &s = program.at(line);
    return s->userName.isEmpty() ? s->name : s->userName;
}

namespace {
// Counts a run of a program for as long as it goes on.
struct RunCount
{
    // Counting in the constructor and destructor keeps m_runs right on each way out of a run,
    // exceptions included. A counter rather than a flag lets overlapping runs be tracked.
    explicit RunCount(std::atomic<int> &n) : runs(n) { ++runs; }
    ~RunCount() { --runs; }
    std::atomic<int> &runs;
};
} // namespace

void KAutoPLCProcess::stopRuns()
{
    for (KAutoPLCProcess *p : {instance(), slaveInstance()}) {
        // The two flags reach different runs: m_ownStop ends doAction without arguments and the
        // background run, dbgIsStop ends the debug run.
        p->m_ownStop = true;
        p->setDbgIsStop(true);
    }
}

bool KAutoPLCProcess::anyRunning()
{
    return instance()->isRunning() || slaveInstance()->isRunning();
}

void KAutoPLCProcess::doAction(const AutoPLCStopFlag &stoped)
{
    if (stoped.load())
        return;
    const RunCount counted(m_runs);
    setDbgCurrentIndex(0);
    setCurrentDoActionName(QString());
    // Copies the list but shares the step objects. Rows added, moved or erased during the run do
    // not affect it, while a parameter edited through sync changes the very step being run.
    const QList<AutoPLCActionPtr> program = m_steps;
    AutoPLCVM vm;
    vm.lineChanged = [this, &program, &stoped](int line) {
        setDbgCurrentIndex(line);
        if (line >= 0 && line < program.size()) {
            setCurrentDoActionName(stepTitle(line, program));
            // The pause between steps ends at once on a stop.
            for (int slept = 0; slept < 50 && !stoped.load(); slept += 10)
                QThread::msleep(10);
        }
    };
    try {
        vm.run(program, stoped, 0);
    } catch (const QString &text) {
        qInfo() << text;
    }
    setCurrentDoActionName(QString());
}

void KAutoPLCProcess::doAction()
{
    // Ended by the machine's stop (stopRuns).
    m_ownStop = false;
    doAction(m_ownStop);
}

void KAutoPLCProcess::dbgDoAction(const AutoPLCStopFlag &stoped)
{
    if (stoped.load())
        return;
    const RunCount counted(m_runs);
    setDbgIsRunning(true);
    setDbgCurrentIndex(0);
    setDbgIsContinue(false);
    setDbgStepIsRunning(false);
    // Must be lowered before the run, since the flag starts out true and stays true after
    // stopRuns, and vm.run below receives it as its stop flag.
    setDbgIsStop(false);
    setCurrentDoActionName(QString());
    const QList<AutoPLCActionPtr> program = m_steps;
    AutoPLCVM vm;
    // Called by the VM with the line it has reached. Throwing the text leaves the run and lands in
    // the catch below, where it is logged.
    vm.lineChanged = [this, &program](int line) {
        setDbgCurrentIndex(line);
        if (line < 0 || line >= program.size())
            return;
        setCurrentDoActionName(stepTitle(line, program));
        setDbgStepIsRunning(false);
        const QString stopText = AutoPLCSteps::tr("运行中停止");
        if (dbgIsStop())
            throw stopText;
        if (dbgIsSingleStep()) {
            // Waits for the user's continue, looking every 100 ms, so a stop is also noticed
            // within about that time. The flag is lowered after use, otherwise the next step would
            // not wait.
            while (!dbgIsContinue()) {
                if (dbgIsStop())
                    throw stopText;
                QThread::msleep(100);
            }
            setDbgIsContinue(false);
        }
        // The pause before a step ends at once on a stop.
        for (int left = std::max(0, dbgStepTime()); left > 0; left -= 20) {
            if (dbgIsStop())
                throw stopText;
            QThread::msleep(static_cast<unsigned long>(std::min(20, left)));
        }
        // Raised as the last thing before control returns to the VM, so it stays false during the
        // waits above.
        setDbgStepIsRunning(true);
    };
    try {
        vm.run(program, m_dbgIsStop, 0);
    } catch (const QString &text) {
        qInfo() << text;
    }
    setCurrentDoActionName(QString());
    setDbgIsRunning(false);
}

void KAutoPLCProcess::dbgDoAction()
{
    // The flag is read at entry alone, so a local that stays false is enough. This run is ended
    // through dbgIsStop.
    const AutoPLCStopFlag never{false};
    dbgDoAction(never);
}

void KAutoPLCProcess::syncDoAction()
{
    // Cleared here, not in the task: a stop given once the run was asked for
    // ends it even before the task starts.
    m_ownStop = false;
    QThreadPool::globalInstance()->start([this] { doAction(m_ownStop); });
}

void KAutoPLCProcess::dbgSyncDoAction()
{
    if (dbgIsRunning())
        return;
    QThreadPool::globalInstance()->start([this] { dbgDoAction(); });
}
