/*
 * Builds a private folder tree, seeds the files and databases a child run reads, starts the child
 * and parses what it leaves behind. The constructor places the binaries; if that fails, m_valid
 * stays false and m_error says why. Settings, recent files and card answers have to be written
 * before the child starts, and environment() looks at the script file at the moment it is called.
 * start() deletes the text files of the previous run, so their readers describe the latest one.
 * Database access goes through a connection with a fresh name that is unregistered afterwards.
 */
#include "vxsandbox.h"

#include <QRegularExpression>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>

#include <unistd.h>

namespace {

// When the variable is unset this is empty, and QDir then looks in the current directory.
QString testBin()
{
    return QString::fromLocal8Bit(qgetenv("VARNEX_TEST_BIN"));
}

bool linkOrCopy(const QString &from, const QString &to)
{
    // A hard link costs no space and, unlike a symbolic link, makes the running program see the
    // sandbox as its own folder. It cannot cross file systems, hence the copy below.
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    // The copy has to stay executable, so it takes over the permissions of the source.
    return QFile::copy(from, to) && QFile::setPermissions(to, QFile::permissions(from));
}

} // namespace

VarnexSandbox::VarnexSandbox()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    QDir root(m_dir.path());
    root.mkpath(QStringLiteral("bin"));
    root.mkpath(QStringLiteral("start"));
    root.mkpath(QStringLiteral("lock"));
    m_lockDir = root.filePath(QStringLiteral("lock"));
    // Only the name is set here. The file comes into being with the first scriptCard() call, and
    // environment() tests for its existence.
    m_scriptFile = root.filePath(QStringLiteral("card-script.txt"));
    const QString bin = testBin();
    for (const char *name : {"varnex", "libmotcard.so"}) {
        const QString from = QDir(bin).filePath(QLatin1String(name));
        if (!linkOrCopy(from, QDir(binDir()).filePath(QLatin1String(name)))) {
            m_error = QStringLiteral("cannot place %1 in the sandbox").arg(from);
            return;
        }
    }
    // Reached only when both binaries are in place.
    m_valid = true;
}

bool VarnexSandbox::writeSettings(const QJsonObject &userSetting)
{
    QJsonObject document;
    document.insert(QStringLiteral("userSetting"), userSetting);
    return writeSetup(document);
}

