#pragma once

#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantList>

// One stored row of the run log, read back through a connection of the test.
struct DbRow
{
    int timeStamp = 0;
    QString infoType;
    QString dateTime;
    int level = -1;
    QString category;
    QString message;
};

// Reads rows (in storage order) from the log database at dbPath.
QList<DbRow> readRows(const QString &dbPath, const QString &where = QString(),
                      const QVariantList &values = QVariantList());
int countRows(const QString &dbPath);
// Creates the table when needed and appends the rows.
bool insertRows(const QString &dbPath, const QList<DbRow> &rows);

// Captures every Qt message while it lives, then puts the previous handler back.
class MessageCapture
{
public:
    MessageCapture();
    ~MessageCapture();
    QList<QPair<QtMsgType, QString>> messages() const;
    QStringList texts() const;
    bool contains(QtMsgType type, const QString &text) const;

private:
    static void handler(QtMsgType type, const QMessageLogContext &, const QString &text);
    QtMessageHandler m_previous;
};
