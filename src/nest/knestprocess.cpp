#include "knestprocess.h"

KNestProcess::KNestProcess(QObject *parent)
    : QThread(parent)
{
}

KNestProcess::~KNestProcess()
{
    if (isRunning()) {
        requestInterruption();
        wait();
    }
}

KNestProcess *KNestProcess::instance()
{
    static KNestProcess process;
    return &process;
}

void KNestProcess::run()
{
}
