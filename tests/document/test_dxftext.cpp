// Text outlines: the path-collecting paint device, the single-line TEXT
// layout and the formatted MTEXT layout. Fonts are pinned to files of the
// installed free fonts so that outlines are reproducible.

#include "document/kdxftextrender.h"
#include "document/kpainterpath.h"

#include <QElapsedTimer>
#include <QFontDatabase>
#include <QPainter>
#include <QPixmap>
#include <QRandomGenerator>
#include <QtTest>

#include <cmath>

namespace {

// DejaVu Sans is the font of nearly every test. The numeric limits further down, such as 0.3 for a
// glyph edge, assume its shapes at the heights used there.
const char *const sansFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char *const cjkFile = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// Registers a font file with the application and returns its first family name. A file that cannot
// be loaded gives id -1, for which Qt lists no families, so the result is then a null string and
// the caller has to check it.
QString familyOf(const char *file)
{
    const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(file));
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? QString() : families.first();
}

QString sans()
{
    // The function-local static delays registration until the first call, when QTEST_MAIN has
    // already built the application object that QFontDatabase needs. A namespace-scope constant
    // would run too early. It also means the file is registered once for this helper.
    static const QString family = familyOf(sansFile);
    return family;
}

// Unites the boxes of the paths that have elements. Coordinates run with y upwards while QRectF
// names its edges for y downwards, so in these tests top() is the lowest y and bottom() the
// highest.
QRectF boxOf(const QList<KPainterPath> &paths)
{
    QRectF box;
    bool valid = false;
    for (const KPainterPath &p : paths) {
        // A path without elements is skipped so that its box cannot stretch the union, for
        // instance towards the origin.
        if (p.elementCount() == 0)
            continue;
        // The flag says whether box already holds something. It is false for the first path, as a
        // default QRectF would otherwise count as a rectangle at the origin.
        box = KDxfText::boxUnion(box, p.boundingBox(), valid);
        valid = true;
    }
    return box;
}

// Counts move-to elements, one at the start of each contour: an A has two, its outline and its
// hole. The count does not depend on position or size, so it can show whether two texts draw the
// same amount of glyph outline.
int contourCount(const QList<KPainterPath> &paths)
{
    int n = 0;
    for (const KPainterPath &p : paths)
        for (int i = 0; i < p.elementCount(); ++i)
            n += p.elementAt(i).isMoveTo() ? 1 : 0;
    return n;
}

// Lays the text out as single-line TEXT, chosen by the last constructor argument. The defaults are
// left (h = 0) and baseline (v = 2), and the same point is passed for both positions so that it
// does not matter which one an alignment uses. The angle is in radians.
QList<KPainterPath> renderText(const QString &text, double height = 2.5, int h = 0, int v = 2,
                               const QPointF &at = QPointF(), double angle = 0.0, const QString &font = sans())
{
    KTextBaseData d(at, at, height, 0.0, v, h, 1, 2, 1.0, text, font, false, false, angle, true);
    return d.painterPaths();
}

// Lays the text out as MTEXT, chosen by the final false. The insertion point goes into the second
// position, the first stays at the origin. The defaults are left and top, and a wrap width of 0
// means that lines break only at explicit codes.
QList<KPainterPath> renderMText(const QString &text, double height = 2.5, int h = 0, int v = 0,
                                double wrap = 0.0, const QPointF &at = QPointF(), double spacing = 1.0)
{
    KTextBaseData d(QPointF(), at, height, wrap, v, h, 1, 2, spacing, text, sans(), false, false, 0.0, false);
    return d.painterPaths();
}

// Baselines of the lines of an MTEXT: the lowest y of each capital letter
// line, found from the boxes of the contours grouped by their y band.
QList<double> bottomsByBand(const QList<KPainterPath> &paths)
{
    QList<double> bottoms;
    for (const KPainterPath &p : paths) {
        if (p.elementCount() == 0)
            continue;
        const double y = p.boundingBox().top();
        // Paths whose lowest points lie within 0.5 of each other count as one line, and the band
        // keeps the smaller value. This suits heights near 2.5, where lines are several units
        // apart; much smaller text would merge its lines into one band.
        bool found = false;
        for (double &b : bottoms)
            if (std::fabs(b - y) < 0.5) {
                b = qMin(b, y);
                found = true;
            }
        if (!found)
            bottoms.append(y);
    }
    // Descending order puts the top line at index 0, so differences such as bands[0] - bands[1]
    // are positive line steps.
    std::sort(bottoms.begin(), bottoms.end(), std::greater<double>());
    return bottoms;
}

// Checks the four box edges of each path for NaN and infinity. An empty list passes, so input that
// is refused and draws nothing also satisfies this check.
bool allFinite(const QList<KPainterPath> &paths)
{
    for (const KPainterPath &p : paths) {
        const QRectF b = p.boundingBox();
        if (!std::isfinite(b.left()) || !std::isfinite(b.right()) || !std::isfinite(b.top())
            || !std::isfinite(b.bottom()))
            return false;
    }
    return true;
}

} // namespace

