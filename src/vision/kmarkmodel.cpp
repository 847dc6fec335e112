/*
 * Holds the marks for the views with their drawn and measured positions, and keeps the measured
 * one in the mark's entity too. resetData collects the marks from the document by vision group,
 * updateFromGroups turns them into numbered rows and decides whether anything changed, and
 * applyRows installs them and tells the views. setRealPoint then records single measurements, from
 * the model's thread or another. m_lock guards m_rows; entities are asked and written outside it.
 */
#include "kmarkmodel.h"

#include "kdocument.h"
#include "kusersetting.h"

#include <QDebug>
#include <QMutexLocker>
#include <QThread>

#include <cmath>

namespace {

const QString kRealKey = QStringLiteral("visionRealPt");

// A connection queued between threads copies its arguments by registered type, so these must be
// known before such an emit. The static ids make the registration run once.
void registerTypes()
{
    static const int id = qRegisterMetaType<QList<MarkModelNode>>("QList<MarkModelNode>");
    static const int doc = qRegisterMetaType<KDocument *>("KDocument*");
    Q_UNUSED(id)
    Q_UNUSED(doc)
}

// Inserts into the existing map rather than a new one, so the entity's other extension values
// survive.
void storeReal(const KEntityHandle &entity, const QPointF &real)
{
    if (!entity)
        return;
    QVariantMap map = entity->userExtension();
    map.insert(kRealKey, real);
    entity->setUserExtension(map);
}

// The measured position is not compared, so a measurement alone does not count as a change of
// rows.
bool sameRow(const MarkModelNode &a, const MarkModelNode &b)
{
    return a.xPos == b.xPos && a.yPos == b.yPos && a.order == b.order && a.isGroup == b.isGroup;
}

} // namespace

KMarkModel::KMarkModel(QObject *parent)
    : QAbstractListModel(parent)
{
    registerTypes();
    connect(this, &KMarkModel::notifyResetModel, this, &KMarkModel::resetModel);
    connect(this, &KMarkModel::notifyResetData, this, &KMarkModel::resetData);
    // Rows measured on another thread reach the views on the model's own.
    connect(this, &KMarkModel::rowChanged, this, &KMarkModel::onRowChanged, Qt::QueuedConnection);
}

KMarkModel::~KMarkModel() = default;

KMarkModel *KMarkModel::instance()
{
    static KMarkModel model;
    return &model;
}

KMarkModel *KMarkModel::slaveInstance()
{
    static KMarkModel model;
    return &model;
}

int KMarkModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    QMutexLocker lock(&m_lock);
    return m_rows.size();
}

