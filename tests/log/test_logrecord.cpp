/*
 * Exercises the log from end to end: messages enter through Qt's logging calls, sync(), a timer or
 * the end of the process moves them into an SQLite file, and the tests read that file back. Around
 * every test, and every data row of a test, init() makes a new temporary folder the current one
 * and opens the log there with time stamp 1000, and cleanup() closes the log and removes the
 * folder. The log is one object shared by all tests, so a setting that init() does not set again
 * has to be put back by the test that changed it. The program also serves as its own child
 * process: with VX_LOG_CHILD set, main() runs one short scenario in place of the tests, and the
 * parent judges it by its exit code, its output and the file it left.
 */
#include "log/kloginformationmodel.h"
#include "log/klogrecord.h"
#include "log/klogservices.h"
#include "settings/kmessageservice.h"
#include "logtesthelpers.h"
#include "fulldisk.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QProcess>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>
#include <QtTest>

#include <atomic>
#include <ctime>
#include <thread>
#include <vector>

#include <csignal>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

// A name other than "default", so that categoryIsStored() can tell a stored category from the one
// plain qWarning() calls carry.
Q_LOGGING_CATEGORY(lcTest, "vx.test")

namespace {

// The child modes of this program, run through QProcess: each opens the log
// in the folder named by VX_LOG_CHILD_DIR, logs, and ends in its own way.
int runFullFileSystemChild(int argc, char **argv);

// Called by main() before an application object exists, so each branch makes its own. A mode that
// is not named below behaves like "return".
int runChild(const QByteArray &mode, int argc, char **argv)
{
    // Must come before the QCoreApplication below: this mode mounts its file system first and then
    // creates an application object itself, and a process may hold only one.
    if (mode == "fullfs")
        return runFullFileSystemChild(argc, argv);
    QCoreApplication app(argc, argv);
    // The log file is named relative to the current folder, so the folder has to be entered before
    // open().
    QDir::setCurrent(qEnvironmentVariable("VX_LOG_CHILD_DIR"));
    KLogRecord *log = KLogRecord::instance();
    // A stamp unlike the 1000 used in init(); endOfProcess() looks for 77 in each row, which shows
    // that the rows came from the child.
    log->setCurrentTimeStamp(77);
    log->open();
    // No sync() or close() follows these messages. Whether they reach the file depends on what the
    // log does while the process ends, which is the point of the child.
    qInfo("before the end");
    qWarning("second row");
    // qFatal() aborts the process after the message handler has run, so neither the application
    // object nor the statics are destroyed on this path.
    if (mode == "fatal")
        qFatal("fatal \"end\" of the run");
    // std::exit() destroys the statics but does not unwind the stack, so app is still alive while
    // they go. The plain return below destroys app first.
    if (mode == "exit")
        std::exit(3);
    return 0; // "return": the application object goes, then the statics
}

// Standard error of this process, redirected into a file while it lives.
class StderrCapture
{
public:
    // Works on file descriptor 2 and not on a stream object, so output written by C, C++ or Qt
    // code on whatever thread ends up in the file.
    StderrCapture()
    {
        // Text buffered before the capture must still go to the real standard error, not into the
        // file.
        std::fflush(stderr);
        // open() creates the file; until then there is no handle to redirect to.
        m_file.open();
        // Keeps a second descriptor for the real standard error, since dup2() closes what
        // descriptor 2 referred to.
        m_saved = ::dup(2);
        ::dup2(m_file.handle(), 2);
    }
    // Undoes the redirection before m_file is destroyed, because members go after the destructor's
    // body and the temporary file is deleted with them.
    ~StderrCapture()
    {
        // What is still buffered belongs to the capture, so it is flushed while descriptor 2
        // points at the file. Closing m_saved afterwards keeps repeated captures from using up
        // descriptors.
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
    }
    // Gives everything captured since construction, not just what is new since the last call.
    // failingWriteReportedOnce() relies on this when it counts a phrase over two flushes.
    QString text()
    {
        std::fflush(stderr);
        // Read through a separate QFile: descriptor 2 shares its file position with m_file's
        // handle, so reading through m_file would move the place where the next error text is
        // written.
        QFile f(m_file.fileName());
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
    }

private:
    // Owns the file on disk and removes it when the capture ends.
    QTemporaryFile m_file;
    // The real standard error while the capture lives; -1 only until the constructor has
    // duplicated it.
    int m_saved = -1;
};

// A file that cannot be opened gives the same empty array as an empty file. A test that compares
// two results must first make sure that the expected one has content, as
// fullDiskAtStartKeepsTheLog() does.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Lets a data row choose the message type at run time. The message is sent when the temporary
// QDebug is destroyed at the end of the statement, and noquote() keeps QDebug from adding quotes
// and escapes. QtFatalMsg falls into the default branch and sends nothing, as it would end the
// test program.
void emitMessage(QtMsgType type, const QString &text)
{
    // Without a category argument the logger uses "default", which is the category storesByType()
    // expects in the row.
    QMessageLogger logger(__FILE__, __LINE__, Q_FUNC_INFO);
    switch (type) {
    case QtDebugMsg:
        logger.debug().noquote() << text;
        break;
    case QtInfoMsg:
        logger.info().noquote() << text;
        break;
    case QtWarningMsg:
        logger.warning().noquote() << text;
        break;
    case QtCriticalMsg:
        logger.critical().noquote() << text;
        break;
    default:
        break;
    }
}

} // namespace

// Qt Test finds the private slots by name and runs the tests in the order they are declared. A
// slot ending in _data fills the table for the test of the same name, which then runs once per
// row.
class TestLogRecord : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before all tests, whereas init() and cleanup() run around each test and each data
    // row.
    void initTestCase();
    void init();
    void cleanup();

    void storesByType_data();
    void storesByType();
    void categoryIsStored();
    void textIsStoredUnchanged_data();
    void textIsStoredUnchanged();
    void insertDrawInfoQuotes();
    void pendingLimit();
    void timerFlush();
    void nothingStoredAfterClose();
    void stressEightThreads();
    void endOfProcess_data();
    void endOfProcess();
    void databaseCannotOpen();
    void damagedDatabase_data();
    void damagedDatabase();
    void failingWriteReportedOnce();
    void damagedAfterFirstPage();
    void fullDiskAtStartKeepsTheLog();
    void fullFileSystemAtStart();
    void pendingQueueIsBounded();
    void boundHoldsForManyThreads_data();
    void boundHoldsForManyThreads();
    void threadsMergeByTime();
    void shortLivedThreads();
    void loggingFromThreadCleanUp();
    void connectionsStayOnTheirThreads_data();
    void connectionsStayOnTheirThreads();

    void queryProgress();
    void queryEmptyRun();
    void querySkipsQrcRows();
    void filteredQuery_data();
    void filteredQuery();
    void queryRefusedWhileRunning();
    void queryRefusedOnOtherThread();
    void showLogWindow();

private:
    // Matches the file the log opens only because init() makes m_dir the current folder before
    // open().
    QString dbPath() const { return m_dir->filePath(KLogRecord::databaseName()); }
    // Replaced by each init() and null after cleanup(), so a path taken from it must not be kept
    // from one test to the next.
    QScopedPointer<QTemporaryDir> m_dir;
    // The handler in force when the suite starts; cleanup() puts it back after each test.
    QtMessageHandler m_testHandler = nullptr;
    // Turns the recorded message boxes into title and text pairs that QCOMPARE can compare as one
    // list. It covers the requests since the last clearAsked(), so tests clear first and then
    // trigger what they examine.
    static QList<QPair<QString, QString>> boxes()
    {
        QList<QPair<QString, QString>> out;
        for (const KMessageService::Request &r : KMessageService::asked())
            out.append({r.title, r.text});
        return out;
    }
};

void TestLogRecord::initTestCase()
{
    // qInstallMessageHandler() returns the handler it replaces, and there is no call that merely
    // reads it. The first call fetches it by installing the default one, the second puts it
    // straight back.
    m_testHandler = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(m_testHandler);
    KMessageService::setScripted({});
}

