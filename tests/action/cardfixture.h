#pragma once
// The start of the editing tests that talk to the simulated card: a private
// working folder, the card reset, the settings database, the message boxes
// answered from a script and the editing dispatcher initialised; then the
// motion manager polling the card until its start-up has cleared the outputs.
// Each step checks with QVERIFY, so a caller returns when the test failed.

#include "action/kactiondispatch.h"
#include "motion/kmotionmanager.h"
#include "settings/kmessageservice.h"
#include "settings/vxfile.h"

#include "mccsimclient.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace CardFixture {

// Everything before the motion manager starts.
inline void startDispatcher(QTemporaryDir &dir, MccSimClient &sim)
{
    QVERIFY(dir.isValid());
    QVERIFY(QDir::setCurrent(dir.path()));
    QVERIFY2(sim.isLoaded(), qPrintable(sim.errorString()));
    // a card without switches: the head goes wherever the cases send it
    sim.reset("bare=1");
    KActionDispatch::setExitHandler([](int) {});
    VxFile::instance()->openDatabase();
    // a first start: create the setup, no older settings file
    KMessageService::setScripted({KMessageService::Ok, KMessageService::Ok});
    KActionDispatch::instance()->init();
}

// The motion manager polling the card, its first poll done; true once the
// card's start-up has switched the extension outputs off.
inline KMotionManager *startMotion(MccSimClient &sim)
{
    KMotionManager *mgr = KMotionManager::instance();
    mgr->init();
    [&] { QVERIFY(mgr->waitForFirstPoll(5000)); }();
    if (QTest::currentTestFailed())
        return mgr;
    [&] { QTRY_VERIFY_WITH_TIMEOUT(sim.commandLog().contains(QStringLiteral("*L32EXOUT1=0")), 15000); }();
    return mgr;
}

} // namespace CardFixture
