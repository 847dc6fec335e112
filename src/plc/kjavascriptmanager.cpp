/*
 * Keeps the table of JavaScript macros as four parallel lists behind a list model and hands script
 * text to an engine on another thread. After init has loaded the table and connected the engine, a
 * run request goes from name to row to path, is checked against the script folder and the chosen
 * files, and leaves as a signal carrying the text. Debugger state crosses threads in atomics and
 * under m_mutex, while the lists themselves have no lock. The editor part holds one open file and
 * adds dialog choices to the set that run consults. deInit does not save the table, so save is a
 * separate call.
 */
#include "kjavascriptmanager.h"

#include "faparametermodel.h"
#include "kjavascriptexec.h"
#include "kplcmanager.h"
#include "kscriptkeys.h"
#include "settings/ksavefile.h"
#include "settings/kusersetting.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Long sleeps are cut into slices of this length because the stop flag is looked at between
// slices, so a stop is noticed after about 50 ms at the latest.
const int kSleepSliceMs = 50;

// Builds a 12 by 12 grid row by row, so cell (r, c) sits at index r * 12 + c. The border is 1 and
// the inside 0: index 13 (row 1, column 1) is 0, index 23 (row 1, column 11) is 1.
QList<int> initialSnakeMap()
{
    QList<int> map;
    for (int r = 0; r < 12; ++r) {
        for (int c = 0; c < 12; ++c)
            map << ((r == 0 || r == 11 || c == 0 || c == 11) ? 1 : 0);
    }
    return map;
}

// Gives one spelling per file, so that paths can be compared as text. QFileInfo resolves links and
// dots only for something that exists and returns an empty string otherwise; the absolute path
// then stands in.
QString canonical(const QString &path)
{
    const QFileInfo info(path);
    const QString c = info.canonicalFilePath();
    return c.isEmpty() ? info.absoluteFilePath() : c;
}

// File dialogs exist only on the GUI thread; a script (on its own thread)
// asking for one gets no choice.
bool onGuiThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// File dialogs are widgets and need a QApplication, not just a QCoreApplication. Without one, or
// off the GUI thread, the answer is the same empty string as for a cancelled dialog, so callers
// need a single check.
QString defaultDialog(bool save, const QString &caption, const QString &dir, const QString &filter)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()) || !onGuiThread())
        return QString();
    return save ? QFileDialog::getSaveFileName(nullptr, caption, dir, filter)
                : QFileDialog::getOpenFileName(nullptr, caption, dir, filter);
}

} // namespace

KJavaScriptManager::KJavaScriptManager(QObject *parent)
    : QAbstractListModel(parent)
    , m_snackMap(initialSnakeMap())
{
    m_openDialog = [](const QString &caption, const QString &dir, const QString &filter) {
        return defaultDialog(false, caption, dir, filter);
    };
    m_saveDialog = [](const QString &caption, const QString &dir, const QString &filter) {
        return defaultDialog(true, caption, dir, filter);
    };
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this] {
        if (!m_scriptFile.fileName().isEmpty())
            setFile(m_scriptFile.fileName());
    });
}

KJavaScriptManager::~KJavaScriptManager() = default;

// Built on the first call, and the calling thread becomes the thread the object lives in. The
// destructor does not call deInit, so stopping the script thread is up to the program's shutdown.
KJavaScriptManager *KJavaScriptManager::instance()
{
    static KJavaScriptManager manager;
    return &manager;
}

void KJavaScriptManager::setScriptGlobals(const Globals &globals)
{
    m_globals = globals;
}

KJavaScriptManager::Globals KJavaScriptManager::scriptGlobals() const
{
    return m_globals;
}

bool KJavaScriptManager::onScriptThread()
{
    // KJavaScriptExec is itself the QThread object, so comparing pointers is enough. The GUI
    // thread and any other worker both give false.
    return QThread::currentThread() == KJavaScriptExec::instance();
}

// An empty function is accepted: the callers test for it and treat it as a cancelled dialog.
void KJavaScriptManager::setFileDialogs(FileDialog open, FileDialog save)
{
    m_openDialog = std::move(open);
    m_saveDialog = std::move(save);
}

// ---- start and end ----