void TestLogRecord::init()
{
    // The folder is made and entered before open(), so no test sees the rows of another.
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir::setCurrent(m_dir->path()));
    KMessageService::clearAsked();
    KLogRecord *log = KLogRecord::instance();
    log->setFlushInterval(3600 * 1000); // only explicit flushes, unless a test says otherwise
    // Tests that do not set a stamp of their own find their rows under run 1000, which is why so
    // many of them ask for queryRun(1000).
    log->setCurrentTimeStamp(1000);
    // Without this a filter left on by filteredQuery() would make queryRun() show the selected run
    // and not the one it is given.
    log->setAllQuery(true);
    log->open();
    QVERIFY(log->isOpen());
}

// The log is closed first, while its folder still exists, because close() writes the rows that are
// still pending.
void TestLogRecord::cleanup()
{
    KLogRecord::instance()->close();
    qInstallMessageHandler(m_testHandler);
    // connectionsStayOnTheirThreads() opens Qt's default connection, and its file lies in the
    // folder about to be removed. The false argument fetches the connection without opening it,
    // and the temporary handle is gone before removeDatabase(), which warns about connections
    // still in use.
    if (QSqlDatabase::contains(QLatin1String(QSqlDatabase::defaultConnection))) {
        QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).close();
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    }
    // Leaves the folder before it is deleted, so the process does not stay in a directory that no
    // longer exists.
    QDir::setCurrent(QDir::tempPath());
    m_dir.reset();
}

void TestLogRecord::storesByType_data()
{
    // The table uses two numberings. infoType runs 0 to 3 for debug, info, warning and critical,
    // while level is the QtMsgType value itself: debug 0, warning 1, critical 2, info 4. For rows
    // that are not stored, label and level are placeholders that the test does not read.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<int>("infoType");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("messageSignals");
    QTest::addColumn<int>("qmlWarningSignals");

    QTest::newRow("debug") << int(QtDebugMsg) << "d" << true << 0 << "绘图" << 0 << 0 << 0;
    QTest::newRow("info") << int(QtInfoMsg) << "i" << true << 1 << "信息" << 4 << 1 << 0;
    QTest::newRow("warning") << int(QtWarningMsg) << "w" << true << 2 << "报警" << 1 << 0 << 0;
    QTest::newRow("critical") << int(QtCriticalMsg) << "c" << true << 3 << "异常" << 2 << 0 << 1;
    // A text containing "qrc:/" is kept out of the file, but it still changes the info type and
    // still raises the signal of its type, so the last two columns are the same as for an ordinary
    // message.
    QTest::newRow("info from qrc") << int(QtInfoMsg) << "qrc:/main.qml:3: x" << false << 1 << "" << -1 << 1 << 0;
    QTest::newRow("critical from qrc") << int(QtCriticalMsg) << "at qrc:/a.qml" << false << 3 << "" << -1 << 0 << 1;
    QTest::newRow("warning from qrc") << int(QtWarningMsg) << "xqrc:/" << false << 2 << "" << -1 << 0 << 0;
    QTest::newRow("qrc filter is case-sensitive") << int(QtWarningMsg) << "QRC:/x" << true << 2 << "报警" << 1 << 0
                                                  << 0;
    // The resource name anywhere in a long message, and names that only look like it.
    QTest::newRow("qrc deep in a long text") << int(QtWarningMsg) << QString(37, QLatin1Char('q')) + "qrc:/x.qml"
                                             << false << 2 << "" << -1 << 0 << 0;
    // The text ends right after the colon. Four of the five characters of "qrc:/" match, which
    // must not count as a match, so the row is stored.
    QTest::newRow("qrc cut short at the end") << int(QtWarningMsg) << QString(40, QLatin1Char('q')) + "qrc:"
                                              << true << 2 << "报警" << 1 << 0 << 0;
    QTest::newRow("qrc without its slash") << int(QtWarningMsg) << "qrc:x qrc: /y qr c:/" << true << 2 << "报警" << 1
                                           << 0 << 0;
}

void TestLogRecord::storesByType()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(bool, stored);
    QFETCH(int, infoType);
    QFETCH(QString, label);
    QFETCH(int, level);
    QFETCH(int, messageSignals);
    QFETCH(int, qmlWarningSignals);

    KLogRecord *log = KLogRecord::instance();
    // Start from a type different from the expected one, to see the change signal.
    emitMessage(infoType == 0 ? QtWarningMsg : QtDebugMsg, QStringLiteral("before"));
    // The spies start after the first message. That message is a debug or a warning, which
    // according to the table raise neither notify signal, so the counts below belong to the
    // message under test.
    QSignalSpy messages(log, &KLogRecord::notifyMessage);
    QSignalSpy qmlWarnings(log, &KLogRecord::notifyQmlWarning);
    QSignalSpy typeChanges(log, &KLogRecord::infoTypeChanged);

    emitMessage(QtMsgType(type), text);
    // Writes the pending row now; with the one-hour interval from init() the file would otherwise
    // still be empty when it is read.
    log->sync();
    QCoreApplication::processEvents(); // the display signals come through the event loop

    QCOMPARE(log->infoType(), infoType);
    // One change is expected in each row because the first message set a different type. For the
    // info row, debug sets 0 and the message under test moves it to 1.
    QCOMPARE(typeChanges.count(), 1);
    QCOMPARE(messages.count(), messageSignals);
    QCOMPARE(qmlWarnings.count(), qmlWarningSignals);
    if (messageSignals)
        QCOMPARE(messages.first().first().toString(), text);
    if (qmlWarningSignals)
        QCOMPARE(qmlWarnings.first().first().toString(), text);

    const QList<DbRow> rows = readRows(dbPath());
    // The "before" message is stored in any case, so a filtered message leaves one row and a
    // stored one leaves two.
    QCOMPARE(rows.size(), stored ? 2 : 1);
    QCOMPARE(rows.first().message, QStringLiteral("before"));
    if (stored) {
        const DbRow &row = rows.last();
        QCOMPARE(row.message, text);
        QCOMPARE(row.infoType, label);
        QCOMPARE(row.level, level);
        QCOMPARE(row.timeStamp, 1000);
        QCOMPARE(row.category, QStringLiteral("default"));
        // The stored format has two spaces between date and time; with a single one fromString()
        // gives an invalid date.
        const QDateTime when = QDateTime::fromString(row.dateTime, QStringLiteral("yyyy-MM-dd  hh:mm:ss.zzz"));
        QVERIFY2(when.isValid(), qPrintable(row.dateTime));
        // A minute leaves room for a slow machine and still exposes a wrong zone, since a UTC time
        // read as local time would be eight hours off.
        QVERIFY(qAbs(when.msecsTo(QDateTime::currentDateTime())) < 60000);
        // Confirms that the zone set in main() is in force. In a process running on UTC the check
        // above could not tell local time from UTC.
        QCOMPARE(QDateTime::currentDateTime().offsetFromUtc(), 8 * 3600);
    }
}

void TestLogRecord::categoryIsStored()
{
    qCWarning(lcTest) << "from a category";
    KLogRecord::instance()->sync();
    const QList<DbRow> rows = readRows(dbPath());
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().category, QStringLiteral("vx.test"));
}

void TestLogRecord::textIsStoredUnchanged_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("single quotes") << "it's 'quoted'";
    QTest::newRow("double quotes") << "say \"hi\"";
    QTest::newRow("backslashes") << "C:\\path\\to\\file \\n \\\\";
    // If the text were pasted into the insert statement, its quote would close the string and the
    // rest would run as SQL. Finding exactly one unchanged row shows that it was treated as data.
    QTest::newRow("sql in the text") << "'); delete from VarnexLog; --";
    // These marks would be altered if the text were used as a printf format or as a QString::arg()
    // pattern on its way to the file.
    QTest::newRow("format marks") << "%d %s %1 %%";
    QTest::newRow("chinese") << "板卡未连接,部分版本信息获取失败...";
    // 500 + 3 = 503 characters. SQLite does not enforce a declared column length, so nothing may
    // be cut, and the "end" at the tail would show a cut at once.
    QTest::newRow("longer than the declared 100") << QString(500, QChar('x')) + "end";
    QTest::newRow("line breaks") << "a\nb\r\nc";
    // An empty message is still a message and has to give one row.
    QTest::newRow("empty") << "";
}

