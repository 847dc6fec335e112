#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QSet>

// The break points of the script editor: one row per line of the edited
// text, and the set of the lines (0-based) that carry a break point.
// breakPointList gives them 1-based, as the debugger compares them with the
// line numbers of the engine.
class FaBreakPointModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QList<int> breakPointList READ breakPointList NOTIFY breakPointListChanged)
public:
    enum Roles { IsBreakPointRole = Qt::UserRole + 1 };

    explicit FaBreakPointModel(QObject *parent = nullptr);
    ~FaBreakPointModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    QList<int> breakPointList() const { return m_breakPointList; }

public slots:
    // A negative count is taken as 0; the break point set is kept.
    void setLineCount(int lineCount);
    void setBreakPoint(int index, bool isBreakPoint);
    bool getBreakPoint(int index) const;

signals:
    void breakPointListChanged();

private:
    int m_lineCount = 0;
    QSet<int> m_breakPoints;
    QList<int> m_breakPointList;
};
