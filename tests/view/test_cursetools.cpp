// The curve tools through simulated mouse events of the view dispatcher:
// extending to the nearest boundary (lines, arcs, own segments, touching
// ends, no boundary), trimming closed polylines and ellipses, separating,
// one undo step per edit, and hostile input. The nearest-first search is
// checked against intersecting every candidate on random drawings.

#include "edittoolhelpers.h"

#include "document/kdocument.h"
#include "entity/kentities.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"
#include "view/kcursetools.h"
#include "view/kdrawingview.h"
#include "view/kviewdispatch.h"
#include "view/kviewediting.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QUndoStack>
#include <QtMath>
#include <QtTest>

#include <limits>

// Checks extending, trimming and separating curves in two ways: by mouse events sent through the
// shared view dispatcher, and by direct calls of KCurseTools. init gives each test an empty
// document, a fixed 400 x 400 view and an empty undo stack, and lends the dispatcher the test's
// own KViewEditing, which cleanup takes back. An edit is then judged by the document's entities,
// the number of undo steps and the yellow pixels of the painted preview. The metatype declaration
// lets entity handles be columns of the data tables.
Q_DECLARE_METATYPE(KEntityHandle)

using namespace EditToolTest;

namespace {

// NaN fails every ordered comparison, so a plain range check can let it through; hostileInput
// feeds it and infinity to the tools.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();


// Bulge 0 makes every segment straight. A closed shape is written by repeating the first point at
// the end, as the rectangles below do.
KEntityHandle polyline(const QList<QPointF> &points, int layer = 1)
{
    QList<KBulgeVertex> v;
    for (const QPointF &p : points)
        v.append(KBulgeVertex(p.x(), p.y(), 0.0));
    KEntityHandle e = makeEntity<KEntityPolyline>(v);
    e->setLayer(layer, true);
    return e;
}

KEntityHandle line(double x1, double y1, double x2, double y2, int layer = 1)
{
    KEntityHandle e = makeEntity<KEntityLine>(x1, y1, x2, y2);
    e->setLayer(layer, true);
    return e;
}

// The type is checked before the cast, and a null handle or another kind gives an empty list.
// Callers that take first() or last() therefore need a real polyline.
QList<QPointF> verticesOf(const KEntityHandle &e)
{
    QList<QPointF> out;
    if (!e || e->type() != POLYLINE)
        return out;
    for (const KBulgeVertex &v : static_cast<const KEntityPolyline *>(e.data())->vertices())
        out.append(QPointF(v.x, v.y));
    return out;
}

// Compares by distance, not per coordinate. A NaN coordinate never counts as near, because the
// comparison with the tolerance is then false.
bool near(const QPointF &a, const QPointF &b, double tol = 1e-6)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y()) <= tol;
}

// Enters a tool as the editing commands do: two points (0, 0), then the name.
void enter(const char *tool)
{
    // These points are only placeholders: the next mouse move replaces both with the cursor
    // position in pixels, as extendLineWithMouse checks.
    dispatch()->setCachePoints({QPointF(0, 0), QPointF(0, 0)});
    dispatch()->setCurrentOperation(QString::fromLatin1(tool));
}

// Takes world coordinates and sends a whole click. The edit itself comes with the press, so some
// tests below leave out the release.
void clickAt(const QPointF &world)
{
    dispatch()->mouseMove(scr(world), false);
    dispatch()->mousePress(scr(world), Qt::LeftButton);
    dispatch()->mouseRelease(scr(world));
}


// The margins allow for blended edges: pure yellow (255, 255, 0) passes, while white fails on blue
// and the black background on red.
bool isYellow(const QColor &c)
{
    return c.red() > 200 && c.green() > 200 && c.blue() < 60;
}

// Whether any pixel within 2 pixels of the screen point is yellow.
bool yellowNear(const QImage &image, const QPointF &world)
{
    // Searches the 5 x 5 pixels around the rounded point, which absorbs rounding and thin lines.
    // Pixels outside the image are skipped, so a point off the picture counts as not yellow.
    const QPoint s = scr(world).toPoint();
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy) {
            const QPoint p(s.x() + dx, s.y() + dy);
            if (image.rect().contains(p) && isYellow(image.pixelColor(p)))
                return true;
        }
    return false;
}

} // namespace

