/*
 * Draws a drawing document on a Qt Quick item and handles its zoom, pan and fit. Factor and offset
 * define one world-to-screen mapping with the y axis turned upwards; fitting, zooming and moving
 * change them and then ask for a repaint. A paint collects the items inside the visible world box,
 * then shows the kept frame if its key still matches, replays a recorded walk, or draws the scene
 * anew with its overlays. A process-wide generation counter, raised by repaint requests that do
 * not come from a view's own navigation, makes kept frames stale. Two shared views serve the
 * current document and the other one, and two further functions draw previews without a view's
 * state.
 */
#include "kdrawingview.h"

#include "kviewpieces_p.h"

#include "document/kdocument.h"
#include "entity/kentities.h"
#include "entity/kentitydraw.h"
#include "entity/kentitystatejournal.h"
#include "entity/kentityviewlink.h"
#include "geometry/kcurvehelpers.h"
#include "settings/kdeviceconfig.h"
#include "log/kstatictables.h"
#include "settings/kusersetting.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QStaticText>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <vector>

namespace {

// Limits for a fit's world units per pixel, the inverse of the factor: a fitted factor therefore
// lies between 0.0001 and 100.
constexpr double kFitMinA = 0.01;
constexpr double kFitMaxA = 10000.0;
// Limits for the factor itself when zooming, in pixels per world unit.
constexpr double kMinFactor = 0.01;
constexpr double kMaxFactor = 10000.0;
// Zooming in divides by this and zooming out multiplies by it, so one step each way returns to the
// same factor, apart from rounding and the limits above.
constexpr double kZoomStep = 0.7;

// Overlay sizes in pixels.
constexpr double kOrderMinSize = 10.0;
// Compared with an entity's larger side on screen, so whether a start point is marked depends on
// the zoom.
constexpr double kStartPointMinSize = 20.0;
constexpr double kStartPointRadius = 3.0;
constexpr double kJumpMinLength = 30.0;
constexpr double kJumpArrow = 10.0;
constexpr double kCrossArm = 20.0;
// In world units, tested on x and y separately: a drag offset counts as a drag once either part
// exceeds it.
constexpr double kDragEpsilon = 0.001;

// Handed to the entities' side as a plain function by the constructor, so that entity drawing can
// read a view's state through this copy of four values.
KViewDrawState readViewState(const KDrawingView *view)
{
    KViewDrawState state;
    state.factor = view->factor();
    state.offset = view->offset();
    state.arrowVisible = view->arrowVisible();
    state.notClosedRectVisible = view->notClosedRectVisible();
    return state;
}

// Built once on first use. A cosmetic pen keeps its width on screen whatever the painter's
// transform, which matters because jump lines are drawn in world coordinates.
const QPen &jumpLinePen()
{
    static const QPen pen = KEntityDraw::cosmeticPen(Qt::yellow, Qt::DashLine);
    return pen;
}

const QPen &originPen()
{
    static const QPen pen = KEntityDraw::cosmeticPen(Qt::red);
    return pen;
}

// Index 0 gives 1, and whatever else is current gives 0.
int otherDocumentIndex()
{
    return KDocument::currentIndex() == 0 ? 1 : 0;
}

// The origin of a (platform, X axis) pair's coordinate system; false when the
// pair is none of the four.
bool pairOrigin(int platform, int axis, QPointF &origin)
{
    KUserSetting *s = KUserSetting::instance();
    int c = -1;
    if (platform == 0 && axis == 0)
        c = s->platformACsType();
    else if (platform == 0 && axis == 1)
        c = s->platform_X2_Y1_CsType();
    else if (platform == 1 && axis == 0)
        c = s->platformBCsType();
    else if (platform == 1 && axis == 1)
        c = s->platform_X2_Y2_CsType();
    // Still negative for an unknown pair, and also when the matching setting itself holds a
    // negative number. In both cases origin stays untouched and the callers use their fallback.
    if (c < 0)
        return false;
    // An index beyond the end of either list reads as 0.0, so a missing entry places the origin on
    // that axis at zero instead of failing.
    origin = QPointF(s->relativeZerosX().value(c, 0.0), s->relativeZerosY().value(c, 0.0));
    return true;
}

// Outside double interpolation mode, or when the current pair has no origin of its own, the
// current relative zero is used.
QPointF mainWorkOrigin()
{
    KUserSetting *s = KUserSetting::instance();
    QPointF origin;
    if (s->enableDoubleInterp() && s->isDoubleInterpMode()
        && pairOrigin(s->currentPlatformIndex(), s->currentXAxisIndex(), origin))
        return origin;
    return s->currentRelativeZero();
}

// DBL_MAX in both coordinates stands for "no origin": the scene drawing tests for it and leaves
// the cross out. With the mode on, the origin comes from the second set of platform and axis
// indexes.
QPointF slaveWorkOrigin()
{
    KUserSetting *s = KUserSetting::instance();
    if (!(s->enableDoubleInterp() && s->isDoubleInterpMode()))
        return QPointF(DBL_MAX, DBL_MAX);
    QPointF origin;
    if (pairOrigin(s->p2CurrentPlatformIndex(), s->p2CurrentXAxisIndex(), origin))
        return origin;
    return s->currentRelativeZero();
}

// Sorts the corners, so the result has no negative width or height whichever way round the limits
// are configured.
QRectF rangeRect(double x1, double y1, double x2, double y2)
{
    return QRectF(QPointF(std::min(x1, x2), std::min(y1, y2)), QPointF(std::max(x1, x2), std::max(y1, y2)));
}

// The inverse of the view mapping applied to the item's corners. As y grows upwards in the world,
// the rectangle's top() holds the lowest world y, which is the bottom edge of the screen. With 800
// by 600 pixels, f = 2 and o = (100, 500), the box runs from -50 to 350 in x and from -50 to 250
// in y.
QRectF worldBox(double width, double height, double f, const QPointF &o)
{
    return QRectF(QPointF((0.0 - o.x()) / f, (o.y() - height) / f), QPointF((width - o.x()) / f, (o.y() - 0.0) / f));
}

// Must stay the same mapping as worldToScreen(): x is scaled and shifted, y is scaled by -f and
// shifted. The negative scale would also mirror text, which is why the order numbers are drawn
// with the transform reset.
QTransform viewTransform(double f, const QPointF &o)
{
    return QTransform(f, 0.0, 0.0, -f, o.x(), o.y());
}

// The larger side of the bounding box in world units; multiplied by the factor it gives the pixel
// size the overlay limits are compared with.
double entitySize(const KEntity &e)
{
    return std::max(e.maxX - e.minX, e.maxY - e.minY);
}

// The largest distance between a point of one rectangle and a point of the other.
double farthestCornerDistance(const QRectF &a, const QRectF &b)
{
    // Per axis, the widest gap lies between one rectangle's far side and the other's near side,
    // taken both ways. For x ranges 0 to 10 and 20 to 30 that is max(10, 30) = 30. The result is
    // an upper bound for the distance of points inside the two.
    const double dx = std::max(std::abs(a.right() - b.left()), std::abs(b.right() - a.left()));
    const double dy = std::max(std::abs(a.bottom() - b.top()), std::abs(b.bottom() - a.top()));
    return std::hypot(dx, dy);
}

void drawArrowedJump(QPainter *painter, const QPointF &from, const QPointF &to, double factor)
{
    // Works in world coordinates, so pixel lengths are divided by the factor. A line of 30 pixels
    // or less draws nothing, and the negated comparison rejects a NaN length too.
    const QLineF line(from, to);
    if (!(line.length() * factor > kJumpMinLength))
        return;
    painter->drawLine(line);
    const QPointF mid = line.center();
    // A negative polar length points backwards, so both strokes start at the middle of the line
    // and run back towards its start, 30 degrees to either side. They form an arrow head pointing
    // to the end, 10 pixels long at any zoom.
    const double back = -kJumpArrow / factor;
    QLineF stroke = QLineF::fromPolar(back, line.angle() + 30.0).translated(mid);
    painter->drawLine(stroke);
    stroke = QLineF::fromPolar(back, line.angle() - 30.0).translated(mid);
    painter->drawLine(stroke);
}

// Jump lines inside a list of pieces: between consecutive pieces, and inside
// each piece's own pieces.
void drawInnerJumps(QPainter *painter, const KEntityList &pieces, double factor, int depth)
{
    // A single piece has no jump to a neighbour, and the depth limit ends the recursion for deeply
    // nested pieces.
    if (pieces.size() <= 1 || depth > KViewPieces::maxDepth)
        return;
    // The first piece has no jump leading to it, so its inside is entered without a length test. A
    // later piece's inside is entered only along with a drawn jump to it.
    drawInnerJumps(painter, KViewPieces::childPieces(pieces.first()), factor, depth + 1);
    for (int j = 1; j < pieces.size(); ++j) {
        const QPointF from = pieces.at(j - 1)->endPoint();
        const QPointF to = pieces.at(j)->startPoint();
        if (QLineF(from, to).length() * factor > kJumpMinLength) {
            drawArrowedJump(painter, from, to, factor);
            drawInnerJumps(painter, KViewPieces::childPieces(pieces.at(j)), factor, depth + 1);
        }
    }
}

// An arc edge or line edge drawn as line segments at tolerance t.
void drawPreviewEdge(QPainter *painter, const KEdge &edge, double t)
{
    if (!edge.isArc()) {
        painter->drawLine(QLineF(edge.startPoint(), edge.endPoint()));
        return;
    }
    // The polygon helper takes a start and an end angle while the edge stores a start and a sweep,
    // hence the sum.
    painter->drawPolyline(arcToPolygon(edge.centre().x(), edge.centre().y(), edge.radius(), edge.startAngle(),
                                       edge.startAngle() + edge.sweep(), t));
}

// The plain outline of an entity for previews, in the given colour at one pixel.
void drawPreviewEntity(QPainter *painter, const KEntity &e, const QColor &color, double scale)
{
    // One pixel expressed in world units, used as the tolerance for flattening curves. The caller
    // has to pass a positive scale.
    const double t = 1.0 / scale;
    painter->setPen(KEntityDraw::cosmeticPen(color));
    const QList<double> p = e.params();
    switch (e.type()) {
    case POLYLINE: {
        // Vertices are stored as triples of x, y and bulge, so a polyline with at least one
        // segment needs six values.
        if (p.size() <= 4)
            return;
        const int n = p.size() / 3;
        // Each segment takes its bulge from its first vertex. Nine values give three vertices and
        // two segments; the last bulge is not read, and no segment is added from the last vertex
        // back to the first.
        for (int i = 0; i + 1 < n; ++i) {
            const QPointF a(p.at(3 * i), p.at(3 * i + 1));
            const QPointF b(p.at(3 * i + 3), p.at(3 * i + 4));
            const double bulge = p.at(3 * i + 2);
            if (bulge != 0.0) {
                // A bulge other than zero makes the segment an arc, which is turned into centre,
                // radius and two angles; makeArc() wants the sweep, hence a1 - a0.
                const KBulgeArc arc = bulgeToArc(a.x(), a.y(), b.x(), b.y(), bulge);
                drawPreviewEdge(painter, KEdge::makeArc(QPointF(arc.cx, arc.cy), arc.r, arc.a0, arc.a1 - arc.a0), t);
            } else {
                drawPreviewEdge(painter, KEdge::makeLine(a, b), t);
            }
        }
        return;
    }
    // The values are centre x, centre y, radius, start angle and end angle. With fewer than five
    // nothing is drawn.
    case ARC:
    case CIRCLE:
        if (p.size() >= 5)
            drawPreviewEdge(painter, KEdge::makeArc(QPointF(p.at(0), p.at(1)), p.at(2), p.at(3), p.at(4) - p.at(3)),
                            t);
        return;
    case LINE:
    case SPLINE:
    case ELLIPSE: {
        // These kinds produce their own points at the one-pixel tolerance; fewer than two points
        // give no line.
        const QVector<QPointF> points = e.toPoints(t);
        if (points.size() >= 2)
            painter->drawPolyline(points.constData(), points.size());
        return;
    }
    // Other kinds leave nothing in a preview, groups included, so callers have to take groups
    // apart first.
    default:
        return;
    }
}

// Goes down through nested groups to the entities in them and draws those in white. The depth
// limit keeps the recursion finite, and null handles are skipped.
void drawWholeEntity(QPainter *painter, const KEntityHandle &e, double scale, int depth)
{
    if (!e)
        return;
    if (e->type() == GROUP) {
        if (depth > KViewPieces::maxDepth)
            return;
        for (const KEntityHandle &child : KViewPieces::childPieces(e))
            drawWholeEntity(painter, child, scale, depth + 1);
        return;
    }
    drawPreviewEntity(painter, *e, Qt::white, scale);
}

// Bumped by every repaint request of any view other than a view's own
// fit, zoom and pan: a change of a drawing is announced that way.
std::atomic<quint64> g_drawingGeneration{1};

// The preview functions divide by the scale, so zero, negative, infinite and NaN values have to be
// turned away before any mapping is built.
bool usableScale(double scale)
{
    return std::isfinite(scale) && scale > 0.0;
}

} // namespace