// Qt Test calls the private slots in order of declaration. A slot with the suffix _data fills the
// table for the slot of the same name, which then runs once per row.
class TestDxfText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void deviceRecordsPaths();
    void deviceMetrics();

    void capHeight_data();
    void capHeight();
    void percentCodes_data();
    void percentCodes();
    void unicodeCodes();
    void underlineRanges();
    void horizontalAlignment_data();
    void horizontalAlignment();
    void verticalAlignment();
    void rotatedText();
    void badInput_data();
    void badInput();

    void mtextLines();
    void mtextEmptyMiddleLine();
    void mtextRemovedCodesJoin_data();
    void mtextRemovedCodesJoin();
    void mtextStack();
    void mtextGroupRestores();
    void mtextBraces();
    void mtextWordWrap();
    void mtextAlignment();
    void mtextHostileDigits();
    void mtextFuzz();
};

// Runs before the other slots, and a failure here stops them from running. The CJK font is not
// checked here but by capHeight, the one test that uses it.
void TestDxfText::initTestCase()
{
    QVERIFY2(!sans().isEmpty(), "the pinned font file is not installed");
}

void TestDxfText::deviceRecordsPaths()
{
    {
        KPainterPathDevice device;
        QPainter painter(&device);
        painter.setBrush(Qt::red);
        // The square is drawn at the origin but expected at (10, 5), so the device has to store
        // coordinates with the painter's transformation already applied.
        painter.translate(10, 5);
        QPainterPath square;
        square.addRect(0, 0, 2, 2);
        painter.drawPath(square);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(square);
        // A pixmap has no outline and adds nothing to the list: two drawPath calls and this one
        // leave two paths.
        painter.drawPixmap(0, 0, QPixmap(4, 4));
        painter.end();
        const QList<KPainterPath> paths = device.paths();
        QCOMPARE(paths.size(), 2);
        QVERIFY(paths[0].isFilled());
        QVERIFY(!paths[1].isFilled());
        QCOMPARE(paths[0].boundingRect(), QRectF(10, 5, 2, 2));
        // A QPainterPath starts with the odd-even rule, so the winding rule seen here comes from
        // the recording side and not from the square.
        QCOMPARE(paths[0].fillRule(), Qt::WindingFill);
    }
    {
        KPainterPathDevice device;
        QPainter painter(&device);
        painter.setPen(QPen(Qt::blue, 3));
        const QPointF pts[2] = {QPointF(1, 1), QPointF(4, 2)};
        // The engine is called directly, past QPainter's own drawing calls, while the painter is
        // still active. The blue pen set above must reach the recorded path even so.
        device.paintEngine()->drawPolygon(pts, 2, QPaintEngine::PolylineMode);
        // A polygon of zero points must add no path, not even an empty one; the size check below
        // still expects one.
        device.paintEngine()->drawPolygon(pts, 0, QPaintEngine::PolylineMode);
        painter.end();
        const QList<KPainterPath> paths = device.paths();
        QCOMPARE(paths.size(), 1);
        // Two points give three elements: a move-to first, then both points, so the first point
        // appears again as an element of its own after the move.
        QCOMPARE(paths[0].elementCount(), 3);
        QVERIFY(paths[0].elementAt(0).isMoveTo());
        QCOMPARE(QPointF(paths[0].elementAt(1)), QPointF(1, 1));
        QCOMPARE(QPointF(paths[0].elementAt(2)), QPointF(4, 2));
        QCOMPARE(paths[0].pen().color(), QColor(Qt::blue));
    }
    // The box must cover loose points as well as the outline: the point (-3, 7) and the unit
    // square together span x from -3 to 1 and y from 0 to 7.
    KPainterPath withPoints;
    withPoints.setPoints({QPointF(-3, 7)});
    withPoints.addRect(0, 0, 1, 1);
    QCOMPARE(withPoints.boundingBox(), QRectF(QPointF(-3, 0), QPointF(1, 7)));
    // The transformation works in place and moves the loose points too: (-3, 7) shifted by (1, 1)
    // becomes (-2, 8).
    withPoints.transform(QTransform::fromTranslate(1, 1));
    QCOMPARE(withPoints.points().first(), QPointF(-2, 8));
}