// One KViewEditing serves the whole test object, so its undo stack outlives each test and has to
// be cleared in init.
class TestCurseTools : public QObject
{
    Q_OBJECT

    KViewEditing editing;

    QUndoStack *stack() { return editing.undoStack(); }

private slots:
    // Much of the state lives in singletons, so whatever the last test left there is reset here:
    // document, view, dispatcher, settings and message service.
    void init()
    {
        doc()->clear(false);
        mainView()->setWidth(400);
        mainView()->setHeight(400);
        // Four pixels per unit, so the 400-pixel picture spans 100 units and the shapes of the
        // preview tests fit in it.
        mainView()->setFactor(4.0);
        mainView()->setOffset(QPointF(200, 200));
        dispatch()->resetHooks();
        dispatch()->setEditing(&editing);
        stack()->clear();
        dispatch()->setCurrentOperation(QStringLiteral("select"));
        dispatch()->clearCachePoints();
        // Ends a press that the previous test may have left without its release.
        dispatch()->mouseRelease(QPointF());
        KUserSetting::instance()->setCurrentRelativeZero(QPointF(-9000, -9000));
        // Scripts an Ok as the answer to a message box, so that no real box waits for a user. The
        // record of asked boxes is emptied next, so a test can count from zero.
        KMessageService::setScripted({KMessageService::Ok});
        KMessageService::clearAsked();
    }

    // The dispatcher is shared and outlives this object, so it must not keep a pointer to the
    // editing member.
    void cleanup()
    {
        dispatch()->setEditing(nullptr);
        KMessageService::stopScripted();
    }

    void extendEndChoice_data()
    {
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<bool>("atStart");
        // 0.1 above the first segment, which holds the open start. The last row is as close to the
        // middle segment, which has no open end, and is refused.
        QTest::newRow("first segment") << QPointF(5, 0.1) << true << true;
        QTest::newRow("last segment") << QPointF(25, 10.1) << true << false;
        QTest::newRow("middle segment") << QPointF(20.1, 5) << false << false;
    }

    void extendEndChoice()
    {
        QFETCH(QPointF, at);
        QFETCH(bool, chosen);
        QFETCH(bool, atStart);
        const KEntityHandle p = polyline({{0, 0}, {20, 0}, {20, 10}, {30, 10}});
        KCurseTools::ExtendChoice choice;
        QCOMPARE(KCurseTools::chooseExtendEnd(p, at, choice), chosen);
        // The choice is read only after a success; a refusal promises nothing about its content.
        if (chosen)
            QCOMPARE(choice.atStart, atStart);
        // A single line: the nearer half decides.
        const KEntityHandle l = line(0, 0, 10, 0);
        // On the line from 0 to 10, x = 2 is 2 from the start and 8 from the end, so the start is
        // chosen; x = 8 is the mirror case.
        QVERIFY(KCurseTools::chooseExtendEnd(l, QPointF(2, 0), choice));
        QVERIFY(choice.atStart);
        QVERIFY(KCurseTools::chooseExtendEnd(l, QPointF(8, 0), choice));
        QVERIFY(!choice.atStart);
        // Closed curves and other kinds are not extended.
        QVERIFY(!KCurseTools::chooseExtendEnd(polyline({{0, 0}, {5, 0}, {5, 5}, {0, 0}}), QPointF(1, 0), choice));
        QVERIFY(!KCurseTools::chooseExtendEnd(makeEntity<KEntityCircle>(0, 0, 5, 0, false), QPointF(5, 0), choice));
        // A null handle is refused like an unsuitable curve, so callers can pass on a failed pick.
        QVERIFY(!KCurseTools::chooseExtendEnd(KEntityHandle(), QPointF(5, 0), choice));
    }

    // A line extended with the mouse to the crossing line: at its end and at
    // its start, keeping its layer, one undo step.
    void extendLineWithMouse_data()
    {
        QTest::addColumn<QPointF>("pointAt");
        QTest::addColumn<QPointF>("expectedFirst");
        QTest::addColumn<QPointF>("expectedLast");
        // x = 9 is nearer the end, so the line grows from 10 to the crossing at 30 and its start
        // stays at 0. In the next row the start moves to -20 and the end stays.
        QTest::newRow("end") << QPointF(9, 0) << QPointF(0, 0) << QPointF(30, 0);
        QTest::newRow("start") << QPointF(1, 0) << QPointF(-20, 0) << QPointF(10, 0);
    }

