// The drawing view's kept frame and kept samplings against painting afresh:
// a mixed drawing of a thousand entities (polylines with arcs, circles,
// lines, arcs, ellipses, points, a group, craft with leads, micro-joints and
// cooling points, several layers) is painted with the caches on and then
// again with them off after every step of a scenario (zoom, pan, resize,
// selection, layer visibility, drag preview, overlays, edits with undo and
// redo, craft changes, order numbers, cut-done marks), and the two images must
// be the same pixel for pixel. A step that changes what is drawn must change
// the cached image too, so a frame kept too long shows. A step that changes
// entities in place announces it with a repaint request, as the program's
// commands and interaction states do.
//
// The images start transparent, as the view's own item does: over a
// transparent target drawing the kept frame is the same as drawing straight
// onto it. Over an opaque target only pixels of partial coverage (text) could
// round apart, so the opaque case is checked on a drawing without text.

#include "document/kdocument.h"
#include "entity/kentities.h"
#include "entity/kentitystatejournal.h"
#include "log/kstatictables.h"
#include "settings/kusersetting.h"
#include "view/kdrawingview.h"
#include "view/kundocommand.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QThread>
#include <QUndoStack>
#include <QtTest>

#include <cfloat>
#include <functional>
#include <limits>

namespace {

// View and image share this size at the start. The "resize" step narrows only the view, and the
// image keeps all 640 columns, so stray pixels beyond the view's new edge are still compared.
constexpr int kWidth = 640;
constexpr int kHeight = 400;

// Lays entities out on a grid of 40 columns with a pitch of 30. For i = 85 that is column 5, row
// 2, so x = 150 and y = 60; 85 % 7 = 1 gives a circle of radius 3, on layer 1 with order 86. Kinds
// repeat every 7 and layers every 6, so all 42 pairings of kind and layer turn up in any 42
// entities in a row.
KEntityHandle mixedEntity(int i)
{
    const double x = (i % 40) * 30.0;
    const double y = (i / 40) * 30.0;
    KEntityHandle e;
    switch (i % 7) {
    case 0:
        // The last vertex repeats the first, which closes the outline, and the two bulges of
        // opposite sign bend one segment each way.
        e = makeEntity<KEntityPolyline>(QList<KBulgeVertex>{
            {x, y, 0}, {x + 15, y, 0.4}, {x + 18, y + 6, 0}, {x + 18, y + 12, 0}, {x + 6, y + 15, -0.3}, {x, y, 0}});
        break;
    case 1: e = makeEntity<KEntityCircle>(x + 8, y + 8, 3.0 + (i % 5), 0.0, false); break;
    case 2: e = makeEntity<KEntityLine>(x, y, x + 20.0, y + 9.0); break;
    case 3: e = makeEntity<KEntityArc>(x + 8, y + 8, 8.0, 0.3, 2.6); break;
    case 4: e = makeEntity<KEntityEllipse>(x + 10, y + 8, 8.0, 0.0, 0.5, 0.0, 2 * M_PI); break;
    case 5: e = makeEntity<KEntityPoint>(x + 5, y + 5); break;
    default:
        // Tiny parts: points at the fitted zoom, outlines when zoomed in.
        e = makeEntity<KEntityCircle>(x + 3, y + 3, 0.4, 0.0, false);
        break;
    }
    e->setLayer(i % 6, false);
    // Orders start at 1 and are unique across the grid; fillDrawing continues with n + 1 for the
    // group.
    e->order = i + 1;
    return e;
}

// A drawing of n mixed entities with some craft and a group, in the current
// document (undo commands work on it).
void fillDrawing(KDocument &doc, int n)
{
    KEntityList list;
    for (int i = 0; i < n; ++i)
        list.append(mixedEntity(i));
    // A stride of 35 is a multiple of the 7 kinds, so the picks are all polylines: for n = 1000
    // they are 0, 35 and so on to 980, 29 in all. Another stride would reach other kinds, which
    // the type test below leaves without craft.
    for (int i = 0; i < n; i += 35) {
        if (list.at(i)->type() != CIRCLE && list.at(i)->type() != POLYLINE)
            continue;
        list.at(i)->setStartPoint(0.3);
        list.at(i)->appendMicroJoint(0.6, 0.8);
        list.at(i)->appendCoolPoint(0.2);
    }
    // The group lies at x = 1250 and beyond, to the right of the last grid column, which starts at
    // 39 * 30 = 1170, so it overlaps no other entity. It goes on layer 2, the layer that the "hide
    // layer 2" step switches off.
    KEntityList members{makeEntity<KEntityLine>(1250, 0, 1290, 40), makeEntity<KEntityCircle>(1270, 60, 10, 0, false)};
    KEntityHandle group = makeEntity<KEntityGroup>(members, KEntityList());
    group->setLayer(2, true);
    group->order = n + 1;
    list.append(group);
    doc.addEntities(list, false);
    doc.orderedEntities();
}

// Paints one frame of the view into a new image. The size is fixed whatever the view's width, so
// two results can always be compared, and filling first matters because a new QImage holds
// undefined pixels.
QImage paintOn(KDrawingView &view, const QColor &background)
{
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter painter(&image);
    view.paint(&painter);
    // Ending the painter detaches it from the image before the image is handed to the caller.
    painter.end();
    return image;
}

// The first differing pixel, for the failure message.
QString firstDifference(const QImage &a, const QImage &b)
{
    // Comparing pixel by pixel needs equal sizes, as the loops take their limits from the first
    // image alone.
    if (a.size() != b.size())
        return QStringLiteral("sizes differ");
    // The scan goes row by row, so the pixel reported is the topmost and, in its row, the
    // leftmost. Equal images give a count of 0 and an empty position.
    int count = 0;
    QString first;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                // Only the first hit is written out. The colours are hexadecimal in the order
                // alpha, red, green, blue, padded with blanks to 8 places: opaque black reads
                // ff000000.
                if (!count)
                    first = QStringLiteral("(%1, %2): %3 against %4")
                                .arg(x)
                                .arg(y)
                                .arg(a.pixel(x, y), 8, 16)
                                .arg(b.pixel(x, y), 8, 16);
                ++count;
            }
    return QStringLiteral("%1 pixels differ, first %2").arg(count).arg(first);
}