KDrawingView::KDrawingView(DocumentGetter getDocument, OriginGetter getWorkOrigin, QQuickItem *parent)
    : QQuickPaintedItem(parent), m_getDocument(std::move(getDocument)), m_getWorkOrigin(std::move(getWorkOrigin))
{
    // Registers the same function for whichever view is being built, so building a second view
    // changes nothing here.
    KEntityViewLink::setViewStateReader(&readViewState);
    // The views' walk tables follow the changes of the entities' states made
    // on the main thread through the state journal.
    KEntityStateJournal::takeOnMainThread();
    // Any repaint request but the view's own (from its own thread) may
    // follow a change of a drawing: the kept frames no longer hold.
    connect(
        this, &KDrawingView::notifyUpdate, this,
        [this] {
            // The flag is the view's thread's own: read it only there.
            if (!(QThread::currentThread() == thread() && m_ownUpdate))
                g_drawingGeneration.fetch_add(1, std::memory_order_relaxed);
        },
        Qt::DirectConnection);
    // From a worker thread the signal waits until the view's thread has
    // processed its queue up to here; emitted on the view's own thread it
    // returns at once instead of waiting for itself.
    connect(
        this, &KDrawingView::sendUpdate, this,
        [this] {
            if (QThread::currentThread() != thread())
                QMetaObject::invokeMethod(this, &KDrawingView::sendUpdate_slot, Qt::BlockingQueuedConnection);
        },
        Qt::DirectConnection);
    // The numbers and the rapid moves are drawn by the view: showing or
    // hiding them repaints it at once.
    connect(this, &KDrawingView::orderVisibleChanged, this, &KDrawingView::emitOwnUpdate);
    // Both switches are part of the frame key, so a kept frame stops matching by itself and the
    // generation need not be raised for the other frames.
    connect(this, &KDrawingView::jumplineVisibleChanged, this, &KDrawingView::emitOwnUpdate);
}

