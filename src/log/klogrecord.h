#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVector>
#include <QWaitCondition>

#include <atomic>
#include <memory>
#include <vector>

class KLogRecord;
class QSqlDatabase;
class QWidget;

// The log's writer thread. It owns the database connection that stores the
// rows: it writes the pending rows in one transaction every flush interval,
// as soon as more rows are pending than the pending-insert limit, and on
// request (sync, showLog, close, a fatal message). While autoSync is on it
// also emits syncData after each timed pass, so the log dialog refreshes.
class AutoSyncThread : public QThread
{
    Q_OBJECT
public:
    using QThread::QThread;

protected:
    void run() override;
};

// Qt's message handler once the log is open: every message of every thread
// becomes one row of the run log.
void logMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);

// The run log: the database "VxLogRecord.db" with its table VarnexLog, the
// message handler, the batched inserts and the queries behind the log dialog.
class KLogRecord : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int currentTimeStamp READ currentTimeStamp WRITE setCurrentTimeStamp NOTIFY currentTimeStampChanged)
    Q_PROPERTY(int selectTimeStamp READ selectTimeStamp WRITE setSelectTimeStamp NOTIFY selectTimeStampChanged)
    Q_PROPERTY(int infoType READ infoType WRITE setInfoType NOTIFY infoTypeChanged)
    Q_PROPERTY(bool allQuery READ allQuery WRITE setAllQuery NOTIFY allQueryChanged)
    Q_PROPERTY(bool drawQuery READ drawQuery WRITE setDrawQuery NOTIFY drawQueryChanged)
    Q_PROPERTY(bool infoQuery READ infoQuery WRITE setInfoQuery NOTIFY infoQueryChanged)
    Q_PROPERTY(bool warningQuery READ warningQuery WRITE setWarningQuery NOTIFY warningQueryChanged)
    Q_PROPERTY(bool debugQuery READ debugQuery WRITE setDebugQuery NOTIFY debugQueryChanged)
    Q_PROPERTY(int detailLevel READ detailLevel WRITE setDetailLevel NOTIFY detailLevelChanged)
    Q_PROPERTY(int queryState READ queryState WRITE setQueryState NOTIFY queryStateChanged)
    Q_PROPERTY(double queryProgress READ queryProgress WRITE setQueryProgress NOTIFY queryProgressChanged)
    Q_PROPERTY(int logSelectIndex READ logSelectIndex WRITE setLogSelectIndex NOTIFY logSelectIndexChanged)
    Q_PROPERTY(bool autoSync READ autoSync WRITE setAutoSync NOTIFY autoSyncChanged)

public:
    // Info types and their stored labels.
    enum InfoType { Draw = 0, Info = 1, Warning = 2, Abnormal = 3 };

    struct FlushStats
    {
        quint64 transactions = 0; // committed flush transactions
        quint64 rows = 0;         // rows written by them
        int lastBatch = 0;        // rows of the last committed transaction
    };

    static KLogRecord *instance();
    ~KLogRecord() override;

    // Opens the database (relative name, so in the working directory),
    // installs the message handler and starts the writer thread. Only the
    // first call after construction or after close() does anything.
    void open();
    // Writes what is pending, stops the writer and closes the database.
    // Later messages are discarded; the handler stays installed.
    void close();
    bool isOpen() const { return m_open.load(); }

    // Writes every pending row now, in one transaction, and returns when they
    // are stored (or after a time-out when the writer does not answer).
    void flush();

    // Run queries; they run on the thread that opened the log (the GUI
    // thread) and hand their rows to the log list model.
    bool queryRun(int timeStamp);
    bool queryFiltered();

    static QString labelOf(int infoType);
    static int typeOfLabel(const QString &label);
    static QString createStatement();
    static QString databaseName();

    // Deletes the rows of runs that started at or before cutoffSecs (seconds
    // since 1970 UTC) from the log database at dbPath, through a connection
    // of the calling thread. Returns false when the removal failed; a
    // database without the log table counts as done.
    static bool removeRowsUpTo(const QString &dbPath, qint64 cutoffSecs, int *removed = nullptr);

    // Writer tuning and counters.
    int pendingLimit() const { return m_pendingLimit; }
    int pendingCount() const;
    int flushInterval() const { return m_flushInterval.load(); }
    void setFlushInterval(int ms); // default 2000
    FlushStats flushStats() const;
    // The pending rows of all threads together are at most this many rows
    // and message characters; a message beyond either bound is not stored.
    // Defaults 100000 rows and 32 Mi characters.
    void setPendingBound(int rows, qint64 characters);
    // Messages of this run that could not be stored in the log database
    // (dropped at the queue's bound, or written to standard error because the
    // database could not take them).
    quint64 unstoredCount() const;

    int currentTimeStamp() const { return m_currentTimeStamp.load(); }
    int selectTimeStamp() const { return m_selectTimeStamp; }
    int infoType() const { return m_infoType.load(); }
    bool allQuery() const { return m_allQuery; }
    bool drawQuery() const { return m_drawQuery; }
    bool infoQuery() const { return m_infoQuery; }
    bool warningQuery() const { return m_warningQuery; }
    bool debugQuery() const { return m_debugQuery; }
    int detailLevel() const { return m_detailLevel; }
    int queryState() const { return m_queryState; }
    double queryProgress() const { return m_queryProgress; }
    int logSelectIndex() const { return m_logSelectIndex; }
    bool autoSync() const { return m_autoSync.load(); }

    void setCurrentTimeStamp(int v);
    void setSelectTimeStamp(int v);
    void setInfoType(int v);
    void setAllQuery(bool v);
    void setDrawQuery(bool v);
    void setInfoQuery(bool v);
    void setWarningQuery(bool v);
    void setDebugQuery(bool v);
    void setDetailLevel(int v);
    void setQueryState(int v);
    void setQueryProgress(double v);
    void setLogSelectIndex(int v);
    void setAutoSync(bool v);

    Q_INVOKABLE void showLog();
    Q_INVOKABLE void sync();