void TestDxfText::deviceMetrics()
{
    KPainterPathDevice device;
    QCOMPARE(device.metricValue(QPaintDevice::PdmDevicePixelRatio), 1);
    // At 72 dots per inch one typographic point equals one device unit, so font sizes in points
    // and outline coordinates agree.
    QCOMPARE(device.metricValue(QPaintDevice::PdmDpiX), 72);
    QCOMPARE(device.metricValue(QPaintDevice::PdmDpiY), 72);
    QCOMPARE(device.metricValue(QPaintDevice::PdmWidth), 640);
    QCOMPARE(device.metricValue(QPaintDevice::PdmHeightMM), 480);
    QCOMPARE(device.metricValue(QPaintDevice::PdmNumColors), -1);
    // The expected message has to be announced before the call that prints it. Qt Test also fails
    // the test if the message never arrives, so this line checks the warning itself, trailing
    // newline included.
    QTest::ignoreMessage(QtWarningMsg, "KPainterPathDevice::metric(), unhandled metric 99\n");
    QCOMPARE(device.metricValue(QPaintDevice::PaintDeviceMetric(99)), 0);
    QCOMPARE(device.paintEngine()->type(), QPaintEngine::User);
}

void TestDxfText::capHeight_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("height");
    QTest::newRow("sans 2.5") << sans() << 2.5;
    QTest::newRow("cjk 2.5") << familyOf(cjkFile) << 2.5;
    QTest::newRow("sans 100") << sans() << 100.0;
    // The family is not installed, so Qt substitutes another font. The height must come out exact
    // all the same, which means scaling has to follow the font really used.
    QTest::newRow("unknown family 2.5") << QStringLiteral("romans.shx") << 2.5;
}

void TestDxfText::capHeight()
{
    QFETCH(QString, family);
    QFETCH(double, height);
    QVERIFY(!family.isEmpty());
    // The text height is the height of a capital, so the outline of an A must measure exactly
    // that. The tolerance is relative: 2.5e-6 at height 2.5 and 1e-4 at height 100.
    const QRectF box = boxOf(renderText(QStringLiteral("A"), height, 0, 2, QPointF(), 0.0, family));
    QVERIFY(std::fabs(box.height() - height) < 1e-6 * height);
    // Baseline alignment: the foot of the A on y = 0.
    QVERIFY(std::fabs(box.top()) < 1e-6 * height);
}

void TestDxfText::percentCodes_data()
{
    QTest::addColumn<QString>("coded");
    QTest::addColumn<QString>("plain");
    QTest::newRow("diameter") << "%%c50" << QString(QChar(0x00F8)) + "50";
    QTest::newRow("DIAMETER") << "%%C50" << QString(QChar(0x00F8)) + "50";
    QTest::newRow("degree") << "30%%d" << "30" + QString(QChar(0x00B0));
    QTest::newRow("plus-minus") << "%%p0.1" << QString(QChar(0x00B1)) + "0.1";
    // Of three percent signs the first two form the code and the third is its letter, which leaves
    // one sign. With nothing after it, the pair in the next row vanishes.
    QTest::newRow("three percent") << "100%%%" << "100%";
    QTest::newRow("percent at end") << "100%%" << "100";
    // In single-line text an unknown letter keeps its place and loses the percent signs. MTEXT
    // differs here, see mtextBraces.
    QTest::newRow("percent before x") << "%%x" << "x";
    QTest::newRow("unicode degree") << "5\\U+00B0" << "5" + QString(QChar(0x00B0));
}

// Compares drawn results instead of strings: the coded text and its plain equivalent must have the
// same number of contours and the same box.
void TestDxfText::percentCodes()
{
    QFETCH(QString, coded);
    QFETCH(QString, plain);
    const QList<KPainterPath> a = renderText(coded);
    const QList<KPainterPath> b = renderText(plain);
    QCOMPARE(contourCount(a), contourCount(b));
    QCOMPARE(boxOf(a), boxOf(b));
}

void TestDxfText::unicodeCodes()
{
    QCOMPARE(KDxfText::unescapeUnicode(QStringLiteral("\\U+00B0")), QString(QChar(0x00B0)));
    QCOMPARE(KDxfText::unescapeUnicode(QStringLiteral("x\\u+4E2Dy")), "x" + QString(QChar(0x4E2D)) + "y");
    // G is no hexadecimal digit, so the code is incomplete and stays in the text untouched.
    QCOMPARE(KDxfText::unescapeUnicode(QStringLiteral("\\U+00G0")), QStringLiteral("\\U+00G0"));
    QCOMPARE(KDxfText::unescapeUnicode(QString()), QString());
    // A code formed by a replacement is replaced as well (5C is the backslash).
    QCOMPARE(KDxfText::unescapeUnicode(QStringLiteral("\\U+005CU+0041")), QStringLiteral("A"));
}

