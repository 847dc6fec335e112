/*
 * Turns drawing entities into nesting rows and serves them to views as flat Qt list models. Closed
 * contours are sorted into a containment tree, each outline with its holes becomes a row, and
 * updateData or addElement puts the rows into a list and gives them ids. The rows are held without
 * a lock, so they belong to the list's thread; snapshot, addNestedCountById and the two notify
 * signals carry requests over from other threads. Removing selected results lowers the used counts
 * in the part and sheet lists. Changes to the rows must go through the model's begin and end calls
 * or dataChanged, or views go stale.
 */
#include "knestmodel.h"

#include "knestpreview.h"

#include "document/kdocument.h"
#include "entity/kentitycomposite.h"
#include "entity/kentitylist.h"

#include <QAtomicInteger>
#include <QDate>
#include <QMetaObject>
#include <QThread>
#include <QtGlobal>

#include <algorithm>

namespace {

void logInfo(const QString &text)
{
    qInfo().noquote() << text;
}

// Always two decimals, so a 100 by 50.5 extent gives "100.00 x 50.50".
QString sizeText(const QRectF &r)
{
    return QString::asprintf("%.2f x %.2f", r.width(), r.height());
}

// Expects a root with exactly one child, the outline, whose own children are the holes. Each early
// return leaves isValid false, possibly with the entity and some holes already filled in, so
// callers must test isValid before using the row.
NestEelement makeNestElement(const KNest::OrderedEntityTreeNode &node, const QString &name, int count,
                             bool isComponment)
{
    NestEelement row;
    row.resultType = 0;
    if (node.children.size() != 1)
        return row;
    const KNest::OrderedEntityTreeNode &c = node.children.first();
    row.entity = c.entity;
    for (const KNest::OrderedEntityTreeNode &h : c.children) {
        row.innerEntities.append(h.entity);
        // A contour inside a hole would be a third level, which a row cannot hold: a plate with a
        // hole is accepted, the same plate with an island in that hole is refused.
        if (!h.children.isEmpty())
            return row;
    }
    if (!row.entity)
        return row;
    row.sizeInfo = sizeText(row.entity->extentsRect());
    row.name = name;
    row.elementImage = KNest::partPreviewString(row.entity, row.innerEntities, 0);
    row.isValid = true;
    row.allCount = count;
    row.isComponment = isComponment;
    return row;
}

} // namespace

QString NestEelement::key() const
{
    return name + QLatin1Char('#') + QString::number(rowId);
}

qint64 NestEelement::idOfKey(const QString &key)
{
    // The last '#' is the separator, because a name may contain one itself: "A#2#17" gives 17.
    const int at = key.lastIndexOf(QLatin1Char('#'));
    if (at < 0)
        return 0;
    bool ok = false;
    const qint64 id = key.midRef(at + 1).toLongLong(&ok);
    // Text that is not a number, zero and negative numbers all end as 0, which rowOfId answers
    // with -1.
    return ok && id > 0 ? id : 0;
}

KNestModel::KNestModel(QObject *parent)
    : QAbstractListModel(parent)
{
    qRegisterMetaType<NestEelement>("NestEelement");
    // The emitter waits until the row is in the list. The signal must therefore come from a thread
    // other than the list's own, where a blocking queued call would deadlock.
    connect(this, &KNestModel::notifyAddElement, this, &KNestModel::addElement, Qt::BlockingQueuedConnection);
    // Runs at once when emitted in the list's thread; from another thread the emitter does not
    // wait, and the rows are cleared later.
    connect(this, &KNestModel::notifyRemoveAll, this, &KNestModel::removeAll, Qt::AutoConnection);
}

KNestModel::~KNestModel() = default;

KNestModel *KNestModel::instance(int kind)
{
    // The first call, whatever its kind, constructs all four lists, and they belong to the thread
    // that made that call. The queued calls and thread checks below depend on it.
    static KNestModel componment;
    static KNestModel board;
    static KNestModel result;
    static KNestModel mid;
    switch (kind) {
    case Componment: return &componment;
    case Board: return &board;
    case Result: return &result;
    case Mid: return &mid;
    default: return nullptr;
    }
}

qint64 KNestModel::nextRowId()
{
    static QAtomicInteger<qint64> counter(0);
    // The first id is 1, which keeps 0 free for "not in a list yet". Relaxed order is enough,
    // since only uniqueness matters.
    return counter.fetchAndAddRelaxed(1) + 1;
}

void KNestModel::setCurrentIndex(int index)
{
    if (m_currentIndex == index)
        return;
    m_currentIndex = index;
    emit currentIndexChanged();
}

void KNestModel::setHasSelected(int selected)
{
    if (m_hasSelected == selected)
        return;
    m_hasSelected = selected;
    emit hasSelectedChanged();
}

void KNestModel::setIsEmpty(bool empty)
{
    if (m_isEmpty == empty)
        return;
    m_isEmpty = empty;
    emit isEmptyChanged();
}

int KNestModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_elements.size();
}

QVariant KNestModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_elements.size())
        return QVariant();
    const NestEelement &e = m_elements.at(index.row());
    switch (role) {
    case NameRole: return e.name;
    case AllCountRole: return e.allCount;
    case NestedCountRole: return e.nestedCount;
    case ElementImageRole: return e.elementImage;
    case IsSelectedRole: return e.isSelected;
    case SizeInfoRole: return e.sizeInfo;
    case UsageRatioRole: return e.usageRatio;
    case ResultTypeRole: return e.resultType;
    case IsCuttedRole: return e.isCutted;
    default: return QVariant();
    }
}

// Only the name, the wanted count and the two flags can be written; another role returns false and
// signals nothing.
bool KNestModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_elements.size())
        return false;
    NestEelement &e = m_elements[index.row()];
    switch (role) {
    case NameRole: e.name = value.toString(); break;
    case AllCountRole: e.allCount = value.toInt(); break;
    case IsSelectedRole: e.isSelected = value.toBool(); break;
    case IsCuttedRole: e.isCutted = value.toBool(); break;
    default: return false;
    }
    if (role == IsSelectedRole)
        updateHasSelected();
    emit dataChanged(index, index, {role});
    return true;
}

QHash<int, QByteArray> KNestModel::roleNames() const
{
    return {{NameRole, "name"},         {AllCountRole, "allCount"}, {NestedCountRole, "nestedCount"},
            {ElementImageRole, "elementImage"}, {IsSelectedRole, "isSelected"}, {SizeInfoRole, "sizeInfo"},
            {UsageRatioRole, "usageRatio"}, {ResultTypeRole, "resultType"}, {IsCuttedRole, "isCutted"}};
}

QList<NestEelement> KNestModel::snapshot() const
{
    // A blocking queued call into the current thread would deadlock, so the list's own thread
    // copies directly.
    if (QThread::currentThread() == thread())
        return m_elements;
    QList<NestEelement> out;
    // Capturing out by reference is sound because the caller blocks until the copy is made.
    QMetaObject::invokeMethod(const_cast<KNestModel *>(this), [this, &out] { out = m_elements; },
                              Qt::BlockingQueuedConnection);
    return out;
}

int KNestModel::rowOfId(qint64 id) const
{
    if (id <= 0)
        return -1;
    for (int i = 0; i < m_elements.size(); ++i)
        if (m_elements.at(i).rowId == id)
            return i;
    return -1;
}

int KNestModel::rowOfKey(const QString &key) const
{
    return rowOfId(NestEelement::idOfKey(key));
}

void KNestModel::addNestedCountById(qint64 id, int delta)
{
    if (QThread::currentThread() != thread()) {
        // The id travels instead of a row index: the row is looked up when the call runs, so rows
        // added or removed meanwhile do no harm.
        QMetaObject::invokeMethod(this, [this, id, delta] { addNestedCountById(id, delta); }, Qt::QueuedConnection);
        return;
    }
    const int i = rowOfId(id);
    if (i >= 0)
        setNestedCount(i, m_elements.at(i).nestedCount + delta);
}

// The number restarts at 0 with each process and does not restart with a new day, so names can
// repeat between runs. Rejected contours use up numbers too.
QString KNestModel::nextRowName()
{
    static QAtomicInt counter(0);
    const int n = counter.fetchAndAddRelaxed(1);
    return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QString::number(n);
}

int KNestModel::addNestElements(const KEntityList &entities, int count, KNestModel *model)
{
    if (!model)
        return 0;
    const KNest::OrderedEntityTreeNode tree = KNest::orderedEntityTree(entities);
    const bool isComponment = model == instance(Componment);
    QList<NestEelement> rows;
    for (const KNest::OrderedEntityTreeNode &top : tree.children) {
        if (!top.entity || !top.entity->isClosed())
            continue;
        const QString name = nextRowName();
        // makeNestElement wants a root with a single child, so each top contour gets a root of its
        // own and one bad contour does not reject the rest.
        KNest::OrderedEntityTreeNode holder;
        holder.children.append(top);
        NestEelement row = makeNestElement(holder, name, count, isComponment);
        if (row.isValid)
            rows.append(row);
        else
            logInfo(QObject::tr("排样：零件或板材存在问题，只支持不带孔或者单层孔"));
    }
    if (!rows.isEmpty()) {
        // All rows go in under one model reset.
        model->updateData([&rows](QList<NestEelement> &list) {
            for (NestEelement &r : rows) {
                r.rowId = nextRowId();
                list.append(r);
            }
        });
        logInfo(QObject::tr("排样：添加成功"));
    }
    return rows.size();
}

