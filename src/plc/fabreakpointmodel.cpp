#include "fabreakpointmodel.h"

FaBreakPointModel::FaBreakPointModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

FaBreakPointModel::~FaBreakPointModel() = default;

int FaBreakPointModel::rowCount(const QModelIndex &) const
{
    return 0;
}

QVariant FaBreakPointModel::data(const QModelIndex &, int) const
{
    return QVariant();
}
