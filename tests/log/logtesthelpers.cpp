/*
 * Reads, counts and writes rows of the VarnexLog table in a SQLite file, and records Qt messages,
 * so that tests can check both. Each database helper opens its own connection under a fresh name
 * and removes it before returning, so no connection outlives a call. The capture works through a
 * process-wide message handler that appends to one static list guarded by a mutex. Constructing a
 * MessageCapture empties that list, so a second one discards what the first had gathered.
 */
#include "logtesthelpers.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

namespace {
// Qt keeps connections in a registry by name, and adding a name already in use replaces the
// earlier connection; a new UUID per call avoids that.
QString newConnectionName()
{
    return QStringLiteral("test.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QMutex s_captureLock;
QList<QPair<QtMsgType, QString>> s_captured;
} // namespace

// The where text goes into the SQL unchanged, and values fill its ? placeholders in order. A
// failed open or query gives an empty list, just like no match.
QList<DbRow> readRows(const QString &dbPath, const QString &where, const QVariantList &values)
{
    QList<DbRow> rows;
    const QString name = newConnectionName();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(dbPath);
        if (db.open()) {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            QString sql = QStringLiteral(
                "select timeStamp, infoType, dateTime, level, category, message from VarnexLog");
            if (!where.isEmpty())
                sql += QStringLiteral(" where ") + where;
            sql += QStringLiteral(" order by rowid");
            q.prepare(sql);
            for (const QVariant &v : values)
                q.addBindValue(v);
            if (q.exec()) {
                while (q.next()) {
                    DbRow r;
                    r.timeStamp = q.value(0).toInt();
                    r.infoType = q.value(1).toString();
                    r.dateTime = q.value(2).toString();
                    r.level = q.value(3).toInt();
                    r.category = q.value(4).toString();
                    r.message = q.value(5).toString();
                    rows.append(r);
                }
            }
            q.finish();
            db.close();
        }
    }
    // Must stay outside the block above: db and the query have to be destroyed first, or Qt warns
    // that the connection is still in use.
    QSqlDatabase::removeDatabase(name);
    return rows;
}

// Returns -1 when the file cannot be opened or the query fails, so 0 means an existing but empty
// table.
int countRows(const QString &dbPath)
{
    int n = -1;
    const QString name = newConnectionName();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(dbPath);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("select count(*) from VarnexLog")) && q.next())
                n = q.value(0).toInt();
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return n;
}

bool insertRows(const QString &dbPath, const QList<DbRow> &rows)
{
    bool ok = false;
    const QString name = newConnectionName();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(dbPath);
        if (db.open()) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("create table if not exists VarnexLog ( timeStamp unsigned int, infoType "
                                  "varchar(25), dateTime varchar(25), level int, category varchar(12), message "
                                  "varchar(100) )"));
            ok = db.transaction();
            q.prepare(QStringLiteral("insert into VarnexLog values (?, ?, ?, ?, ?, ?)"));
            for (const DbRow &r : rows) {
                q.addBindValue(r.timeStamp);
                q.addBindValue(r.infoType);
                q.addBindValue(r.dateTime);
                q.addBindValue(r.level);
                q.addBindValue(r.category);
                q.addBindValue(r.message);
                // exec() stands first so that later rows are still inserted after one fails; the
                // result is then false although the other rows are committed.
                ok = q.exec() && ok;
            }
            ok = db.commit() && ok;
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

MessageCapture::MessageCapture()
{
    {
        QMutexLocker lock(&s_captureLock);
        s_captured.clear();
    }
    // Installed only after the list is cleared, so no message of this capture is lost.
    m_previous = qInstallMessageHandler(handler);
}

MessageCapture::~MessageCapture()
{
    qInstallMessageHandler(m_previous);
}

// Nothing is passed on to the previous handler, so messages stay out of the usual output during a
// capture.
void MessageCapture::handler(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    QMutexLocker lock(&s_captureLock);
    s_captured.append(qMakePair(type, text));
}

QList<QPair<QtMsgType, QString>> MessageCapture::messages() const
{
    QMutexLocker lock(&s_captureLock);
    return s_captured;
}

QStringList MessageCapture::texts() const
{
    QStringList out;
    for (const auto &m : messages())
        out << m.second;
    return out;
}

bool MessageCapture::contains(QtMsgType type, const QString &text) const
{
    for (const auto &m : messages())
        if (m.first == type && m.second == text)
            return true;
    return false;
}