void TestLogRecord::textIsStoredUnchanged()
{
    QFETCH(QString, text);
    emitMessage(QtWarningMsg, text);
    KLogRecord::instance()->sync();
    const QList<DbRow> rows = readRows(dbPath());
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().message, text);
}

void TestLogRecord::insertDrawInfoQuotes()
{
    const QString text = QStringLiteral("a \"b\" c\\d");
    KLogRecord::instance()->insertDrawInfo(text);
    KLogRecord::instance()->sync();
    // insertDrawInfo() is expected to store the text as QDebug prints a QString, in quotes and
    // with escapes: a "b" c\d becomes "a \"b\" c\\d". Building the expectation with QDebug itself
    // keeps the test in step with Qt's escaping, and trimmed() drops a separating space at the
    // end.
    QString expected;
    QDebug(&expected) << text;
    const QList<DbRow> rows = readRows(dbPath());
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().infoType, QStringLiteral("绘图"));
    QCOMPARE(rows.first().message, expected.trimmed());
}

// The limit is the number of rows that may wait without starting a flush: 1000 rows stay queued
// and the 1001st sets off the write. The interval from init() is an hour, so the timer cannot be
// what writes them.
void TestLogRecord::pendingLimit()
{
    KLogRecord *log = KLogRecord::instance();
    QCOMPARE(log->pendingLimit(), 1000);
    const KLogRecord::FlushStats before = log->flushStats();
    for (int i = 0; i < 1000; ++i)
        qDebug("row %d", i);
    QCOMPARE(log->pendingCount(), 1000);
    // Runs the event loop for a while, so that a flush begun too early would have time to show in
    // the counters or the file.
    QTest::qWait(200);
    QCOMPARE(log->flushStats().transactions, before.transactions);
    QCOMPARE(countRows(dbPath()), 0);

    qDebug("row 1000");
    // The flush need not be finished when qDebug() returns, so the counter is polled. One more
    // transaction with a batch of 1001 means that all rows were written together.
    QTRY_COMPARE(log->flushStats().transactions, before.transactions + 1);
    QCOMPARE(log->flushStats().lastBatch, 1001);
    QCOMPARE(log->pendingCount(), 0);
    const QList<DbRow> rows = readRows(dbPath());
    QCOMPARE(rows.size(), 1001);
    for (int i = 0; i < rows.size(); ++i)
        QCOMPARE(rows.at(i).message, QString("row %1").arg(i));
}

void TestLogRecord::timerFlush()
{
    KLogRecord *log = KLogRecord::instance();
    log->close();
    log->setFlushInterval(2000);
    QCOMPARE(log->flushInterval(), 2000);
    log->open();
    for (int i = 0; i < 5; ++i)
        qWarning("timed %d", i);
    // 300 ms lies well inside the 2000 ms period, so the rows must still be queued. The later wait
    // allows up to 10 s for a loaded machine.
    QTest::qWait(300);
    QCOMPARE(countRows(dbPath()), 0); // not yet: the pass comes every 2 s
    QTRY_COMPARE_WITH_TIMEOUT(countRows(dbPath()), 5, 10000);

    // autoSync makes each timed pass announce itself.
    log->setFlushInterval(100);
    QSignalSpy passes(log, &KLogRecord::syncData);
    // At 100 ms about four passes fit into this wait, so the zero below means silent passes and
    // not missing ones.
    QTest::qWait(400);
    QCOMPARE(passes.count(), 0);
    log->setAutoSync(true);
    QTRY_VERIFY(passes.count() >= 2);
    // init() does not reset autoSync, so leaving it on would carry over into the tests that
    // follow.
    log->setAutoSync(false);
}

void TestLogRecord::nothingStoredAfterClose()
{
    KLogRecord *log = KLogRecord::instance();
    qWarning("kept");
    QSignalSpy messages(log, &KLogRecord::notifyMessage);
    log->close();
    QVERIFY(!log->isOpen());
    QCOMPARE(countRows(dbPath()), 1); // close wrote what was pending
    qWarning("after close");
    qInfo("after close");
    qCritical("after close");
    // An info message raises notifyMessage while the log is open, as the table in
    // storesByType_data() shows, so zero here means that a closed log does not forward it.
    QCOMPARE(messages.count(), 0);
    QCOMPARE(log->pendingCount(), 0);
    log->open();
    // If the messages sent while the log was closed had been kept somewhere, reopening and
    // flushing would bring them into the file. Only "kept" may be there.
    log->sync();
    const QList<DbRow> rows = readRows(dbPath());
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().message, QStringLiteral("kept"));
}

void TestLogRecord::stressEightThreads()
{
    KLogRecord *log = KLogRecord::instance();
    log->setFlushInterval(2000);
    // A slot connected directly logs from inside the handler's forwarding.
    std::atomic<int> echoes{0};
    // The echo is a debug message, and those do not raise notifyMessage. With qInfo() in the slot
    // each echo would cause another one without end.
    QMetaObject::Connection c = connect(
        log, &KLogRecord::notifyMessage, log,
        [&](const QString &text) {
            ++echoes;
            qDebug().noquote() << "echo" << text;
        },
        Qt::DirectConnection);

    const int threads = 8;
    const int perThread = 10000;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([t] {
            // Odd numbers go out as info, even ones as warnings. Only the info half raises
            // notifyMessage, so 8 * 10000 / 2 = 40000 echoes are due.
            for (int n = 0; n < perThread; ++n) {
                if (n % 2)
                    qInfo("t%d %d", t, n);
                else
                    qWarning("t%d %d", t, n);
            }
        });
    for (auto &w : workers)
        w.join();
    // The display signals come through this thread's event loop, which has not run while the
    // workers were being joined; QTRY_COMPARE runs it until all echoes have been made.
    QTRY_COMPARE(echoes.load(), threads * perThread / 2);
    // The slot refers to the local counter, so the connection must not outlive this function.
    disconnect(c);
    log->sync();

    const QList<DbRow> rows = readRows(dbPath());
    // 80000 rows from the workers plus 40000 echoes, 120000 in all.
    QCOMPARE(rows.size(), threads * perThread + threads * perThread / 2);
    std::vector<int> next(threads, 0);
    int echoRows = 0;
    for (const DbRow &row : rows) {
        if (row.message.startsWith(QLatin1String("echo "))) {
            ++echoRows;
            QCOMPARE(row.infoType, QStringLiteral("绘图"));
            continue;
        }
        // "t3 17" loses its first letter and splits into thread 3 and number 17.
        const QStringList parts = row.message.mid(1).split(' ');
        QCOMPARE(parts.size(), 2);
        const int t = parts.at(0).toInt();
        const int n = parts.at(1).toInt();
        QVERIFY(t >= 0 && t < threads);
        // Comparing with the next expected number catches a lost row, a doubled row and a swapped
        // pair alike.
        QCOMPARE(n, next[t]); // in order per thread, nothing missing
        ++next[t];
        QCOMPARE(row.infoType, n % 2 ? QStringLiteral("信息") : QStringLiteral("报警"));
    }
    QCOMPARE(echoRows, threads * perThread / 2);
    for (int t = 0; t < threads; ++t)
        QCOMPARE(next[t], perThread);
}

void TestLogRecord::endOfProcess_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("crashes");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QList<int>>("levels");

    QTest::newRow("fatal") << "fatal" << true
                           << QStringList{"before the end", "second row", "fatal \"end\" of the run"}
                           << QStringList{"信息", "报警", "异常"} << QList<int>{4, 1, 3};
    QTest::newRow("exit call") << "exit" << false << QStringList{"before the end", "second row"}
                               << QStringList{"信息", "报警"} << QList<int>{4, 1};
    QTest::newRow("return from main") << "return" << false << QStringList{"before the end", "second row"}
                                      << QStringList{"信息", "报警"} << QList<int>{4, 1};
}

