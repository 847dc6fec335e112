#pragma once

#include <QAbstractListModel>
#include <QFile>
#include <QFileSystemWatcher>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <atomic>

// The list of JavaScript macros and the thread that runs them.
//
// Each row is a script: its name (the key by which buttons, hooks and other
// scripts start it), the path of its file, whether the top bar shows a button
// for it, and whether that button runs it on press and again on release. The
// list and the script parameters live in "javaScriptInfo.jsList" in the data
// folder. Every script name is an action "javaScript脚本:"+name of the hooks.
//
// The manager also carries the debugger state (the agent in the script
// thread reads and writes it) and the editor's current script file.
class KJavaScriptManager : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QStringList names READ names WRITE setNames NOTIFY namesChanged)
    Q_PROPERTY(QStringList paths READ paths WRITE setPaths NOTIFY pathsChanged)
    Q_PROPERTY(QList<bool> isShows READ isShows WRITE setIsShows NOTIFY isShowsChanged)
    Q_PROPERTY(QList<bool> isUsePressAndReleases READ isUsePressAndReleases WRITE setIsUsePressAndReleases NOTIFY
                   isUsePressAndReleasesChanged)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(int showCount READ showCount WRITE setShowCount NOTIFY showCountChanged)
    Q_PROPERTY(bool isScriptRunning READ isScriptRunning WRITE setIsScriptRunning NOTIFY isScriptRunningChanged)
    Q_PROPERTY(DebugState currentState READ currentState WRITE setCurrentState NOTIFY currentStateChanged)
    Q_PROPERTY(DebugState breakPointType READ breakPointType WRITE setBreakPointType NOTIFY breakPointTypeChanged)
    Q_PROPERTY(int currentStackIndex READ currentStackIndex WRITE setCurrentStackIndex NOTIFY currentStackIndexChanged)
    Q_PROPERTY(QList<int> breakPointList READ breakPointList WRITE setBreakPointList NOTIFY breakPointListChanged)
    Q_PROPERTY(int currentPostion READ currentPostion WRITE setCurrentPostion NOTIFY currentPostionChanged)
    Q_PROPERTY(QString currentScript READ currentScript WRITE setCurrentScript NOTIFY currentScriptChanged)
    Q_PROPERTY(QString currentScriptFile READ currentScriptFile WRITE setCurrentScriptFile NOTIFY
                   currentScriptFileChanged)
    Q_PROPERTY(QList<int> snackMap READ snackMap WRITE setSnackMap NOTIFY snackMapChanged)
public:
    enum DebugState { Stop = 0, Running, DebugRunning, Interrupt, StepInto, StepOver, StepOut, None };
    Q_ENUM(DebugState)

    enum Roles { NameRole = Qt::UserRole + 1, PathRole, IsShowRole, IsUsePressAndReleaseRole };

    // The file of the list, in the working directory (the data folder).
    static constexpr const char *kListFile = "javaScriptInfo.jsList";

    explicit KJavaScriptManager(QObject *parent = nullptr);
    ~KJavaScriptManager() override;

    static KJavaScriptManager *instance();

    // The objects published to every script as globals, in order (after
    // dp). Set before init; the script thread publishes them when it starts.
    using Globals = QList<QPair<QString, QObject *>>;
    void setScriptGlobals(const Globals &globals);
    Globals scriptGlobals() const;

    // Loads the script list and starts the script thread.
    void init();
    // Aborts a running script and stops the script thread.
    void deInit();
    // Reads the script list and parameters. A missing file is an empty
    // list; a damaged one keeps the rows as they are, is told once and is
    // not saved over until the list is edited.
    void load();
    // Writes the script list and parameters (atomically).
    void save();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    QStringList names() const { return m_names; }
    QStringList paths() const { return m_paths; }
    QList<bool> isShows() const { return m_isShows; }
    QList<bool> isUsePressAndReleases() const { return m_isUsePressAndReleases; }
    int currentIndex() const { return m_currentIndex; }
    int showCount() const { return m_showCount; }
    bool isScriptRunning() const { return m_isScriptRunning; }
    DebugState currentState() const { return DebugState(m_currentState.load()); }
    DebugState breakPointType() const { return DebugState(m_breakPointType.load()); }
    int currentStackIndex() const { return m_currentStackIndex; }
    QList<int> breakPointList() const;
    int currentPostion() const { return m_currentPostion; }
    QString currentScript() const;
    QString currentScriptFile() const;
    QList<int> snackMap() const { return m_snackMap; }

    void setNames(const QStringList &value);
    void setPaths(const QStringList &value);
    void setIsShows(const QList<bool> &value);
    void setIsUsePressAndReleases(const QList<bool> &value);
    void setCurrentIndex(int value);
    void setShowCount(int value);
    void setIsScriptRunning(bool value);
    void setCurrentState(DebugState value);
    void setBreakPointType(DebugState value);
    void setCurrentStackIndex(int value);
    void setBreakPointList(const QList<int> &value);
    void setCurrentPostion(int value);
    void setCurrentScript(const QString &value);
    void setCurrentScriptFile(const QString &value);
    void setSnackMap(const QList<int> &value);

    // The folder scripts are kept in: "javaScript" in the data folder.
    static QString scriptFolder();
    // Whether a script file may be run: it lies in the script folder or
    // the operator chose it (in a file dialog, in the list dialog, or it was
    // in the stored list).
    bool isRunnablePath(const QString &path) const;

    // Whether the caller runs on the script thread.
    static bool onScriptThread();

    // The file dialogs of the editor; tests put their own in (an empty
    // answer is a cancelled dialog).
    using FileDialog = std::function<QString(const QString &caption, const QString &dir, const QString &filter)>;
    void setFileDialogs(FileDialog open, FileDialog save);