// Sets up a filled current document, a view of it and an undo stack, and puts shared state back
// when it goes. The document is shared by the whole process, so two scenes must not live at once:
// the second would clear the drawing of the first.
struct Scene
{
    KDocument &doc = *KDocument::currentDocument();
    // The view asks for its document through the first callback. The second returns a constant
    // point, so nothing it supplies can differ between a cached and a fresh paint.
    KDrawingView view{[] { return KDocument::currentDocument(); }, [] { return QPointF(100, 100); }};
    QUndoStack undo;

    Scene(int n)
    {
        // Whatever an earlier user left in the shared document goes first, so each scene starts
        // from the same entities.
        doc.clear(false);
        fillDrawing(doc, n);
        view.setWidth(kWidth);
        view.setHeight(kHeight);
        // Fitting comes last because it depends on both the drawing's extent and the view's size.
        view.fitAll();
    }
    ~Scene()
    {
        // The commands go before the drawing is emptied, so none is left on the stack that refers
        // to it.
        undo.clear();
        doc.clear(false);
        // The steps write these flags, the purple setting and the red mark on the main view
        // directly. They outlive the scene, so without this reset one row's hidden layer or
        // colours would carry over into the next.
        for (bool &v : VxStatic::layerVisible)
            v = true;
        for (bool &v : VxStatic::layerFrozen)
            v = false;
        KUserSetting::instance()->setIsPurpleShowEntity(false);
        KDrawingView::instance()->setNotClosedRedVisible(false);
        // Some tests end with the caches off, and a failed check returns early; switching them on
        // here covers both, since the switch is shared by all views.
        KDrawingView::setPaintCaches(true);
    }
    // The repaint request that follows a change of the drawing.
    static void announce() { emit KDrawingView::instance()->notifyUpdate(); }
    // Picks by position: from ten entities, some(3) gives those at 0, 3, 6 and 9. The handles
    // refer to the drawing's own entities, so changing one changes the drawing in place. The step
    // must be at least 1, as 0 would never end the loop, and after a deletion the same step picks
    // other entities.
    KEntityList some(int every) const
    {
        KEntityList out;
        const KEntityList all = doc.entities();
        for (int i = 0; i < all.size(); i += every)
            out.append(all.at(i));
        return out;
    }
};

using Step = std::function<void(Scene &)>;