KDrawingView::~KDrawingView() = default;

// Built on the first call and owned by the function's static storage, so callers must not delete
// it. The getters run at each use, and the view follows a change of the current document without
// being told.
KDrawingView *KDrawingView::instance()
{
    // The main view is the one whose zoom the entities draw with.
    static KDrawingView *view = [] {
        static KDrawingView mainView([] { return KDocument::currentDocument(); }, &mainWorkOrigin);
        KEntityViewLink::setMainView(&mainView);
        return &mainView;
    }();
    return view;
}

// Shows the document that is not current, with the cut range of the other X axis. It is not
// registered as the main view. The static storage owns this one too.
KDrawingView *KDrawingView::slaveInstance()
{
    static KDrawingView *view = [] {
        static KDrawingView slaveView([] { return KDocument::document(otherDocumentIndex()); }, &slaveWorkOrigin);
        slaveView.m_showsOtherAxis = true;
        return &slaveView;
    }();
    return view;
}

// May be null, either because no getter was given or because the getter found no document; users
// of the result check it.
KDocument *KDrawingView::document() const
{
    return m_getDocument ? m_getDocument() : nullptr;
}

// Without a getter the result is the DBL_MAX pair that means "draw no origin cross".
QPointF KDrawingView::workOrigin() const
{
    return m_getWorkOrigin ? m_getWorkOrigin() : QPointF(DBL_MAX, DBL_MAX);
}

void KDrawingView::setFactor(double value)
{
    // The mapping divides by the factor, so anything not finite and positive is refused and the
    // old value stays. An unchanged value sends no signal.
    if (!(std::isfinite(value) && value > 0.0) || m_factor == value)
        return;
    m_factor = value;
    emit factorChanged();
}

// ---- transform ------------------------------------------------------------------

QPointF KDrawingView::worldToScreen(QPointF pt) const
{
    return QPointF(m_factor * pt.x() + m_offset.x(), m_offset.y() - m_factor * pt.y());
}

QPointF KDrawingView::screenToWorld(QPointF pt) const
{
    // Undoes worldToScreen() step by step; the division relies on setFactor() keeping the factor
    // above zero.
    return QPointF((pt.x() - m_offset.x()) / m_factor, (m_offset.y() - pt.y()) / m_factor);
}

void KDrawingView::fitRect(QRectF rect, double ratioScale)
{
    const double w = width();
    const double h = height();
    const QRectF r = rect.normalized();
    // A bad rectangle or an item without a size yet leaves factor and offset as they are. The
    // repaint at the end is requested all the same.
    const bool usable = std::isfinite(r.left()) && std::isfinite(r.top()) && std::isfinite(r.width())
                        && std::isfinite(r.height()) && std::isfinite(ratioScale) && ratioScale > 0.0 && w > 0.0
                        && h > 0.0;
    if (usable) {
        // World units per pixel, taken from the side that fits worse. For 800 by 600 pixels and a
        // rectangle 400 by 300 with ratio 1.1 this is 0.5 * 1.1 = 0.55, a factor of about 1.82. A
        // rectangle without extent gives 0, which the clamp raises to 0.01, a factor of 100.
        double a = std::max(r.width() / w, r.height() / h) * ratioScale;
        a = std::clamp(a, kFitMinA, kFitMaxA);
        // Has to come before the offset, which is computed from the new m_factor.
        setFactor(1.0 / a);
        const QPointF c = r.center();
        // Solves the mapping for the offset that puts the rectangle's centre at the item's centre.
        // In the example with centre (200, 150) this gives about (36.4, 572.7), and mapping the
        // centre back gives (400, 300).
        setOffset(QPointF(w * 0.5 - c.x() * m_factor, c.y() * m_factor + h * 0.5));
    }
    emitOwnUpdate();
}

void KDrawingView::emitOwnUpdate()
{
    // The generation counter's handler is connected directly and so runs inside the emit, while
    // the flag is set. With a queued connection it would find the flag cleared and discard the
    // kept frames on each zoom or pan.
    m_ownUpdate = true;
    emit notifyUpdate();
    m_ownUpdate = false;
}

