#pragma once

#include <QAbstractListModel>
#include <QDateTime>
#include <QJsonObject>
#include <QList>

// One row of the run tree: a month, a day or a run.
struct LogTreeItem
{
    enum Kind { Month = 0, Day = 1, Run = 2 };
    int kind = Run;
    QDateTime time; // local start time of the run (of the first run for a month or day row)
};

// The list of program runs (recorded in "dateTime.txt", shown as a month /
// day / run tree in the log dialog, with the log retention) and the last
// confirmed values of ten process-parameter fields ("paramColorDef.json").
class KLogContentModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QList<bool> isVisibles READ isVisibles WRITE setIsVisibles NOTIFY isVisiblesChanged)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(int currentWorkSpeed READ currentWorkSpeed WRITE setCurrentWorkSpeed NOTIFY currentWorkSpeedChanged)
    Q_PROPERTY(int currentUpHeight READ currentUpHeight WRITE setCurrentUpHeight NOTIFY currentUpHeightChanged)
    Q_PROPERTY(int currentPuizeHeight READ currentPuizeHeight WRITE setCurrentPuizeHeight NOTIFY currentPuizeHeightChanged)
    Q_PROPERTY(int currentMaxPower READ currentMaxPower WRITE setCurrentMaxPower NOTIFY currentMaxPowerChanged)
    Q_PROPERTY(int currentFreq READ currentFreq WRITE setCurrentFreq NOTIFY currentFreqChanged)
    Q_PROPERTY(int currentDutyRatio READ currentDutyRatio WRITE setCurrentDutyRatio NOTIFY currentDutyRatioChanged)
    Q_PROPERTY(int currentFocusPos READ currentFocusPos WRITE setCurrentFocusPos NOTIFY currentFocusPosChanged)
    Q_PROPERTY(int currentStartDelay READ currentStartDelay WRITE setCurrentStartDelay NOTIFY currentStartDelayChanged)
    Q_PROPERTY(int currentAirPower READ currentAirPower WRITE setCurrentAirPower NOTIFY currentAirPowerChanged)
    Q_PROPERTY(int currentCloseDelay READ currentCloseDelay WRITE setCurrentCloseDelay NOTIFY currentCloseDelayChanged)

public:
    enum Roles { DateRole = Qt::UserRole + 1, ItemTypeRole, IsVisibleRole, TimeStampRole };

    static KLogContentModel *instance();
    explicit KLogContentModel(QObject *parent = nullptr);

    // Format of one line of the run file.
    static QString runLineFormat();
    // One line of the run file read as a time, as QDateTime::fromString with
    // runLineFormat() reads it (invalid when it is no such line).
    static QDateTime parseRunLine(const QString &line);

    // Folder of the run file and of the log database for the retention
    // (default: the application folder + "/data", the working directory of
    // the running program).
    QString dataFolder() const { return m_dataFolder; }
    void setDataFolder(const QString &folder) { m_dataFolder = folder; }
    QString runFilePath() const;
    QString logDatabasePath() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<LogTreeItem> &treeItems() const { return m_items; }

    // Start-up with a given "now" (init() uses the current time).
    void init(const QDateTime &now);

    QList<bool> isVisibles() const { return m_isVisibles; }
    int currentIndex() const { return m_currentIndex; }
    int currentWorkSpeed() const { return m_values[0]; }
    int currentUpHeight() const { return m_values[1]; }
    int currentPuizeHeight() const { return m_values[2]; }
    int currentMaxPower() const { return m_values[3]; }
    int currentFreq() const { return m_values[4]; }
    int currentDutyRatio() const { return m_values[5]; }
    int currentFocusPos() const { return m_values[6]; }
    int currentStartDelay() const { return m_values[7]; }
    int currentAirPower() const { return m_values[8]; }
    int currentCloseDelay() const { return m_values[9]; }

    void setIsVisibles(const QList<bool> &v);
    void setCurrentIndex(int v);
    void setCurrentWorkSpeed(int v) { setValue(0, v); }
    void setCurrentUpHeight(int v) { setValue(1, v); }
    void setCurrentPuizeHeight(int v) { setValue(2, v); }
    void setCurrentMaxPower(int v) { setValue(3, v); }
    void setCurrentFreq(int v) { setValue(4, v); }
    void setCurrentDutyRatio(int v) { setValue(5, v); }
    void setCurrentFocusPos(int v) { setValue(6, v); }
    void setCurrentStartDelay(int v) { setValue(7, v); }
    void setCurrentAirPower(int v) { setValue(8, v); }
    void setCurrentCloseDelay(int v) { setValue(9, v); }

public slots:
    void init();
    void deInit();
    QList<QDateTime> load_helper();
    void save(QDateTime time);
    bool checkLogTime(QDateTime first, QDateTime last);
    bool deleteLog(QString deletePath);
    bool setSelectTimeStamp(int idx);
    bool querySQL();
    void setVisible(int idx, bool v);
    void flats(int idx, bool isFlat);
    QJsonObject encode();
    void decode(QJsonObject json);
    void loadSetup();
    void saveSetup();
    void test();

signals:
    void isVisiblesChanged();
    void currentIndexChanged();
    void currentWorkSpeedChanged();
    void currentUpHeightChanged();
    void currentPuizeHeightChanged();
    void currentMaxPowerChanged();
    void currentFreqChanged();
    void currentDutyRatioChanged();
    void currentFocusPosChanged();
    void currentStartDelayChanged();
    void currentAirPowerChanged();
    void currentCloseDelayChanged();

private:
    static const char *const valueKeys[10];
    void setValue(int i, int v);
    void emitValueChanged(int i);
    void appendRun(const QDateTime &t);
    bool pruneRunFile(qint64 cutoffSecs);

    QList<bool> m_isVisibles;
    int m_currentIndex = 0;
    int m_values[10] = {200, 10, 5, 100, 3000, 50, 0, 0, 0, 0};
    QList<LogTreeItem> m_items;
    QDateTime m_referenceTime;
    QString m_dataFolder;
    bool m_valuesFileDamaged = false; // paramColorDef.json did not read: never saved over
};
