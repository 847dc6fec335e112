#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>

// One log row as the log dialog shows it.
struct QueryResult
{
    QString date; // the row's dateTime text, "yyyy-MM-dd  hh:mm:ss.zzz"
    int type = 3; // 0 "绘图", 1 "信息", 2 "报警", 3 anything else ("异常")
    QString message;

    bool operator==(const QueryResult &o) const
    {
        return type == o.type && date == o.date && message == o.message;
    }
};

// The rows of the run shown in the log dialog. The run log's queries replace
// the whole list; QML reads it through three roles.
class KLogInformationModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Roles { MsgDateRole = Qt::UserRole + 1, MsgTypeRole, MsgDataRole };

    static KLogInformationModel *instance();
    explicit KLogInformationModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<QueryResult> &rows() const { return m_rows; }

    // Text of one row: "MsgType: %d,Date: %s, Msg: %s".
    static QString rowText(const QueryResult &row);

public slots:
    void flashModel(const QList<QueryResult> &rows);
    // The selected row is the run log's logSelectIndex; idx is not consulted.
    QString getCurSelContent(int idx);
    void getCurrentSelectContentToClipboard(int idx);
    // Every row, one per line, in list order.
    QString getAllContent() const;
    void getAllContentToClipboard();
    void saveToFile();
    void downToFile(QString str);

private:
    QList<QueryResult> m_rows;
};