// Maps each step name used in the scenarios to its action. The table is built once and its actions
// capture nothing, working only on the scene passed in and on shared settings, so all rows can use
// it. Looking up an unknown name yields an empty function, and calling that throws, hence the
// contains checks in the tests.
const QMap<QString, Step> &steps()
{
    static const QMap<QString, Step> table{
        {"repaint", [](Scene &) {}},
        {"zoom in", [](Scene &s) { s.view.zoomIn(QPointF(200, 150)); }},
        {"zoom in far", [](Scene &s) {
             for (int i = 0; i < 8; ++i)
                 s.view.zoomIn(QPointF(320, 200));
         }},
        {"zoom out", [](Scene &s) { s.view.zoomOut(QPointF(10, 390)); }},
        {"pan whole", [](Scene &s) { s.view.move(QPointF(37, -12)); }},
        {"pan fraction", [](Scene &s) { s.view.move(QPointF(0.5, 0.25)); }},
        {"pan pixel", [](Scene &s) { s.view.move(QPointF(1, 0)); }},
        {"pan back", [](Scene &s) { s.view.move(QPointF(-1, -1)); }},
        {"resize", [](Scene &s) { s.view.setWidth(500); }},
        {"select some", [](Scene &s) {
             // The state is written straight into the entities, without an undo command, so the
             // announcement has to follow the loop; one is enough for the whole batch.
             for (const KEntityHandle &e : s.some(3))
                 e->setState(KEntity::SelectedState, true);
             Scene::announce();
         }},
        {"select one", [](Scene &s) {
             // Needs at least 501 entities. Scenes of 1000 meet that, even after "delete some",
             // which takes about one in eleven.
             s.some(1).at(500)->setState(KEntity::SelectedState, true);
             Scene::announce();
         }},
        {"deselect all", [](Scene &s) {
             for (const KEntityHandle &e : s.doc.entities())
                 e->setState(KEntity::SelectedState, false);
             Scene::announce();
         }},
        {"hide layer 2", [](Scene &) { VxStatic::layerVisible[2] = false; }},
        {"show layer 2", [](Scene &) { VxStatic::layerVisible[2] = true; }},
        {"freeze layer 1", [](Scene &) { VxStatic::layerFrozen[1] = true; }},
        {"drag", [](Scene &s) {
             // No announcement is made here, nor in the layer steps above. Those only write a
             // shared flag, which can signal nothing, so the next paint has to notice by itself
             // that a layer was hidden, shown or frozen.
             s.view.setDragX(12.0);
             s.view.setDragY(-4.0);
         }},
        {"drop", [](Scene &s) {
             s.view.setDragX(0.0);
             s.view.setDragY(0.0);
         }},
        {"overlays on", [](Scene &s) {
             s.view.setOrderVisible(true);
             s.view.setJumplineVisible(true);
             s.view.setStartPointVisible(true);
         }},
        {"arrows off", [](Scene &s) { s.view.setArrowVisible(false); }},
        {"arrows on", [](Scene &s) { s.view.setArrowVisible(true); }},
        {"open red", [](Scene &s) { s.view.setNotClosedRectVisible(true); }},
        {"frame colour", [](Scene &s) { s.view.setCutRangeColor(Qt::green); }},
        {"move selection", [](Scene &s) {
             // The two lists grow together, so each old entity and its moved copy share an index.
             // The originals stay as they are; a point at (5, 5) gets a copy at (11, 8). After
             // "select some" the entities moved are all selected ones, since multiples of 9 are
             // multiples of 3.
             KEntityList old, moved;
             for (const KEntityHandle &e : s.some(9)) {
                 old.append(e);
                 moved.append(e->translated(6.0, 3.0));
             }
             // QUndoStack::push calls the command's redo at once and takes ownership of it, so
             // this line both makes the change and records it for the "undo" and "redo" steps.
             s.undo.push(new KModifyEntityCommand(old, moved, QStringLiteral("move")));
         }},
        {"delete some", [](Scene &s) { s.undo.push(new KEntityDeleteCommand(s.some(11), QStringLiteral("delete"))); }},
        {"undo", [](Scene &s) { s.undo.undo(); }},
        {"redo", [](Scene &s) { s.undo.redo(); }},
        {"craft lead", [](Scene &s) {
             // The three lists must stay in step: an entity that is skipped adds to none of them.
             KEntityList list;
             QList<KCraftMap> before, after;
             for (const KEntityHandle &e : s.some(13)) {
                 if (e->type() != CIRCLE && e->type() != POLYLINE)
                     continue;
                 list.append(e);
                 // The craft is copied before setLead changes the entity and again after it. By
                 // the time the command is pushed the entities already carry the lead, so its
                 // first redo sets what is there and only undo brings the old craft back.
                 before.append(e->craft);
                 LeadCraftInfo in;
                 in.t = 1;
                 in.ot = 1;
                 in.ll = 3.0;
                 e->setLead(true, in, LeadCraftInfo(), false);
                 after.append(e->craft);
             }
             s.undo.push(new KEntityCraftChangedCommand(list, before, after, QStringLiteral("lead")));
         }},
        {"reorder", [](Scene &s) {
             // Mirrors the order numbers among the picked entities: 1, 51, 101, 151 and 201 become
             // 201, 151, 101, 51 and 1. The same numbers are only dealt out differently, so none
             // is duplicated. The entities change when the command is pushed, not in the loop.
             KEntityList list = s.some(50);
             QList<int> before, after;
             for (int i = 0; i < list.size(); ++i) {
                 before.append(list.at(i)->order);
                 after.append(list.at(list.size() - 1 - i)->order);
             }
             s.undo.push(new KEntityOrderChangedCommand(list, before, after, QStringLiteral("order")));
         }},
        {"cut done", [](Scene &s) {
             for (const KEntityHandle &e : s.some(4))
                 e->setState(KEntity::CutDoneState, true);
             Scene::announce();
         }},
        {"change layer", [](Scene &s) {
             for (const KEntityHandle &e : s.some(5))
                 e->setLayer(3, true);
             Scene::announce();
         }},
        {"open contours red", [](Scene &) {
             // The flag is set on the main view although the scene paints its own, and the scene's
             // destructor clears it there too. Being a toggle, the step switches the red off again
             // when a scenario names it twice.
             KDrawingView *main = KDrawingView::instance();
             main->setNotClosedRedVisible(!main->notClosedRedVisible());
         }},
        {"add tiny open parts", [](Scene &s) {
             // Open parts of under five pixels at the fitted zoom: points.
             KEntityList added;
             // Two rows of 30, with lines and arcs in turn. For i = 31, x = 43 and y = 312, a line
             // to (44.5, 312.5) on layer 2.
             for (int i = 0; i < 60; ++i) {
                 const double x = 3.0 + (i % 30) * 40.0, y = 12.0 + (i / 30) * 300.0;
                 KEntityHandle e = (i % 2) ? makeEntity<KEntityLine>(x, y, x + 1.5, y + 0.5)
                                           : makeEntity<KEntityArc>(x, y, 0.8, 0.2, 2.0);
                 e->setLayer(1 + i % 5, false);
                 added.append(e);
             }
             // With nothing to replace, the command only adds the new parts, and undoing it takes
             // them out again.
             s.undo.push(new KModifyEntityCommand(KEntityList(), added, QStringLiteral("add")));
         }},
        {"order pending", [](Scene &s) {
             for (const KEntityHandle &e : s.some(6))
                 e->setState(KEntity::ManualOrderPendingState, true);
             Scene::announce();
         }},
        {"cut off", [](Scene &s) {
             for (const KEntityHandle &e : s.some(8))
                 e->setCutEnabled(false);
             Scene::announce();
         }},
        {"purple selection", [](Scene &) {
             // Toggles a setting of the whole program, so naming the step a second time restores
             // the first look.
             KUserSetting::instance()->setIsPurpleShowEntity(!KUserSetting::instance()->isPurpleShowEntity());
         }},
        {"clear", [](Scene &s) { s.doc.clear(false); }},
        // State changes through the other writers of the state word.
        {"state command", [](Scene &s) {
             // Builds whole state words without touching the entities; the push applies them.
             KEntityList list = s.some(7);
             QList<quint32> before, after;
             for (const KEntityHandle &e : list) {
                 before.append(e->state);
                 // The cut-done bit is flipped, the layer bits are emptied and 4 is put in, and
                 // the other bits stay. Without the emptying, an old layer 3 would merge with the
                 // new value: 3 | 4 is 7.
                 after.append(((e->state ^ KEntity::CutDoneState) & ~quint32(KEntity::LayerMask)) | 4u);
             }
             s.undo.push(new KEntityStateChangedCommand(list, before, after, QStringLiteral("state")));
         }},
        {"copy properties", [](Scene &s) {
             // From lines and arcs, which carry no craft, onto any kind.
             const KEntityList all = s.doc.entities();
             // Each tenth entity takes the properties of its right-hand neighbour in the list. The
             // bound on i + 1 leaves out a last entity without a neighbour and copes with an empty
             // drawing.
             for (int i = 0; i + 1 < all.size(); i += 10)
                 if (all.at(i + 1)->type() == LINE || all.at(i + 1)->type() == ARC)
                     all.at(i + 1)->copyPropertiesTo(all.at(i));
             Scene::announce();
         }},
        // More changes between two frames than the state journal notes.
        {"many changes", [](Scene &s) {
             const KEntityList all = s.doc.entities();
             // The number of rounds is odd on purpose of the result: after five flips each entity
             // ends with its mark reversed, while an even number would leave the picture as it
             // was.
             for (int round = 0; round < 5; ++round)
                 for (const KEntityHandle &e : all)
                     e->setState(KEntity::CutDoneState, !e->testState(KEntity::CutDoneState));
             Scene::announce();
         }},
        {"change on a worker", [](Scene &s) {
             // The list is built on this thread and copied into the worker, which then needs
             // nothing from the scene. The worker also sends the repaint request, so it arrives
             // from a thread other than the painting one.
             const KEntityList list = s.some(4);
             QThread *worker = QThread::create([list] {
                 for (const KEntityHandle &e : list)
                     e->setLayer(5, true);
                 emit KDrawingView::instance()->notifyUpdate();
             });
             // Waiting up to ten seconds for the worker to finish keeps its writes from
             // overlapping the next paint, and a QThread must not be deleted while it runs. A
             // failed QVERIFY returns from this action only; the test is still marked as failed.
             worker->start();
             QVERIFY(worker->wait(10000));
             delete worker;
         }},
        // Set and cleared again before the next frame: nothing to show.
        {"select and back", [](Scene &s) {
             // The second call reads the state the first one left, so the bit ends where it began
             // although it was written twice. The handle is held by value because the list it
             // comes from is a temporary.
             const KEntityHandle e = s.some(1).at(123);
             e->setState(KEntity::CutDoneState, !e->testState(KEntity::CutDoneState));
             e->setState(KEntity::CutDoneState, !e->testState(KEntity::CutDoneState));
             Scene::announce();
         }},
    };
    return table;
}

} // namespace

