#pragma once

#include <QAbstractListModel>
#include <QJsonObject>
#include <QMutex>

#include <atomic>

#include "kautoplcaction.h"

// The automation program of one platform, one row per step: its editing
// operations, its file "autoPLC%d.aplcp" and its runs (a normal run, a debug
// run with single steps and a pause before every step, a background run).
class KAutoPLCProcess : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int number READ number WRITE setNumber NOTIFY numberChanged)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(QString currentDoActionName READ currentDoActionName WRITE setCurrentDoActionName NOTIFY
                   currentDoActionNameChanged)
    Q_PROPERTY(int dbgCurrentIndex READ dbgCurrentIndex WRITE setDbgCurrentIndex NOTIFY dbgCurrentIndexChanged)
    Q_PROPERTY(bool dbgIsContinue READ dbgIsContinue WRITE setDbgIsContinue NOTIFY dbgIsContinueChanged)
    Q_PROPERTY(int dbgStepTime READ dbgStepTime WRITE setDbgStepTime NOTIFY dbgStepTimeChanged)
    Q_PROPERTY(bool dbgIsSingleStep READ dbgIsSingleStep WRITE setDbgIsSingleStep NOTIFY dbgIsSingleStepChanged)
    Q_PROPERTY(bool dbgIsStop READ dbgIsStop WRITE setDbgIsStop NOTIFY dbgIsStopChanged)
    Q_PROPERTY(bool dbgIsRunning READ dbgIsRunning WRITE setDbgIsRunning NOTIFY dbgIsRunningChanged)
    Q_PROPERTY(bool dbgStepIsRunning READ dbgStepIsRunning WRITE setDbgStepIsRunning NOTIFY dbgStepIsRunningChanged)
public:
    enum Roles {
        KeyRole = 257,
        NameRole,
        ClassNameRole,
        EncodeJsonRole,
        DeepthRole,
        ShowParamRole,
        UserNameRole
    };

    explicit KAutoPLCProcess(int number, QObject *parent = nullptr);
    ~KAutoPLCProcess() override;

    // Program 0 (platform Y1) and program 1 (platform Y2).
    static KAutoPLCProcess *instance();
    static KAutoPLCProcess *slaveInstance();

    int platformIndex() const { return number(); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    QList<AutoPLCActionPtr> steps() const { return m_steps; }
    AutoPLCActionPtr makeStep(const QString &key) const { return AutoPLCSteps::make(key); }
    // Puts a step made elsewhere into row index (used by the platform copy).
    void replaceStep(int index, const AutoPLCActionPtr &step);

    // The file name of this program.
    QString fileName() const;

    int number() const { return m_number; }
    void setNumber(int v);
    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int v);
    QString currentDoActionName() const;
    void setCurrentDoActionName(const QString &v);
    int dbgCurrentIndex() const { return m_dbgCurrentIndex.load(); }
    void setDbgCurrentIndex(int v);
    bool dbgIsContinue() const { return m_dbgIsContinue.load(); }
    void setDbgIsContinue(bool v);
    int dbgStepTime() const { return m_dbgStepTime.load(); }
    void setDbgStepTime(int v);
    bool dbgIsSingleStep() const { return m_dbgIsSingleStep.load(); }
    void setDbgIsSingleStep(bool v);
    bool dbgIsStop() const { return m_dbgIsStop.load(); }
    void setDbgIsStop(bool v);
    bool dbgIsRunning() const { return m_dbgIsRunning.load(); }
    void setDbgIsRunning(bool v);
    bool dbgStepIsRunning() const { return m_dbgStepIsRunning.load(); }
    void setDbgStepIsRunning(bool v);

public slots:
    void add(const QString &plcName);
    void addFront(int index, const QString &plcName);
    void addBack(int index, const QString &plcName);
    void sync(int index, const QString &param);
    QString getEncode(int index) const;
    QString getClassName(int index) const;
    QString getName(int index) const;
    QString getUserName(int index) const;
    void setUserName(int index, const QString &name);
    void toLeft(int index);
    void toRight(int index);
    void toUp(int index);
    void toDown(int index);
    void erase(int index);
    void eraseAll();
    QJsonObject encode() const;
    void decode(const QJsonObject &jt);
    // load: false when the file is missing or does not parse (the program
    // stays as it was). save: false when the file could not be replaced.
    bool load();
    bool save();

    void doAction(const AutoPLCStopFlag &stoped);
    void doAction();
    void dbgDoAction(const AutoPLCStopFlag &stoped);
    void dbgDoAction();
    void syncDoAction();
    // The debug run of the debug window, on the global thread pool.
    void dbgSyncDoAction();

public:
    // Ends every run of both programs at its next check: the debug runs
    // (dbgIsStop) and the runs without a stop flag of their caller (the
    // background run). The machine's stop (window, handwheel, emergency
    // input) comes here through the cutter's stop. Runs with a caller's flag
    // are ended by that caller's flag.
    static void stopRuns();
    // True while a run of either program goes on.
    static bool anyRunning();
    bool isRunning() const { return m_runs.load() > 0; }

signals:
    void numberChanged();
    void currentIndexChanged();
    void currentDoActionNameChanged();
    void dbgCurrentIndexChanged();
    void dbgIsContinueChanged();
    void dbgStepTimeChanged();
    void dbgIsSingleStepChanged();
    void dbgIsStopChanged();
    void dbgIsRunningChanged();
    void dbgStepIsRunningChanged();

private:
    bool validRow(int i) const { return i >= 0 && i < m_steps.size(); }
    void rowChanged(int first, int last);
    QString stepTitle(int line, const QList<AutoPLCActionPtr> &program) const;

    int m_number;
    int m_currentIndex = 0;
    QList<AutoPLCActionPtr> m_steps;

    mutable QMutex m_nameMutex;
    QString m_currentDoActionName;
    std::atomic<int> m_dbgCurrentIndex{-1};
    std::atomic<bool> m_dbgIsContinue{false};
    std::atomic<int> m_dbgStepTime{100};
    std::atomic<bool> m_dbgIsSingleStep{false};
    std::atomic<bool> m_dbgIsStop{true};
    std::atomic<bool> m_dbgIsRunning{false};
    std::atomic<bool> m_dbgStepIsRunning{false};
    // Stop flag of the runs that have none of their caller.
    AutoPLCStopFlag m_ownStop{false};
    std::atomic<int> m_runs{0};
};