    void extendLineWithMouse()
    {
        QFETCH(QPointF, pointAt);
        QFETCH(QPointF, expectedFirst);
        QFETCH(QPointF, expectedLast);
        // Layer 3 differs from the helper's default 1, so the layer check below cannot pass by
        // chance.
        const KEntityHandle l = line(0, 0, 10, 0, 3);
        const KEntityHandle right = line(30, -10, 30, 10);
        const KEntityHandle left = line(-20, -10, -20, 10);
        // Farther crossings on both sides must lose against the nearer ones.
        const KEntityHandle farRight = line(40, -10, 40, 10);
        doc()->addEntities({l, right, left, farRight}, false);
        enter("extendCurse");
        dispatch()->mouseMove(scr(pointAt), false);
        QCOMPARE(dispatch()->cachePoints(), QList<QPointF>({scr(pointAt), scr(pointAt)}));
        const QImage preview = paintDispatch();
        // The middle of the extended curve is (15, 0) or (-5, 0), both off the original line from
        // 0 to 10. Yellow there must come from the extension.
        QVERIFY(yellowNear(preview, (expectedFirst + expectedLast) / 2));
        dispatch()->mousePress(scr(pointAt), Qt::LeftButton);
        QCOMPARE(stack()->count(), 1);
        // Still four: the extended curve replaces the original and is not added beside it.
        QCOMPARE(doc()->entityCount(), 4);
        KEntityHandle made;
        // All four inputs are lines, so the only polyline is the result.
        for (const KEntityHandle &e : doc()->entities())
            if (e->type() == POLYLINE)
                made = e;
        QVERIFY(made);
        const QList<QPointF> v = verticesOf(made);
        // The order of the vertices is checked too: when extended at its start, the curve still
        // runs from left to right.
        QVERIFY2(near(v.first(), expectedFirst, 1e-3) && near(v.last(), expectedLast, 1e-3),
                 qPrintable(QStringLiteral("%1,%2 .. %3,%4").arg(v.first().x()).arg(v.first().y()).arg(v.last().x()).arg(v.last().y())));
        QCOMPARE(made->layer(), 3);
        // Undo must bring back the original entity and redo the extended one, with never both in
        // the document.
        stack()->undo();
        QVERIFY(doc()->entities().contains(l));
        QVERIFY(!doc()->entities().contains(made));
        QCOMPARE(doc()->entityCount(), 4);
        stack()->redo();
        QVERIFY(doc()->entities().contains(made));
        QVERIFY(!doc()->entities().contains(l));
    }

    // An arc goes on in its own direction and stops at the first crossing.
    void extendArcToFirstCrossing()
    {
        // A counter-clockwise quarter of radius 10, from (10, 0) to (0, 10). Going on from its
        // end, the circle reaches (-10, 0) after one more quarter and (0, -10) after two.
        const KEntityHandle a = makeEntity<KEntityArc>(0, 0, 10, 0, M_PI / 2);
        a->setLayer(2, true);
        a->setCutEnabled(false);
        // Its circle meets a line at angle pi and another at 3pi/2.
        const KEntityHandle atPi = line(-15, 0, -5, 0);
        const KEntityHandle atThreeHalves = line(0, -15, 0, -5);
        doc()->addEntities({a, atPi, atThreeHalves}, false);
        ExtensionBoundary b;
        const KEntityHandle made = KCurseTools::extendedEntity(doc(), a, QPointF(1, 9.9), &b);
        QVERIFY(b.valid && b.found);
        QCOMPARE(b.boundary, atPi);
        // The distance runs along the arc: a quarter of the circle is about 15.7, where the
        // straight chord would be 14.1.
        QVERIFY(qAbs(b.distance - 10 * M_PI / 2) < 1e-3);
        const QList<QPointF> v = verticesOf(made);
        QVERIFY(near(v.last(), QPointF(-10, 0), 1e-3));
        QCOMPARE(made->layer(), 2);
        QVERIFY(!made->isCutEnabled()); // a shape not to be cut stays so
        // At the start the arc goes on clockwise and meets the other line first.
        KCurseTools::extendedEntity(doc(), a, QPointF(9.9, 1), &b);
        // Clockwise from angle 0, the line at 3pi/2 is a quarter away and the one at pi is half a
        // turn away, so the nearest boundary changes with the end picked.
        QVERIFY(b.found);
        QCOMPARE(b.boundary, atThreeHalves);
    }

