// Entity drawing on an offscreen image: detail levels, small entities as a
// point, the pen per edge kind (micro-joint gaps, invalid-lead frames, cooling
// points), direction arrows, badges, the draw cache and short-edge merging.

#include "entitytesthelpers.h"

#include "entity/kentitydraw.h"
#include "log/kstatictables.h"
#include "settings/kusersetting.h"

#include <QImage>
#include <QPainter>
#include <QtMath>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace EntityTest;

namespace {

// Side of the square canvas, and also the y offset most tests pass. With scale 1 and offset (0,
// 200) a world point (x, y) lands on pixel (x, 200 - y), so lines at y = 100 fall on row 100 and a
// changed size would shift the fixed pixel windows used below.
constexpr int kSize = 200;

// An image painted with the view transform of scale f and offset o.
struct Canvas
{
    QImage image{kSize, kSize, QImage::Format_ARGB32};
    double f;
    QPointF o;

    // The fill is needed because a new QImage has undefined contents, and lit() takes whatever is
    // not black as drawn.
    Canvas(double scale, const QPointF &offset) : f(scale), o(offset) { image.fill(Qt::black); }

    // Draws on top of what the image already holds, so a test that compares two states uses a
    // fresh Canvas for each. The painter is local and ends with the call, which leaves the image
    // free to be read afterwards.
    void draw(const KEntityHandle &e)
    {
        QPainter painter(&image);
        // The negative vertical scale turns the upward world y into the downward image y: x' = f *
        // x + o.x and y' = o.y - f * y. With f = 100 and o.y = 200, y = 0.51 becomes row 149.
        painter.setWorldTransform(QTransform(f, 0, 0, -f, o.x(), o.y()));
        e->draw(&painter, nullptr);
    }
    // Matches the colour exactly; a pixel blended with the background does not count.
    int count(const QColor &c) const
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixelColor(x, y) == c;
        return n;
    }
    // Counts within a pixel window that may hang over the border, as it is clipped to the image
    // first. QRect::right() and bottom() are the last pixels inside, hence the <= in both loops:
    // QRect(61, 95, 38, 10) covers columns 61 to 98 and rows 95 to 104.
    int countIn(const QColor &c, const QRect &r) const
    {
        int n = 0;
        for (int y = std::max(0, r.top()); y <= std::min(image.height() - 1, r.bottom()); ++y)
            for (int x = std::max(0, r.left()); x <= std::min(image.width() - 1, r.right()); ++x)
                n += image.pixelColor(x, y) == c;
        return n;
    }
    int lit() const { return kSize * kSize - count(Qt::black); }
};

// An entity whose cut path is the given one (as the craft builder would leave it).
KEntityHandle withCutPath(const KEntityHandle &e, const KCutPath &path)
{
    // Changes the entity passed in and returns the same handle, not a copy. The dirty state is
    // cleared so that the given path counts as current, and the draw cache is dropped because it
    // may hold drawings of an earlier path.
    e->cutPathCache = path;
    e->setState(KEntity::CutPathDirtyState, false);
    e->drawCache.invalidate();
    return e;
}

// Takes the edge by value and adds to the flags it already has, so the caller's edge stays as it
// was. invalidLeadFrameIsRed relies on that when it flags the same lead twice in different ways.
// The cast is there because | on two quint16 values yields an int.
KEdge flagged(KEdge e, quint16 flags)
{
    e.setFlags(quint16(e.flags() | flags));
    return e;
}

// Restores the settings and layer tables a test changes.
struct SettingsGuard
{
    KUserSetting *s = KUserSetting::instance();
    bool microJoint = s->microJointVisible();
    bool cache = s->isUseDrawCache();
    bool simple = s->isSimpleDraw();
    double ratio = s->simpleDrawRatio();
    bool cube = s->isCutCube();
    QList<bool> frozen = VxStatic::layerFrozen;
    ~SettingsGuard()
    {
        s->setMicroJointVisible(microJoint);
        s->setIsUseDrawCache(cache);
        s->setIsSimpleDraw(simple);
        s->setSimpleDrawRatio(ratio);
        s->setIsCutCube(cube);
        VxStatic::layerFrozen = frozen;
    }
};

} // namespace

