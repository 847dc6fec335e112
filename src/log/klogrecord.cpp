#include "klogrecord.h"

#include "kloginformationmodel.h"
#include "klogservices.h"
#include "kstatictables.h"
#include <vector>

#include <QApplication>
#include <QDateTime>
#include <QDebug>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QMetaMethod>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QUuid>

#include <cstdio>
#include <memory>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unordered_map>
#include <limits>
#include <QCoreApplication>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The handler's thread-local state is read on every message; the log is
// linked into programs only, never loaded later, so the fast model fits.
#if defined(__GNUC__)
#define VX_THREAD_FAST __attribute__((tls_model("initial-exec")))
#else
#define VX_THREAD_FAST
#endif

namespace {

const char *const kWriterConnection = "VxLogRecord";
const char *const kQueryConnection = "VxLogRecord.query";
const char *const kInsertStatement =
    "insert into VarnexLog (timeStamp, infoType, dateTime, level, category, message) values (?, ?, ?, ?, ?, ?)";
const int kFlushWaitMs = 10000;
const int kAbortFlushWaitMs = 5000;
// A queue tells the writer about its rows in steps of this many.
const int kAnnounceStep = 64;
// The writer's batch keeps its room up to this many rows between passes.
const size_t kKeptCapacity = 16384;

// A row that cannot be stored, on standard error (defined with the writer).
void echoRow(const QString &dateTime, int infoType, const QString &message);

// The object the installed handler feeds; cleared when the log object goes.
std::atomic<KLogRecord *> s_handlerTarget{nullptr};

// Non-zero while the display signals are being delivered on this thread.
thread_local int t_forwardDepth VX_THREAD_FAST = 0;

// Set on the writer thread while it writes a batch.
thread_local bool t_inFlush = false;
thread_local QSqlDatabase *t_writerDb = nullptr;
thread_local QSqlQuery *t_writerInsert = nullptr;

// Local time of ms (since 1970 UTC) as "yyyy-MM-dd  hh:mm:ss.zzz". The date
// and time of day are worked out once per second per thread (a local-time
// conversion reads the zone file, far too slow for every message); within
// the second only the milliseconds change. The handler notes only the
// number: the writer makes the text.
QString timeText(qint64 ms)
{
    struct SecondCache
    {
        qint64 second = std::numeric_limits<qint64>::min();
        char prefix[32] = {};
        int length = 0;
    };
    thread_local SecondCache cache;

    qint64 second = ms / 1000;
    int milli = int(ms % 1000);
    if (milli < 0) {
        milli += 1000;
        --second;
    }
    if (second != cache.second) {
        const QDateTime local = QDateTime::fromSecsSinceEpoch(second, Qt::LocalTime);
        const QDate d = local.date();
        const QTime t = local.time();
        cache.length = std::snprintf(cache.prefix, sizeof cache.prefix, "%04d-%02d-%02d  %02d:%02d:%02d", d.year(),
                                     d.month(), d.day(), t.hour(), t.minute(), t.second());
        cache.second = second;
    }
    char buf[40];
    std::memcpy(buf, cache.prefix, size_t(cache.length));
    buf[cache.length] = '.';
    buf[cache.length + 1] = char('0' + milli / 100);
    buf[cache.length + 2] = char('0' + milli / 10 % 10);
    buf[cache.length + 3] = char('0' + milli % 10);
    return QString::fromLatin1(buf, cache.length + 4);
}

// True when the message names a QML resource ("qrc:/"): the engine's own
// messages about the interface files, which are not stored. Looked for
// eight characters at a time: every message of every thread passes here.
bool namesResource(const QString &message)
{
    const ushort *p = reinterpret_cast<const ushort *>(message.constData());
    const int n = message.size();
    auto at = [p, n](int i) {
        return i + 5 <= n && p[i + 1] == 'r' && p[i + 2] == 'c' && p[i + 3] == ':' && p[i + 4] == '/';
    };
    int i = 0;
#if defined(__SSE2__)
    const __m128i q = _mm_set1_epi16(short('q'));
    for (; i + 8 <= n - 4; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(v, q)));
        while (mask) {
            const int k = __builtin_ctz(mask) / 2;
            if (at(i + k))
                return true;
            mask &= ~(3u << (2 * k));
        }
    }
#endif
    for (; i + 5 <= n; ++i) {
        if (p[i] == 'q' && at(i))
            return true;
    }
    return false;
}

// The category's name as a string that lives as long as the process: the
// queued rows point to it, so an emitting thread never touches a string the
// writer also holds. Each thread keeps the last category it saw: most
// messages of a thread come from one category.
const QString *categoryText(const char *category)
{
    struct Last
    {
        char name[56];
        const QString *text;
    };
    static thread_local Last last VX_THREAD_FAST = {{0}, nullptr};
    if (!category) {
        static const QString *none = new QString;
        return none;
    }
    if (last.text && std::strcmp(last.name, category) == 0)
        return last.text;
    static QBasicMutex lock;
    // Never destroyed: rows may still be written while statics go away.
    static auto *names = new std::unordered_map<std::string, const QString *>;
    const QString *text;
    {
        QMutexLocker locker(&lock);
        const QString *&known = (*names)[category];
        if (!known)
            known = new QString(QString::fromLatin1(category));
        text = known;
    }
    const size_t length = std::strlen(category);
    if (length < sizeof last.name) {
        std::memcpy(last.name, category, length + 1);
        last.text = text;
    } else {
        last.text = nullptr; // too long to keep: looked up every time
    }
    return text;
}

int infoTypeOf(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return KLogRecord::Draw;
    case QtInfoMsg:
        return KLogRecord::Info;
    case QtWarningMsg:
        return KLogRecord::Warning;
    case QtCriticalMsg:
    case QtFatalMsg:
        return KLogRecord::Abnormal;
    }
    return KLogRecord::Abnormal;
}

void closeAtExit()
{
    if (KLogRecord *log = s_handlerTarget.load())
        log->close();
}

} // namespace

// ---------------------------------------------------------------------------