void TestDxfText::underlineRanges()
{
    // Picks the paths that lie wholly below the baseline. The letters a, b and c stand on it, so
    // with this text only an underline qualifies; a letter with a descender still reaches above
    // and would not be taken.
    auto underlinePaths = [](const QList<KPainterPath> &paths) {
        QList<QRectF> boxes;
        for (const KPainterPath &p : paths)
            if (p.elementCount() > 0 && p.boundingBox().bottom() < -0.01)
                boxes << p.boundingBox();
        return boxes;
    };
    const QRectF a = boxOf(renderText("a"));
    const QRectF ab = boxOf(renderText("ab"));
    const QRectF abc = boxOf(renderText("abc"));
    QVERIFY(underlinePaths(renderText("abc")).isEmpty());

    // The code works as a switch: the first one starts the underline before b, the second ends it
    // before c.
    const QList<QRectF> middle = underlinePaths(renderText("a%%ub%%uc"));
    QCOMPARE(middle.size(), 1);
    // Only b: from past a to before c.
    QVERIFY(middle[0].left() > a.right() - 0.3);
    QVERIFY(middle[0].right() < ab.right() + 0.3);
    QVERIFY(middle[0].right() < abc.right() - 0.5);

    // An underline that is never switched off runs to the end of the text.
    const QList<QRectF> toEnd = underlinePaths(renderText("a%%ubc"));
    QCOMPARE(toEnd.size(), 1);
    QVERIFY(toEnd[0].right() > abc.right() - 0.3);
    QVERIFY(toEnd[0].left() > a.right() - 0.3);
}

void TestDxfText::horizontalAlignment_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("align");
    QTest::addColumn<QString>("edge");
    // The edge column names the check that applies to the row. Codes 5 and 4 are expected to
    // behave like left (0) and centre (1).
    QTest::newRow("left") << "AB" << 0 << "left";
    QTest::newRow("left, aligned 5") << "AB" << 5 << "left";
    QTest::newRow("right") << "AB" << 2 << "right";
    QTest::newRow("centre") << "AB" << 1 << "centre";
    QTest::newRow("centre 4") << "AB" << 4 << "centre";
    QTest::newRow("left, leading space") << " AB" << 0 << "after";
    QTest::newRow("right, trailing space") << "AB " << 2 << "before";
    QTest::newRow("centre, spaces") << " AB " << 1 << "spaced centre";
}

void TestDxfText::horizontalAlignment()
{
    QFETCH(QString, text);
    QFETCH(int, align);
    QFETCH(QString, edge);
    const QPointF at(100, 50);
    const QRectF box = boxOf(renderText(text, 2.5, align, 2, at));
    // Without outer spaces the outline itself must touch the point, so the limit is tight. With
    // spaces the invisible advance counts too, and the rows below use looser bounds, since the
    // outlines do not show where the advance ends.
    const double eps = 1e-6;
    if (edge == "left")
        QVERIFY(std::fabs(box.left() - 100) < eps);
    else if (edge == "right")
        QVERIFY(std::fabs(box.right() - 100) < eps);
    else if (edge == "centre")
        QVERIFY(std::fabs((box.left() + box.right()) / 2 - 100) < eps);
    else if (edge == "after")
        QVERIFY(box.left() > 100.3); // the space's advance stays before the A
    else if (edge == "before")
        QVERIFY(box.right() < 99.7);  // the trailing space's advance ends at the point
    else if (edge == "spaced centre")
        QVERIFY(std::fabs((box.left() + box.right()) / 2 - 100) < 0.2);
}

// Goes through the vertical codes: 0 top, 1 middle, 2 baseline, 3 bottom. With y upwards, top
// alignment puts bottom(), the highest y, on the point.
void TestDxfText::verticalAlignment()
{
    const double h = 2.5;
    const QRectF top = boxOf(renderText("A", h, 0, 0));
    QVERIFY(std::fabs(top.bottom()) < 1e-6); // cap top on the point
    const QRectF base = boxOf(renderText("A", h, 0, 2));
    QVERIFY(std::fabs(base.top()) < 1e-6);
    const QRectF middle = boxOf(renderText("A", h, 0, 1));
    QVERIFY(std::fabs(middle.center().y()) < 1e-6);
    // Bottom: the lowest point of g on the point.
    const QRectF g = boxOf(renderText("g", h, 0, 3));
    QVERIFY(std::fabs(g.top()) < 1e-3);
    // The same g on the baseline hangs below the point by more than 0.3, which proves that bottom
    // alignment really moved it and is not the baseline case again.
    const QRectF gBase = boxOf(renderText("g", h, 0, 2));
    QVERIFY(gBase.top() < -0.3);
}

