#pragma once

#include <QMutex>
#include <QObject>
#include <QString>

// The capacitive height controller: stand-alone as card 2 of the card library
// (type 0) or attached through the motion card (any other type).
class KHeightController : public QObject
{
    Q_OBJECT
    // 0 while the controller has not finished returning to zero.
    Q_PROPERTY(int ReturnZeroFinish READ ReturnZeroFinish WRITE setReturnZeroFinish NOTIFY ReturnZeroFinishChanged)
    // True while the stand-alone controller is connected.
    Q_PROPERTY(bool connectState READ connectState WRITE setConnectState NOTIFY connectStateChanged)
public:
    explicit KHeightController(QObject *parent = nullptr);
    ~KHeightController() override;

    static KHeightController *instance();

    // Start-up with the settings value heightControllerType.
    void init(int type);
    // Shutdown: closes card 2 when stand-alone, stops the status queries.
    void deInit();

    // One command to the controller under its mutex; the answer text.
    Q_INVOKABLE QString getResponse(const QString &cmd, bool isChcCmd = true);

    int type() const { return m_type; }

    int ReturnZeroFinish() const { return m_returnZeroFinish; }
    void setReturnZeroFinish(int finished);
    bool connectState() const { return m_connectState; }
    void setConnectState(bool connected);

signals:
    void ReturnZeroFinishChanged();
    void connectStateChanged();

private:
    QMutex m_mutex;
    int m_type = 0;
    int m_returnZeroFinish = 0;
    bool m_connectState = false;
    bool m_libraryLoaded = false;
};
