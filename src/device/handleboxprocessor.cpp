/*
 * Turns handwheel key events into machine commands. Plain keys forward a named call to the
 * dispatcher, while the arrow keys drive the motion manager directly. An arrow press either makes
 * one fixed step or starts a jog towards the limit, and m_moving remembers the jog so that the
 * release knows it has something to stop. The edge key alternates between two stored points
 * through a selector shared by all handlers, and the user keys look up their binding and run it.
 */
#include "handleboxprocessor.h"

#include "kconfigacitons.h"
#include "kiolinks.h"
#include "kwarningmanager.h"
#include "phb02adaptor.h"

#include "motion/kmotionmanager.h"
#include "settings/kusersetting.h"

#include <QDebug>

#include <atomic>
#include <QCoreApplication>

namespace {

std::atomic<int> &edgeSelector()
{
    static std::atomic<int> selector{1};
    return selector;
}

QObject *dispatcher() { return KIOLinks::targets().dispatcher; }
void call(const char *method) { KIOLinks::call(dispatcher(), method); }

bool busy() { return KMotionManager::instance()->homing() || KIOLinks::cutterRunning(); }

// What differs between the four arrows, so that arrowDown() can serve them all. stepText is a
// printf format and must hold exactly one double conversion; jogText is shown as it stands.
struct ArrowText
{
    int gate;
    const char *refusal;
    bool positive;
    const char *stepText;
    const char *jogText;
};

// Indexed by HandleBoxProcessor::Arrow, so the rows must stay in the order Up, Down, Left, Right.
const ArrowText Arrows[4] = {
    {KWarningManager::YJog, "Y轴存在报警，无法移动", true, "手持盒命令：步进 + ↑   步进长度:%.2lf ", "手持盒命令：↑ "},
    {KWarningManager::YJog, "Y轴存在报警，无法移动", false, "手持盒命令：步进 + ↓   步进长度:%.2lf ", "手持盒命令：↓ "},
    {KWarningManager::XJog, "X轴存在报警，无法移动", false, "手持盒命令：步进 + ←   步进长度:%.2lf ", "手持盒命令：← "},
    {KWarningManager::XJog, "X轴存在报警，无法移动", true, "手持盒命令：步进 + →   步进长度:%.2lf ", "手持盒命令：→ "},
};

} // namespace

HandleBoxProcessor::HandleBoxProcessor(PHB02Adaptor *adaptor)
    : m_adaptor(adaptor)
{
}

HandleBoxProcessor::~HandleBoxProcessor() = default;

int HandleBoxProcessor::edgePointSelector() { return edgeSelector().load(); }

bool HandleBoxProcessor::keyDown(int code)
{
    // The process adaptor is looked up at each call, not in the constructor, when none was given.
    return (m_adaptor ? m_adaptor : PHB02Adaptor::instance())->isKeyDown(code);
}

void HandleBoxProcessor::back_down() { call("notify_back"); }
void HandleBoxProcessor::front_down() { call("notify_front"); }
void HandleBoxProcessor::runTrack_down() { call("notify_runTrack"); }
void HandleBoxProcessor::laser_down() { call("laser_down"); }
void HandleBoxProcessor::laser_up() { call("laser_up"); }
void HandleBoxProcessor::fast_down() { KUserSetting::instance()->setIsJogFast_Checked(true); }
void HandleBoxProcessor::fast_up() { KUserSetting::instance()->setIsJogFast_Checked(false); }
void HandleBoxProcessor::breakPointLocate_down() { call("notify_breakPointLocate"); }
void HandleBoxProcessor::laserRed_down() { call("laserRed"); }
void HandleBoxProcessor::laserGate_down() { call("laserGate"); }
void HandleBoxProcessor::follow_down() { call("follow"); }
void HandleBoxProcessor::air_down() { call("air"); }
void HandleBoxProcessor::cut_down() { call("notify_cut"); }
void HandleBoxProcessor::pause_down() { call("notify_pause"); }
void HandleBoxProcessor::stop_down() { call("notify_stop"); }
void HandleBoxProcessor::rotateUp_down() { call("rotateUp_down"); }
void HandleBoxProcessor::rotateUp_up() { call("rotateUp_up"); }
void HandleBoxProcessor::rotateDown_down() { call("rotateDown_down"); }
// the same axis as the upper W key: its release stops it the same way
void HandleBoxProcessor::rotateDown_up() { call("rotateUp_up"); }
void HandleBoxProcessor::chcUp_down() { call("chcUp_down"); }
void HandleBoxProcessor::chcUp_up() { call("chcUp_up"); }
void HandleBoxProcessor::chcDown_down() { call("chcDown_down"); }
void HandleBoxProcessor::chcDown_up() { call("chcDown_up"); }
void HandleBoxProcessor::returnZero_down() { call("notify_returnZeroPoint"); }
void HandleBoxProcessor::runBorder_down() { call("notify_runBorder"); }
void HandleBoxProcessor::up_down() { arrowDown(Up); }
void HandleBoxProcessor::up_up() { arrowUp(Up); }
void HandleBoxProcessor::down_down() { arrowDown(Down); }
void HandleBoxProcessor::down_up() { arrowUp(Down); }
void HandleBoxProcessor::left_down() { arrowDown(Left); }
void HandleBoxProcessor::left_up() { arrowUp(Left); }
void HandleBoxProcessor::right_down() { arrowDown(Right); }
void HandleBoxProcessor::right_up() { arrowUp(Right); }