class TestEntityDraw : public QObject
{
    Q_OBJECT

private slots:
    void detailLevels_data();
    void detailLevels();
    void smallEntityIsOnePoint();
    void microJointGapsFollowTheSwitch_data();
    void microJointGapsFollowTheSwitch();
    void invalidLeadFrameIsRed();
    void coolPointMarker();
    void arrowsAfterEightyPixels_data();
    void arrowsAfterEightyPixels();
    void multiCircleBadge();
    void cubeBadgeNeedsSetting();
    void compensatedContourAndCache();
    void failedCompensationFramedRed_data();
    void failedCompensationFramedRed();
    void frozenSelectedDrawsSolid();
    void mergeShortEdges_data();
    void mergeShortEdges();
    void hostileInput();
};

void TestEntityDraw::detailLevels_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<int>("level");
    QTest::newRow("0.001 mm/px") << 1000.0 << 0;
    QTest::newRow("factor 100 is level 1") << 100.0 << 1;
    QTest::newRow("factor 10") << 10.0 << 2;
    QTest::newRow("factor 1") << 1.0 << 3;
    QTest::newRow("factor 0.5") << 0.5 << 3;
    QTest::newRow("factor 0.1 is level 4") << 0.1 << 4;
    QTest::newRow("factor 0.0001") << 0.0001 << 4;
    QTest::newRow("NaN") << std::nan("") << 0;
}

void TestEntityDraw::detailLevels()
{
    QFETCH(double, factor);
    QFETCH(int, level);
    QCOMPARE(KEntityDraw::detailLevel(factor), level);
}

void TestEntityDraw::smallEntityIsOnePoint()
{
    // 0.02 x 0.01 mm at factor 100 is 2 pixels: one point at (minX, maxY).
    KEntityHandle line = makeEntity<KEntityLine>(0.5, 0.5, 0.52, 0.51);
    Canvas canvas(100.0, QPointF(0, kSize));
    canvas.draw(line);
    QCOMPARE(canvas.lit(), 1);
    // Works out to (50, 149). The 3 x 3 window around it allows one pixel of rounding either way,
    // and since a single pixel is lit in the whole image, that pixel must be the one found here in
    // the entity's colour.
    const QPoint expected(qRound(0.5 * 100.0), qRound(kSize - 0.51 * 100.0));
    QVERIFY(canvas.countIn(line->displayColor(), QRect(expected - QPoint(1, 1), QSize(3, 3))) == 1);
}

void TestEntityDraw::microJointGapsFollowTheSwitch_data()
{
    QTest::addColumn<bool>("visible");
    QTest::newRow("hidden") << false;
    QTest::newRow("shown") << true;
}

// The same three-edge path is drawn with the switch off and on. The gap runs from x = 60 to 100 on
// row 100, and its flag is what sets it apart from the cuts on both sides.
void TestEntityDraw::microJointGapsFollowTheSwitch()
{
    QFETCH(bool, visible);
    SettingsGuard guard;
    KUserSetting::instance()->setMicroJointVisible(visible);
    // A cut, a 40-unit gap travelled with the laser off, and a cut again.
    KCutPath path{KEdge::makeLine({10, 100}, {60, 100}), flagged(KEdge::makeLine({60, 100}, {100, 100}), KEdge::Link),
                  KEdge::makeLine({100, 100}, {190, 100})};
    KEntityHandle e = withCutPath(makeEntity<KEntityLine>(10, 100, 190, 100), path);
    Canvas canvas(1.0, QPointF(0, kSize));
    canvas.draw(e);
    // Columns 61 to 98 lie inside the gap, clear of its two end points. The marker window below is
    // centred on the start of the gap at (60, 100).
    const int yellow = canvas.countIn(Qt::yellow, QRect(61, 95, 38, 10));
    const int marker = canvas.countIn(Qt::white, QRect(56, 96, 8, 8));
    if (visible) {
        QVERIFY(yellow > 5);
        QVERIFY(marker > 10); // the filled start square of the gap
    } else {
        QCOMPARE(yellow, 0);
        // With the switch off the gap has to stay empty: neither yellow nor closed up in the
        // entity's own colour. The window starts at 62 and ends at 97 so that the ends of the
        // neighbouring cuts do not count.
        QCOMPARE(canvas.countIn(e->displayColor(), QRect(62, 95, 36, 10)), 0);
        QCOMPARE(marker, 0);
    }
    // The first cut has to show in both rows of the table; without this check a drawing that left
    // out everything would pass as hidden.
    QVERIFY(canvas.countIn(e->displayColor(), QRect(12, 95, 40, 10)) > 20);
}

