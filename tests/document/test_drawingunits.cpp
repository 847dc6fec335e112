// Drawings that declare their unit in the header ($INSUNITS) come in
// millimetres on both import paths (the normal and the quick reader); files
// without a unit, unitless ones and unknown codes are taken as they stand.

#include "dxftestsupport.h"

#include "document/kdocument.h"
#include "document/kdrawingunits.h"
#include "document/kdwginterface.h"

#include "settings/kdeviceconfig.h"
#include "settings/kusersetting.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace DxfTest;
using Pairs = QList<QPair<int, QString>>;

namespace {

// A closed rectangle w x h with its lower left corner at (x, y), in a file
// whose header declares the unit code (none when code is null).
QByteArray rectangleDrawing(const QVariant &code, double x, double y, double w, double h)
{
    Pairs p{{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1015"}};
    if (code.isValid())
        p += {{9, "$INSUNITS"}, {70, QString::number(code.toInt())}};
    p += {{0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}, {0, "LWPOLYLINE"}, {8, "0"}, {90, "4"}, {70, "1"}};
    const double xs[] = {x, x + w, x + w, x};
    const double ys[] = {y, y, y + h, y + h};
    for (int i = 0; i < 4; ++i)
        p += {{10, QString::number(xs[i], 'g', 17)}, {20, QString::number(ys[i], 'g', 17)}};
    p += {{0, "ENDSEC"}, {0, "EOF"}};
    return groups(p);
}

QRectF boxOf(const KEntityList &entities)
{
    QRectF box;
    for (const KEntityHandle &e : entities)
        box = box.isNull() ? e->extentsRect() : box.united(e->extentsRect());
    return box;
}

bool close(double a, double b)
{
    return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(b));
}

} // namespace

class TestDrawingUnits : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void bothPaths_data();
    void bothPaths();
    void beyondTheCoordinateRange_data();
    void beyondTheCoordinateRange();
    void recordsWithoutEntityAreNotCountedOutside();
    void preloadKeepsTheUnit();
    void note_data();
    void note();
};

void TestDrawingUnits::init()
{
    KDocument::dropQuickPreload();
    KDeviceConfig *device = KDeviceConfig::instance();
    device->setCutRangeLeft(0);
    device->setCutRangeRight(3000);
    device->setCutRangeTop(0);
    device->setCutRangeBottom(1500);
    KUserSetting::instance()->setCurrentXAxisIndex(0);
    KUserSetting::instance()->setCurrentPlatformIndex(0);
}

void TestDrawingUnits::bothPaths_data()
{
    QTest::addColumn<QVariant>("code");
    QTest::addColumn<double>("width");      // in the file's unit; the height is 0.4 of it
    QTest::addColumn<double>("millimetres"); // per unit

    QTest::newRow("no unit declared") << QVariant() << 10.0 << 1.0;
    QTest::newRow("0 unitless") << QVariant(0) << 10.0 << 1.0;
    QTest::newRow("1 inches") << QVariant(1) << 10.0 << 25.4;
    QTest::newRow("2 feet") << QVariant(2) << 10.0 << 304.8;
    QTest::newRow("3 miles") << QVariant(3) << 0.5 << 1609344.0;
    QTest::newRow("4 millimetres") << QVariant(4) << 10.0 << 1.0;
    QTest::newRow("5 centimetres") << QVariant(5) << 10.0 << 10.0;
    QTest::newRow("6 metres") << QVariant(6) << 10.0 << 1000.0;
    QTest::newRow("7 kilometres") << QVariant(7) << 10.0 << 1e6;
    QTest::newRow("8 microinches") << QVariant(8) << 1e5 << 2.54e-5;
    QTest::newRow("9 mils") << QVariant(9) << 1000.0 << 0.0254;
    QTest::newRow("10 yards") << QVariant(10) << 10.0 << 914.4;
    QTest::newRow("11 angstroms") << QVariant(11) << 1e8 << 1e-7;
    QTest::newRow("12 nanometres") << QVariant(12) << 1e7 << 1e-6;
    QTest::newRow("13 microns") << QVariant(13) << 1e4 << 1e-3;
    QTest::newRow("14 decimetres") << QVariant(14) << 10.0 << 100.0;
    QTest::newRow("15 decametres") << QVariant(15) << 10.0 << 1e4;
    QTest::newRow("16 hectometres") << QVariant(16) << 10.0 << 1e5;
    QTest::newRow("17 gigametres") << QVariant(17) << 0.5 << 1e12;
    QTest::newRow("18 astronomical units") << QVariant(18) << 0.001 << 1.495978707e14;
    QTest::newRow("19 light years") << QVariant(19) << 5e-8 << 9.4607304725808e18;
    QTest::newRow("20 parsecs") << QVariant(20) << 1e-8 << 3.0856775814913673e19;
    QTest::newRow("21 US survey feet") << QVariant(21) << 10.0 << 304.8006096012192;
    QTest::newRow("22 US survey inches") << QVariant(22) << 10.0 << 25.4000508001016;
    QTest::newRow("23 US survey yards") << QVariant(23) << 10.0 << 914.4018288036576;
    QTest::newRow("24 US survey miles") << QVariant(24) << 0.5 << 1609347.2186944373;
    QTest::newRow("unknown code 25") << QVariant(25) << 10.0 << 1.0;
    QTest::newRow("negative code") << QVariant(-1) << 10.0 << 1.0;
    QTest::newRow("huge code") << QVariant(2147483647) << 10.0 << 1.0;
}

