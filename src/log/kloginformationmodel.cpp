/*
 * Holds the log rows of one run for the view and exports them as text to the clipboard or a file.
 * flashModel() swaps in a complete new list, and the other methods only read it. The selected row
 * is not stored here: the copy methods ask KLogRecord for its index each time. File exports ask
 * for a path, build the bytes in memory and show a warning box when the write fails.
 */
#include "kloginformationmodel.h"

#include "klogrecord.h"
#include "klogservices.h"
#include "settings/ksavefile.h"

#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QTextStream>
#include <QCoreApplication>

KLogInformationModel *KLogInformationModel::instance()
{
    static KLogInformationModel model;
    return &model;
}

KLogInformationModel::KLogInformationModel(QObject *parent) : QAbstractListModel(parent) {}

int KLogInformationModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

QVariant KLogInformationModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return QVariant();
    const QueryResult &row = m_rows.at(index.row());
    switch (role) {
    case MsgDateRole:
        return row.date;
    case MsgTypeRole:
        return row.type;
    case MsgDataRole:
        return row.message;
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> KLogInformationModel::roleNames() const
{
    return {{MsgDateRole, "msgDate"}, {MsgTypeRole, "msgType"}, {MsgDataRole, "msgData"}};
}

QString KLogInformationModel::rowText(const QueryResult &row)
{
    // The date and message go in through one two-argument call, which fills both places in a
    // single pass. A "%3" inside the date text thus stays as it is instead of being replaced by
    // the message.
    return QStringLiteral("MsgType: %1,Date: %2, Msg: %3").arg(row.type).arg(row.date, row.message);
}

void KLogInformationModel::flashModel(const QList<QueryResult> &rows)
{
    // A full reset makes views drop what they cached, as no row of the old list is matched to the
    // new one.
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

QString KLogInformationModel::getCurSelContent(int)
{
    const int selected = KLogRecord::instance()->logSelectIndex();
    // The index lives outside this model and may be -1 or left from a longer list, so it is
    // checked against the current rows.
    if (selected < 0 || selected >= m_rows.size())
        return QString();
    return rowText(m_rows.at(selected));
}

void KLogInformationModel::getCurrentSelectContentToClipboard(int idx)
{
    const int selected = KLogRecord::instance()->logSelectIndex();
    // Repeats the check of getCurSelContent() so that, without a valid selection, the clipboard
    // keeps its contents instead of being overwritten with an empty string.
    if (selected < 0 || selected >= m_rows.size())
        return;
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(getCurSelContent(idx));
}

QString KLogInformationModel::getAllContent() const
{
    QString text;
    for (const QueryResult &row : m_rows) {
        text += rowText(row);
        text += QLatin1Char('\n');
    }
    return text;
}

void KLogInformationModel::getAllContentToClipboard()
{
    // An empty list likewise leaves the clipboard untouched.
    if (m_rows.isEmpty())
        return;
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(getAllContent());
}

void KLogInformationModel::saveToFile()
{
    const QDateTime shown = QDateTime::fromSecsSinceEpoch(KLogRecord::instance()->selectTimeStamp()).toLocalTime();
    // The name comes from the selected run's local start time, for example
    // "2025-07-21T14-37-32.log". Dashes separate the time parts because Windows file names can't
    // contain colons.
    const QString defaultName = shown.toString(QStringLiteral("yyyy-MM-dd'T'hh-mm-ss")) + QStringLiteral(".log");
    const QString path = VxLogServices::saveFileName(QCoreApplication::translate("KLogInformationModel", "另存为"),
                                                     QDir::currentPath() + QLatin1Char('/') + defaultName,
                                                     QCoreApplication::translate("KLogInformationModel", "日志文件 (*.log);;所有文件 (*)"));
    if (path.isEmpty())
        return;

    // The text is made in memory and replaces the file in one step, so a
    // full disk keeps a file already there and says so.
    QByteArray bytes;
    {
        QTextStream out(&bytes, QIODevice::WriteOnly);
        for (const QueryResult &row : qAsConst(m_rows))
            out << row.date << " >> " << row.message << '\n';
        // The stream buffers its output, so it must be flushed before bytes is written out. These
        // lines carry date and message but, unlike rowText(), no type.
        out.flush();
    }
    if (!VxSaveFile::write(path, bytes))
        VxLogServices::warningBox(QCoreApplication::translate("KLogInformationModel", "错误"), QCoreApplication::translate("KLogInformationModel", "无法打开文件进行写入"));
}

void KLogInformationModel::downToFile(QString str)
{
    // Only the folder is passed, so no file name is suggested here. The text written is the
    // caller's, not the model's rows.
    const QString path = VxLogServices::saveFileName(QCoreApplication::translate("KLogInformationModel", "另存为"), QDir::currentPath(),
                                                     QCoreApplication::translate("KLogInformationModel", "文本文件 (*.txt);;所有文件 (*)"));
    if (path.isEmpty())
        return;
    QByteArray bytes;
    {
        QTextStream out(&bytes, QIODevice::WriteOnly);
        out << str;
        out.flush();
    }
    if (!VxSaveFile::write(path, bytes))
        VxLogServices::warningBox(QCoreApplication::translate("KLogInformationModel", "错误"), QCoreApplication::translate("KLogInformationModel", "无法打开文件进行写入"));
}
