// Nesting as the operator meets it in the window: a drawing of large concave
// parts with deep notches (a comb with round tooth tips, an E, a plate whose
// hole has notches of its own) and small parts that fit into the notches is
// opened, each part goes into the part list with its count as the context
// menu's "添加到零件库" does, a sheet into the sheet list, and every strategy
// the window offers lays them out, with and without spacing: the nesting job
// of the config dialog's "排样开始", and the debug window's genetic run whose
// every population is applied as the population menu's "应用该种群" does.
// The result rows' drawing entities (what "复制图形" pastes) are checked
// by exact polygon booleans: no two parts overlap, every part lies on its
// sheet, the spacing is kept, and every part is placed or left in the list.
// With VARNEX_SHOT_DIR set, pictures of the window and the dialogs are left
// there.

#include "action/kactiondispatch.h"
#include "app/kcontextobjects.h"
#include "document/kdocument.h"
#include "entity/kentities.h"
#include "entity/kentitylist.h"
#include "nest/knestgeneticrunner.h"
#include "nest/knestmanager.h"
#include "nest/knestgeometry.h"
#include "nest/knestmodel.h"
#include "nest/knestpreview.h"
#include "nest/knestprocess.h"
#include "nest/nesttesthelpers.h"
#include "settings/kmessageservice.h"
#include "view/kdrawingview.h"

#include "qmlfind.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <boost/geometry.hpp>
#include <boost/geometry/algorithms/point_on_surface.hpp>

#include <cfloat>
#include <cmath>
#include <memory>

