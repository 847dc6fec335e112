#pragma once

#include <QThread>

// The nesting worker thread.
class KNestProcess : public QThread
{
    Q_OBJECT
public:
    explicit KNestProcess(QObject *parent = nullptr);
    ~KNestProcess() override;

    static KNestProcess *instance();

protected:
    void run() override;
};
