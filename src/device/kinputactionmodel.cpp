/*
 * Holds the input bindings as three parallel lists (description, input number, level flag) in
 * which one index means one binding. Rows start unbound in add, get a number through setPortNumber
 * and leave through erease, which also releases the number in KIOManager. The action table in
 * KConfigAcitons is told by setPortNumber, erease, decode and the two sync methods;
 * setActionDescript and setIsAlwaysHigh change the row alone, and syncActionsConfiger hands it
 * over. encode writes the form that decode reads.
 */
#include "kinputactionmodel.h"

#include "kconfigacitons.h"
#include "kiomanager.h"

#include <QJsonArray>

#include <algorithm>

KInputActionModel::KInputActionModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

KInputActionModel::~KInputActionModel() = default;

KInputActionModel *KInputActionModel::instance()
{
    static KInputActionModel model;
    return &model;
}

int KInputActionModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_action.size(); }

QVariant KInputActionModel::data(const QModelIndex &index, int role) const
{
    const int row = index.row();
    if (!index.isValid() || row < 0 || row >= m_action.size())
        return QVariant();
    switch (role) {
    case Qt::UserRole + 1: return m_action.at(row);
    case Qt::UserRole + 2: return m_port.at(row);
    case Qt::UserRole + 3: return m_high.at(row);
    default: return QVariant();
    }
}

QHash<int, QByteArray> KInputActionModel::roleNames() const
{
    return {{Qt::UserRole + 1, "actionDescript"}, {Qt::UserRole + 2, "portNumber"}, {Qt::UserRole + 3, "isAlwaysHigh"}};
}

void KInputActionModel::setCurrentIndex(int index)
{
    if (m_currentIndex == index)
        return;
    m_currentIndex = index;
    emit currentIndexChanged();
}

void KInputActionModel::setActionDescriptList(const QStringList &l)
{
    if (l.size() != m_action.size() || l == m_action)
        return;
    m_action = l;
    emit actionDescriptChanged();
}

void KInputActionModel::setPortNumberList(const QList<int> &l)
{
    if (l.size() != m_action.size() || l == m_port)
        return;
    m_port = l;
    emit portNumberChanged();
}

void KInputActionModel::setIsAlwaysHighList(const QList<bool> &l)
{
    if (l.size() != m_action.size() || l == m_high)
        return;
    m_high = l;
    emit isAlwaysHighChanged();
}

// A new row has no input yet (-1) and the level flag set, and becomes the current one.
// KConfigAcitons hears nothing of it until setPortNumber or a sync method runs.
void KInputActionModel::add(QString langDescript)
{
    const int row = m_action.size();
    beginInsertRows(QModelIndex(), row, row);
    m_action << langDescript;
    m_port << -1;
    m_high << true;
    endInsertRows();
    setCurrentIndex(row);
}

void KInputActionModel::erease(int idx)
{
    if (idx < 0 || idx >= m_action.size())
        return;
    // Read before the row goes, because afterwards idx names the next row or none. An unbound row
    // gives -1, which cancelInput turns down.
    const int port = m_port.at(idx);
    beginRemoveRows(QModelIndex(), idx, idx);
    m_action.removeAt(idx);
    m_port.removeAt(idx);
    m_high.removeAt(idx);
    endRemoveRows();
    KIOManager::instance()->cancelInput(port);
    KConfigAcitons::instance()->cancelInputAction(port);
    // Removing the last of three rows while it is current leaves size 2, so index 2 becomes 1.
    // With no rows left the index rests at 0, not -1.
    if (m_currentIndex >= m_action.size())
        setCurrentIndex(std::max<int>(m_action.size() - 1, 0));
}

void KInputActionModel::setPortNumber(int idx, int portNum)
{
    if (idx < 0 || idx >= m_action.size())
        return;
    // Has to come before m_port is overwritten, since it needs the old number. The claim in
    // KIOManager is not made here; claimStored, for one, adds it with replaceInput.
    KConfigAcitons::instance()->replaceInputAction(m_port.at(idx), portNum, m_action.at(idx), m_high.at(idx));
    m_port[idx] = portNum;
    emit dataChanged(index(idx), index(idx), {});
}

void KInputActionModel::setActionDescript(int idx, QString dis)
{
    if (idx < 0 || idx >= m_action.size())
        return;
    m_action[idx] = dis;
    emit dataChanged(index(idx), index(idx), {});
}

void KInputActionModel::setIsAlwaysHigh(int idx, bool dis)
{
    if (idx < 0 || idx >= m_action.size())
        return;
    m_high[idx] = dis;
    emit dataChanged(index(idx), index(idx), {});
}

void KInputActionModel::syncActionsConfiger(int idx)
{
    if (idx < 0 || idx >= m_action.size())
        return;
    KConfigAcitons::instance()->replaceInputAction(m_port.at(idx), m_port.at(idx), m_action.at(idx), m_high.at(idx));
}

void KInputActionModel::syncActionsConfigerAll()
{
    for (int i = 0; i < m_action.size(); ++i)
        KConfigAcitons::instance()->regInputAction(m_port.at(i), m_action.at(i), m_high.at(i));
}

bool KInputActionModel::accepts(const QJsonObject &json)
{
    return json.value(QStringLiteral("inputAcitonList")).isArray();
}

bool KInputActionModel::decode(const QJsonObject &json)
{
    if (!accepts(json))
        return false;
    const QJsonArray arr = json.value(QStringLiteral("inputAcitonList")).toArray();
    // An empty list is accepted but leaves the current rows alone. It must not go further, because
    // 0 to -1 is no valid range for beginInsertRows.
    if (arr.isEmpty())
        return true;
    // Going from the back keeps the remaining indexes valid, and erease releases each old number
    // before the new rows register theirs.
    for (int i = m_action.size() - 1; i >= 0; --i)
        erease(i);
    beginInsertRows(QModelIndex(), 0, arr.size() - 1);
    for (const QJsonValue &v : arr) {
        const QJsonObject o = v.toObject();
        m_action << o.value(QStringLiteral("actionDescript")).toString();
        // a row stored without its input has none (0 is a real input)
        m_port << o.value(QStringLiteral("portNumber")).toInt(-1);
        m_high << o.value(QStringLiteral("isAlwaysHigh")).toBool();
        KConfigAcitons::instance()->regInputAction(m_port.last(), m_action.last(), m_high.last());
    }
    endInsertRows();
    // Writes the owner label only; taking the number out of the free set is left to registInput or
    // replaceInput. Rows holding -1 fall out at the range check in setName.
    for (int i = 0; i < m_action.size(); ++i)
        KIOManager::instance()->setInputRegistName(m_port.at(i), QStringLiteral("输入：") + m_action.at(i));
    emit actionDescriptChanged();
    emit portNumberChanged();
    emit isAlwaysHighChanged();
    setCurrentIndex(0);
    return true;
}

QJsonObject KInputActionModel::encode() const
{
    QJsonArray arr;
    for (int i = 0; i < m_action.size(); ++i)
        arr.append(QJsonObject{{QStringLiteral("actionDescript"), m_action.at(i)},
                               {QStringLiteral("portNumber"), m_port.at(i)},
                               {QStringLiteral("isAlwaysHigh"), m_high.at(i)}});
    return {{QStringLiteral("inputAcitonList"), arr}};
}
