/*
 * Keeps the cut order as 17 rows and lets a dialog reorder them, set sort types, count entities
 * per layer and undo the whole session. Moving a row goes through swapLayers, which exchanges
 * layers but leaves each sort type at its position. The sort types are held twice, in m_rows and
 * in the m_sortTypes list the property shows, so setSortType, fromJson and cancelEdit update both.
 * The entity source is shared by all models and guarded by its own mutex; the rows have no lock.
 */
#include "klayersortmodel.h"

#include <QDebug>
#include <QJsonObject>
#include <QMutex>

#include <cmath>

#include "kprocessparameterkinds.h"

namespace {

// Guards the function returned by source(); code that reads or replaces it must hold this lock.
QMutex s_sourceLock;
KLayerSortModel::EntityLayerSource &source()
{
    static KLayerSortModel::EntityLayerSource s;
    return s;
}

} // namespace

KLayerSortModel::KLayerSortModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_rows(defaultRows())
{
    for (int i = 0; i < rowCountFixed; ++i)
        m_sortTypes.append(0);
}

KLayerSortModel::~KLayerSortModel() = default;

KLayerSortModel *KLayerSortModel::instance()
{
    static KLayerSortModel model;
    return &model;
}

void KLayerSortModel::setEntityLayerSource(EntityLayerSource s)
{
    QMutexLocker lock(&s_sourceLock);
    source() = std::move(s);
}

QVector<LayerSortNode> KLayerSortModel::defaultRows()
{
    QVector<LayerSortNode> rows(rowCountFixed);
    for (int i = 0; i < rowCountFixed; ++i)
        rows[i].layerIndex = i;
    return rows;
}

// A valid parent gets 0 because the list is flat and rows have no children.
int KLayerSortModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_rows.size(); }

QVariant KLayerSortModel::data(const QModelIndex &index, int role) const
{
    const int r = index.row();
    if (r < 0 || r >= m_rows.size())
        return QVariant();
    switch (role) {
    case EntityCountRole: return m_rows[r].entityCount;
    case LayerIndexRole: return m_rows[r].layerIndex;
    case SortTypeRole: return m_rows[r].sortType;
    default: return QVariant();
    }
}

QHash<int, QByteArray> KLayerSortModel::roleNames() const
{
    return {{EntityCountRole, "entityCount"}, {LayerIndexRole, "layerIndex"}, {SortTypeRole, "sortType"}};
}

void KLayerSortModel::setCurrentIndex(int value)
{
    if (m_currentIndex == value)
        return;
    m_currentIndex = value;
    emit currentIndexChanged();
}

// Replaces only the property's list, at whatever length the caller gives; m_rows keeps its own
// sort types, and toJson reads those.
void KLayerSortModel::setSortTypes(const QList<int> &value)
{
    if (m_sortTypes == value)
        return;
    m_sortTypes = value;
    emit sortTypesChanged();
}

void KLayerSortModel::swapLayers(int a, int b)
{
    std::swap(m_rows[a].layerIndex, m_rows[b].layerIndex);
    std::swap(m_rows[a].entityCount, m_rows[b].entityCount);
    emit dataChanged(index(std::min(a, b)), index(std::max(a, b)));
}

void KLayerSortModel::toUp()
{
    // Row 1 cannot move up, since that would push the mark layer out of row 0. From row 3 the
    // layer goes to row 2 and the selection follows it.
    if (m_currentIndex < 2 || m_currentIndex > rowCountFixed - 1)
        return;
    swapLayers(m_currentIndex, m_currentIndex - 1);
    --m_currentIndex;
    emit currentIndexChanged();
}

void KLayerSortModel::toDown()
{
    if (m_currentIndex < 1 || m_currentIndex > rowCountFixed - 2)
        return;
    swapLayers(m_currentIndex, m_currentIndex + 1);
    ++m_currentIndex;
    emit currentIndexChanged();
}