void TestLogRecord::endOfProcess()
{
    QFETCH(QString, mode);
    QFETCH(bool, crashes);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, labels);
    QFETCH(QList<int>, levels);

    // The child gets a folder of its own, because the parent's log is open in m_dir at the same
    // time.
    QTemporaryDir childDir;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VX_LOG_CHILD", mode);
    env.insert("VX_LOG_CHILD_DIR", childDir.path());
    child.setProcessEnvironment(env);
    // Starts this same executable again. main() sees VX_LOG_CHILD in the environment and goes to
    // runChild(), so no tests run in the child.
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(child.waitForFinished(30000));
    // The abort in qFatal() ends the child by a signal, which QProcess reports as CrashExit; the
    // other two modes end normally.
    QCOMPARE(child.exitStatus() == QProcess::CrashExit, crashes);
    // A fatal message must also appear on standard output, with its quotes as they are and a
    // newline at the end.
    if (mode == "fatal")
        QVERIFY(child.readAllStandardOutput().contains("fatal \"end\" of the run\n"));
    if (mode == "exit")
        QCOMPARE(child.exitCode(), 3);

    const QList<DbRow> rows = readRows(childDir.filePath(KLogRecord::databaseName()));
    // Equal sizes rule out rows written twice, for instance by a flush at the fatal message and
    // another during shutdown.
    QCOMPARE(rows.size(), messages.size());
    for (int i = 0; i < rows.size(); ++i) {
        QCOMPARE(rows.at(i).message, messages.at(i));
        QCOMPARE(rows.at(i).infoType, labels.at(i));
        QCOMPARE(rows.at(i).level, levels.at(i));
        QCOMPARE(rows.at(i).timeStamp, 77);
    }
}

void TestLogRecord::databaseCannotOpen()
{
    KLogRecord *log = KLogRecord::instance();
    log->close();
    QVERIFY(QFile::remove(dbPath()));
    // SQLite cannot open a directory as a database, and this works for every user, whereas file
    // permissions would not stop root.
    QVERIFY(QDir(m_dir->path()).mkdir(KLogRecord::databaseName())); // a folder where the file should be
    KMessageService::clearAsked();
    log->open();
    // The log counts as open even without its database; it goes on taking messages and sends them
    // elsewhere.
    QVERIFY(log->isOpen());
    QCOMPARE(boxes().size(), 1);
    QCOMPARE(boxes().first().first, QString());
    QCOMPARE(boxes().first().second, QStringLiteral("日志数据库打开失败."));
    // Nothing can be stored: every message goes to standard error instead of
    // waiting for a store that never comes; queries fail quietly.
    {
        StderrCapture err;
        qWarning("not lost");
        qInfo("信息 也不丢");
        log->sync();
        QCOMPARE(log->pendingCount(), 0);
        const QString text = err.text();
        // On standard error a message appears as its type label, a space and the text. The second
        // message begins with the same word as its label, so that word appears twice in the
        // expected line.
        QVERIFY2(text.contains(QStringLiteral("报警 not lost")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("信息 信息 也不丢")), qPrintable(text));
    }
    // Puts one row into the model beforehand. A query that cannot read the database returns true,
    // goes back to state 0 and leaves the model alone, unlike an empty run, which clears it.
    KLogInformationModel::instance()->flashModel({QueryResult{"d", 1, "kept"}});
    QVERIFY(log->queryRun(1000));
    QCOMPARE(KLogInformationModel::instance()->rowCount(), 1);
    QCOMPARE(log->queryState(), 0);
}

void TestLogRecord::damagedDatabase_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("damaged");
    QByteArray garbage(8192, 'Z');
    // The literal has 15 characters, and length 16 includes its closing zero byte, which completes
    // the signature of an SQLite file. With 4080 filler bytes the file is 4096 bytes long, so
    // looking at the signature alone would not reveal the damage.
    QByteArray header("SQLite format 3", 16);
    header += QByteArray(4080, '\xee');
    QTest::newRow("not a database") << garbage << true;
    QTest::newRow("header, then garbage") << header << true;
    // SQLite takes a file of zero length for a new database, so nothing is moved and no box
    // appears.
    QTest::newRow("empty file is a new database") << QByteArray() << false;
}