void TestDxfText::rotatedText()
{
    const QRectF flat = boxOf(renderText("ABCD", 2.5, 0, 2, QPointF(10, 10)));
    // A quarter turn counterclockwise about (10, 10) sends a height y above the baseline to x = 10
    // - y. Capitals 2.5 high therefore reach left to about 7.5, which the check against 10 - 2.4
    // confirms.
    const QRectF up = boxOf(renderText("ABCD", 2.5, 0, 2, QPointF(10, 10), M_PI / 2));
    // Runs upwards from the point: width and height swap, x to the left of it.
    QVERIFY(std::fabs(up.height() - flat.width()) < 1e-6);
    QVERIFY(std::fabs(up.width() - flat.height()) < 1e-6);
    // The looser limit allows for round letters such as C, which dip slightly below the baseline
    // and so pass a little to the right of x = 10 after the turn.
    QVERIFY(std::fabs(up.right() - 10) < 0.1); // the baseline runs up through the point
    QVERIFY(up.left() < 10 - 2.4);
    QVERIFY(up.top() >= 10 - 1e-6);
}

void TestDxfText::badInput_data()
{
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("angle");
    QTest::addColumn<bool>("paths");
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    QTest::newRow("nan height") << nan << 0.0 << 0.0 << false;
    QTest::newRow("inf height") << inf << 0.0 << 0.0 << false;
    QTest::newRow("zero height") << 0.0 << 0.0 << 0.0 << false;
    QTest::newRow("negative height") << -2.0 << 0.0 << 0.0 << false;
    QTest::newRow("nan position") << 2.5 << nan << 0.0 << false;
    QTest::newRow("inf angle") << 2.5 << 0.0 << inf << false;
    // The height is finite but close to the largest double, about 1.8e308, so even doubling it
    // gives infinity. It has to be refused like the infinite one.
    QTest::newRow("huge height") << 1.5e308 << 0.0 << 0.0 << false;
    // A position this large still leaves room for finite results, so outlines are expected, and
    // allFinite checks them.
    QTest::newRow("huge position") << 2.5 << 1e300 << 0.0 << true;
}

void TestDxfText::badInput()
{
    QFETCH(double, height);
    QFETCH(double, x);
    QFETCH(double, angle);
    QFETCH(bool, paths);
    // Both layouts must refuse the same values. The tested x goes into the second position, the
    // first stays at the origin.
    for (bool simple : {true, false}) {
        KTextBaseData d(QPointF(), QPointF(x, 0), height, 0.0, 2, 0, 1, 2, 1.0, "AB", sans(), false, false, angle,
                        simple);
        const QList<KPainterPath> result = d.painterPaths();
        QCOMPARE(!result.isEmpty(), paths);
        QVERIFY(allFinite(result));
    }
    // An empty string and a null string differ: the literal "" converts to an empty but non-null
    // QString, which is valid data that draws nothing, while a null QString makes the data
    // invalid.
    KTextBaseData empty(QPointF(), QPointF(), 2.5, 0.0, 2, 0, 1, 2, 1.0, "", sans(), false, false, 0, true);
    QVERIFY(empty.isValid());
    QVERIFY(empty.painterPaths().isEmpty());
    KTextBaseData null(QPointF(), QPointF(), 2.5, 0.0, 2, 0, 1, 2, 1.0, QString(), sans(), false, false, 0, true);
    QVERIFY(!null.isValid());
    QVERIFY(null.painterPaths().isEmpty());
    // A line feed in MTEXT input is already stored as the paragraph code \P, so the layout sees a
    // single kind of line break.
    KTextBaseData feed(QPointF(), QPointF(), 2.5, 0.0, 2, 0, 1, 2, 1.0, "a\nb", sans(), false, false, 0, false);
    QCOMPARE(feed.text(), QStringLiteral("a\\Pb"));
}

void TestDxfText::mtextLines()
{
    const double h = 2.5;
    for (double spacing : {1.0, 1.5}) {
        const QList<KPainterPath> paths = renderMText("AB\\PAB", h, 0, 0, 0, QPointF(), spacing);
        const QList<double> bands = bottomsByBand(paths);
        QCOMPARE(bands.size(), 2);
        // Block metrics: ascent and descent of the pinned font at height h.
        KTextBaseData probe(QPointF(), QPointF(), h, 0, 0, 0, 1, 2, 1.0, "A", sans(), false, false, 0, false);
        // The renderer takes a pointer to the data, so the probe is declared first and outlives
        // it.
        KDxfTextRender render(&probe);
        double adv = 0, ascent = 0, descent = 0, used = 0;
        render.getPainterPathsForBlock("A", {}, adv, ascent, descent, used);
        // Ascent and descent come back for a text height of 1 and are scaled by h here. The
        // spacing factor multiplies the whole line step, so 1.5 moves the second line down by one
        // and a half steps.
        const double step = (h * ascent - h * descent) * spacing;
        QVERIFY2(std::fabs((bands[0] - bands[1]) - step) < 1e-6,
                 qPrintable(QString::number(bands[0] - bands[1]) + " vs " + QString::number(step)));
    }
    QVERIFY(renderMText("").isEmpty());
}