namespace {
// A row as its thread queues it: the message's characters are copied into
// the queue's blocks, so the message string itself stays with its thread.
struct QueuedRow
{
    qint64 msecs;            // time of handling, ms since 1970 UTC
    const QString *category; // lives as long as the process
    const ushort *text;      // in the row's block, or on the heap when longer than a block holds
    int textLength;
    int timeStamp;
    int infoType;
    int level;
    bool ownText;            // text is the row's own allocation
};

// Queued rows and their texts, in one piece of memory. A queue is a chain
// of blocks; the writer takes the whole chain and gives the blocks back
// to the pool once it has made its rows.
struct RowBlock
{
    static constexpr int kRows = 128;
    static constexpr int kChars = 8192;
    RowBlock *next = nullptr;
    int rowCount = 0;
    int charCount = 0;
    QueuedRow rows[kRows];
    ushort chars[kChars];
};

// Blocks the writer gave back, for the threads to take again: a thread that
// logs steadily writes into memory that is already there.
class BlockPool
{
public:
    RowBlock *take()
    {
        RowBlock *b = nullptr;
        {
            QMutexLocker locker(&m_lock);
            if (!m_free.empty()) {
                b = m_free.back();
                m_free.pop_back();
            }
        }
        if (!b)
            return new RowBlock;
        b->next = nullptr;
        b->rowCount = 0;
        b->charCount = 0;
        return b;
    }
    void give(RowBlock *b)
    {
        for (int i = 0; i < b->rowCount; ++i) {
            if (b->rows[i].ownText)
                delete[] b->rows[i].text;
        }
        {
            QMutexLocker locker(&m_lock);
            if (m_free.size() < kKept) {
                m_free.push_back(b);
                return;
            }
        }
        delete b;
    }

private:
    static constexpr size_t kKept = 512; // about 11 MB
    QBasicMutex m_lock;
    std::vector<RowBlock *> m_free;
};

BlockPool &blockPool()
{
    static BlockPool *pool = new BlockPool; // never destroyed: threads may log while statics go
    return *pool;
}
} // namespace

// The rows one thread has logged and the writer has not taken yet.
struct KLogRecord::ThreadQueue
{
    QMutex lock;              // taken by the thread itself and by the writer
    RowBlock *head = nullptr; // the chain of blocks, rows in the order logged
    RowBlock *tail = nullptr;
    int rowCount = 0;         // rows in the chain
    qint64 chars = 0;         // message characters in the chain
    int announced = 0;        // rows counted in m_announcedRows
    // Share taken from the pools and not used yet. Used by the queue's
    // thread; the writer takes back what is left at every pass, so a thread
    // that stopped logging holds nothing for long.
    std::atomic<qint64> rowCredits{0};
    std::atomic<qint64> charCredits{0};
    // Dropped at the bound, ever; written by the queue's thread alone (or
    // under the lock for the shared queue), read by the writer.
    std::atomic<quint64> dropped{0};
    quint64 droppedNoted = 0; // the writer's: the part already said in the log
    bool closed = false;      // the thread has ended
    RowBlock *drained = nullptr; // the writer's: the chain taken at the last drain
};

void AutoSyncThread::run()
{
    KLogRecord::instance()->writerLoop();
}

void logMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    KLogRecord *log = s_handlerTarget.load();
    if (!log || !log->m_open.load())
        return;
    log->handleMessage(type, context, message);
}

// ---------------------------------------------------------------------------

KLogRecord *KLogRecord::instance()
{
    static KLogRecord record;
    return &record;
}

KLogRecord::KLogRecord()
{
    // The QML-warning file is emptied at every start; nothing writes to it.
    VxStatic::qmlWarningFile.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // The display signals are delivered through the GUI thread's event loop.
    if (QCoreApplication::instance() && thread() != QCoreApplication::instance()->thread())
        moveToThread(QCoreApplication::instance()->thread());
    m_lateQueue = std::make_shared<ThreadQueue>();
    s_handlerTarget.store(this);
}

KLogRecord::~KLogRecord()
{
    close();
    s_handlerTarget.store(nullptr);
    VxStatic::qmlWarningFile.close();
}

QString KLogRecord::createStatement()
{
    return QStringLiteral("create table VarnexLog ( timeStamp unsigned int, infoType varchar(25), dateTime "
                          "varchar(25), level int, category varchar(12), message varchar(100) )");
}

QString KLogRecord::databaseName()
{
    return QStringLiteral("VxLogRecord.db");
}

QString KLogRecord::labelOf(int infoType)
{
    switch (infoType) {
    case Draw:
        return QStringLiteral("绘图");
    case Info:
        return QStringLiteral("信息");
    case Warning:
        return QStringLiteral("报警");
    default:
        return QStringLiteral("异常");
    }
}

int KLogRecord::typeOfLabel(const QString &label)
{
    if (label == QStringLiteral("绘图"))
        return Draw;
    if (label == QStringLiteral("信息"))
        return Info;
    if (label == QStringLiteral("报警"))
        return Warning;
    return Abnormal;
}

// ---------------------------------------------------------------------------
// Opening and closing