void KDrawingView::fitRect(QRectF rect)
{
    // The ratio leaves a margin: the rectangle fills 1 / 1.1, about 91 percent, of the tighter
    // side.
    fitRect(rect, 1.1);
}

void KDrawingView::fitEntities(bool selectedOnly)
{
    KDocument *doc = document();
    if (!doc)
        return;
    const KEntityList list = selectedOnly ? doc->selectedEntities() : doc->entities();
    // Starts with an inverted box, so the first entity sets all four limits. If there was no
    // entity to measure, the box is still inverted below and the view stays as it is, without a
    // repaint request.
    double x0 = DBL_MAX, y0 = DBL_MAX, x1 = -DBL_MAX, y1 = -DBL_MAX;
    for (const KEntityHandle &e : list) {
        if (!e)
            continue;
        x0 = std::min(x0, e->minX);
        y0 = std::min(y0, e->minY);
        x1 = std::max(x1, e->maxX);
        y1 = std::max(y1, e->maxY);
    }
    if (x0 > x1 || y0 > y1)
        return;
    fitRect(QRectF(QPointF(x0, y0), QPointF(x1, y1)), 1.1);
}

void KDrawingView::fitAll()
{
    fitEntities(false);
}

void KDrawingView::fitSelected()
{
    fitEntities(true);
}

// The X axis selects the left and right limits and the platform selects top and bottom,
// independently of each other. The corners are sorted, unlike those of cutRangeFrame().
QRectF KDrawingView::currentCutRange()
{
    KDeviceConfig *d = KDeviceConfig::instance();
    KUserSetting *s = KUserSetting::instance();
    const bool axis2 = s->currentXAxisIndex() != 0;
    const bool platform2 = s->currentPlatformIndex() != 0;
    return rangeRect(axis2 ? d->cutRangeLeft2() : d->cutRangeLeft(), platform2 ? d->cutRangeTop2() : d->cutRangeTop(),
                     axis2 ? d->cutRangeRight2() : d->cutRangeRight(),
                     platform2 ? d->cutRangeBottom2() : d->cutRangeBottom());
}

void KDrawingView::fitCutRange()
{
    fitRect(currentCutRange(), 1.1);
}

void KDrawingView::applyZoom(const QPointF &ref, double newFactor)
{
    const double f = m_factor;
    // The limits apply to the factor, so at either end a further step leaves the view where it is.
    const double f2 = std::clamp(newFactor, kMinFactor, kMaxFactor);
    if (std::isfinite(ref.x()) && std::isfinite(ref.y())) {
        setFactor(f2);
        // Keeps the world point under ref in place: its distance from the offset is divided by the
        // old factor and multiplied by the new one. With offset x 100, ref x 300 and a factor
        // going from 1 to 2, the new offset is 300 - 200 * 2 = -100, and world x 200 still maps to
        // 300. The old factor has to be saved first because setFactor() overwrites it.
        setOffset(QPointF(ref.x() - (ref.x() - m_offset.x()) / f * f2, ref.y() + (m_offset.y() - ref.y()) / f * f2));
    }
    emitOwnUpdate();
}

void KDrawingView::zoomIn(QPointF ref)
{
    applyZoom(ref, m_factor / kZoomStep);
}

void KDrawingView::zoomOut(QPointF ref)
{
    applyZoom(ref, m_factor * kZoomStep);
}

// The delta is in screen pixels, the unit of the offset, so it needs no scaling.
void KDrawingView::move(QPointF delta)
{
    setOffset(m_offset + delta);
    emitOwnUpdate();
}

// Has no work to do: that the view's thread gets as far as running it is what releases a worker
// waiting in sendUpdate.
void KDrawingView::sendUpdate_slot()
{
}

void KDrawingView::recount()
{
    // Without a document the last counters stay.
    if (KDocument *doc = document()) {
        setEntitiesCount(doc->entityCount());
        setSelectedCount(doc->selectedCount());
    }
}

// ---- painting ---------------------------------------------------------------------

QRectF KDrawingView::cutRangeFrame() const
{
    KDeviceConfig *d = KDeviceConfig::instance();
    KUserSetting *s = KUserSetting::instance();
    // Main view: the axis in use. Other view: the opposite one, so index 0 selects the second
    // axis's limits there. The platform is the current one for both views.
    bool axis2;
    bool platform2 = s->currentPlatformIndex() != 0;
    if (!m_showsOtherAxis) {
        axis2 = s->currentXAxisIndex() != 0;
        // While a show view name is set, the main view uses the limits of the first axis and first
        // platform whatever is selected.
        if (!s->showViewName().isEmpty()) {
            axis2 = false;
            platform2 = false;
        }
    } else {
        axis2 = s->currentXAxisIndex() != 1;
    }
    const double left = axis2 ? d->cutRangeLeft2() : d->cutRangeLeft();
    const double right = axis2 ? d->cutRangeRight2() : d->cutRangeRight();
    const double top = platform2 ? d->cutRangeTop2() : d->cutRangeTop();
    const double bottom = platform2 ? d->cutRangeBottom2() : d->cutRangeBottom();
    // Built from the configured limits without sorting, so width or height may be negative.
    return QRectF(QPointF(left, bottom), QPointF(right, top));
}