// Qt Test runs the private slots in the order declared and calls each test once for every row
// added by the slot of the same name with _data at the end. A renamed pair must therefore be
// renamed together.
class TestViewFrameCache : public QObject
{
    Q_OBJECT

private slots:
    void sameAsFreshPaint_data();
    void sameAsFreshPaint();
    void framesInARow_data();
    void framesInARow();
    void opaqueTargetWithoutText();
    void keptFrameFollowsAnnouncedChange_data();
    void keptFrameFollowsAnnouncedChange();
    void hostileTransforms_data();
    void hostileTransforms();
    void randomStateChanges_data();
    void randomStateChanges();
};

// Each row is a list of step names run on one scene, so effects add up: a step sees the zoom,
// selection and undo stack left by those before it, and moving a step changes what later ones
// test.
void TestViewFrameCache::sameAsFreshPaint_data()
{
    QTest::addColumn<QStringList>("scenario");
    QTest::newRow("zoom and pan") << QStringList{"repaint", "zoom in", "pan whole", "pan fraction", "zoom in far",
                                                 "pan whole", "zoom out", "zoom out", "resize", "repaint"};
    QTest::newRow("selection") << QStringList{"select some", "repaint", "select one", "deselect all", "pan whole",
                                              "select some", "purple selection", "freeze layer 1", "deselect all"};
    QTest::newRow("layers") << QStringList{"hide layer 2", "zoom in", "show layer 2", "change layer", "hide layer 2",
                                           "pan fraction"};
    QTest::newRow("overlays") << QStringList{"overlays on", "repaint", "zoom in", "reorder", "pan whole", "undo",
                                             "redo", "arrows off", "open red", "frame colour"};
    // The stack here holds the move, undone and redone, and then the deletion. The two undos in a
    // row take back the deletion and then the move, the redo repeats the move, and the drawing is
    // cleared while commands are still on the stack.
    QTest::newRow("edits and undo") << QStringList{"select some", "move selection", "repaint", "undo", "redo",
                                                   "delete some", "zoom in", "undo", "undo", "redo", "clear"};
    QTest::newRow("craft") << QStringList{"zoom in", "craft lead", "repaint", "undo", "pan whole", "redo",
                                          "cut done", "zoom in far"};
    // Pans of the fitted view keep every item in sight: drawn from what
    // the frame before noted, until something changes.
    QTest::newRow("fitted pans") << QStringList{"pan pixel", "pan back", "pan pixel", "select one", "pan pixel",
                                                "pan fraction", "hide layer 2", "pan back", "show layer 2",
                                                "change layer", "pan pixel", "cut done", "pan back", "overlays on",
                                                "pan pixel", "zoom out", "pan pixel", "pan back"};
    QTest::newRow("drag preview") << QStringList{"select some", "drag", "repaint", "drop", "overlays on", "drag",
                                                 "pan whole", "drop"};
    // Direction arrows, leads, micro-joints and cooling points drawn over
    // the kept samplings, switched off and on while the zoom stays.
    QTest::newRow("arrows and marks") << QStringList{"zoom in far", "arrows off", "arrows on", "select some",
                                                     "arrows off", "pan whole", "arrows on", "craft lead", "arrows off",
                                                     "undo", "arrows on", "zoom out"};
    // The colours of small entities drawn as points, at the fitted zoom
    // and closer.
    // Point colours after changes through each writer of the state word.
    QTest::newRow("state writers") << QStringList{"purple selection", "select one", "state command", "pan pixel",
                                                  "undo", "copy properties", "redo", "many changes", "select some",
                                                  "change on a worker", "select and back", "undo", "many changes",
                                                  "zoom in", "state command", "zoom out", "change layer"};
    // Purple and red are each named twice, so the row covers the point colours with them on and
    // off again, at more than one zoom.
    QTest::newRow("colours") << QStringList{"add tiny open parts", "select some", "purple selection",
                                            "open contours red", "cut done",
                                            "order pending", "cut off", "freeze layer 1", "pan pixel", "zoom in",
                                            "open contours red", "zoom out", "purple selection"};
}