// The lead goes from (20, 20) to (60, 50), which is (20, 180) to (60, 150) on screen, so its frame
// spans columns 20 to 60 and rows 150 to 180.
void TestEntityDraw::invalidLeadFrameIsRed()
{
    SettingsGuard guard;
    const KEdge lead = KEdge::makeLine({20, 20}, {60, 50});
    KCutPath path{flagged(lead, KEdge::Lead | KEdge::InvalidLead), KEdge::makeLine({60, 50}, {180, 50})};
    KEntityHandle e = withCutPath(makeEntity<KEntityLine>(60, 50, 180, 50), path);
    Canvas canvas(1.0, QPointF(0, kSize));
    canvas.draw(e);
    // The frame of the lead's extents: its four sides are red.
    const int top = kSize - 50;
    const int bottom = kSize - 20;
    // The bottom, left and right sides are sampled in strips three pixels thick that start 5
    // pixels from the corners. That keeps the strips off row 150, where the lead ends and the cut
    // begins.
    QVERIFY(canvas.countIn(Qt::red, QRect(25, bottom - 1, 30, 3)) > 20);
    QVERIFY(canvas.countIn(Qt::red, QRect(19, top + 5, 3, 20)) > 15);
    QVERIFY(canvas.countIn(Qt::red, QRect(59, top + 5, 3, 20)) > 15);
    // A valid lead has no frame.
    KCutPath valid{flagged(lead, KEdge::Lead), KEdge::makeLine({60, 50}, {180, 50})};
    // The geometry is the same as before and just the InvalidLead flag is absent, so the red above
    // can be put down to that flag.
    Canvas plain(1.0, QPointF(0, kSize));
    plain.draw(withCutPath(makeEntity<KEntityLine>(60, 50, 180, 50), valid));
    QCOMPARE(plain.count(Qt::red), 0);
}

void TestEntityDraw::coolPointMarker()
{
    // The cooling point is an edge of zero length between two cuts that meet at (100, 100), so its
    // marker sits in the middle of the line.
    KCutPath path{KEdge::makeLine({10, 100}, {100, 100}), flagged(KEdge::makePoint({100, 100}), KEdge::CoolPoint),
                  KEdge::makeLine({100, 100}, {190, 100})};
    KEntityHandle e = withCutPath(makeEntity<KEntityLine>(10, 100, 190, 100), path);
    Canvas canvas(1.0, QPointF(0, kSize));
    canvas.draw(e);
    QVERIFY(canvas.countIn(Qt::white, QRect(96, 96, 8, 8)) > 10);
    e->setState(KEntity::SelectedState, true);
    Canvas hollow(1.0, QPointF(0, kSize));
    hollow.draw(e);
    // The 4 x 4 window lies within the 8 x 8 one, so a strict "less than" asks for white pixels in
    // the ring between them. It also fails if the selected entity shows no marker at all.
    QVERIFY(hollow.countIn(Qt::white, QRect(98, 98, 4, 4)) < hollow.countIn(Qt::white, QRect(96, 96, 8, 8)));
}

