#include "kcutterreportsheet.h"

#include "settings/kmessageservice.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QThread>

#include <cmath>

KCutterReportSheet::KCutterReportSheet(QObject *parent)
    : QObject(parent)
{
}

KCutterReportSheet::~KCutterReportSheet() = default;

KCutterReportSheet *KCutterReportSheet::instance()
{
    static KCutterReportSheet sheet;
    return &sheet;
}

bool KCutterReportSheet::storeText(QString &member, const QString &value)
{
    QMutexLocker lock(&m_textMutex);
    if (member == value)
        return false;
    member = value;
    return true;
}

bool KCutterReportSheet::storeNumber(std::atomic<double> &member, double value)
{
    // A value that is no number would compare unequal forever: it is not taken.
    if (!std::isfinite(value))
        return false;
    return member.exchange(value) != value;
}

#define VX_SHEET_TEXT(name, Name)                                                                                      \
    QString KCutterReportSheet::name() const                                                                           \
    {                                                                                                                  \
        QMutexLocker lock(&m_textMutex);                                                                               \
        return m_##name;                                                                                               \
    }                                                                                                                  \
    void KCutterReportSheet::set##Name(const QString &value)                                                           \
    {                                                                                                                  \
        if (storeText(m_##name, value))                                                                                \
            emit name##Changed();                                                                                      \
    }

VX_SHEET_TEXT(nullMoveLength, NullMoveLength)
VX_SHEET_TEXT(doPunchTimes, DoPunchTimes)
VX_SHEET_TEXT(defWorkTime, DefWorkTime)
VX_SHEET_TEXT(defCutTime, DefCutTime)
VX_SHEET_TEXT(defNullMoveTime, DefNullMoveTime)
VX_SHEET_TEXT(defDoPunchTime, DefDoPunchTime)
#undef VX_SHEET_TEXT

void KCutterReportSheet::setWorkTotalTime(double value)
{
    if (storeNumber(m_workTotalTime, value))
        emit workTotalTimeChanged();
}

void KCutterReportSheet::setShapeIndex(double value)
{
    if (storeNumber(m_shapeIndex, value))
        emit shapeIndexChanged();
}

void KCutterReportSheet::setCurrentProgress(double value)
{
    if (storeNumber(m_currentProgress, value))
        emit currentProgressChanged();
}

void KCutterReportSheet::setStopProduce(bool value)
{
    if (m_stopProduce.exchange(value) != value)
        emit stopProduceChanged();
}

double KCutterReportSheet::getProgressBarValue(int currentIndex)
{
    const double steps = m_shapeIndex;
    if (steps > 0.0)
        return double(currentIndex) / steps * 100.0;
    auto box = [] {
        KMessageService::information(QStringLiteral("Varnex"), QCoreApplication::translate("KCutterReportSheet", "进度计算异常!"));
    };
    QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread())
        QMetaObject::invokeMethod(app, box, Qt::QueuedConnection);
    else
        box();
    return 0.0;
}
