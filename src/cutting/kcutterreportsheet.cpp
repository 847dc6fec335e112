#include "kcutterreportsheet.h"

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
