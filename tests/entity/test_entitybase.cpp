// Entity base: state word defaults, layers and the layer tables, selection,
// display colour, property copies, same-shape test, reversed edge craft and
// the user extension.

#include "entitytesthelpers.h"

#include "entity/kentityviewlink.h"
#include "geometry/kcurvehelpers.h"
#include "log/kstatictables.h"
#include "settings/kusersetting.h"

#include <QObject>
#include <QPainterPath>
#include <QtMath>
#include <QtTest>

#include <functional>

using namespace EntityTest;

namespace {

using Factory = std::function<KEntityHandle()>;

// Builds one fixed sample entity for a kind name, so the expected numbers in the data rows depend
// on the values here: the arc is a quarter turn of radius 1, the circle has centre (1, 1) and
// radius 2. An unknown name ends the whole run through qFatal, so a misspelt row cannot reach a
// test with an empty handle.
KEntityHandle makeKind(const QString &kind)
{
    if (kind == "point")
        return makeEntity<KEntityPoint>(2, 3);
    if (kind == "line")
        return makeEntity<KEntityLine>(0, 0, 3, 4);
    if (kind == "polyline")
        return square(10, true);
    if (kind == "arc")
        return makeEntity<KEntityArc>(0, 0, 1, 0, M_PI / 2);
    if (kind == "circle")
        return makeEntity<KEntityCircle>(1, 1, 2, 0, false);
    if (kind == "spline") {
        // A straight run followed by one cubic, so the spline has both kinds of piece; it starts
        // at (0, 0) and ends at the cubic's last point (4, 3), which the start and end point test
        // relies on.
        QPainterPath p;
        p.moveTo(0, 0);
        p.lineTo(4, 0);
        p.cubicTo(5, 1, 5, 2, 4, 3);
        return makeEntity<KEntitySpline>(p);
    }
    if (kind == "ellipse")
        return makeEntity<KEntityEllipse>(0, 0, 10, 0, 0.5, 0, 2 * M_PI);
    qFatal("unknown kind");
    return {};
}

// The order matters: the point has to stay first because the start point rows skip it with mid(1),
// and every kind added here also becomes a row of the tests that loop over the list.
const QStringList allKinds = {"point", "line", "polyline", "arc", "circle", "spline", "ellipse"};

// Restores the process-wide layer tables after a test changed them.
struct LayerTablesGuard
{
    // The tables are copied when the guard is constructed, so a test must declare it before its
    // first write to them. The destructor also runs when a failing check returns early from the
    // test, and later tests then still find the tables as they were.
    QList<bool> frozen = VxStatic::layerFrozen;
    QList<bool> visible = VxStatic::layerVisible;
    ~LayerTablesGuard()
    {
        VxStatic::layerFrozen = frozen;
        VxStatic::layerVisible = visible;
    }
};

} // namespace

// Each test slot with a _data partner runs once per row and builds its own entities, so nothing
// carries over through them. What the tests do share is process-wide: the layer tables, the purple
// display setting and the main view link. A test that changes one of these has to put it back.
class TestEntityBase : public QObject
{
    Q_OBJECT
private slots:
    void newEntityDefaults_data();
    void newEntityDefaults();
    void setLayer_data();
    void setLayer();
    void layerTablesReadInsideTheirBounds_data();
    void layerTablesReadInsideTheirBounds();
    void frozenLayerSelection_data();
    void frozenLayerSelection();
    void displayColour_data();
    void displayColour();
    void copyPropertiesKeepsTargetShapeBits_data();
    void copyPropertiesKeepsTargetShapeBits();
    void cloneRecomputesCutPath();
    void translatedCopyMovesCaches_data();
    void translatedCopyMovesCaches();
    void movedCopiesKeepTheirPathsWhenOneHolderChanges_data();
    void movedCopiesKeepTheirPathsWhenOneHolderChanges();
    void runOfMovesGivesTheStepByStepPath_data();
    void runOfMovesGivesTheStepByStepPath();
    void isLikeShape_data();
    void isLikeShape();
    void remapEdgeCraftReversed();
    void reversedRenumbersStartPoint_data();
    void reversedRenumbersStartPoint();
    void userExtension();
    void setCraftMapMarksCutPathOnly();
    void startAndEndPoints_data();
    void startAndEndPoints();
    void cloneEntityList();
};