void KLogRecord::open()
{
    if (m_open.exchange(true))
        return;

    m_dbPath = QDir::current().absoluteFilePath(databaseName());
    {
        QMutexLocker lock(&m_lock);
        m_stopWriter = false;
        m_writerStarted = false;
        m_writerOpened = false;
        m_flushServed = m_flushTickets;
    }
    m_limitReached.store(false);
    m_syncThread = new AutoSyncThread;
    m_syncThread->setObjectName(QStringLiteral("VxLogWriter"));
    m_syncThread->start();
    bool opened;
    {
        QMutexLocker lock(&m_lock);
        while (!m_writerStarted)
            m_served.wait(&m_lock);
        opened = m_writerOpened;
    }

    // Queries read through a connection of their own, on this thread.
    m_queryConnection = QString::fromLatin1(kQueryConnection);
    m_queryThread = QThread::currentThread();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_queryConnection);
        db.setDatabaseName(m_dbPath);
        if (opened)
            db.open();
    }

    QString movedTo;
    {
        QMutexLocker lock(&m_lock);
        movedTo = m_damagedMovedTo;
    }
    // Nothing can be stored: every message goes to standard error instead.
    m_storeFailed.store(!opened);
    m_writeFailureReported.store(false);
    m_unstored.store(0);
    {
        QMutexLocker registry(&m_registryLock);
        quint64 dropped = m_droppedGone + m_lateQueue->dropped.load();
        for (const std::shared_ptr<ThreadQueue> &q : m_queues)
            dropped += q->dropped.load();
        m_droppedBefore = dropped;
    }
    if (!opened) {
        std::fprintf(stderr, "[log] %s cannot be opened for writing; messages go to standard error\n",
                     qPrintable(QDir::toNativeSeparators(m_dbPath)));
        std::fflush(stderr);
    }
    if (!opened || !movedTo.isEmpty())
        VxLogServices::warningBox(QString(), QCoreApplication::translate("KLogRecord", "日志数据库打开失败."));

    qInstallMessageHandler(logMessageHandler);
    if (!movedTo.isEmpty())
        qWarning().noquote() << QStringLiteral("日志数据库已损坏，已移到") << QDir::toNativeSeparators(movedTo)
                             << QStringLiteral("并新建");

    static bool exitHooks = false;
    if (!exitHooks) {
        exitHooks = true;
        // Whatever way the process ends normally, pending rows are written.
        qAddPostRoutine(closeAtExit);
        std::atexit(closeAtExit);
    }
}

void KLogRecord::close()
{
    if (!m_open.load())
        return;
    closeLogWindows();
    {
        QMutexLocker lock(&m_lock);
        m_open.store(false);
        m_stopWriter = true;
        m_wake.wakeAll();
    }
    if (m_syncThread) {
        m_syncThread->wait();
        delete m_syncThread;
        m_syncThread = nullptr;
    }
    if (!m_queryConnection.isEmpty()) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_queryConnection, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_queryConnection);
        m_queryConnection.clear();
    }
    m_queryThread = nullptr;
}

void KLogRecord::closeLogWindows()
{
    for (const QPointer<QWidget> &w : qAsConst(m_logWindows)) {
        if (w)
            delete w.data();
    }
    m_logWindows.clear();
}

// ---------------------------------------------------------------------------
// The handler

KLogRecord::ThreadQueue *KLogRecord::queueOfThisThread()
{
    // Trivially destructible, so still readable while and after the
    // thread's other thread-local objects are destroyed.
    struct State
    {
        ThreadQueue *queue;
        bool gone;
    };
    static thread_local State state VX_THREAD_FAST = {nullptr, false};
    if (state.queue)
        return state.queue;
    if (state.gone)
        return m_lateQueue.get(); // logging from the thread's own clean-up

    // Ends with the thread: the queue is marked closed (the writer stores
    // what it still holds, then forgets it) and its unused share goes back.
    struct Owner
    {
        std::shared_ptr<ThreadQueue> queue;
        ~Owner()
        {
            state.queue = nullptr;
            state.gone = true;
            if (!queue)
                return;
            QMutexLocker lock(&queue->lock);
            queue->closed = true;
            if (KLogRecord *log = s_handlerTarget.load())
                log->reclaimShare(*queue);
        }
    };
    static thread_local Owner owner;
    auto queue = std::make_shared<ThreadQueue>();
    {
        QMutexLocker registry(&m_registryLock);
        m_queues.push_back(queue);
    }
    owner.queue = queue;
    state.queue = queue.get();
    return state.queue;
}

