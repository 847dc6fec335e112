#pragma once
// Holder of the settings database "Varnex.db": one SQLite table VarnexJsonData
// (id INTEGER PRIMARY KEY, jsonData) whose single row, id 1, holds the platform
// setup document as JSON text. The database is opened once, by a relative name,
// on Qt's default connection, before the start-up changes the working directory.
//
// Every step is checked: reads tell a missing row from a failure, writes report
// whether they stored anything, and a failed open is remembered so that the
// program can say so once the application object exists.

#include <QFile>
#include <QSqlDatabase>
#include <QString>

class VxFile : public QFile
{
public:
    enum class ReadStatus {
        Found,  // a row was read
        NoRow,  // the table or its row does not exist yet (a new database)
        Failed, // the database is not open, or a statement failed
    };

    static VxFile *instance();

    static QString databaseName(); // "Varnex.db"

    // Opens the database once; later calls do nothing, whatever the outcome.
    // A failed open is shown through the message service at once when the
    // application object exists, else by showOpenFailure() later.
    void openDatabase();
    bool openFailed() const;
    bool isDatabaseOpen() const;
    // Absolute path of the database file, fixed when it was opened.
    QString databasePath() const;
    QString lastError() const;

    // Shows "Varnex.db打开失败!" once, when the open has failed.
    void showOpenFailure();

    // The stored document text. On NoRow and Failed json keeps what the caller
    // put in it.
    ReadStatus readJson(QString &json);
    // False only on a failure; a missing row leaves json unchanged and is true.
    bool readJsonData(QString &json);

    // Replaces the stored document (in one transaction); false when the database
    // is not open, a step fails or there was no row to replace.
    bool updateJsonData(const QString &json);

    // Creates the table (storage 0: TEXT column, any other: BLOB column, the
    // document stored as UTF-8 bytes) and inserts row 1. An empty document is
    // refused. False when nothing was stored (e.g. row 1 exists already).
    bool insertJsonData(const QString &json, int storage = 0);

private:
    VxFile() = default;
    bool fail(const QString &what, const QString &error);

    QSqlDatabase m_db;
    bool m_opened = false;
    bool m_openFailed = false;
    bool m_failureShown = false;
    QString m_path;
    QString m_lastError;
};
