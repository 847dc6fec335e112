#include "kautoplcmanager.h"

KAutoPLCManager::KAutoPLCManager(QObject *parent)
    : QAbstractListModel(parent)
{
    m_names << tr("系统内置PLC");
    m_codes << QStringLiteral("{}");
}

KAutoPLCManager::~KAutoPLCManager() = default;

KAutoPLCManager *KAutoPLCManager::instance()
{
    static KAutoPLCManager manager;
    return &manager;
}

void KAutoPLCManager::load()
{
    // The program list file comes with the automation programs.
}

void KAutoPLCManager::save()
{
}

int KAutoPLCManager::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_names.size();
}

QVariant KAutoPLCManager::data(const QModelIndex &index, int role) const
{
    const int row = index.row();
    if (row < 0 || row >= m_names.size())
        return QVariant();
    if (role == NameRole)
        return m_names.at(row);
    if (role == JsonCodeStringRole)
        return row < m_codes.size() ? m_codes.at(row) : QString();
    return QVariant();
}

QHash<int, QByteArray> KAutoPLCManager::roleNames() const
{
    return {{NameRole, "name"}, {JsonCodeStringRole, "jsonCodeString"}};
}