void KLayerSortModel::setSortType(int idx, int type)
{
    if (idx < 1 || idx > rowCountFixed - 1)
        return;
    m_rows[idx].sortType = type;
    // setSortTypes may have left a list shorter than idx, so it is padded with zeros before the
    // entry is written.
    while (m_sortTypes.size() <= idx)
        m_sortTypes.append(0);
    m_sortTypes[idx] = type;
    emit sortTypesChanged();
    emit dataChanged(index(idx), index(idx));
}

void KLayerSortModel::updateEntitysCount()
{
    EntityLayerSource s;
    {
        // The function is copied under the lock and called after it is released, so a slow source
        // does not block setEntityLayerSource, and a source that calls it does not deadlock.
        QMutexLocker lock(&s_sourceLock);
        s = source();
    }
    QVector<int> counts(rowCountFixed, 0);
    if (s)
        for (int layer : s())
            if (layer >= 0 && layer < rowCountFixed)
                ++counts[layer];
    beginResetModel();
    // Counts are gathered by layer number and then looked up through each row's layerIndex, so a
    // reordered row still shows its own layer's count. With no source installed, every count
    // becomes 0.
    for (LayerSortNode &row : m_rows)
        row.entityCount = row.layerIndex >= 0 && row.layerIndex < rowCountFixed ? counts[row.layerIndex] : 0;
    endResetModel();
}

QJsonArray KLayerSortModel::toJson() const
{
    QJsonArray a;
    for (const LayerSortNode &row : m_rows)
        a.append(QJsonObject{{QStringLiteral("layerIndex"), row.layerIndex}, {QStringLiteral("sortType"), row.sortType}});
    return a;
}

bool KLayerSortModel::fromJson(const QJsonArray &array)
{
    // Loading starts from the present rows, so a short array leaves the later rows as they are,
    // and entries past 17 are ignored. The check therefore covers the merged result: over the
    // default order, an array with layers 0 and 2 leaves layer 2 in row 2 as well and is rejected
    // as a duplicate.
    QVector<LayerSortNode> rows = m_rows;
    const int n = std::min(int(array.size()), int(rowCountFixed));
    for (int i = 0; i < n; ++i) {
        const QJsonObject o = array.at(i).toObject();
        rows[i].layerIndex = KProcessKinds::readWholeOrZero(o.value(QStringLiteral("layerIndex")));
        rows[i].sortType = KProcessKinds::readWholeOrZero(o.value(QStringLiteral("sortType")));
    }
    // Every layer exactly once, the mark layer first.
    QVector<bool> seen(rowCountFixed, false);
    bool ok = rows[0].layerIndex == 0;
    for (const LayerSortNode &row : rows) {
        if (!ok)
            break;
        // The range test must come before seen is indexed. Seventeen rows within 0 to 16 and
        // without a repeat necessarily hold every layer.
        ok = row.layerIndex >= 0 && row.layerIndex < rowCountFixed && !seen[row.layerIndex];
        if (ok)
            seen[row.layerIndex] = true;
    }
    if (!ok) {
        qWarning() << "layer order: the stored order is not an order of the layers 0 to 16; the default order is used";
        rows = defaultRows();
        for (int i = 0; i < rowCountFixed; ++i)
            rows[i].entityCount = 0;
    }
    beginResetModel();
    for (int i = 0; i < rowCountFixed; ++i) {
        const int count = m_rows[i].entityCount;
        m_rows[i] = rows[i];
        m_rows[i].entityCount = ok ? count : 0;
    }
    QList<int> types;
    for (const LayerSortNode &row : m_rows)
        types.append(row.sortType);
    m_sortTypes = types;
    emit sortTypesChanged();
    endResetModel();
    return ok;
}

void KLayerSortModel::beginEdit()
{
    m_savedRows = m_rows;
    m_savedIndex = m_currentIndex;
    m_editing = true;
}

void KLayerSortModel::cancelEdit()
{
    // Without a beginEdit there is no saved state to return to; clearing the flag makes a second
    // cancel do nothing.
    if (!m_editing)
        return;
    m_editing = false;
    beginResetModel();
    m_rows = m_savedRows;
    QList<int> types;
    for (const LayerSortNode &row : m_rows)
        types.append(row.sortType);
    endResetModel();
    setSortTypes(types);
    setCurrentIndex(m_savedIndex);
}
