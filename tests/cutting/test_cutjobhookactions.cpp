// Device actions in the hooks of a real Cut job on the simulated card: the
// per-layer actions take the layer of the contour being cut and the
// parameters the job took at its start, and a stop while a hook's action
// waits ends the job with laser and gas off.
#include "cutjobfixture.h"

#include "plc/kplcmanager.h"
#include "motion/motiontestkit.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

using namespace cutjob;

namespace {

QStringList plcLines()
{
    QStringList out;
    for (const QString &l : motiontest::infos()) {
        if (l.startsWith(QStringLiteral("   PLC动作：")))
            out << l.mid(9);
    }
    return out;
}

void setHook(const QString &hook, const QStringList &names, const QList<double> &values = {})
{
    KPLCManager *plc = KPLCManager::instance();
    QList<CustomActionPtr> entries;
    for (int i = 0; i < names.size(); ++i) {
        CustomActionPtr a = plc->makeAction(names.at(i));
        QVERIFY2(a, qPrintable(names.at(i)));
        if (i < values.size())
            a->param = values.at(i);
        entries << a;
    }
    plc->process(hook)->replaceEntries(entries);
}

void clearHooks()
{
    for (const CustomProcessPtr &p : KPLCManager::instance()->processList())
        p->replaceEntries({});
}

} // namespace

class TestCutJobHookActions : public QObject
{
    Q_OBJECT

    MccSimClient m_sim;

private slots:
    void initTestCase()
    {
        QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString()));
        QVERIFY(startMachine(m_sim, 20));
        motiontest::captureMessages();
        KPLCManager::instance()->init(nullptr);
        for (int layer : {1, 2})
            setLayerEntry<double>(&KProcessParameterBase::lineSpeed, &KProcessParameterBase::setLineSpeed, layer,
                                  100.0);
    }

    void init()
    {
        clearHooks();
        motiontest::clearMessages();
    }

    // Two contours on two layers: the hook before each cut logs that
    // contour's layer values, once per contour, in cut order.
    void parameterActionsTakeTheContoursLayer()
    {
        setLayerEntry<double>(&KProcessParameterBase::laserPower, &KProcessParameterBase::setLaserPower, 1, 60.0);
        setLayerEntry<double>(&KProcessParameterBase::laserPower, &KProcessParameterBase::setLaserPower, 2, 35.0);
        setLayerEntry<double>(&KProcessParameterBase::stopTime1, &KProcessParameterBase::setStopTime1, 1, 20.0);
        setLayerEntry<double>(&KProcessParameterBase::stopTime1, &KProcessParameterBase::setStopTime1, 2, 40.0);
        setHook(QStringLiteral("切割前设置参数"), {QStringLiteral("设置切割峰值功率"), QStringLiteral("一级停留时间")});
        placeJob({square(10, 10, 10, 1), square(40, 10, 10, 2)});
        QCOMPARE(runCutJob(), QString());
        QCOMPARE(plcLines(), (QStringList{"设置切割峰值功率：60.000000", "一级停留时间：20.000000",
                                          "设置切割峰值功率：35.000000", "一级停留时间：40.000000"}));
        checkSafeEnd(m_sim);
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }

    // The operator stops the job while the hook before the cut waits: the
    // wait ends at once, the rest of the hook is not run, the job ends with
    // laser and gas off.
    void stopInAHookWaitEndsTheJob()
    {
        setHook(QStringLiteral("切割前"),
                {QStringLiteral("打开气体"), QStringLiteral("冷却点延时"), QStringLiteral("打开5输出口")},
                {0.0, 600000.0, 0.0});
        placeJob({square(10, 10, 10, 1)});
        KCutter *cutter = KCutter::instance();
        QSignalSpy ended(cutter, &KCutter::jobEnded);
        cutter->cut();
        QVERIFY(waitFor([] { return plcLines().contains(QStringLiteral("打开气体")); }, 60000));
        QVERIFY(KAirDevice::instance()->isAirOn());
        cutter->stop();
        QVERIFY(ended.wait(60000) || !ended.isEmpty());
        // ended by the stop, not run to its end
        QVERIFY(!ended.first().first().toString().isEmpty());
        QCOMPARE(plcLines(), QStringList{"打开气体"});
        QCOMPARE(m_sim.query("*GPOUT1").trimmed().toInt() & (1 << 5), 0);
        checkSafeEnd(m_sim);
    }

    void cleanupTestCase() { clearHooks(); }
};

QTEST_GUILESS_MAIN(TestCutJobHookActions)
#include "test_cutjobhookactions.moc"
