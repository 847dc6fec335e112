#pragma once

#include <QList>
#include <QObject>

// Placeholder interface for a height-controller screen in QML: fixed answers,
// key events are only logged, no device is reached.
class KRynApi : public QObject
{
    Q_OBJECT
public:
    static constexpr int screenParamCount = 38;

    explicit KRynApi(QObject *parent = nullptr);
    ~KRynApi() override;

public slots:
    QList<int> getStatus();
    QList<int> getSettings();
    QList<int> getScreenParams();
    void sendKeyState(int kv, bool pressed);
    void getKeyState(int kv, bool pressed);
    double getUIfactor();

private:
    qint32 m_screenParams[screenParamCount] = {};
};