namespace {

namespace bg = boost::geometry;
using BPoint = bg::model::d2::point_xy<double>;
using BSegment = bg::model::segment<BPoint>;

// How far a nest outline may lie inside the drawn contour: its arcs are
// followed by chords within 0.01 mm, then simplified within 0.01 mm.
constexpr double chordTolerance = 0.02;

const char *drawingPath()
{
    return VARNEX_NEST_DRAWING;
}

void shot(QQuickWindow *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("VARNEX_SHOT_DIR");
    if (dir.isEmpty() || !w)
        return;
    QTest::qWait(100);
    const QImage image = w->grabWindow();
    if (image.isNull() || !image.save(QDir(dir).filePath(name + QStringLiteral(".png"))))
        qWarning() << "no picture of" << name;
}

void setField(QObject *dialog, const char *edit, const QString &text)
{
    QObject *e = findNamed(dialog, QString::fromLatin1(edit));
    QVERIFY2(e, edit);
    e->setProperty("text", text);
    QMetaObject::invokeMethod(e, "editingFinished");
}

void click(QObject *root, const char *name)
{
    QObject *b = findNamed(root, QString::fromLatin1(name));
    QVERIFY2(b, name);
    QVERIFY(b->property("enabled").toBool());
    QVERIFY(QMetaObject::invokeMethod(b, "clicked"));
}

// One placed part of a result: its outer contour less its holes, with the
// rings as the boundary the spacing is measured on.
struct PlacedShape
{
    NestTest::Region region;
    QRectF box;
    double area = 0.0;
};

QPolygonF ringOf(const KEntityHandle &e)
{
    return e->compensatedContour(0.01).toPolygon(0.01);
}

double ringArea(const QPolygonF &p)
{
    double a = 0.0;
    for (int i = 0, j = p.size() - 1; i < p.size(); j = i++)
        a += (p[j].x() + p[i].x()) * (p[j].y() - p[i].y());
    return std::fabs(a) / 2;
}

// A point well inside the ring: of the centroid, the point on its surface
// and the centres of corners, the one inside that lies farthest from the
// boundary (a point on or next to the boundary could land in a neighbour
// the ring touches).
QPointF deepInnerPoint(const QPolygonF &ring)
{
    bg::model::polygon<BPoint> poly;
    bg::model::linestring<BPoint> line;
    for (const QPointF &p : ring) {
        bg::append(poly.outer(), BPoint(p.x(), p.y()));
        bg::append(line, BPoint(p.x(), p.y()));
    }
    bg::correct(poly);
    QList<QPointF> candidates;
    BPoint c;
    bg::centroid(poly, c);
    candidates << QPointF(c.x(), c.y());
    bg::point_on_surface(poly, c);
    candidates << QPointF(c.x(), c.y());
    const int n = ring.size();
    const int step = std::max(1, n / 64);
    for (int i = 1; i + 1 < n; i += step)
        candidates << (ring[i - 1] + ring[i] + ring[i + 1]) / 3.0;
    QPointF best = candidates.first();
    double bestDistance = -1.0;
    for (const QPointF &q : candidates) {
        if (!ring.containsPoint(q, Qt::OddEvenFill))
            continue;
        const double d = bg::distance(BPoint(q.x(), q.y()), line);
        if (d > bestDistance) {
            bestDistance = d;
            best = q;
        }
    }
    return best;
}

// The contours of a result by containment, told apart by a point strictly
// inside each ring (a ring touching another from outside has none of its
// inner points in it): a ring's parent is the smallest larger ring holding
// its inner point. Rings of even depth are parts, their children their
// holes, whose children are parts nested in the holes. A part that lay
// wholly in another part's material would be taken for a hole, and the
// count of parts would come short.
QList<PlacedShape> shapesOf(const KEntityList &entities)
{
    QList<QPolygonF> rings;
    QList<double> areas;
    QList<QPointF> inner;
    for (const KEntityHandle &e : flattenEntitys(entities, false, false)) {
        if (!e || !e->isClosed())
            continue;
        const QPolygonF r = ringOf(e);
        const QPointF in = deepInnerPoint(r);
        rings.append(r);
        areas.append(ringArea(r));
        inner.append(in);
    }
    QVector<int> parent(rings.size(), -1);
    for (int i = 0; i < rings.size(); ++i)
        for (int j = 0; j < rings.size(); ++j)
            if (j != i && areas[j] > areas[i] && rings[j].containsPoint(inner[i], Qt::OddEvenFill)
                && (parent[i] < 0 || areas[j] < areas[parent[i]]))
                parent[i] = j;
    auto depth = [&parent](int i) {
        int d = 0;
        for (int k = parent[i]; k >= 0 && d <= parent.size(); k = parent[k])
            ++d;
        return d;
    };
    QList<PlacedShape> out;
    QVector<int> shapeOf(rings.size(), -1);
    for (int i = 0; i < rings.size(); ++i)
        if (depth(i) % 2 == 0) {
            PlacedShape s;
            s.region.outer = rings[i];
            s.area = areas[i];
            s.box = rings[i].boundingRect();
            shapeOf[i] = out.size();
            out.append(s);
        }
    for (int i = 0; i < rings.size(); ++i)
        if (depth(i) % 2 == 1 && parent[i] >= 0 && shapeOf[parent[i]] >= 0) {
            PlacedShape &s = out[shapeOf[parent[i]]];
            s.region.holes.append(rings[i]);
            s.area -= areas[i];
        }
    return out;
}

double ringsDistance(const QList<QPolygonF> &a, const QList<QPolygonF> &b)
{
    // Two boundaries that do not cross are nearest at a vertex of one.
    double best = DBL_MAX;
    auto oneWay = [&best](const QList<QPolygonF> &from, const QList<QPolygonF> &to) {
        for (const QPolygonF &r : from)
            for (const QPointF &p : r)
                for (const QPolygonF &t : to)
                    for (int i = 0; i + 1 < t.size(); ++i)
                        best = std::min(best, bg::distance(BPoint(p.x(), p.y()),
                                                           BSegment(BPoint(t[i].x(), t[i].y()),
                                                                    BPoint(t[i + 1].x(), t[i + 1].y()))));
    };
    oneWay(a, b);
    oneWay(b, a);
    return best;
}

// The region pulled back from its boundary by band (outer ring shrunk,
// holes grown): two regions that overlap by no more than band deep no
// longer overlap once one of them is pulled back.
QPolygonF offsetRing(const QPolygonF &ring, double band, bool inward)
{
    QPolygonF best;
    double bestArea = 0.0;
    for (const KCutPath &c : KNest::offsetContourPaths(KNest::polygonContour(ring), 0.001, band, inward)) {
        const QPolygonF p = c.toPolygon(0.001);
        if (ringArea(p) > bestArea) {
            bestArea = ringArea(p);
            best = p;
        }
    }
    return best;
}

NestTest::Region pulledBack(const NestTest::Region &r, double band)
{
    NestTest::Region out;
    out.outer = offsetRing(r.outer, band, true);
    for (const QPolygonF &h : r.holes)
        out.holes.append(offsetRing(h, band, false));
    return out;
}

QList<QPolygonF> ringsOf(const NestTest::Region &r)
{
    QList<QPolygonF> out{r.outer};
    out.append(r.holes);
    return out;
}

// Empty when the result rows' parts neither overlap, nor leave their sheet,
// nor come closer than the spacing (less the tolerance); otherwise the
// first fault. placed receives the number of parts over all rows.
QString resultProblem(double spacing, double tolerance, int *placed)
{
    *placed = 0;
    const QList<NestEelement> rows = KNestModel::instance(KNestModel::Result)->elements();
    for (int r = 0; r < rows.size(); ++r) {
        const QList<PlacedShape> parts = shapesOf(rows[r].resultPartEntities);
        const QList<PlacedShape> sheet = shapesOf(rows[r].resultSheetEntities);
        if (sheet.size() != 1)
            return QStringLiteral("row %1: %2 sheet outlines").arg(r + 1).arg(sheet.size());
        *placed += parts.size();
        for (int i = 0; i < parts.size(); ++i) {
            const PlacedShape &a = parts[i];
            if (!(a.area > 0))
                return QStringLiteral("row %1: part %2 has no area").arg(r + 1).arg(i + 1);
            const double out = NestTest::exactAreaOutside(sheet.first().region, pulledBack(a.region, tolerance));
            if (out > 1e-6 * a.area)
                return QStringLiteral("row %1: part %2 leaves the sheet by %3 mm²").arg(r + 1).arg(i + 1).arg(out);
            for (int j = i + 1; j < parts.size(); ++j) {
                const PlacedShape &b = parts[j];
                const double reach = spacing + 1.0;
                if (!a.box.adjusted(-reach, -reach, reach, reach).intersects(b.box))
                    continue;
                // The outlines are built from the contours with their arcs
                // divided into chords within the tolerance, so an arc may
                // reach that far into a part it touches, no farther.
                const double o = NestTest::exactOverlapArea(pulledBack(a.region, tolerance), b.region);
                if (o > 1e-6 * std::min(a.area, b.area))
                    return QStringLiteral("row %1: parts %2 at (%3, %4, %5 x %6) and %7 at (%8, %9, %10 x %11) overlap by %12 mm²")
                        .arg(r + 1)
                        .arg(i + 1)
                        .arg(a.box.x())
                        .arg(a.box.y())
                        .arg(a.box.width())
                        .arg(a.box.height())
                        .arg(j + 1)
                        .arg(b.box.x())
                        .arg(b.box.y())
                        .arg(b.box.width())
                        .arg(b.box.height())
                        .arg(o);
                if (spacing > 0) {
                    const double d = ringsDistance(ringsOf(a.region), ringsOf(b.region));
                    if (d < spacing - tolerance)
                        return QStringLiteral("row %1: parts %2 and %3 are %4 mm apart").arg(r + 1).arg(i + 1).arg(j + 1).arg(d, 0, 'g', 9);
                }
            }
        }
    }
    return QString();
}

int remainingParts()
{
    int n = 0;
    for (const NestEelement &row : KNestModel::instance(KNestModel::Componment)->elements())
        n += row.remainingCount();
    return n;
}

} // namespace

class TestNestWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        KMessageService::setScripted({});
        m_engine = std::make_unique<QQmlEngine>();
        registerQmlTypes();
        publishContextObjects(m_engine->rootContext(), QDir::currentPath());
        QQmlComponent main(m_engine.get(), QUrl(QStringLiteral("qrc:/main.qml")));
        m_root.reset(main.create());
        QVERIFY2(m_root, qPrintable(main.errorString()));
        m_win = qobject_cast<QQuickWindow *>(m_root.get());
        QVERIFY(m_win);
        m_win->resize(1366, 768);
        m_win->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_win, 5000));
    }
    void cleanupTestCase()
    {
        KNestManager::instance()->setDebugType(0);
        m_root.reset();
        m_engine.reset();
    }
    void init()
    {
        KDocument::currentDocument()->clear(false);
        KActionDispatch::instance()->clear();
        for (int k : {0, 1, 2})
            KNestModel::instance(k)->removeAll();
        KNestManager::instance()->setIsNestCleanResult(true);
    }

    void nestingJobFromTheConfigDialog_data();
    void nestingJobFromTheConfigDialog();
    void geneticPopulationsApplied_data();
    void geneticPopulationsApplied();
    void exactFitFromTheWindow_data();
    void exactFitFromTheWindow();

private:
    QQuickWindow *dialog(const QString &name)
    {
        QVariant item;
        QMetaObject::invokeMethod(m_win, "dialog", Q_RETURN_ARG(QVariant, item), Q_ARG(QVariant, name));
        return qobject_cast<QQuickWindow *>(item.value<QObject *>());
    }
    // Runs the nesting job of the config dialog, or the debug window's
    // genetic run with its best population applied, on the lists as they
    // are; false when it did not finish.
    bool runFromTheWindow(bool genetic);
    // Opens the drawing and puts every part into the part list with its
    // count, one selection a part (its outer contour and what lies inside),
    // and one sheet of w x h beside the drawing into the sheet list.
    int loadJob(double w, double h, int sheets);

    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_root;
    QQuickWindow *m_win = nullptr;
};