void KJavaScriptManager::init()
{
    // A second init without a deInit between would connect the signals twice, and each request
    // would then run its script twice.
    if (m_started)
        return;
    m_started = true;
    load();
    // The folder has to exist for canonical to resolve it; isRunnablePath compares resolved paths
    // with it.
    QDir().mkpath(scriptFolder());
    KScriptKeys::instance()->install();
    KJavaScriptExec *exec = KJavaScriptExec::instance();
    // The engine is started before its pointer is fetched, since both connections below need the
    // engine as receiver.
    exec->startEngine();
    KJavaScriptEngine *engine = exec->engine();
    // Queued: the emitter goes on at once and the script runs when the engine's thread reaches the
    // request in its event loop.
    m_execConnection = connect(this, &KJavaScriptManager::notifyJsExec, engine, &KJavaScriptEngine::runScript,
                               Qt::QueuedConnection);
    // Blocking: the emit returns after runScript has finished. Emitted on the engine's own thread
    // it would deadlock, which is why run refuses that case.
    m_blockExecConnection = connect(this, &KJavaScriptManager::notifyJsBlockExec, engine,
                                    &KJavaScriptEngine::runScript, Qt::BlockingQueuedConnection);
    setIsScriptRunning(false);
}

void KJavaScriptManager::deInit()
{
    if (!m_started)
        return;
    // The connections go first, so that run requests emitted from here on no longer reach the
    // engine while it is being stopped. A later init makes new ones.
    disconnect(m_execConnection);
    disconnect(m_blockExecConnection);
    abortExec();
    KJavaScriptExec::instance()->stopEngine();
    m_started = false;
}

// ---- the list file ----

void KJavaScriptManager::load()
{
    QFile file(QString::fromLatin1(kListFile));
    if (!file.exists()) {
        // Rows and parameters already in memory stay untouched when there is no file; only the
        // damage mark is cleared.
        m_listDamaged = false;
        return;
    }
    QJsonParseError error{};
    QJsonDocument doc;
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        // An empty file holds no list (nothing to keep).
        if (bytes.trimmed().isEmpty()) {
            m_listDamaged = false;
            return;
        }
        doc = QJsonDocument::fromJson(bytes, &error);
    }
    // Three cases count as damaged: the file could not be opened, the text is not JSON, or the
    // root is not an object. For example, [1, 2] parses without error but is refused here.
    if (!file.isOpen() || error.error != QJsonParseError::NoError || !doc.isObject()) {
        // The rows stay as they are and the file is kept: it is not saved
        // over at exit unless the list is edited meanwhile.
        if (!m_listDamaged)
            qWarning().noquote() << QStringLiteral("脚本列表文件已损坏，未读取，已保留原文件:")
                                 << QFileInfo(file).absoluteFilePath();
        m_listDamaged = true;
        m_editedSinceLoad = false;
        return;
    }
    m_listDamaged = false;
    const QJsonObject root = doc.object();
    // The rows are gathered in locals first, so the model changes in one reset. Each entry adds
    // one value to each of the four lists, and a missing or wrongly typed value becomes an empty
    // string or false, which keeps the lists equally long.
    QStringList names, paths;
    QList<bool> shows, pressAndReleases;
    for (const QJsonValue &v : root.value(QStringLiteral("array")).toArray()) {
        const QJsonObject row = v.toObject();
        names << row.value(QStringLiteral("names")).toString();
        paths << row.value(QStringLiteral("paths")).toString();
        shows << row.value(QStringLiteral("isShows")).toBool();
        pressAndReleases << row.value(QStringLiteral("isUsePressAndReleases")).toBool();
        // Registering before the rows are in place does no harm, because the action looks its name
        // up when it fires.
        registerScriptAction(names.last());
    }
    beginResetModel();
    m_names = names;
    m_paths = paths;
    m_isShows = shows;
    m_isUsePressAndReleases = pressAndReleases;
    endResetModel();
    emit namesChanged();
    emit pathsChanged();
    emit isShowsChanged();
    emit isUsePressAndReleasesChanged();
    recomputeShowCount();
    {
        // Paths from the stored list count as chosen by the operator, so scripts outside the
        // script folder can still be run after a restart.
        QMutexLocker lock(&m_mutex);
        for (const QString &p : qAsConst(paths)) {
            if (!p.isEmpty())
                m_chosenFiles.insert(canonical(p));
        }
    }
    FaParameterModel::instance()->decode(root.value(QStringLiteral("param")).toObject());
}

