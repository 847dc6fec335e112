// The open dialog with preview: the fit, zoom and pan of its preview pane, the
// preview's reading rules, and the QML dialog returning a typed file name.

#include "action/kdxffiledialog.h"
#include "document/kdocument.h"
#include "settings/kusersetting.h"
#include "view/kdxfpreview.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// A rectangle stands for one LINE entity from its top-left to its bottom-right corner, so width
// and height are the run of the line: QRectF(0, 50, 100, 0) becomes the horizontal line from
// (0,50) to (100,50). An empty list gives a well-formed file whose ENTITIES section holds nothing.
// arg() writes a double with six significant digits by default, so a test coordinate should not
// need more.
QByteArray dxf(const QList<QRectF> &lines)
{
    QByteArray out = "0\nSECTION\n2\nENTITIES\n";
    for (const QRectF &l : lines)
        out += QStringLiteral("0\nLINE\n8\n0\n10\n%1\n20\n%2\n11\n%3\n21\n%4\n")
                   .arg(l.left())
                   .arg(l.top())
                   .arg(l.right())
                   .arg(l.bottom())
                   .toLatin1();
    return out + "0\nENDSEC\n0\nEOF\n";
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // write() returns the number of bytes it took, so empty content passes as 0 == 0, which the
    // empty file of previewClearedWithAReason() needs. The QFile closes when it leaves scope, so
    // the content is flushed before the caller has the file read.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The pane reads on a worker thread: wait (with the event loop running)
// until the read has been shown.
bool settle(KDxfPreView &pane, int ms = 20000)
{
    QElapsedTimer timer;
    timer.start();
    // Running the event loop in short slices, instead of blocking, lets results queued for this
    // thread arrive. The elapsed time bounds the wait.
    while (pane.busy() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // False means that the time ran out with the read still going, so a QVERIFY around this call
    // fails instead of hanging.
    return !pane.busy();
}

// A drawing that takes a while to read: n lines.
QByteArray manyLines(int n)
{
    QList<QRectF> lines;
    lines.reserve(n);
    // The lines lie in rows of 1000, each 0.5 to the right and 0.5 up. For n = 200000 the last
    // index 199999 starts at (999, 199) and ends at (999.5, 199.5), which is where the size 999.50
    // by 199.50 expected of the big file comes from.
    for (int i = 0; i < n; ++i)
        lines.append(QRectF(QPointF(i % 1000, i / 1000), QPointF(i % 1000 + 0.5, i / 1000 + 0.5)));
    return dxf(lines);
}

} // namespace

// QtTest calls the private slots as tests, takes their rows from the slot of the same name ending
// in _data, and calls init() before each test and row. The tests share the process-wide
// KUserSetting and the static preload of KDocument.
class TestDxfFileDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void fit_data();
    void fit();
    void zoomAndPan();
    void previewRules_data();
    void previewRules();
    void previewClearedWithAReason_data();
    void previewClearedWithAReason();
    void previewBoxOff();
    void previewReadOffTheGuiThread_data();
    void previewReadOffTheGuiThread();
    void typedNames_data();
    void typedNames();
    void startDirectory();
    void dialogAcceptsTypedName();
    void folderLabelShowsTheFolder();
    void localPaths_data();
    void localPaths();
};

// Some tests switch the reader or the preview box, and the quick row of previewRules() ends with
// two entities in the static preload while the normal row after it expects none. Both settings and
// the preload are therefore put back before each row.
void TestDxfFileDialog::init()
{
    KUserSetting::instance()->setIsOpenFileShowPreView(true);
    KUserSetting::instance()->setIsQuickReadFile(true);
    KDocument::dropQuickPreload();
}

void TestDxfFileDialog::fit_data()
{
    QTest::addColumn<QRectF>("box");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QPointF>("centrePixel");
    // The expected pixel (200, 235) is the middle of the 400 by 470 picture. The scale is pixels
    // per drawing unit with a margin of a tenth: 800 / 400 = 2 units per pixel, times 1.1 gives
    // 2.2, hence 1 / 2.2. The tall row is ruled by its height: 4700 / 470 = 10, times 1.1 gives
    // 11.
    QTest::newRow("800 x 470") << QRectF(100, 50, 800, 470) << 1 / 2.2 << QPointF(200, 235);
    QTest::newRow("single point") << QRectF(3, 4, 0, 0) << 100.0 << QPointF(200, 235);
    QTest::newRow("tall") << QRectF(0, 0, 10, 4700) << 1 / 11.0 << QPointF(200, 235);
    // Without a limit this box would need 2.75e9 units per pixel; the scale stops at 10000 units
    // per pixel, and the box is still centred.
    QTest::newRow("huge clamps") << QRectF(0, 0, 1e12, 1e12) << 1 / 10000.0 << QPointF(200, 235);
}