// After each step the view is painted three times with the caches on and once with them off, and
// all four images must match. The first paint must pick up the change; the second and third must
// repeat it from whatever was kept.
void TestViewFrameCache::sameAsFreshPaint()
{
    QFETCH(QStringList, scenario);
    Scene scene(1000);
    for (const QString &name : scenario) {
        QVERIFY2(steps().contains(name), qPrintable(name));
        steps().value(name)(scene);
        KDrawingView::setPaintCaches(true);
        const QImage cached = paintOn(scene.view, Qt::transparent);
        const QImage again = paintOn(scene.view, Qt::transparent);
        const QImage third = paintOn(scene.view, Qt::transparent);
        KDrawingView::setPaintCaches(false);
        const QImage fresh = paintOn(scene.view, Qt::transparent);
        // The caches go on again before the checks, because a failed check leaves the function at
        // once.
        KDrawingView::setPaintCaches(true);
        QVERIFY2(cached == fresh, qPrintable(name + QStringLiteral(": ") + firstDifference(cached, fresh)));
        QVERIFY2(again == fresh, qPrintable(name + QStringLiteral(" (kept): ") + firstDifference(again, fresh)));
        QVERIFY2(third == fresh, qPrintable(name + QStringLiteral(" (kept, third): ") + firstDifference(third, fresh)));
        // Something is drawn, or the comparison proves little.
        if (name != QLatin1String("clear"))
            QVERIFY2(fresh != QImage(fresh.size(), fresh.format()), qPrintable(name));
    }
}

