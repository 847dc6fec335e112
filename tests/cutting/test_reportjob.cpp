// The production report of a job cut on the simulated card: its size, length
// and piercing count agree with the drawing and with what the card cut, its
// times with the cutting-time estimate, and its picture shows the cut parts
// and nothing of layer 0.
#include "action/kactiondispatch.h"
#include "cutting/kcutestimate.h"
#include "cutting/kcutterreportsheet.h"
#include "settings/kmessageservice.h"

#include "cutjobfixture.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <atomic>

using namespace cutjob;

class TestReportJob : public QObject
{
    Q_OBJECT

    MccSimClient m_sim;
    QTemporaryDir m_dir;
    std::atomic<int> m_previews{0};

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir::setCurrent(m_dir.path()));
        KMessageService::setScripted({});
        QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString()));
        QVERIFY(startMachine(m_sim, 20));
        setLineSpeed(100);
        KUserSetting::instance()->setCoolPointDelayTime(20);
        KCutterReportSheet::instance()->setPreviewer([this] { ++m_previews; });
    }

    void cleanupTestCase()
    {
        KCutterReportSheet::instance()->setPreviewer({});
        KMessageService::stopScripted();
    }

    void reportOfCutJob()
    {
        // Three squares and a circle to cut; a layer-0 frame around them that
        // is not cut.
        const QList<KEntityHandle> parts = {square(20, 20, 30), square(70, 20, 30), square(20, 70, 30),
                                            circle(85, 85, 15)};
        QList<KEntityHandle> drawing = parts;
        drawing << square(-200, -200, 600, 0);
        placeJob(drawing);
        KActionDispatch::instance()->setCurrentfileName(m_dir.filePath(QStringLiteral("plate.vxc")));
        KCutter::instance()->setProperty("isDoPunch", true);

        m_sim.clearTraces();
        QCOMPARE(runCutJob(), QString());
        checkSafeEnd(m_sim);
        const std::vector<mccsim::Path> traced = m_sim.laserTrace(1, 1);
        QCOMPARE(int(traced.size()), parts.size());
        double tracedLength = 0.0;
        for (const mccsim::Path &p : traced)
            tracedLength += pathLength(p);

        KCutterReportSheet *sheet = KCutterReportSheet::instance();
        QSignalSpy closed(sheet, &KCutterReportSheet::notifyCloseProgressBar);
        m_previews = 0;
        sheet->produceWorkReport();
        QVERIFY(closed.wait(60000) || !closed.isEmpty());
        QTRY_VERIFY(!sheet->isProducing());
        QCOMPARE(m_previews.load(), 1);

        // Against the drawing: the parts span 20..100 in both directions; three
        // squares of 120 mm and a circle of 30 mm across.
        const double contours = 3 * 120.0 + 2 * M_PI * 15.0;
        QCOMPARE(sheet->formatSize(), QStringLiteral("80.00x80.00mm"));
        QCOMPARE(sheet->cutLength(), QString::asprintf("%.3f", contours * 0.001));
        QCOMPARE(sheet->doPunchTimes(), QString::number(parts.size()));
        // Against what the card cut with the laser on (no leads set).
        QVERIFY2(std::abs(tracedLength - contours) < 1.0, qPrintable(QString::number(tracedLength)));

        // Against the estimate.
        const GetEstimateTime::Result estimate = GetEstimateTime::instance()->lastResult();
        QVERIFY(estimate.completed);
        QCOMPARE(estimate.totals.pierceCount, parts.size());
        QCOMPARE(sheet->workTotalTime(), estimate.totals.cutSeconds + estimate.totals.emptyMoveSeconds);
        QVERIFY(sheet->workTotalTime() > contours / 100.0);
        QCOMPARE(sheet->nullMoveLength(), QString::asprintf("%.3fm", estimate.totals.emptyMoveLength * 0.001));

        // The picture: every part's sides are drawn where the 80 mm span maps
        // onto 496 pixels; the frame of layer 0 is not there.
        const QString picture = QDir::current().absoluteFilePath(QStringLiteral("plate.report.png"));
        QCOMPARE(sheet->produceFilePath(), picture);
        const QImage image(picture);
        QCOMPARE(image.size(), QSize(500, 500));
        auto px = [](const QPointF &p) { return QPoint(qRound(6.2 * (p.x() - 60) + 250), qRound(-6.2 * (p.y() - 60) + 250)); };
        auto dark = [&image](const QPoint &p) {
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    if (image.rect().contains(p + QPoint(dx, dy)) && qGray(image.pixel(p + QPoint(dx, dy))) < 160)
                        return true;
            return false;
        };
        for (const QPointF &p : {QPointF(20, 35), QPointF(70, 35), QPointF(20, 85), QPointF(70, 85), QPointF(85, 100),
                                 QPointF(100, 35), QPointF(35, 20), QPointF(100, 85)})
            QVERIFY2(dark(px(p)), qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
        for (const QPointF &p : {QPointF(35, 35), QPointF(85, 35), QPointF(35, 85), QPointF(85, 85), QPointF(60, 60)})
            QVERIFY2(!dark(px(p)), qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
        for (const KEntityHandle &e : parts)
            e->setState(KEntity::CutDoneState, false);
    }
};

QTEST_MAIN(TestReportJob)
#include "test_reportjob.moc"