void KJavaScriptManager::save()
{
    const QString path = QString::fromLatin1(kListFile);
    // A damaged file is kept as long as nothing was edited. Once add, setPath or another edit has
    // called markEdited, the operator's new list is worth more and replaces it.
    if (m_listDamaged && !m_editedSinceLoad) {
        qWarning().noquote() << QStringLiteral("脚本列表未保存: 原文件已损坏，已保留") << QFileInfo(path).absoluteFilePath();
        return;
    }
    QJsonArray rows;
    // The number of paths decides the number of rows. value(i) fills in a default where another
    // list is shorter: with three paths and two names, the third row is written with an empty
    // name.
    for (int i = 0; i < m_paths.size(); ++i) {
        QJsonObject row;
        row.insert(QStringLiteral("names"), m_names.value(i));
        row.insert(QStringLiteral("paths"), m_paths.value(i));
        row.insert(QStringLiteral("isShows"), m_isShows.value(i));
        row.insert(QStringLiteral("isUsePressAndReleases"), m_isUsePressAndReleases.value(i));
        rows.append(row);
    }
    QJsonObject root;
    root.insert(QStringLiteral("array"), rows);
    root.insert(QStringLiteral("param"), FaParameterModel::instance()->encode());
    QString error;
    if (!VxSaveFile::write(path, QJsonDocument(root).toJson(QJsonDocument::Indented), &error)) {
        qWarning().noquote() << QStringLiteral("脚本列表保存失败:") << error;
        return;
    }
    // The file now holds a readable list, so later saves need no edit to go through.
    m_listDamaged = false;
}

// ---- model ----

int KJavaScriptManager::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is a row, and rows have no children. As in save, the path list
    // sets the count.
    return parent.isValid() ? 0 : m_paths.size();
}

QVariant KJavaScriptManager::data(const QModelIndex &index, int role) const
{
    const int row = index.row();
    if (!index.isValid() || row < 0 || row >= m_paths.size())
        return QVariant();
    switch (role) {
    case NameRole: return m_names.value(row);
    case PathRole: return m_paths.value(row);
    case IsShowRole: return m_isShows.value(row);
    case IsUsePressAndReleaseRole: return m_isUsePressAndReleases.value(row);
    default: return QVariant();
    }
}

QHash<int, QByteArray> KJavaScriptManager::roleNames() const
{
    return {{NameRole, "name"}, {PathRole, "path"}, {IsShowRole, "isShow"},
            {IsUsePressAndReleaseRole, "isUsePressAndRelease"}};
}

// ---- properties ----

#define VX_JS_LIST_SETTER(Type, member, Name, signal)                                                                  \
    void KJavaScriptManager::set##Name(const Type &value)                                                              \
    {                                                                                                                  \
        if (member == value)                                                                                           \
            return;                                                                                                    \
        beginResetModel();                                                                                             \
        member = value;                                                                                                \
        endResetModel();                                                                                               \
        markEdited();                                                                                                  \
        emit signal();                                                                                                 \
    }

// These setters replace one whole list and reset the model, without touching the other three. A
// caller that changes the length has to set the others to match, with the path list deciding how
// many rows exist. Unlike setPath, setPaths does not record its paths as chosen by the operator.
VX_JS_LIST_SETTER(QStringList, m_names, Names, namesChanged)
VX_JS_LIST_SETTER(QStringList, m_paths, Paths, pathsChanged)
VX_JS_LIST_SETTER(QList<bool>, m_isShows, IsShows, isShowsChanged)
VX_JS_LIST_SETTER(QList<bool>, m_isUsePressAndReleases, IsUsePressAndReleases, isUsePressAndReleasesChanged)
#undef VX_JS_LIST_SETTER

#define VX_JS_SETTER(Type, member, Name, signal)                                                                       \
    void KJavaScriptManager::set##Name(Type value)                                                                     \
    {                                                                                                                  \
        if (member == value)                                                                                           \
            return;                                                                                                    \
        member = value;                                                                                                \
        emit signal();                                                                                                 \
    }

VX_JS_SETTER(int, m_currentIndex, CurrentIndex, currentIndexChanged)
VX_JS_SETTER(int, m_showCount, ShowCount, showCountChanged)
#undef VX_JS_SETTER

#define VX_JS_ATOMIC_SETTER(Type, member, Name, signal)                                                                \
    void KJavaScriptManager::set##Name(Type value)                                                                     \
    {                                                                                                                  \
        if (member.exchange(value) != value)                                                                           \
            emit signal();                                                                                             \
    }

VX_JS_ATOMIC_SETTER(bool, m_isScriptRunning, IsScriptRunning, isScriptRunningChanged)
VX_JS_ATOMIC_SETTER(int, m_currentStackIndex, CurrentStackIndex, currentStackIndexChanged)
VX_JS_ATOMIC_SETTER(int, m_currentPostion, CurrentPostion, currentPostionChanged)
#undef VX_JS_ATOMIC_SETTER

void KJavaScriptManager::setCurrentState(DebugState value)
{
    // exchange stores the new value and returns the old one in a single step, so when two threads
    // set the same state at once, one of them sees a change and emits. The signal is emitted on
    // the calling thread.
    if (m_currentState.exchange(value) != int(value))
        emit currentStateChanged();
}

void KJavaScriptManager::setBreakPointType(DebugState value)
{
    if (m_breakPointType.exchange(value) != int(value))
        emit breakPointTypeChanged();
}