void TestViewFrameCache::framesInARow_data()
{
    QTest::addColumn<QStringList>("scenario");
    QTest::newRow("pans") << QStringList{"pan pixel", "pan back", "pan pixel", "pan fraction", "pan back", "pan whole"};
    QTest::newRow("selections") << QStringList{"select one", "select some", "purple selection", "deselect all",
                                               "select one", "cut done", "open contours red"};
    // Nothing is pushed in this row, so its last "undo" finds an empty stack, does nothing and
    // counts as one more repaint.
    QTest::newRow("mixed") << QStringList{"pan pixel", "repaint", "select one", "pan back", "repaint", "repaint",
                                          "zoom in", "pan pixel", "change layer", "repaint", "pan back", "undo"};
    // The "redo" here repeats the state command undone near the start. That works because the
    // steps in between change entities in place and push nothing; a push would have dropped the
    // undone command.
    QTest::newRow("state writers") << QStringList{"purple selection", "state command", "undo", "select one",
                                                  "copy properties", "many changes", "change on a worker",
                                                  "select and back", "redo", "cut off", "order pending"};
}

// One paint per step, as the program paints after each change: frames
// drawn straight onto the target while every frame differs from the last,
// on the kept image again once one repeats, and each the same as a fresh
// paint.
void TestViewFrameCache::framesInARow()
{
    QFETCH(QStringList, scenario);
    // None of the rows switches the overlays on, so there are no order numbers to round
    // differently, and the exact comparison holds over black as well.
    for (const QColor &background : {QColor(Qt::transparent), QColor(Qt::black)}) {
        // A new scene for each background brings back the same starting drawing and resets the
        // toggles, so both passes run the same steps from the same state.
        Scene scene(1000);
        for (const QString &name : scenario) {
            QVERIFY2(steps().contains(name), qPrintable(name));
            steps().value(name)(scene);
            // Just one cached paint follows each step, so the view gets no quiet second frame
            // unless the scenario itself says "repaint".
            const QImage cached = paintOn(scene.view, background);
            KDrawingView::setPaintCaches(false);
            const QImage fresh = paintOn(scene.view, background);
            KDrawingView::setPaintCaches(true);
            QVERIFY2(cached == fresh, qPrintable(name + QStringLiteral(" on ") + background.name(QColor::HexArgb)
                                                 + QStringLiteral(": ") + firstDifference(cached, fresh)));
        }
    }
}

void TestViewFrameCache::opaqueTargetWithoutText()
{
    Scene scene(1000);
    // Keeps to steps that draw no text. No command is pushed, so "undo" leaves the drawing as it
    // is.
    const QStringList scenario{"repaint", "select some", "zoom in", "pan fraction", "hide layer 2", "undo"};
    for (const QString &name : scenario) {
        steps().value(name)(scene);
        const QImage cached = paintOn(scene.view, Qt::black);
        KDrawingView::setPaintCaches(false);
        const QImage fresh = paintOn(scene.view, Qt::black);
        KDrawingView::setPaintCaches(true);
        QVERIFY2(cached == fresh, qPrintable(name + QStringLiteral(": ") + firstDifference(cached, fresh)));
    }
}

