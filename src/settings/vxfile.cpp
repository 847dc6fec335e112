/*
 * Keeps one JSON document in a SQLite table through a single shared object. openDatabase has to
 * run first: it sets the flags that isDatabaseOpen combines, and reads and writes are refused
 * until that holds. updateJsonData only replaces an existing row, so a new database first needs
 * insertJsonData, which also creates the table. Failed statements go through fail, which keeps the
 * text for lastError and logs it.
 */
#include "vxfile.h"

#include "kmessageservice.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

// The object is built on the first call and lives until the program exits; callers must not delete
// it.
VxFile *VxFile::instance()
{
    static VxFile file;
    return &file;
}

QString VxFile::databaseName() { return QStringLiteral("Varnex.db"); }

void VxFile::openDatabase()
{
    if (m_opened)
        return;
    // Set before the attempt, so a failed open is not tried again; m_openFailed carries the
    // outcome.
    m_opened = true;
    m_path = QFileInfo(databaseName()).absoluteFilePath();
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    m_db.setDatabaseName(databaseName());
    if (!m_db.isValid() || !m_db.open()) {
        m_openFailed = true;
        fail(QStringLiteral("open"), m_db.lastError().text());
        if (QCoreApplication::instance())
            showOpenFailure();
    }
}

bool VxFile::openFailed() const { return m_openFailed; }

bool VxFile::isDatabaseOpen() const { return m_opened && !m_openFailed && m_db.isOpen(); }

QString VxFile::databasePath() const { return m_path; }

QString VxFile::lastError() const { return m_lastError; }

void VxFile::showOpenFailure()
{
    if (!m_openFailed || m_failureShown)
        return;
    m_failureShown = true;
    KMessageService::warning(QStringLiteral("Varnex"), QCoreApplication::translate("VxFile", "Varnex.db打开失败!"), KMessageService::Ok,
                             KMessageService::Ok);
}

// The result is false in every case, so bool methods can end with it directly; readJson drops it
// and returns Failed itself.
bool VxFile::fail(const QString &what, const QString &error)
{
    m_lastError = what + QStringLiteral(": ") + error;
    qWarning().noquote() << "Varnex.db" << m_lastError;
    return false;
}

VxFile::ReadStatus VxFile::readJson(QString &json)
{
    if (!isDatabaseOpen()) {
        fail(QStringLiteral("read"), QStringLiteral("database not open"));
        return ReadStatus::Failed;
    }
    QSqlQuery q(m_db);
    // A new database has no table yet: that is "no row", not a failure.
    if (!q.prepare(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?"))) {
        fail(QStringLiteral("read"), q.lastError().text());
        return ReadStatus::Failed;
    }
    q.addBindValue(QStringLiteral("VarnexJsonData"));
    // count(*) yields one row even when it counts nothing, so a missing row here is a failure.
    if (!q.exec() || !q.next()) {
        fail(QStringLiteral("read"), q.lastError().text());
        return ReadStatus::Failed;
    }
    if (q.value(0).toInt() == 0)
        return ReadStatus::NoRow;

    QSqlQuery select(m_db);
    if (!select.exec(QStringLiteral("select jsonData from VarnexJsonData"))) {
        fail(QStringLiteral("read"), select.lastError().text());
        return ReadStatus::Failed;
    }
    if (!select.next()) {
        // next() is false both after the last row and on an error; lastError tells the two apart.
        if (select.lastError().isValid()) {
            fail(QStringLiteral("read"), select.lastError().text());
            return ReadStatus::Failed;
        }
        return ReadStatus::NoRow;
    }
    const QVariant v = select.value(0);
    // insertJsonData may have stored text or UTF-8 bytes; decoding by the stored type lets either
    // be read.
    json = v.type() == QVariant::ByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString();
    return ReadStatus::Found;
}

bool VxFile::readJsonData(QString &json) { return readJson(json) != ReadStatus::Failed; }

bool VxFile::updateJsonData(const QString &json)
{
    if (!isDatabaseOpen())
        return fail(QStringLiteral("update"), QStringLiteral("database not open"));
    if (!m_db.transaction())
        return fail(QStringLiteral("update: begin"), m_db.lastError().text());
    QSqlQuery q(m_db);
    if (!q.prepare(QStringLiteral("UPDATE VarnexJsonData SET jsonData = ?"))) {
        const QString e = q.lastError().text();
        m_db.rollback();
        return fail(QStringLiteral("update"), e);
    }
    q.addBindValue(json);
    if (!q.exec()) {
        const QString e = q.lastError().text();
        m_db.rollback();
        return fail(QStringLiteral("update"), e);
    }
    const int rows = q.numRowsAffected();
    // An UPDATE that matches no row still succeeds in SQL, so the row count is what shows that
    // nothing was stored.
    if (rows < 1) {
        m_db.rollback();
        return fail(QStringLiteral("update"), QStringLiteral("no stored row to replace"));
    }
    if (!m_db.commit()) {
        // Read before the rollback, which may replace the connection's last error.
        const QString e = m_db.lastError().text();
        m_db.rollback();
        return fail(QStringLiteral("update: commit"), e);
    }
    return true;
}

bool VxFile::insertJsonData(const QString &json, int storage)
{
    if (json.isEmpty()) {
        qInfo("数据为Null,操作拦截");
        return false;
    }
    if (!isDatabaseOpen())
        return fail(QStringLiteral("insert"), QStringLiteral("database not open"));
    QSqlQuery q(m_db);
    // The column type counts only when the table is first created; IF NOT EXISTS leaves an
    // existing table as it is.
    const QString create =
        storage == 0 ? QStringLiteral("CREATE TABLE IF NOT EXISTS VarnexJsonData (id INTEGER PRIMARY KEY,jsonData TEXT NOT NULL);")
                     : QStringLiteral("CREATE TABLE IF NOT EXISTS VarnexJsonData (id INTEGER PRIMARY KEY,jsonData BLOB NOT NULL);");
    if (!q.exec(create))
        return fail(QStringLiteral("create table"), q.lastError().text());
    if (!q.prepare(QStringLiteral("INSERT INTO VarnexJsonData (id, jsonData) VALUES (?, ?)")))
        return fail(QStringLiteral("insert"), q.lastError().text());
    // The fixed id makes a second insert break the primary key and fail instead of adding another
    // document.
    q.addBindValue(1);
    q.addBindValue(storage == 0 ? QVariant(json) : QVariant(json.toUtf8()));
    if (!q.exec())
        return fail(QStringLiteral("insert"), q.lastError().text());
    return true;
}