// Takes one row and the message's characters from the thread's share,
// refilling the share from the pools when it runs out. False when the
// bound leaves no room (nothing is taken then).
bool KLogRecord::reserve(ThreadQueue &q, qint64 characters)
{
    // Under the queue's lock: takes `need` from the thread's share,
    // refilling the share from the pool first when it holds less.
    auto acquire = [](std::atomic<qint64> &held, std::atomic<qint64> &pool, qint64 need, qint64 share) {
        const qint64 have = held.load(std::memory_order_relaxed);
        if (have >= need) {
            held.store(have - need, std::memory_order_relaxed);
            return true;
        }
        qint64 left = pool.load(std::memory_order_relaxed);
        qint64 want;
        do {
            if (left < need - have)
                return false;
            want = std::min(left, std::max(need - have, share));
        } while (!pool.compare_exchange_weak(left, left - want));
        held.store(have + want - need, std::memory_order_relaxed);
        return true;
    };
    if (!acquire(q.rowCredits, m_rowPool, 1, m_rowShare.load(std::memory_order_relaxed)))
        return false;
    if (!acquire(q.charCredits, m_charPool, characters, m_charShare.load(std::memory_order_relaxed))) {
        q.rowCredits.store(q.rowCredits.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        return false;
    }
    return true;
}

// Under the queue's lock.
void KLogRecord::reclaimShare(ThreadQueue &q)
{
    const qint64 rows = q.rowCredits.load(std::memory_order_relaxed);
    const qint64 chars = q.charCredits.load(std::memory_order_relaxed);
    if (rows)
        m_rowPool.fetch_add(rows);
    if (chars)
        m_charPool.fetch_add(chars);
    q.rowCredits.store(0, std::memory_order_relaxed);
    q.charCredits.store(0, std::memory_order_relaxed);
}

std::vector<std::shared_ptr<KLogRecord::ThreadQueue>> KLogRecord::allQueues() const
{
    std::vector<std::shared_ptr<ThreadQueue>> queues;
    {
        QMutexLocker registry(&m_registryLock);
        queues = m_queues;
    }
    // Last: its rows come from threads whose own queue is gone, so on equal
    // times they follow the rows of those queues.
    queues.push_back(m_lateQueue);
    return queues;
}

// Queues the message's row in the thread's queue; false when the log was
// closed meanwhile. A thread's own queue is locked only to add the row (the
// writer takes the same lock to drain it); its share and its drop count are
// its own. The queue of threads whose own queue is gone is shared and is
// locked throughout.
bool KLogRecord::queueMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (m_storeFailed.load(std::memory_order_relaxed)) {
        echoRow(timeText(QDateTime::currentMSecsSinceEpoch()), infoTypeOf(type), message);
        ++m_unstored;
        return true;
    }
    ThreadQueue &q = *queueOfThisThread();
    const bool shared = &q == m_lateQueue.get();
    const int length = message.size();
    // The writer does not keep up (or one message alone is beyond the
    // bound): the row is counted, and the log says how many went missing
    // once it stores again. Where plainly nothing fits, without the lock.
    auto drop = [&] {
        if (shared)
            q.dropped.fetch_add(1);
        else
            q.dropped.store(q.dropped.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        if (!m_fullNoted.load(std::memory_order_relaxed) && !m_fullNoted.exchange(true)) {
            std::fprintf(stderr, "[log] the pending queue is full; messages are not stored\n");
            std::fflush(stderr);
        }
    };
    if (q.rowCredits.load(std::memory_order_relaxed) + m_rowPool.load(std::memory_order_relaxed) < 1
        || q.charCredits.load(std::memory_order_relaxed) + m_charPool.load(std::memory_order_relaxed) < length) {
        drop();
        return true;
    }
    // What may fail or wait on other locks comes before the queue's lock: a
    // failed allocation must not leave the queue locked, and the category
    // table has a lock of its own.
    const QString *category = categoryText(context.category);
    const bool ownText = length > RowBlock::kChars;
    std::unique_ptr<ushort[]> ownedText(ownText ? new ushort[size_t(length)] : nullptr);
    QMutexLocker queueLock(&q.lock);
    if (!m_open.load())
        return false;
    if (!reserve(q, length)) {
        queueLock.unlock();
        drop();
        return true;
    }
    RowBlock *block = q.tail;
    if (!block || block->rowCount == RowBlock::kRows || (!ownText && block->charCount + length > RowBlock::kChars)) {
        block = blockPool().take();
        if (q.tail)
            q.tail->next = block;
        else
            q.head = block;
        q.tail = block;
    }
    QueuedRow &row = block->rows[block->rowCount++];
    row.msecs = QDateTime::currentMSecsSinceEpoch();
    row.category = category;
    row.textLength = length;
    row.timeStamp = m_currentTimeStamp.load(std::memory_order_relaxed);
    row.infoType = infoTypeOf(type);
    row.level = int(type);
    row.ownText = ownText;
    ushort *text = ownText ? ownedText.release() : block->chars + block->charCount;
    if (!ownText)
        block->charCount += length;
    std::memcpy(text, message.constData(), size_t(length) * sizeof(ushort));
    row.text = text;
    q.chars += length;
    ++q.rowCount;
    // The writer is told about the rows a few at a time, and woken when
    // more rows than the pending-insert limit wait.
    bool wakeWriter = false;
    const int size = q.rowCount;
    if (size - q.announced >= kAnnounceStep || (size > m_pendingLimit && !m_limitReached.load())) {
        const int added = size - q.announced;
        q.announced = size;
        const int total = m_announcedRows.fetch_add(added) + added;
        wakeWriter = total > m_pendingLimit && !m_limitReached.load() && !m_limitReached.exchange(true);
    }
    queueLock.unlock();
    if (wakeWriter) {
        QMutexLocker lock(&m_lock);
        m_wake.wakeOne();
    }
    return true;
}

void KLogRecord::handleMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const int newType = infoTypeOf(type);
    const bool store = !namesResource(message);
    const bool forward = t_forwardDepth == 0;

    // Written only when it changes: a write on every message would make the
    // threads fight over the line that holds it.
    bool typeChanged = false;
    if (m_infoType.load(std::memory_order_relaxed) != newType)
        typeChanged = m_infoType.exchange(newType) != newType;

    if (store && !queueMessage(type, context, message))
        return; // closed meanwhile

    if (type == QtFatalMsg) {
        const QByteArray text = message.toUtf8();
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
        flushBeforeAbort();
        return;
    }

    if (!forward)
        return;
    // The display signals are delivered from the log object's thread (the GUI
    // thread), never from inside the handler: a slot connected directly may
    // log again, and its message is then stored like any other (Qt would
    // print a message raised inside the handler to stderr instead).
    static const QMetaMethod messageSignal = QMetaMethod::fromSignal(&KLogRecord::notifyMessage);
    static const QMetaMethod warningSignal = QMetaMethod::fromSignal(&KLogRecord::notifyQmlWarning);
    static const QMetaMethod typeSignal = QMetaMethod::fromSignal(&KLogRecord::infoTypeChanged);
    const bool wantsMessage = type == QtInfoMsg && isSignalConnected(messageSignal);
    const bool wantsWarning = type == QtCriticalMsg && isSignalConnected(warningSignal);
    const bool wantsType = typeChanged && isSignalConnected(typeSignal);
    if (!(wantsMessage || wantsWarning || wantsType))
        return;
    QMetaObject::invokeMethod(
        this, [this, type, message, wantsType] { deliver(type, message, wantsType); }, Qt::QueuedConnection);
}

void KLogRecord::deliver(QtMsgType type, const QString &message, bool typeChanged)
{
    // Messages raised by the receivers are stored but not forwarded again, so
    // a receiver that logs what it receives cannot feed itself forever.
    ++t_forwardDepth;
    if (typeChanged)
        emit infoTypeChanged();
    if (type == QtInfoMsg)
        emit notifyMessage(message);
    else if (type == QtCriticalMsg)
        emit notifyQmlWarning(message);
    --t_forwardDepth;
}

// ---------------------------------------------------------------------------
// The writer

namespace {

enum class StoreCheck { Ready, Damaged, Failed };

// SQLite's own verdict that the file is damaged (SQLITE_CORRUPT) or is no
// database (SQLITE_NOTADB). Everything else (a full disk, no right to write,
// an I/O error, a lock) says the file cannot be written now, not that it is
// damaged: such a log is never moved aside.
bool isDamage(const QSqlError &error)
{
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric);
    if (numeric && code != 0)
        return (code & 0xff) == 11 || (code & 0xff) == 26;
    const QString text = error.databaseText();
    return text.contains(QLatin1String("malformed")) || text.contains(QLatin1String("not a database"));
}

