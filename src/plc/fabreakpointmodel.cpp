/*
 * Keeps the set of marked lines and offers it in two forms: a flag per row for the view and a
 * sorted 1-based list. setBreakPoint changes the set and derives the list from it, so the list
 * must not be edited on its own.
 */
#include "fabreakpointmodel.h"

#include <algorithm>

FaBreakPointModel::FaBreakPointModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

FaBreakPointModel::~FaBreakPointModel() = default;

int FaBreakPointModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_lineCount;
}

QVariant FaBreakPointModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != IsBreakPointRole || index.row() < 0 || index.row() >= m_lineCount)
        return QVariant();
    return m_breakPoints.contains(index.row());
}

QHash<int, QByteArray> FaBreakPointModel::roleNames() const
{
    return {{IsBreakPointRole, "isBreakPoint"}};
}

void FaBreakPointModel::setLineCount(int lineCount)
{
    beginResetModel();
    m_lineCount = std::max(0, lineCount);
    endResetModel();
}

void FaBreakPointModel::setBreakPoint(int index, bool isBreakPoint)
{
    if (index < 0 || index >= m_lineCount)
        return;
    if (isBreakPoint)
        m_breakPoints.insert(index);
    else
        m_breakPoints.remove(index);
    // Rebuilt from the whole set, lines past the current count included. QSet has no order, hence
    // the sort. Rows 4 and 0 give [1, 5].
    QList<int> list;
    for (int line : qAsConst(m_breakPoints))
        list << line + 1;
    std::sort(list.begin(), list.end());
    if (list != m_breakPointList) {
        m_breakPointList = list;
        emit breakPointListChanged();
    }
    emit dataChanged(this->index(index), this->index(index));
}

bool FaBreakPointModel::getBreakPoint(int index) const
{
    return index >= 0 && index < m_lineCount && m_breakPoints.contains(index);
}
