#include "kcutterdispatch.h"

KCutterDispatch::KCutterDispatch(QObject *parent)
    : QObject(parent)
{
}

KCutterDispatch::~KCutterDispatch() = default;

KCutterDispatch *KCutterDispatch::instance()
{
    static KCutterDispatch dispatch;
    return &dispatch;
}

void KCutterDispatch::init()
{
}

void KCutterDispatch::deInit()
{
}
