#include "kprocessparameter.h"

KProcessParameter::KProcessParameter(QObject *parent)
    : QObject(parent)
{
}

KProcessParameter::~KProcessParameter() = default;

KProcessParameter *KProcessParameter::instance()
{
    static KProcessParameter parameter;
    return &parameter;
}