void TestEntityDraw::arrowsAfterEightyPixels_data()
{
    QTest::addColumn<double>("length");
    QTest::addColumn<bool>("arrow");
    QTest::newRow("70 px: none") << 70.0 << false;
    QTest::newRow("120 px: one") << 120.0 << true;
}

void TestEntityDraw::arrowsAfterEightyPixels()
{
    QFETCH(double, length);
    QFETCH(bool, arrow);
    KEntityHandle e = makeEntity<KEntityLine>(10, 100, 10 + length, 100);
    Canvas canvas(1.0, QPointF(0, kSize));
    canvas.draw(e);
    // The arrow strokes trail back from the end point at +-30 degrees.
    const int endX = int(10 + length);
    // The windows lie above and below the line, at rows 94 to 97 and 103 to 106, so the line on
    // row 100 does not count. At 8 pixels behind the tip a stroke at 30 degrees is 8 * tan(30) =
    // 4.6 pixels off the line, which falls inside them. For length 120 the tip is at x = 130 and
    // the columns are 121 to 128.
    const int strokes = canvas.countIn(e->displayColor(), QRect(endX - 9, 100 - 6, 8, 4))
                        + canvas.countIn(e->displayColor(), QRect(endX - 9, 100 + 3, 8, 4));
    QCOMPARE(strokes > 4, arrow);
}

void TestEntityDraw::multiCircleBadge()
{
    KEntityHandle circle = makeEntity<KEntityCircle>(100, 100, 40, 0, false);
    Canvas before(1.0, QPointF(0, kSize));
    // The drawing before the craft is set must hold no blue, so that blue found afterwards comes
    // from the craft and not from the circle itself.
    before.draw(circle);
    QCOMPARE(before.count(Qt::blue), 0);
    KCraftMap craft;
    OverCutCraftInfo turns;
    turns.b = true;
    turns.l = 3;
    setCraftOverCut(craft, turns);
    circle->setCraftMap(craft);
    Canvas canvas(1.0, QPointF(0, kSize));
    canvas.draw(circle);
    // Its corner is the screen position of the rightmost start point (140, 100).
    QVERIFY(canvas.countIn(Qt::blue, QRect(140, 100, 20, 20)) > 50);
}

void TestEntityDraw::cubeBadgeNeedsSetting()
{
    SettingsGuard guard;
    KEntityHandle box = square(50, false, QPointF(50, 50));
    box->setState(KEntity::CubeThroughState, true);
    // The state stays set for both drawings and only the setting changes between them. As the same
    // box is used, the setting must take effect at drawing time, even on an entity that was drawn
    // before.
    KUserSetting::instance()->setIsCutCube(false);
    Canvas off(1.0, QPointF(0, kSize));
    off.draw(box);
    QCOMPARE(off.countIn(Qt::gray, QRect(100, 115, 20, 20)), 0);
    KUserSetting::instance()->setIsCutCube(true);
    Canvas on(1.0, QPointF(0, kSize));
    on.draw(box);
    QVERIFY(on.countIn(Qt::gray, QRect(100, 115, 20, 20)) > 50);
}

void TestEntityDraw::compensatedContourAndCache()
{
    SettingsGuard guard;
    // Has to be on before the first draw, because the checks below look at what that draw leaves
    // in the cache.
    KUserSetting::instance()->setIsUseDrawCache(true);
    KEntityHandle box = square(50, false, QPointF(50, 50));
    Canvas a(1.0, QPointF(0, kSize));
    a.draw(box);
    // The cache is asked per detail level, so the checks need the level that belongs to the canvas
    // scale of 1, which is 3.
    const int level = KEntityDraw::detailLevel(1.0);
    QVERIFY(box->drawCache.cutPathValidAt(level));
    // Without compensation the first draw records the cut path alone. This is the baseline that
    // shows the contour recorded later is due to the compensation.
    QVERIFY(!box->drawCache.contourValidAt(level));

    // With compensation set the plain contour is drawn (and cached) too.
    KCraftMap craft;
    CompensateCraftInfo kerf;
    kerf.l = 1;
    setCraftCompensate(craft, kerf);
    box->setCraftMap(craft);
    Canvas b(1.0, QPointF(0, kSize));
    b.draw(box);
    QVERIFY(box->drawCache.contourValidAt(level));
    QVERIFY(box->drawCache.cutPathValidAt(level));
    // A second draw from the cache gives the same pixels.
    Canvas c(1.0, QPointF(0, kSize));
    c.draw(box);
    // Compares whole images, so a replay from the cache that differs by a single pixel in
    // position, pen or order of drawing fails.
    QCOMPARE(c.image, b.image);
}