// A log file that does not read as a database is moved aside under a dated
// name (byte for byte) and a new one is started, with the operator told; the
// new log stores rows, the first one saying where the old file went.
void TestLogRecord::damagedDatabase()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, damaged);
    KLogRecord *log = KLogRecord::instance();
    log->close();
    QVERIFY(QFile::remove(dbPath()));
    // Journal companions left by the previous log would not belong to the file planted below, and
    // SQLite would look at them when opening it.
    for (const char *suffix : {"-wal", "-shm"})
        QFile::remove(dbPath() + QLatin1String(suffix));
    {
        QFile f(dbPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    KMessageService::clearAsked();
    log->open();
    QVERIFY(log->isOpen());
    const QStringList aside = QDir(m_dir->path()).entryList({QStringLiteral("VxLogRecord.db.bad-*")}, QDir::Files);
    if (damaged) {
        QCOMPARE(boxes(), (QList<QPair<QString, QString>>{{QString(), QStringLiteral("日志数据库打开失败.")}}));
        QCOMPARE(aside.size(), 1);
        // The damaged file must keep its exact content, so the move may not repair, shorten or
        // rewrite it.
        QCOMPARE(fileBytes(m_dir->filePath(aside.first())), content);
    } else {
        QVERIFY(boxes().isEmpty());
        QVERIFY(aside.isEmpty());
    }
    qWarning("after the start");
    log->sync();
    QStringList stored;
    for (const DbRow &r : readRows(dbPath()))
        stored << r.message;
    // Looks for the row instead of comparing whole lists, because a damaged start adds a row about
    // the moved file.
    QVERIFY2(stored.contains(QStringLiteral("after the start")), qPrintable(stored.join('|')));
    if (damaged)
        QVERIFY2(stored.join('|').contains(QStringLiteral("已移到 ") + m_dir->filePath(aside.first())),
                 qPrintable(stored.join('|')));
}

// The program opens its settings database on Qt's default connection in the
// GUI thread before the log. A connection may only be used on the thread that
// made it: the writer and the queries must never reach for that default one
// (Qt refuses it with "requested database does not belong to the calling
// thread"), whatever state the log file is in, and the rows logged by worker
// threads all arrive.
void TestLogRecord::connectionsStayOnTheirThreads_data()
{
    // Null and empty content mean different things here: QByteArray() is null and leaves no file
    // at all, while QByteArray("") is not null and creates a file of zero bytes. With keepFile set
    // the content is not used.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("keepFile");
    QTest::newRow("existing log") << QByteArray() << true;
    QTest::newRow("no log file yet") << QByteArray() << false;
    QTest::newRow("empty file") << QByteArray("") << false;
    QTest::newRow("damaged file") << QByteArray(8192, 'Z') << false;
}

void TestLogRecord::connectionsStayOnTheirThreads()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, keepFile);
    KLogRecord *log = KLogRecord::instance();
    log->close();
    if (!keepFile) {
        QVERIFY(QFile::remove(dbPath()));
        for (const char *suffix : {"-wal", "-shm"})
            QFile::remove(dbPath() + QLatin1String(suffix));
        if (!content.isNull()) {
            QFile f(dbPath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
    }
    {
        // The handle goes out of scope at the end of the block, but the connection stays open in
        // Qt's registry under the default name. That is the state the log must cope with;
        // cleanup() removes it later.
        QSqlDatabase settings = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
        settings.setDatabaseName(m_dir->filePath(QStringLiteral("Varnex.db")));
        QVERIFY(settings.open());
    }

    const QString foreign = QStringLiteral("does not belong to the calling thread");
    {
        // Qt reports the use of a connection on the wrong thread as a message and not as an error
        // code, so the messages sent during open() are searched for it.
        MessageCapture capture;
        log->open();
        QVERIFY(log->isOpen());
        for (const QString &text : capture.texts())
            QVERIFY2(!text.contains(foreign), qPrintable(text));
    }

    // Worker threads of both kinds log while the GUI thread flushes and queries.
    const int threads = 4;
    // The QThread lambda below names threads and perThread without capturing them. That compiles
    // because both are const integers initialised with constants; a value known only at run time
    // would need a capture.
    const int perThread = 300;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([t] {
            for (int n = 0; n < perThread; ++n)
                qWarning("w%d %d", t, n);
        });
    // The QThread logs as number 4, one past the std::thread workers 0 to 3, which is why the
    // counters further down have threads + 1 entries.
    QScopedPointer<QThread> qtWorker(QThread::create([] {
        for (int n = 0; n < perThread; ++n)
            qInfo("w%d %d", threads, n);
    }));
    qtWorker->start();
    // Flushes and queries five times while the workers are still logging, so that writing, reading
    // and queuing overlap.
    for (int k = 0; k < 5; ++k) {
        log->sync();
        QVERIFY(log->queryRun(1000));
    }
    for (auto &w : workers)
        w.join();
    QVERIFY(qtWorker->wait(10000));
    log->sync();
    QVERIFY(log->queryRun(1000));

    std::vector<int> next(threads + 1, 0);
    // Once the log is open, Qt's own warnings are stored like other messages, so a wrong-thread
    // use during the work would show up as a row.
    for (const DbRow &row : readRows(dbPath())) {
        QVERIFY2(!row.message.contains(foreign), qPrintable(row.message));
        // Passes over rows that no worker wrote, such as the note about a damaged file that was
        // moved.
        if (!row.message.startsWith(QLatin1Char('w')))
            continue;
        const QStringList parts = row.message.mid(1).split(' ');
        if (parts.size() != 2)
            continue;
        const int t = parts.at(0).toInt();
        QVERIFY(t >= 0 && t <= threads);
        QCOMPARE(parts.at(1).toInt(), next[t]); // in order per thread, none lost
        ++next[t];
    }
    for (int t = 0; t <= threads; ++t)
        QCOMPARE(next[t], perThread);
}

// A write that fails after a good start (the table gone under the writer):
// the rows go to standard error, and the operator is told once, not at every
// flush.
void TestLogRecord::failingWriteReportedOnce()
{
    KLogRecord *log = KLogRecord::instance();
    qWarning("stored first");
    log->sync();
    QCOMPARE(countRows(dbPath()), 1);
    // A unique name keeps this extra connection apart from those of the log.
    const QString connection = QUuid::createUuid().toString();
    {
        // The handle and the query live in their own block, since removeDatabase() must not run
        // while either of them still uses the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(dbPath());
        QVERIFY(db.open());
        QSqlQuery drop(db);
        QVERIFY(drop.exec(QStringLiteral("drop table VarnexLog")));
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);

    StderrCapture err;
    KMessageService::clearAsked();
    qWarning("first lost row");
    qInfo("second lost row");
    log->sync();
    // The box may be asked for through the event loop, so the check polls instead of expecting it
    // as soon as sync() returns.
    QTRY_COMPARE(boxes().size(), 1);
    QCOMPARE(boxes().first().second, QStringLiteral("日志数据库写入失败，日志改为输出到标准错误。"));
    QString text = err.text();
    QVERIFY2(text.contains(QStringLiteral("报警 first lost row")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("信息 second lost row")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("cannot be written")), qPrintable(text));

    qWarning("third lost row");
    log->sync();
    // Gives a second box time to appear; without the wait the count of one could simply be too
    // early.
    QTest::qWait(50);
    QCOMPARE(boxes().size(), 1); // told once
    text = err.text();
    QVERIFY2(text.contains(QStringLiteral("报警 third lost row")), qPrintable(text));
    // text() covers the capture from its start, so one occurrence means that the second failed
    // flush did not repeat the notice, although it did print its row.
    QCOMPARE(text.count(QStringLiteral("cannot be written")), 1);
}

namespace {

using VxFullDisk::FileSizeLimit;

// Log files moved aside (their journal companions left out).
QStringList movedAside(const QString &dir)
{
    QStringList out;
    for (const QString &name : QDir(dir).entryList({QStringLiteral("VxLogRecord.db.bad-*")}, QDir::Files)) {
        if (!name.endsWith(QLatin1String("-wal")) && !name.endsWith(QLatin1String("-shm"))
            && !name.endsWith(QLatin1String("-journal")))
            out << name;
    }
    return out;
}

// Keeps the order in which readRows() returns the rows, because several callers compare by
// position.
QStringList storedMessages(const QString &path)
{
    QStringList out;
    for (const DbRow &r : readRows(path))
        out << r.message;
    return out;
}

} // namespace

// A log whose first page is whole but whose table pages are damaged passes
// the open check; the first insert finds the damage: the file is moved aside,
// a new log is started, and the rows of that flush are stored in it with a
// row saying where the old file went. The operator is told once.
void TestLogRecord::damagedAfterFirstPage()
{
    KLogRecord *log = KLogRecord::instance();
    log->close();
    QVERIFY(QFile::remove(dbPath()));
    for (const char *suffix : {"-wal", "-shm"})
        QFile::remove(dbPath() + QLatin1String(suffix));
    // The old rows carry stamp 900, so queryRun(1000) later lists just the rows of the present
    // run.
    QList<DbRow> old;
    for (int i = 0; i < 3000; ++i)
        old.append(DbRow{900, QStringLiteral("报警"), QStringLiteral("2026-01-01  00:00:00.000"), 1,
                         QStringLiteral("default"), QStringLiteral("old row %1").arg(i)});
    QVERIFY(insertRows(dbPath(), old));
    QByteArray bytes = fileBytes(dbPath());
    // The file must span more than eight pages of 4096 bytes, so that there is a good number of
    // pages behind the first one to damage.
    QVERIFY(bytes.size() > 8 * 4096);
    // Overwrites everything from offset 4096 on and keeps the length. The first page, with the
    // file header and the schema, stays whole, so the damage shows only when the table itself is
    // used.
    for (int i = 4096; i < bytes.size(); ++i)
        bytes[i] = 'Z';
    {
        QFile f(dbPath());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(bytes), qint64(bytes.size()));
    }

    KMessageService::clearAsked();
    log->open();
    QVERIFY(log->isOpen());
    // The result is not checked, as this read meets the damaged pages. It makes the query side use
    // the old file before the move, so the later query shows that it has changed over to the new
    // one.
    log->queryRun(1000); // the log dialog has read the old file
    qWarning("after the damage");
    qInfo("second after the damage");
    log->sync();
    const QStringList aside = movedAside(m_dir->path());
    QCOMPARE(aside.size(), 1);
    const QStringList stored = storedMessages(dbPath());
    QVERIFY2(stored.contains(QStringLiteral("after the damage")), qPrintable(stored.join('|')));
    QVERIFY2(stored.contains(QStringLiteral("second after the damage")), qPrintable(stored.join('|')));
    QVERIFY2(stored.join('|').contains(QStringLiteral("已移到 ") + m_dir->filePath(aside.first())),
             qPrintable(stored.join('|')));
    // The rows of the flush that met the damage were carried over to the new file, so none of them
    // may be counted as missing.
    QCOMPARE(log->unstoredCount(), quint64(0));
    // The log dialog reads the new file, not the one moved aside.
    QVERIFY(log->queryRun(1000));
    QStringList listed;
    for (int i = 0; i < KLogInformationModel::instance()->rowCount(); ++i)
        listed << KLogInformationModel::instance()->data(KLogInformationModel::instance()->index(i, 0),
                                                         KLogInformationModel::MsgDataRole).toString();
    QVERIFY2(listed.contains(QStringLiteral("after the damage")), qPrintable(listed.join('|')));
    QTRY_COMPARE(boxes().size(), 1);
    QCOMPARE(boxes().first().second, QStringLiteral("日志数据库已损坏，已移到 %1 并新建。").arg(m_dir->filePath(aside.first())));

    // The next run finds a sound log: nothing moved, nothing to tell.
    log->close();
    KMessageService::clearAsked();
    log->open();
    qWarning("next run");
    log->sync();
    QTest::qWait(20);
    QVERIFY(boxes().isEmpty());
    // Still the one file from before: the second start must not move the new log as well.
    QCOMPARE(movedAside(m_dir->path()).size(), 1);
    QVERIFY(storedMessages(dbPath()).contains(QStringLiteral("next run")));
}