void TestViewFrameCache::keptFrameFollowsAnnouncedChange_data()
{
    // The number is the index into the array of views in the test; 3 lies past its end and stands
    // for the worker.
    QTest::addColumn<int>("announcer");
    QTest::newRow("main view") << 0;
    QTest::newRow("this view") << 1;
    QTest::newRow("second view") << 2;
    QTest::newRow("worker thread") << 3;
}

// A craft setter changes entities in place; the repaint request that follows
// (from any view, from any thread) makes the next paint show it.
void TestViewFrameCache::keptFrameFollowsAnnouncedChange()
{
    QFETCH(int, announcer);
    Scene scene(200);
    for (int i = 0; i < 3; ++i)
        scene.view.zoomIn(QPointF(100, 300));
    const QImage before = paintOn(scene.view, Qt::transparent);
    // Two equal paints before the change show that the picture is stable, so a later difference
    // can come only from the leads.
    QCOMPARE(paintOn(scene.view, Qt::transparent), before);
    for (const KEntityHandle &e : scene.doc.entities())
        if (e->type() == CIRCLE || e->type() == POLYLINE) {
            LeadCraftInfo in;
            in.t = 1;
            in.ot = 1;
            in.ll = 4.0;
            e->setLead(true, in, LeadCraftInfo(), false);
        }
    // The order must match the rows of the data function: main view, painted view, second view.
    // Whichever one announces, it is scene.view that is painted and checked.
    KDrawingView *views[] = {KDrawingView::instance(), &scene.view, KDrawingView::slaveInstance()};
    if (announcer < 3) {
        emit views[announcer]->notifyUpdate();
    } else {
        QThread *worker = QThread::create([] { emit KDrawingView::instance()->notifyUpdate(); });
        worker->start();
        QVERIFY(worker->wait(10000));
        delete worker;
    }
    const QImage after = paintOn(scene.view, Qt::transparent);
    // Guards against a stale frame and also against a change too small to see, in which case the
    // comparison with the fresh paint would prove nothing.
    QVERIFY(after != before);
    KDrawingView::setPaintCaches(false);
    const QImage fresh = paintOn(scene.view, Qt::transparent);
    QVERIFY2(after == fresh, qPrintable(firstDifference(after, fresh)));
}

void TestViewFrameCache::hostileTransforms_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<QPointF>("offset");
    QTest::addColumn<double>("width");
    // An infinite offset can turn into NaN as soon as it is subtracted from another infinity or
    // multiplied by zero, and NaN compares unequal even to itself, which is a hard case for any
    // test of whether a transform has changed.
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("huge offset") << 1.0 << QPointF(1e300, -1e300) << 640.0;
    QTest::newRow("infinite offset") << 1.0 << QPointF(inf, 0) << 640.0;
    QTest::newRow("largest factor") << 10000.0 << QPointF(0, 0) << 640.0;
    QTest::newRow("smallest factor") << 1e-4 << QPointF(320, 200) << 640.0;
    QTest::newRow("zero width") << 1.0 << QPointF(0, 0) << 0.0;
}

// Transforms that give nothing sensible to draw: both paths agree, repeated
// paints agree, nothing crashes.
void TestViewFrameCache::hostileTransforms()
{
    QFETCH(double, factor);
    QFETCH(QPointF, offset);
    QFETCH(double, width);
    Scene scene(300);
    // These replace the values found by fitAll in the scene's constructor, so they have to come
    // after it.
    scene.view.setFactor(factor);
    scene.view.setOffset(offset);
    scene.view.setWidth(width);
    const QImage cached = paintOn(scene.view, Qt::transparent);
    const QImage again = paintOn(scene.view, Qt::transparent);
    KDrawingView::setPaintCaches(false);
    const QImage fresh = paintOn(scene.view, Qt::transparent);
    // Unlike sameAsFreshPaint, this test does not ask for anything to be drawn: an empty image is
    // a fair result here as long as the paths agree.
    QVERIFY2(cached == fresh, qPrintable(firstDifference(cached, fresh)));
    QVERIFY2(again == fresh, qPrintable(firstDifference(again, fresh)));
}

void TestViewFrameCache::randomStateChanges_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<bool>("purple");
    // Fixed seeds make a failing row draw the same random numbers when run again. Odd seeds run
    // with the purple setting on, even ones with it off.
    for (quint32 seed = 1; seed <= 6; ++seed)
        QTest::addRow("seed %u", seed) << seed << (seed % 2 == 1);
}

