// The production report from the operator's press to the preview: the
// refusal of an empty drawing, the picture of the parts beside the job file,
// the size and length of the drawing, the estimate behind the progress
// window (its steps counted from the drawing's cut units), the page with and
// without the price table, and a stop while the report is prepared.
#include "action/kactiondispatch.h"
#include "cutting/kcutter.h"
#include "cutting/kcutterreportsheet.h"
#include "document/kdocument.h"
#include "entity/kentitycircle.h"
#include "entity/kentitypolyline.h"
#include "process/kprocessparameter.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

namespace {

KEntityHandle rectangle(double x, double y, double w, double h)
{
    QList<KBulgeVertex> v;
    for (const QPointF &p : {QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h), QPointF(x, y)}) {
        KBulgeVertex b;
        b.x = p.x();
        b.y = p.y();
        v << b;
    }
    KEntityHandle e = makeEntity<KEntityPolyline>(v);
    e->setLayer(1, false);
    return e;
}

// Rows of the page that hold anything but white.
int inkedRows(const QImage &page, int from, int to)
{
    int rows = 0;
    for (int y = std::max(0, from); y < std::min(page.height(), to); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(page.constScanLine(y));
        for (int x = 0; x < page.width(); ++x) {
            if (qGray(line[x]) < 200) {
                ++rows;
                break;
            }
        }
    }
    return rows;
}

} // namespace

