/*
 * Turns button presses and requests from elsewhere in the program into machine commands through
 * public slots. Many commands also have a notify_ signal with the same name and parameters, so a
 * caller can emit instead of calling; init() makes those connections and has to run before the
 * first emit. Continuous jogs are split into a press and a release, tied together by one
 * remembered axis per direction. Button states, running watchers and the precise-light state are
 * atomics, so one thread can read them without a lock while another writes.
 */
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
    // Button states for the interface to bind to: they start false, and
    // nothing in the program writes them.
    Q_PROPERTY(bool left_BtnEnabled READ left_BtnEnabled WRITE setLeft_BtnEnabled NOTIFY left_BtnEnabledChanged)
    Q_PROPERTY(bool right_BtnEnabled READ right_BtnEnabled WRITE setRight_BtnEnabled NOTIFY right_BtnEnabledChanged)
    Q_PROPERTY(bool up_BtnEnabled READ up_BtnEnabled WRITE setUp_BtnEnabled NOTIFY up_BtnEnabledChanged)
    Q_PROPERTY(bool down_BtnEnabled READ down_BtnEnabled WRITE setDown_BtnEnabled NOTIFY down_BtnEnabledChanged)
    Q_PROPERTY(bool rotateUp_BtnEnabled READ rotateUp_BtnEnabled WRITE setRotateUp_BtnEnabled NOTIFY rotateUp_BtnEnabledChanged)
    Q_PROPERTY(bool rotateDown_BtnEnabled READ rotateDown_BtnEnabled WRITE setRotateDown_BtnEnabled NOTIFY rotateDown_BtnEnabledChanged)
    Q_PROPERTY(bool zUp_BtnEnabled READ zUp_BtnEnabled WRITE setZUp_BtnEnabled NOTIFY zUp_BtnEnabledChanged)
    Q_PROPERTY(bool zDown_BtnEnabled READ zDown_BtnEnabled WRITE setZDown_BtnEnabled NOTIFY zDown_BtnEnabledChanged)
    Q_PROPERTY(bool tagCurrent_BtnEnabled READ tagCurrent_BtnEnabled WRITE setTagCurrent_BtnEnabled NOTIFY tagCurrent_BtnEnabledChanged)
    Q_PROPERTY(bool retTag_BtnEnabled READ retTag_BtnEnabled WRITE setRetTag_BtnEnabled NOTIFY retTag_BtnEnabledChanged)
    Q_PROPERTY(bool laserGate_BtnEnabled READ laserGate_BtnEnabled WRITE setLaserGate_BtnEnabled NOTIFY laserGate_BtnEnabledChanged)
    Q_PROPERTY(bool laserGate_BtnOn READ laserGate_BtnOn WRITE setLaserGate_BtnOn NOTIFY laserGate_BtnOnChanged)
    Q_PROPERTY(bool laserRed_BtnEnabled READ laserRed_BtnEnabled WRITE setLaserRed_BtnEnabled NOTIFY laserRed_BtnEnabledChanged)
    Q_PROPERTY(bool laserRed_BtnOn READ laserRed_BtnOn WRITE setLaserRed_BtnOn NOTIFY laserRed_BtnOnChanged)
    Q_PROPERTY(bool laser_BtnEnabled READ laser_BtnEnabled WRITE setLaser_BtnEnabled NOTIFY laser_BtnEnabledChanged)
    Q_PROPERTY(bool laser_BtnOn READ laser_BtnOn WRITE setLaser_BtnOn NOTIFY laser_BtnOnChanged)
    Q_PROPERTY(bool follow_BtnEnabled READ follow_BtnEnabled WRITE setFollow_BtnEnabled NOTIFY follow_BtnEnabledChanged)
    Q_PROPERTY(bool follow_BtnOn READ follow_BtnOn WRITE setFollow_BtnOn NOTIFY follow_BtnOnChanged)
    Q_PROPERTY(bool air_BtnEnabled READ air_BtnEnabled WRITE setAir_BtnEnabled NOTIFY air_BtnEnabledChanged)
    Q_PROPERTY(bool airRed_BtnOn READ airRed_BtnOn WRITE setAirRed_BtnOn NOTIFY airRed_BtnOnChanged)
    Q_PROPERTY(bool cut_BtnEnabled READ cut_BtnEnabled WRITE setCut_BtnEnabled NOTIFY cut_BtnEnabledChanged)
    Q_PROPERTY(bool continue_BtnEnabled READ continue_BtnEnabled WRITE setContinue_BtnEnabled NOTIFY continue_BtnEnabledChanged)
    Q_PROPERTY(bool pause_BtnEnabled READ pause_BtnEnabled WRITE setPause_BtnEnabled NOTIFY pause_BtnEnabledChanged)
    Q_PROPERTY(bool stop_BtnEnabled READ stop_BtnEnabled WRITE setStop_BtnEnabled NOTIFY stop_BtnEnabledChanged)
    Q_PROPERTY(bool runBorder_BtnEnabled READ runBorder_BtnEnabled WRITE setRunBorder_BtnEnabled NOTIFY runBorder_BtnEnabledChanged)
    Q_PROPERTY(bool simulate_BtnEnabled READ simulate_BtnEnabled WRITE setSimulate_BtnEnabled NOTIFY simulate_BtnEnabledChanged)
    Q_PROPERTY(bool runTrack_BtnEnabled READ runTrack_BtnEnabled WRITE setRunTrack_BtnEnabled NOTIFY runTrack_BtnEnabledChanged)
    Q_PROPERTY(bool loopCut_BtnEnabled READ loopCut_BtnEnabled WRITE setLoopCut_BtnEnabled NOTIFY loopCut_BtnEnabledChanged)
    Q_PROPERTY(bool breakPointLocate_BtnEnabled READ breakPointLocate_BtnEnabled WRITE setBreakPointLocate_BtnEnabled NOTIFY breakPointLocate_BtnEnabledChanged)
    Q_PROPERTY(bool breakPointContinue_BtnEnabled READ breakPointContinue_BtnEnabled WRITE setBreakPointContinue_BtnEnabled NOTIFY breakPointContinue_BtnEnabledChanged)
    Q_PROPERTY(bool back_BtnEnabled READ back_BtnEnabled WRITE setBack_BtnEnabled NOTIFY back_BtnEnabledChanged)
    Q_PROPERTY(bool front_BtnEnabled READ front_BtnEnabled WRITE setFront_BtnEnabled NOTIFY front_BtnEnabledChanged)
    Q_PROPERTY(bool goZero_BtnEnabled READ goZero_BtnEnabled WRITE setGoZero_BtnEnabled NOTIFY goZero_BtnEnabledChanged)