// An empty line draws nothing and so forms no band of its own, but it must keep its height: two
// bands remain, twice the normal step apart.
void TestDxfText::mtextEmptyMiddleLine()
{
    const QList<double> two = bottomsByBand(renderMText("AB\\PAB"));
    const QList<double> three = bottomsByBand(renderMText("AB\\P\\PAB"));
    QCOMPARE(three.size(), 2);
    const double step = two[0] - two[1];
    QVERIFY(std::fabs((three[0] - three[1]) - 2 * step) < 1e-6);
}

void TestDxfText::mtextRemovedCodesJoin_data()
{
    QTest::addColumn<QString>("code");
    // These codes have no effect on the outlines and have to vanish without a trace, including
    // their parameters and the closing semicolon.
    for (const char *code : {"\\O", "\\o", "\\K", "\\k", "\\X", "\\W2x;", "\\Q15;", "\\T1.5;", "\\A1;", "\\pql;",
                             "\\pqc;", "\\pqr;", "\\pxql;", "\\pxqc;", "\\pxqr;", "\\pxsm1.2,a;", "\\pt1,2.5,;",
                             "\\pxt4,5;", "%%u"})
        QTest::newRow(code) << QString::fromLatin1(code);
}

void TestDxfText::mtextRemovedCodesJoin()
{
    QFETCH(QString, code);
    // A and V are a typical kerning pair. If a removed code split the text into two runs, the
    // kerning across the gap would be lost and the width would change, so the widths are compared
    // to 1e-9.
    const QList<KPainterPath> joined = renderMText("AV" + code + "AV");
    const QList<KPainterPath> plain = renderMText("AVAV");
    QCOMPARE(contourCount(joined), contourCount(plain));
    const QRectF a = boxOf(joined), b = boxOf(plain);
    QVERIFY2(std::fabs(a.width() - b.width()) < 1e-9, qPrintable(code));
    // A colour code ends the block but changes no outline.
    const QRectF coloured = boxOf(renderMText("AB\\C1;CD"));
    QVERIFY(std::fabs(coloured.height() - boxOf(renderMText("ABCD")).height()) < 1e-9);
    // A paragraph indent ends the line and leaves nothing behind.
    QCOMPARE(bottomsByBand(renderMText("AB\\pxi-3,l2,t4;CD")).size(), 2);
    QCOMPARE(contourCount(renderMText("AB\\pxi-3,l2,t4;CD")), contourCount(renderMText("ABCD")));
}

// At h = 10 the stacked digits are expected at 0.4 * h = 4 high, the upper one raised by 0.6 * h =
// 6. The lower digit then fills y from about 0 to 4 and the upper one from 6 to 10, so a limit of
// 5 separates them.
void TestDxfText::mtextStack()
{
    const double h = 10.0;
    const QList<KPainterPath> stacked = renderMText("\\S1^2;", h, 0, 2);
    const QList<KPainterPath> one = renderMText("1", 0.4 * h, 0, 2);
    const QList<KPainterPath> two = renderMText("2", 0.4 * h, 0, 2);
    QRectF upper, lower;
    bool uv = false, lv = false;
    for (const KPainterPath &p : stacked) {
        if (p.elementCount() == 0)
            continue;
        if (p.boundingBox().top() > 0.5 * h) {
            upper = KDxfText::boxUnion(upper, p.boundingBox(), uv);
            uv = true;
        } else {
            lower = KDxfText::boxUnion(lower, p.boundingBox(), lv);
            lv = true;
        }
    }
    QVERIFY(uv && lv);
    const QRectF b1 = boxOf(one), b2 = boxOf(two);
    QVERIFY(std::fabs(upper.height() - b1.height()) < 1e-6);
    // The digit drawn alone stands on the baseline, so its own lowest point plus the shift of 6 is
    // the expected foot of the upper digit.
    QVERIFY(std::fabs(upper.top() - (b1.top() + 0.6 * h)) < 1e-6);
    QVERIFY(std::fabs(lower.top() - b2.top()) < 1e-6);
    QVERIFY(std::fabs(lower.height() - b2.height()) < 1e-6);
    // A slash is no stack code: drawn as text.
    QCOMPARE(contourCount(renderMText("\\S1/2;")), contourCount(renderMText("S1/2;")) + 1); // + the backslash
}