QList<int> KJavaScriptManager::breakPointList() const
{
    // The returned copy is made before the lock is released, so the caller can walk it while
    // another thread sets a new list.
    QMutexLocker lock(&m_mutex);
    return m_breakPointList;
}

void KJavaScriptManager::setBreakPointList(const QList<int> &value)
{
    {
        // The block ends the lock before the signal. QMutex is not recursive, and a directly
        // connected slot that calls breakPointList would otherwise wait for itself. The two
        // setters for the current script follow the same pattern.
        QMutexLocker lock(&m_mutex);
        if (m_breakPointList == value)
            return;
        m_breakPointList = value;
    }
    emit breakPointListChanged();
}

QString KJavaScriptManager::currentScript() const
{
    QMutexLocker lock(&m_mutex);
    return m_currentScript;
}

void KJavaScriptManager::setCurrentScript(const QString &value)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_currentScript == value)
            return;
        m_currentScript = value;
    }
    emit currentScriptChanged();
}

QString KJavaScriptManager::currentScriptFile() const
{
    QMutexLocker lock(&m_mutex);
    return m_currentScriptFile;
}

void KJavaScriptManager::setCurrentScriptFile(const QString &value)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_currentScriptFile == value)
            return;
        m_currentScriptFile = value;
    }
    emit currentScriptFileChanged();
}

void KJavaScriptManager::setSnackMap(const QList<int> &value)
{
    if (m_snackMap == value)
        return;
    m_snackMap = value;
    emit snackMapChanged();
}

// ---- list slots ----

void KJavaScriptManager::markEdited()
{
    // save reads this mark to decide whether a damaged list file may be replaced, so a new method
    // that changes the rows has to call it too.
    m_editedSinceLoad = true;
}

void KJavaScriptManager::recomputeShowCount()
{
    setShowCount(int(std::count(m_isShows.cbegin(), m_isShows.cend(), true)));
}

// Reports one row without naming roles, which tells views to read all of its roles again.
void KJavaScriptManager::rowChanged(int row)
{
    markEdited();
    emit dataChanged(index(row), index(row));
}

// Makes the script available as an action. The action captures the name and not the row, so it
// still finds its script after rows have moved; a name no longer in the list just logs a message
// in runName. It starts the script in blocking mode, and through instance(), so it uses the shared
// manager's list whichever object registered it.
void KJavaScriptManager::registerScriptAction(const QString &name)
{
    const QString key = QStringLiteral("javaScript脚本:") + name;
    KPLCManager::instance()->registerAction(key, [key, name] {
        return makeCustomAction(
            key, [name](double) { KJavaScriptManager::instance()->runName(name, true); }, false, 0.0);
    });
}

void KJavaScriptManager::add()
{
    const int row = m_paths.size();
    // The model must be told before the lists grow. The old size is the index of the new row, and
    // all four lists get one entry to stay parallel.
    beginInsertRows(QModelIndex(), row, row);
    m_names << QString();
    m_paths << QString();
    m_isShows << false;
    m_isUsePressAndReleases << false;
    endInsertRows();
    // No action is registered for the nameless row; setName does that once a name is given.
    markEdited();
    emit namesChanged();
    emit pathsChanged();
    emit isShowsChanged();
    emit isUsePressAndReleasesChanged();
    recomputeShowCount();
    setCurrentIndex(row);
}

void KJavaScriptManager::add(const QString &name, const QString &path, bool isShow)
{
    const int row = m_paths.size();
    beginInsertRows(QModelIndex(), row, row);
    m_names << name;
    m_paths << path;
    m_isShows << isShow;
    m_isUsePressAndReleases << false;
    endInsertRows();
    markEdited();
    // A path added by a script is not the operator's choice, so it can be run only if it lies in
    // the script folder or was chosen otherwise.
    if (onScriptThread() == false && !path.isEmpty())
        chosenByOperator(path);
    emit namesChanged();
    emit pathsChanged();
    emit isShowsChanged();
    emit isUsePressAndReleasesChanged();
    recomputeShowCount();
    // The selection moves to the new row unless it stands on row 0. With five rows and index 2 it
    // goes to 5; with index 0 it stays.
    if (m_currentIndex != 0)
        setCurrentIndex(row);
    registerScriptAction(name);
}