public:
    explicit KCutterDispatch(QObject *parent = nullptr);
    ~KCutterDispatch() override;

    static KCutterDispatch *instance();

    // Start-up: shows the current Z position and connects the notify signals.
    void init();
    // Shutdown step (nothing to do).
    void deInit();

    // One slot for each Q_PROPERTY above, numbered 0 to 32 in the order of the properties and of
    // the change signals below. A new state needs a property, a getter and setter with index 33, a
    // signal and a count of 34; with the count left at 33, index 33 would lie past the end of
    // m_buttons.
    static constexpr int buttonStateCount = 33;
    // Getter and setter of a state must use the same index, as nothing but that number ties them
    // together: left_BtnEnabled is 0 and right_BtnEnabled is 1, and a wrong digit would compile
    // and drive the other button.
    bool left_BtnEnabled() const { return m_buttons[0]; }
    void setLeft_BtnEnabled(bool on) { setButtonState(0, on); }
    bool right_BtnEnabled() const { return m_buttons[1]; }
    void setRight_BtnEnabled(bool on) { setButtonState(1, on); }
    bool up_BtnEnabled() const { return m_buttons[2]; }
    void setUp_BtnEnabled(bool on) { setButtonState(2, on); }
    bool down_BtnEnabled() const { return m_buttons[3]; }
    void setDown_BtnEnabled(bool on) { setButtonState(3, on); }
    bool rotateUp_BtnEnabled() const { return m_buttons[4]; }
    void setRotateUp_BtnEnabled(bool on) { setButtonState(4, on); }
    bool rotateDown_BtnEnabled() const { return m_buttons[5]; }
    void setRotateDown_BtnEnabled(bool on) { setButtonState(5, on); }
    bool zUp_BtnEnabled() const { return m_buttons[6]; }
    void setZUp_BtnEnabled(bool on) { setButtonState(6, on); }
    bool zDown_BtnEnabled() const { return m_buttons[7]; }
    void setZDown_BtnEnabled(bool on) { setButtonState(7, on); }
    bool tagCurrent_BtnEnabled() const { return m_buttons[8]; }
    void setTagCurrent_BtnEnabled(bool on) { setButtonState(8, on); }
    bool retTag_BtnEnabled() const { return m_buttons[9]; }
    void setRetTag_BtnEnabled(bool on) { setButtonState(9, on); }
    bool laserGate_BtnEnabled() const { return m_buttons[10]; }
    void setLaserGate_BtnEnabled(bool on) { setButtonState(10, on); }
    bool laserGate_BtnOn() const { return m_buttons[11]; }
    void setLaserGate_BtnOn(bool on) { setButtonState(11, on); }
    bool laserRed_BtnEnabled() const { return m_buttons[12]; }
    void setLaserRed_BtnEnabled(bool on) { setButtonState(12, on); }
    bool laserRed_BtnOn() const { return m_buttons[13]; }
    void setLaserRed_BtnOn(bool on) { setButtonState(13, on); }
    bool laser_BtnEnabled() const { return m_buttons[14]; }
    void setLaser_BtnEnabled(bool on) { setButtonState(14, on); }
    bool laser_BtnOn() const { return m_buttons[15]; }
    void setLaser_BtnOn(bool on) { setButtonState(15, on); }
    bool follow_BtnEnabled() const { return m_buttons[16]; }
    void setFollow_BtnEnabled(bool on) { setButtonState(16, on); }
    bool follow_BtnOn() const { return m_buttons[17]; }
    void setFollow_BtnOn(bool on) { setButtonState(17, on); }
    bool air_BtnEnabled() const { return m_buttons[18]; }
    void setAir_BtnEnabled(bool on) { setButtonState(18, on); }
    // The On state next to air_BtnEnabled goes by the name airRed_BtnOn, and there is no
    // air_BtnOn. Bindings look properties up by name, so they have to use this one.
    bool airRed_BtnOn() const { return m_buttons[19]; }
    void setAirRed_BtnOn(bool on) { setButtonState(19, on); }
    bool cut_BtnEnabled() const { return m_buttons[20]; }
    void setCut_BtnEnabled(bool on) { setButtonState(20, on); }
    bool continue_BtnEnabled() const { return m_buttons[21]; }
    void setContinue_BtnEnabled(bool on) { setButtonState(21, on); }
    bool pause_BtnEnabled() const { return m_buttons[22]; }
    void setPause_BtnEnabled(bool on) { setButtonState(22, on); }
    bool stop_BtnEnabled() const { return m_buttons[23]; }
    void setStop_BtnEnabled(bool on) { setButtonState(23, on); }
    bool runBorder_BtnEnabled() const { return m_buttons[24]; }
    void setRunBorder_BtnEnabled(bool on) { setButtonState(24, on); }
    bool simulate_BtnEnabled() const { return m_buttons[25]; }
    void setSimulate_BtnEnabled(bool on) { setButtonState(25, on); }
    bool runTrack_BtnEnabled() const { return m_buttons[26]; }
    void setRunTrack_BtnEnabled(bool on) { setButtonState(26, on); }
    bool loopCut_BtnEnabled() const { return m_buttons[27]; }
    void setLoopCut_BtnEnabled(bool on) { setButtonState(27, on); }
    bool breakPointLocate_BtnEnabled() const { return m_buttons[28]; }
    void setBreakPointLocate_BtnEnabled(bool on) { setButtonState(28, on); }
    bool breakPointContinue_BtnEnabled() const { return m_buttons[29]; }
    void setBreakPointContinue_BtnEnabled(bool on) { setButtonState(29, on); }
    bool back_BtnEnabled() const { return m_buttons[30]; }
    void setBack_BtnEnabled(bool on) { setButtonState(30, on); }
    bool front_BtnEnabled() const { return m_buttons[31]; }
    void setFront_BtnEnabled(bool on) { setButtonState(31, on); }
    bool goZero_BtnEnabled() const { return m_buttons[32]; }
    void setGoZero_BtnEnabled(bool on) { setButtonState(32, on); }

    // Axes whose in-place watcher runs (bit n for motor n).
    int watchedAxes() const { return m_watched.load(); }
    // The precise-light shot is under way.
    bool isPreciseLighting() const { return m_preciseBusy.load(); }
    // How long an in-place watcher waits at most (ms); tests shorten it.
    void setWatchTimeout(int ms) { m_watchTimeoutMs = ms; }

