#include "kaircorrect.h"

KAirCorrect::KAirCorrect(QObject *parent)
    : QAbstractListModel(parent)
{
}

KAirCorrect::~KAirCorrect() = default;

KAirCorrect *KAirCorrect::instance(int index)
{
    static KAirCorrect normalAir;
    static KAirCorrect oxygen;
    static KAirCorrect nitrogen;
    switch (index) {
    case 0: return &normalAir;
    case 1: return &oxygen;
    case 2: return &nitrogen;
    default: return nullptr;
    }
}

int KAirCorrect::rowCount(const QModelIndex &) const
{
    return 0;
}

QVariant KAirCorrect::data(const QModelIndex &, int) const
{
    return QVariant();
}