void TestEntityBase::newEntityDefaults_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QRectF>("bounds");
    QTest::addColumn<double>("tolerance");
    // A point's box is expected with sides of 1e-5, not zero, starting at the point itself.
    QTest::newRow("point") << "point" << QRectF(2, 3, 1e-5, 1e-5) << 1e-12;
    QTest::newRow("line") << "line" << QRectF(0, 0, 3, 4) << 1e-12;
    QTest::newRow("polyline") << "polyline" << QRectF(0, 0, 10, 10) << 1e-12;
    QTest::newRow("arc") << "arc" << QRectF(0, 0, 1, 1) << 1e-12;
    // Centre 1 less radius 2 gives -1 on both axes, and the diameter gives the width and height of
    // 4.
    QTest::newRow("circle") << "circle" << QRectF(-1, -1, 4, 4) << 1e-12;
    // The ellipse's contour is its sampled outline, within the chord tolerance.
    QTest::newRow("ellipse") << "ellipse" << QRectF(-10, -5, 20, 10) << 0.05;
}

// The checks run in a fixed order: state word and caches first, bounds last. The bounds read
// clears both dirty bits, so moving it up would make the checks for a fresh entity fail.
void TestEntityBase::newEntityDefaults()
{
    QFETCH(QString, kind);
    QFETCH(QRectF, bounds);
    QFETCH(double, tolerance);
    const KEntityHandle e = makeKind(kind);
    QCOMPARE(e->layer(), 1);
    QVERIFY(e->isCutEnabled());
    QVERIFY(!e->testState(KEntity::SelectedState));
    QVERIFY(!e->isSelected());
    QVERIFY(e->testState(KEntity::CutPathDirtyState));
    QVERIFY(e->testState(KEntity::BoundsDirtyState));
    // Everything a new entity may have set is masked out, and the rest of the word must be zero.
    // Closed and clockwise are in the mask because they depend on the kind; layer, cut enabled and
    // the dirty bits are there because they are checked one by one above.
    const quint32 others = ~quint32(KEntity::LayerMask | KEntity::CutPathDirtyState | KEntity::BoundsDirtyState
                                    | KEntity::CutEnabledState | KEntity::ClosedState | KEntity::ClockwiseState);
    QCOMPARE(e->state & others, 0u);
    QCOMPARE(e->order, 0);
    QVERIFY(e->craft.isEmpty());
    QVERIFY(e->attributes.isEmpty());
    QVERIFY(e->boundsCache.isNull());
    // Asked before levels() is called: a new entity reports no levels, yet the two reads that
    // follow must find five slots in each list.
    QVERIFY(!e->drawCache.hasLevels());
    QCOMPARE(int(e->drawCache.levels().cutPathValid.size()), 5);
    QCOMPARE(int(e->drawCache.levels().contourPolygons.size()), 5);

    // One read of the bounds must leave the cut path up to date as well, as the two flag checks
    // after it show.
    const QRectF r = e->boundingRect();
    QVERIFY(!e->testState(KEntity::BoundsDirtyState));
    QVERIFY(!e->testState(KEntity::CutPathDirtyState));
    QVERIFY2(fuzzyEqual(r.left(), bounds.left(), tolerance) && fuzzyEqual(r.top(), bounds.top(), tolerance)
                 && fuzzyEqual(r.right(), bounds.right(), tolerance)
                 && fuzzyEqual(r.bottom(), bounds.bottom(), tolerance),
             qPrintable(QString("%1 %2 %3 %4").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height())));
}

void TestEntityBase::setLayer_data()
{
    QTest::addColumn<int>("layer");
    QTest::addColumn<int>("stored");
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("16") << 16 << 16;
    QTest::newRow("19, the last layer") << 19 << 19;
    // Past the layer lists the word keeps the value (the job file does the
    // same); only the table reads are bounded.
    QTest::newRow("20 is kept") << 20 << 20;
    QTest::newRow("25 is kept") << 25 << 25;
    QTest::newRow("63 is kept") << 63 << 63;
    // The layer field holds six bits, values 0 to 63. 64 is 1000000 in binary, so its low six bits
    // are 0; 70 is 64 + 6 and leaves 6; -1 has every bit set and leaves 63.
    QTest::newRow("64 keeps its low six bits") << 64 << 0;
    QTest::newRow("70 keeps its low six bits") << 70 << 6;
    QTest::newRow("-1 keeps its low six bits") << -1 << 63;
}

void TestEntityBase::setLayer()
{
    QFETCH(int, layer);
    QFETCH(int, stored);
    const KEntityHandle e = makeKind("polyline");
    e->boundingRect(); // clean caches
    // Taken once the caches are clean, so the comparison below also shows that changing the layer
    // sets neither dirty bit and does not spill into the bits beside the layer field.
    const quint32 before = e->state;
    e->setLayer(layer, false);
    QCOMPARE(e->layer(), stored);
    QCOMPARE(e->state & ~quint32(KEntity::LayerMask), before & ~quint32(KEntity::LayerMask));
    // Every table read stays inside the table.
    QCOMPARE(e->displayColor(), VxStatic::layerColors.at(std::min(stored, VxStatic::layerCount - 1)));
    QVERIFY(e->isLayerVisible());

    // Switching the cut off must not mark any cache dirty either, since the shape and its path
    // stay the same.
    e->setCutEnabled(false);
    QVERIFY(!e->isCutEnabled());
    QVERIFY(!e->testState(KEntity::CutPathDirtyState) && !e->testState(KEntity::BoundsDirtyState));
}