// Opens the log database and makes sure rows can be stored in it: the file
// reads as a database, the table exists or can be created, the insert
// prepares and a trial transaction that writes commits. SQLite opens files
// lazily, so an open alone proves none of this.
StoreCheck prepareStore(QSqlDatabase &db, QSqlQuery &insert, const QString &path)
{
    if (!db.open())
        return StoreCheck::Failed;
    {
        QSqlQuery read(db);
        if (!read.exec(QStringLiteral("select count(*) from sqlite_master")) || !read.next())
            return QFileInfo(path).isFile() && isDamage(read.lastError()) ? StoreCheck::Damaged : StoreCheck::Failed;
    }
    QSqlQuery pragma(db);
    // Readers (the log dialog) never block the writer and the other way round.
    pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    pragma.finish();
    QSqlQuery create(db);
    create.exec(KLogRecord::createStatement()); // fails harmlessly when the table exists
    create.finish();
    QSqlQuery table(db);
    if (!table.exec(QStringLiteral("select count(*) from sqlite_master where type = 'table' and name = 'VarnexLog'"))
        || !table.next() || table.value(0).toInt() < 1)
        return StoreCheck::Failed;
    table.finish();
    insert = QSqlQuery(db);
    if (!insert.prepare(QString::fromLatin1(kInsertStatement)))
        return StoreCheck::Failed;
    if (!db.transaction())
        return StoreCheck::Failed;
    QSqlQuery trial(db);
    const bool wrote = trial.exec(QStringLiteral("create table VxLogTrial (x int)"))
                       && trial.exec(QStringLiteral("drop table VxLogTrial"));
    trial.finish();
    const bool damaged = !wrote && isDamage(trial.lastError());
    if (!wrote || !db.commit()) {
        const bool commitDamaged = wrote && isDamage(db.lastError());
        db.rollback();
        return damaged || commitDamaged ? StoreCheck::Damaged : StoreCheck::Failed;
    }
    return StoreCheck::Ready;
}

// Moves a damaged log file (and its journal files) aside under a dated name;
// returns the new name, or empty when it could not be moved.
QString moveDamagedAside(const QString &path)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString aside = path + QStringLiteral(".bad-") + stamp;
    for (int n = 1; QFileInfo::exists(aside); ++n)
        aside = path + QStringLiteral(".bad-") + stamp + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(path, aside))
        return QString();
    for (const char *suffix : {"-wal", "-shm", "-journal"}) {
        const QString companion = path + QLatin1String(suffix);
        if (QFileInfo::exists(companion) && !QFile::rename(companion, aside + QLatin1String(suffix)))
            QFile::remove(companion);
    }
    return aside;
}

// A row that cannot be stored, on standard error, so that it is not lost.
void echoRow(const QString &dateTime, int infoType, const QString &message)
{
    const QByteArray text = QStringLiteral("[log] %1 %2 %3\n")
                                .arg(dateTime, KLogRecord::labelOf(infoType), message)
                                .toLocal8Bit();
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    std::fflush(stderr);
}

} // namespace