public slots:
    // A slot with a result: a direct call gets the answer, but over a queued connection Qt drops
    // the return value.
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
    // The first word is the direction, the last the edge of the button: up_down() is the press of
    // Up, up_up() its release, and down_up() the release of Down. Whoever sends a press must also
    // send the matching release, or a continuous motion goes on.
    void up_down();
    void up_up();
    void down_down();
    void down_up();
    void rotateUp_down();
    void rotateUp_up();
    void rotateDown_down();
    void rotateDown_up();
    void zUp_down();
    // The release does nothing here, and JogDir has no entry for Z in which a press could leave
    // its axis. Nothing may count on letting go of the button to end a move begun by zUp_down() or
    // zDown_down().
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
    // With two overloads, a connect by function pointer needs qOverload or a cast to select one of
    // them.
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
    // The laser is worked by a press and a release, while laserGate, laserRed, follow and air each
    // have a plain slot and explicit _on and _off slots. There is no laser_on() or laser_off() to
    // call.
    void laser_down();
    void laser_up();
    void preciseOnLight();
    void follow();
    void follow_on();
    void follow_off();
    void air();
    void air_on();
    void air_off();

    // An input of the multi-file table changed: opens the job bound to it
    // and, when so configured, starts cutting it.
    void mutiFileOpenFile(int pin, bool isHigh);

