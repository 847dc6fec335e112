#include "kconfigacitons.h"

KConfigAcitons::KConfigAcitons(QObject *parent)
    : QObject(parent)
{
}

KConfigAcitons::~KConfigAcitons() = default;

KConfigAcitons *KConfigAcitons::instance()
{
    static KConfigAcitons actions;
    return &actions;
}

void KConfigAcitons::doAciton(const QString &, bool)
{
    // No action is registered yet.
}