void KLogRecord::writerLoop()
{
    const QString connection = QString::fromLatin1(kWriterConnection);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(m_dbPath);
        // Every query of this thread is bound to this thread's connection: a
        // query made without one looks up Qt's default connection, which
        // belongs to another thread (the settings database of the GUI thread).
        QSqlQuery insert(db);
        StoreCheck check = prepareStore(db, insert, m_dbPath);
        QString aside;
        if (check == StoreCheck::Damaged) {
            insert = QSqlQuery(db);
            db.close();
            aside = moveDamagedAside(m_dbPath);
            check = aside.isEmpty() ? StoreCheck::Failed : prepareStore(db, insert, m_dbPath);
        }
        const bool ok = check == StoreCheck::Ready;
        t_writerDb = &db;
        t_writerInsert = &insert;

        QMutexLocker lock(&m_lock);
        m_writerOpened = ok;
        m_damagedMovedTo = aside;
        m_writerStarted = true;
        m_served.wakeAll();

        Batch batch;
        for (;;) {
            bool timed = false;
            auto due = [this] { return m_stopWriter || m_limitReached.load() || m_flushTickets != m_flushServed; };
            if (!due()) {
                const int interval = m_flushInterval.load();
                const bool woke = interval > 0 ? m_wake.wait(&m_lock, ulong(interval)) : m_wake.wait(&m_lock);
                if (woke && !due())
                    continue; // interval changed or a spurious wake: wait again
                timed = !woke;
            }
            m_limitReached.store(false);
            const quint64 ticket = m_flushTickets;
            const bool stop = m_stopWriter;
            lock.unlock();

            // Every row logged before this point is in a queue: a thread
            // checks that the log is open under its queue's lock, and the
            // drain takes that lock after the request (or the close) came.
            const quint64 dropped = drainQueues(batch);
            writeBatch(batch, dropped);
            if (batch.capacity() > kKeptCapacity)
                Batch().swap(batch);
            if (timed && m_autoSync.load())
                emit syncData();

            lock.relock();
            m_flushServed = ticket;
            m_served.wakeAll();
            if (stop)
                break;
        }
        m_writerStarted = false;
        lock.unlock();

        t_writerDb = nullptr;
        t_writerInsert = nullptr;
        insert.finish();
        insert.clear();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

KLogRecord::Row KLogRecord::noticeRow(const QString &message) const
{
    Row row;
    row.timeStamp = m_currentTimeStamp.load();
    row.infoType = Warning;
    row.msecs = QDateTime::currentMSecsSinceEpoch();
    row.level = int(QtWarningMsg);
    row.category = QStringLiteral("default");
    row.message = message;
    return row;
}

// One transaction for the batch; the rows whose insert failed are listed.
// False when nothing was committed. *damaged tells that SQLite found the file
// damaged on the way.
bool KLogRecord::storeBatch(const Batch &batch, std::vector<const Row *> &failed, bool *damaged)
{
    QSqlDatabase &db = *t_writerDb;
    QSqlQuery &insert = *t_writerInsert;
    failed.clear();
    *damaged = false;
    if (!db.isOpen() || !db.transaction())
        return false;
    for (const Row &row : batch) {
        insert.bindValue(0, row.timeStamp);
        insert.bindValue(1, labelOf(row.infoType));
        insert.bindValue(2, timeText(row.msecs));
        insert.bindValue(3, row.level);
        insert.bindValue(4, row.category);
        insert.bindValue(5, row.message);
        if (!insert.exec()) {
            failed.push_back(&row);
            if (isDamage(insert.lastError())) {
                *damaged = true;
                break;
            }
        }
    }
    if (*damaged) {
        db.rollback();
        return false;
    }
    if (db.commit())
        return true;
    *damaged = isDamage(db.lastError());
    db.rollback();
    return false;
}

// The file turned out damaged while writing (a page the open check does not
// read): it is moved aside and a new log is started in its place. Returns
// where the old file went (empty when it could not be moved); *started tells
// whether the new log takes rows.
QString KLogRecord::restartDamagedStore(bool *started)
{
    QSqlDatabase &db = *t_writerDb;
    QSqlQuery &insert = *t_writerInsert;
    *started = false;
    insert = QSqlQuery(db);
    db.close();
    const QString aside = moveDamagedAside(m_dbPath);
    if (!aside.isEmpty())
        *started = prepareStore(db, insert, m_dbPath) == StoreCheck::Ready;
    return aside;
}

quint64 KLogRecord::drainQueues(Batch &batch)
{
    const std::vector<std::shared_ptr<ThreadQueue>> queues = allQueues();
    quint64 dropped = 0;
    std::vector<ThreadQueue *> taken;
    bool anyClosed = false;
    for (const std::shared_ptr<ThreadQueue> &q : queues) {
        qint64 chars;
        int rows;
        {
            QMutexLocker lock(&q->lock);
            q->drained = q->head;
            q->head = q->tail = nullptr;
            rows = q->rowCount;
            chars = q->chars;
            q->rowCount = 0;
            q->chars = 0;
            m_announcedRows.fetch_sub(q->announced);
            q->announced = 0;
            const quint64 all = q->dropped.load();
            dropped += all - q->droppedNoted;
            q->droppedNoted = all;
            anyClosed = anyClosed || q->closed;
            reclaimShare(*q);
        }
        if (q->drained) {
            m_rowPool.fetch_add(rows);
            m_charPool.fetch_add(chars);
            taken.push_back(q.get());
        }
    }
    if (dropped > 0)
        m_fullNoted.store(false);

    auto add = [&batch](const QueuedRow &r) {
        Row row;
        row.timeStamp = r.timeStamp;
        row.infoType = r.infoType;
        row.msecs = r.msecs;
        row.level = r.level;
        row.category = *r.category;
        row.message = QString(reinterpret_cast<const QChar *>(r.text), r.textLength);
        batch.push_back(std::move(row));
    };
    // The rows of all threads by their times; those of one thread keep
    // their order whatever their times say.
    struct Cursor
    {
        RowBlock *block;
        int index;
        const QueuedRow *row() const { return block ? &block->rows[index] : nullptr; }
        void advance()
        {
            if (++index == block->rowCount) {
                block = block->next;
                index = 0;
            }
        }
    };
    std::vector<Cursor> cursors;
    for (ThreadQueue *q : taken)
        cursors.push_back({q->drained, 0});
    for (;;) {
        Cursor *best = nullptr;
        for (Cursor &c : cursors) {
            if (c.block && (!best || c.row()->msecs < best->row()->msecs))
                best = &c;
        }
        if (!best)
            break;
        add(*best->row());
        best->advance();
    }
    for (ThreadQueue *q : taken) {
        for (RowBlock *b = q->drained; b;) {
            RowBlock *next = b->next;
            blockPool().give(b);
            b = next;
        }
        q->drained = nullptr;
    }

    // Queues of ended threads go once they are empty.
    if (anyClosed) {
        QMutexLocker registry(&m_registryLock);
        for (auto it = m_queues.begin(); it != m_queues.end();) {
            ThreadQueue &q = **it;
            QMutexLocker lock(&q.lock);
            if (q.closed && q.rowCount == 0) {
                m_droppedGone += q.dropped.load();
                lock.unlock();
                it = m_queues.erase(it);
            } else {
                ++it;
            }
        }
    }
    return dropped;
}

void KLogRecord::writeBatch(Batch &batch, quint64 dropped)
{
    if (dropped > 0)
        batch.push_back(noticeRow(QStringLiteral("日志队列已满，%1 条日志未能保存").arg(dropped)));
    if (batch.empty() || !t_writerDb || !t_writerInsert)
        return;
    QSqlDatabase &db = *t_writerDb;
    QSqlQuery &insert = *t_writerInsert;
    t_inFlush = true;
    std::vector<const Row *> failed;
    bool damaged = false;
    bool committed = storeBatch(batch, failed, &damaged);
    QString movedTo;
    if (damaged) {
        bool started = false;
        movedTo = restartDamagedStore(&started);
        if (!movedTo.isEmpty()) {
            const QString where = QDir::toNativeSeparators(movedTo);
            const QString text = started ? QStringLiteral("日志数据库已损坏，已移到 %1 并新建").arg(where)
                                         : QStringLiteral("日志数据库已损坏，已移到 %1").arg(where);
            QMetaObject::invokeMethod(
                this, [text] { VxLogServices::warningBox(QString(), text + QStringLiteral("。")); },
                Qt::QueuedConnection);
            batch.push_back(noticeRow(text));
            if (started)
                m_queryReopen.store(true);
        }
        // Written again, into the new log; without one the rows go to
        // standard error below.
        committed = started && storeBatch(batch, failed, &damaged);
    }
    t_inFlush = false;
    if (!committed || !failed.empty()) {
        // Not stored: on standard error instead, and the operator is told once.
        if (!committed) {
            failed.clear();
            for (const Row &row : batch)
                failed.push_back(&row);
        }
        for (const Row *row : failed)
            echoRow(timeText(row->msecs), row->infoType, row->message);
        m_unstored += quint64(failed.size());
        if (!m_writeFailureReported.exchange(true)) {
            const QString why = committed ? insert.lastError().text() : db.lastError().text();
            std::fprintf(stderr, "[log] %s cannot be written (%s); messages go to standard error\n",
                         qPrintable(QDir::toNativeSeparators(m_dbPath)), qPrintable(why));
            QMetaObject::invokeMethod(
                this, [] { VxLogServices::warningBox(QString(), QCoreApplication::translate("KLogRecord", "日志数据库写入失败，日志改为输出到标准错误。")); },
                Qt::QueuedConnection);
        }
    }
    if (committed) {
        QMutexLocker lock(&m_lock);
        ++m_stats.transactions;
        m_stats.rows += quint64(batch.size());
        m_stats.lastBatch = int(batch.size());
    }
    batch.clear();
}

bool KLogRecord::requestFlush(int timeoutMs)
{
    if (QThread::currentThread() == m_syncThread) {
        // Called on the writer itself (a slot connected directly to syncData,
        // a fatal message): write inline unless a batch is being written.
        if (t_inFlush)
            return false;
        Batch batch;
        const quint64 dropped = drainQueues(batch);
        writeBatch(batch, dropped);
        return true;
    }
    QMutexLocker lock(&m_lock);
    if (!m_writerStarted)
        return false;
    const quint64 ticket = ++m_flushTickets;
    m_wake.wakeOne();
    QDeadlineTimer deadline(timeoutMs);
    while (m_flushServed < ticket) {
        if (!m_writerStarted || !m_served.wait(&m_lock, deadline))
            return m_flushServed >= ticket;
    }
    return true;
}

void KLogRecord::flush()
{
    requestFlush(kFlushWaitMs);
}

void KLogRecord::flushBeforeAbort()
{
    requestFlush(kAbortFlushWaitMs);
}

int KLogRecord::pendingCount() const
{
    int n = 0;
    for (const std::shared_ptr<ThreadQueue> &q : allQueues()) {
        QMutexLocker lock(&q->lock);
        n += q->rowCount;
    }
    return n;
}

quint64 KLogRecord::unstoredCount() const
{
    QMutexLocker registry(&m_registryLock);
    quint64 n = m_unstored.load() + m_droppedGone + m_lateQueue->dropped.load();
    for (const std::shared_ptr<ThreadQueue> &q : m_queues)
        n += q->dropped.load();
    return n - m_droppedBefore;
}

void KLogRecord::setFlushInterval(int ms)
{
    m_flushInterval.store(ms);
    QMutexLocker lock(&m_lock);
    m_wake.wakeAll();
}

void KLogRecord::setPendingBound(int rows, qint64 characters)
{
    QMutexLocker lock(&m_lock);
    rows = qMax(1, rows);
    characters = qMax<qint64>(1, characters);
    // What the queues hold or have taken stays counted against the pools.
    m_rowPool.fetch_add(qint64(rows) - m_boundRows);
    m_charPool.fetch_add(characters - m_boundChars);
    m_rowShare.store(qBound<qint64>(1, rows / 64, 256));
    m_charShare.store(qBound<qint64>(1, characters / 64, 64 * 1024));
    m_boundRows = rows;
    m_boundChars = characters;
    // The shares were cut for the old bound.
    for (const std::shared_ptr<ThreadQueue> &q : allQueues()) {
        QMutexLocker queueLock(&q->lock);
        reclaimShare(*q);
    }
}

KLogRecord::FlushStats KLogRecord::flushStats() const
{
    QMutexLocker lock(&m_lock);
    return m_stats;
}

// ---------------------------------------------------------------------------
// Queries

// The query connection; after the writer moved a damaged file aside it still
// reads the old file, so it is opened again on the new one first.
QSqlDatabase KLogRecord::queryDatabase()
{
    QSqlDatabase db = QSqlDatabase::database(m_queryConnection, false);
    if (db.isValid() && m_queryReopen.exchange(false)) {
        db.close();
        db.open();
    }
    return db;
}

bool KLogRecord::runRowQuery(const QString &where, const QVariantList &values)
{
    QSqlDatabase db = queryDatabase();
    if (!db.isValid())
        return false;
    if (!db.isOpen() && !db.open())
        return false;

    // One read transaction: the count and the rows see the same snapshot.
    const bool snapshot = db.transaction();
    QSqlQuery count(db);
    count.prepare(QStringLiteral("select count(*) from VarnexLog where ") + where);
    for (const QVariant &v : values)
        count.addBindValue(v);
    int total = 0;
    if (count.exec() && count.next())
        total = count.value(0).toInt();
    count.finish();

    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("select dateTime, infoType, message from VarnexLog where ") + where);
    for (const QVariant &v : values)
        query.addBindValue(v);
    if (!query.exec()) {
        if (snapshot)
            db.rollback();
        return false;
    }

    const bool pumpEvents = QCoreApplication::instance() && QThread::currentThread() == qApp->thread();
    QList<QueryResult> rows;
    int k = 0;
    while (query.next()) {
        ++k;
        const QString message = query.value(2).toString();
        if (!message.contains(QLatin1String("qrc:/"))) {
            QueryResult r;
            r.date = query.value(0).toString();
            r.type = typeOfLabel(query.value(1).toString());
            r.message = message;
            rows.append(r);
        }
        if (k % 10 == 0) {
            setQueryProgress(double(k - 1) / double(qMax(total, k)));
            if (pumpEvents)
                QCoreApplication::processEvents();
        }
    }
    query.finish();
    if (snapshot)
        db.commit();
    KLogInformationModel::instance()->flashModel(rows);
    return true;
}