void KJavaScriptManager::erease(int idx)
{
    if (idx < 0 || idx >= m_paths.size())
        return;
    beginRemoveRows(QModelIndex(), idx, idx);
    m_names.removeAt(idx);
    m_paths.removeAt(idx);
    m_isShows.removeAt(idx);
    m_isUsePressAndReleases.removeAt(idx);
    endRemoveRows();
    markEdited();
    emit namesChanged();
    emit pathsChanged();
    emit isShowsChanged();
    emit isUsePressAndReleasesChanged();
    recomputeShowCount();
    // Pulls the selection back when it points past the end: with three rows and index 2, removing
    // one leaves two rows and the index becomes 1. An emptied list gives 0.
    if (m_currentIndex >= m_paths.size())
        setCurrentIndex(m_paths.isEmpty() ? 0 : m_paths.size() - 1);
}

void KJavaScriptManager::setName(int idx, const QString &name)
{
    if (idx < 0 || idx >= m_names.size())
        return;
    m_names[idx] = name;
    rowChanged(idx);
    qInfo().noquote() << name;
    // The action key contains the name, so a renamed script needs an action under its new name.
    registerScriptAction(name);
}

void KJavaScriptManager::setPath(int idx, const QString &name)
{
    if (idx < 0 || idx >= m_paths.size())
        return;
    m_paths[idx] = name;
    // A path typed or picked in the list dialog is the operator's choice;
    // one a script sets is not.
    if (!onScriptThread() && !name.isEmpty())
        chosenByOperator(name);
    rowChanged(idx);
    qInfo().noquote() << name;
}

void KJavaScriptManager::setShow(int idx, bool isShow)
{
    if (idx < 0 || idx >= m_isShows.size())
        return;
    m_isShows[idx] = isShow;
    rowChanged(idx);
    // The flag feeds the count, so it is counted again; showCountChanged is emitted only if the
    // number differs.
    recomputeShowCount();
}

void KJavaScriptManager::setUsePressAndRelease(int idx, bool isUsePressAndReleases)
{
    if (idx < 0 || idx >= m_isUsePressAndReleases.size())
        return;
    m_isUsePressAndReleases[idx] = isUsePressAndReleases;
    rowChanged(idx);
}

// Read from the working directory at each call, like the relative list file name, so both move if
// the process changes its directory.
QString KJavaScriptManager::scriptFolder()
{
    return QDir::currentPath() + QStringLiteral("/javaScript");
}

void KJavaScriptManager::chosenByOperator(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    m_chosenFiles.insert(canonical(path));
}

// Both sides are resolved first, so a path such as javaScript/../other.js, if that file exists, is
// judged by where it really lies.
bool KJavaScriptManager::isRunnablePath(const QString &path) const
{
    if (path.isEmpty())
        return false;
    const QString file = canonical(path);
    const QString folder = canonical(scriptFolder());
    // The added slash keeps a sibling out: a file in a folder named javaScript2 begins with the
    // folder's text but not with the folder and a slash.
    if (file.startsWith(folder + QLatin1Char('/')))
        return true;
    QMutexLocker lock(&m_mutex);
    return m_chosenFiles.contains(file);
}

// Checks the row and the path before opening, so a refused file is not read. The text is read here
// on the caller's thread, and a queued run therefore uses the contents as they were at the
// request, not as they are when it starts.
void KJavaScriptManager::run(int doIndex, bool isBlock)
{
    if (doIndex < 0 || doIndex >= m_paths.size()) {
        qInfo().noquote() << QStringLiteral("脚本执行失败（无此编号）");
        return;
    }
    const QString path = m_paths.value(doIndex);
    QFile file(path);
    if (!isRunnablePath(path)) {
        qInfo().noquote() << QStringLiteral("脚本文件 ") + path + QStringLiteral("执行失败（不在脚本目录且未经选择）");
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        qInfo().noquote() << QStringLiteral("脚本文件 ") + path + QStringLiteral("执行失败（未找到文件）");
        return;
    }
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    if (isBlock && onScriptThread()) {
        // The script thread would wait for itself; the request is refused.
        qInfo().noquote() << QStringLiteral("脚本文件 ") + path + QStringLiteral("执行失败（脚本中不能等待另一脚本结束）");
        return;
    }
    // The blocking signal returns when the script has ended. The other returns at once, and when a
    // script emits it, the new run waits until the script thread is back in its event loop.
    if (isBlock)
        emit notifyJsBlockExec(text, path);
    else
        emit notifyJsExec(text, path);
}

void KJavaScriptManager::runName(const QString &doName, bool isBlock)
{
    // Names need not be unique; with duplicates the first row wins.
    const int row = m_names.indexOf(doName);
    if (row < 0) {
        qInfo().noquote() << QStringLiteral("脚本 ") + doName + QStringLiteral("执行失败（无此脚本名）");
        return;
    }
    run(row, isBlock);
}

