/*
 * Keeps the ordered list of extension IO boards, where a board's place decides which numbers it
 * owns, and brings KIOManager into line after a change. The list is edited under m_mutex, and its
 * length is mirrored in the atomic m_size, so that rowCount and size need no lock. The order of a
 * change matters: the list first, then m_size, then the end of the model change, and configIO
 * last, because it reads the new size.
 */
#include "kioconfiger.h"

#include "kiomanager.h"

#include "settings/kmessageservice.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QMutexLocker>

#include <algorithm>

namespace {
// IO counts a board can have; anything else is no board of this machine.
bool validCount(int cnt) { return cnt > 0 && cnt <= 64; }
} // namespace

KIOConfiger::KIOConfiger(QObject *parent)
    : QAbstractListModel(parent)
{
}

KIOConfiger::~KIOConfiger() = default;

KIOConfiger *KIOConfiger::instance()
{
    static KIOConfiger configer;
    return &configer;
}

int KIOConfiger::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_size.load(); }

QVariant KIOConfiger::data(const QModelIndex &index, int role) const
{
    QMutexLocker lock(&m_mutex);
    if (!index.isValid() || index.row() < 0 || index.row() >= m_boards.size())
        return QVariant();
    const Board &b = m_boards.at(index.row());
    if (role == Qt::UserRole + 1)
        return b.boardName;
    if (role == Qt::UserRole + 2)
        return b.IOCount;
    return QVariant();
}

QHash<int, QByteArray> KIOConfiger::roleNames() const
{
    return {{Qt::UserRole + 1, "boardName"}, {Qt::UserRole + 2, "ioCount"}};
}

void KIOConfiger::setCurrentIndex(int index)
{
    if (m_currentIndex == index)
        return;
    m_currentIndex = index;
    emit currentIndexChanged();
}

QList<KIOConfiger::Board> KIOConfiger::boards() const
{
    QMutexLocker lock(&m_mutex);
    return m_boards;
}

void KIOConfiger::updateSize()
{
    int n;
    {
        // The lock ends before the signal goes out, since a handler calling boards() would block
        // on the same non-recursive mutex.
        QMutexLocker lock(&m_mutex);
        n = m_boards.size();
    }
    if (m_size.exchange(n) != n)
        emit sizeChanged();
}

void KIOConfiger::append(const QString &name, int cnt)
{
    const int row = m_size.load();
    beginInsertRows(QModelIndex(), row, row);
    {
        // Held for the list alone, because endInsertRows lets views call data(), which takes this
        // mutex too.
        QMutexLocker lock(&m_mutex);
        m_boards.append({name, cnt});
    }
    // Stored before endInsertRows, as views may ask rowCount as soon as the insertion is
    // announced.
    m_size.store(row + 1);
    endInsertRows();
}

void KIOConfiger::add(QString name, int cnt)
{
    // A board owns a block of 64 numbers, so a larger count would reach into the block of the next
    // board.
    if (!validCount(cnt)) {
        qWarning("extension IO board refused: %d IO", cnt);
        return;
    }
    append(name, cnt);
    const int last = m_size.load() - 1;
    // A selection on row 0 stays there; from another row it moves to the new board, for example
    // from 1 to 3 when a fourth board arrives.
    if (m_currentIndex != 0 && m_currentIndex != last)
        setCurrentIndex(last);
    emit sizeChanged();
    KIOManager::instance()->configIO();
}

void KIOConfiger::add()
{
    append(QCoreApplication::translate("KIOConfiger", "16位拓展卡"), 16);
    setCurrentIndex(m_size.load() - 1);
    emit sizeChanged();
    KIOManager::instance()->configIO();
}

bool KIOConfiger::erease(int idx)
{
    const int n = m_size.load();
    if (n == 0)
        return false;
    if (idx >= 0 && idx < n) {
        KIOManager *io = KIOManager::instance();
        QString why;
        if (!io->canRemoveBoard(idx, &why)) {
            KMessageService::warning(QStringLiteral("Varnex"),
                                     QCoreApplication::translate("KIOConfiger",
                                                                 "该扩展IO或其后的扩展IO上的IO正在使用，请先取消再删除：")
                                         + why);
            return false;
        }
        // Has to run while the registry still has its old size. With two boards, removing board 0
        // copies the labels of 96 to 159 down to 32 to 95; configIO below then cuts the space to
        // 96 numbers and drops the old upper block.
        io->removeBoard(idx);
        beginRemoveRows(QModelIndex(), idx, idx);
        {
            QMutexLocker lock(&m_mutex);
            m_boards.removeAt(idx);
        }
        m_size.store(n - 1);
        endRemoveRows();
    }
    if (m_currentIndex >= m_size.load())
        setCurrentIndex(std::max(m_size.load() - 1, 0));
    updateSize();
    emit sizeChanged();
    KIOManager::instance()->configIO();
    return idx >= 0 && idx < n;
}

bool KIOConfiger::accepts(const QJsonObject &json)
{
    return json.value(QStringLiteral("arr")).isArray();
}

bool KIOConfiger::decode(const QJsonObject &json)
{
    if (!accepts(json))
        return false;
    QList<Board> stored;
    for (const QJsonValue &v : json.value(QStringLiteral("arr")).toArray()) {
        const QJsonObject o = v.toObject();
        const int cnt = o.value(QStringLiteral("IOCount")).toInt(-1);
        // A missing or non-numeric count was read as -1 and is dropped here as well.
        if (!validCount(cnt)) {
            qWarning("platform setup: an extension IO board with %d IO is left out", cnt);
            continue;
        }
        stored.append({o.value(QStringLiteral("boardName")).toString(), cnt});
    }
    // The stored list replaces the current one; numbers that exist in both
    // keep their claims and labels, the rest go.
    beginResetModel();
    {
        QMutexLocker lock(&m_mutex);
        m_boards = stored;
    }
    m_size.store(stored.size());
    endResetModel();
    if (m_currentIndex >= stored.size())
        setCurrentIndex(std::max<int>(stored.size() - 1, 0));
    emit sizeChanged();
    KIOManager::instance()->configIO();
    return true;
}

QJsonObject KIOConfiger::encode() const
{
    QJsonArray arr;
    for (const Board &b : boards())
        arr.append(QJsonObject{{QStringLiteral("boardName"), b.boardName}, {QStringLiteral("IOCount"), b.IOCount}});
    return {{QStringLiteral("arr"), arr}};
}
