#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <atomic>
#include <functional>

#include <atomic>

// The capacitive height controller: stand-alone as card 2 of the card library
// (type 0) or attached through the motion card (any other type), whose texts
// then begin "^PRT_".
class KHeightController : public QObject
{
    Q_OBJECT
    // 0 while the controller has not finished returning to zero.
    Q_PROPERTY(int ReturnZeroFinish READ ReturnZeroFinish WRITE setReturnZeroFinish NOTIFY ReturnZeroFinishChanged)
    // True while the last status or settings reply had its full value count.
    Q_PROPERTY(bool connectState READ connectState WRITE setConnectState NOTIFY connectStateChanged)
    // Greater than 0 while the controller answers.
    Q_PROPERTY(int ConnTimeOut READ ConnTimeOut WRITE setConnTimeOut NOTIFY ConnTimeOutChanged)
    Q_PROPERTY(bool isDisconnectNet READ isDisconnectNet NOTIFY isDisconnectNetChanged)
    Q_PROPERTY(double currentHeight READ currentHeight NOTIFY statusChanged)
    Q_PROPERTY(int SystemRunState READ SystemRunState NOTIFY statusChanged)
    Q_PROPERTY(int CuttingInPlaceSignal READ CuttingInPlaceSignal NOTIFY statusChanged)
    Q_PROPERTY(int MoveCmdFinish READ MoveCmdFinish NOTIFY statusChanged)
    Q_PROPERTY(int LeapfrogFinish READ LeapfrogFinish NOTIFY statusChanged)
    Q_PROPERTY(int DockingFinish READ DockingFinish NOTIFY statusChanged)
    Q_PROPERTY(int EdgeSearchFinish READ EdgeSearchFinish NOTIFY statusChanged)
    Q_PROPERTY(int CapCalFinish READ CapCalFinish NOTIFY statusChanged)
    Q_PROPERTY(QList<int> chcAlarms READ chcAlarms NOTIFY chcAlarmsChanged)
    Q_PROPERTY(int motorState READ motorState NOTIFY statusChanged)
    Q_PROPERTY(bool hardwareEnable READ hardwareEnable NOTIFY statusChanged)
public:
    static constexpr int StatusCount = 35;
    static constexpr int SettingCount = 30;
    static constexpr int AlarmCount = 11;
    static constexpr int ScreenWidth = 192;
    static constexpr int ScreenHeight = 64;

    // Status value indices.
    enum StatusIndex {
        SConnTimeOut = 0, SCurrentHeight = 1, SEdgeSearchFinish = 11, SCuttingInPlaceSignal = 12,
        SDockingFinish = 13, SSystemRunState = 16, SCapCalFinish = 18, SMoveCmdFinish = 21,
        SReturnZeroFinish = 22, SLeapfrogFinish = 24,
    };

    // One request/reply with the controller's card: (card, text) -> reply, false
    // on a failed exchange. Tests put a peer of their own in place.
    using Exchange = std::function<bool(int card, const QByteArray &text, QByteArray *reply)>;

    explicit KHeightController(QObject *parent = nullptr);
    ~KHeightController() override;

    static KHeightController *instance();

    // Start-up with the settings value heightControllerType.
    void init(int type);
    // Shutdown: closes card 2 when stand-alone, stops the status queries.
    void deInit();

    // Replaces the card library's exchange (empty: the library again).
    void setExchange(Exchange exchange);
    // Milliseconds the connection task waits before it connects (8000).
    void setConnectDelay(int ms) { m_connectDelay = ms; }

    // One command to the controller under the link's lock; the answer text.
    Q_INVOKABLE QString getResponse(const QString &cmd, bool isChcCmd = true);
    Q_INVOKABLE bool isConnect() const { return m_connTimeOut > 0; }
    Q_INVOKABLE void reconnect();
    // Polls the status (35 values), the motor state and the alarms.
    Q_INVOKABLE void refreshStatus();
    Q_INVOKABLE void getSetting();
    Q_INVOKABLE void getAlarms();
    Q_INVOKABLE QList<bool> getImage();
    Q_INVOKABLE void sendKeyState(int keyVal, bool keyState);
    Q_INVOKABLE void closeLoop();
    // Clears the controller's latched alarms ("15;"), on the operator's request.
    Q_INVOKABLE void resetAlarm();

    // "%d;" for the code and each argument.
    static QString commandText(int code, const QList<int> &args = {});
    // Millimetres (or mm/s) to the thousandths the controller takes,
    // truncated toward zero; values that are not finite or out of range give
    // no number (ok false).
    static int thousandths(double mm, bool *ok = nullptr);
    // A reply split at ";"; dropLast removes the part after the final ";".
    static QStringList splitReply(const QString &reply, bool dropLast);
    // The three screen chunks, unescaped and inverted, as the 12288 pixels.
    static QList<bool> decodeScreen(const QList<QByteArray> &chunks);

