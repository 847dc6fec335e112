#pragma once

#include <QObject>

#include <atomic>

// The one object behind the manual buttons of the control panel: jogging and
// the head, the cutting commands with the gates each applies before it hands
// over to the cutter, the laser, gas and follow buttons, tag points and work
// coordinate systems. Callers on other threads (handwheel, input actions)
// emit the notify_ signals, which reach the slots in the GUI thread.
class KCutterDispatch : public QObject
{
    Q_OBJECT
public:
    explicit KCutterDispatch(QObject *parent = nullptr);
    ~KCutterDispatch() override;

    static KCutterDispatch *instance();

    // Start-up: shows the current Z position and connects the notify signals.
    void init();
    // Shutdown step (nothing to do).
    void deInit();

    // Axes whose in-place watcher runs (bit n for motor n).
    int watchedAxes() const { return m_watched.load(); }
    // The precise-light shot is under way.
    bool isPreciseLighting() const { return m_preciseBusy.load(); }
    // How long an in-place watcher waits at most (ms); tests shorten it.
    void setWatchTimeout(int ms) { m_watchTimeoutMs = ms; }

public slots:
    bool checkConnect();

    // Cutting commands.
    void cut();
    void pause();
    void stop();
    void runBorder();
    void simulate();
    void noPunchFastContinue();
    void runTrack();
    void loopCut();
    void breakPointLocate();
    void breakPointContinue();
    void back();
    void front();
    void goZero();
    void returnZeroPoint();
    void searchHome();
    void xSearchHome();
    void ySearchHome();
    void zSearchHome();
    void wSearchHome();

    // Jog press/release pairs.
    void left_down();
    void left_up();
    void right_down();
    void right_up();
    void up_down();
    void up_up();
    void down_down();
    void down_up();
    void rotateUp_down();
    void rotateUp_up();
    void rotateDown_down();
    void rotateDown_up();
    void zUp_down();
    void zUp_up() {}
    void zDown_down();
    void zDown_up() {}
    void chcUp_down();
    void chcUp_up();
    void chcDown_down();
    void chcDown_up();
    void chcUpStep_down();
    void chcDownStep_down();
    void setZ_dowm();
    void setJogSpeed();
    void setJogSpeed(bool isJogStep, bool isJogFast);
    void checkAxisInPlace(int axis);
    void stopCurrentStepAxis();

    // Work coordinate systems and tag points.
    void setFloatCoord();
    void setMachineCoord(int coordIdx);
    void tagCurrent();
    void saveTagPoint(int tagIdx);
    void retTag();
    void retTagByIndex(int tagIdx);
    void returnTagPoint(int tagIdx);

    // Devices.
    void laserGate();
    void laserGate_on();
    void laserGate_off();
    void laserRed();
    void laserRed_on();
    void laserRed_off();
    void laser_down();
    void laser_up();
    void preciseOnLight();
    void follow();
    void follow_on();
    void follow_off();
    void air();
    void air_on();
    void air_off();

signals:
    void notify_tagCurrent();
    void notify_retTag();
    void notify_retTagByIndex(int tagIdx);
    void notify_cut();
    void notify_pause();
    void notify_stop();
    void notify_runBorder();
    void notify_simulate();
    void notify_noPunchFastContinue();
    void notify_runTrack();
    void notify_loopCut();
    void notify_breakPointLocate();
    void notify_breakPointContinue();
    void notify_back();
    void notify_front();
    void notify_goZero();
    void notify_returnZeroPoint();
    void notify_saveTagPoint(int tagIdx);
    void notify_returnTagPoint(int tagIdx);
    void notify_setFloatCoord();
    void notify_setMachineCoord(int coordIdx);
    void notify_searchHome();
    void notify_xSearchHome();
    void notify_ySearchHome();
    void notify_zSearchHome();
    void notify_wSearchHome();

private:
    enum JogDir { JogLeft, JogRight, JogUp, JogDown, JogRotateUp, JogRotateDown, JogChcUp, JogChcDown, JogCount };

    // Homing, a running job or manual vision alignment: manual moves do nothing.
    bool manualMoveBlocked() const;
    bool busyForCommand() const;
    void jogXYPress(JogDir dir);
    void jogXYRelease(JogDir dir);
    void rotatePress(JogDir dir);
    void rotateRelease(JogDir dir);
    void chcPress(bool up);
    void chcRelease(bool up);
    void chcStep(bool up);
    void zStep(bool up, bool fullGuard);
    void tagCurrentAt(int index);
    void setLaserSwitch(bool gate, int how);
    // The press that started a continuous motion remembers its axis; the release stops it.
    void remember(JogDir dir, int axis);
    int takeRemembered(JogDir dir);

    std::atomic<int> m_jogAxis[JogCount] = {};
    std::atomic<int> m_watched{0};
    std::atomic<bool> m_preciseBusy{false};
    std::atomic<bool> m_preciseCancel{false};
    std::atomic<int> m_watchTimeoutMs{600000};
    std::atomic<int> m_tasks{0};
};
