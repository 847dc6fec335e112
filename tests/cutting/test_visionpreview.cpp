// The vision-preview run: per vision group that is to be cut, every contour
// is followed with the laser off, shifted by the camera's offset from the
// head, while the camera view draws its outline; without a camera the
// contours are followed as they are.
#include "cutting/kcutter.h"
#include "cutting/kcuttingprocess.h"
#include "cutjobfixture.h"

#include <QTest>

#include <cmath>

using namespace cutjob;

namespace {

// Measures only to the recorded points, not to the segments between them, so a corner counts as
// reached only where the trace has a point on it. An empty trace gives 1e9, which fails every "<
// 0.05" check and passes the "> 1" one.
double nearestTo(const mccsim::Path &trace, const QPointF &p)
{
    double best = 1e9;
    for (const auto &q : trace)
        best = std::min(best, std::hypot(q.x - p.x(), q.y - p.y()));
    return best;
}

// The group number sits in bits 18 to 25 of the state. The old group is cleared first and the
// other bits stay; group 1 sets 0x40000. The number is not masked, so it must stay within 0 to
// 255. The entity is changed in place and handed back, which allows the nested calls in
// placeJob().
KEntityHandle inGroup(KEntityHandle e, int group)
{
    e->state = (e->state & ~(0xffu << 18)) | (quint32(group) << 18);
    return e;
}

// These corners belong to square(30, 30, 20) and square(130, 30, 20) in the tests and must change
// together with them.
const QList<QPointF> kCornersA{{30, 30}, {50, 30}, {50, 50}, {30, 50}};
const QList<QPointF> kCornersB{{130, 30}, {150, 30}, {150, 50}, {130, 50}};

} // namespace

class TestVisionPreview : public QObject
{
    Q_OBJECT

    MccSimClient m_sim;

private slots:
    void initTestCase()
    {
        QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString()));
        QVERIFY(startMachine(m_sim, 20));
        setLineSpeed(200);
        KUserSetting *s = KUserSetting::instance();
        s->setMaxVisionGroup(2);
        s->setIsOnlyDoVisionNotCut(false);
        s->setVisionConfigClearnessPosType(2);
    }

    // Runs after every data row, also after a failed one. The drawPath hook refers to a list local
    // to preview(), so it must not outlive that call, and the row without a camera needs empty
    // hooks.
    void cleanup() { KCuttingProcess::cameraHooks() = KCuttingProcess::CameraHooks(); }

    void preview_data()
    {
        QTest::addColumn<bool>("camera");
        QTest::addColumn<bool>("secondGroup");
        QTest::addColumn<QPointF>("offset");
        QTest::newRow("no camera") << false << true << QPointF();
        // Unequal parts with opposite signs show up a swapped axis or a wrong sign: corner (30,
        // 30) has to be visited at (25, 33).
        QTest::newRow("camera offset") << true << true << QPointF(5, -3);
        QTest::newRow("second group not cut") << true << false << QPointF(5, -3);
    }
    void preview()
    {
        QFETCH(bool, camera);
        QFETCH(bool, secondGroup);
        QFETCH(QPointF, offset);
        KUserSetting *s = KUserSetting::instance();
        s->setIsVisionGroupNeedCut({true, secondGroup});
        s->setCurrentVisionGroup(0);
        QList<QList<QPolygonF>> drawn;
        if (camera) {
            KCuttingProcess::CameraHooks &h = KCuttingProcess::cameraHooks();
            h.offset = [offset] { return offset; };
            h.drawPath = [&drawn](const QList<QPolygonF> &l) { drawn << l; };
        }
        placeJob({inGroup(square(30, 30, 20), 0), inGroup(square(130, 30, 20), 1)});
        m_sim.clearTraces();
        QCOMPARE(runModeJob(CuttingModeType::VisionPreview), QString());
        QVERIFY(m_sim.laserTrace(1, 1).empty());
        const mccsim::Path motion = m_sim.motionTrace(1);
        for (const QPointF &c : kCornersA)
            QVERIFY2(nearestTo(motion, c - offset) < 0.05, qPrintable(QString::number(nearestTo(motion, c - offset))));
        // (The head may start at the first corner of B, where the last run ended.)
        for (const QPointF &c : kCornersB.mid(1))
            QCOMPARE(nearestTo(motion, c - offset) < 0.05, secondGroup);
        // Each contour makes two drawPath calls, so two groups give 4 and one group gives 2.
        if (camera) {
            // One outline per contour, then the outline cleared.
            QCOMPARE(drawn.size(), secondGroup ? 4 : 2);
            QCOMPARE(drawn.first().size(), 1);
            // The outline is drawn where the part lies, not where the head goes: shifted by the
            // offset, it would span x 25 to 45 and miss 49.99.
            QVERIFY(drawn.first().first().boundingRect().contains(QRectF(30.01, 30.01, 19.98, 19.98)));
            QVERIFY(drawn.last().isEmpty());
        }
        QCOMPARE(KCutter::instance()->cuttingMode(), CuttingModeType::Idle);
        QCOMPARE(s->currentVisionGroup(), 0);
        QCOMPARE(m_sim.unknownCommands(), QStringList());
        checkSafeEnd(m_sim);
    }

    void marksOnlyWithoutCamera()
    {
        KUserSetting *s = KUserSetting::instance();
        s->setIsVisionGroupNeedCut({true, false});
        s->setIsOnlyDoVisionNotCut(true);
        placeJob({inGroup(square(30, 30, 20), 0)});
        // The spy must exist before the run, as it records only signals sent after its
        // construction.
        QSignalSpy popup(KCutter::instance()->cuttingProcess(), &KCuttingProcess::notifyErrorPopup);
        m_sim.clearTraces();
        QCOMPARE(runModeJob(CuttingModeType::VisionPreview), QString());
        // Put back before the checks below, because a failed QCOMPARE leaves the function at once
        // and the setting is shared.
        s->setIsOnlyDoVisionNotCut(false);
        QCOMPARE(popup.size(), 1);
        QCOMPARE(popup.first().first().toString(), QStringLiteral("mark点个数为0或者未选择mark图形"));
        QVERIFY(m_sim.motionTrace(1).size() < 2 || nearestTo(m_sim.motionTrace(1), QPointF(50, 50)) > 1);
        checkSafeEnd(m_sim);
    }
};

QTEST_GUILESS_MAIN(TestVisionPreview)
#include "test_visionpreview.moc"