namespace {
struct QueryGuard
{
    QMutex &m;
    bool locked;
    explicit QueryGuard(QMutex &mutex) : m(mutex), locked(mutex.tryLock()) {}
    ~QueryGuard()
    {
        if (locked)
            m.unlock();
    }
};
} // namespace

bool KLogRecord::queryAllowed()
{
    if (!m_open.load())
        return false;
    if (QThread::currentThread() != m_queryThread) {
        qWarning().noquote() << QStringLiteral("日志查询须在界面线程执行");
        return false;
    }
    return true;
}

bool KLogRecord::queryRun(int timeStamp)
{
    // A second query asked for while one is processing events on this thread
    // is refused instead of waiting for a lock its own thread holds.
    QueryGuard guard(m_queryLock);
    if (!guard.locked || !queryAllowed())
        return false;
    if (!m_allQuery) {
        filteredQuery();
        return true;
    }
    setQueryState(1);
    runRowQuery(QStringLiteral("timeStamp = ?"), {timeStamp});
    setQueryState(0);
    return true;
}

bool KLogRecord::queryFiltered()
{
    QueryGuard guard(m_queryLock);
    if (!guard.locked || !queryAllowed())
        return false;
    return filteredQuery();
}

bool KLogRecord::filteredQuery()
{
    QSqlDatabase db = queryDatabase();
    {
        QSqlQuery probe(db);
        if (!db.isOpen()
            || !probe.prepare(QStringLiteral("select exists(select 1 from VarnexLog where timeStamp = ?)"))) {
            qWarning().noquote() << QStringLiteral("当前日志查询失败!");
            return false;
        }
    }
    m_queryLabels.clear();
    if (m_drawQuery)
        m_queryLabels << labelOf(Draw);
    if (m_infoQuery)
        m_queryLabels << labelOf(Info);
    if (m_warningQuery)
        m_queryLabels << labelOf(Warning);
    if (m_debugQuery)
        m_queryLabels << labelOf(Abnormal);
    if (m_queryLabels.isEmpty()) {
        KLogInformationModel::instance()->flashModel({});
        return false;
    }
    QStringList marks;
    QVariantList values{m_selectTimeStamp};
    for (const QString &label : qAsConst(m_queryLabels)) {
        marks << QStringLiteral("?");
        values << label;
    }
    setQueryState(1);
    runRowQuery(QStringLiteral("timeStamp = ? AND infoType IN(%1)").arg(marks.join(QLatin1Char(','))), values);
    setQueryState(0);
    return true;
}