void KDrawingView::paint(QPainter *painter)
{
    if (!painter)
        return;
    KDocument *doc = document();
    const double f = m_factor;
    const QPointF o = m_offset;
    KUserSetting *settings = KUserSetting::instance();
    // Read before the items are collected. A change announced while this paint runs then raises
    // the counter above the number stored with the frame, and the next paint draws anew.
    const quint64 generation = g_drawingGeneration.load(std::memory_order_relaxed);

    KViewPieces::ItemList items;
    const KViewPieces::LayerVisibility layerVisible;
    // When every entity is visible the counters come from the one walk over
    // the visible items (or from the kept frame drawn by it); otherwise from
    // the document.
    KViewPieces::DocumentCounts counts;
    bool countInPaint = false;
    if (doc) {
        setEntitiesCount(doc->entityCount());
        items = KViewPieces::visibleItems(*doc, worldBox(width(), height(), f, o));
        countInPaint = items.size() == size_t(doc->entityCount());
        if (!countInPaint) {
            setSelectedCount(doc->selectedCount());
            setFlattenCount(doc->cutEntityCount());
        }
    }

    // drawScene() draws in world coordinates and sets no world transform of its own, so its
    // callers have to prepare the painter.
    painter->setWorldTransform(viewTransform(f, o));
    emit notifyUpdateTarget();

    // Normal mode publishes the time of its entity drawing.
    int entityMs = -1;
    // The plain path: no kept frame, record or item table, just the scene drawn straight onto the
    // painter.
    if (!paintCaches() || !KViewFrame::canKeep(painter)) {
        drawScene(painter, items, layerVisible, entityMs, countInPaint ? &counts : nullptr);
    } else {
        if (!m_frame)
            m_frame = std::make_unique<KViewFrame>();
        // Has to be built before the drawing, because drawScene() shortens and reorders the item
        // list when it is above the overload limit.
        const KViewFrameKey key = frameKey(painter, doc, items, generation);
        if (m_frame->holds(key)) {
            // No entity is walked for a kept frame, so its counters are taken over from the paint
            // that drew it.
            counts = m_frame->counts();
            // Mirrors the drawing path, which reports a time only up to the overload limit; above
            // it entityMs stays -1 and the setting is left alone.
            if (int(items.size()) <= overloadLimit)
                entityMs = 0;
            QElapsedTimer clock;
            clock.start();
            m_frame->drawOnto(painter);
            m_frame->shownAgain();
            if (entityMs >= 0)
                entityMs += int(clock.elapsed());
        } else {
            QElapsedTimer clock;
            clock.start();
            const bool dragging = std::abs(m_dragX) > kDragEpsilon || std::abs(m_dragY) > kDragEpsilon;
            // A replay restores points, drawn items and start-point items, but no lists for
            // numbers or jump lines. A recording made with those overlays on would lose them when
            // replayed.
            const bool recordable = int(items.size()) <= overloadLimit && !dragging && !m_orderVisible
                                    && !m_jumplineVisible;
            const KViewReplay *replay = recordable ? m_frame->replayFor(key) : nullptr;
            KViewReplay record;
            record.valid = recordable && !replay;
            // The replayed walk does no counting, and drawScene() gets a null counter for it.
            if (replay)
                counts = m_frame->counts();
            // A frame is drawn on the kept image (and that over the target)
            // only when it may be shown again: when the frame before was, or
            // when this one repeats the frame before. While every frame
            // differs from the last (pans, drags, edits in a row) it is drawn
            // straight onto the target, without the image's clearing and
            // blending.
            const bool onImage = m_frame->worthKeeping(key);
            QPainter *target = painter;
            if (onImage) {
                // The painter on the image is a different one, so the view transform has to be set
                // on it again.
                target = m_frame->begin(painter);
                target->setWorldTransform(viewTransform(f, o));
                m_layerImage = m_frame->image();
            } else if (painter->device()->devType() == QInternal::Image) {
                // When the target is itself an image, the batch of points is handed that image as
                // well. The pointer is cleared after the scene, since it is valid for this paint
                // alone.
                m_layerImage = static_cast<QImage *>(painter->device());
            }
            // A walk over every item reads the view's table of them, brought
            // up to date first.
            const KViewPieces::ItemTable *table = nullptr;
            // A replay needs no table, and the overload mode reads the entities directly.
            if (!replay && int(items.size()) <= overloadLimit) {
                m_frame->table().update(doc, items, key.items);
                table = &m_frame->table();
            }
            drawScene(target, items, layerVisible, entityMs, replay ? nullptr : &counts, replay,
                      record.valid ? &record : nullptr, table);
            m_layerImage = nullptr;
            if (onImage)
                m_frame->end();
            // Called for frames drawn straight onto the target too: the key and the record are
            // kept without an image, so a later paint can tell a repetition or replay the walk.
            m_frame->keep(key, counts, replay ? nullptr : &record, onImage);
            if (onImage)
                m_frame->drawOnto(painter);
            // Replaces the time from drawScene() by the whole span, including table update, image
            // handling and overlays.
            if (entityMs >= 0)
                entityMs = int(clock.elapsed());
        }
    }
    if (entityMs >= 0)
        settings->setDrawFrameTimeMs(entityMs);

    // True only with a document present, so doc needs no check here. With groups among the items
    // the cut number comes from the document instead of the walk's own sum.
    if (countInPaint) {
        setSelectedCount(counts.selected);
        setFlattenCount(counts.hasGroups ? doc->cutEntityCount() : counts.cut);
    }

    // Receivers of the signal get the painter without the view's scaling and shift.
    painter->resetTransform();
    emit sendDraw(painter);
}

// Collects what the picture depends on. A new switch, colour or setting that changes the drawing
// has to be added here, or its change has to raise the generation; otherwise an outdated frame
// would be shown.
KViewFrameKey KDrawingView::frameKey(const QPainter *painter, const KDocument *doc,
                                     const std::vector<const KEntityHandle *> &items, quint64 generation) const
{
    KUserSetting *s = KUserSetting::instance();
    KViewFrameKey key;
    key.document = doc;
    key.entityCount = doc ? doc->entityCount() : 0;
    key.generation = generation;
    key.itemCount = items.size();
    key.items = KViewPieces::itemHash(items);
    key.deviceSize = QSize(painter->device()->width(), painter->device()->height());
    key.devicePixelRatio = painter->device()->devicePixelRatioF();
    key.renderHints = painter->renderHints();
    key.font = painter->font();
    key.pen = painter->pen();
    key.brush = painter->brush();
    key.numbers = {m_factor, m_offset.x(), m_offset.y(), m_dragX, m_dragY, width(), height(), s->simpleDrawRatio()};
    key.flags = {m_startPointVisible, m_orderVisible, m_arrowVisible, m_jumplineVisible, m_notClosedRectVisible,
                 KEntityViewLink::notClosedRedVisible(), s->isUseDrawCache(), s->isSimpleDraw(),
                 s->microJointVisible(), s->isCutCube(), s->isPurpleShowEntity(), s->isEnableVision()};
    key.cutRangeColor = m_cutRangeColor;
    // Stored as results instead of the settings behind them, so a changed cut range, axis or
    // origin makes the key differ however it came about.
    key.frame = cutRangeFrame();
    key.origin = workOrigin();
    key.layerVisible = VxStatic::layerVisible;
    key.layerFrozen = VxStatic::layerFrozen;
    key.layerColors = VxStatic::layerColors;
    return key;
}

