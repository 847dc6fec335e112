#include "kmutifileconfig.h"

KMutiFileConfig::KMutiFileConfig(QObject *parent)
    : QAbstractListModel(parent)
{
}

KMutiFileConfig::~KMutiFileConfig() = default;

KMutiFileConfig *KMutiFileConfig::instance()
{
    static KMutiFileConfig config;
    return &config;
}

void KMutiFileConfig::init()
{
}

void KMutiFileConfig::deInit()
{
}

int KMutiFileConfig::rowCount(const QModelIndex &) const
{
    return 0;
}

QVariant KMutiFileConfig::data(const QModelIndex &, int) const
{
    return QVariant();
}
