/*
 * Keeps the set of free motor numbers and shows it as list rows. registAxis, cancelAxis and
 * replaceAxis change m_free, then rebuild derives the sorted rows and flashModel swaps them in
 * with the notifications views need. Calling flashModel directly changes the rows but not m_free,
 * so the next rebuild overwrites them.
 */
#include "kaxismodel.h"

#include <algorithm>

KAxisModel *KAxisModel::instance()
{
    static KAxisModel model;
    return &model;
}

KAxisModel::KAxisModel(QObject *parent)
    : QAbstractListModel(parent)
{
    for (int n = 1; n <= 12; ++n) {
        m_free.insert(n);
        m_axisRemains << n;
    }
}

int KAxisModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_axisRemains.size();
}

QVariant KAxisModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_axisRemains.size())
        return QVariant();
    if (role == ValueRole)
        return m_axisRemains.at(index.row());
    return 1;
}

QHash<int, QByteArray> KAxisModel::roleNames() const
{
    return {{ValueRole, "value"}};
}

bool KAxisModel::hasAxis(int n)
{
    return m_free.contains(n);
}

bool KAxisModel::registAxis(int number)
{
    if (number < 0 || !m_free.contains(number))
        return false;
    m_free.remove(number);
    rebuild();
    return true;
}

bool KAxisModel::cancelAxis(int number)
{
    if (number < 0 || m_free.contains(number))
        return false;
    m_free.insert(number);
    rebuild();
    return true;
}

bool KAxisModel::replaceAxis(int replaced, int thenew)
{
    if (replaced > 0 && !m_free.contains(replaced))
        m_free.insert(replaced);
    // Returning comes before taking, so replaceAxis(3, 3) always ends with 3 taken.
    if (thenew > 0 && m_free.contains(thenew))
        m_free.remove(thenew);
    rebuild();
    return true;
}

void KAxisModel::rebuild()
{
    QList<int> rows = m_free.values();
    std::sort(rows.begin(), rows.end());
    // The -1 row goes in front after sorting: free numbers 5, 0 and 3 give the rows -1, 0, 3, 5.
    rows.prepend(-1);
    flashModel(rows);
}

void KAxisModel::flashModel(QList<int> tmp)
{
    if (!m_axisRemains.isEmpty()) {
        // The last row is inclusive, so an empty list must skip this block or the range would be 0
        // to -1.
        beginRemoveRows(QModelIndex(), 0, m_axisRemains.size() - 1);
        m_axisRemains.clear();
        // Listeners read an empty list at this signal and the new rows at the second one.
        emit axisRemainsChanged();
        endRemoveRows();
    }
    if (!tmp.isEmpty()) {
        beginInsertRows(QModelIndex(), 0, tmp.size() - 1);
        const bool changed = m_axisRemains != tmp;
        m_axisRemains = tmp;
        if (changed)
            emit axisRemainsChanged();
        endInsertRows();
    }
}