public slots:
    // ---- the list ----
    void add();
    void add(const QString &name, const QString &path, bool isShow);
    void erease(int idx);
    void setName(int idx, const QString &name);
    void setPath(int idx, const QString &name);
    void setShow(int idx, bool isShow);
    void setUsePressAndRelease(int idx, bool isUsePressAndReleases);
    void run(int doIndex, bool isBlock = false);
    void runName(const QString &doName, bool isBlock = false);
    void runNamePressAndRelease(const QString &doName, bool isPress, bool isBlock = false);
    void setSnakeMap(const QString &jsonText);

    // ---- the script thread ----
    void abortExec();
    void stopExec();
    void sleep(double ms);
    void jsSleep(double ms);
    void log(const QString &str);
    void clearLog();
    bool isKeyPress(int keyNum);

    // ---- the debugger ----
    void startExec(const QString &contents, const QString &fileName);
    void debugExec(const QString &contents, const QString &fileName);
    void interrupt();
    void debugContinue();
    void stepInto();
    void stepOver();
    void stepOut();
    int getStackSize();
    void printStack();
    void execCommand(const QString &command);

    // ---- the editor ----
    bool setFile(const QString &file);
    void openFile();
    bool saveFile(const QString &text);
    bool saveFileAs(const QString &text);
    void editJsText(int idx);
    void editJsText(const QString &path);
    bool editJsTextByJsEditor(int index);
    void setJsEdit(const QString &jsEdit);
    QString openFileDialog();

signals:
    void namesChanged();
    void pathsChanged();
    void isShowsChanged();
    void isUsePressAndReleasesChanged();
    void currentIndexChanged();
    void showCountChanged();
    void isScriptRunningChanged();
    void currentStateChanged();
    void breakPointTypeChanged();
    void currentStackIndexChanged();
    void breakPointListChanged();
    void currentPostionChanged();
    void currentScriptChanged();
    void currentScriptFileChanged();
    void snackMapChanged();

    void notifyLog(const QString &str);
    void notifyInterrupt();
    void notityClearLog();
    void notifyReadFile(const QString &str);
    void notifyJsExec(const QString &contents, const QString &fileName);
    void notifyJsBlockExec(const QString &contents, const QString &fileName);

private:
    // Sets a field kept under m_mutex; true when it changed (the change
    // signal is then emitted outside the lock).
    template <typename T>
    bool assignLocked(T &field, const T &value)
    {
        QMutexLocker lock(&m_mutex);
        if (field == value)
            return false;
        field = value;
        return true;
    }
    void registerScriptAction(const QString &name);
    void recomputeShowCount();
    void rowChanged(int row);
    void markEdited();
    void chosenByOperator(const QString &path);
    void sleepSlices(long long slices);
    bool writeCurrentFile(const QString &text);

    QStringList m_names;
    QStringList m_paths;
    QList<bool> m_isShows;
    QList<bool> m_isUsePressAndReleases;
    int m_currentIndex = 0;
    int m_showCount = 0;
    std::atomic<bool> m_isScriptRunning{false};
    std::atomic<int> m_currentState{Stop};
    std::atomic<int> m_breakPointType{0};
    std::atomic<int> m_currentStackIndex{0};
    std::atomic<int> m_currentPostion{0};
    mutable QMutex m_mutex; // breakPointList, currentScript, currentScriptFile, operator-chosen files
    QList<int> m_breakPointList;
    QString m_currentScript;
    QString m_currentScriptFile;
    QList<int> m_snackMap;
    QSet<QString> m_chosenFiles;

    bool m_listDamaged = false;
    bool m_editedSinceLoad = false;
    bool m_started = false;
    Globals m_globals;
    QMetaObject::Connection m_execConnection;
    QMetaObject::Connection m_blockExecConnection;

    QFile m_scriptFile;
    QFileSystemWatcher m_watcher;
    FileDialog m_openDialog;
    FileDialog m_saveDialog;
};