// Draws the items, then the overlays. Above the overload limit it cuts the list down to the
// largest items and skips numbers, start points and jump lines. A null counts means no counting;
// replay, record and table are optional and choose how the items are walked.
void KDrawingView::drawScene(QPainter *painter, std::vector<const KEntityHandle *> &items,
                             const KViewPieces::LayerVisibility &layerVisible, int &entityMs,
                             KViewPieces::DocumentCounts *counts, const KViewReplay *replay, KViewReplay *record,
                             const KViewPieces::ItemTable *table)
{
    KDocument *doc = document();
    const double f = m_factor;
    KUserSetting *settings = KUserSetting::instance();

    const bool dragging = std::abs(m_dragX) > kDragEpsilon || std::abs(m_dragY) > kDragEpsilon;
    if (int(items.size()) > overloadLimit) {
        // Comes before the list is cut down, so the counters cover the items that will not be
        // drawn as well.
        if (counts)
            for (size_t i = 0; i < items.size(); ++i) {
                KViewPieces::prefetch(items, i + KViewPieces::prefetchDistance);
                counts->add(**items[i], layerVisible);
            }
        // Largest first by width plus height, sorted as (size, item) pairs so
        // that the sort does not reach into the entities.
        std::vector<std::pair<double, const KEntityHandle *>> bySize;
        bySize.reserve(items.size());
        for (size_t i = 0; i < items.size(); ++i) {
            KViewPieces::prefetch(items, i + KViewPieces::prefetchDistance);
            const KEntity &e = **items[i];
            bySize.emplace_back((e.maxX - e.minX) + (e.maxY - e.minY), items[i]);
        }
        // Stable, so items of equal size keep their order and the same selection is made from one
        // paint to the next.
        std::stable_sort(bySize.begin(), bySize.end(),
                         [](const auto &a, const auto &b) { return a.first > b.first; });
        // The sorted pairs hold pointers to the handles, not positions in this list, so it can be
        // shortened and overwritten from them.
        items.resize(overloadLimit);
        for (int i = 0; i < overloadLimit; ++i)
            items[size_t(i)] = bySize[size_t(i)].second;
        KViewPieces::PointBatch points(f, m_offset);
        for (const KEntityHandle *item : items) {
            const KEntityHandle &e = *item;
            if (!layerVisible(*e))
                continue;
            if (KViewPieces::drawsAsOnePoint(*e, f)) {
                // Such an entity is represented by the upper left corner of its box as seen on
                // screen, collected with the other points and drawn in one go.
                points.add(e->displayColor(), QPointF(e->minX, e->maxY));
                continue;
            }
            painter->setPen(KEntityDraw::cosmeticPen(e->displayColor()));
            e->draw(painter, this);
        }
        points.flush(painter, m_layerImage);
        if (dragging) {
            for (const KEntityHandle *item : items) {
                const KEntityHandle &e = *item;
                if (!e->isSelected() || !layerVisible(*e))
                    continue;
                // Cleared just while the colour is read, so the moved point takes the unselected
                // colour, and set again at once because the entity belongs to the document.
                e->setState(KEntity::SelectedState, false);
                painter->setPen(KEntityDraw::cosmeticPen(e->displayColor()));
                e->setState(KEntity::SelectedState, true);
                painter->drawPoint(QPointF(e->minX + m_dragX, e->minY + m_dragY));
            }
        }
    } else {
        QElapsedTimer clock;
        clock.start();
        KViewPieces::PointBatch points(f, m_offset);
        // With the caches on, the colour of a point comes from the state
        // word by the rule read once for this paint.
        std::unique_ptr<KViewPieces::ColorRule> colorRule;
        // The table walk uses the rule without testing for it, so it has to exist whenever a table
        // is passed.
        if (paintCaches() || table)
            colorRule = std::make_unique<KViewPieces::ColorRule>();
        if (record) {
            record->points.reserve(items.size());
            record->drawn.reserve(std::min<size_t>(items.size(), 4096));
        }
        // One item as the paint draws it: a text's own drawing first, then
        // its pieces, or the entity itself (below 5 pixels the one point its
        // drawing would give, drawn with the others at the end).
        const auto drawItem = [&](const KEntityHandle &e, quint32 index, KEntityType type, bool hasPieces) {
            if (type == TEXT)
                e->draw(painter, this);
            if (!hasPieces) {
                if (KViewPieces::drawsAsOnePoint(type, *e, f)) {
                    // Both ways have to give the same colour, since a recorded point is repeated
                    // later from the stored value.
                    const QRgb color = colorRule ? (*colorRule)(e->state) : e->displayColor().rgba();
                    const QPointF corner(e->minX, e->maxY);
                    points.add(color, corner);
                    if (record)
                        record->points.emplace_back(color, corner);
                } else {
                    e->draw(painter, this);
                    if (record)
                        record->drawn.push_back(index);
                }
                return;
            }
            // An entity made of pieces is recorded once, under its own index; a replay takes it
            // apart again.
            if (record)
                record->drawn.push_back(index);
            // Pieces take over the selected and pending states of their entity so that they are
            // drawn like it. The test against e covers a list that holds the entity itself.
            const bool selected = e->isSelected();
            const bool pending = e->testState(KEntity::ManualOrderPendingState);
            for (const KEntityHandle &piece : KViewPieces::pieces(e, false, false)) {
                if (piece != e) {
                    piece->setState(KEntity::SelectedState, selected);
                    piece->setState(KEntity::ManualOrderPendingState, pending);
                }
                piece->draw(painter, this);
            }
        };
        // The items the overlays may mark, noted on the same walk: the
        // overlay passes then read only those.
        std::vector<quint32> orderItems, startItems, cutItems;
        if (replay) {
            for (const auto &point : replay->points)
                points.add(point.first, point.second);
            const std::vector<quint32> &drawn = replay->drawn;
            // The four fetches run 6, 4, 2 and 1 items ahead, so the item at position 10 is asked
            // for at k = 4, 6, 8 and 9, one stage at a time before its drawing. The bounds tests
            // protect the reads of the index list.
            for (size_t k = 0; k < drawn.size(); ++k) {
                if (k + 6 < drawn.size())
                    KViewPieces::prefetch(items, drawn[k + 6]);
                if (k + 4 < drawn.size())
                    KViewPieces::prefetchDrawingObject(items, drawn[k + 4]);
                if (k + 2 < drawn.size())
                    KViewPieces::prefetchDrawingLists(items, drawn[k + 2]);
                if (k + 1 < drawn.size())
                    KViewPieces::prefetchDrawingPoints(items, drawn[k + 1]);
                const quint32 index = drawn[k];
                const KEntityHandle &e = *items[index];
                const KEntityType type = e->type();
                drawItem(e, index, type, KViewPieces::hasPieces(type));
            }
            // The lists for numbers and jump lines stay empty, which is right because no recording
            // is made while either is shown.
            startItems = replay->startItems;
        } else if (table) {
            // The same walk from the table: of the items drawn as points
            // nothing but the table is read; of those drawn by their own
            // code the entity and its drawing are fetched a few items ahead.
            const size_t n = items.size();
            const auto ownDrawing = [&](size_t j) {
                const KViewPieces::ItemTable::Item &t = (*table)[j];
                return KViewPieces::hasPieces(t.type) || !KViewPieces::drawsAsOnePoint(t.type, t.size, f);
            };
            for (size_t i = 0; i < n; ++i) {
                if (i + 8 < n && ownDrawing(i + 8)) {
                    KViewPieces::fetchLine(items[i + 8]);
                    KViewPieces::fetchLine(table->entity(i + 8));
                    KViewPieces::fetchLine(&table->entity(i + 8)->state);
                }
                if (i + 4 < n && ownDrawing(i + 4))
                    KViewPieces::prefetchDrawingObject(items, i + 4);
                if (i + 2 < n && ownDrawing(i + 2))
                    KViewPieces::prefetchDrawingLists(items, i + 2);
                if (i + 1 < n && ownDrawing(i + 1))
                    KViewPieces::prefetchDrawingPoints(items, i + 1);
                const KViewPieces::ItemTable::Item &t = (*table)[i];
                const quint32 index = quint32(i);
                const KEntityType type = t.type;
                const bool pieces = KViewPieces::hasPieces(type);
                quint32 state = t.state;
                double size = t.size;
                if (pieces) {
                    // Kinds drawn as pieces are read as they stand.
                    const KEntity &e = **items[i];
                    state = e.state;
                    size = entitySize(e);
                }
                // Stands before the visibility test, so hidden items reach the counters too.
                if (counts)
                    counts->add(state, layerVisible, pieces);
                // Layer 0 gets no numbers, jumps or start points of its own.
                if ((state & KEntity::LayerMask) != 0) {
                    if (m_jumplineVisible)
                        cutItems.push_back(index);
                    // A point has no extent and is accepted whatever the zoom. For others the
                    // pixel size decides: at f = 0.5 an item 30 units large measures 15 pixels and
                    // gets a number but no start point, while one of 40 units measures 20 and gets
                    // both.
                    if (m_orderVisible && (type == POINT || !(f * size < kOrderMinSize)))
                        orderItems.push_back(index);
                    if (m_startPointVisible && (pieces || !(f * size < kStartPointMinSize)))
                        startItems.push_back(index);
                } else if (pieces && m_startPointVisible) {
                    // The pieces have layers of their own, so an entity in layer 0 is still noted;
                    // the start-point pass tests each piece.
                    startItems.push_back(index);
                }
                if (!layerVisible.visible(state))
                    continue;
                if (!pieces && KViewPieces::drawsAsOnePoint(type, size, f)) {
                    const QRgb color = (*colorRule)(state);
                    const QPointF corner(t.x, t.y);
                    points.add(color, corner);
                    if (record)
                        record->points.emplace_back(color, corner);
                    // Ends here without reading the entity, which is the gain of the table for
                    // drawings zoomed far out.
                    continue;
                }
                drawItem(*items[i], index, type, pieces);
            }
            // Copied, not moved, because the start-point pass below still reads the list.
            if (record)
                record->startItems = startItems;
        } else {
            // Where the items are drawn by their own code (not as points),
            // their drawing's memory is fetched a few items ahead too.
            const bool outlines = !items.empty() && !KViewPieces::drawsAsOnePoint(**items[items.size() / 2], f);
            for (size_t i = 0; i < items.size(); ++i) {
                KViewPieces::prefetch(items, i + KViewPieces::prefetchDistance);
                // Judged by the middle item alone. It steers nothing but the fetching ahead, so a
                // wrong guess costs time and does not change the picture.
                if (outlines) {
                    KViewPieces::prefetchDrawingObject(items, i + 4);
                    KViewPieces::prefetchDrawingLists(items, i + 2);
                    KViewPieces::prefetchDrawingPoints(items, i + 1);
                }
                // The tests from here on match those of the table walk. A change to one has to be
                // made in the other as well, or the overlays would differ between the two.
                const KEntityHandle &e = *items[i];
                const quint32 index = quint32(i);
                const KEntityType type = e->type();
                const bool pieces = KViewPieces::hasPieces(type);
                if (counts)
                    counts->add(*e, layerVisible, pieces);
                // Each overlay's items only while it is on (the record of a
                // frame holds for frames with the same switches).
                if (e->layer() != 0) {
                    if (m_jumplineVisible)
                        cutItems.push_back(index);
                    if (m_orderVisible && (type == POINT || !(f * entitySize(*e) < kOrderMinSize)))
                        orderItems.push_back(index);
                    if (m_startPointVisible && (pieces || !(f * entitySize(*e) < kStartPointMinSize)))
                        startItems.push_back(index);
                } else if (pieces && m_startPointVisible) {
                    startItems.push_back(index);
                }
                if (!layerVisible(*e))
                    continue;
                drawItem(e, index, type, pieces);
            }
            if (record)
                record->startItems = startItems;
        }
        // Follows the walk, so the collected points lie over the outlines and below the drag
        // preview and the overlays.
        points.flush(painter, m_layerImage);
        if (dragging) {
            for (const KEntityHandle *item : items) {
                const KEntityHandle &e = *item;
                if (!e->isSelected() || !layerVisible(*e))
                    continue;
                for (const KEntityHandle &piece : KViewPieces::pieces(e, false, true)) {
                    // The preview is drawn from a translated entity, leaving the document's own
                    // geometry where it is; a null result is skipped.
                    const KEntityHandle moved = piece->translated(m_dragX, m_dragY);
                    if (!moved)
                        continue;
                    moved->setState(KEntity::SelectedState, false);
                    // The tolerance is 0.1 world units at any zoom, unlike the one-pixel tolerance
                    // of the previews.
                    const QVector<QPointF> points = moved->toPoints(0.1);
                    painter->setPen(KEntityDraw::cosmeticPen(piece->displayColor()));
                    if (points.size() == 1)
                        painter->drawPoint(points.first());
                    else if (!points.isEmpty())
                        painter->drawPolyline(points.constData(), points.size());
                }
            }
        }
        // Covers the entities and the drag preview, not the overlays that follow.
        entityMs = int(clock.elapsed());

        // Both overlays read the entities' order numbers, so these are brought up to date first.
        if (doc && (m_orderVisible || m_jumplineVisible))
            KViewPieces::refreshOrder(*doc);
        if (m_orderVisible) {
            // Numbers are placed in screen pixels, 5 to the right of the start point, with the
            // transform off so that they are neither scaled nor mirrored. The restore brings back
            // the world transform the next overlays need.
            painter->save();
            painter->resetTransform();
            painter->setPen(QPen(Qt::white));
            for (quint32 index : orderItems) {
                const KEntityHandle &e = *items[index];
                const QPointF at = worldToScreen(e->startPoint()) + QPointF(5.0, 0.0);
                painter->drawStaticText(at, QStaticText(QString::number(e->order)));
            }
            painter->restore();
        }
        if (m_startPointVisible) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(Qt::white);
            // Three pixels in world units, so the disc keeps its size on screen.
            const double r = kStartPointRadius / f;
            const auto disc = [&](const KEntity &piece) {
                // Repeats the size and layer tests for single pieces, because an entity with
                // pieces was noted without looking at them.
                if (f * entitySize(piece) < kStartPointMinSize || !layerVisible(piece) || piece.layer() == 0
                    || piece.type() == POINT)
                    return;
                painter->drawEllipse(piece.startPoint(), r, r);
            };
            for (quint32 index : startItems) {
                const KEntityHandle &e = *items[index];
                if (!KViewPieces::hasPieces(*e)) {
                    disc(*e);
                    continue;
                }
                for (const KEntityHandle &piece : KViewPieces::pieces(e, false, false))
                    disc(*piece);
            }
            painter->setBrush(Qt::NoBrush);
        }
        if (m_jumplineVisible) {
            // Sorted by number as (number, item) pairs, so that the sort
            // does not reach into the entities.
            std::vector<std::pair<qint32, const KEntityHandle *>> cut;
            cut.reserve(cutItems.size());
            for (quint32 index : cutItems)
                cut.emplace_back((*items[index])->order, items[index]);
            // Stable, so items sharing a number keep their order in the list.
            std::stable_sort(cut.begin(), cut.end(),
                             [](const auto &a, const auto &b) { return a.first < b.first; });
            const auto innerJumps = [&](const KEntityHandle &e) {
                if (KViewPieces::hasPieces(*e))
                    drawInnerJumps(painter, KViewPieces::pieces(e, false, false), f, 0);
            };
            if (!cut.empty()) {
                painter->setPen(jumpLinePen());
                // The first item has no jump leading to it, so its inner jumps are drawn on their
                // own.
                innerJumps(*cut.front().second);
                for (size_t i = 1; i < cut.size(); ++i) {
                    // Joins direct successors only: with the numbers 3, 4, 4, 7 just the first
                    // pair gets a line. A gap means the items between are not in this paint's
                    // list. The 64-bit sum cannot overflow at the largest 32-bit number.
                    if (qint64(cut[i - 1].first) + 1 != qint64(cut[i].first))
                        continue;
                    // The jump runs between the two cut-path boxes: when even
                    // their farthest corners are within 30 pixels there is
                    // no line to draw, and the cut paths are not read.
                    if (!(farthestCornerDistance((*cut[i - 1].second)->boundingRect(),
                                                 (*cut[i].second)->boundingRect())
                              * f
                          > kJumpMinLength))
                        continue;
                    const QPointF from = (*cut[i - 1].second)->endPoint();
                    const QPointF to = (*cut[i].second)->startPoint();
                    // drawArrowedJump() tests the length itself, but the answer is needed here as
                    // well: without a visible jump the inner jumps of the target are skipped too.
                    if (!(QLineF(from, to).length() * f > kJumpMinLength))
                        continue;
                    drawArrowedJump(painter, from, to, f);
                    innerJumps(*cut[i].second);
                }
            }
        }
    }

    if (doc && settings->isEnableVision())
        KViewPieces::drawVisionGroups(painter, *doc, this);

    // From here on the drawing is the same in normal and overload mode, and it lies above the
    // entities.
    painter->setPen(KEntityDraw::cosmeticPen(m_cutRangeColor));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(cutRangeFrame());
    const QPointF p = workOrigin();
    // Leaves the cross out for the DBL_MAX pair that stands for "no origin", and for coordinates
    // that are not finite.
    if (std::isfinite(p.x()) && std::isfinite(p.y()) && std::abs(p.x()) < DBL_MAX && std::abs(p.y()) < DBL_MAX) {
        const double arm = kCrossArm / f;
        painter->setPen(originPen());
        painter->drawLine(QLineF(p.x() - arm, p.y(), p.x() + arm, p.y()));
        painter->drawLine(QLineF(p.x(), p.y() - arm, p.x(), p.y() + arm));
    }
}