QJsonObject VarnexSandbox::readSetup() const
{
    const QString connection = QUuid::createUuid().toString();
    QJsonObject doc;
    {
        // The handle and the query live in this inner block because removeDatabase() may run only
        // after both are destroyed; otherwise Qt warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(QDir(startDir()).filePath(QStringLiteral("Varnex.db")));
        if (db.open()) {
            QSqlQuery q(db);
            // A missing table, an empty table or text that is not a JSON object all leave doc
            // empty.
            if (q.exec(QStringLiteral("SELECT jsonData FROM VarnexJsonData ORDER BY id LIMIT 1")) && q.next())
                doc = QJsonDocument::fromJson(q.value(0).toString().toUtf8()).object();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return doc;
}

// Replaces whatever was stored: afterwards the table holds one row with id 1, the row readSetup()
// picks.
bool VarnexSandbox::writeSetup(const QJsonObject &document)
{
    const QString json = QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Indented));
    const QString connection = QUuid::createUuid().toString();
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(QDir(startDir()).filePath(QStringLiteral("Varnex.db")));
        if (db.open()) {
            QSqlQuery q(db);
            // The order matters, since SQLite can prepare the insert only once the table exists.
            // The chain stops at the first failure, so lastError() below belongs to the statement
            // that failed.
            ok = q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS VarnexJsonData (id INTEGER PRIMARY KEY,"
                                       "jsonData TEXT NOT NULL)"))
                 && q.exec(QStringLiteral("DELETE FROM VarnexJsonData"))
                 && q.prepare(QStringLiteral("INSERT INTO VarnexJsonData (id, jsonData) VALUES (1, ?)"));
            if (ok) {
                // Binding spares the JSON text any quoting.
                q.addBindValue(json);
                ok = q.exec();
            }
            if (!ok)
                m_error = q.lastError().text();
            db.close();
        } else {
            m_error = db.lastError().text();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

bool VarnexSandbox::writeRecentFiles(const QStringList &files)
{
    // Before the first run the data folder may not exist, and opening a file does not create its
    // folder.
    QDir().mkpath(dataDir());
    QFile f(QDir(dataDir()).filePath(QStringLiteral("recentFiles.dat")));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Two files a and b become "a|b" with no separator at the end; an empty list leaves an empty
    // file and still counts as success.
    const QByteArray text = files.join(QLatin1Char('|')).toUtf8();
    return f.write(text) == text.size();
}

// Adds one "command<TAB>answer" line. Lines pile up over calls and survive start(), so an answer
// stays in force for later runs of the same sandbox.
void VarnexSandbox::scriptCard(const QString &command, const QString &answer)
{
    QFile f(m_scriptFile);
    if (f.open(QIODevice::WriteOnly | QIODevice::Append))
        f.write((command + QLatin1Char('\t') + answer + QLatin1Char('\n')).toUtf8());
}

QProcessEnvironment VarnexSandbox::environment(int quitMs) const
{
    // Starting from the caller's environment keeps things such as search paths; the entries below
    // then override it.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    env.insert(QStringLiteral("VARNEX_LOCK_DIR"), m_lockDir);
    env.insert(QStringLiteral("VARNEX_TRACE_FILE"), m_dir.filePath(QStringLiteral("trace.txt")));
    env.insert(QStringLiteral("VARNEX_SCRIPTED_MESSAGES"), QString());
    env.insert(QStringLiteral("VARNEX_MESSAGE_RECORD"), m_dir.filePath(QStringLiteral("messages.txt")));
    env.insert(QStringLiteral("MOTCARD_SIM_COMMAND_LOG"), m_dir.filePath(QStringLiteral("card-log.txt")));
    env.insert(QStringLiteral("MOTCARD_SIM_UNKNOWN_LOG"), m_dir.filePath(QStringLiteral("card-unknown.txt")));
    if (QFile::exists(m_scriptFile))
        env.insert(QStringLiteral("MOTCARD_SIM_SCRIPT"), m_scriptFile);
    else
        env.remove(QStringLiteral("MOTCARD_SIM_SCRIPT"));
    // These could be inherited from the shell that runs the tests and would change the child. A
    // test that wants one passes it through the extra argument of run(), which is applied later.
    env.remove(QStringLiteral("VARNEX_MAIN_QML"));
    env.remove(QStringLiteral("VARNEX_TEST_CRASH"));
    // Zero is a real value and is passed on as "0"; only a negative number removes the variable.
    if (quitMs >= 0)
        env.insert(QStringLiteral("VARNEX_TEST_QUIT_MS"), QString::number(quitMs));
    else
        env.remove(QStringLiteral("VARNEX_TEST_QUIT_MS"));
    return env;
}

void VarnexSandbox::start(QProcess &process, const QStringList &arguments, const QProcessEnvironment &env) const
{
    // A trace left from an earlier run would let waitForStep() succeed before the new child has
    // done anything.
    for (const char *name : {"trace.txt", "card-log.txt", "card-unknown.txt", "messages.txt"})
        QFile::remove(m_dir.filePath(QLatin1String(name)));
    process.setProcessEnvironment(env);
    // Varnex.db lies in this folder, where writeSetup() put it.
    process.setWorkingDirectory(startDir());
    process.start(QDir(binDir()).filePath(QStringLiteral("varnex")), arguments);
}

ChildResult VarnexSandbox::finish(QProcess &process, int timeoutMs)
{
    ChildResult result;
    result.finished = process.waitForFinished(timeoutMs);
    if (!result.finished) {
        // After the kill a second, bounded wait collects the process so that its exit status can
        // be read. finished stays false, which tells a timeout from a crash.
        process.kill();
        process.waitForFinished(5000);
    }
    result.status = process.exitStatus();
    result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

ChildResult VarnexSandbox::run(const QStringList &arguments, int quitMs, const QProcessEnvironment &extra,
                               int timeoutMs) const
{
    QProcessEnvironment env = environment(quitMs);
    // Applied last, so extra wins over the defaults, even over the quit time derived from quitMs.
    // It can set variables but not remove them.
    for (const QString &key : extra.keys())
        env.insert(key, extra.value(key));
    QProcess process;
    start(process, arguments, env);
    return finish(process, timeoutMs);
}

QStringList VarnexSandbox::readLines(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(f.readAll());
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList VarnexSandbox::trace() const
{
    return readLines(m_dir.filePath(QStringLiteral("trace.txt")));
}

QStringList VarnexSandbox::cardLog() const
{
    return readLines(m_dir.filePath(QStringLiteral("card-log.txt")));
}

QStringList VarnexSandbox::unknownCommands() const
{
    return readLines(m_dir.filePath(QStringLiteral("card-unknown.txt")));
}

QStringList VarnexSandbox::messages() const
{
    return readLines(m_dir.filePath(QStringLiteral("messages.txt")));
}

QStringList VarnexSandbox::logMessages() const
{
    QStringList out;
    const QString connection = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        // Unlike Varnex.db, this database lies in the data folder beside the program.
        db.setDatabaseName(QDir(dataDir()).filePath(QStringLiteral("VxLogRecord.db")));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("select message from VarnexLog order by rowid")))
                while (q.next())
                    out << q.value(0).toString();
            // Ends the active select so that it no longer holds the database when the connection
            // closes.
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return out;
}

// Polls the trace file, reading it anew each time. The name must equal the text before the tab
// exactly. The child's exit is not noticed, so a step that never comes costs the whole timeout.
bool VarnexSandbox::waitForStep(const QString &step, int timeoutMs) const
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (stepNames(trace()).contains(step))
            return true;
        QThread::msleep(20);
    }
    return false;
}