    int type() const { return m_type; }

    // The state words a job waits on.
    struct Status
    {
        int DockingFinish = 0;
        int MoveCmdFinish = 0;
        int CuttingInPlaceSignal = 0;
    };
    // Polls the controller and returns its state words; a controller that is
    // not active (no link or not enabled) counts as finished in every word.
    Status getStatus();
    // Linked (ConnTimeOut above 0) and enabled.
    bool isActive() const { return m_connTimeOut > 0 && m_enable; }
    double dockHeight() const { return m_dockHeight; }
    void setDockHeight(double h);
    QString chcType() const { return m_chcType; }

    // Commands of a job, noted in the device journal and sent while the
    // controller is active; values that are no number are refused (false).
    bool followOn(double height);
    bool followOn(double height, double speed);
    bool followOff(double speed);
    bool moveStep(double distance, double speed);
    Q_INVOKABLE bool moveTo(double height, double speed);
    // Waits until the nozzle is at cutting height: at once for an inactive
    // controller; throws "切割停止：跟随等待时停止" when the stop flag is set.
    void waitCuttingInPlace(const std::atomic<bool> &stop, bool checkLimits);
    // Notes the limit counters of the height axis at a job's start; the check
    // throws when a limit was touched since.
    void checkLimitTriggerBegin();
    void checkLimitTrigger();
    bool enable() const { return m_enable; }
    void setEnable(bool on) { m_enable = on; }
    int warningIndex() const { return m_warningIndex; }
    // Status value i (0..34) and settings value i (0..29, mm for lengths).
    int statusValue(int i) const;
    double settingValue(int i) const;

    int ReturnZeroFinish() const { return m_returnZeroFinish; }
    void setReturnZeroFinish(int finished);
    bool connectState() const { return m_connectState; }
    void setConnectState(bool connected);
    int ConnTimeOut() const { return m_connTimeOut; }
    void setConnTimeOut(int v);
    bool isDisconnectNet() const { return m_isDisconnectNet; }
    double currentHeight() const { return statusValue(SCurrentHeight) / 1000.0; }
    int SystemRunState() const { return statusValue(SSystemRunState); }
    int CuttingInPlaceSignal() const { return statusValue(SCuttingInPlaceSignal); }
    int MoveCmdFinish() const { return statusValue(SMoveCmdFinish); }
    int LeapfrogFinish() const { return statusValue(SLeapfrogFinish); }
    int DockingFinish() const { return statusValue(SDockingFinish); }
    int EdgeSearchFinish() const { return statusValue(SEdgeSearchFinish); }
    int CapCalFinish() const { return statusValue(SCapCalFinish); }
    QList<int> chcAlarms() const;
    int motorState() const { return m_motorState; }
    bool hardwareEnable() const { return (m_motorState & 32) != 0 || !m_motorStateRead; }

signals:
    void ReturnZeroFinishChanged();
    void connectStateChanged();
    void ConnTimeOutChanged();
    void isDisconnectNetChanged();
    void statusChanged();
    void settingChanged();
    void chcAlarmsChanged();
    void notifyTimerStart(int ms);
    void notifyTimerStop();
    // A fault of the link for the operator's warning list (level 1).
    void notifyWarning(const QString &text, int level);

private:
    int card() const { return m_type == 0 ? 2 : 1; }
    bool exchangeOnce(const QByteArray &text, QByteArray *reply);
    void setIsDisconnectNet(bool v);
    void reconnectTask();
    void statusQueryLoop();
    int motorNumber() const;

    mutable QMutex m_valueMutex;
    Exchange m_exchange;
    int m_type = 0;
    std::atomic<int> m_returnZeroFinish{0};
    std::atomic<bool> m_connectState{false};
    std::atomic<int> m_connTimeOut{0};
    std::atomic<bool> m_isDisconnectNet{false};
    std::atomic<int> m_warningIndex{0};
    std::atomic<bool> m_continueQuery{false};
    std::atomic<bool> m_loopRunning{false};
    std::atomic<bool> m_enable{true};
    // Set by deInit: a pending connection wait ends at once.
    std::atomic<bool> m_closing{false};
    std::atomic<int> m_motorState{0};
    std::atomic<bool> m_motorStateRead{false};
    std::atomic<int> m_connectDelay{8000};
    QVector<int> m_status;
    QVector<double> m_settings;
    QList<int> m_alarms;
    bool m_libraryLoaded = false;
    double m_dockHeight = 0.0;
    QString m_chcType = QStringLiteral("vxc");
};