void TestDxfFileDialog::fit()
{
    QFETCH(QRectF, box);
    QFETCH(double, scale);
    QFETCH(QPointF, centrePixel);
    double s = 0;
    QPointF o;
    KDxfPreView::fit(box, &s, &o);
    // The tolerance is absolute for scales up to 1 and relative above: for the single point with
    // scale 100 it is 1e-10.
    QVERIFY2(std::abs(s - scale) < 1e-12 * std::max(1.0, scale), qPrintable(QString::number(s)));
    const QPointF c = box.center();
    // Drawing y grows upwards and pixel y downwards, so y is subtracted from the offset while x is
    // added. For the first row the centre is (500, 285), which puts the offset at about (-27.27,
    // 364.55).
    const QPointF pixel(s * c.x() + o.x(), o.y() - s * c.y());
    QVERIFY(std::abs(pixel.x() - centrePixel.x()) < 1e-6 && std::abs(pixel.y() - centrePixel.y()) < 1e-6);

    // Non-finite boxes give a defined view.
    KDxfPreView::fit(QRectF(qQNaN(), 0, 1, 1), &s, &o);
    // s and o still hold the result of the call before, so these checks also show that both
    // outputs are written for a box that cannot be fitted.
    QCOMPARE(s, 1.0);
    QCOMPARE(o, QPointF(200, 235));
}

void TestDxfFileDialog::zoomAndPan()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.dxf");
    // The diagonal of this line spans the same 800 by 470 as the first row of fit_data(), so the
    // pane must start at 1 / 2.2.
    QVERIFY(writeFile(path, dxf({QRectF(0, 0, 800, 470)})));
    KDxfPreView pane;
    pane.showPreview(path);
    QVERIFY(settle(pane));
    const double s = pane.previewScale();
    QVERIFY(std::abs(s - 1 / 2.2) < 1e-12);

    // The world point under the cursor stays put.
    const QPointF p(50, 60);
    // The pixel mapping solved for the drawing point under p. Scale and offset must both be read
    // before zoomAt() changes them.
    const QPointF world((p.x() - pane.previewOffset().x()) / s, (pane.previewOffset().y() - p.y()) / s);
    pane.zoomAt(120, p);
    // One wheel notch of 120 divides the scale by 0.7, here from about 0.4545 to 0.6494; a notch
    // of -120 multiplies by 0.7 and so returns to the start.
    QVERIFY(std::abs(pane.previewScale() - s / 0.7) < 1e-12);
    const double s2 = pane.previewScale();
    QVERIFY(std::abs(s2 * world.x() + pane.previewOffset().x() - p.x()) < 1e-9);
    QVERIFY(std::abs(pane.previewOffset().y() - s2 * world.y() - p.y()) < 1e-9);
    pane.zoomAt(-120, p);
    QVERIFY(std::abs(pane.previewScale() - s) < 1e-12);

    // At the largest scale the wheel changes neither scale nor offset.
    for (int i = 0; i < 60; ++i)
        pane.zoomAt(120, p);
    // Sixty notches would multiply the scale by about 2e9 if nothing held it, so by now it has to
    // sit exactly on the limit.
    QCOMPARE(pane.previewScale(), KDxfPreView::maxScale);
    const QPointF before = pane.previewOffset();
    pane.zoomAt(120, p);
    QCOMPARE(pane.previewOffset(), before);

    // Pan moves the offset; hostile values change nothing.
    pane.pan(QPointF(5, -3));
    QCOMPARE(pane.previewOffset(), before + QPointF(5, -3));
    pane.pan(QPointF(qInf(), 0));
    pane.zoomAt(qQNaN(), p);
    QCOMPARE(pane.previewOffset(), before + QPointF(5, -3));
    // Zoom and pan change what is drawn, not the size of the picture.
    QCOMPARE(pane.image().size(), QSize(400, 470));
}

void TestDxfFileDialog::previewRules_data()
{
    QTest::addColumn<bool>("quick");
    QTest::newRow("quick reader") << true;
    QTest::newRow("normal reader") << false;
}