// A log that cannot be written at start (no room for its journal files, as on
// a full disk) is intact: it is not renamed as damaged, the operator is told
// the log cannot be opened, messages are counted as not stored, and once
// there is room the same log takes rows again, its old rows kept.
void TestLogRecord::fullDiskAtStartKeepsTheLog()
{
    KLogRecord *log = KLogRecord::instance();
    qWarning("kept row");
    log->sync();
    log->close();
    const QByteArray before = fileBytes(dbPath());
    QVERIFY(!before.isEmpty());
    // The absent -shm file shows that close() released the database completely. The next open()
    // therefore has to create its companions anew, which the limit below prevents.
    QVERIFY(!QFileInfo::exists(dbPath() + QStringLiteral("-shm")));

    KMessageService::clearAsked();
    quint64 unstored = 0;
    {
        // The limit is held for this block only, and close() is inside it, so whatever the log
        // tries to write while closing meets the limit too.
        FileSizeLimit limit(1024);
        QVERIFY(limit.ok());
        log->open();
        QVERIFY(log->isOpen());
        qWarning("while there is no room");
        log->sync();
        // Read before close(), while the count still belongs to this session.
        unstored = log->unstoredCount();
        log->close();
    }
    QCOMPARE(movedAside(m_dir->path()), QStringList());
    // Byte equality is stricter than finding the old rows again: the failed start may not have
    // touched the file at all.
    QCOMPARE(fileBytes(dbPath()), before);
    QCOMPARE(boxes(), (QList<QPair<QString, QString>>{{QString(), QStringLiteral("日志数据库打开失败.")}}));
    QVERIFY(unstored >= 1);

    KMessageService::clearAsked();
    log->open();
    qWarning("room again");
    log->sync();
    const QStringList stored = storedMessages(dbPath());
    QVERIFY2(stored.contains(QStringLiteral("kept row")), qPrintable(stored.join('|')));
    QVERIFY2(stored.contains(QStringLiteral("room again")), qPrintable(stored.join('|')));
    QVERIFY(boxes().isEmpty());
}

// The same on a real full file system (a small tmpfs, where this process
// may mount one): the intact log is left as it is and the operator is told
// that it cannot be opened.
void TestLogRecord::fullFileSystemAtStart()
{
    KLogRecord *log = KLogRecord::instance();
    qWarning("kept row");
    log->sync();
    // Closed before the child starts, so that the file it copies is complete and at rest.
    log->close();
    QTemporaryDir childDir;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VX_LOG_CHILD", "fullfs");
    env.insert("VX_LOG_CHILD_DIR", childDir.path());
    env.insert("VX_LOG_SOURCE", dbPath());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    // 77 is the child's code for being unable to mount. Codes 2 and 3 mean that its preparation
    // failed, and those make the test fail instead of being skipped.
    if (child.exitCode() == 77)
        QSKIP("no right to mount a file system here");
    QCOMPARE(child.exitCode(), 0);
    const QString result = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
    // In the child's line, same=1 means that the log file kept its bytes. The unstored field is a
    // flag, 1 for one or more messages, and not their number.
    QCOMPARE(result, QStringLiteral("aside=0 same=1 unstored=1 told=日志数据库打开失败."));
}

// The pending queue has a bound in rows and in characters: what does not fit
// is counted, and the log says how many rows went missing once it stores
// again. A single message beyond the character bound is counted the same way.
void TestLogRecord::pendingQueueIsBounded()
{
    KLogRecord *log = KLogRecord::instance();
    // 300 rows or 1048576 characters, whichever is reached first; the short texts below run into
    // the row bound.
    log->setPendingBound(300, 1 << 20);
    for (int i = 0; i < 1000; ++i)
        qWarning("b%d", i);
    // The oldest rows keep their place and later ones are refused: b0 to b299 are queued and the
    // other 700 are counted. 300 is also below the 1000 rows that start a flush, so nothing is
    // written in between.
    QCOMPARE(log->pendingCount(), 300);
    QCOMPARE(log->unstoredCount(), quint64(700));
    log->sync();
    QStringList stored = storedMessages(dbPath());
    // The 300 queued rows and one note about the missing 700, which comes last.
    QCOMPARE(stored.size(), 301);
    QCOMPARE(stored.at(0), QStringLiteral("b0"));
    QCOMPARE(stored.at(299), QStringLiteral("b299"));
    QCOMPARE(stored.at(300), QStringLiteral("日志队列已满，700 条日志未能保存"));

    // 2097152 characters, twice the bound, so this message cannot fit even into an empty queue.
    const QString huge(2 << 20, QLatin1Char('x'));
    qWarning().noquote() << huge;
    qWarning("small after the huge one");
    // Refusing the huge message must not block the queue for the small one after it.
    QCOMPARE(log->pendingCount(), 1);
    // The counter runs on, 700 + 1 = 701, while the note checked below gives just the one message
    // missed since the previous note.
    QCOMPARE(log->unstoredCount(), quint64(701));
    log->sync();
    stored = storedMessages(dbPath());
    QCOMPARE(stored.mid(301), (QStringList{QStringLiteral("small after the huge one"),
                                           QStringLiteral("日志队列已满，1 条日志未能保存")}));
    // init() does not touch the bound, so the wide one is put back here for the tests that follow.
    log->setPendingBound(100000, 32 * 1024 * 1024);
}

// Many threads flooding a small bound at once: the queues together never
// hold more than the bound, every message is either queued or counted, and
// the note in the log gives the exact number that went missing. What is
// stored keeps each thread's order.
void TestLogRecord::boundHoldsForManyThreads_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("perThread");
    QTest::addColumn<int>("boundRows");
    QTest::addColumn<qint64>("boundChars");
    QTest::addColumn<int>("textLength");

    QTest::newRow("rows, 8 threads") << 8 << 400 << 300 << qint64(1 << 20) << 10;
    QTest::newRow("rows, 32 threads") << 32 << 50 << 700 << qint64(1 << 20) << 10;
    // At 200 characters a message, 20000 characters hold at most 100 messages, so here the
    // character bound decides and not the 100000 rows.
    QTest::newRow("characters, 8 threads") << 8 << 400 << 100000 << qint64(20000) << 200;
    QTest::newRow("one row, 8 threads") << 8 << 100 << 1 << qint64(1 << 20) << 10;
    // Each message has 150 characters against a bound of 100, so none can be queued and all 4 * 20
    // = 80 must be counted.
    QTest::newRow("messages beyond the character bound") << 4 << 20 << 100000 << qint64(100) << 150;
}