// A side of the 50-unit square is 25 units from the centre. Moving inwards by 5 leaves a contour,
// while 30 goes past the centre and leaves none, which is the case that must be reported.
void TestEntityDraw::failedCompensationFramedRed_data()
{
    QTest::addColumn<double>("kerf");
    QTest::addColumn<bool>("framed");
    QTest::newRow("grown") << 1.0 << false;
    QTest::newRow("shrunk") << -5.0 << false;
    QTest::newRow("shrunk past its middle") << -30.0 << true;
}

void TestEntityDraw::failedCompensationFramedRed()
{
    QFETCH(double, kerf);
    QFETCH(bool, framed);
    SettingsGuard guard;
    KEntityHandle box = square(50, false, QPointF(50, 50));
    KCraftMap craft;
    CompensateCraftInfo info;
    info.l = kerf;
    setCraftCompensate(craft, info);
    box->setCraftMap(craft);
    Canvas canvas(1.0, QPointF(0, kSize));
    canvas.draw(box);
    // Read after the draw, so flag and picture are checked for the same state. A frame around a
    // 50-unit square is about 4 * 50 = 200 pixels long at scale 1, well over the 100 asked for
    // below.
    QCOMPARE(box->compensationFailed, framed);
    QCOMPARE(canvas.count(Qt::red) > 100, framed);
}

void TestEntityDraw::frozenSelectedDrawsSolid()
{
    SettingsGuard guard;
    KEntityHandle line = makeEntity<KEntityLine>(10, 100, 190, 100);
    line->setState(KEntity::SelectedState, true);
    Canvas dashed(1.0, QPointF(0, kSize));
    dashed.draw(line);
    // The table is shared by all entities, which is why the guard saves it. The dashed picture
    // must be taken before this line, as the same selected entity is drawn again afterwards with
    // its layer frozen.
    VxStatic::layerFrozen[line->layer()] = true;
    Canvas solid(1.0, QPointF(0, kSize));
    solid.draw(line);
    const QRect row(12, 99, 60, 3);
    // Compares the two drawings with each other, not with a fixed count, so the test does not
    // depend on the exact dash pattern. The dashes must leave more than 10 pixels open in the 60
    // columns.
    QVERIFY(solid.countIn(line->displayColor(), row) > dashed.countIn(line->displayColor(), row) + 10);
}

// The path has four lines of length 1 and one arc. Tolerance 0.5 is below the edge length, so all
// 5 stay; 2.0 allows chords of two lines, giving 2 + 1 = 3; 10.0 exceeds the total length of 4,
// giving 1 + 1 = 2.
void TestEntityDraw::mergeShortEdges_data()
{
    QTest::addColumn<double>("tolerance");
    QTest::addColumn<int>("edges");
    QTest::newRow("nothing merged below the edge length") << 0.5 << 5;
    QTest::newRow("pairs") << 2.0 << 3;
    QTest::newRow("one chord up to the arc") << 10.0 << 2;
}