class TestReportSheet : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::atomic<int> m_previews{0};
    QImage m_page;

    KDocument *document() { return KDocument::currentDocument(); }

    void place(const QList<KEntityHandle> &entities)
    {
        for (const KEntityHandle &e : document()->entities())
            document()->removeEntity(e, false);
        int n = 1;
        for (const KEntityHandle &e : entities) {
            e->order = n++;
            document()->addEntity(e, true);
        }
    }

    // Runs one report to its end; false when the progress window never closed.
    bool runReport(QSignalSpy &closed)
    {
        KCutterReportSheet::instance()->produceWorkReport();
        return closed.wait(60000) || !closed.isEmpty();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        KMessageService::setScripted({});
        KUserSetting *s = KUserSetting::instance();
        s->setOnlyCutSelected(false);
        s->setShowBillingInfo(false);
        QList<double> speed = KProcessParameter::instance()->lineSpeed();
        speed[1] = 100;
        KProcessParameter::instance()->setLineSpeed(speed);
        // The preview draws the page as the print preview would, into a picture.
        KCutterReportSheet::instance()->setPreviewer([this] {
            ++m_previews;
            m_page = QImage(794, 1123, QImage::Format_RGB32);
            m_page.fill(Qt::white);
            QPainter p(&m_page);
            KCutterReportSheet::instance()->paintPage(p, m_page.rect());
        });
    }

    void cleanupTestCase()
    {
        KCutterReportSheet::instance()->setPreviewer({});
        KMessageService::stopScripted();
    }

    // Nothing to report: the box says so and no report starts, also when
    // only the (empty) selection is to be cut.
    void emptyDrawing_data()
    {
        QTest::addColumn<bool>("withEntities");
        QTest::addColumn<bool>("onlySelected");
        QTest::newRow("empty drawing") << false << false;
        QTest::newRow("nothing selected") << true << true;
    }
    void emptyDrawing()
    {
        QFETCH(bool, withEntities);
        QFETCH(bool, onlySelected);
        place(withEntities ? QList<KEntityHandle>{rectangle(0, 0, 10, 10)} : QList<KEntityHandle>{});
        for (const KEntityHandle &e : document()->entities())
            e->setState(KEntity::SelectedState, false);
        KUserSetting::instance()->setOnlyCutSelected(onlySelected);
        KCutterReportSheet *sheet = KCutterReportSheet::instance();
        QSignalSpy opened(sheet, &KCutterReportSheet::notifyDrawProgressBar);
        KMessageService::clearAsked();
        sheet->produceWorkReport();
        const QList<KMessageService::Request> asked = KMessageService::asked();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().text, QStringLiteral("当前图纸为空,不支持生成PDF!"));
        QCOMPARE(opened.count(), 0);
        QVERIFY(!sheet->isProducing());
        KUserSetting::instance()->setOnlyCutSelected(false);
    }

    // A 100 x 50 mm rectangle of a job file: the picture beside the file,
    // the size and length, the estimate and its progress, and the page.
    void reportOfRectangle_data()
    {
        QTest::addColumn<bool>("named");
        QTest::addColumn<bool>("billing");
        QTest::newRow("job file, no prices") << true << false;
        QTest::newRow("job file, with prices") << true << true;
        QTest::newRow("new drawing") << false << false;
    }
    void reportOfRectangle()
    {
        QFETCH(bool, named);
        QFETCH(bool, billing);
        KCutterReportSheet *sheet = KCutterReportSheet::instance();
        place({rectangle(10, 20, 100, 50)});
        const QString job = m_dir.filePath(QStringLiteral("part.vxc"));
        KActionDispatch::instance()->setCurrentfileName(named ? job : QString());
        KUserSetting::instance()->setShowBillingInfo(billing);
        sheet->setDefWorkTime(QString());
        QSignalSpy opened(sheet, &KCutterReportSheet::notifyDrawProgressBar);
        QSignalSpy closed(sheet, &KCutterReportSheet::notifyCloseProgressBar);
        m_previews = 0;
        QVERIFY(runReport(closed));
        QCOMPARE(opened.count(), 1);
        QCOMPARE(m_previews.load(), 1);
        QTRY_VERIFY(!sheet->isProducing());

        const QString picture = named ? m_dir.filePath(QStringLiteral("part.png"))
                                      : QCoreApplication::applicationDirPath() + QStringLiteral("/output.png");
        QCOMPARE(sheet->produceFilePath(), picture);
        const QImage image(picture);
        QCOMPARE(image.size(), QSize(500, 500));
        // The larger side fills the picture: the outline reaches both sides.
        QVERIFY(qGray(image.pixel(1, 250)) < 128 || qGray(image.pixel(0, 250)) < 128);
        QVERIFY(qGray(image.pixel(250, 250)) > 200);
        QCOMPARE(sheet->formatSize(), QStringLiteral("100.00x50.00mm"));
        QCOMPARE(sheet->cutLength(), QStringLiteral("0.300"));
        // One cut unit and its empty move.
        QCOMPARE(sheet->shapeIndex(), 2.0);
        QCOMPARE(sheet->currentProgress(), 100.0);
        QVERIFY(sheet->workTotalTime() > 3.0);
        QVERIFY(sheet->defWorkTime().endsWith(QStringLiteral("秒")));
        QCOMPARE(KUserSetting::instance()->calcCutTargetTime(), sheet->workTotalTime());

        // The page: the title at the top, the table, and below it the price
        // table only with billing on.
        QVERIFY(inkedRows(m_page, 0, 140) > 10);
        const int H = m_page.height();
        QVERIFY(inkedRows(m_page, H / 3 + 150, H / 3 + 150 + int(0.2 * H)) > 20);
        const int below = H / 3 + int(0.2 * H) + 215;
        const int prices = inkedRows(m_page, below, below + int(0.15 * H));
        QVERIFY2(billing ? prices > 20 : prices == 0, qPrintable(QString::number(prices)));
        if (!named)
            QFile::remove(picture);
        KUserSetting::instance()->setShowBillingInfo(false);
    }

    // The stop button while the report is prepared: the window closes, the
    // progress goes back to 0 and no preview opens.
    void stopWhilePreparing()
    {
        QList<KEntityHandle> many;
        for (int i = 0; i < 400; ++i)
            many << makeEntity<KEntityCircle>(20.0 + (i % 20) * 30, 20.0 + (i / 20) * 30, 10.0, 0.0, false);
        for (const KEntityHandle &e : many)
            e->setLayer(1, false);
        place(many);
        KActionDispatch::instance()->setCurrentfileName(m_dir.filePath(QStringLiteral("many.vxc")));
        KCutterReportSheet *sheet = KCutterReportSheet::instance();
        QSignalSpy closed(sheet, &KCutterReportSheet::notifyCloseProgressBar);
        m_previews = 0;
        sheet->produceWorkReport();
        // The report clears the stop request when it starts; the press comes after.
        sheet->setStopProduce(true);
        QVERIFY(closed.wait(30000) || !closed.isEmpty());
        QTRY_VERIFY(!sheet->isProducing());
        QCOMPARE(m_previews.load(), 0);
        QCOMPARE(sheet->currentProgress(), 0.0);
    }
};

QTEST_MAIN(TestReportSheet)
#include "test_reportsheet.moc"