void TestLogRecord::boundHoldsForManyThreads()
{
    QFETCH(int, threads);
    QFETCH(int, perThread);
    QFETCH(int, boundRows);
    QFETCH(qint64, boundChars);
    QFETCH(int, textLength);

    KLogRecord *log = KLogRecord::instance();
    log->setPendingBound(boundRows, boundChars);
    // The counter may already hold a number, so the test works with the difference.
    const quint64 unstoredBefore = log->unstoredCount();
    std::atomic<bool> go{false};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            // Holds the workers back until all of them have been created, so that they meet the
            // bound together and not one after another.
            while (!go.load())
                std::this_thread::yield();
            for (int n = 0; n < perThread; ++n) {
                QString text = QStringLiteral("t%1 %2 ").arg(t).arg(n);
                // Pads to exactly textLength: "t3 17 " has 6 characters and gets 4 more for a
                // length of 10. The longest prefix in the table has 7, so there is padding in
                // every message, and the split into three parts below depends on it.
                text += QString(qMax(0, textLength - text.size()), QLatin1Char('x'));
                qWarning().noquote() << text;
            }
        });
    go.store(true);
    for (auto &w : workers)
        w.join();

    // The workers have ended, so both numbers are stable. No case can queue 1000 rows or more, so
    // no flush has started by itself and taken rows out of the count.
    const int pending = log->pendingCount();
    const quint64 unstored = log->unstoredCount() - unstoredBefore;
    const int sent = threads * perThread;
    QVERIFY2(pending <= boundRows, qPrintable(QString::number(pending)));
    QVERIFY(qint64(pending) * textLength <= boundChars);
    // Every message must be in one of the two numbers and in one only. Counting a message twice or
    // dropping it unseen breaks the sum.
    QCOMPARE(quint64(pending) + unstored, quint64(sent));
    // Where a single message fits, the queue must have taken something. Refusing everything would
    // otherwise satisfy the checks above.
    if (qint64(textLength) <= boundChars)
        QVERIFY(pending > 0);

    log->sync();
    log->setPendingBound(100000, 32 * 1024 * 1024);
    const QStringList stored = storedMessages(dbPath());
    // One note covers all missing rows together, and there is none if nothing was dropped.
    QCOMPARE(stored.size(), pending + (unstored ? 1 : 0));
    if (unstored)
        QCOMPARE(stored.last(), QStringLiteral("日志队列已满，%1 条日志未能保存").arg(unstored));
    // Starts at -1 so that number 0 passes as the first row of a thread.
    std::vector<int> last(size_t(threads), -1);
    for (int i = 0; i < pending; ++i) {
        const QStringList parts = stored.at(i).mid(1).split(QLatin1Char(' '));
        QVERIFY2(parts.size() == 3, qPrintable(stored.at(i)));
        const int t = parts.at(0).toInt();
        const int n = parts.at(1).toInt();
        QVERIFY(n > last[size_t(t)]); // gaps where rows were dropped, never a step back
        last[size_t(t)] = n;
    }
}

// Rows of different threads are stored by the time they were logged, not
// thread by thread.
void TestLogRecord::threadsMergeByTime()
{
    QStringList expected;
    auto logOn = [](const QString &text) {
        // Each text comes from a new thread that is joined at once, so the real order of the
        // messages is known.
        std::thread([text] { qWarning().noquote() << text; }).join();
    };
    for (int i = 0; i < 4; ++i) {
        const QString main = QStringLiteral("main %1").arg(i);
        const QString other = QStringLiteral("other %1").arg(i);
        qWarning().noquote() << main;
        // The pauses keep neighbouring messages from sharing a millisecond, which would leave
        // their order by time open.
        QTest::qSleep(3);
        logOn(other);
        QTest::qSleep(3);
        expected << main << other;
    }
    // All eight rows are written by this single flush. A writer that emptied one thread's queue
    // after the other would store the main rows next to each other instead of alternating.
    KLogRecord::instance()->sync();
    QCOMPARE(storedMessages(dbPath()), expected);
}

// Threads that log a little and end, many of them, some at once: every row
// is stored, also those still queued when their thread ended.
void TestLogRecord::shortLivedThreads()
{
    const int rounds = 50;
    const int width = 8;
    for (int r = 0; r < rounds; ++r) {
        std::vector<std::thread> workers;
        for (int t = 0; t < width; ++t)
            workers.emplace_back([r, t] {
                for (int n = 0; n < 3; ++n)
                    qWarning("r%d t%d n%d", r, t, n);
            });
        for (auto &w : workers)
            w.join();
        if (r % 10 == 0)
            KLogRecord::instance()->sync(); // some rounds are written while others are still queued
    }
    KLogRecord::instance()->sync();
    QCOMPARE(KLogRecord::instance()->pendingCount(), 0);
    const QStringList stored = storedMessages(dbPath());
    // 50 * 8 * 3 = 1200 rows.
    QCOMPARE(stored.size(), rounds * width * 3);
    // Each text is unique, so a set of the same size means that no row was stored twice, which the
    // total alone could hide if another one were missing.
    QCOMPARE(QSet<QString>(stored.begin(), stored.end()).size(), stored.size());
}

// A message logged while a thread's own thread-local objects are being
// destroyed (after the log's own per-thread state is gone) is still stored.
void TestLogRecord::loggingFromThreadCleanUp()
{
    struct LogsWhenDestroyed
    {
        // Being set from the thread's function, this also makes sure that the object is really
        // constructed there, before the first message.
        bool armed = false;
        ~LogsWhenDestroyed()
        {
            if (armed)
                qWarning("from the thread's clean-up");
        }
    };
    std::thread([] {
        // Made before the thread's first message, so destroyed after the
        // log's state of this thread.
        static thread_local LogsWhenDestroyed last;
        last.armed = true;
        qWarning("from the thread");
    }).join();
    // join() returns after the destructors of the thread's thread-local objects have run, so the
    // late message is already queued here.
    KLogRecord::instance()->sync();
    QCOMPARE(storedMessages(dbPath()),
             (QStringList{QStringLiteral("from the thread"), QStringLiteral("from the thread's clean-up")}));
}

void TestLogRecord::queryProgress()
{
    KLogRecord *log = KLogRecord::instance();
    for (int i = 0; i < 25; ++i)
        qDebug("q%d", i);
    // Adds one row of another run, so a progress worked out over the whole table would divide by
    // 26 and not by 25.
    log->setCurrentTimeStamp(1001);
    qDebug("other run");
    log->sync();

    log->setQueryProgress(0);
    QSignalSpy progress(log, &KLogRecord::queryProgressChanged);
    QSignalSpy state(log, &KLogRecord::queryStateChanged);
    QList<double> seen;
    QMetaObject::Connection c =
        connect(log, &KLogRecord::queryProgressChanged, this, [&] { seen << log->queryProgress(); });
    QVERIFY(log->queryRun(1000));
    disconnect(c);
    // Progress is reported at the tenth and the twentieth row, as zero-based index over total: 9 /
    // 25 = 0.36 and 19 / 25 = 0.76. There is no closing report of 1, so the last value stays at
    // 0.76.
    QCOMPARE(seen, QList<double>({9.0 / 25, 19.0 / 25}));
    QCOMPARE(log->queryProgress(), 19.0 / 25);
    // One change when the query starts and one when it returns to 0.
    QCOMPARE(state.count(), 2);
    QCOMPARE(log->queryState(), 0);

    KLogInformationModel *model = KLogInformationModel::instance();
    QCOMPARE(model->rowCount(), 25);
    for (int i = 0; i < 25; ++i) {
        QCOMPARE(model->rows().at(i).message, QString("q%1").arg(i));
        QCOMPARE(model->rows().at(i).type, 0);
    }
}

void TestLogRecord::queryEmptyRun()
{
    KLogRecord *log = KLogRecord::instance();
    qDebug("x");
    log->sync();
    log->setQueryProgress(0.25);
    // The planted row shows that a run without rows empties the model, while the progress keeps
    // the 0.25 set before.
    KLogInformationModel::instance()->flashModel({QueryResult{"d", 1, "old"}});
    QVERIFY(log->queryRun(4242));
    QCOMPARE(KLogInformationModel::instance()->rowCount(), 0);
    QCOMPARE(log->queryProgress(), 0.25);
}

void TestLogRecord::querySkipsQrcRows()
{
    // Written straight into the file, because the log itself would not store the "qrc:/" text and
    // has no message type that gives an unknown label.
    QVERIFY(insertRows(dbPath(), {DbRow{5, "信息", "t", 4, "qml", "qrc:/x.qml: y"},
                                  DbRow{5, "奇怪", "t", 4, "qml", "unknown label"},
                                  DbRow{5, "报警", "t", 1, "default", "plain"}}));
    QVERIFY(KLogRecord::instance()->queryRun(5));
    const QList<QueryResult> rows = KLogInformationModel::instance()->rows();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).message, QStringLiteral("unknown label"));
    // A label that is not recognised is shown as type 3, the same as a critical message, so such a
    // row stays visible.
    QCOMPARE(rows.at(0).type, 3);
    QCOMPARE(rows.at(1).type, 2);
}