void TestDxfFileDialog::previewRules()
{
    QFETCH(bool, quick);
    KUserSetting::instance()->setIsQuickReadFile(quick);
    QTemporaryDir dir;
    const QString path = dir.filePath("A.DXF");
    // A diagonal from (0,0) to (100,50) and a horizontal line at y = 50: together a box of 100 by
    // 50 and a count of 2. The upper-case ending of the file name has to be accepted too.
    QVERIFY(writeFile(path, dxf({QRectF(0, 0, 100, 50), QRectF(0, 50, 100, 0)})));
    // Set before the preview so that a read which cleared the flag would be noticed below.
    KUserSetting::instance()->setIsChangeEntitys(true);
    const int mainCount = KDocument::document(0)->entityCount();
    KDxfPreView pane;
    // The path is handed over as a file URL here, while currentFile() is expected to give the
    // plain local path at the end.
    pane.showPreview(QUrl::fromLocalFile(path).toString());
    QVERIFY(settle(pane));
    QCOMPARE(pane.infoText(), QStringLiteral("size:100.00mm * 50.00mm count:2 "));
    // A preview marks nothing changed and leaves the drawing on screen alone.
    QVERIFY(KUserSetting::instance()->isChangeEntitys());
    QCOMPARE(KDocument::document(0)->entityCount(), mainCount);
    // The quick reader leaves the two entities it read in the static preload list; the normal
    // reader leaves that list empty.
    QCOMPARE(KDocument::quickPreloadList.size(), quick ? 2 : 0);

    // A path that names no file leaves the pane as it was.
    pane.showPreview(dir.filePath("missing.dxf"));
    pane.showPreview(QString());
    QVERIFY(settle(pane));
    QCOMPARE(pane.infoText(), QStringLiteral("size:100.00mm * 50.00mm count:2 "));
    QCOMPARE(pane.currentFile(), path);
}

void TestDxfFileDialog::previewClearedWithAReason_data()
{
    QTest::addColumn<bool>("quick");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    const QString unreadable = QStringLiteral("文件无法读取：已损坏、不完整或超出导入上限，无法预览");
    const QString notDrawing = QStringLiteral("不是图纸文件（.dxf 或 .vxc），无法预览");
    // The good drawing from which the rows below are made: cut short in one, and given a wrong
    // ending in another.
    const QByteArray whole = dxf({QRectF(0, 0, 10, 10), QRectF(5, 5, 20, 0)});
    // Ten references per level, nine levels deep: refused as too much work.
    QByteArray fanOut = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nL0\n70\n0\n10\n0\n20\n0\n0\nENDBLK\n";
    // L1 inserts L0 ten times, L2 inserts L1 ten times, and so on, so the single reference to L9
    // unfolds to 10^9 references to L0 although the file holds just 91 INSERT entities.
    for (int level = 1; level <= 9; ++level) {
        fanOut += QStringLiteral("0\nBLOCK\n8\n0\n2\nL%1\n70\n0\n10\n0\n20\n0\n").arg(level).toLatin1();
        for (int i = 0; i < 10; ++i)
            fanOut += QStringLiteral("0\nINSERT\n8\n0\n2\nL%1\n10\n%2\n20\n0\n").arg(level - 1).arg(i).toLatin1();
        fanOut += "0\nENDBLK\n";
    }
    fanOut += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nL9\n10\n0\n20\n0\n0\nENDSEC\n0\nEOF\n";
    for (const bool quick : {false, true}) {
        const QString reader = quick ? QStringLiteral("quick: ") : QStringLiteral("normal: ");
        // The file ends with 15 bytes that close the section and the file. Dropping 12 of them
        // leaves "0", a line break and "E", so the text stops in the middle of ENDSEC with both
        // entities complete before it.
        QTest::newRow(qPrintable(reader + "cut short")) << quick << "cut.dxf" << whole.left(whole.size() - 12) << unreadable;
        QTest::newRow(qPrintable(reader + "refused")) << quick << "fanout.dxf" << fanOut << unreadable;
        QTest::newRow(qPrintable(reader + "empty")) << quick << "empty.dxf" << QByteArray() << unreadable;
        QTest::newRow(qPrintable(reader + "text named .dxf")) << quick << "notes.dxf" << QByteArray("plain words\n")
                                                              << unreadable;
        // The content is a good drawing, so it is the ending of the name that decides this
        // refusal.
        QTest::newRow(qPrintable(reader + "not a drawing file")) << quick << "notes.txt" << whole << notDrawing;
        // The file is valid CBOR, but its one entry carries nothing besides "t". The reason
        // expected is that there is nothing to preview, not that the file cannot be read.
        QTest::newRow(qPrintable(reader + "job file of no entity"))
            << quick << "broken.vxc"
            << QCborValue(QCborMap{{QStringLiteral("ents"), QCborArray{QCborMap{{QStringLiteral("t"), 1}}}}}).toCbor()
            << QStringLiteral("文件中没有可以预览的图形");
        QTest::newRow(qPrintable(reader + "drawing without entities"))
            << quick << "nothing.dxf" << dxf({}) << QStringLiteral("文件中没有可以预览的图形");
    }
}