public slots:
    void insertDrawInfo(QString str);
    void startSync();

signals:
    void currentTimeStampChanged();
    void selectTimeStampChanged();
    void infoTypeChanged();
    void allQueryChanged();
    void drawQueryChanged();
    void infoQueryChanged();
    void warningQueryChanged();
    void debugQueryChanged();
    void detailLevelChanged();
    void queryStateChanged();
    void queryProgressChanged();
    void logSelectIndexChanged();
    void autoSyncChanged();
    void syncData();
    // Info and critical messages, delivered on the log object's thread (the
    // GUI thread); the application forwards them to the drawing view's
    // message panes.
    void notifyMessage(QString message);
    void notifyQmlWarning(QString message);

private:
    friend class AutoSyncThread;
    friend void logMessageHandler(QtMsgType, const QMessageLogContext &, const QString &);

    struct Row
    {
        int timeStamp;
        int infoType;
        qint64 msecs; // time of handling, ms since 1970 UTC; the text is made by the writer
        int level;
        QString category;
        QString message;
    };
    struct ThreadQueue;
    using Batch = std::vector<Row>;

    KLogRecord();
    void handleMessage(QtMsgType type, const QMessageLogContext &context, const QString &message);
    void deliver(QtMsgType type, const QString &message, bool typeChanged);
    ThreadQueue *queueOfThisThread();
    bool reserve(ThreadQueue &queue, qint64 characters);
    void reclaimShare(ThreadQueue &queue);
    std::vector<std::shared_ptr<ThreadQueue>> allQueues() const;
    bool queueMessage(QtMsgType type, const QMessageLogContext &context, const QString &message);
    quint64 drainQueues(Batch &batch);
    void writerLoop();
    void writeBatch(Batch &batch, quint64 dropped);
    bool storeBatch(const Batch &batch, std::vector<const Row *> &failed, bool *damaged);
    QString restartDamagedStore(bool *started);
    Row noticeRow(const QString &message) const;
    bool requestFlush(int timeoutMs);
    void flushBeforeAbort();
    bool runRowQuery(const QString &where, const QVariantList &values);
    QSqlDatabase queryDatabase();
    bool queryAllowed();
    bool filteredQuery();
    void closeLogWindows();

    // Every thread that logs queues its rows in a queue of its own (guarded
    // by the queue's lock, which only that thread and the writer take), so
    // threads logging at once never wait for each other. The writer drains
    // them all and writes the rows in the order of their times; the rows of
    // one thread keep the order they were logged in.
    mutable QMutex m_registryLock;
    std::vector<std::shared_ptr<ThreadQueue>> m_queues;  // guarded by m_registryLock
    std::shared_ptr<ThreadQueue> m_lateQueue;             // threads whose own queue is gone
    quint64 m_droppedGone = 0;   // dropped by queues since removed (guarded by m_registryLock)
    quint64 m_droppedBefore = 0; // dropped before this run (guarded by m_registryLock)
    // The bound of all queues together, in rows and in message characters.
    // Threads take their share from these pools a few rows at a time and the
    // writer gives back what it drains, so the pools only see a thread now
    // and then; what a thread holds unused is at most one share.
    std::atomic<qint64> m_rowPool{100000};
    std::atomic<qint64> m_charPool{32 * 1024 * 1024};
    std::atomic<qint64> m_rowShare{256};
    std::atomic<qint64> m_charShare{64 * 1024};
    std::atomic<int> m_announcedRows{0};   // rows the queues have announced to the writer
    std::atomic<bool> m_limitReached{false};
    std::atomic<bool> m_fullNoted{false};  // the queue-full note is on standard error

    // Guarded by m_lock: the writer's hand-shake.
    mutable QMutex m_lock;
    QWaitCondition m_wake;     // writer waits here
    QWaitCondition m_served;   // flush requesters wait here
    int m_boundRows = 100000;
    qint64 m_boundChars = 32 * 1024 * 1024;
    bool m_stopWriter = false;
    bool m_writerStarted = false;
    bool m_writerOpened = false;
    QString m_damagedMovedTo; // where a damaged log file was moved at opening
    quint64 m_flushTickets = 0;
    quint64 m_flushServed = 0;
    FlushStats m_stats;

    std::atomic<bool> m_open{false};
    std::atomic<int> m_currentTimeStamp{0};
    std::atomic<int> m_infoType{0};
    std::atomic<int> m_flushInterval{2000};
    std::atomic<bool> m_autoSync{false};
    std::atomic<bool> m_storeFailed{false};          // nothing can be stored: messages go to stderr
    std::atomic<bool> m_writeFailureReported{false}; // a failed write has been reported
    std::atomic<quint64> m_unstored{0}; // besides the queues' own counts
    std::atomic<bool> m_queryReopen{false}; // the writer started a new file: queries reopen it
    const int m_pendingLimit = 1000;

    AutoSyncThread *m_syncThread = nullptr;
    QString m_dbPath;
    QString m_queryConnection;
    QThread *m_queryThread = nullptr;
    QMutex m_queryLock;
    QList<QPointer<QWidget>> m_logWindows;

    QStringList m_queryLabels;
    int m_selectTimeStamp = 0;
    bool m_allQuery = true;
    bool m_drawQuery = true;
    bool m_infoQuery = true;
    bool m_warningQuery = true;
    bool m_debugQuery = true;
    int m_detailLevel = 0;
    int m_queryState = 0;
    double m_queryProgress = 0;
    int m_logSelectIndex = 0;
};