int TestNestWindow::loadJob(double w, double h, int sheets)
{
    KDocument *doc = KDocument::currentDocument();
    if (!doc->open(QString::fromUtf8(drawingPath()), true, false))
        return -1;
    KDrawingView::instance()->setSelectedCount(0);
    // The counts by the part's width: the large comb, the E and the plate
    // few, the small parts that fit into their notches many.
    const KNest::OrderedEntityTreeNode tree = KNest::orderedEntityTree(doc->entities());
    int total = 0;
    for (const KNest::OrderedEntityTreeNode &top : tree.children) {
        if (!top.entity)
            continue;
        const QRectF box = top.entity->extentsRect();
        const int count = box.width() > 150 ? (box.height() > 200 ? 2 : 1) : 6;
        for (const KEntityHandle &e : doc->entities())
            e->setState(KEntity::SelectedState, false);
        top.entity->setState(KEntity::SelectedState, true);
        for (const KNest::OrderedEntityTreeNode &c : top.children)
            if (c.entity)
                c.entity->setState(KEntity::SelectedState, true);
        KDrawingView::instance()->setSelectedCount(doc->selectedEntities().size());
        KNestModel::instance(KNestModel::Componment)->add(count);
        total += count;
    }
    const KEntityHandle sheet = makeEntity<KEntityPolyline>(
        QList<KBulgeVertex>{{0, -h - 100}, {w, -h - 100}, {w, -100}, {0, -100}, {0, -h - 100}});
    sheet->setLayer(1, true);
    doc->addEntity(sheet, false);
    for (const KEntityHandle &e : doc->entities())
        e->setState(KEntity::SelectedState, e == sheet);
    KDrawingView::instance()->setSelectedCount(1);
    KNestModel::instance(KNestModel::Board)->add(sheets);
    for (const KEntityHandle &e : doc->entities())
        e->setState(KEntity::SelectedState, false);
    KDrawingView::instance()->setSelectedCount(0);
    return total;
}

void TestNestWindow::nestingJobFromTheConfigDialog_data()
{
    QTest::addColumn<double>("spacing");
    QTest::newRow("no spacing") << 0.0;
    QTest::newRow("spacing 2") << 2.0;
}