void TestDxfFileDialog::previewClearedWithAReason()
{
    QFETCH(bool, quick);
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    KUserSetting::instance()->setIsQuickReadFile(quick);
    QTemporaryDir dir;
    const QString good = dir.filePath("good.dxf"), bad = dir.filePath(name);
    QVERIFY(writeFile(good, dxf({QRectF(0, 0, 100, 50), QRectF(0, 50, 100, 0)})));
    QVERIFY(writeFile(bad, content));
    KDxfPreView pane;
    // A good file comes first so that a picture and a size text exist which the bad file has to
    // remove.
    pane.showPreview(good);
    QVERIFY(settle(pane));
    QCOMPARE(pane.infoText(), QStringLiteral("size:100.00mm * 50.00mm count:2 "));
    QVERIFY(!pane.image().isNull());

    // The picture and the size of the good file do not stay for the bad one.
    pane.showPreview(bad);
    QVERIFY(settle(pane));
    QCOMPARE(pane.currentFile(), bad);
    QVERIFY(pane.image().isNull());
    QCOMPARE(pane.infoText(), reason);

    // The next good file is shown again.
    pane.showPreview(good);
    QVERIFY(settle(pane));
    QCOMPARE(pane.infoText(), QStringLiteral("size:100.00mm * 50.00mm count:2 "));
    QVERIFY(!pane.image().isNull());
}

void TestDxfFileDialog::previewBoxOff()
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a.dxf"), b = dir.filePath("b.dxf");
    QVERIFY(writeFile(a, dxf({QRectF(0, 0, 10, 10)})));
    QVERIFY(writeFile(b, dxf({QRectF(0, 0, 30, 20)})));
    KDxfPreView pane;
    pane.showPreview(a);
    QVERIFY(settle(pane));
    pane.setPreviewEnabled(false);
    // Switching the box off also stores the choice in the user settings, not just in this pane.
    QVERIFY(!KUserSetting::instance()->isOpenFileShowPreView());
    QCOMPARE(pane.infoText(), QString());
    pane.showPreview(b);
    // The file is remembered while nothing is shown. That is how switching the box on again can
    // show b, 30 by 20, without another showPreview() call.
    QCOMPARE(pane.currentFile(), b);
    QCOMPARE(pane.infoText(), QString());
    pane.setPreviewEnabled(true);
    QVERIFY(settle(pane));
    QCOMPARE(pane.infoText(), QStringLiteral("size:30.00mm * 20.00mm count:1 "));
}

void TestDxfFileDialog::previewReadOffTheGuiThread_data()
{
    QTest::addColumn<bool>("quick");
    QTest::newRow("quick reader") << true;
    QTest::newRow("normal reader") << false;
}