void TestEntityBase::layerTablesReadInsideTheirBounds_data()
{
    QTest::addColumn<int>("rawLayer");
    QTest::newRow("25") << 25;
    QTest::newRow("20") << 20;
    QTest::newRow("63") << 63;
}

void TestEntityBase::layerTablesReadInsideTheirBounds()
{
    // The state word is a public member: a layer beyond the tables written
    // straight into it reads the last entry of every table.
    QFETCH(int, rawLayer);
    LayerTablesGuard guard;
    const KEntityHandle e = makeKind("line");
    // The field is cleared before the new number is put in. A new entity is on layer 1, and or-ing
    // 20 straight onto that would give 21.
    e->state = (e->state & ~quint32(KEntity::LayerMask)) | quint32(rawLayer);
    e->setState(KEntity::SelectedState, true);
    QCOMPARE(e->layer(), rawLayer);
    QCOMPARE(e->displayColor(), VxStatic::layerColors.at(19));
    QVERIFY(e->isSelected());
    QVERIFY(e->isLayerVisible());
    // Flipping only entry 19 changes the answers for layers 20, 25 and 63 alike, which shows that
    // the frozen and visible reads are bounded in the same way as the colour read.
    VxStatic::layerFrozen[19] = true;
    VxStatic::layerVisible[19] = false;
    QVERIFY(!e->isSelected());
    QVERIFY(!e->isLayerVisible());
}

void TestEntityBase::frozenLayerSelection_data()
{
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("frozen");
    QTest::addColumn<bool>("isSelected");
    QTest::newRow("selected, layer not frozen") << true << false << true;
    QTest::newRow("selected, layer frozen") << true << true << false;
    QTest::newRow("not selected") << false << false << false;
    QTest::newRow("not selected, layer frozen") << false << true << false;
}

void TestEntityBase::frozenLayerSelection()
{
    QFETCH(bool, selected);
    QFETCH(bool, frozen);
    QFETCH(bool, isSelected);
    LayerTablesGuard guard;
    const KEntityHandle e = makeKind("circle");
    e->setLayer(4, false);
    e->setState(KEntity::SelectedState, selected);
    VxStatic::layerFrozen[4] = frozen;
    // Layer 1 is where a new entity starts, so a lookup that missed the move to layer 4 would find
    // the opposite flag and fail the first two rows.
    VxStatic::layerFrozen[1] = !frozen; // another layer's flag does not count
    QCOMPARE(e->isSelected(), isSelected);
    // Freezing a layer only changes the answer of isSelected(). The selected bit stays in the
    // state word, so the selection shows again once the layer is no longer frozen.
    QCOMPARE(e->testState(KEntity::SelectedState), selected);
}

// The rows pin down which rule wins when several apply. The first has cut disabled, cut done and
// the red switch together and must be white; the second drops only the disabling and must be red,
// not blue; the cut-done circle also has a pending manual order and must be blue. A new rule in
// displayColor() needs a row that sets it against its neighbours.
void TestEntityBase::displayColour_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<quint32>("setBits");
    QTest::addColumn<bool>("cutEnabled");
    QTest::addColumn<bool>("redOpen");
    QTest::addColumn<bool>("purple");
    QTest::addColumn<QColor>("colour");
    const quint32 none = 0;
    QTest::newRow("cut disabled: white before everything") << "line" << quint32(KEntity::CutDoneState) << false
                                                           << true << false << QColor(Qt::white);
    QTest::newRow("open with the red switch") << "line" << quint32(KEntity::CutDoneState) << true << true << false
                                              << QColor(Qt::red);
    QTest::newRow("closed ignores the red switch") << "circle" << none << true << true << false
                                                   << VxStatic::layerColors.at(1);
    QTest::newRow("cut done: blue") << "circle" << quint32(KEntity::CutDoneState | KEntity::ManualOrderPendingState)
                                    << true << false << false << QColor(Qt::blue);
    QTest::newRow("manual order pending: white") << "circle" << quint32(KEntity::ManualOrderPendingState) << true
                                                 << false << true << QColor(Qt::white);
    QTest::newRow("purple and selected: magenta") << "circle" << quint32(KEntity::SelectedState) << true << false
                                                  << true << QColor(Qt::magenta);
    QTest::newRow("purple, not selected: layer colour") << "circle" << none << true << false << true
                                                        << VxStatic::layerColors.at(1);
    QTest::newRow("selected without purple: layer colour") << "circle" << quint32(KEntity::SelectedState) << true
                                                           << false << false << VxStatic::layerColors.at(1);
}