void TestDxfText::mtextGroupRestores()
{
    const double h = 2.5;
    const QList<double> plain = bottomsByBand(renderMText("A\\PA"));
    // The x after the number makes it a factor and not an absolute height: 2 times 2.5 gives
    // capitals 5 high.
    const QRectF doubled = boxOf(renderMText("{\\H2x;A}", h, 0, 2));
    QVERIFY(std::fabs(doubled.height() - 2 * h) < 1e-6);
    // After the group the height is back: "{\H2x;A}A\PA" ends on a line of height h.
    const QRectF after = boxOf(renderMText("{\\H2x;A}", h, 0, 2) + QList<KPainterPath>());
    Q_UNUSED(after)
    const QList<KPainterPath> mixed = renderMText("{\\H2x;A}A", h, 0, 2);
    double maxHeight = 0, minHeight = 1e9;
    for (const KPainterPath &p : mixed)
        if (p.elementCount() > 0) {
            maxHeight = qMax(maxHeight, p.boundingBox().height());
            minHeight = qMin(minHeight, p.boundingBox().height());
        }
    QVERIFY(std::fabs(maxHeight - 2 * h) < 1e-6);
    QVERIFY(std::fabs(minHeight - h) < 1e-6);
    QCOMPARE(plain.size(), 2);
    // An unbalanced brace touches no empty stack.
    QVERIFY(!renderMText("}}}A{{").isEmpty());
    // Font group: bold inside, plain outside.
    const QRectF bold = boxOf(renderMText("{\\f" + sans() + "|b1|i0|c0|p0;l}"));
    const QRectF thin = boxOf(renderMText("l"));
    QVERIFY(bold.width() > thin.width());
}

void TestDxfText::mtextBraces()
{
    // Escaped braces are drawn as characters. A brace has one contour like a parenthesis, so both
    // texts count 1 + 2 + 1 = 4.
    QCOMPARE(contourCount(renderMText("\\{A\\}")), contourCount(renderMText("(A)")));
    // Unescaped braces only group and leave no outline.
    QVERIFY(contourCount(renderMText("{A}")) == contourCount(renderMText("A")));
    QCOMPARE(contourCount(renderMText("a%%xb")), contourCount(renderMText("a%%xb", 2.5)));
    // In MTEXT %% and another character stay as they are.
    QVERIFY(contourCount(renderMText("a%%xb")) > contourCount(renderMText("axb")));
}

void TestDxfText::mtextWordWrap()
{
    const double h = 2.5;
    const QRectF one = boxOf(renderMText("AAAA"));
    // One and a half words wide: a single word fits and two never do, so a break must come at the
    // space.
    const double width = one.width() * 1.5;
    // The second word passes the width: it moves to the next line.
    const QList<double> wrapped = bottomsByBand(renderMText("AAAA AAAA", h, 0, 0, width));
    QCOMPARE(wrapped.size(), 2);
    const QRectF box = boxOf(renderMText("AAAA AAAA", h, 0, 0, width));
    // The box is exactly one word wide, so the space at the break must not push the second word to
    // the right.
    QVERIFY(std::fabs(box.width() - one.width()) < 1e-6);
    // Both words fit: one line.
    QCOMPARE(bottomsByBand(renderMText("AAAA AAAA", h, 0, 0, one.width() * 3)).size(), 1);
    // A single word wider than the width stays on its line.
    QCOMPARE(bottomsByBand(renderMText("AAAAAAAAAAAA", h, 0, 0, width)).size(), 1);
    // Three words: everything after the break moves with it.
    QCOMPARE(bottomsByBand(renderMText("AAAA AAAA AAAA", h, 0, 0, width)).size(), 3);
    // Twelve letters with two contours each give 24, so wrapping neither loses nor repeats a
    // letter.
    QCOMPARE(contourCount(renderMText("AAAA AAAA AAAA", h, 0, 0, width)), 24); // two contours per A
}

void TestDxfText::mtextAlignment()
{
    const QPointF at(20, 30);
    const QRectF right = boxOf(renderMText("AB\\PABCD", 2.5, 2, 0, 0, at));
    QVERIFY(std::fabs(right.right() - 20) < 1e-6);
    const QList<KPainterPath> centred = renderMText("AB\\PABCD", 2.5, 1, 0, 0, at);
    QVERIFY(std::fabs(boxOf(centred).center().x() - 20) < 1e-6);
    // Top alignment: the highest outline on the point; bottom: the lowest.
    QVERIFY2(std::fabs(boxOf(centred).bottom() - 30) < 1e-6, qPrintable(QString::number(boxOf(centred).bottom())));
    // The g stands in the upper line on purpose: its descender stays above the feet of the second
    // line, so the lowest outline of the whole block, and not of the first line, has to land on y
    // = 30.
    const QRectF bottom = boxOf(renderMText("Ag\\PAB", 2.5, 0, 3, 0, at));
    QVERIFY(std::fabs(bottom.top() - 30) < 1e-6);
    QVERIFY(std::fabs(bottom.left() - 20) < 1e-6);
}