// Random state changes between frames of two views of the same drawing, each
// frame against a fresh paint: a few entities at a time, whole state words
// of any value (layers past the last one among them), more changes than the
// state journal notes, changes on a worker thread, changes undone before the
// frame, and frames of one view only while the other sits out.
void TestViewFrameCache::randomStateChanges()
{
    QFETCH(quint32, seed);
    QFETCH(bool, purple);
    Scene scene(1000);
    KUserSetting::instance()->setIsPurpleShowEntity(purple);
    // Declared after the scene, so it is destroyed first, while the document it shows still
    // exists. Moving it after the fit gives the two views different transforms over the same
    // entities.
    KDrawingView other{[] { return KDocument::currentDocument(); }, [] { return QPointF(100, 100); }};
    other.setWidth(kWidth);
    other.setHeight(kHeight);
    other.fitAll();
    other.move(QPointF(40, 20));
    // Taken once for all 40 steps, which is sound because no kind of change below adds or removes
    // an entity.
    const KEntityList all = scene.doc.entities();
    QRandomGenerator rng(seed);
    const quint32 bits[] = {KEntity::SelectedState,  KEntity::CutDoneState,  KEntity::ClosedState,
                            KEntity::CutEnabledState, KEntity::ManualOrderPendingState, KEntity::CutPathDirtyState,
                            KEntity::NegativeState};
    // bounded(n) gives 0 to n - 1, so each index is valid as long as the drawing is not empty.
    const auto anyEntity = [&] { return all.at(int(rng.bounded(quint32(all.size())))); };
    for (int step = 0; step < 40; ++step) {
        const quint32 kind = rng.bounded(6u);
        QString what;
        switch (kind) {
        case 0: {
            what = QStringLiteral("a few bits");
            // The count is drawn once, from 1 to 5, and the same entity may be hit more than once.
            for (quint32 k = 1 + rng.bounded(5u); k > 0; --k)
                anyEntity()->setState(bits[rng.bounded(quint32(std::size(bits)))], rng.bounded(2u) != 0);
            break;
        }
        case 1:
            what = QStringLiteral("a whole word");
            anyEntity()->setStateWord(rng.generate());
            break;
        case 2: {
            what = QStringLiteral("many");
            // Makes from capacity + 1 to capacity + 500 calls: with a capacity of 1000 that would
            // be 1001 to 1500.
            const int count = int(KEntityStateJournal::capacity) + 1 + int(rng.bounded(500u));
            for (int k = 0; k < count; ++k)
                anyEntity()->setState(KEntity::SelectedState, rng.bounded(2u) != 0);
            break;
        }
        case 3: {
            what = QStringLiteral("on a worker");
            // Entity and bit are drawn before the thread starts, so the generator is used on this
            // thread alone.
            const KEntityHandle e = anyEntity();
            const quint32 bit = bits[rng.bounded(quint32(std::size(bits)))];
            QThread *worker = QThread::create([e, bit] { e->setState(bit, !e->testState(bit)); });
            worker->start();
            QVERIFY(worker->wait(10000));
            delete worker;
            break;
        }
        case 4: {
            what = QStringLiteral("and back");
            const KEntityHandle e = anyEntity();
            // The random word is overwritten with the saved one before any paint, so the frame
            // must look as if nothing had happened.
            const quint32 word = e->state;
            e->setStateWord(rng.generate());
            e->setStateWord(word);
            break;
        }
        default:
            what = QStringLiteral("a layer");
            anyEntity()->setLayer(int(rng.bounded(64u)), true);
            break;
        }
        // Sent after every kind of change, including the one that ends where it began.
        Scene::announce();
        // 0 paints both views, 1 only the scene's and 2 only the other. A view that sits out
        // misses the changes of one or more steps and has to catch up on all of them in its next
        // frame.
        const quint32 which = rng.bounded(3u);
        for (KDrawingView *view : {&scene.view, &other}) {
            if ((which == 1 && view != &scene.view) || (which == 2 && view != &other))
                continue;
            const QImage cached = paintOn(*view, Qt::transparent);
            KDrawingView::setPaintCaches(false);
            const QImage fresh = paintOn(*view, Qt::transparent);
            // The switch applies to all views, so it must be on again before the loop reaches the
            // second one, or that view's cached image would be painted without caches.
            KDrawingView::setPaintCaches(true);
            QVERIFY2(cached == fresh, qPrintable(QStringLiteral("step %1 (%2): ").arg(step).arg(what)
                                                 + firstDifference(cached, fresh)));
        }
    }
}

// Supplies main with the application object that Qt needs for painting text. The moc output is
// included below because a class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(TestViewFrameCache)
#include "test_viewframecache.moc"
