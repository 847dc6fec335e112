#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>

#include <functional>
#include <memory>

#include "customprocess.h"

class QQmlEngine;
class QThread;

// The process-hook manager: the tree of hook groups and hooks run at every
// stage of a job and at the machine's events, the catalogue of actions their
// lists are made of, and the process files that keep the lists. One row per
// node of the tree.
class KPLCManager : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
public:
    enum Roles { NameRole = Qt::UserRole + 1, IsGroupRole, IsAllowEditRole, VisibleRole };

    using ActionFactory = std::function<CustomActionPtr()>;

    // A node of the tree as it is built: stage name, context-property name,
    // group flag and the group it belongs to ("root" for a group).
    struct NodeInfo
    {
        QString name;
        QString contextName;
        bool isGroup;
        QString parentName;
    };

    // Marks the calling thread as a job thread whose frame catches a thrown
    // stop text and makes the machine safe: while one is alive a throw from a
    // hook's action passes on to the caller of doProcess, and the hooks run
    // the lists as they stood when the outermost frame was made (edits apply
    // to the next job). Without a frame doProcess catches and logs.
    class JobFrame
    {
    public:
        JobFrame();
        ~JobFrame();
        JobFrame(const JobFrame &) = delete;
        JobFrame &operator=(const JobFrame &) = delete;
        static bool active();
    };

    explicit KPLCManager(QObject *parent = nullptr);
    ~KPLCManager() override;

    static KPLCManager *instance();
    // The 119 nodes of the tree in row order.
    static const QList<NodeInfo> &treeLayout();

    // Builds the hook tree (once), publishes every node on the engine's root
    // context (none when engine is null), reads the default and the working
    // process files.
    void init(QQmlEngine *engine);
    // Writes the working process file.
    void deInit();

    // Runs the hook registered under the stage name on the calling thread and
    // returns when its last action returned; nothing for another name.
    Q_INVOKABLE void doProcess(const QString &processName);
    // Runs the hook on the hook-runner thread and returns at once; used for
    // hooks signalled from threads that must not wait ("GPIO输入变化").
    Q_INVOKABLE void postProcess(const QString &processName);
    // Waits until the hook-runner thread has run everything posted before
    // the call (at most timeoutMs); true when it has.
    bool waitPosted(int timeoutMs = 30000);

    // The catalogue. Registering a name that is present replaces its factory.
    void registerAction(const QString &name, const ActionFactory &factory);
    const QMap<QString, ActionFactory> &actionCatalogue() const { return m_actionCatalogue; }
    // A new entry from the factory registered under the name; null when none.
    CustomActionPtr makeAction(const QString &name) const;

    const QList<CustomProcessPtr> &processList() const { return m_processList; }
    CustomProcessPtr process(const QString &name) const { return m_processMap.value(name); }
    // The node an entry stands for when the entry is a hook of the tree.
    CustomProcess *hookOf(const CustomAction *entry) const;
    // True when adding entry to the list of hook would let hook reach itself.
    bool wouldCycle(const CustomProcess *hook, const CustomAction *entry) const;

    int currentIndex() const { return m_currentIndex; }
    // A row of the tree; another value is refused.
    void setCurrentIndex(int value);

    // The editor: the node of a tree row (null outside the tree), and the
    // folding of a group, which shows (isFlat) or hides the group's hooks
    // and sets the group's own visible to match; a name that is not a
    // group's folds nothing.
    Q_INVOKABLE CustomProcess *processAt(int row) const;
    Q_INVOKABLE void flatGroup(const QString &groupName, bool isFlat);

    // Process files.
    Q_INVOKABLE void load();
    Q_INVOKABLE void save();
    Q_INVOKABLE void loadFrom();
    Q_INVOKABLE void saveTo();
    Q_INVOKABLE void loadDefault();
    Q_INVOKABLE void recover();
    // The common reader: true when the file parsed and the selected hooks
    // took its lists. A file that does not parse changes nothing; with
    // showError the message is shown.
    bool loadFile(const QString &path, bool fixedOnly, bool showError, const QString &message);
    // The common writer; false (and the operator told) when the file could
    // not be written.
    bool saveFile(const QString &path);
    QJsonObject toJson(bool fixedOnly) const;

    // Headless runs and tests: replaces the open and save file questions
    // (caption, filter -> path, empty for cancel); empty restores the dialogs.
    using FileQuestion = std::function<QString(const QString &caption, const QString &filter)>;
    static void setFileQuestions(FileQuestion open, FileQuestion save);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void currentIndexChanged();

private:
    void buildTree();
    void moveToGuiThread();
    // Empties the hooks that reach themselves through their lists; returns
    // their stage names.
    QStringList refuseCycles();
    void runPosted(const QString &processName);
    void closeRunner();

    int m_currentIndex = 0;
    QList<CustomProcessPtr> m_processList;
    QMap<QString, CustomProcessPtr> m_processMap;
    QHash<const CustomAction *, CustomProcess *> m_hookOfEntry;
    QMap<QString, ActionFactory> m_actionCatalogue;
    QThread *m_runner = nullptr;
    QObject *m_runnerContext = nullptr;
    QMutex m_runnerMutex;
    bool m_runnerClosed = false;
};
