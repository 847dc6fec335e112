/*
 * Connects the machine's singletons: it fills the table of KIOLinks and then ties signals of the
 * cutter and the motion manager to the warning monitor and the split zones. Afterwards the lambdas
 * do the work, sending the head position to the zones or closing their outputs. They read the user
 * settings at every signal, so a changed setting counts without wiring again.
 */
#include "kiowiring.h"

#include "action/kactiondispatch.h"
#include "cutting/kcutter.h"
#include "cutting/kcutterdispatch.h"
#include "device/kiolinks.h"
#include "device/klaserdevice.h"
#include "device/ksplitzoneview.h"
#include "device/kwarningmonitor.h"
#include "motion/kmotionmanager.h"
#include "plc/kautoplcprocess.h"
#include "plc/kplcmanager.h"
#include "settings/kusersetting.h"
#include "view/kdrawingview.h"


void wireMachineIO()
{
    // A second pass would connect the lambdas again, and every position change would be handled
    // twice.
    static bool wired = false;
    if (wired)
        return;
    wired = true;
    KIOLinks::Targets &t = KIOLinks::targets();
    KCutter *cutter = KCutter::instance();
    t.cutter = cutter;
    t.dispatcher = KCutterDispatch::instance();
    t.processes = KPLCManager::instance();
    t.editing = KActionDispatch::instance();
    t.drawingView = KDrawingView::instance();
    // Stores the function, not its result, so the state is asked for at the time of use.
    t.automationRunning = &KAutoPLCProcess::anyRunning;

    KWarningMonitor *monitor = KWarningMonitor::instance();
    QObject::connect(cutter, &KCutter::isRunningChanged, monitor, &KWarningMonitor::cutterRunningChanged);

    // The zone under the head has its output on (only while cutting with
    // the laser on, when so set); the end of a job switches them all off.
    KSplitZoneView *zones = KSplitZoneView::instance();
    KMotionManager *motion = KMotionManager::instance();
    auto follow = [zones, motion, cutter] {
        KUserSetting *s = KUserSetting::instance();
        if (!s->isEnableSplitZoneOutput())
            return;
        // With this setting on, a running cutter whose laser is off sends nothing, and the outputs
        // stay as they were.
        if (s->isOnlyCutOpenSplitZoneOutput() && !(cutter->isRunning() && KLaserDevice::instance()->isLaserOn()))
            return;
        zones->doSetOutputNumber(motion->currentX(), motion->currentY());
    };
    QObject::connect(motion, &KMotionManager::currentXChanged, zones, follow);
    QObject::connect(motion, &KMotionManager::currentYChanged, zones, follow);
    // The signal also comes when a job starts, hence the test for a stopped cutter. If outputs are
    // not limited to cutting, they are left alone here.
    QObject::connect(cutter, &KCutter::isRunningChanged, zones, [zones, cutter] {
        KUserSetting *s = KUserSetting::instance();
        if (!cutter->isRunning() && s->isEnableSplitZoneOutput() && s->isOnlyCutOpenSplitZoneOutput())
            zones->closeAllOutputNumber();
    });
}
