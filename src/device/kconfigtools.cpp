#include "kconfigtools.h"

KConfigTools::KConfigTools(QObject *parent)
    : QObject(parent)
{
}

KConfigTools::~KConfigTools() = default;

KConfigTools *KConfigTools::instance()
{
    static KConfigTools tools;
    return &tools;
}

bool KConfigTools::startLubricate()
{
    // The lubrication thread comes with the lubrication settings.
    return false;
}