    // Nothing crosses the circle: the warning box, no change, and the rest of
    // the circle dashed in the preview.
    void extendArcWithoutBoundary()
    {
        const KEntityHandle a = makeEntity<KEntityArc>(0, 0, 10, 0, M_PI / 2);
        doc()->addEntity(a, false);
        enter("extendCurse");
        dispatch()->mouseMove(scr(QPointF(1, 9.95)), false);
        const QImage preview = paintDispatch();
        // This point and the next lie at angles pi and 3pi/2, in the three quarters that the arc
        // itself does not cover.
        QVERIFY(yellowNear(preview, QPointF(-10, 0)));
        QVERIFY(yellowNear(preview, QPointF(0, -10)));
        dispatch()->mousePress(scr(QPointF(1, 9.95)), Qt::LeftButton);
        // A refused extension must not leave an empty undo step.
        QCOMPARE(stack()->count(), 0);
        QCOMPARE(doc()->entities(), KEntityList({a}));
        const QList<KMessageService::Request> asked = KMessageService::asked();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().title, QStringLiteral("注意"));
        QCOMPARE(asked.first().text, QStringLiteral("无法找到延伸边界"));
        // The flag has to be down again once the box is answered.
        QVERIFY(!KUserSetting::instance()->isMessageBoxPopping());
    }

    void extendSpecialBoundaries()
    {
        // Touching at the open end: a zero-length extension counts.
        const KEntityHandle l = line(0, 0, 10, 0);
        const KEntityHandle touching = line(10, -5, 10, 5);
        doc()->addEntities({l, touching}, false);
        ExtensionBoundary b;
        // A result is returned although the curve gains no length, so distance 0 must not be read
        // as nothing found.
        QVERIFY(KCurseTools::extendedEntity(doc(), l, QPointF(9, 0), &b));
        QVERIFY(b.found);
        QCOMPARE(b.boundary, touching);
        QVERIFY(b.distance < 1e-6);

        // The curve's own other segments are boundaries, its end segment is not.
        doc()->clear(false);
        // The last segment runs down from (5, 10) to (5, 5). Extended, it meets the hook's own
        // first segment at (5, 0), 5 units further on.
        const KEntityHandle hook = polyline({{0, 0}, {20, 0}, {20, 10}, {5, 10}, {5, 5}});
        doc()->addEntity(hook, false);
        const KEntityHandle made = KCurseTools::extendedEntity(doc(), hook, QPointF(5, 6), &b);
        QVERIFY(b.found);
        QCOMPARE(b.boundary, hook);
        QVERIFY(qAbs(b.distance - 5.0) < 1e-6);
        QVERIFY(near(verticesOf(made).last(), QPointF(5, 0)));

        // A lone line: searched (its own box is crossed) but nothing met.
        doc()->clear(false);
        doc()->addEntity(l, false);
        // No curve comes back, yet the boundary record is filled: valid says that a search took
        // place, found that it met something.
        QVERIFY(!KCurseTools::extendedEntity(doc(), l, QPointF(9, 0), &b));
        QVERIFY(b.valid && !b.found);
        // With nothing met, the extension keeps its full reach, which is rayLength less the 10
        // units of the line itself.
        QVERIFY(qAbs(b.extension.length() - (KCurseTools::rayLength - 10)) < 1e-3);
    }

    // The nearest-first search finds the same meeting point as intersecting
    // every candidate, on random drawings with degenerate pieces.
    void nearestFirstMatchesFullSearch()
    {
        // The fixed seed repeats the same drawings on every run, so the round number in a failure
        // message is enough to find the case again.
        QRandomGenerator rng(18);
        for (int round = 0; round < 40; ++round) {
            doc()->clear(false);
            KEntityList all;
            // From 5 to 44 entities, as bounded(40) gives 0 to 39.
            const int n = 5 + int(rng.bounded(40));
            for (int i = 0; i < n; ++i) {
                const QPointF a(rng.bounded(200.0) - 100, rng.bounded(200.0) - 100);
                QPointF b = a + QPointF(rng.bounded(60.0) - 30, rng.bounded(60.0) - 30);
                // Hits i = 0, 11, 22 and 33. Only the line at 0 and the polyline at 11 use b, so
                // these become a zero-length line and a polyline with a doubled first vertex; the
                // arc at 22 and the circle at 33 are unaffected.
                if (i % 11 == 0)
                    b = a; // zero length
                KEntityHandle e;
                switch (i % 4) {
                case 0: e = line(a.x(), a.y(), b.x(), b.y()); break;
                case 1: e = makeEntity<KEntityCircle>(a.x(), a.y(), 1 + rng.bounded(20.0), 0, false); break;
                // The sweep stays below 6 radians, less than a full turn, so the arc is never a
                // whole circle.
                case 2: e = makeEntity<KEntityArc>(a.x(), a.y(), 1 + rng.bounded(20.0), 0, rng.bounded(6.0)); break;
                default: e = polyline({a, b, a + QPointF(5, 0)}); break;
                }
                all.append(e);
            }
            doc()->addEntities(all, false);
            for (const KEntityHandle &picked : all) {
                for (const bool atStart : {true, false}) {
                    KCurseTools::ExtendChoice choice;
                    const QPointF probe = atStart ? picked->startPoint() : picked->endPoint();
                    // Circles and other curves without an extendable end are skipped as the picked
                    // curve, but still serve as boundaries for the rest.
                    if (!KCurseTools::chooseExtendEnd(picked, probe, choice))
                        continue;
                    // The last argument chooses the search: true takes the nearest candidates
                    // first, false intersects them all. Everything else must be the same in both
                    // calls.
                    const ExtensionBoundary fast = KCurseTools::findExtensionBoundary(
                        doc(), choice.contour, choice.curve, picked, choice.atStart, true);
                    const ExtensionBoundary full = KCurseTools::findExtensionBoundary(
                        doc(), choice.contour, choice.curve, picked, choice.atStart, false);
                    QCOMPARE(fast.valid, full.valid);
                    QCOMPARE(fast.found, full.found);
                    // Distances are compared only when something was met. The boundary entities
                    // are not compared, since two curves can cross the extension at the same
                    // distance.
                    if (fast.found)
                        QVERIFY2(qAbs(fast.distance - full.distance) < 1e-9,
                                 qPrintable(QStringLiteral("round %1: %2 vs %3").arg(round).arg(fast.distance).arg(full.distance)));
                }
            }
        }
    }

    void trimRectangleWithMouse()
    {
        const KEntityHandle rect = polyline({{0, 0}, {20, 0}, {20, 10}, {0, 10}, {0, 0}}, 4);
        // The lead-in gives the rectangle craft data, so that the test can see it carried over to
        // the trimmed curve.
        KCraftMap craft;
        LeadCraftInfo lead;
        setCraftLeadIn(craft, lead);
        rect->setCraftMap(craft);
        doc()->addEntity(rect, false);
        enter("trimCurse");
        dispatch()->mouseMove(scr(QPointF(10, 10)), false);
        // The highlight is the top side only.
        const QImage preview = paintDispatch();
        QVERIFY(yellowNear(preview, QPointF(10, 10)));
        // The middle of the bottom side must stay dark; a highlight of the whole rectangle would
        // fail here.
        QVERIFY(!yellowNear(preview, QPointF(10, 0)));
        dispatch()->mousePress(scr(QPointF(10, 10)), Qt::LeftButton);
        QCOMPARE(stack()->count(), 1);
        const KEntityList now = doc()->entities();
        QCOMPARE(now.size(), 1);
        const KEntityHandle open = now.first();
        // The new curve starts at (0, 10), where the removed side ended, passes the old start
        // corner (0, 0) and ends at (20, 10). The doubled closing vertex is gone, so four points
        // remain.
        QCOMPARE(verticesOf(open), QList<QPointF>({{0, 10}, {0, 0}, {20, 0}, {20, 10}}));
        QVERIFY(!open->isClosed());
        QCOMPARE(open->layer(), 4);
        QVERIFY(open->craft.contains(KCraftKey::leadIn));
        stack()->undo();
        QCOMPARE(doc()->entities(), KEntityList({rect}));
    }

    void trimEllipse_data()
    {
        QTest::addColumn<double>("axisDegrees");
        QTest::addColumn<bool>("clockwise");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        // The quarter from 0 to pi/2 goes, which leaves pi/2 to 2pi. A clockwise ellipse runs
        // downwards, so the same remainder is 0 to -3pi/2. The parameters count from the major
        // axis, so turning the axis by 45 degrees changes neither pair.
        QTest::newRow("axis 0, counter-clockwise") << 0.0 << false << M_PI / 2 << 2 * M_PI;
        QTest::newRow("axis 0, clockwise") << 0.0 << true << 0.0 << -3 * M_PI / 2;
        QTest::newRow("axis 45, counter-clockwise") << 45.0 << false << M_PI / 2 << 2 * M_PI;
        QTest::newRow("axis 45, clockwise") << 45.0 << true << 0.0 << -3 * M_PI / 2;
    }

    // Clicked at 45 degrees from the major axis: the quarter from the major
    // end to the minor end goes.
    void trimEllipse()
    {
        QFETCH(double, axisDegrees);
        QFETCH(bool, clockwise);
        QFETCH(double, start);
        QFETCH(double, end);
        const double phi = qDegreesToRadians(axisDegrees);
        const double a = 20, b = 10;
        // The major axis is given as a vector from the centre and the minor one as a ratio, here
        // 0.5. The sign of the end parameter sets the direction.
        const KEntityHandle e = makeEntity<KEntityEllipse>(0, 0, a * std::cos(phi), a * std::sin(phi), b / a, 0.0,
                                                          clockwise ? -2 * M_PI : 2 * M_PI);
        e->setLayer(5, true);
        e->setCutEnabled(false);
        QVERIFY(e->isClosed());
        QCOMPARE(e->isClockwise(), clockwise);
        doc()->addEntity(e, false);
        // The point of the ellipse at 45 degrees from its axis.
        const double r = a * b / std::sqrt(std::pow(b * std::cos(M_PI / 4), 2) + std::pow(a * std::sin(M_PI / 4), 2));
        // With a = 20 and b = 10, r is 200 / sqrt(250), about 12.65. For axis 0 the click is
        // therefore at about (8.94, 8.94).
        const QPointF at(r * std::cos(phi + M_PI / 4), r * std::sin(phi + M_PI / 4));
        QCOMPARE(KCurseTools::ellipseQuarter(e, at), 1);
        // The highlight: edges of the first quarter only.
        const QList<KEdge> quarter = KCurseTools::trimHighlightEdges(doc(), at);
        QVERIFY(!quarter.isEmpty());
        // Every edge reaches into the quarter (the edge at a quarter point
        // may run a little past it).
        const auto inQuarter = [phi](const QPointF &p) {
            // The angle from the major axis, brought into 0 to 360. fmod keeps the sign of its
            // argument, hence the added 720: -225 becomes 495 and then 135.
            const double m = std::fmod(qRadiansToDegrees(std::atan2(p.y(), p.x()) - phi) + 720.0, 360.0);
            // A hundredth of a degree is allowed on both sides; a point on the axis may come out
            // just below 360 instead of at 0.
            return m < 90.01 || m > 359.99;
        };
        for (const KEdge &edge : quarter)
            QVERIFY(inQuarter(edge.startPoint()) || inQuarter(edge.endPoint()));
        enter("trimCurse");
        dispatch()->mouseMove(scr(at), false);
        dispatch()->mousePress(scr(at), Qt::LeftButton);
        QCOMPARE(stack()->count(), 1);
        const KEntityHandle made = doc()->entities().first();
        QCOMPARE(made->type(), ELLIPSE);
        const auto *el = static_cast<const KEntityEllipse *>(made.data());
        // The cut falls on the quarter points themselves and not at the click, so the parameters
        // must match almost exactly.
        QVERIFY(qAbs(el->startParam() - start) < 1e-12);
        QVERIFY(qAbs(el->endParam() - end) < 1e-12);
        QCOMPARE(made->layer(), 5);
        QVERIFY(!made->isCutEnabled());
        stack()->undo();
        QCOMPARE(doc()->entities(), KEntityList({e}));
    }

    void trimRefusals_data()
    {
        QTest::addColumn<KEntityHandle>("entity");
        QTest::addColumn<QPointF>("at");
        QTest::newRow("circle") << makeEntity<KEntityCircle>(0, 0, 10, 0, false) << QPointF(10, 0);
        QTest::newRow("open polyline") << polyline({{0, 0}, {10, 0}, {10, 10}}) << QPointF(5, 0);
        QTest::newRow("line") << line(0, 0, 10, 0) << QPointF(5, 0);
        // Half an ellipse with minor radius 5, so the click at (0, 5) is on the curve: it is
        // refused for being open, not for being missed.
        QTest::newRow("open ellipse") << makeEntity<KEntityEllipse>(0, 0, 10, 0, 0.5, 0, M_PI) << QPointF(0, 5);
        QTest::newRow("nothing there") << line(50, 50, 60, 50) << QPointF(0, 0);
    }

    void trimRefusals()
    {
        QFETCH(KEntityHandle, entity);
        QFETCH(QPointF, at);
        doc()->addEntity(entity, false);
        enter("trimCurse");
        clickAt(at);
        QCOMPARE(stack()->count(), 0);
        // A refusal leaves the very same entity in the document, not a trimmed or copied one.
        QCOMPARE(doc()->entities(), KEntityList({entity}));
    }

    void separateWithMouse_data()
    {
        QTest::addColumn<KEntityHandle>("entity");
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<double>("headLength");
        QTest::addColumn<double>("tailLength");
        QTest::newRow("line") << line(0, 0, 10, 0) << QPointF(4, 0) << 4.0 << 6.0;
        // The outline is 60 long and the click lies 20 + 5 = 25 along it, which leaves 35. The
        // start corner acts as the second cut, so a closed curve gives two open pieces.
        QTest::newRow("closed rectangle") << polyline({{0, 0}, {20, 0}, {20, 10}, {0, 10}, {0, 0}}) << QPointF(20, 5)
                                          << 25.0 << 35.0;
        // Lengths of 0 mark a refusal. The click is 0.0004 from the start, or 0.0005 from the end
        // in the next row, where a piece of almost no length would result.
        QTest::newRow("at the very start") << line(0, 0, 10, 0) << QPointF(0.0004, 0) << 0.0 << 0.0;
        QTest::newRow("at the very end") << line(0, 0, 10, 0) << QPointF(9.9995, 0) << 0.0 << 0.0;
    }

    // Both pieces keep the layer and the cut flag of the separated curve.
    void separateWithMouse()
    {
        QFETCH(KEntityHandle, entity);
        QFETCH(QPointF, at);
        QFETCH(double, headLength);
        QFETCH(double, tailLength);
        mainView()->setFactor(40.0); // a 5-pixel pick is 0.125 units
        entity->setLayer(7, true);
        entity->setCutEnabled(false);
        doc()->addEntity(entity, false);
        // This tool is entered with an empty cache, unlike the other two, which get their two
        // points from enter().
        dispatch()->clearCachePoints();
        dispatch()->setCurrentOperation(QStringLiteral("separateCurse"));
        clickAt(at);
        if (headLength == 0.0) {
            QCOMPARE(stack()->count(), 0);
            QCOMPARE(doc()->entities(), KEntityList({entity}));
            return;
        }
        QCOMPARE(stack()->count(), 1);
        const KEntityList now = doc()->entities();
        QCOMPARE(now.size(), 2);
        QList<double> lengths;
        for (const KEntityHandle &piece : now) {
            QCOMPARE(piece->layer(), 7);
            QVERIFY(!piece->isCutEnabled());
            QVERIFY(!piece->isClosed());
            lengths.append(piece->contour(0.01).length());
        }
        // Sorted because the order of the two pieces in the document is not part of what is
        // checked.
        std::sort(lengths.begin(), lengths.end());
        QVERIFY(qAbs(lengths.at(0) - std::min(headLength, tailLength)) < 1e-6);
        QVERIFY(qAbs(lengths.at(1) - std::max(headLength, tailLength)) < 1e-6);
        stack()->undo();
        QCOMPARE(doc()->entities(), KEntityList({entity}));
        // Undo must return the original with its own cut flag, untouched by the edit.
        QVERIFY(!entity->isCutEnabled());
    }

    // Hostile points, an empty document, a zero factor and odd caches give no
    // edit and no crash.
    void hostileInput()
    {
        const KEntityHandle l = line(0, 0, 10, 0);
        const KEntityHandle rect = polyline({{0, 0}, {20, 0}, {20, 10}, {0, 10}, {0, 0}});
        // The last point is finite, but its squares overflow to infinity, so a check for finite
        // coordinates alone does not catch it.
        const QList<QPointF> bad = {QPointF(kNaN, 0), QPointF(0, kInf), QPointF(-kInf, kNaN), QPointF(1e300, -1e300)};
        // The filled round comes last, so the two entities are still in the document for the
        // direct calls and the count below.
        for (const bool filled : {false, true}) {
            doc()->clear(false);
            if (filled)
                doc()->addEntities({l, rect}, false);
            for (const char *tool : {"extendCurse", "trimCurse", "separateCurse"}) {
                enter(tool);
                for (const QPointF &p : bad) {
                    dispatch()->mouseMove(p, false);
                    dispatch()->mousePress(p, Qt::LeftButton);
                    dispatch()->mouseRelease(p);
                    // Puts the bad point straight into the cache, in case the mouse move refused
                    // it. The paint and the press at an ordinary pixel then have to work from it.
                    dispatch()->setCachePoints({p, p});
                    paintDispatch();
                    dispatch()->mousePress(QPointF(10, 10), Qt::LeftButton);
                    dispatch()->mouseRelease(p);
                }
                // With no cached points, neither the paint nor the press may reach for the two
                // entries the tools normally have.
                dispatch()->setCachePoints({});
                paintDispatch();
                dispatch()->mousePress(QPointF(10, 10), Qt::LeftButton);
            }
        }
        QCOMPARE(stack()->count(), 0);
        QVERIFY(!KCurseTools::pickEntityNearCursor(nullptr, QPointF(0, 0), 1));
        QVERIFY(!KCurseTools::pickEntityNearCursor(doc(), QPointF(0, 0), kNaN));
        // An empty path has no end segment to extend, so the search reports itself as not valid
        // rather than as nothing found.
        QVERIFY(!KCurseTools::findExtensionBoundary(doc(), KCutPath(), KEntityHandle(), KEntityHandle(), false).valid);
        // A zero-length end segment has no direction: nothing to search.
        const KCutPath point{KEdge::makeLine(QPointF(1, 1), QPointF(1, 1))};
        QVERIFY(!KCurseTools::findExtensionBoundary(doc(), point, KEntityHandle(), KEntityHandle(), false).valid);
        QVERIFY(KCurseTools::separateAt(doc(), QPointF(kNaN, kNaN)).isEmpty());
        QVERIFY(!KCurseTools::trimAt(doc(), QPointF(kInf, 0)));
        // Both axes are zero, so no direction exists from which to tell the quarters apart, and no
        // curve comes back.
        QVERIFY(!KCurseTools::trimmedEllipse(makeEntity<KEntityEllipse>(0, 0, 0, 0, 0.5, 0, 2 * M_PI), QPointF(1, 1)));
        // Nothing was left behind by the refusals.
        QCOMPARE(doc()->entityCount(), 2);
        // The cache of a left tool is emptied.
        enter("extendCurse");
        // Cached points belong to the active tool; left in place, they would reach the next one as
        // its own.
        dispatch()->setCurrentOperation(QStringLiteral("select"));
        QVERIFY(dispatch()->cachePoints().isEmpty());
    }
};

// The view and its painting are used here, so the test runs with a GUI application object, unlike
// the settings tests.
QTEST_MAIN(TestCurseTools)
#include "test_cursetools.moc"
