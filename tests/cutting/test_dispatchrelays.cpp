// The manual-control dispatcher's relays that the panel and the inputs use
// beside the job commands: the start button of a running production, which
// continues the paused production instead of starting a cut; the button
// states the interface may bind to; and the multi-file input, which opens
// the job bound to an input, announces it on the configured output, selects
// its coordinate system and, when so configured, cuts it.
#include "action/kactiondispatch.h"
#include "cutting/kcutter.h"
#include "cutting/kcutterdispatch.h"
#include "device/kconfigacitons.h"
#include "device/kiolinks.h"
#include "device/kiomanager.h"
#include "cutting/kcuttingprocess.h"
#include "device/kairdevice.h"
#include "device/kdevicejournal.h"
#include "device/klaserdevice.h"
#include "document/kdocument.h"
#include "motion/bufferlink.h"
#include "motion/kmotionmanager.h"
#include "motion/kmotorbuffer.h"
#include "plc/kmutifileconfig.h"
#include "process/kprocessparameter.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"
#include "mccsimclient.h"

#include "testwait.h"

#include <QFile>
#include <limits>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

const char *const kButtonStates[] = {
    "left_BtnEnabled", "right_BtnEnabled", "up_BtnEnabled", "down_BtnEnabled", "rotateUp_BtnEnabled",
    "rotateDown_BtnEnabled", "zUp_BtnEnabled", "zDown_BtnEnabled", "tagCurrent_BtnEnabled", "retTag_BtnEnabled",
    "laserGate_BtnEnabled", "laserGate_BtnOn", "laserRed_BtnEnabled", "laserRed_BtnOn", "laser_BtnEnabled",
    "laser_BtnOn", "follow_BtnEnabled", "follow_BtnOn", "air_BtnEnabled", "airRed_BtnOn", "cut_BtnEnabled",
    "continue_BtnEnabled", "pause_BtnEnabled", "stop_BtnEnabled", "runBorder_BtnEnabled", "simulate_BtnEnabled",
    "runTrack_BtnEnabled", "loopCut_BtnEnabled", "breakPointLocate_BtnEnabled", "breakPointContinue_BtnEnabled",
    "back_BtnEnabled", "front_BtnEnabled", "goZero_BtnEnabled"};

QByteArray lineDxf(double x1, double y1, double x2, double y2)
{
    QByteArray out;
    const QList<QPair<int, QByteArray>> g{{0, "SECTION"},
                                          {2, "ENTITIES"},
                                          {0, "LINE"},
                                          {8, "0"},
                                          {10, QByteArray::number(x1)},
                                          {20, QByteArray::number(y1)},
                                          {11, QByteArray::number(x2)},
                                          {21, QByteArray::number(y2)},
                                          {0, "ENDSEC"},
                                          {0, "EOF"}};
    for (const auto &p : g)
        out += QByteArray::number(p.first) + "\n" + p.second + "\n";
    return out;
}

bool hookRan(const QString &name)
{
    return KDeviceJournal::entries().contains(QStringLiteral("hook ") + name);
}

} // namespace

class TestDispatchRelays : public QObject
{
    Q_OBJECT

    MccSimClient m_sim;
    QTemporaryDir m_dir;

    void resetProduction()
    {
        KUserSetting *s = KUserSetting::instance();
        s->setIsEnableDoublePlace(false);
        s->setIsDoublePlatformMode(false);
        s->setEnableDoubleInterp(false);
        s->setIsDoubleInterpMode(false);
        s->setAutoModeIsPaused(false);
        KCutter::instance()->setIsRunning(false);
        KCutter::instance()->setCuttingMode(CuttingModeType::Idle);
    }