// The one switch, held by KEntityDraw, governs the entities' sampled drawings and the views' kept
// frames together.
bool KDrawingView::paintCaches()
{
    return KEntityDraw::keepsSampledDrawing();
}

void KDrawingView::setPaintCaches(bool on)
{
    KEntityDraw::setKeepsSampledDrawing(on);
}

// Preview of the part of a document that falls into a width by height area, in the entities'
// display colours. The transform set here stays on the painter, so a caller that draws on has to
// reset or save it.
void KDrawingView::drawClippedDocument(KDocument *document, QPainter *painter, double width, double height,
                                       const double &scale, const QPointF &offset)
{
    if (!document || !painter || !usableScale(scale))
        return;
    painter->setWorldTransform(viewTransform(scale, offset));
    const KViewPieces::ItemList items = KViewPieces::visibleItems(*document, worldBox(width, height, scale, offset));
    for (const KEntityHandle *item : items)
        for (const KEntityHandle &piece : KViewPieces::pieces(*item, true, false))
            drawPreviewEntity(painter, *piece, piece->displayColor(), scale);
}

// Preview of the document's loaded entities without clipping, all in white. Groups are taken apart
// by the recursive drawing, and the transform stays on the painter here too.
void KDrawingView::drawWholeDocument(KDocument *document, QPainter *painter, const double &scale,
                                     const QPointF &offset)
{
    if (!document || !painter || !usableScale(scale))
        return;
    painter->setWorldTransform(viewTransform(scale, offset));
    for (const KEntityHandle &e : document->loadedEntities)
        drawWholeEntity(painter, e, scale, 0);
}
