#include "kautoplcprocess.h"

KAutoPLCProcess::KAutoPLCProcess(int platformIndex, QObject *parent)
    : QAbstractListModel(parent)
    , m_platformIndex(platformIndex)
{
}

KAutoPLCProcess::~KAutoPLCProcess() = default;

KAutoPLCProcess *KAutoPLCProcess::instance()
{
    static KAutoPLCProcess process(0);
    return &process;
}

KAutoPLCProcess *KAutoPLCProcess::slaveInstance()
{
    static KAutoPLCProcess process(1);
    return &process;
}

int KAutoPLCProcess::rowCount(const QModelIndex &) const
{
    return 0;
}

QVariant KAutoPLCProcess::data(const QModelIndex &, int) const
{
    return QVariant();
}