QVariant KMarkModel::data(const QModelIndex &index, int role) const
{
    QMutexLocker lock(&m_lock);
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return QVariant();
    const MarkModelNode &n = m_rows.at(index.row());
    switch (role) {
    case XPosRole:
        return n.xPos;
    case YPosRole:
        return n.yPos;
    case OrderRole:
        return n.order;
    case IsGroupRole:
        return n.isGroup;
    case RealXRole:
        return n.realX;
    case RealYRole:
        return n.realY;
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> KMarkModel::roleNames() const
{
    return {{XPosRole, "xPos"}, {YPosRole, "yPos"}, {OrderRole, "order"},
            {IsGroupRole, "isGroup"}, {RealXRole, "realX"}, {RealYRole, "realY"}};
}

void KMarkModel::setCurrentIndex(int index)
{
    if (index == m_currentIndex)
        return;
    m_currentIndex = index;
    emit currentIndexChanged();
}

void KMarkModel::setIsEnable(bool enable)
{
    if (enable == m_isEnable)
        return;
    m_isEnable = enable;
    emit isEnableChanged();
}

void KMarkModel::resetData(KDocument *doc, bool isFirstLoad)
{
    if (!doc)
        return;
    // A negative setting counts as no groups. The lists are made in advance so that marks can be
    // filed by group number.
    const int groupCount = std::max(0, KUserSetting::instance()->maxVisionGroup());
    QList<QList<MarkModelNode>> groups;
    for (int g = 0; g < groupCount; ++g)
        groups << QList<MarkModelNode>();
    for (const KEntityHandle &e : doc->orderedEntities()) {
        if (!e || !e->testState(KEntity::MarkerState))
            continue;
        const int g = e->visionGroup();
        // A group beyond the configured count has no list: such a mark is
        // left out, as the mark location leaves it out.
        if (g >= groupCount) {
            qWarning().noquote() << QStringLiteral("标记点的视觉分组%1超出视觉分组数%2，已跳过").arg(g).arg(groupCount);
            continue;
        }
        MarkModelNode n;
        const QPointF c = e->extentsRect().center();
        n.xPos = c.x();
        n.yPos = c.y();
        n.entity = e;
        groups[g] << n;
    }
    updateFromGroups(groups, isFirstLoad);
}

void KMarkModel::refresh()
{
    resetData(KDocument::currentDocument(), false);
}

// Group 0 gets no header row, and empty groups leave nothing. Two marks in group 0, none in 1 and
// one in 2 give four rows: marks 1 and 2, a header with order 2, then mark 1.
void KMarkModel::updateFromGroups(const QList<QList<MarkModelNode>> &groups, bool isFirstLoad)
{
    QList<MarkModelNode> next;
    for (int g = 0; g < groups.size(); ++g) {
        const QList<MarkModelNode> &list = groups.at(g);
        if (list.isEmpty())
            continue;
        if (g > 0) {
            MarkModelNode header;
            header.isGroup = true;
            header.order = g;
            next << header;
        }
        int k = 0;
        for (MarkModelNode n : list) {
            n.order = ++k;
            n.isGroup = false;
            n.group = g;
            QVariant stored;
            // Only a first load takes measured positions back from the entities; otherwise a mark
            // starts with its drawn position.
            if (isFirstLoad && n.entity)
                stored = n.entity->userExtension().value(kRealKey);
            if (stored.isValid() && stored.canConvert<QPointF>()) {
                const QPointF p = stored.toPointF();
                n.realX = p.x();
                n.realY = p.y();
            } else {
                n.realX = n.xPos;
                n.realY = n.yPos;
            }
            next << n;
        }
    }
    const QList<MarkModelNode> current = rows();
    // A different count, or a moved mark found below, replaces all rows, and the measured
    // positions start afresh as built above.
    if (next.size() != current.size()) {
        applyRows(next, isFirstLoad);
        return;
    }
    if (next.isEmpty())
        return;
    for (int i = 0; i < next.size(); ++i) {
        if (!sameRow(next.at(i), current.at(i))) {
            applyRows(next, isFirstLoad);
            return;
        }
    }
    bool sameEntities = true;
    for (int i = 0; i < next.size(); ++i)
        sameEntities = sameEntities && next.at(i).entity == current.at(i).entity;
    if (sameEntities)
        return;
    // Same marks under other entity handles: the measurements made so far are carried over, and
    // applyRows writes them to the new entities unless this is a first load.
    for (int i = 0; i < next.size(); ++i) {
        next[i].realX = current.at(i).realX;
        next[i].realY = current.at(i).realY;
    }
    applyRows(next, isFirstLoad);
}

void KMarkModel::applyRows(const QList<MarkModelNode> &rows, bool isFirstLoad)
{
    {
        // The lock ends before the signal goes out, since slots called directly may read the rows,
        // which takes m_lock again.
        QMutexLocker lock(&m_lock);
        m_rows = rows;
    }
    if (!isFirstLoad)
        for (const MarkModelNode &n : rows)
            if (!n.isGroup)
                storeReal(n.entity, QPointF(n.realX, n.realY));
    emit notifyResetModel(rows);
}

void KMarkModel::resetModel(QList<MarkModelNode>)
{
    beginResetModel();
    endResetModel();
}

// Filters a copy of the rows, so m_lock is free while entities are asked for their selection, and
// changing the result does not change the model.
QList<MarkModelNode> KMarkModel::groupMarks(int group, bool onlySelected) const
{
    QList<MarkModelNode> out;
    for (const MarkModelNode &n : rows())
        if (!n.isGroup && n.group == group && (!onlySelected || (n.entity && n.entity->isSelected())))
            out << n;
    return out;
}

// order is the mark's number within its group, starting at 1. Header rows are skipped, since their
// order holds a group number. Non-finite values and unknown marks are ignored.
void KMarkModel::setRealPoint(int group, int order, QPointF real)
{
    if (!std::isfinite(real.x()) || !std::isfinite(real.y()))
        return;
    int found = -1;
    KEntityHandle entity;
    {
        QMutexLocker lock(&m_lock);
        for (int i = 0; i < m_rows.size(); ++i) {
            MarkModelNode &n = m_rows[i];
            if (!n.isGroup && n.group == group && n.order == order) {
                n.realX = real.x();
                n.realY = real.y();
                entity = n.entity;
                found = i;
                break;
            }
        }
    }
    if (found < 0)
        return;
    storeReal(entity, real);
    // Views must be told on the model's own thread; from another one, the queued rowChanged
    // carries the row number there.
    if (QThread::currentThread() == thread())
        onRowChanged(found);
    else
        emit rowChanged(found);
}

void KMarkModel::onRowChanged(int row)
{
    // A queued number may arrive after the rows were replaced by fewer, so it is checked again.
    // The empty role list below means that all roles may have changed.
    if (row < 0 || row >= rowCount())
        return;
    const QModelIndex i = index(row);
    emit dataChanged(i, i, {});
}

QList<MarkModelNode> KMarkModel::rows() const
{
    QMutexLocker lock(&m_lock);
    return m_rows;
}

bool KMarkModel::row(int index, MarkModelNode *out) const
{
    QMutexLocker lock(&m_lock);
    if (index < 0 || index >= m_rows.size())
        return false;
    if (out)
        *out = m_rows.at(index);
    return true;
}
