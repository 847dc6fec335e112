#include "knestdispatch.h"

KNestDispatch::KNestDispatch(QObject *parent)
    : QObject(parent)
{
}

KNestDispatch::~KNestDispatch() = default;
