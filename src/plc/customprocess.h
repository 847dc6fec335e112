#pragma once

#include <QAbstractListModel>
#include <QJsonArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

// One step of a hook's list: a named machine action with the value the
// operator gave it. Made by makeCustomAction; held through a shared pointer.
struct CustomAction
{
    QString name;
    std::function<void(double)> callback;
    double param = 0.0;
    bool hasParam = false;
};

using CustomActionPtr = std::shared_ptr<CustomAction>;

CustomActionPtr makeCustomAction(const QString &name, std::function<void(double)> callback, bool hasParam,
                                 double param = 0.0);

class CustomProcess;
using CustomProcessPtr = std::shared_ptr<CustomProcess>;

// One node of the hook tree: a group or a hook. A hook is itself an action, so
// a list may hold another hook; running that entry runs the other hook's list.
//
// The list is edited on the GUI thread (editor, files) through the mutators
// below; every edit publishes a new frozen copy of the list, and a run goes
// through the copy of its own start (or of its job's start), so an edit while
// another thread runs the hook applies to the next run.
class CustomProcess : public QAbstractListModel, public CustomAction
{
    Q_OBJECT
    Q_PROPERTY(QString name READ processName WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(bool isGroup READ isGroup WRITE setIsGroup NOTIFY isGroupChanged)
    Q_PROPERTY(bool isAllowEdit READ isAllowEdit WRITE setIsAllowEdit NOTIFY isAllowEditChanged)
    Q_PROPERTY(QString parentName READ parentName WRITE setParentName NOTIFY parentNameChanged)
    Q_PROPERTY(bool visible READ visible WRITE setVisible NOTIFY visibleChanged)
public:
    enum Roles { NameRole = Qt::UserRole + 1, HasParamRole, ParamRole };

    // A frozen step of a run: the entry, the value it runs with, and the hook
    // it stands for when the entry is a hook (nullptr otherwise).
    struct Step
    {
        CustomActionPtr action;
        double param = 0.0;
        CustomProcess *hook = nullptr;
    };
    using Steps = QVector<Step>;
    using StepsPtr = std::shared_ptr<const Steps>;

    CustomProcess(const QString &name, bool isGroup, bool isAllowEdit, const QString &parentName);
    ~CustomProcess() override;

    QString processName() const { return name; }
    void setName(const QString &value);
    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int value);
    bool isGroup() const { return m_isGroup; }
    void setIsGroup(bool value);
    bool isAllowEdit() const { return m_isAllowEdit; }
    void setIsAllowEdit(bool value);
    QString parentName() const { return m_parentName; }
    void setParentName(const QString &value);
    bool visible() const { return m_visible; }
    void setVisible(bool value);

    // The live list, GUI thread only.
    const QList<CustomActionPtr> &actionList() const { return m_actionList; }
    // The frozen copy a run starting now would go through; any thread.
    StepsPtr steps() const;

    // Runs this node's list on the calling thread (what callback does).
    void runActions(double unused = 0.0);
    // Runs the list now, as doProcess does.
    Q_INVOKABLE void testDo();

    // Editing, GUI thread. Each signals the view and publishes the new list.
    // An entry that would make a hook reach itself is refused (false).
    bool insertEntry(int row, const CustomActionPtr &action);
    bool removeEntry(int row);
    void clearEntries();
    bool setEntryParam(int row, double value);
    // Replaces the whole list (model reset).
    void replaceEntries(const QList<CustomActionPtr> &actions);

    // The editor's operations, GUI thread. addBack puts the catalogue action
    // cmd after row idx (at idx in an empty list) and selects it; addFront
    // puts it at row idx and keeps the selection. A position outside the list
    // is taken to its nearer end; a name without a catalogue entry, an entry
    // that would make the hook reach itself and a node that is not editable
    // (a group) add nothing. setValue stores a finite value for an entry
    // that takes one; erease removes one row, ereaseAll every row, and both
    // keep the selection on a row of the list (0 for an empty list).
    Q_INVOKABLE bool addBack(int idx, const QString &cmd);
    Q_INVOKABLE bool addFront(int idx, const QString &cmd);
    Q_INVOKABLE bool setValue(int idx, double value);
    Q_INVOKABLE void erease(int idx);
    Q_INVOKABLE void ereaseAll();

    // Process files: the array of {"name", "value"} objects, and the list
    // made from such an array with the manager's catalogue.
    QJsonArray toJson() const;
    void fromJson(const QJsonArray &array);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void nameChanged();
    void currentIndexChanged();
    void isGroupChanged();
    void isAllowEditChanged();
    void parentNameChanged();
    void visibleChanged();

private:
    friend class KPLCManager;
    void publish();
    // Runs a frozen list; the stack of hooks running on this thread guards
    // against a hook reaching itself.
    void runSteps(const Steps &steps);

    int m_currentIndex = 0;
    bool m_isGroup = false;
    bool m_isAllowEdit = false;
    QString m_parentName;
    bool m_visible = true;
    QList<CustomActionPtr> m_actionList;
    mutable QMutex m_stepsMutex;
    StepsPtr m_steps;
};