void TestEntityBase::displayColour()
{
    QFETCH(QString, kind);
    QFETCH(quint32, setBits);
    QFETCH(bool, cutEnabled);
    QFETCH(bool, redOpen);
    QFETCH(bool, purple);
    QFETCH(QColor, colour);

    // A plain QObject can stand in for the main view here, because the red switch is a dynamic
    // property found by its name.
    QObject view;
    view.setProperty("notClosedRedVisible", redOpen);
    KEntityViewLink::setMainView(&view);
    KUserSetting::instance()->setIsPurpleShowEntity(purple);

    const KEntityHandle e = makeKind(kind);
    e->setState(setBits, true);
    e->setCutEnabled(cutEnabled);
    QCOMPARE(e->displayColor(), colour);

    // View and setting are put back for the rows and tests that follow. The second row's line is
    // then asked again: with no view the red rule drops out, and its cut-done bit makes it blue.
    KEntityViewLink::setMainView(nullptr);
    KUserSetting::instance()->setIsPurpleShowEntity(false);
    // Without a main view open entities are never shown red.
    if (kind == "line" && cutEnabled && redOpen)
        QCOMPARE(e->displayColor(), QColor(Qt::blue));
}

// The source is closed and clockwise, so a target that took over its shape bits would show it: the
// arc and the point would change in both bits, the line in closed and the circle in clockwise.
void TestEntityBase::copyPropertiesKeepsTargetShapeBits_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("targetClosed");
    QTest::addColumn<bool>("targetClockwise");
    QTest::newRow("open line") << "line" << false << true;
    QTest::newRow("counter-clockwise arc") << "arc" << false << false;
    QTest::newRow("counter-clockwise circle") << "circle" << true << false;
    QTest::newRow("point") << "point" << false << false;
}

void TestEntityBase::copyPropertiesKeepsTargetShapeBits()
{
    QFETCH(QString, target);
    QFETCH(bool, targetClosed);
    QFETCH(bool, targetClockwise);

    const KEntityHandle source = square(10, true);
    QVERIFY(source->isClosed() && source->isClockwise());
    // All the bits that must travel, with the two multi-bit fields filled in: the vision group as
    // 0xA5, a mix of ones and zeros, and the fly-cut kind as 3. A field copied only in part would
    // come out as a different number.
    const quint32 copied = KEntity::SelectedState | KEntity::NegativeState | KEntity::MarkerState
                           | KEntity::Bit16State | (quint32(0xA5) << KEntity::VisionGroupShift)
                           | KEntity::FlyCutGroupState | (quint32(3) << KEntity::FlyCutKindShift)
                           | KEntity::CubeThroughState | KEntity::FlyCutPatternState;
    source->setState(copied, true);
    // Cut done and manual order pending belong to the source's own progress and must not reach the
    // target, so they are set here only to be found missing below.
    source->setState(KEntity::CutDoneState | KEntity::ManualOrderPendingState, true);
    source->setLayer(7, false);
    source->setCutEnabled(false);
    source->order = 42;
    KCraftMap craft;
    CompensateCraftInfo cs;
    cs.l = 0.2;
    setCraftCompensate(craft, cs);
    addCraftCoolPoint(craft, 1, 0.5);
    source->setCraftMap(craft);
    source->attributes.insert("li", 1);
    source->attributes.insert("usrExt", QVariantMap{{"k", 2}});
    source->attributes.insert("notCarried", 3);
    source->breakUpPath = KCutPath{KEdge::makeLine({0, 0}, {1, 1})};

    const KEntityHandle t = makeKind(target);
    // Cleans the target's caches first. Without this both dirty bits would still be set from
    // construction, and the checks below could not tell that the copy marks the cut path and
    // leaves the bounds alone.
    t->boundingRect();
    source->copyPropertiesTo(t);

    QCOMPARE(t->isClosed(), targetClosed);
    QCOMPARE(t->isClockwise(), targetClockwise);
    QVERIFY(!t->testState(KEntity::CutDoneState));
    QVERIFY(!t->testState(KEntity::ManualOrderPendingState));
    QCOMPARE(t->state & copied, copied);
    QCOMPARE(t->layer(), 7);
    QVERIFY(!t->isCutEnabled());
    QCOMPARE(t->visionGroup(), 0xA5);
    QCOMPARE(t->flyCutKind(), 3);
    QCOMPARE(t->order, 42);
    QCOMPARE(t->craft, craft);
    QVERIFY(t->testState(KEntity::CutPathDirtyState));
    QVERIFY(!t->testState(KEntity::BoundsDirtyState));
    // The negative setting lives in two places, the state word and the edge chain, and both must
    // agree after the copy. The chain must also still be built, because the target's geometry has
    // not changed.
    QVERIFY(t->edgeChain.isNegative());
    QVERIFY(t->edgeChain.isBuilt());
    QCOMPARE(t->breakUpPath.path(), source->breakUpPath.path());
    // Attributes are carried by key, not wholesale: of the three set on the source only these two
    // arrive. The target had none of its own, so the full key list can be compared.
    QCOMPARE(t->attributes.keys(), (QStringList{"li", "usrExt"}));
}