bool KLogRecord::removeRowsUpTo(const QString &dbPath, qint64 cutoffSecs, int *removed)
{
    if (removed)
        *removed = 0;
    const QString connection =
        QStringLiteral("VxLogRecord.retention.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(dbPath);
        if (db.open()) {
            // Asked of the file itself: a file that cannot be read is no
            // "database without the table" (tables() gives an empty list for both).
            QSqlQuery probe(db);
            const bool read = probe.exec(QStringLiteral(
                                  "select count(*) from sqlite_master where type = 'table' and name = 'VarnexLog'"))
                              && probe.next();
            const bool hasTable = read && probe.value(0).toInt() > 0;
            probe.finish();
            if (!read) {
                ok = false;
            } else if (!hasTable) {
                ok = true;
            } else {
                QSqlQuery del(db);
                del.prepare(QStringLiteral("delete from VarnexLog where timeStamp <= ?"));
                del.addBindValue(cutoffSecs);
                ok = del.exec();
                if (ok && removed)
                    *removed = del.numRowsAffected();
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

// ---------------------------------------------------------------------------
// QML and script commands

void KLogRecord::sync()
{
    flush();
}

void KLogRecord::showLog()
{
    flush();
    if (!m_open.load() || QThread::currentThread() != m_queryThread
        || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    auto *view = new QTableView;
    view->setAttribute(Qt::WA_DeleteOnClose);
    auto *model = new QSqlQueryModel(view);
    model->setQuery(QStringLiteral("select * from VarnexLog"), queryDatabase());
    view->setModel(model);
    view->setWindowTitle(QStringLiteral("VarnexLog"));
    view->horizontalHeader()->setStretchLastSection(true);
    view->resize(960, 600);
    view->show();
    m_logWindows.append(view);
}

void KLogRecord::insertDrawInfo(QString str)
{
    qDebug() << str;
}

void KLogRecord::startSync() {}

// ---------------------------------------------------------------------------
// Properties

void KLogRecord::setCurrentTimeStamp(int v)
{
    if (m_currentTimeStamp.exchange(v) != v)
        emit currentTimeStampChanged();
}

void KLogRecord::setSelectTimeStamp(int v)
{
    if (m_selectTimeStamp == v)
        return;
    m_selectTimeStamp = v;
    emit selectTimeStampChanged();
}

void KLogRecord::setInfoType(int v)
{
    if (m_infoType.exchange(v) != v)
        emit infoTypeChanged();
}

void KLogRecord::setAutoSync(bool v)
{
    if (m_autoSync.exchange(v) != v)
        emit autoSyncChanged();
}

void KLogRecord::setAllQuery(bool v)
{
    if (m_allQuery == v)
        return;
    m_allQuery = v;
    emit allQueryChanged();
}

void KLogRecord::setDrawQuery(bool v)
{
    if (m_drawQuery == v)
        return;
    m_drawQuery = v;
    emit drawQueryChanged();
}

void KLogRecord::setInfoQuery(bool v)
{
    if (m_infoQuery == v)
        return;
    m_infoQuery = v;
    emit infoQueryChanged();
}

void KLogRecord::setWarningQuery(bool v)
{
    if (m_warningQuery == v)
        return;
    m_warningQuery = v;
    emit warningQueryChanged();
}

void KLogRecord::setDebugQuery(bool v)
{
    if (m_debugQuery == v)
        return;
    m_debugQuery = v;
    emit debugQueryChanged();
}

void KLogRecord::setDetailLevel(int v)
{
    if (m_detailLevel == v)
        return;
    m_detailLevel = v;
    emit detailLevelChanged();
}

void KLogRecord::setQueryState(int v)
{
    if (m_queryState == v)
        return;
    m_queryState = v;
    emit queryStateChanged();
}

void KLogRecord::setQueryProgress(double v)
{
    if (m_queryProgress == v)
        return;
    m_queryProgress = v;
    emit queryProgressChanged();
}

void KLogRecord::setLogSelectIndex(int v)
{
    if (m_logSelectIndex == v)
        return;
    m_logSelectIndex = v;
    emit logSelectIndexChanged();
}