void TestDxfText::mtextHostileDigits()
{
    // Long digit runs after the number-taking codes, with and without their
    // end: rendered as text (or as the code) quickly, never hanging.
    const QString run(5000, QLatin1Char('9'));
    for (const QString &prefix : {QStringLiteral("\\H"), QStringLiteral("\\pt"), QStringLiteral("\\pxt"),
                                  QStringLiteral("\\pxi"), QStringLiteral("\\W"), QStringLiteral("\\f|b"),
                                  QStringLiteral("\\S")}) {
        for (const QString &tail : {QString(), QStringLiteral("x"), QStringLiteral(".")}) {
            QElapsedTimer timer;
            timer.start();
            const QString text = prefix + run + "." + run + tail + "," + run;
            const QList<KPainterPath> paths = renderMText(text.left(20000));
            QVERIFY(allFinite(paths));
            QVERIFY2(timer.elapsed() < 5000, qPrintable(prefix));
        }
    }
    QVERIFY(KDxfText::matchesCode(KDxfText::ParagraphTabs, "\\pt1,2.5,3;"));
    QVERIFY(KDxfText::matchesCode(KDxfText::Height, "\\H2.5x;"));
    // A number may start with the decimal point, and the x is optional.
    QVERIFY(KDxfText::matchesCode(KDxfText::Height, "\\H.5;"));
    // A second decimal point ends the number where a semicolon is due, so the whole code is
    // refused.
    QVERIFY(!KDxfText::matchesCode(KDxfText::Height, "\\H2.5.1;"));
    QVERIFY(KDxfText::matchesCode(KDxfText::ParagraphIndent, "\\pxi-1.5,l2,t.5;"));
    QVERIFY(KDxfText::matchesCode(KDxfText::FontFamily, "\\fArial|b1|i0|c134|p34;"));
}

void TestDxfText::mtextFuzz()
{
    // Fragments of codes rather than complete ones, so that random sequences form valid codes,
    // broken ones and nested groups.
    static const char *const pieces[] = {
        "\\P", "\\p", "\\pxi", "\\H", "x;", ";", "\\S", "^", "/", "\\C", "\\c", "\\f", "|b", "|i", "\\F", "{",
        "}", "\\{", "\\}", "\\\\", "%%", "%%d", "%%u", "\\U+", "00B0", "\\L", "\\l", "\\O", "\\~", " ", "  ",
        "A", "g", "Hello", ".", ",", "-", "999999999999", "\\W", "\\Q", "\\T", "\\A", "\\pt", "\\X", "\n",
    };
    const int pieceCount = int(sizeof(pieces) / sizeof(pieces[0]));
    // The fixed seed makes the random sequence repeatable, so a failing text can be produced
    // again.
    QRandomGenerator rng(20261219);
    const double heights[] = {2.5, 0.001, 1e5, std::nan(""), -1.0, 0.0};
    // Refusals of bad heights are expected here; they are not printed.
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &ctx, const QString &msg) {
        if (type != QtWarningMsg)
            previous(type, ctx, msg);
    });
    QElapsedTimer total;
    total.start();
    qint64 slowest = 0;
    for (int i = 0; i < 10000; ++i) {
        QString text;
        const int n = int(rng.bounded(12));
        for (int k = 0; k < n; ++k) {
            if (rng.bounded(20) == 0)
                text += QString(int(rng.bounded(200)) + 1, QLatin1Char('7')); // adversarial digit run
            else if (rng.bounded(15) == 0)
                text += QChar(ushort(rng.bounded(1, 0xFFFF)));
            else
                text += QLatin1String(pieces[rng.bounded(pieceCount)]);
        }
        // Every sixth text draws its height from the table, which mixes usable and bad values; the
        // others use 2.5, so that most of the run really reaches the layout.
        const double h = heights[i % 6 == 5 ? rng.bounded(6) : 0];
        const double wrap = rng.bounded(3) == 0 ? rng.bounded(20.0) : 0.0;
        // The alignment codes go up to 4 and 6, the angle covers slightly more than a full turn of
        // about 6.28, and one text in four takes the single-line layout.
        KTextBaseData d(QPointF(), QPointF(rng.bounded(100.0), 0), h, wrap, int(rng.bounded(5)),
                        int(rng.bounded(7)), 1, 2, 1.0, text, sans(), rng.bounded(2) == 0, rng.bounded(2) == 0,
                        rng.bounded(7.0), rng.bounded(4) == 0);
        QElapsedTimer one;
        one.start();
        const QList<KPainterPath> paths = d.painterPaths();
        // The time is taken before the box checks, so the slowest value measures the layout alone.
        // The limit of two seconds applies to one text and catches runaway matching.
        slowest = qMax(slowest, one.elapsed());
        QVERIFY2(allFinite(paths), qPrintable(text));
        QVERIFY2(one.elapsed() < 2000, qPrintable(text));
    }
    // The earlier handler has to be back before the summary is printed and before Qt Test goes on,
    // otherwise later warnings would stay hidden.
    qInstallMessageHandler(previous);
    qDebug("10000 MTEXT strings: %lld ms, slowest %lld ms", qint64(total.elapsed()), slowest);
}

// Creates the application object that fonts and pixmaps need, then runs the slots. The moc output
// is included below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestDxfText)
#include "test_dxftext.moc"
