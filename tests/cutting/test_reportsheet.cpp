// The production report from the operator's press to the preview: the
// refusal of an empty drawing, the picture of the parts in the data folder,
// the size and length of the cut entities, the estimate behind the progress
// window (its steps counted from the drawing's cut units), the page with and
// without the price table (every text inside the page and its cell, in the
// installed faces, on an image and in a PDF), and a stop while the report is
// prepared.
#include "action/kactiondispatch.h"
#include "cutting/kcutter.h"
#include "cutting/kcutterreportsheet.h"
#include "document/kdocument.h"
#include "entity/kentitycircle.h"
#include "entity/kentitypolyline.h"
#include "process/kprocessparameter.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QWidget>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cmath>
#include <limits>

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

// Whether the row y holds a whole line of one pixel between the columns
// from and to (its ink summed: a line half outside the picture has half).
bool darkIn(const QImage &image, int from, int to, int y)
{
    int ink = 0;
    for (int x = from; x < to; ++x)
        ink += 255 - qGray(image.pixel(x, y));
    return ink >= 200;
}

using PageText = KCutterReportSheet::PageText;

// The texts of the page in the table row whose first cell holds label, from
// left to right.
QStringList tableRow(const QVector<PageText> &texts, const QString &label)
{
    int top = std::numeric_limits<int>::min();
    for (const PageText &t : texts)
        if (t.text == label && t.cell.width() < 10000)
            top = t.cell.top();
    QList<QPair<int, QString>> cells;
    for (const PageText &t : texts)
        if (t.cell.top() == top && t.cell.height() < 1000)
            cells << qMakePair(t.cell.left(), t.text);
    std::sort(cells.begin(), cells.end());
    QStringList row;
    for (const auto &c : cells)
        row << c.second;
    return row;
}