// Left and Right drive the W axis instead of X while cube cutting is set; Up and Down stay on Y in
// either case.
int HandleBoxProcessor::arrowAxis(Arrow arrow) const
{
    KMotionManager *m = KMotionManager::instance();
    if (arrow == Up || arrow == Down)
        return m->getYAxisNum();
    return KUserSetting::instance()->isCutCube() ? m->getWAxisNum() : m->getXAxisNum();
}

void HandleBoxProcessor::arrowDown(Arrow arrow)
{
    // The alarm gate comes before the busy test, so a press refused by an alarm is logged even
    // during a job, while a press refused as busy is silent.
    const ArrowText &a = Arrows[arrow];
    if (!KWarningManager::instance()->allowAction(a.gate, false)) {
        qWarning().noquote() << QString::fromUtf8(a.refusal);
        return;
    }
    if (busy())
        return;
    const int axis = arrowAxis(arrow);
    KIOLinks::call(dispatcher(), "setJogSpeed");
    KUserSetting *s = KUserSetting::instance();
    KMotionManager *m = KMotionManager::instance();
    const bool stepping = keyDown(StepCode);
    // The sign carries the direction: with a step value of 5, Left moves by -5 while the message
    // below still shows 5.00.
    const double step = a.positive ? s->stepValue() : -s->stepValue();
    if (stepping) {
        if (s->softwareLimitation())
            m->moveSoftLimitStep(axis, step, true);
        else
            m->moveStep(axis, step, true);
        KIOLinks::message(QString::asprintf(a.stepText, std::abs(s->stepValue())));
        // Leaves before m_moving is set, so releasing the key does not cut the step short.
        return;
    }
    if (s->softwareLimitation())
        a.positive ? m->moveToPositiveSoftlimit(axis, true) : m->moveToNegativeSoftlimit(axis, true);
    else
        a.positive ? m->moveToPositivelimit(axis, true) : m->moveToNegativelimit(axis, true);
    // Marks a jog that has no end of its own short of the limit; arrowUp() must stop it.
    m_moving[arrow].store(true);
    KIOLinks::message(QString::fromUtf8(a.jogText));
}

void HandleBoxProcessor::arrowUp(Arrow arrow)
{
    if (busy())
        return;
    // No jog was started by this arrow: the press was a step or was refused, so there is nothing
    // to stop.
    if (!m_moving[arrow].load())
        return;
    KMotionManager::instance()->safeStopMoving(arrowAxis(arrow), 0, KUserSetting::instance()->jogStopSpeed());
    m_moving[arrow].store(false);
}

void HandleBoxProcessor::findEdge_down()
{
    KMotionManager *m = KMotionManager::instance();
    if (m->homing())
        return;
    KUserSetting *s = KUserSetting::instance();
    // Asked before the cutter test, so the user is told that the function is off even while a job
    // runs.
    if (!s->enableFindEdge()) {
        KIOLinks::messageBox(QCoreApplication::translate("KCutter", "未启用寻边功能,不允许寻边!"));
        return;
    }
    if (KIOLinks::cutterRunning() || keyDown(StepCode))
        return;
    const QPointF here(m->currentX(), m->currentY());
    // exchange() flips the selector and returns the old value, which names the point to store now.
    // Starting at 1, the first press leaves 2 and stores point 1; the second leaves 1 and stores
    // point 2; the third overwrites point 1.
    if (edgeSelector().exchange(edgeSelector().load() == 1 ? 2 : 1) == 1) {
        KIOLinks::message(QStringLiteral("手持盒命令：手动寻边——定位点1 "));
        s->setFindEdgeAxisX_pt1(here);
    } else {
        KIOLinks::message(QStringLiteral("手持盒命令：手动寻边——定位点2 "));
        s->setFindEdgeAxisX_pt2(here);
    }
    // Called after either point, not only once the second is in.
    KIOLinks::call(KIOLinks::targets().editing, "TwoPointFindEdge");
    s->setIsPlaceInit(1);
}

void HandleBoxProcessor::userKey(int key, bool down)
{
    // Fn is read anew at the release as well, so its state may differ from the one at the press;
    // both go to m_userKeys, which picks the binding.
    const bool fn = keyDown(FnCode);
    const QString binding = down ? m_userKeys.press(key, fn) : m_userKeys.release(key, fn);
    KConfigAcitons::instance()->doAciton(binding, down);
}
