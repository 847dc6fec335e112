#pragma once

#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>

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

    // The state words a job waits on.
    struct Status
    {
        int DockingFinish = 0;
        int MoveCmdFinish = 0;
        int CuttingInPlaceSignal = 0;
    };

    // Connection time-out (above 0 while the controller answers), enable
    // switch, docking height and controller kind ("vxc" for the stand-alone
    // controller). The controller counts as active with ConnTimeOut above 0
    // and enable set; waits on an inactive controller return at once.
    int ConnTimeOut() const { return m_connTimeOut; }
    bool enable() const { return m_enable; }
    bool isActive() const { return m_connTimeOut > 0 && m_enable; }
    double dockHeight() const { return m_dockHeight; }
    void setDockHeight(double h);
    QString chcType() const { return m_chcType; }

    // Commands of a job. Until the controller's protocol is connected they are
    // recorded in the device journal; values that are no number are refused.
    bool followOn(double height);
    bool followOn(double height, double speed);
    bool followOff(double speed);
    bool moveStep(double distance, double speed);
    bool moveTo(double height, double speed);
    Status getStatus();
    // Waits until the nozzle is at cutting height: at once for an inactive
    // controller; throws "切割停止：跟随等待时停止" when the stop flag is set.
    void waitCuttingInPlace(const std::atomic<bool> &stop, bool checkLimits);
    // Notes the limit counters of the height axis at a job's start; the check
    // throws when a limit was touched since.
    void checkLimitTriggerBegin();
    void checkLimitTrigger();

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
    std::atomic<int> m_connTimeOut{0};
    std::atomic<bool> m_enable{false};
    double m_dockHeight = 0.0;
    QString m_chcType;
};