// A script marked for press and release runs on both events and can tell them apart by the global
// isPress. An unmarked one runs on press, and its release is ignored.
void KJavaScriptManager::runNamePressAndRelease(const QString &doName, bool isPress, bool isBlock)
{
    const int row = m_names.indexOf(doName);
    if (row < 0) {
        qInfo().noquote() << QStringLiteral("脚本 ") + doName + QStringLiteral("执行失败（无此脚本名）");
        return;
    }
    if (m_isUsePressAndReleases.value(row)) {
        if (KJavaScriptEngine *engine = KJavaScriptExec::instance()->engine()) {
            // The property is read by the next script; the engine takes it
            // on its own thread, in the order of the requests.
            QMetaObject::invokeMethod(
                engine, [engine, isPress] { engine->globalObject().setProperty(QStringLiteral("isPress"), isPress); },
                Qt::QueuedConnection);
        }
        // The run started by the press may still be going, for instance in a loop. It is aborted
        // first, as the release run would otherwise wait behind it.
        if (!isPress)
            abortExec();
        run(row, isBlock);
    } else if (isPress) {
        run(row, isBlock);
    }
}

// Replaces the map from a JSON array of whole numbers. Other entries become 0 so the later cells
// keep their places: [1, 2.5, "3", 4] gives 1, 0, 0, 4. Text that is not an array gives an empty
// map, and the length is not checked.
void KJavaScriptManager::setSnakeMap(const QString &jsonText)
{
    const QJsonDocument doc = QJsonDocument::fromJson(jsonText.toUtf8());
    QList<int> map;
    if (doc.isArray()) {
        for (const QJsonValue &v : doc.array()) {
            const double d = v.toDouble(std::nan(""));
            // The range is tested before the cast, since converting a double outside the range of
            // int is undefined in C++.
            const bool whole = v.isDouble() && std::isfinite(d) && d == std::floor(d) && d >= INT_MIN && d <= INT_MAX;
            map << (whole ? int(d) : 0);
        }
    }
    setSnackMap(map);
}

// ---- script thread ----

void KJavaScriptManager::abortExec()
{
    KJavaScriptEngine *engine = KJavaScriptExec::instance()->engine();
    if (engine && engine->busy()) {
        qInfo().noquote() << QStringLiteral("终止脚本运行！");
        engine->requestAbort();
    }
    setBreakPointType(None);
    setCurrentState(Stop);
}

void KJavaScriptManager::stopExec()
{
    abortExec();
}

// Blocks the calling thread. The stop flag is checked before each slice, so a stop already set
// means no sleep at all, and without an engine it returns at once.
void KJavaScriptManager::sleepSlices(long long slices)
{
    KJavaScriptEngine *engine = KJavaScriptExec::instance()->engine();
    for (long long i = 0; i < slices; ++i) {
        if (!engine || engine->stoped())
            return;
        QThread::msleep(kSleepSliceMs);
    }
}

void KJavaScriptManager::sleep(double ms)
{
    // Not a number, infinite and non-positive waits sleep nothing; a huge
    // one sleeps until a stop.
    if (!std::isfinite(ms) || ms <= 0)
        return;
    // Rounds up to whole slices: 120 ms is 2.4 slices, so 3 slices or 150 ms. The cap keeps the
    // quotient, at most 1.8e14, well inside long long, where casting a larger double would be
    // undefined.
    sleepSlices((long long)std::ceil(std::min(ms, 9.0e15) / kSleepSliceMs));
}

void KJavaScriptManager::jsSleep(double ms)
{
    if (!std::isfinite(ms) || ms <= 0)
        return;
    // Rounds down, unlike sleep: 120 ms becomes 2 slices or 100 ms, and anything under 50 ms does
    // not sleep.
    sleepSlices((long long)std::trunc(std::min(ms, 9.0e15) / kSleepSliceMs));
}

void KJavaScriptManager::log(const QString &str)
{
    emit notifyLog(str);
}

void KJavaScriptManager::clearLog()
{
    emit notityClearLog();
}

bool KJavaScriptManager::isKeyPress(int keyNum)
{
    return KScriptKeys::instance()->isDown(keyNum);
}

// ---- debugger ----

void KJavaScriptManager::startExec(const QString &contents, const QString &fileName)
{
    // The state changes before the request is sent, so a second start is refused even while the
    // first still waits in the queue. The text comes straight from the caller, so the path rules
    // of run do not apply here.
    if (currentState() != Stop)
        return;
    setCurrentState(Running);
    emit notifyJsExec(contents, fileName);
}