// The faces the page may resolve to: the packaged fonts, or DejaVu Sans.
bool resolvedFace(const QFont &font, bool chinese)
{
    const QString family = QFontInfo(font).family();
    const QStringList wanted = chinese ? QStringList{QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("DejaVu Sans")}
                                       : QStringList{QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")};
    return wanted.contains(family) && family == font.family();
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
        // The data folder is the working folder.
        QVERIFY(QDir::setCurrent(m_dir.path()));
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

        // The picture is the report's own file in the data folder; nothing
        // is written beside the job file.
        const QString picture = m_dir.filePath(named ? QStringLiteral("part.report.png") : QStringLiteral("report.png"));
        QCOMPARE(sheet->produceFilePath(), picture);
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("part.png"))));
        QVERIFY(!QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/output.png")));
        const QImage image(picture);
        QCOMPARE(image.size(), QSize(500, 500));
        // The larger side fills the picture: the outline is drawn at both
        // sides, within its edge pixels.
        QVERIFY(darkIn(image, 0, 4, 250));
        QVERIFY(darkIn(image, 496, 500, 250));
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
        QFile::remove(picture);
        KUserSetting::instance()->setShowBillingInfo(false);
    }

    // Every figure comes from the entities a job cuts: an entity of layer 0
    // or one set not to cut changes neither the size, nor the length, nor the
    // sheet area, nor the picture.
    void figuresOfTheCutEntities_data()
    {
        QTest::addColumn<bool>("layerZero");
        QTest::newRow("layer 0 frame") << true;
        QTest::newRow("frame set not to cut") << false;
    }
    void figuresOfTheCutEntities()
    {
        QFETCH(bool, layerZero);
        KEntityHandle frame = rectangle(-400, -300, 1000, 800);
        if (layerZero)
            frame->setLayer(0, false);
        else
            frame->setCutEnabled(false);
        place({rectangle(10, 20, 100, 50), frame});
        KActionDispatch::instance()->setCurrentfileName(QString());
        KCutterReportSheet *sheet = KCutterReportSheet::instance();
        sheet->getLengthByCoreLib();
        QCOMPARE(sheet->formatSize(), QStringLiteral("100.00x50.00mm"));
        QCOMPARE(sheet->cutLength(), QStringLiteral("0.300"));
        double width = 0.0, height = 0.0;
        sheet->getTotalArea(width, height);
        QCOMPARE(width, 100.0);
        QCOMPARE(height, 50.0);
        QVERIFY(sheet->produceShapeImage());
        const QImage image(sheet->produceFilePath());
        QCOMPARE(image.size(), QSize(500, 500));
        // The rectangle fills the picture's width.
        QVERIFY(darkIn(image, 0, 4, 250));
        QVERIFY(darkIn(image, 496, 500, 250));
        QFile::remove(sheet->produceFilePath());
    }

    // The picture cannot be written (its name is taken by a folder): the page
    // shows no picture rather than an old one, and nothing else is lost.
    void pictureNotWritten()
    {
        place({rectangle(10, 20, 100, 50)});
        KActionDispatch::instance()->setCurrentfileName(m_dir.filePath(QStringLiteral("blocked.vxc")));
        KCutterReportSheet *sheet = KCutterReportSheet::instance();
        sheet->setProduceFilePath(m_dir.filePath(QStringLiteral("old.png")));
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("blocked.report.png")));
        QVERIFY(sheet->produceShapeImage());
        QCOMPARE(sheet->produceFilePath(), QString());
        QVERIFY(QFileInfo(m_dir.filePath(QStringLiteral("blocked.report.png"))).isDir());
        QVERIFY(QDir(m_dir.path()).rmdir(QStringLiteral("blocked.report.png")));
    }

    // The picture's name: the job's base name with ".report.png", or
    // "report.png"; never a path of its own.
    void pictureName_data()
    {
        QTest::addColumn<QString>("job");
        QTest::addColumn<QString>("expected");
        QTest::newRow("job file") << "/jobs/part.vxc" << "part.report.png";
        QTest::newRow("two dots") << "/jobs/plate.v2.vxc" << "plate.v2.report.png";
        QTest::newRow("no suffix") << "/jobs/plate" << "plate.report.png";
        QTest::newRow("unsaved") << "" << "report.png";
        QTest::newRow("suffix only") << "/jobs/.vxc" << "report.png";
        QTest::newRow("folder") << "/jobs/" << "report.png";
        QTest::newRow("climbing name") << "../../etc/x.vxc" << "x.report.png";
        QTest::newRow("Chinese") << QStringLiteral("/工件/零件.vxc") << QStringLiteral("零件.report.png");
    }
    void pictureName()
    {
        QFETCH(QString, job);
        QFETCH(QString, expected);
        QCOMPARE(KCutterReportSheet::pictureFileName(job), expected);
        QCOMPARE(KCutterReportSheet::picturePath(job), QDir::current().absoluteFilePath(expected));
    }

    // The time is priced per hour: the quantity is the estimated seconds /
    // 3600; a negative or non-numeric unit price counts as 0.
    void timePricedPerHour_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<double>("unitPrice");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::newRow("two hours") << 7200.0 << 10.0 << "2.000" << "20.00";
        QTest::newRow("half an hour") << 1800.0 << 3.0 << "0.500" << "1.50";
        QTest::newRow("nothing to cut") << 0.0 << 5.0 << "0.000" << "0.00";
        QTest::newRow("free") << 3600.0 << 0.0 << "1.000" << "0.00";
        QTest::newRow("negative price") << 3600.0 << -4.0 << "1.000" << "0.00";
        QTest::newRow("NaN price") << 3600.0 << std::numeric_limits<double>::quiet_NaN() << "1.000" << "0.00";
        QTest::newRow("infinite price") << 3600.0 << std::numeric_limits<double>::infinity() << "1.000" << "0.00";
    }
    void timePricedPerHour()
    {
        QFETCH(double, seconds);
        QFETCH(double, unitPrice);
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        place({rectangle(0, 0, 1000, 500)});
        KCutterReportSheet *sheet = KCutterReportSheet::instance();
        sheet->getLengthByCoreLib();
        sheet->setDoPunchTimes(QStringLiteral("4"));
        sheet->setWorkTotalTime(seconds);
        KUserSetting *s = KUserSetting::instance();
        s->setShowBillingInfo(true);
        s->setAreaUnitPrice(100);
        s->setCutLengthUnitPrice(1);
        s->setThrougholeTimesUnitPrice(0.5);
        s->setWorkTimeUnitPrice(unitPrice);
        QImage page(794, 1123, QImage::Format_RGB32);
        page.fill(Qt::white);
        QVERIFY(sheet->renderPage(&page, page.rect()));
        const QVector<PageText> texts = sheet->lastPageTexts();
        const QStringList shownPrice = QStringList{QStringLiteral("时长计价(/小时)")};
        const QStringList row = tableRow(texts, QStringLiteral("时长计价(/小时)"));
        QCOMPARE(row.size(), 4);
        QCOMPARE(row.at(2), quantity);
        QCOMPARE(row.at(3), price);
        // 0.5 m² at 100, 3 m at 1, 4 piercings at 0.5, and the time.
        QCOMPARE(tableRow(texts, QStringLiteral("板材计价(/m^2)")).value(3), QStringLiteral("50.00"));
        QCOMPARE(tableRow(texts, QStringLiteral("切割计价(/m)")).value(3), QStringLiteral("3.00"));
        QCOMPARE(tableRow(texts, QStringLiteral("穿孔计价(/次)")).value(3), QStringLiteral("2.00"));
        const QStringList total = tableRow(texts, QStringLiteral("总价(元)"));
        QCOMPARE(total.size(), 2);
        QCOMPARE(total.at(1), QString::asprintf("%.2f", 55.0 + price.toDouble()));
        s->setShowBillingInfo(false);
        s->setWorkTimeUnitPrice(2);
    }

    // The page on a PDF printer (rePaint, as the preview prints or saves it)
    // and on an image (the same drawing): every text lies inside the page and
    // inside its cell, in the installed faces; the price table only with
    // billing on. Long and huge figures are made to fit, not cut into
    // neighbouring cells.
    void pageLayout_data()
    {
        QTest::addColumn<bool>("billing");
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<bool>("hostile");
        QTest::newRow("A4, no prices") << false << int(QPageSize::A4) << false << false;
        QTest::newRow("A4, prices") << true << int(QPageSize::A4) << false << false;
        QTest::newRow("A4 landscape, prices") << true << int(QPageSize::A4) << true << false;
        QTest::newRow("A5, prices") << true << int(QPageSize::A5) << false << false;
        QTest::newRow("A4, prices, huge figures") << true << int(QPageSize::A4) << false << true;
        QTest::newRow("A5 landscape, no prices, huge figures") << false << int(QPageSize::A5) << true << true;
    }
    void pageLayout()
    {
        QFETCH(bool, billing);
        QFETCH(int, pageSize);
        QFETCH(bool, landscape);
        QFETCH(bool, hostile);
        KCutterReportSheet *sheet = KCutterReportSheet::instance();
        place({rectangle(10, 20, 100, 50)});
        KActionDispatch::instance()->setCurrentfileName(
            hostile ? m_dir.filePath(QString(80, QChar(0x96f6)) + QStringLiteral(".vxc")) : m_dir.filePath(QStringLiteral("part.vxc")));
        QVERIFY(sheet->produceShapeImage());
        sheet->getLengthByCoreLib();
        if (hostile) {
            sheet->setFormatSize(QStringLiteral("99999999999.99x99999999999.99mm"));
            sheet->setCutLength(QStringLiteral("123456789012345.678"));
            sheet->setNullMoveLength(QStringLiteral("123456789012345.678m"));
            sheet->setDoPunchTimes(QStringLiteral("2147483647"));
            sheet->setDefWorkTime(QStringLiteral("35791394分7.00秒"));
            sheet->setWorkTotalTime(1e15);
        } else {
            sheet->setNullMoveLength(QStringLiteral("0.120m"));
            sheet->setDoPunchTimes(QStringLiteral("1"));
            sheet->setDefWorkTime(QStringLiteral("0分4.10秒"));
            sheet->setWorkTotalTime(4.1);
        }
        sheet->setDefCutTime(QStringLiteral("0分3.00秒"));
        sheet->setDefNullMoveTime(QStringLiteral("0分1.10秒"));
        sheet->setDefDoPunchTime(QStringLiteral("0分0.50秒"));
        KUserSetting *s = KUserSetting::instance();
        s->setShowBillingInfo(billing);
        s->setAreaUnitPrice(hostile ? 1e300 : 12);

        const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression("[^A-Za-z0-9]+"), "-");
        const QString shots = qEnvironmentVariable("VARNEX_SHOT_DIR");
        const QDir out(shots.isEmpty() ? m_dir.path() : shots);
        QVERIFY(out.exists() || QDir().mkpath(out.path()));

        QPrinter printer(QPrinter::ScreenResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageSize(QPageSize(QPageSize::PageSizeId(pageSize)));
        printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        const QString pdf = out.filePath(QStringLiteral("report-%1.pdf").arg(name));
        printer.setOutputFileName(pdf);
        sheet->rePaint(&printer);
        const QVector<PageText> printed = sheet->lastPageTexts();
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("%PDF"));
        QVERIFY(bytes.contains("WenQuanYi") || bytes.contains("DejaVu"));

        const QRect pageRect = printer.pageRect(QPrinter::DevicePixel).toRect();
        QImage page(pageRect.size(), QImage::Format_RGB32);
        page.fill(Qt::white);
        QVERIFY(sheet->renderPage(&page, page.rect()));
        const QVector<PageText> drawn = sheet->lastPageTexts();
        QVERIFY(page.save(out.filePath(QStringLiteral("report-%1.png").arg(name))));

        for (const QVector<PageText> &texts : {printed, drawn}) {
            // Title, date, name, the main table and, with billing, 22 priced cells.
            QCOMPARE(texts.size(), 3 + 16 + (billing ? 22 : 0));
            for (const PageText &t : texts) {
                const QString what = t.text + QStringLiteral(" at ") + QString::number(t.rect.x()) + QStringLiteral(",")
                                     + QString::number(t.rect.y()) + QStringLiteral(" ") + QString::number(t.rect.width())
                                     + QStringLiteral("x") + QString::number(t.rect.height());
                QVERIFY2(QRect(QPoint(0, 0), pageRect.size()).contains(t.rect), qPrintable(what));
                QVERIFY2(t.cell.contains(t.rect), qPrintable(what));
                const bool chinese = t.cell.size() == pageRect.size();
                QVERIFY2(resolvedFace(t.font, chinese), qPrintable(what + QStringLiteral(" ") + QFontInfo(t.font).family()));
            }
            QCOMPARE(tableRow(texts, QStringLiteral("计价类型")).size(), billing ? 4 : 0);
        }
        // The picture is on the page, between the name and the table.
        QVERIFY(inkedRows(page, pageRect.height() / 6, pageRect.height() / 3) > 10);
        s->setShowBillingInfo(false);
        s->setAreaUnitPrice(2);
        QFile::remove(sheet->produceFilePath());
    }

    // A device that cannot be painted, or an empty page, draws nothing.
    void renderRefused()
    {
        KCutterReportSheet *sheet = KCutterReportSheet::instance();
        QImage none;
        QVERIFY(!sheet->renderPage(nullptr, QRect(0, 0, 100, 100)));
        QVERIFY(!sheet->renderPage(&none, QRect(0, 0, 100, 100)));
        QImage tiny(10, 10, QImage::Format_RGB32);
        QVERIFY(!sheet->renderPage(&tiny, QRect()));
        QVERIFY(sheet->renderPage(&tiny, tiny.rect()));
        sheet->rePaint(nullptr);
    }

    // Without a previewer of its own the report opens the print preview: a
    // dialog titled "生产报告单" whose pages are drawn by rePaint; closing it
    // ends the report.
    void printPreview()
    {
        QVERIFY(qobject_cast<QApplication *>(QCoreApplication::instance()));
        place({rectangle(10, 20, 100, 50)});
        KActionDispatch::instance()->setCurrentfileName(m_dir.filePath(QStringLiteral("part.vxc")));
        KUserSetting::instance()->setShowBillingInfo(true);
        KCutterReportSheet *sheet = KCutterReportSheet::instance();
        sheet->setPreviewer({});
        QImage shot;
        QString title;
        QTimer poll;
        poll.setInterval(50);
        connect(&poll, &QTimer::timeout, this, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *d = qobject_cast<KPrintPreviewDialog *>(w);
                if (!d || !d->isVisible())
                    continue;
                // The page is drawn once the preview has laid it out.
                if (tableRow(sheet->lastPageTexts(), QStringLiteral("计价类型")).isEmpty())
                    return;
                title = d->windowTitle();
                shot = d->grab().toImage();
                d->reject();
                poll.stop();
            }
        });
        poll.start();
        // A page without prices first, so that only the preview's page has them.
        KUserSetting::instance()->setShowBillingInfo(false);
        QImage tiny(200, 300, QImage::Format_RGB32);
        QVERIFY(sheet->renderPage(&tiny, tiny.rect()));
        KUserSetting::instance()->setShowBillingInfo(true);
        QSignalSpy closed(sheet, &KCutterReportSheet::notifyCloseProgressBar);
        sheet->produceWorkReport();
        QVERIFY(closed.wait(60000) || !closed.isEmpty());
        QTRY_VERIFY(!sheet->isProducing());
        QCOMPARE(title, QStringLiteral("生产报告单"));
        QVERIFY(!shot.isNull());
        const QString shots = qEnvironmentVariable("VARNEX_SHOT_DIR");
        if (!shots.isEmpty())
            shot.save(QDir(shots).filePath(QStringLiteral("report-print-preview.png")));
        QVERIFY(!tableRow(sheet->lastPageTexts(), QStringLiteral("计价类型")).isEmpty());
        KUserSetting::instance()->setShowBillingInfo(false);
        QFile::remove(sheet->produceFilePath());
        sheet->setPreviewer([this] {
            ++m_previews;
            m_page = QImage(794, 1123, QImage::Format_RGB32);
            m_page.fill(Qt::white);
            QPainter p(&m_page);
            KCutterReportSheet::instance()->paintPage(p, m_page.rect());
        });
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