void TestEntityBase::cloneRecomputesCutPath()
{
    const KEntityHandle e = square(10, false);
    e->setState(KEntity::SelectedState, true);
    e->order = 9;
    KCraftMap craft;
    setCraftOverCut(craft, OverCutCraftInfo());
    e->setCraftMap(craft);
    // Brings the source's caches up to date, so that the dirty bits seen on the clone below come
    // from cloning and were not simply copied from a source that was still dirty.
    e->boundingRect();

    const KEntityHandle c = e->clone();
    QVERIFY(c != e);
    QVERIFY(c->testState(KEntity::SelectedState));
    QCOMPARE(c->order, 9);
    QCOMPARE(c->craft, craft);
    QVERIFY(c->testState(KEntity::CutPathDirtyState));
    QVERIFY(c->testState(KEntity::BoundsDirtyState));
    QCOMPARE(c->params(), e->params());
    // The clone works its path out anew from the copied craft, while the source answers from its
    // cache; the two must agree.
    QCOMPARE(c->cutPath(), e->cutPath());
}

void TestEntityBase::translatedCopyMovesCaches_data()
{
    QTest::addColumn<QString>("kind");
    for (const QString &k : allKinds)
        QTest::newRow(qPrintable(k)) << k;
}

void TestEntityBase::translatedCopyMovesCaches()
{
    QFETCH(QString, kind);
    const KEntityHandle e = makeKind(kind);
    e->setState(KEntity::SelectedState, true);
    e->order = 5;
    e->breakUpPath = KCutPath{KEdge::makeLine({0, 0}, {2, 0})};
    const double dx = 12.5;
    const double dy = -3.25;
    // The source is new and its caches have never been read, so translated() has to bring them up
    // to date itself before it can hand shifted ones to the copy. The next checks look at both
    // entities for that reason.
    const KEntityHandle m = e->translated(dx, dy);
    QCOMPARE(m->type(), e->type());
    QVERIFY(!e->testState(KEntity::CutPathDirtyState) && !e->testState(KEntity::BoundsDirtyState));
    QVERIFY(!m->testState(KEntity::CutPathDirtyState));
    QVERIFY(!m->testState(KEntity::BoundsDirtyState));
    // Reads the cache member directly. Going through cutPath() could recompute a stale path and
    // hide that the copy was handed a wrong one.
    QCOMPARE(m->cutPathCache, e->cutPath().translated(dx, dy));
    QCOMPARE(m->boundsCache, e->boundingRect().translated(dx, dy));
    QVERIFY(m->edgeChain == e->edgeChain.translated(dx, dy));
    QCOMPARE(m->breakUpPath.path(), e->breakUpPath.translated(dx, dy));
    QVERIFY(m->testState(KEntity::SelectedState));
    QCOMPARE(m->order, 5);
    QCOMPARE(m->isClosed(), e->isClosed());
    QCOMPARE(m->isClockwise(), e->isClockwise());
    QVERIFY(fuzzyEqual(m->minX, e->minX + dx) && fuzzyEqual(m->maxY, e->maxY + dy));
}

// A source, its copy, the copy's copy and a second copy of the source: the
// copies' paths are read only after one of them had its craft changed (a new
// path computed for it alone); every other one still gives the path it had.
void TestEntityBase::movedCopiesKeepTheirPathsWhenOneHolderChanges_data()
{
    // Three kinds times five choices of the changed holder give fifteen rows. A kind listed here
    // must get a different path from an over-cut, or the check that the changed holder's path is
    // its own would fail.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("changed"); // -1 none, 0 source, 1 copy, 2 copy of the copy, 3 second copy
    for (const QString &k : {QStringLiteral("polyline"), QStringLiteral("circle"), QStringLiteral("ellipse")})
        for (int changed = -1; changed <= 3; ++changed)
            QTest::newRow(qPrintable(QStringLiteral("%1 changed %2").arg(k).arg(changed))) << k << changed;
}