    void clearDrawing()
    {
        KDocument *doc = KDocument::currentDocument();
        for (const KEntityHandle &e : doc->entities())
            doc->removeEntity(e, false);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString()));
        QVERIFY(m_dir.isValid());
        m_sim.reset("i10=1000");
        m_sim.setClock(1);
        QVERIFY(KAirDevice::instance()->switchInterface(QStringLiteral("Board")));
        QVERIFY(startMotionManager());
        KUserSetting *s = KUserSetting::instance();
        s->setEnableSortTips(false);
        s->setSoftwareLimitation(false);
        s->setEnableGlobleFocus(false);
        s->setIsRepeateCut(false);
        s->setCutAfterAutoReturned(false);
        s->setUpperInterpolartion(false);
        s->setIsAllowBreakPointCut(false);
        s->setIsBreakPointLocating(false);
        s->setRelativeZerosX({0, 0, 0, 30, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        s->setRelativeZerosY({0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        KMessageService::setScripted({});
        KCutterDispatch::instance()->init();
        KMutiFileConfig::instance()->setFileName(m_dir.filePath(QStringLiteral("mutiFileCfg.vxmfc")));
    }

    void cleanupTestCase()
    {
        resetProduction();
        KMessageService::stopScripted();
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }

    // The start button while a production runs: a paused production is
    // continued (its programs wait on the pause), a production that is not
    // paused ignores the press; neither starts a cut of its own nor restarts
    // the production's clock.
    void productionStart_data()
    {
        QTest::addColumn<bool>("doublePlatform");
        QTest::addColumn<bool>("paused");
        QTest::newRow("double platform, paused") << true << true;
        QTest::newRow("double platform, cutting") << true << false;
        QTest::newRow("double interpolation, paused") << false << true;
        QTest::newRow("double interpolation, cutting") << false << false;
    }
    void productionStart()
    {
        QFETCH(bool, doublePlatform);
        QFETCH(bool, paused);
        KUserSetting *s = KUserSetting::instance();
        KCutter *cutter = KCutter::instance();
        if (doublePlatform) {
            s->setIsEnableDoublePlace(true);
            s->setIsDoublePlatformMode(true);
        } else {
            s->setEnableDoubleInterp(true);
            s->setIsDoubleInterpMode(true);
        }
        s->setAutoModeIsPaused(paused);
        // The production owns the running state and the clock.
        cutter->setIsRunning(true);
        cutter->setCuttingMode(CuttingModeType::Idle);
        cutter->startRecordCutTime();
        QTRY_VERIFY(cutter->cutTime() > 0.2);
        KDeviceJournal::clear();

        KCutterDispatch::instance()->cut();

        QCOMPARE(s->autoModeIsPaused(), false);
        QCOMPARE(hookRan(QStringLiteral("继续")), paused);
        QCOMPARE(int(cutter->cuttingMode()), int(CuttingModeType::Idle));
        QVERIFY(!cutter->cuttingProcess()->isRunning());
        QVERIFY2(cutter->cutTime() > 0.2, "the production's clock goes on");
        cutter->endRecordCutTime();
        resetProduction();
    }

    // The button states the interface may bind to: each one is there under
    // its name, starts off, and signals a change only when it changes.
    void buttonStates()
    {
        KCutterDispatch *d = KCutterDispatch::instance();
        const QMetaObject *mo = d->metaObject();
        for (const char *name : kButtonStates) {
            const int i = mo->indexOfProperty(name);
            QVERIFY2(i >= 0, name);
            const QMetaProperty p = mo->property(i);
            QVERIFY2(p.isWritable() && p.hasNotifySignal(), name);
            QCOMPARE(p.read(d).toBool(), false);
            QSignalSpy changed(d, p.notifySignal());
            QVERIFY(p.write(d, true));
            QVERIFY(p.write(d, true));
            QCOMPARE(changed.count(), 1);
            QCOMPARE(p.read(d).toBool(), true);
            QVERIFY(p.write(d, false));
            QCOMPARE(changed.count(), 2);
        }
    }

    // The multi-file input: which level changes open the bound job, what the
    // output and the coordinate system then show, and what a refusal leaves.
    void multiFileInput_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("high");
        QTest::addColumn<int>("pin");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("opens");
        QTest::newRow("bound input goes high") << true << true << 7 << "good" << false << true;
        QTest::newRow("multi-file processing off") << false << true << 7 << "good" << false << false;
        QTest::newRow("low level") << true << false << 7 << "good" << false << false;
        QTest::newRow("input bound to nothing") << true << true << 9 << "good" << false << false;
        QTest::newRow("negative input") << true << true << -1 << "good" << false << false;
        QTest::newRow("row without a file") << true << true << 7 << "" << false << false;
        QTest::newRow("file removed") << true << true << 7 << "missing" << false << false;
        QTest::newRow("file that does not open") << true << true << 7 << "garbage" << false << false;
        QTest::newRow("machine busy") << true << true << 7 << "good" << true << false;
    }
    void multiFileInput()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, high);
        QFETCH(int, pin);
        QFETCH(QString, file);
        QFETCH(bool, busy);
        QFETCH(bool, opens);
        KUserSetting *s = KUserSetting::instance();
        KMotionManager *mm = KMotionManager::instance();
        KMutiFileConfig *table = KMutiFileConfig::instance();
        KCutter *cutter = KCutter::instance();
        clearDrawing();
        s->setIsUseMutiFile(enabled);
        s->setIoMutiFileCompleteToCut(false);
        s->setIoMutiFileComplete(5);
        s->setCsType(1);
        mm->setOutputPinState(5, true);
        QTRY_VERIFY(mm->getOutputPinState(5));

        QString path;
        if (file == QLatin1String("good") || file == QLatin1String("garbage") || file == QLatin1String("missing")) {
            path = m_dir.filePath(file + QStringLiteral(".dxf"));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(file == QLatin1String("garbage") ? QByteArray("\x01\x02 no drawing\n999\n") : lineDxf(10, 10, 30, 10));
            f.close();
            if (file == QLatin1String("missing"))
                QVERIFY(QFile::remove(path));
        }
        table->clear();
        // A row above on another input, then the input's own row and a
        // second row on the same input below it: the upper one counts.
        table->add();
        table->setInputPins(0, 8);
        table->setPath(0, m_dir.filePath(QStringLiteral("other.dxf")));
        table->add();
        table->setInputPins(1, 7);
        table->setPath(1, path);
        table->setCoordType(1, 3);
        table->add();
        table->setInputPins(2, 7);
        table->setPath(2, m_dir.filePath(QStringLiteral("lower.dxf")));
        table->setCoordType(2, 5);
        cutter->setIsRunning(busy);

        KCutterDispatch::instance()->mutiFileOpenFile(pin, high);
        cutter->setIsRunning(false);

        QCOMPARE(KDocument::currentDocument()->entities().size() > 0, opens);
        QCOMPARE(s->csType(), opens ? 3 : 1);
        if (opens) {
            if (!s->isAbsolutePos())
                QCOMPARE(s->currentRelativeZero(), QPointF(30, 40));
            QTRY_VERIFY(mm->getOutputPinState(5));
        } else if (!enabled || !high || busy) {
            // Refused before anything happened: the output is as it was.
            QTest::qWait(100);
            QVERIFY(mm->getOutputPinState(5));
        } else {
            // Refused after the output went off: no drawing is announced.
            QTRY_VERIFY(!mm->getOutputPinState(5));
        }
        QVERIFY(!cutter->isRunning());
    }

    // The bound job is cut at once when so configured, and the table comes
    // back from its file.
    void multiFileInputCuts()
    {
        KUserSetting *s = KUserSetting::instance();
        KMutiFileConfig *table = KMutiFileConfig::instance();
        KCutter *cutter = KCutter::instance();
        const QString path = m_dir.filePath(QStringLiteral("cut.dxf"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(lineDxf(10, 10, 30, 10));
        f.close();
        table->clear();
        table->add();
        table->setInputPins(0, 4);
        table->setPath(0, path);
        table->setCoordType(0, 0);
        table->save();
        table->clear();
        table->load();
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(table->inputPins(), QList<int>{4});
        QCOMPARE(table->paths(), QStringList{path});

        clearDrawing();
        s->setIsUseMutiFile(true);
        s->setIoMutiFileCompleteToCut(true);
        s->setIoMutiFileComplete(-1);
        QList<double> speed = KProcessParameter::instance()->lineSpeed();
        speed[1] = 100;
        KProcessParameter::instance()->setLineSpeed(speed);
        m_sim.clearTraces();
        QSignalSpy ended(cutter, &KCutter::jobEnded);
        KCutterDispatch::instance()->mutiFileOpenFile(4, true);
        QCOMPARE(s->csType(), 0);
        QVERIFY(cutter->isRunning());
        QVERIFY(ended.wait(60000) || !ended.isEmpty());
        QCOMPARE(ended.first().first().toString(), QString());
        QTRY_VERIFY(!cutter->isRunning());
        QCOMPARE(m_sim.query("laser"), QStringLiteral("0,0"));
        QVERIFY(!KLaserDevice::instance()->isLaserOn());
        QVERIFY(!KMotorBuffer::instance()->isMoterBufferOn());
        QVERIFY(!m_sim.laserTrace(1, 1).empty());
        s->setIoMutiFileCompleteToCut(false);
        s->setIsUseMutiFile(false);
        table->clear();
    }

    // The table's inputs sit in the action table under the multi-file key
    // from the moment they are chosen or loaded until their row goes or
    // another input is chosen; an erased row frees its input in the IO
    // registry too. A bound input's rising level reaches the table through
    // the action table and opens the row's file.
    void multiFileInputsInActionTable()
    {
        KConfigAcitons *actions = KConfigAcitons::instance();
        KIOManager *io = KIOManager::instance();
        KMutiFileConfig *table = KMutiFileConfig::instance();
        KUserSetting *s = KUserSetting::instance();
        auto boundKey = [actions](int pin) {
            const InputActionBinding *b = actions->inputBinding(pin);
            return b ? b->actionKey : QString();
        };
        const QString key = QStringLiteral("多文件加工");
        // The action table reaches the dispatcher as the program wires it.
        KIOLinks::targets().dispatcher = KCutterDispatch::instance();
        table->clear();
        for (int pin : {11, 12, 13, 14})
            QVERIFY(boundKey(pin).isEmpty());

        table->add();
        table->add();
        table->setInputPins(0, 11);
        table->setInputPins(1, 12);
        QCOMPARE(boundKey(11), key);
        QCOMPARE(boundKey(12), key);
        QVERIFY(!actions->inputBinding(11)->highIsDoing);
        // Another input moves the binding; out-of-range rows change nothing.
        table->setInputPins(0, 13);
        QVERIFY(boundKey(11).isEmpty());
        QCOMPARE(boundKey(13), key);
        table->setInputPins(-1, 14);
        table->setInputPins(2, 14);
        table->setInputPins(std::numeric_limits<int>::max(), 14);
        QVERIFY(boundKey(14).isEmpty());
        QCOMPARE(table->inputPins(), (QList<int>{13, 12}));

        // Erasing frees the input in both places.
        QVERIFY(io->replaceInput(-1, 12, QStringLiteral("多文件打开图纸")));
        QVERIFY(!io->hasInput(12));
        table->erease(1);
        QVERIFY(boundKey(12).isEmpty());
        QVERIFY(io->hasInput(12));
        table->erease(5);
        table->erease(-1);
        QCOMPARE(table->rowCount(), 1);

        // The file binds what it holds; what was bound before is released.
        const QString path = m_dir.filePath(QStringLiteral("bound.dxf"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(lineDxf(5, 5, 25, 5));
        f.close();
        table->setPath(0, path);
        table->setInputPins(0, 14);
        table->save();
        table->clear();
        QVERIFY(boundKey(14).isEmpty());
        QVERIFY(boundKey(13).isEmpty());
        table->load();
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(boundKey(14), key);

        // The input's level through the action table opens the bound file.
        clearDrawing();
        s->setIsUseMutiFile(true);
        s->setIoMutiFileCompleteToCut(false);
        s->setIoMutiFileComplete(-1);
        actions->notifyInputChanged(14, false);
        QTest::qWait(50);
        QVERIFY(KDocument::currentDocument()->entities().isEmpty());
        actions->notifyInputChanged(14, true);
        QTRY_VERIFY(!KDocument::currentDocument()->entities().isEmpty());
        QVERIFY(!KCutter::instance()->isRunning());
        s->setIsUseMutiFile(false);
        table->clear();
        QVERIFY(boundKey(14).isEmpty());
    }
};

QTEST_MAIN(TestDispatchRelays)
#include "test_dispatchrelays.moc"