void TestDxfFileDialog::previewReadOffTheGuiThread()
{
    QFETCH(bool, quick);
    KUserSetting::instance()->setIsQuickReadFile(quick);
    QTemporaryDir dir;
    const QString big = dir.filePath("big.dxf"), small = dir.filePath("small.dxf");
    QVERIFY(writeFile(big, manyLines(200000)));
    QVERIFY(writeFile(small, dxf({QRectF(0, 0, 30, 20)})));

    // How long the big file takes to read in full.
    QElapsedTimer timer;
    // The full reading time of this machine is the yardstick for the two time limits below, so
    // they hold on slow and fast machines alike.
    qint64 whole = 0;
    {
        // This pane has a scope of its own, so it is gone before the timing of the next one
        // begins.
        KDxfPreView pane;
        timer.start();
        pane.showPreview(big);
        QVERIFY(settle(pane));
        whole = timer.elapsed();
        QCOMPARE(pane.infoText(), QStringLiteral("size:999.50mm * 199.50mm count:200000 "));
    }

    // Offering the big file returns at once; the small one offered next is
    // the one shown, never the big one read before it.
    KDxfPreView pane;
    QSignalSpy ready(&pane, &KDxfPreView::previewReady);
    timer.restart();
    pane.showPreview(big);
    QVERIFY2(timer.elapsed() < whole / 4, qPrintable(QStringLiteral("%1 of %2 ms").arg(timer.elapsed()).arg(whole)));
    // Fails if showPreview() had read the file to its end before returning.
    QVERIFY(pane.busy());
    pane.showPreview(small);
    QVERIFY(settle(pane));
    QCOMPARE(pane.infoText(), QStringLiteral("size:30.00mm * 20.00mm count:1 "));
    // Two files were offered but a single signal came: the read of the big file, overtaken by the
    // small one, announces nothing.
    QCOMPARE(ready.count(), 1);
    // One more round of events gives a late result of the big file the chance to arrive and be
    // caught by the next check.
    QCoreApplication::processEvents();
    QCOMPARE(pane.infoText(), QStringLiteral("size:30.00mm * 20.00mm count:1 "));

    // Closing the dialog while a read runs cancels it instead of waiting it out.
    auto closing = std::make_unique<KDxfPreView>();
    closing->showPreview(big);
    timer.restart();
    // The destructor runs here with the read under way; a quarter of the full reading time is the
    // most it may take.
    closing.reset();
    QVERIFY2(timer.elapsed() < whole / 4, qPrintable(QStringLiteral("%1 of %2 ms").arg(timer.elapsed()).arg(whole)));
    // The quick reader's preload is static and would outlive this test, so it is let go here.
    KDocument::dropQuickPreload();
}

void TestDxfFileDialog::typedNames_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("expected"); // relative to the folder, "" for none
    QTest::newRow("typed existing") << "a.dxf" << "" << "a.dxf";
    // The blanks around the typed name are not part of it: " a.dxf " finds a.dxf.
    QTest::newRow("typed wins over selection") << " a.dxf " << "b.dxf" << "a.dxf";
    QTest::newRow("typed missing falls back to selection") << "zz.dxf" << "b.dxf" << "b.dxf";
    QTest::newRow("typed folder is no file") << "sub" << "" << "";
    QTest::newRow("nothing") << "" << "" << "";
    QTest::newRow("hostile path") << "../../../../nonexistent\n" << "" << "";
}

void TestDxfFileDialog::typedNames()
{
    QFETCH(QString, typed);
    QFETCH(QString, selected);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("a.dxf"), "x"));
    QVERIFY(writeFile(dir.filePath("b.dxf"), "x"));
    QVERIFY(QDir(dir.path()).mkdir("sub"));
    // filePath() of an empty name would give the folder itself, so no selection has to be passed
    // as an empty string.
    const QString sel = selected.isEmpty() ? QString() : dir.filePath(selected);
    const QString want = expected.isEmpty() ? QString() : QFileInfo(dir.filePath(expected)).absoluteFilePath();
    QCOMPARE(KDxfFileDialog::acceptedFile(dir.path(), typed, sel), want);
}

void TestDxfFileDialog::startDirectory()
{
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("a.dxf"), "x"));
    const QString root = QFileInfo(dir.path()).absoluteFilePath();
    QCOMPARE(KDxfFileDialog::startDirectory(dir.filePath("a.dxf")), root);
    QCOMPARE(KDxfFileDialog::startDirectory(dir.path()), root);
    // With no path to start from, the dialog opens in the parent of the current directory.
    QDir parent(QDir::currentPath());
    parent.cdUp();
    QCOMPARE(KDxfFileDialog::startDirectory(QString()), parent.absolutePath());
    // The filter text is split at its double semicolons.
    QCOMPARE(KDxfFileDialog::filterList("All files (*.vxc *.dxf);;Varnex files (*.vxc);;DXF files (*.dxf)").size(), 3);
}

