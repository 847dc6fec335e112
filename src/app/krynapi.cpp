/*
 * Gives constant answers to the queries and writes the key events to the log.
 */
#include "krynapi.h"

#include <QDebug>

KRynApi::KRynApi(QObject *parent)
    : QObject(parent)
{
}

KRynApi::~KRynApi() = default;

QList<int> KRynApi::getStatus()
{
    return {0, 1, 2, 3};
}

QList<int> KRynApi::getSettings()
{
    return {1, 2, 3};
}

QList<int> KRynApi::getScreenParams()
{
    // The array is zero-initialised in the class and nothing here writes to it, so the list holds
    // 38 zeros.
    QList<int> params;
    params.reserve(screenParamCount);
    for (qint32 value : m_screenParams)
        params.append(value);
    return params;
}

void KRynApi::sendKeyState(int kv, bool pressed)
{
    qInfo().noquote() << QStringLiteral("sendKeyState %1 %2").arg(kv).arg(pressed ? "true" : "false");
}

// Returns nothing: like sendKeyState, it only logs its two arguments.
void KRynApi::getKeyState(int kv, bool pressed)
{
    qInfo().noquote() << QStringLiteral("getKeyState %1 %2").arg(kv).arg(pressed ? "true" : "false");
}

double KRynApi::getUIfactor()
{
    return 1.0;
}