void TestLogRecord::filteredQuery_data()
{
    QTest::addColumn<bool>("draw");
    QTest::addColumn<bool>("info");
    QTest::addColumn<bool>("warning");
    QTest::addColumn<bool>("abnormal");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("filteredResult");

    // The letters in shown are the messages of the selected run in the order they were logged:
    // debug, info, warning, critical.
    QTest::newRow("all four") << true << true << true << true << "diwc" << true;
    QTest::newRow("draw only") << true << false << false << false << "d" << true;
    QTest::newRow("info and abnormal") << false << true << false << true << "ic" << true;
    QTest::newRow("warning only") << false << false << true << false << "w" << true;
    // With no type chosen the list is empty and queryFiltered() is false, although queryRun()
    // still succeeds.
    QTest::newRow("none") << false << false << false << false << "" << false;
}

void TestLogRecord::filteredQuery()
{
    QFETCH(bool, draw);
    QFETCH(bool, info);
    QFETCH(bool, warning);
    QFETCH(bool, abnormal);
    QFETCH(QString, shown);
    QFETCH(bool, filteredResult);

    KLogRecord *log = KLogRecord::instance();
    log->setCurrentTimeStamp(2000);
    qDebug("d");
    qInfo("i");
    qWarning("w");
    qCritical("c");
    // A row carries the stamp that was current when it was logged, so the four messages above stay
    // in run 2000 although they are flushed after this change.
    log->setCurrentTimeStamp(3000);
    qWarning("other run");
    log->sync();

    log->setDrawQuery(draw);
    log->setInfoQuery(info);
    log->setWarningQuery(warning);
    // Despite its name this switch governs the critical messages; the debug ones follow
    // setDrawQuery().
    log->setDebugQuery(abnormal);
    log->setAllQuery(false);
    log->setSelectTimeStamp(2000);
    // A leftover row that would show up if the query did not replace the content of the model.
    KLogInformationModel::instance()->flashModel({QueryResult{"d", 1, "old"}});

    // The filtered query always shows the selected run, whatever run is asked for.
    QVERIFY(log->queryRun(3000));
    QString got;
    for (const QueryResult &r : KLogInformationModel::instance()->rows())
        got += r.message;
    QCOMPARE(got, shown);
    QCOMPARE(log->queryFiltered(), filteredResult);

    // init() restores only the switch for all types, so the four single filters are turned on
    // again here.
    log->setAllQuery(true);
    log->setDrawQuery(true);
    log->setInfoQuery(true);
    log->setWarningQuery(true);
    log->setDebugQuery(true);
}

void TestLogRecord::queryRefusedWhileRunning()
{
    KLogRecord *log = KLogRecord::instance();
    for (int i = 0; i < 30; ++i)
        qDebug("r%d", i);
    log->sync();
    QList<bool> nested;
    log->setQueryProgress(0);
    // The slot runs inside queryRun(), so its own call is a second query begun in the middle of
    // the first.
    QMetaObject::Connection c = connect(log, &KLogRecord::queryProgressChanged, this,
                                        [&] { nested << log->queryRun(1000); });
    QVERIFY(log->queryRun(1000));
    disconnect(c);
    // Without this check the next one would also pass if the slot had never run.
    QVERIFY(!nested.isEmpty());
    QVERIFY(!nested.contains(true));
    // The refused calls must not have disturbed the outer query, which still delivers all 30 rows.
    QCOMPARE(KLogInformationModel::instance()->rowCount(), 30);
}

void TestLogRecord::queryRefusedOnOtherThread()
{
    KLogRecord *log = KLogRecord::instance();
    qDebug("x");
    log->sync();
    KLogInformationModel::instance()->flashModel({});
    // Starts as true, so the check below holds only if the call really returned false. join()
    // comes before the read, which makes the other thread's write visible here.
    bool result = true;
    std::thread other([&] { result = log->queryRun(1000); });
    other.join();
    QVERIFY(!result);
    QCOMPARE(KLogInformationModel::instance()->rowCount(), 0);
}

void TestLogRecord::showLogWindow()
{
    KLogRecord *log = KLogRecord::instance();
    qWarning("one");
    qWarning("two");
    log->showLog(); // writes what is pending first
    QTableView *view = nullptr;
    // The log does not hand out its window, so it is looked up among the top-level widgets.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *t = qobject_cast<QTableView *>(w))
            view = t;
    QVERIFY(view);
    QVERIFY(view->isVisible());
    QAbstractItemModel *model = view->model();
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->columnCount(), 6);
    QStringList headers;
    for (int c = 0; c < 6; ++c)
        headers << model->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headers, QStringList({"timeStamp", "infoType", "dateTime", "level", "category", "message"}));
    QCOMPARE(model->index(1, 5).data().toString(), QStringLiteral("two"));
    // A QPointer turns null when its object is destroyed, so the last check proves that close()
    // deleted the window and did not just hide it. No event loop runs in between, so a deletion
    // put off until later would not pass.
    QPointer<QTableView> guard(view);
    log->close(); // closing the log closes its windows
    QVERIFY(guard.isNull());
}

namespace {

// A full file system: a small tmpfs mounted over VX_LOG_CHILD_DIR in a mount
// namespace of this process alone, holding the intact log VX_LOG_SOURCE and a
// file that takes the rest of the room. The log is opened, written to and
// closed; what became of the file is printed (the tmpfs goes with the
// process). Exit code 77: no right to mount here.
int runFullFileSystemChild(int argc, char **argv)
{
    const QByteArray dir = qgetenv("VX_LOG_CHILD_DIR");
    if (!VxFullDisk::mountSmallFileSystem(dir, "512k"))
        return 77;
    QCoreApplication app(argc, argv);
    // Entered after the mount: a process already in the folder would stay in the directory
    // underneath it and miss the small file system.
    QDir::setCurrent(QString::fromLocal8Bit(dir));
    // This path lies in the parent's folder, outside the mount, so it can still be read here.
    const QByteArray before = fileBytes(qEnvironmentVariable("VX_LOG_SOURCE"));
    {
        // The copy is made before the filler, while there is room for it, and the block closes the
        // file so that its bytes are written out before the space is taken.
        QFile f(KLogRecord::databaseName());
        if (!f.open(QIODevice::WriteOnly) || f.write(before) != before.size())
            return 2;
    }
    // Must come before open(), since the log is to find the file system already full. The separate
    // exit codes tell the parent which preparation failed.
    if (!VxFullDisk::fillFileSystem(QStringLiteral("filler")))
        return 3;
    KMessageService::setScripted({});
    KLogRecord *log = KLogRecord::instance();
    log->setCurrentTimeStamp(5);
    log->open();
    qWarning("while the disk is full");
    log->sync();
    // Taken before close(), as in fullDiskAtStartKeepsTheLog().
    const quint64 unstored = log->unstoredCount();
    log->close();
    QStringList told;
    for (const KMessageService::Request &r : KMessageService::asked())
        told << r.text;
    const QStringList aside = QDir().entryList({QStringLiteral("VxLogRecord.db.bad-*")}, QDir::Files);
    // fullFileSystemAtStart() compares this line literally, so a change to its wording or its
    // order of fields must be made there as well.
    std::printf("aside=%d same=%d unstored=%d told=%s\n", int(aside.size()),
                int(fileBytes(KLogRecord::databaseName()) == before), int(unstored > 0),
                told.join(QLatin1Char('|')).toUtf8().constData());
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Decided before the QApplication below is made, because the child modes create their own
    // application object.
    const QByteArray childMode = qgetenv("VX_LOG_CHILD");
    if (!childMode.isEmpty())
        return runChild(childMode, argc, argv);
    // A zone far from UTC, so a row stamped in the wrong zone shows.
    qputenv("TZ", "CST-8");
    // Makes the C library take up the new TZ value. The sign in such a value counts westwards, so
    // "CST-8" is eight hours ahead of UTC, the 8 * 3600 seconds that storesByType() checks.
    tzset();
    // A full QApplication and not a QCoreApplication, because showLogWindow() works with real
    // widgets.
    QApplication app(argc, argv);
    TestLogRecord test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_logrecord.moc"
