#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <atomic>
#include <functional>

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
    Q_PROPERTY(int MotorAlarm READ MotorAlarm NOTIFY statusChanged)
    Q_PROPERTY(int QeiAlarm READ QeiAlarm NOTIFY statusChanged)
    Q_PROPERTY(int UpperLimitAlarm READ UpperLimitAlarm NOTIFY statusChanged)
    Q_PROPERTY(int LowerLimitAlarm READ LowerLimitAlarm NOTIFY statusChanged)
    Q_PROPERTY(int systemErrorAlarm READ systemErrorAlarm NOTIFY statusChanged)
    Q_PROPERTY(int CoordinateErrorAlarm READ CoordinateErrorAlarm NOTIFY statusChanged)
    Q_PROPERTY(int OvertravelAlarm READ OvertravelAlarm NOTIFY statusChanged)
    Q_PROPERTY(int CapSmallAlarm READ CapSmallAlarm NOTIFY statusChanged)
    Q_PROPERTY(int EdgeSearchRuning READ EdgeSearchRuning NOTIFY statusChanged)
    Q_PROPERTY(int MenuDataUpdate READ MenuDataUpdate NOTIFY statusChanged)
    Q_PROPERTY(int KeepFollowFlag READ KeepFollowFlag NOTIFY statusChanged)
    Q_PROPERTY(int MotorCalFinish READ MotorCalFinish NOTIFY statusChanged)
    Q_PROPERTY(int AutoCalFinish READ AutoCalFinish NOTIFY statusChanged)
    Q_PROPERTY(int AutoZoomWait READ AutoZoomWait NOTIFY statusChanged)
    Q_PROPERTY(int LeapfrogToSafety READ LeapfrogToSafety NOTIFY statusChanged)
    Q_PROPERTY(int currentCapacitance READ currentCapacitance NOTIFY statusChanged)
    Q_PROPERTY(int detalCapacitance READ detalCapacitance NOTIFY statusChanged)
    Q_PROPERTY(int calibrationValue READ calibrationValue NOTIFY statusChanged)
    Q_PROPERTY(int calibrationStatus READ calibrationStatus NOTIFY statusChanged)
    Q_PROPERTY(int SendCncAngleDataTimeOut READ SendCncAngleDataTimeOut NOTIFY statusChanged)
    Q_PROPERTY(double firstHeight READ firstHeight WRITE setFirstHeight NOTIFY settingChanged)
    Q_PROPERTY(double midPosition READ midPosition WRITE setMidPosition NOTIFY settingChanged)
    Q_PROPERTY(double maxRange READ maxRange WRITE setMaxRange NOTIFY settingChanged)
    Q_PROPERTY(int followType READ followType WRITE setFollowType NOTIFY settingChanged)
    Q_PROPERTY(int firstDelay READ firstDelay WRITE setFirstDelay NOTIFY settingChanged)
    Q_PROPERTY(double firstSpeed READ firstSpeed WRITE setFirstSpeed NOTIFY settingChanged)
    Q_PROPERTY(int thirdEnable READ thirdEnable WRITE setThirdEnable NOTIFY settingChanged)
    Q_PROPERTY(double thirdHeight READ thirdHeight WRITE setThirdHeight NOTIFY settingChanged)
    Q_PROPERTY(int thirdDelay READ thirdDelay WRITE setThirdDelay NOTIFY settingChanged)
    Q_PROPERTY(int secondEnable READ secondEnable WRITE setSecondEnable NOTIFY settingChanged)
    Q_PROPERTY(double secondHeight READ secondHeight WRITE setSecondHeight NOTIFY settingChanged)
    Q_PROPERTY(int secondDelay READ secondDelay WRITE setSecondDelay NOTIFY settingChanged)
    Q_PROPERTY(double jumpSpeed READ jumpSpeed WRITE setJumpSpeed NOTIFY settingChanged)
    Q_PROPERTY(double jogLowSpeed READ jogLowSpeed WRITE setJogLowSpeed NOTIFY settingChanged)
    Q_PROPERTY(double jogMidSpeed READ jogMidSpeed WRITE setJogMidSpeed NOTIFY settingChanged)
    Q_PROPERTY(double jogHigSpeed READ jogHigSpeed WRITE setJogHigSpeed NOTIFY settingChanged)
    Q_PROPERTY(int softLimitEnable READ softLimitEnable WRITE setSoftLimitEnable NOTIFY settingChanged)
    Q_PROPERTY(double followErrorThreshold READ followErrorThreshold WRITE setFollowErrorThreshold NOTIFY settingChanged)
    Q_PROPERTY(int followErrorDelay READ followErrorDelay WRITE setFollowErrorDelay NOTIFY settingChanged)
    Q_PROPERTY(int cutHitAlarmDelay READ cutHitAlarmDelay WRITE setCutHitAlarmDelay NOTIFY settingChanged)
    Q_PROPERTY(int stopedRemainAlarmEnable READ stopedRemainAlarmEnable WRITE setStopedRemainAlarmEnable NOTIFY settingChanged)
    Q_PROPERTY(int followLevel READ followLevel WRITE setFollowLevel NOTIFY settingChanged)
    Q_PROPERTY(double followHeight READ followHeight WRITE setFollowHeight NOTIFY settingChanged)
    Q_PROPERTY(int rAngleFollowEnable READ rAngleFollowEnable WRITE setRAngleFollowEnable NOTIFY settingChanged)
    Q_PROPERTY(double rAngleHeight READ rAngleHeight WRITE setRAngleHeight NOTIFY settingChanged)
    Q_PROPERTY(double thirdSpeed READ thirdSpeed WRITE setThirdSpeed NOTIFY settingChanged)
    Q_PROPERTY(double secondSpeed READ secondSpeed WRITE setSecondSpeed NOTIFY settingChanged)
    Q_PROPERTY(int punchHitAlarmDelay READ punchHitAlarmDelay WRITE setPunchHitAlarmDelay NOTIFY settingChanged)
    Q_PROPERTY(int jumpHitAlarmDelay READ jumpHitAlarmDelay WRITE setJumpHitAlarmDelay NOTIFY settingChanged)
    Q_PROPERTY(int newUpperLimitAlarm READ newUpperLimitAlarm NOTIFY chcAlarmsChanged)
    Q_PROPERTY(int newLowerLimitAlarm READ newLowerLimitAlarm NOTIFY chcAlarmsChanged)
    Q_PROPERTY(int newMotorAlarm READ newMotorAlarm NOTIFY chcAlarmsChanged)
    Q_PROPERTY(int capZeroAlarm READ capZeroAlarm NOTIFY chcAlarmsChanged)
    Q_PROPERTY(int collsionAlarm READ collsionAlarm NOTIFY chcAlarmsChanged)
    Q_PROPERTY(int followErrorAlarm READ followErrorAlarm NOTIFY chcAlarmsChanged)
    Q_PROPERTY(int outOfZAlarm READ outOfZAlarm NOTIFY chcAlarmsChanged)
    Q_PROPERTY(int followAlarmAlarm READ followAlarmAlarm NOTIFY chcAlarmsChanged)
    Q_PROPERTY(int counterExceptionMoveAlarm READ counterExceptionMoveAlarm NOTIFY chcAlarmsChanged)
    Q_PROPERTY(int capExceptionMoreAlarm READ capExceptionMoreAlarm NOTIFY chcAlarmsChanged)
    Q_PROPERTY(int overDevAlarm READ overDevAlarm NOTIFY chcAlarmsChanged)
    Q_PROPERTY(double dockHeight READ dockHeight WRITE setDockHeight NOTIFY settingChanged)
    Q_PROPERTY(QString chcType READ chcType WRITE setChcType NOTIFY chcTypeChanged)
    Q_PROPERTY(bool enable READ enable WRITE setEnable NOTIFY enableChanged)
    Q_PROPERTY(bool continueQuery READ continueQuery NOTIFY continueQueryChanged)
    Q_PROPERTY(int warningIndex READ warningIndex NOTIFY statusChanged)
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
    // Firmware download: the operator picks the file; false when none was
    // chosen or the card refused it.
    Q_INVOKABLE bool updateFirmware();
    // Replaces the open-file dialog of updateFirmware (empty: the dialog).
    using FileChooser = std::function<QString()>;
    void setFileChooser(FileChooser chooser);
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
    // The controller was linked and then fell silent (an exchange failed
    // twice in a row) or reported its own link down; cleared only when the
    // connection task links it again. A controller whose card never opened
    // is absent, not lost.
    bool linkLost() const { return m_linkLost; }
    // The text a job ends with when its controller is lost.
    static QString silentText();
    // The job's check of the link: while the enabled controller is lost it
    // warns (level 1) and throws silentText(); otherwise nothing.
    void checkLinkAlive();
    // One lift ("3;speed;") sent once past the link's guard, for the end of
    // a job whose controller was lost; no retry, the link state unchanged.
    // True when the controller took it.
    bool liftAfterLinkLoss(double speed);
    // The docking position of the settings record (mm).
    double dockHeight() const { return settingValue(2); }
    void setDockHeight(double h);
    QString chcType() const;
    void setChcType(const QString &type);

    // Commands of a job, noted in the device journal and sent while the
    // controller is active; values that are no number are refused (false).
    Q_INVOKABLE bool followOn(double height);
    Q_INVOKABLE bool followOn(double height, double speed);
    // Leaves following and lifts at speed mm/s.
    Q_INVOKABLE bool followOff(double speed = 100);
    Q_INVOKABLE bool moveStep(double distance, double speed);
    // Polls the height first and moves by the difference.
    Q_INVOKABLE bool moveTo(double height, double speed);
    // Waits until the nozzle is at cutting height: at once for an absent or
    // disabled controller; throws "切割停止：跟随等待时停止" when the stop
    // flag is set and silentText() when the controller is lost.
    void waitCuttingInPlace(const std::atomic<bool> &stop, bool checkLimits);
    // Job waits for the docking position (after a lift) and for a commanded
    // move: at once for an absent or disabled controller; throw stopText when
    // the stop flag is set, timeoutText after timeoutMs and silentText() when
    // the controller is lost.
    void waitDocking(const std::atomic<bool> &stop, const QString &stopText,
                     const QString &timeoutText = QStringLiteral("切割停止：关跟随等待到位超时"), int timeoutMs = 60000);
    void waitMoveFinished(const std::atomic<bool> &stop, const QString &stopText,
                          const QString &timeoutText = QStringLiteral("切割停止：空移等待到位超时"),
                          int timeoutMs = 60000);
    // Notes the limit counters of the height axis at a job's start; the check
    // throws when a limit was touched since, or when the controller is lost.
    void checkLimitTriggerBegin();
    void checkLimitTrigger();
    bool enable() const { return m_enable; }
    void setEnable(bool on);
    bool continueQuery() const { return m_continueQuery; }
    // Stores a value of the settings record (mm for lengths); sends nothing.
    // Values that are not finite are refused (false).
    bool setSettingValue(int i, double v);
    // Alarm-list entry i (0..10); 0 when the list lacks it.
    int alarmValue(int i) const;
    // Sent only while the last reply was complete (connectState) and the
    // controller is enabled.
    bool canSend() const { return m_connectState && m_enable && m_connTimeOut > 0; }

    // ---- operations; each sends one command and returns at once. Those with
    // lengths or speeds refuse values that are not finite or too large (false).
    Q_INVOKABLE void home();
    Q_INVOKABLE void capacitanceCalibration(bool enableProtect = false);
    Q_INVOKABLE void fastUp();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void stopEmergency(bool enable = true);
    Q_INVOKABLE void jogMove(bool isDown, int speedMode = 0);
    Q_INVOKABLE void jogStop();
    Q_INVOKABLE bool hold();
    Q_INVOKABLE bool frogJump(int time, double maxLen, double secureLen = 0);
    Q_INVOKABLE bool frogJumpAndFollowOn(int time, double maxLen, double followLen, double speed = 100);
    Q_INVOKABLE bool findEdge(double height, double sensitive, double pos = 0);
    Q_INVOKABLE void searchEdge(double height = 0, double sensitiveLength = 0, double retLength = 0);
    Q_INVOKABLE void clearAlarms() { resetAlarm(); }
    // Follow at the controller's own follow height with the user's jump speed.
    Q_INVOKABLE bool followOn();
    Q_INVOKABLE bool positioningHeight(double height) { return followOn(height); }
    Q_INVOKABLE void putSetting();
    Q_INVOKABLE void saveSetting();
    Q_INVOKABLE void getEmptyMoveSpeed();
    Q_INVOKABLE void followStop() {}
    Q_INVOKABLE void resetCalibration() {}
    Q_INVOKABLE void keepFollowOn() {}
    Q_INVOKABLE void keepFollowOff() {}

    // ---- waiting for a finish flag: every wait polls the status and ends on
    // the flag, on the stop flag, on the time-out and when the link drops.
    enum WaitResult { WaitDone, WaitTimedOut, WaitStopped, WaitLinkLost, WaitAlarm };
    // Until status value index has every bit of mask.
    WaitResult waitStatus(int index, int mask, const std::atomic<bool> *stop, int timeoutMs, int pollMs = 20);
    // Homing of the controller's axis: close the loop, 500 ms, home, then the
    // return-zero finish and the docking position.
    WaitResult homeAndWait(const std::atomic<bool> *stop, int timeoutMs = 60000);
    // After findEdge: over-travel aborts (WaitAlarm), else the edge-search
    // finish and then the docking position.
    WaitResult waitEdgeSearch(const std::atomic<bool> *stop, int timeoutMs = 60000);
    static QString waitResultText(WaitResult r);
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

    // Further status values, the settings record (mm, mm/s) and the alarm list.
    int MotorAlarm() const { return statusValue(2); }
    int QeiAlarm() const { return statusValue(3); }
    int UpperLimitAlarm() const { return statusValue(4); }
    int LowerLimitAlarm() const { return statusValue(5); }
    int systemErrorAlarm() const { return statusValue(6); }
    int CoordinateErrorAlarm() const { return statusValue(7); }
    int OvertravelAlarm() const { return statusValue(8); }
    int CapSmallAlarm() const { return statusValue(9); }
    int EdgeSearchRuning() const { return statusValue(10); }
    int MenuDataUpdate() const { return statusValue(14); }
    int KeepFollowFlag() const { return statusValue(15); }
    int MotorCalFinish() const { return statusValue(17); }
    int AutoCalFinish() const { return statusValue(19); }
    int AutoZoomWait() const { return statusValue(20); }
    int LeapfrogToSafety() const { return statusValue(23); }
    int currentCapacitance() const { return statusValue(25); }
    int detalCapacitance() const { return statusValue(26); }
    int calibrationValue() const { return statusValue(27); }
    int calibrationStatus() const { return statusValue(28); }
    int SendCncAngleDataTimeOut() const { return statusValue(29); }
    double firstHeight() const { return settingValue(0); }
    void setFirstHeight(double v) { setSettingValue(0, v); }
    double midPosition() const { return settingValue(1); }
    void setMidPosition(double v) { setSettingValue(1, v); }
    double maxRange() const { return settingValue(3); }
    void setMaxRange(double v) { setSettingValue(3, v); }
    int followType() const { return int(settingValue(4)); }
    void setFollowType(int v) { setSettingValue(4, v); }
    int firstDelay() const { return int(settingValue(5)); }
    void setFirstDelay(int v) { setSettingValue(5, v); }
    double firstSpeed() const { return settingValue(6); }
    void setFirstSpeed(double v) { setSettingValue(6, v); }
    int thirdEnable() const { return int(settingValue(7)); }
    void setThirdEnable(int v) { setSettingValue(7, v); }
    double thirdHeight() const { return settingValue(8); }
    void setThirdHeight(double v) { setSettingValue(8, v); }
    int thirdDelay() const { return int(settingValue(9)); }
    void setThirdDelay(int v) { setSettingValue(9, v); }
    int secondEnable() const { return int(settingValue(10)); }
    void setSecondEnable(int v) { setSettingValue(10, v); }
    double secondHeight() const { return settingValue(11); }
    void setSecondHeight(double v) { setSettingValue(11, v); }
    int secondDelay() const { return int(settingValue(12)); }
    void setSecondDelay(int v) { setSettingValue(12, v); }
    double jumpSpeed() const { return settingValue(13); }
    void setJumpSpeed(double v) { setSettingValue(13, v); }
    double jogLowSpeed() const { return settingValue(14); }
    void setJogLowSpeed(double v) { setSettingValue(14, v); }
    double jogMidSpeed() const { return settingValue(15); }
    void setJogMidSpeed(double v) { setSettingValue(15, v); }
    double jogHigSpeed() const { return settingValue(16); }
    void setJogHigSpeed(double v) { setSettingValue(16, v); }
    int softLimitEnable() const { return int(settingValue(17)); }
    void setSoftLimitEnable(int v) { setSettingValue(17, v); }
    double followErrorThreshold() const { return settingValue(18); }
    void setFollowErrorThreshold(double v) { setSettingValue(18, v); }
    int followErrorDelay() const { return int(settingValue(19)); }
    void setFollowErrorDelay(int v) { setSettingValue(19, v); }
    int cutHitAlarmDelay() const { return int(settingValue(20)); }
    void setCutHitAlarmDelay(int v) { setSettingValue(20, v); }
    int stopedRemainAlarmEnable() const { return int(settingValue(21)); }
    void setStopedRemainAlarmEnable(int v) { setSettingValue(21, v); }
    int followLevel() const { return int(settingValue(22)); }
    void setFollowLevel(int v) { setSettingValue(22, v); }
    double followHeight() const { return settingValue(23); }
    void setFollowHeight(double v) { setSettingValue(23, v); }
    int rAngleFollowEnable() const { return int(settingValue(24)); }
    void setRAngleFollowEnable(int v) { setSettingValue(24, v); }
    double rAngleHeight() const { return settingValue(25); }
    void setRAngleHeight(double v) { setSettingValue(25, v); }
    double thirdSpeed() const { return settingValue(26); }
    void setThirdSpeed(double v) { setSettingValue(26, v); }
    double secondSpeed() const { return settingValue(27); }
    void setSecondSpeed(double v) { setSettingValue(27, v); }
    int punchHitAlarmDelay() const { return int(settingValue(28)); }
    void setPunchHitAlarmDelay(int v) { setSettingValue(28, v); }
    int jumpHitAlarmDelay() const { return int(settingValue(29)); }
    void setJumpHitAlarmDelay(int v) { setSettingValue(29, v); }
    int newUpperLimitAlarm() const { return alarmValue(0); }
    int newLowerLimitAlarm() const { return alarmValue(1); }
    int newMotorAlarm() const { return alarmValue(2); }
    int capZeroAlarm() const { return alarmValue(3); }
    int collsionAlarm() const { return alarmValue(4); }
    int followErrorAlarm() const { return alarmValue(5); }
    int outOfZAlarm() const { return alarmValue(6); }
    int followAlarmAlarm() const { return alarmValue(7); }
    int counterExceptionMoveAlarm() const { return alarmValue(8); }
    int capExceptionMoreAlarm() const { return alarmValue(9); }
    int overDevAlarm() const { return alarmValue(10); }

signals:
    void ReturnZeroFinishChanged();
    void connectStateChanged();
    void ConnTimeOutChanged();
    void isDisconnectNetChanged();
    void statusChanged();
    void settingChanged();
    void chcAlarmsChanged();
    void chcTypeChanged();
    void enableChanged();
    void continueQueryChanged();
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
    // One limit-trigger counter ("i801%d"/"i802%d"); false when the reply is
    // no number.
    bool readLimitCounter(bool positive, int *value);
    void sendRecord(int code);
    bool sleepUnlessStopped(int ms, const std::atomic<bool> *stop);

    mutable QMutex m_valueMutex;
    Exchange m_exchange;
    FileChooser m_fileChooser;
    int m_type = 0;
    std::atomic<int> m_returnZeroFinish{0};
    std::atomic<bool> m_connectState{false};
    std::atomic<int> m_connTimeOut{0};
    std::atomic<bool> m_isDisconnectNet{false};
    std::atomic<bool> m_linkLost{false};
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
    QString m_chcType = QStringLiteral("vxc");
    // Limit-trigger counters taken at a job's start (valid while set).
    std::atomic<int> m_posCounter{0};
    std::atomic<int> m_negCounter{0};
    std::atomic<bool> m_countersTaken{false};
};