// "ready<TAB>12" gives "ready"; a line without a tab is kept whole.
QStringList VarnexSandbox::stepNames(const QStringList &trace)
{
    QStringList names;
    for (const QString &line : trace)
        names.append(line.section(QLatin1Char('\t'), 0, 0));
    return names;
}

QStringList VarnexSandbox::withoutPolls(const QStringList &cardLog)
{
    // motor status, IO words, laser outputs and the rotary count
    static const QRegularExpression poll(
        QStringLiteral("^(#\\d+MI|#\\d+P|\\*GPRIN1|\\*GPOUT1|\\*(L32|H24)EX(R?IN|OUT)\\d+|laser)$"));
    QStringList commands;
    for (const QString &c : cardLog) {
        // The pattern is anchored at both ends, so "#1P" is dropped as a query while "#1P100"
        // stays as a command.
        if (!poll.match(c).hasMatch())
            commands.append(c);
    }
    return commands;
}

// The two commands must be direct neighbours, so pass a log filtered by withoutPolls(); a query
// between them would hide the pair. The first pair counts: for "x", "close buffer", "SPWM CLOSE"
// the result is 1.
int VarnexSandbox::shutdownBegins(const QStringList &commands)
{
    for (int i = 0; i + 1 < commands.size(); ++i) {
        if (commands.at(i) == QLatin1String("close buffer") && commands.at(i + 1) == QLatin1String("SPWM CLOSE"))
            return i;
    }
    return -1;
}

QJsonObject VarnexSandbox::quietSettings()
{
    QJsonObject s;
    s.insert(QStringLiteral("isStartNotifyReturnHome"), false);
    s.insert(QStringLiteral("isStartNotifyChcCapCal"), false);
    s.insert(QStringLiteral("autoOpenLastFile"), false);
    return s;
}

QString VarnexSandbox::describe(const ChildResult &r)
{
    // Only the last 3000 characters of stderr are kept, as the end is closest to the failure.
    return QStringLiteral("finished=%1 status=%2 code=%3\nstderr:\n%4")
        .arg(r.finished)
        .arg(int(r.status))
        .arg(r.exitCode)
        .arg(r.err.right(3000));
}