NestEelement KNestModel::makeNestElementFromEntities(const KEntityList &entities, const QString &name, int count,
                                                     bool isComponment)
{
    const KEntityList clones = cloneEntitys(entities);
    // A lone group is tried by its members first. If they do not form one outline with plain
    // holes, the group is taken as it stands.
    if (clones.size() == 1 && clones.first() && clones.first()->type() == GROUP) {
        const NestEelement row =
            makeNestElement(KNest::orderedEntityTree(flattenEntitys(clones, false, false)), name, count, isComponment);
        if (row.isValid)
            return row;
    }
    return makeNestElement(KNest::orderedEntityTree(clones), name, count, isComponment);
}

void KNestModel::add(int cnt, bool isCheckVaild)
{
    Q_UNUSED(isCheckVaild)
    KDocument *doc = KDocument::currentDocument();
    const KEntityList selected = doc ? doc->selectedEntities() : KEntityList();
    if (selected.isEmpty()) {
        logInfo(tr("排样：未选择排样图形"));
        return;
    }
    addNestElements(selected, cnt, this);
    updateIsEmpty();
}

void KNestModel::addElement(const NestEelement &data)
{
    const int n = m_elements.size();
    beginInsertRows(QModelIndex(), n, n);
    m_elements.append(data);
    // An id the row already carries is kept, so keys made from it still find the row.
    if (m_elements.last().rowId == 0)
        m_elements.last().rowId = nextRowId();
    endInsertRows();
    updateIsEmpty();
}

// func runs between the begin and end of a model reset, so it should edit only the list it is
// handed and not call methods that start a reset or insertion. An empty func is allowed and just
// refreshes the views.
void KNestModel::updateData(const std::function<void(QList<NestEelement> &)> &func)
{
    beginResetModel();
    if (func)
        func(m_elements);
    for (NestEelement &e : m_elements)
        if (e.rowId == 0)
            e.rowId = nextRowId();
    endResetModel();
    if (!m_elements.isEmpty())
        emit dataChanged(index(0), index(m_elements.size() - 1));
    updateIsEmpty();
}

void KNestModel::erease(int idx)
{
    Q_UNUSED(idx)
}

void KNestModel::signalAll(int role)
{
    // With no rows the last index would be row -1, which is not valid.
    if (!m_elements.isEmpty())
        emit dataChanged(index(0), index(m_elements.size() - 1), {role});
}

void KNestModel::selectAll()
{
    for (NestEelement &e : m_elements)
        e.isSelected = true;
    updateHasSelected();
    signalAll(IsSelectedRole);
}

void KNestModel::unselectAll()
{
    for (NestEelement &e : m_elements)
        e.isSelected = false;
    updateHasSelected();
    signalAll(IsSelectedRole);
}

void KNestModel::selectInverted()
{
    for (NestEelement &e : m_elements)
        e.isSelected = !e.isSelected;
    updateHasSelected();
    signalAll(IsSelectedRole);
}

// Undoes what one result used: its copies of each part, and one sheet. Counts stop at 0, so 5
// nested less 3 gives 2, and 2 less 3 gives 0. Keys whose row has gone are passed over.
void KNestModel::giveBackCounts(const NestEelement &row)
{
    KNestModel *parts = instance(Componment);
    for (auto it = row.partCounts.cbegin(); it != row.partCounts.cend(); ++it) {
        const int i = parts->rowOfKey(it.key());
        if (i >= 0)
            parts->setNestedCount(i, std::max(0, parts->m_elements.at(i).nestedCount - it.value()));
    }
    KNestModel *boards = instance(Board);
    const int b = boards->rowOfKey(row.sheetKey);
    if (b >= 0)
        boards->setNestedCount(b, std::max(0, boards->m_elements.at(b).nestedCount - 1));
}

void KNestModel::removeSelect()
{
    beginResetModel();
    // Back to front, because removeAt shifts the later rows down and a forward loop would skip the
    // one after each removal.
    for (int i = m_elements.size() - 1; i >= 0; --i) {
        if (!m_elements.at(i).isSelected)
            continue;
        // Must come before removeAt, as it reads the row by reference.
        if (this == instance(Result))
            giveBackCounts(m_elements.at(i));
        m_elements.removeAt(i);
    }
    endResetModel();
    updateIsEmpty();
    updateHasSelected();
}

void KNestModel::removeAll()
{
    beginResetModel();
    m_elements.clear();
    endResetModel();
    updateIsEmpty();
    updateHasSelected();
}

// A flag of 0 or 1, not the number of selected rows.
void KNestModel::updateHasSelected()
{
    const bool any = std::any_of(m_elements.cbegin(), m_elements.cend(),
                                 [](const NestEelement &e) { return e.isSelected; });
    setHasSelected(any ? 1 : 0);
}

void KNestModel::updateIsEmpty()
{
    setIsEmpty(m_elements.isEmpty());
}

// Sets the count outright, without clamping; an index outside the list is ignored.
void KNestModel::setNestedCount(int i, int v)
{
    if (i < 0 || i >= m_elements.size())
        return;
    m_elements[i].nestedCount = v;
    emit dataChanged(index(i), index(i), {NestedCountRole});
}
