/*
 * Asks a fixed sequence of components to store their state, once per process. The slot deInit
 * first lets KLongCommand refuse and then calls runOnce, which makes no such check itself and uses
 * g_ran to ignore later calls.
 */
#include "kdeinit.h"

#include "settings/klongcommand.h"

#include "action/kactiondispatch.h"
#include "cutting/kcutter.h"
#include "cutting/kcutterdispatch.h"
#include "device/kairdevice.h"
#include "device/klaserdevice.h"
#include "kstartup.h"
#include "log/klogcontentmodel.h"
#include "plc/kautoplcmanager.h"
#include "plc/kjavascriptmanager.h"
#include "plc/kmutifileconfig.h"
#include "plc/kplcmanager.h"
#include "process/kcursedatamodel.h"
#include "process/kcursemanager.h"

KDeInit::KDeInit(QObject *parent)
    : QObject(parent)
{
}

KDeInit::~KDeInit() = default;

namespace {
// Read and written without a lock, which relies on the calls staying on the GUI thread.
bool g_ran = false;
} // namespace

// Turns true when saving begins, not when it has finished.
bool KDeInit::hasRun() { return g_ran; }

void KDeInit::deInit()
{
    // Not in the middle of a long command: the close is refused and saving
    // waits for the next close.
    if (KLongCommand::refused("deInit"))
        return;
    runOnce();
}

void KDeInit::runOnce()
{
    if (g_ran)
        return;
    // Set before the first component is called, so a call that arrives while they are saving
    // returns instead of starting over.
    g_ran = true;
    KStartupTrace::record(QStringLiteral("KDeInit::deInit"));
    KActionDispatch::instance()->deInit();
    KAutoPLCManager::instance()->save();
    KPLCManager::instance()->deInit();
    KMutiFileConfig::instance()->deInit();
    KJavaScriptManager::instance()->save();
    KAirDevice::instance()->saveAirCorrects();
    KLaserDevice::instance()->deInit();
    KCutterDispatch::instance()->deInit();
    KCurseManager::instance()->deInit();
    KCurseDataModel::instance()->deInit();
    KCutter::instance()->deInit();
    KLogContentModel::instance()->deInit();
}
