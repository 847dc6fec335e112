// The steam-decoating pass ahead of the cut: contours on a decoating layer
// are first run with the decoating layer's parameters, then cut with their
// own; a breakpoint continuation of a started main pass does not decoat again.
#include "cutting/kcutter.h"
#include "cutting/kcuttingmanager.h"
#include "cutting/kcuttingprocess.h"
#include "device/kdevicejournal.h"
#include "motion/kcutpathquene.h"
#include "cutjobfixture.h"

#include <QTest>

#include <cmath>

using namespace cutjob;

namespace {

// Keeps the journal's order and its repeats, since decoatThenCut() reads the sequence of passes
// from it. The ^ anchor drops entries that merely contain the words further in.
QStringList powers(const QStringList &journal)
{
    return journal.filter(QRegularExpression(QStringLiteral("^laser power ")));
}

// Sums the traces one by one without merging overlaps, so a contour run twice counts twice; that
// is how a decoating pass shows up in the length.
double tracedLength(const std::vector<mccsim::Path> &traces)
{
    double l = 0;
    for (const mccsim::Path &t : traces)
        l += pathLength(t);
    return l;
}

} // namespace

class TestDecoat : public QObject
{
    Q_OBJECT

    MccSimClient m_sim;

    // Changes one entry in a copy of the list and writes the whole list back. The layer must be a
    // valid index into that list.
    static void setDecoating(int layer, bool on)
    {
        KProcessParameter *pp = KProcessParameter::instance();
        QList<bool> l = pp->isSteamDecoating();
        l[layer] = on;
        pp->setIsSteamDecoating(l);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString()));
        QVERIFY(startMachine(m_sim, 20));
        setLineSpeed(100, 3);
        setLineSpeed(200, 18);
        setLineSpeed(100, 1);
        // Three different powers let the journal tell which layer's parameters were in force: 66
        // for layer 3's own cut, 33 from layer 18 for its decoating, 50 for layer 1.
        setLayerEntry<double>(&KProcessParameterBase::laserPower, &KProcessParameterBase::setLaserPower, 3, 66.0);
        setLayerEntry<double>(&KProcessParameterBase::laserPower, &KProcessParameterBase::setLaserPower, 18, 33.0);
        setLayerEntry<double>(&KProcessParameterBase::laserPower, &KProcessParameterBase::setLaserPower, 1, 50.0);
    }

    // QtTest calls this after each test function and data row, even one that failed early, so the
    // flag cannot leak into the next.
    void cleanup() { setDecoating(3, false); }

    void decoatThenCut_data()
    {
        QTest::addColumn<bool>("decoating");
        QTest::addColumn<double>("traced"); // the decoated square twice, the other once
        QTest::addColumn<QStringList>("power");
        // Each square has a perimeter of 40: layer 3 gives 40 + 40, layer 1 gives 40, so 120 in
        // all.
        QTest::newRow("layer 3 decoated") << true << 3 * 40.0
                                          << QStringList{QStringLiteral("laser power 33"), QStringLiteral("laser power 66"),
                                                         QStringLiteral("laser power 50")};
        // Here the length rules out a decoating run, which would give 120 instead of 80.
        QTest::newRow("no decoating layer") << false << 2 * 40.0
                                            << QStringList{QStringLiteral("laser power 66"),
                                                           QStringLiteral("laser power 50")};
    }
    void decoatThenCut()
    {
        QFETCH(bool, decoating);
        QFETCH(double, traced);
        QFETCH(QStringList, power);
        setDecoating(3, decoating);
        const KEntityHandle a = square(10, 10, 10, 3), b = square(40, 10, 10, 1);
        placeJob({a, b});
        m_sim.clearTraces();
        KDeviceJournal::clear();
        QCOMPARE(runCutJob(), QString());
        const double got = tracedLength(m_sim.laserTrace(1, 1));
        QVERIFY2(std::fabs(got - traced) < 0.5, qPrintable(QString::number(got)));
        QStringList seen = powers(KDeviceJournal::entries());
        // The first occurrence of each power stays, so positions give the order of first use: 33,
        // 0, 33, 66, 50 becomes 33, 66, 50 once the zero is removed.
        seen.removeDuplicates();
        seen.removeAll(QStringLiteral("laser power 0"));
        for (const QString &p : power)
            QVERIFY2(seen.contains(p), qPrintable(seen.join(QLatin1Char(','))));
        // Relies on the loop above: a missing power would have index -1 and pass as the earlier
        // one.
        for (int i = 1; i < power.size(); ++i)
            QVERIFY2(seen.indexOf(power[i - 1]) < seen.indexOf(power[i]), qPrintable(seen.join(QLatin1Char(','))));
        QVERIFY(a->testState(KEntity::CutDoneState));
        QVERIFY(b->testState(KEntity::CutDoneState));
        QCOMPARE(KCuttingManager::instance()->passPhase(), 1);
        QCOMPARE(m_sim.unknownCommands(), QStringList());
        checkSafeEnd(m_sim);
    }

    // A continuation of a stopped main pass goes on cutting; it does not
    // decoat the job again.
    void continuationSkipsDecoating()
    {
        setDecoating(3, true);
        placeJob({square(10, 10, 10, 3), square(40, 10, 10, 3)});
        QVERIFY(KCuttingManager::instance()->prepareCutData());
        // The units must be complete before the cursor and unit 0 are altered below.
        QVERIFY(waitFor([] { return KCutPathQuene::instance()->isUnitsFinished(); }, 10000));
        // Poses as a main pass stopped after the first square: phase 1, cursor on unit 1, and unit
        // 0 credited with its full 40.
        KCuttingManager::instance()->setPassPhase(1);
        KCutPathQuene::instance()->setUnitCursor(1);
        KCutPathQuene::instance()->unitAt(0, nullptr).cutLength = 40;
        m_sim.clearTraces();
        KDeviceJournal::clear();
        QCOMPARE(runModeJob(CuttingModeType::BreakPointCut), QString());
        const double got = tracedLength(m_sim.laserTrace(1, 1));
        // Only the second square remains, so 40; decoating it again would add another 40.
        QVERIFY2(std::fabs(got - 40.0) < 0.5, qPrintable(QString::number(got)));
        QVERIFY(!powers(KDeviceJournal::entries()).contains(QStringLiteral("laser power 33")));
        checkSafeEnd(m_sim);
    }
};

QTEST_GUILESS_MAIN(TestDecoat)
#include "test_decoat.moc"