signals:
    // The change signals carry no value. A listener reads the state again through the getter, and
    // by then another thread may have changed it once more, so it gets the newest state rather
    // than the one that caused the signal.
    void left_BtnEnabledChanged();
    void right_BtnEnabledChanged();
    void up_BtnEnabledChanged();
    void down_BtnEnabledChanged();
    void rotateUp_BtnEnabledChanged();
    void rotateDown_BtnEnabledChanged();
    void zUp_BtnEnabledChanged();
    void zDown_BtnEnabledChanged();
    void tagCurrent_BtnEnabledChanged();
    void retTag_BtnEnabledChanged();
    void laserGate_BtnEnabledChanged();
    void laserGate_BtnOnChanged();
    void laserRed_BtnEnabledChanged();
    void laserRed_BtnOnChanged();
    void laser_BtnEnabledChanged();
    void laser_BtnOnChanged();
    void follow_BtnEnabledChanged();
    void follow_BtnOnChanged();
    void air_BtnEnabledChanged();
    void airRed_BtnOnChanged();
    void cut_BtnEnabledChanged();
    void continue_BtnEnabledChanged();
    void pause_BtnEnabledChanged();
    void stop_BtnEnabledChanged();
    void runBorder_BtnEnabledChanged();
    void simulate_BtnEnabledChanged();
    void runTrack_BtnEnabledChanged();
    void loopCut_BtnEnabledChanged();
    void breakPointLocate_BtnEnabledChanged();
    void breakPointContinue_BtnEnabledChanged();
    void back_BtnEnabledChanged();
    void front_BtnEnabledChanged();
    void goZero_BtnEnabledChanged();
    // Each notify_ signal repeats the name and parameters of a public slot:
    // notify_retTagByIndex(3) stands for retTagByIndex(3). Jog, laser, follow and air slots have
    // no such signal, so a caller on another thread finds none here to reach them by.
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
    // Stores a button state and signals its change.
    void setButtonState(int index, bool on);

    // Index into m_jogAxis, from JogLeft at 0 to JogChcDown at 7, which makes JogCount, 8, the
    // size of that array; a new direction belongs before JogCount. The numbers do not follow the
    // button states: 6 is JogChcUp here but zUp_BtnEnabled in m_buttons.
    enum JogDir { JogLeft, JogRight, JogUp, JogDown, JogRotateUp, JogRotateDown, JogChcUp, JogChcDown, JogCount };

    // Homing, a running job or manual vision alignment: manual moves do nothing.
    bool manualMoveBlocked() const;
    bool busyForCommand() const;
    // The XY and rotation helpers take the full JogDir, so the compiler accepts a rotation
    // direction in jogXYPress() as well; the caller has to pass one that fits. Press and release
    // must name the same direction, as it selects the remembered axis.
    void jogXYPress(JogDir dir);
    void jogXYRelease(JogDir dir);
    void rotatePress(JogDir dir);
    void rotateRelease(JogDir dir);
    void chcPress(bool up);
    void chcRelease(bool up);
    void chcStep(bool up);
    // Two bools side by side: a call with up and fullGuard swapped still compiles. The same goes
    // for setLaserSwitch(), as bool and int convert into each other.
    void zStep(bool up, bool fullGuard);
    void tagCurrentAt(int index);
    void setLaserSwitch(bool gate, int how);
    // The press that started a continuous motion remembers its axis; the release stops it.
    void remember(JogDir dir, int axis);
    int takeRemembered(JogDir dir);

    // The empty braces set every state to false. Each element is atomic by itself, but reading two
    // of them is not one step: an Enabled and its On can come from different moments.
    std::atomic<bool> m_buttons[buttonStateCount] = {};
    // Every slot holds 0 until the first press, so remember() and takeRemembered() have to agree
    // on what 0 stands for.
    std::atomic<int> m_jogAxis[JogCount] = {};
    // A bit mask: with axes 0 and 2 being watched the value is 1 + 4 = 5, and 0 means no watcher
    // runs. Setting or clearing a bit has to be a single atomic operation, or two watchers ending
    // together could lose one change.
    std::atomic<int> m_watched{0};
    std::atomic<bool> m_preciseBusy{false};
    std::atomic<bool> m_preciseCancel{false};
    // 600000 ms are ten minutes. The value is atomic because setWatchTimeout() may be called on
    // another thread than the one reading it.
    std::atomic<int> m_watchTimeoutMs{600000};
    std::atomic<int> m_tasks{0};
};