// One file per unit code, opened by the normal and by the quick reader and
// measured: both give the rectangle in millimetres.
void TestDrawingUnits::bothPaths()
{
    QFETCH(QVariant, code);
    QFETCH(double, width);
    QFETCH(double, millimetres);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("units.dxf"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The corner sits one tenth of the width from the origin.
        file.write(rectangleDrawing(code, width / 10.0, width / 10.0, width, width * 0.4));
    }
    const double w = width * millimetres, h = width * 0.4 * millimetres;

    KDocument normal;
    QVERIFY(normal.open(path, true, false));
    QCOMPARE(normal.entities().size(), 1);
    const QRectF a = boxOf(normal.entities());
    QVERIFY2(close(a.width(), w) && close(a.height(), h),
             qPrintable(QStringLiteral("normal: %1 x %2, expected %3 x %4").arg(a.width()).arg(a.height()).arg(w).arg(h)));
    // Scaled about the drawing's own origin.
    QVERIFY(close(a.left(), w / 10.0) && close(a.top(), w / 10.0));

    KDocument quick;
    QVERIFY(quick.openDxfQuick(path, true));
    QCOMPARE(quick.entities().size(), 1);
    const QRectF b = boxOf(quick.entities());
    QVERIFY2(close(b.width(), w) && close(b.height(), h),
             qPrintable(QStringLiteral("quick: %1 x %2, expected %3 x %4").arg(b.width()).arg(b.height()).arg(w).arg(h)));
    // Still centred on the cutting range.
    QVERIFY(std::abs(b.center().x() - 1500.0) < 1e-6 * std::max(1.0, w));
    QVERIFY(std::abs(b.center().y() - 750.0) < 1e-6 * std::max(1.0, h));

    const int declared = code.isValid() ? code.toInt() : 0;
    QCOMPARE(normal.drawingUnits, declared);
    QCOMPARE(quick.drawingUnits, declared);
}

void TestDrawingUnits::beyondTheCoordinateRange_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<double>("width");
    QTest::newRow("10 gigametres") << 17 << 10.0;
    QTest::newRow("1 astronomical unit") << 18 << 1.0;
    QTest::newRow("1 light year") << 19 << 1.0;
    QTest::newRow("a million parsecs") << 20 << 1e6;
}

// A drawing that cannot be held in millimetres leaves its entities out on
// both paths and says so; it is never taken unscaled.
void TestDrawingUnits::beyondTheCoordinateRange()
{
    QFETCH(int, code);
    QFETCH(double, width);
    const QByteArray content = rectangleDrawing(code, 0, 0, width, width);
    const Imported normal = importContent(content);
    QVERIFY(normal.ok);
    QVERIFY(normal.entities.isEmpty());
    QVERIFY(normal.warnings.join('\n').contains(QStringLiteral("超出坐标范围")));

    dx_ifaceData store;
    KDwgInteface reader;
    QVERIFY(reader.readContent(content, &store));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("超出坐标范围")));
    QVERIFY(reader.toEntities(QPointF(1500, 750)).isEmpty());
}

namespace {
QStringList g_warnings;
void collectWarnings(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtWarningMsg)
        g_warnings.append(text);
}
} // namespace

// A record that gives no entity (a reference to a block never defined) is
// no entity out of range: the quick reader warns of none in a scaled drawing.
void TestDrawingUnits::recordsWithoutEntityAreNotCountedOutside()
{
    QByteArray content = rectangleDrawing(1, 0, 0, 10, 4);
    const QByteArray reference = groups({{0, "INSERT"}, {8, "0"}, {2, "NOWHERE"}, {10, "1"}, {20, "1"}});
    content.insert(content.lastIndexOf("0\nENDSEC"), reference);
    dx_ifaceData store;
    KDwgInteface reader;
    QVERIFY(reader.readContent(content, &store));
    g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    const KEntityList entities = reader.toEntities(QPointF(1500, 750));
    qInstallMessageHandler(previous);
    QVERIFY2(g_warnings.filter(QStringLiteral("超出坐标范围")).isEmpty(), qPrintable(g_warnings.join('\n')));
    QVERIFY(close(boxOf(entities).width(), 254.0));
}

// A preview read in inches and the open that takes its preload agree.
void TestDrawingUnits::preloadKeepsTheUnit()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("inches.dxf"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(rectangleDrawing(1, 0, 0, 10, 4));
    }
    KDocument preview;
    preview.previewDxfQuick(path, true);
    QCOMPARE(preview.drawingUnits, 1);
    KDocument opened;
    QVERIFY(opened.openDxfQuick(path, true));
    QCOMPARE(opened.drawingUnits, 1);
    QVERIFY(close(boxOf(opened.entities()).width(), 254.0));
}

void TestDrawingUnits::note_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("expected");
    QTest::newRow("inches") << 1 << QStringLiteral("图纸单位为英寸，已按 25.4 倍换算为毫米");
    QTest::newRow("metres") << 6 << QStringLiteral("图纸单位为米，已按 1000 倍换算为毫米");
    QTest::newRow("microns") << 13 << QStringLiteral("图纸单位为微米，已按 0.001 倍换算为毫米");
    QTest::newRow("millimetres") << 4 << QString();
    QTest::newRow("unitless") << 0 << QString();
    QTest::newRow("unknown") << 77 << QString();
}

void TestDrawingUnits::note()
{
    QFETCH(int, code);
    QFETCH(QString, expected);
    QCOMPARE(KDrawingUnits::scaleNote(code), expected);
}

QTEST_MAIN(TestDrawingUnits)
#include "test_drawingunits.moc"