void KJavaScriptManager::debugExec(const QString &contents, const QString &fileName)
{
    if (currentState() != Stop)
        return;
    KJavaScriptEngine *engine = KJavaScriptExec::instance()->engine();
    // Checked before the state is touched; otherwise the state would stay at DebugRunning with no
    // run to end it.
    if (!engine)
        return;
    setCurrentScript(contents);
    setCurrentScriptFile(fileName);
    setCurrentState(DebugRunning);
    // Queued behind every request before it, as notifyJsExec; the debugger
    // decides for this run only.
    QMetaObject::invokeMethod(engine, "runDebugScript", Qt::QueuedConnection, Q_ARG(QString, contents),
                              Q_ARG(QString, fileName));
}

void KJavaScriptManager::interrupt()
{
    if (currentState() != DebugRunning)
        return;
    // Drops an earlier step request before the state changes to Interrupt.
    setBreakPointType(None);
    setCurrentState(Interrupt);
}

void KJavaScriptManager::debugContinue()
{
    if (currentState() == Interrupt)
        setCurrentState(DebugRunning);
}

void KJavaScriptManager::stepInto()
{
    if (currentState() != Interrupt)
        return;
    // The step kind is written before the state. Both are atomics, so a thread that sees the new
    // DebugRunning also sees the kind that belongs to it.
    setBreakPointType(StepInto);
    setCurrentState(DebugRunning);
}

void KJavaScriptManager::stepOver()
{
    if (currentState() != Interrupt)
        return;
    // The depth is taken while the script is still held, because after the state change it may
    // move on. Held at depth 3, stepOver records 3 and stepOut records 2.
    setCurrentStackIndex(getStackSize());
    setBreakPointType(StepOver);
    setCurrentState(DebugRunning);
}

void KJavaScriptManager::stepOut()
{
    if (currentState() != Interrupt)
        return;
    setCurrentStackIndex(getStackSize() - 1);
    setBreakPointType(StepOut);
    setCurrentState(DebugRunning);
}

// The live engine is asked for its depth only on its own thread. Other threads get the depth the
// debugger kept when it stopped the script; for a script that is running and not held the answer
// is 0.
int KJavaScriptManager::getStackSize()
{
    KJavaScriptEngine *engine = KJavaScriptExec::instance()->engine();
    if (!engine)
        return 0;
    if (onScriptThread())
        return engine->stackDepth();
    if (engine->debugger()->isHolding())
        return engine->debugger()->heldDepth();
    // Idle: only the global context.
    return engine->busy() ? 0 : 1;
}

void KJavaScriptManager::printStack()
{
    KJavaScriptEngine *engine = KJavaScriptExec::instance()->engine();
    if (!engine)
        return;
    // Stays empty when a script is running unheld or nothing runs and the caller is another
    // thread; nothing is logged then.
    QStringList trace;
    if (onScriptThread())
        trace = engine->currentContext()->backtrace();
    else if (engine->debugger()->isHolding())
        trace = engine->debugger()->heldBacktrace();
    for (const QString &line : qAsConst(trace))
        emit notifyLog(line);
}

void KJavaScriptManager::execCommand(const QString &command)
{
    const DebugState state = currentState();
    if (state != Stop && state != Interrupt)
        return;
    if (onScriptThread()) {
        // The console belongs to the debugger window; a script may not
        // evaluate text through it.
        qInfo().noquote() << QStringLiteral("控制台命令只能在调试窗口中执行");
        return;
    }
    KJavaScriptEngine *engine = KJavaScriptExec::instance()->engine();
    if (!engine)
        return;
    QString result;
    // Starts as true so that a command that delivers no result logs nothing.
    bool undefinedResult = true;
    // A held script is tried first, as the engine counts as neither idle nor free then. If nothing
    // is held and a script is running, the command is refused, because the blocking call below
    // would wait until that script ended.
    if (engine->debugger()->commandWhileHeld(command, &result, &undefinedResult)) {
        // evaluated at the held statement
    } else if (engine->busy()) {
        qInfo().noquote() << QStringLiteral("脚本正在运行，控制台命令未执行");
        return;
    } else {
        // The call blocks until runCommand is done, so handing over the address of a local
        // variable is valid. The script thread itself has already been turned away above and
        // cannot deadlock here.
        QMetaObject::invokeMethod(engine, "runCommand", Qt::BlockingQueuedConnection, Q_RETURN_ARG(QString, result),
                                  Q_ARG(QString, command), Q_ARG(bool *, &undefinedResult));
    }
    if (!undefinedResult)
        emit notifyLog(result);
}

// ---- editor ----

bool KJavaScriptManager::setFile(const QString &file)
{
    if (m_scriptFile.isOpen())
        m_scriptFile.close();
    m_scriptFile.setFileName(file);
    // ReadWrite creates a file that is missing and fails on one that cannot be written. It does
    // not cut existing contents.
    if (file.isEmpty() || !m_scriptFile.open(QIODevice::ReadWrite))
        return false;
    setCurrentScriptFile(file);
    const QByteArray content = m_scriptFile.readAll();
    emit notifyReadFile(QString::fromUtf8(content));
    return true;
}

