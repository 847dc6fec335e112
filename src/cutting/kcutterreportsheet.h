#pragma once

#include <QObject>

// The production report sheet.
class KCutterReportSheet : public QObject
{
    Q_OBJECT
public:
    explicit KCutterReportSheet(QObject *parent = nullptr);
    ~KCutterReportSheet() override;

    static KCutterReportSheet *instance();
};