void TestDxfFileDialog::dialogAcceptsTypedName()
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a.dxf");
    QVERIFY(writeFile(a, dxf({QRectF(0, 0, 10, 10)})));
    bool driven = false;
    QTimer timer;
    timer.setInterval(50);
    // Closes the dialog even if the name field is never found, so the test cannot hang.
    int attempts = 0;
    // getOpenFileName() does not return until the dialog is closed, so the test acts from a timer
    // that fires inside the dialog's own event loop. The timer has to be started before the call.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        for (QWindow *w : QGuiApplication::topLevelWindows()) {
            auto *window = qobject_cast<QQuickWindow *>(w);
            if (!window || !window->isVisible())
                continue;
            // Forty ticks of 50 ms give the dialog about two seconds; after that it is closed,
            // driven may still be false, and the test fails.
            if (++attempts > 40) {
                window->close();
                continue;
            }
            auto *edit = window->findChild<QQuickItem *>("fileNameEdit");
            if (!edit)
                continue;
            // Remembers that the name field was found, and with the expected window size of 1000
            // by 500.
            driven = window->width() == 1000 && window->height() == 500;
            edit->setProperty("text", "a.dxf");
            QMetaObject::invokeMethod(window, "accept");
        }
    });
    timer.start();
    const QString chosen = KDxfFileDialog::getOpenFileName(nullptr, "打开文件", a,
                                                           "All files (*.vxc *.dxf);;DXF files (*.dxf)");
    QVERIFY(driven);
    QCOMPARE(chosen, QFileInfo(a).absoluteFilePath());
}

void TestDxfFileDialog::folderLabelShowsTheFolder()
{
    // A folder whose name needs escapes in a URL: the path line shows it as
    // the operator reads it, follows the way up, and a typed name is found in
    // it.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("图纸 a#1")));
    const QString folder = QFileInfo(dir.filePath(QStringLiteral("图纸 a#1"))).absoluteFilePath();
    const QString a = folder + QStringLiteral("/a.dxf");
    QVERIFY(writeFile(a, dxf({QRectF(0, 0, 10, 10)})));
    QStringList shown;
    QTimer timer;
    timer.setInterval(50);
    int ticks = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        for (QWindow *w : QGuiApplication::topLevelWindows()) {
            auto *window = qobject_cast<QQuickWindow *>(w);
            if (!window || !window->isVisible())
                continue;
            auto *label = window->findChild<QQuickItem *>("folderLabel");
            auto *up = window->findChild<QQuickItem *>("upButton");
            auto *edit = window->findChild<QQuickItem *>("fileNameEdit");
            ++ticks;
            // With a control missing the dialog closes at once, and the short list of shown texts
            // then fails the comparison at the end.
            if (!label || !up || !edit || ticks > 40) {
                window->close();
                continue;
            }
            // The test acts on ticks 2, 4 and 6. The tick in between leaves the dialog 100 ms to
            // load a folder and update its label before the next text is read.
            if (ticks == 2) {
                shown << label->property("text").toString();
                QMetaObject::invokeMethod(up, "clicked");
            } else if (ticks == 4) {
                shown << label->property("text").toString();
                // The folder is set as a URL, in which the blank, the # and the Chinese characters
                // are escaped; the label must show them unescaped.
                window->setProperty("folder", QUrl::fromLocalFile(folder));
            } else if (ticks == 6) {
                shown << label->property("text").toString();
                edit->setProperty("text", "a.dxf");
                QMetaObject::invokeMethod(window, "accept");
            }
        }
    });
    timer.start();
    const QString chosen = KDxfFileDialog::getOpenFileName(nullptr, "打开文件", a,
                                                           "All files (*.vxc *.dxf);;DXF files (*.dxf)");
    QCOMPARE(shown, (QStringList{folder, QFileInfo(dir.path()).absoluteFilePath(), folder}));
    QCOMPARE(chosen, QFileInfo(a).absoluteFilePath());
}

void TestDxfFileDialog::localPaths_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QString>("path");
    // The UTF-8 bytes E5 9B BE decode to 图, %20 to a blank and %23 to #. An undecoded # would
    // otherwise start the fragment of the URL.
    QTest::newRow("escaped") << QUrl(QStringLiteral("file:///tmp/%E5%9B%BE%20a%231")) << QStringLiteral("/tmp/图 a#1");
    QTest::newRow("plain") << QUrl::fromLocalFile("/tmp") << QStringLiteral("/tmp");
    QTest::newRow("empty") << QUrl() << QString();
    QTest::newRow("not a local file") << QUrl(QStringLiteral("http://example.invalid/x")) << QString();
    QTest::newRow("resource") << QUrl(QStringLiteral("qrc:/src/resource")) << QString();
}

void TestDxfFileDialog::localPaths()
{
    QFETCH(QUrl, url);
    QFETCH(QString, path);
    QCOMPARE(KDxfFileDialog::localPath(url), path);
}

QTEST_MAIN(TestDxfFileDialog)
#include "test_dxffiledialog.moc"