void TestNestWindow::nestingJobFromTheConfigDialog()
{
    QFETCH(double, spacing);
    const int total = loadJob(700, 500, 3);
    QVERIFY(total > 0);
    QCOMPARE(KNestModel::instance(KNestModel::Componment)->rowCount(), 9);
    QQuickWindow *d = dialog(QStringLiteral("nest/NestConfigDialog"));
    QVERIFY(d);
    QMetaObject::invokeMethod(d, "openWindow");
    QTRY_VERIFY(d->isVisible());
    setField(d, "partSpacing", QString::number(spacing));
    setField(d, "sheetSpacing", QString::number(spacing));
    QCOMPARE(KNestManager::instance()->partSpacing(), spacing);
    QSignalSpy done(KNestProcess::instance(), &KNestProcess::jobFinished);
    click(d, "configStart");
    QVERIFY(done.wait(300000));
    QTRY_VERIFY(!KNestModel::instance(KNestModel::Result)->elements().isEmpty());
    shot(m_win, QStringLiteral("linenest_spacing%1").arg(spacing));
    int placed = 0;
    const QString problem = resultProblem(spacing, chordTolerance, &placed);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(placed + remainingParts(), total);
    QCOMPARE(placed, total);
    d->close();
}

void TestNestWindow::geneticPopulationsApplied_data()
{
    QTest::addColumn<double>("spacing");
    QTest::addColumn<int>("squeeze");
    QTest::addColumn<int>("turns");
    for (double spacing : {0.0, 0.1, 2.0})
        for (int squeeze : {0, 2, 5})
            for (int turns : {4, 8})
                QTest::addRow("spacing %g squeeze %d turns %d", spacing, squeeze, turns) << spacing << squeeze << turns;
}

void TestNestWindow::geneticPopulationsApplied()
{
    QFETCH(double, spacing);
    QFETCH(int, squeeze);
    QFETCH(int, turns);
    const int total = loadJob(700, 500, 3);
    QVERIFY(total > 0);
    KNestManager *m = KNestManager::instance();
    m->setPartSpacing(spacing);
    m->setSheetSpacing(spacing);
    m->setPlaceSquazeType(squeeze);
    m->setRotateCount(turns);
    m->setPopulationCount(4);
    QQuickWindow *d = dialog(QStringLiteral("nest/NestDebugDialog"));
    QVERIFY(d);
    QMetaObject::invokeMethod(d, "openWindow");
    QTRY_VERIFY(d->isVisible());
    QObject *box = findNamed(d, QStringLiteral("debugGenetic"));
    QVERIFY(box);
    box->setProperty("checked", true);
    QMetaObject::invokeMethod(box, "toggled");
    QCOMPARE(m->debugType(), 1);
    QSignalSpy done(KNestGeneticRunner::instance(), &KNestGeneticRunner::finished);
    click(d, "geneticStart");
    QVERIFY(done.wait(300000));
    const int populations = KNestGeneticRunner::instance()->populationList().size();
    QCOMPARE(populations, 4);
    shot(d, QStringLiteral("genetic_debug_spacing%1_squeeze%2").arg(spacing).arg(squeeze));
    for (int i = 0; i < populations; ++i) {
        m->applyPopulation(i);
        int placed = 0;
        const QString problem = resultProblem(spacing, chordTolerance, &placed);
        QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("population %1: ").arg(i + 1) + problem));
        QCOMPARE(placed + remainingParts(), total);
        const QVariantMap entry = KNestGeneticRunner::instance()->populationList().at(i).toMap();
        QCOMPARE(placed, entry.value(QStringLiteral("placed")).toInt());
        if (i == 0)
            shot(m_win, QStringLiteral("genetic_applied_spacing%1_squeeze%2").arg(spacing).arg(squeeze));
    }
    m->setDebugType(0);
    d->close();
}