void TestEntityBase::movedCopiesKeepTheirPathsWhenOneHolderChanges()
{
    QFETCH(QString, kind);
    QFETCH(int, changed);
    const KEntityHandle source = makeKind(kind);
    const KCutPath p0 = source->cutPath();
    QVERIFY(!p0.isEmpty());
    const KCutPath p1 = p0.translated(0.1, -0.7);
    // Moved on from p1, not from p0 by the summed offset, because the copy of the copy is also
    // made in two steps and rounds twice.
    const KCutPath p2 = p1.translated(3.3, 0.2);
    const KCutPath p3 = p0.translated(-5.5, 1e-3);

    const KEntityHandle copy = source->translated(0.1, -0.7);
    const KEntityHandle copyOfCopy = copy->translated(3.3, 0.2);
    const KEntityHandle second = source->translated(-5.5, 1e-3);
    const QList<KEntityHandle> holders{source, copy, copyOfCopy, second};
    const QList<KCutPath> expected{p0, p1, p2, p3};

    if (changed >= 0) {
        const KEntityHandle &h = holders.at(changed);
        KCraftMap craft;
        OverCutCraftInfo over;
        over.l = 2.0;
        setCraftOverCut(craft, over);
        h->setCraftMap(craft);
        const KCutPath own = h->cutPath();
        QVERIFY(own != expected.at(changed));
        KCraftMap applied = craft;
        // The changed holder's path must be the one its own, already moved, edge chain gives for
        // the new craft, and not a moved version of the source's path.
        QCOMPARE(own, h->edgeChain.craftCutPath(applied));
    }
    for (int i = 0; i < holders.size(); ++i) {
        if (i == changed)
            continue;
        // For an unchanged copy this is the first time its path is read since it was made, so it
        // is resolved only after the other holder has changed.
        QCOMPARE(holders.at(i)->cutPath(), expected.at(i));
    }
    // Read again once every copy has its own: nothing moved under them.
    for (int i = 0; i < holders.size(); ++i)
        if (i != changed)
            QCOMPARE(holders.at(i)->cutPath(), expected.at(i));
}

// A copy moved again and again gives the path that moving the edges at each
// step gives (not one move by the sum, which rounds differently), over short
// and long runs; the source is unchanged.
void TestEntityBase::runOfMovesGivesTheStepByStepPath_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("moves");
    for (const QString &k : {QStringLiteral("polyline"), QStringLiteral("line"), QStringLiteral("arc")})
        for (int moves : {1, 2, 16, 17, 40})
            QTest::newRow(qPrintable(QStringLiteral("%1 x%2").arg(k).arg(moves))) << k << moves;
}

void TestEntityBase::runOfMovesGivesTheStepByStepPath()
{
    QFETCH(QString, kind);
    QFETCH(int, moves);
    const KEntityHandle source = makeKind(kind);
    const KCutPath original = source->cutPath();
    KCutPath stepped = original;
    QList<KEntityHandle> run{source};
    for (int i = 0; i < moves; ++i) {
        // The offsets differ at every step: (0.1, -0.3), then (0.2, -0.15), then (0.3, -0.1). A
        // step left out, repeated or taken from the wrong place therefore gives a different path.
        const double dx = 0.1 * (i + 1), dy = -0.3 / (i + 1);
        run.append(run.last()->translated(dx, dy));
        stepped = stepped.translated(dx, dy);
    }
    // The end of the run is read before any entity in between, so its path has to come out right
    // without the earlier ones having been asked for theirs.
    QCOMPARE(run.last()->cutPath(), stepped);
    // Every step between still reads its own place in the run.
    KCutPath at = original;
    // Entry 0 is the source, so entry i was made by loop step i - 1 above, whose offsets 0.1 * (i
    // - 1 + 1) and -0.3 / (i - 1 + 1) are the ones used here.
    for (int i = 1; i < run.size(); ++i) {
        at = at.translated(0.1 * i, -0.3 / i);
        QCOMPARE(run.at(i)->cutPath(), at);
    }
    QCOMPARE(source->cutPath(), original);
}

void TestEntityBase::isLikeShape_data()
{
    QTest::addColumn<double>("sideA");
    QTest::addColumn<double>("sideB");
    QTest::addColumn<double>("tolerance");
    QTest::addColumn<bool>("flyCutBit");
    QTest::addColumn<bool>("alike");
    QTest::newRow("equal squares, tiny tolerance") << 10.0 << 10.0 << 1e-9 << false << true;
    // The areas are 100 and 100.2001, well inside the 0.75 limit, so in this row and the next only
    // the tolerance decides.
    QTest::newRow("10 and 10.01, tolerance 0.01") << 10.0 << 10.01 << 0.01 << false << false;
    QTest::newRow("10 and 10.01, tolerance 0.05") << 10.0 << 10.01 << 0.05 << false << true;
    // 10.04 squared is 100.8016, an area difference of about 0.80. The tolerance of 1.0 is wide
    // enough for the sides, so it is the area limit that refuses the pair.
    QTest::newRow("area differs by 0.75 or more") << 10.0 << 10.04 << 1.0 << false << false;
    QTest::newRow("fly-cut group bit") << 10.0 << 10.0 << 1.0 << true << false;
}