void KJavaScriptManager::openFile()
{
    if (!onGuiThread())
        return;
    const QString chosen = m_openDialog ? m_openDialog(QStringLiteral("open src"), scriptFolder(), QString()) : QString();
    if (chosen.isEmpty())
        return;
    // Recorded as the operator's choice, so the file may also be run from outside the script
    // folder.
    chosenByOperator(chosen);
    setFile(chosen);
}

bool KJavaScriptManager::writeCurrentFile(const QString &text)
{
    const QString name = m_scriptFile.fileName();
    // Closed so that the write does not meet this handle. The name survives closing, and the file
    // is reopened on success and on failure alike, because saveFile takes an open file as the sign
    // that there is a current one.
    if (m_scriptFile.isOpen())
        m_scriptFile.close();
    QString error;
    if (!VxSaveFile::write(name, text.toUtf8(), &error)) {
        qWarning().noquote() << QStringLiteral("脚本保存失败:") << name << error;
        m_scriptFile.open(QIODevice::ReadWrite);
        return false;
    }
    // The file stays open as the editor's current file.
    m_scriptFile.open(QIODevice::ReadWrite);
    return true;
}

bool KJavaScriptManager::saveFile(const QString &text)
{
    if (m_scriptFile.isOpen())
        return writeCurrentFile(text);
    // No current file: save as. A cancelled dialog saves nothing and says so.
    return saveFileAs(text);
}

bool KJavaScriptManager::saveFileAs(const QString &text)
{
    if (!onGuiThread())
        return false;
    const QString chosen = m_saveDialog ? m_saveDialog(QStringLiteral("save src"), scriptFolder(), QString()) : QString();
    if (chosen.isEmpty())
        return false;
    QString error;
    if (!VxSaveFile::write(chosen, text.toUtf8(), &error)) {
        qWarning().noquote() << QStringLiteral("脚本保存失败:") << chosen << error;
        return false;
    }
    // Reached only after a successful write. setFile then reads the file back, so the editor
    // receives the saved text and later saves go to this file.
    chosenByOperator(chosen);
    setFile(chosen);
    return true;
}

void KJavaScriptManager::editJsText(int idx)
{
    if (idx < 0 || idx >= m_paths.size()) {
        qInfo().noquote() << QStringLiteral("脚本打开失败（无此编号）");
        return;
    }
    editJsText(m_paths.at(idx));
}

void KJavaScriptManager::editJsText(const QString &path)
{
    const QString program = KUserSetting::instance()->defualtJsEditPath().trimmed();
    if (program.isEmpty()) {
        qInfo().noquote() << QStringLiteral("未设置外部脚本编辑器，请在脚本列表中选择编辑器程序");
        return;
    }
    // The program with the file as its one argument, never through a shell.
    QProcess process;
    process.setProgram(program);
    process.setArguments({path});
    process.start();
    // The value -1 waits without a time limit, here for the start and below for the end.
    if (!process.waitForStarted(-1)) {
        qInfo().noquote() << QStringLiteral("外部脚本编辑器无法启动：") + program + QStringLiteral("（")
                                 + process.errorString() + QStringLiteral("）");
        return;
    }
    // Blocks the caller until the editor is closed. The wait also keeps the editor alive, since
    // destroying a QProcess kills a process that is still running.
    process.waitForFinished(-1);
}

bool KJavaScriptManager::editJsTextByJsEditor(int index)
{
    if (index < 0 || index >= m_paths.size()) {
        qInfo().noquote() << QStringLiteral("脚本打开失败（无此编号）");
        return false;
    }
    // This check is needed before setFile, which would create an empty file for a path that does
    // not exist.
    if (!QFileInfo::exists(m_paths.at(index))) {
        qInfo().noquote() << QStringLiteral("脚本不存在");
        return false;
    }
    return setFile(m_paths.at(index));
}

void KJavaScriptManager::setJsEdit(const QString &jsEdit)
{
    KUserSetting::instance()->setDefualtJsEditPath(jsEdit);
}

// Returns the choice without opening it in the editor, but records it as chosen, so the path can
// be put in a row and run. A cancelled dialog and a call off the GUI thread both give an empty
// string.
QString KJavaScriptManager::openFileDialog()
{
    if (!onGuiThread())
        return QString();
    const QString chosen = m_openDialog ? m_openDialog(tr("选择文件"), scriptFolder(),
                                                       QStringLiteral("All files (*.js *.txt *.exe);;"))
                                        : QString();
    if (!chosen.isEmpty())
        chosenByOperator(chosen);
    return chosen;
}