void TestEntityDraw::mergeShortEdges()
{
    QFETCH(double, tolerance);
    QFETCH(int, edges);
    // Four unit lines, then an arc that is never merged.
    KCutPath path{KEdge::makeLine({0, 0}, {1, 0}), KEdge::makeLine({1, 0}, {2, 0}), KEdge::makeLine({2, 0}, {3, 0}),
                  KEdge::makeLine({3, 0}, {4, 0}), KEdge::makeArc({4, 1}, 1, -M_PI / 2, M_PI)};
    // The leading :: is required, since the test slot of the same name hides the free function
    // inside this class. The arc has centre (4, 1) and radius 1 and starts at -90 degrees, at (4,
    // 0), exactly where the last line ends.
    const KCutPath merged = ::mergeShortEdges(path, tolerance);
    // A mismatch returns from the test here, so first() and last() below are not reached with an
    // empty result.
    QCOMPARE(merged.size(), edges);
    QVERIFY(fuzzyEqual(merged.first().startPoint(), QPointF(0, 0)));
    QVERIFY(fuzzyEqual(merged.last().endPoint(), path.last().endPoint()));
    QVERIFY(merged.last().isArc());
    // Continuous: every edge starts where the previous one ended.
    for (auto it = std::next(merged.begin()); it != merged.end(); ++it)
        QVERIFY(fuzzyEqual(std::prev(it)->endPoint(), it->startPoint(), 1e-9));
    // Edges of another kind are not merged into a run.
    KCutPath mixed{KEdge::makeLine({0, 0}, {1, 0}), flagged(KEdge::makeLine({1, 0}, {2, 0}), KEdge::Lead)};
    // Both lines together are 2 long, far below the tolerance of 10, so the Lead flag alone keeps
    // them apart.
    QCOMPARE(::mergeShortEdges(mixed, 10.0).size(), 2);
    QCOMPARE(::mergeShortEdges(KCutPath(), 1.0).size(), 0);
}

void TestEntityDraw::hostileInput()
{
    SettingsGuard guard;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    KEntityHandle box = square(50, false, QPointF(50, 50));
    // A null painter has to be accepted; coming back from the call is the whole check.
    box->draw(nullptr, nullptr);
    // Degenerate transforms and a hostile cache ratio draw something defined or nothing.
    for (double f : {nan, inf, 0.0, -2.0, 1e-300, 1e300}) {
        QImage image(50, 50, QImage::Format_ARGB32);
        image.fill(Qt::black);
        // Declared after the image so that it is destroyed first; a QPainter must not outlive the
        // device it paints on. Nothing is asserted about the pixels, the loop only requires that
        // draw() returns for each factor.
        QPainter painter(&image);
        painter.setWorldTransform(QTransform(f, 0, 0, -f, 0, 50));
        box->draw(&painter, nullptr);
    }
    for (double ratio : {nan, 0.0, -1.0, inf}) {
        KUserSetting::instance()->setIsUseDrawCache(true);
        KUserSetting::instance()->setSimpleDrawRatio(ratio);
        Canvas canvas(1.0, QPointF(0, kSize));
        canvas.draw(box);
        // At an ordinary scale the box must remain visible whatever the ratio is, so a useless
        // ratio may not suppress the drawing.
        QVERIFY(canvas.lit() > 100);
    }
    // An empty cut path draws nothing but does not fail.
    KEntityHandle empty = withCutPath(makeEntity<KEntityLine>(0, 0, 100, 100), KCutPath());
    Canvas canvas(1.0, QPointF(0, kSize));
    canvas.draw(empty);
    // The line from (0, 0) to (100, 100) would cross the canvas, so an empty image shows that the
    // drawing follows the cut path and does not fall back on the entity's own geometry.
    QCOMPARE(canvas.lit(), 0);
    // NaN extents: one point at most, never a crash.
    KEntityHandle nanLine = makeEntity<KEntityLine>(nan, 0, 1, 1);
    Canvas other(1.0, QPointF(0, kSize));
    other.draw(nanLine);
    QVERIFY(other.lit() <= 1);
}

// Supplies main() with an application object and runs the private slots. The moc include that
// follows is needed because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestEntityDraw)
#include "test_entitydraw.moc"