void TestEntityBase::isLikeShape()
{
    QFETCH(double, sideA);
    QFETCH(double, sideB);
    QFETCH(double, tolerance);
    QFETCH(bool, flyCutBit);
    QFETCH(bool, alike);
    const KEntityHandle a = square(sideA, true);
    const KEntityHandle b = square(sideB, false, QPointF(100, -50)); // placement and direction do not count
    if (flyCutBit)
        b->setState(KEntity::FlyCutGroupState, true);
    // Asked in both directions because the answer must not depend on which entity is the argument;
    // in the fly-cut row only b has the bit set.
    QCOMPARE(a->isLikeShape(*b, tolerance), alike);
    QCOMPARE(b->isLikeShape(*a, tolerance), alike);
}

void TestEntityBase::remapEdgeCraftReversed()
{
    // Four-edge contour: joint at (edge 0, 0.25), cooling point at (edge 2,
    // 0.1), start point at (edge 1, 0).
    const KEntityHandle e = square(10, true);
    KCraftMap craft;
    EdgeMicroJoint j;
    j.l = 1.5;
    j.ld.t = 2;
    addCraftMicroJoint(craft, 0, 0.25, j);
    addCraftCoolPoint(craft, 2, 0.1);
    StartPointCraftInfo sp;
    sp.v = 1;
    sp.idx = 1;
    sp.p = 0.0;
    sp.va = 1.5;
    setCraftStartPoint(craft, sp);
    LeadCraftInfo li;
    li.t = 1;
    li.ll = 3;
    setCraftLeadIn(craft, li);
    e->setCraftMap(craft);

    // Reversing n edges turns edge i into n - 1 - i and a position p on it into 1 - p. With four
    // edges the joint goes from (0, 0.25) to (3, 0.75), the cooling point from (2, 0.1) to (1,
    // 0.9) and the start point from (1, 0) to (2, 1).
    const KEntityHandle r = e->reversed();
    QCOMPARE(int(r->edgeChain.edges.size()), 4);
    const CraftEdges edges = craftEdges(r->craft);
    QCOMPARE(edges.edges.keys(), (QList<qint32>{1, 3}));
    // The joint is looked up by its position as an exact key, which works because 0.25 and 0.75
    // have no rounding in binary. 0.1 does not have that property, so the cooling point is
    // compared with a tolerance.
    QCOMPARE(edges.edges[3].mjs.keys(), QList<double>{0.75});
    QCOMPARE(edges.edges[3].mjs.value(0.75), j);
    QCOMPARE(edges.edges[1].cpts.size(), size_t(1));
    QVERIFY(fuzzyEqual(*edges.edges[1].cpts.begin(), 0.9, 1e-12));
    const StartPointCraftInfo rsp = craftStartPoint(r->craft);
    QCOMPARE(rsp.idx, 2);
    QCOMPARE(rsp.p, 1.0);
    QCOMPARE(int(rsp.v), 1);
    QCOMPARE(rsp.va, 1.5);
    // The lead-in is not tied to an edge number, so it must come through the reversal unchanged.
    QCOMPARE(craftLeadIn(r->craft), li);
    QVERIFY(r->testState(KEntity::CutPathDirtyState));

    // Reversing twice gives the edge craft back.
    const KEntityHandle rr = r->reversed();
    QCOMPARE(craftEdges(rr->craft).edges.keys(), (QList<qint32>{0, 2}));
    QCOMPARE(craftStartPoint(rr->craft), sp);
}

void TestEntityBase::reversedRenumbersStartPoint_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("renumbered");
    QTest::newRow("point: not renumbered") << "point" << false;
    for (const QString &k : allKinds.mid(1))
        QTest::newRow(qPrintable(k)) << k << true;
}

void TestEntityBase::reversedRenumbersStartPoint()
{
    QFETCH(QString, kind);
    QFETCH(bool, renumbered);
    const KEntityHandle e = makeKind(kind);
    KCraftMap craft;
    StartPointCraftInfo sp;
    sp.idx = 0;
    sp.p = 0.25;
    setCraftStartPoint(craft, sp);
    e->setCraftMap(craft);
    const KEntityHandle r = e->reversed();
    const int n = int(r->edgeChain.edges.size());
    const StartPointCraftInfo got = craftStartPoint(r->craft);
    if (renumbered) {
        // The number of edges differs by kind and is taken from the reversed chain. The line has
        // one edge, so index 0 stays 0 and only the position changes, from 0.25 to 0.75; on the
        // four-edge square index 0 becomes 3.
        QCOMPARE(got.idx, n - 1);
        QCOMPARE(got.p, 0.75);
    } else {
        QCOMPARE(got, sp);
    }
}