bool TestNestWindow::runFromTheWindow(bool genetic)
{
    KNestManager *m = KNestManager::instance();
    if (!genetic) {
        QQuickWindow *d = dialog(QStringLiteral("nest/NestConfigDialog"));
        if (!d)
            return false;
        QMetaObject::invokeMethod(d, "openWindow");
        QSignalSpy done(KNestProcess::instance(), &KNestProcess::jobFinished);
        QMetaObject::invokeMethod(findNamed(d, QStringLiteral("configStart")), "clicked");
        const bool ok = done.wait(300000);
        d->close();
        return ok;
    }
    QQuickWindow *d = dialog(QStringLiteral("nest/NestDebugDialog"));
    if (!d)
        return false;
    QMetaObject::invokeMethod(d, "openWindow");
    m->setDebugType(1);
    QSignalSpy done(KNestGeneticRunner::instance(), &KNestGeneticRunner::finished);
    QObject *start = findNamed(d, QStringLiteral("geneticStart"));
    if (!start || !start->property("enabled").toBool())
        return false;
    QMetaObject::invokeMethod(start, "clicked");
    const bool ok = done.wait(300000);
    if (ok)
        m->applyPopulation(0);
    m->setDebugType(0);
    d->close();
    return ok;
}

void TestNestWindow::exactFitFromTheWindow_data()
{
    QTest::addColumn<bool>("genetic");
    QTest::addColumn<double>("partW");
    QTest::addColumn<double>("partH");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("sheetW");
    QTest::addColumn<double>("sheetH");
    QTest::addColumn<int>("expected");
    // A 100 x 50 sheet holds 25 parts of 20 x 10 exactly; a sheet as tall
    // as the part holds a row of them; one copy more than fits stays in the
    // list.
    for (bool genetic : {false, true}) {
        const char *road = genetic ? "genetic" : "nesting job";
        QTest::addRow("%s, 25 of 20 x 10 on 100 x 50", road) << genetic << 20.0 << 10.0 << 25 << 100.0 << 50.0 << 25;
        QTest::addRow("%s, 26 of 20 x 10 on 100 x 50", road) << genetic << 20.0 << 10.0 << 26 << 100.0 << 50.0 << 25;
        QTest::addRow("%s, row of 5 on 100 x 10", road) << genetic << 20.0 << 10.0 << 5 << 100.0 << 10.0 << 5;
    }
}

// Exact fits from the window at spacing 0: every part that fits is placed.
void TestNestWindow::exactFitFromTheWindow()
{
    QFETCH(bool, genetic);
    QFETCH(double, partW);
    QFETCH(double, partH);
    QFETCH(int, count);
    QFETCH(double, sheetW);
    QFETCH(double, sheetH);
    QFETCH(int, expected);
    KNestManager *m = KNestManager::instance();
    m->setPartSpacing(0);
    m->setSheetSpacing(0);
    m->setPlaceSquazeType(0);
    m->setRotateCount(4);
    m->setPopulationCount(4);
    KDocument *doc = KDocument::currentDocument();
    const KEntityHandle part = makeEntity<KEntityPolyline>(
        QList<KBulgeVertex>{{0, 0}, {partW, 0}, {partW, partH}, {0, partH}, {0, 0}});
    const KEntityHandle sheet = makeEntity<KEntityPolyline>(
        QList<KBulgeVertex>{{0, -200}, {sheetW, -200}, {sheetW, -200 + sheetH}, {0, -200 + sheetH}, {0, -200}});
    for (const KEntityHandle &e : {part, sheet}) {
        e->setLayer(1, true);
        doc->addEntity(e, false);
    }
    part->setState(KEntity::SelectedState, true);
    KDrawingView::instance()->setSelectedCount(1);
    KNestModel::instance(KNestModel::Componment)->add(count);
    part->setState(KEntity::SelectedState, false);
    sheet->setState(KEntity::SelectedState, true);
    KNestModel::instance(KNestModel::Board)->add(1);
    sheet->setState(KEntity::SelectedState, false);
    KDrawingView::instance()->setSelectedCount(0);
    QVERIFY(runFromTheWindow(genetic));
    int placed = 0;
    const QString problem = resultProblem(0.0, chordTolerance, &placed);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(placed, expected);
    QCOMPARE(placed + remainingParts(), count);
}

QTEST_MAIN(TestNestWindow)
#include "test_nestwindow.moc"