void TestEntityBase::userExtension()
{
    const KEntityHandle e = makeKind("line");
    QVERIFY(e->userExtension().isEmpty());
    // A value of the wrong type under the key reads as an empty map, and setting a real map
    // afterwards replaces it without touching the other attributes.
    e->attributes.insert("usrExt", QStringLiteral("not a map"));
    QVERIFY(e->userExtension().isEmpty());
    e->attributes.insert("other", 1);
    const QVariantMap ext{{"visionRealPt", QPointF(1, 2)}, {"n", 3}};
    e->setUserExtension(ext);
    QCOMPARE(e->userExtension(), ext);
    QCOMPARE(e->attributes.value("other"), QVariant(1));
}

void TestEntityBase::setCraftMapMarksCutPathOnly()
{
    const KEntityHandle e = makeKind("circle");
    e->boundingRect();
    QVERIFY(!e->testState(KEntity::CutPathDirtyState) && !e->testState(KEntity::BoundsDirtyState));
    // Nothing is drawn in this test, so two levels are marked valid by hand, one for the cut path
    // and one for the contour. Otherwise the checks at the end would pass even if the cache were
    // never dropped.
    e->drawCache.levels().cutPathValid[2] = true;
    e->drawCache.levels().contourValid[4] = true;
    KCraftMap map;
    setCraftCompensate(map, CompensateCraftInfo());
    e->setCraftMap(map);
    QVERIFY(e->testState(KEntity::CutPathDirtyState));
    QVERIFY(!e->testState(KEntity::BoundsDirtyState));
    QCOMPARE(e->craft, map);
    // Recomputing the cut path drops the drawing cache of every level.
    e->cutPath();
    QVERIFY(!e->drawCache.cutPathValidAt(2));
    QVERIFY(!e->drawCache.contourValidAt(4));
}

void TestEntityBase::startAndEndPoints_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QPointF>("start");
    QTest::addColumn<QPointF>("end");
    QTest::newRow("point") << "point" << QPointF(2, 3) << QPointF(2, 3);
    QTest::newRow("line") << "line" << QPointF(0, 0) << QPointF(3, 4);
    QTest::newRow("polyline") << "polyline" << QPointF(0, 0) << QPointF(0, 0);
    QTest::newRow("arc") << "arc" << QPointF(1, 0) << QPointF(0, 1);
    // The circle starts at angle 0, which is centre x 1 plus radius 2, and a closed contour ends
    // where it starts.
    QTest::newRow("circle") << "circle" << QPointF(3, 1) << QPointF(3, 1);
    QTest::newRow("spline") << "spline" << QPointF(0, 0) << QPointF(4, 3);
}

void TestEntityBase::startAndEndPoints()
{
    QFETCH(QString, kind);
    QFETCH(QPointF, start);
    QFETCH(QPointF, end);
    const KEntityHandle e = makeKind(kind);
    QVERIFY(fuzzyEqual(e->startPoint(), start, 1e-9));
    QVERIFY(fuzzyEqual(e->endPoint(), end, 1e-9));

    // A spline of a single move has no contour: both ends are the far marker.
    QPainterPath lone;
    // The path has a position but nothing to cut, and the ends must be the marker, not (5, 5).
    // Callers have to test for it before using the points as coordinates.
    lone.moveTo(5, 5);
    const KEntityHandle s = makeEntity<KEntitySpline>(lone);
    QVERIFY(isFarMarker(s->startPoint()));
    QVERIFY(isFarMarker(s->endPoint()));
}

void TestEntityBase::cloneEntityList()
{
    KEntityList list;
    for (const QString &k : allKinds)
        list.append(makeKind(k));
    // One entity gets a property that is not part of its shape, to show that the list copy carries
    // more than type and parameters.
    list[2]->order = 7;
    // The leading :: is needed because the test slot has the same name and would hide the free
    // function inside this class.
    const KEntityList copies = ::cloneEntityList(list);
    QCOMPARE(copies.size(), list.size());
    for (int i = 0; i < list.size(); ++i) {
        QVERIFY(copies[i] != list[i]);
        QCOMPARE(copies[i]->type(), list[i]->type());
        QCOMPARE(copies[i]->params(), list[i]->params());
    }
    QCOMPARE(copies[2]->order, 7);
    QVERIFY(::cloneEntityList(KEntityList()).isEmpty());
}

QTEST_MAIN(TestEntityBase)
#include "test_entitybase.moc"
