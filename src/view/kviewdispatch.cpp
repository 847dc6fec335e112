/*
 * Feeds canvas mouse input to the interaction state of the current tool and paints the grid, the
 * snap marker, the polar guide and the tool's preview. A mouse move works out the snap point and
 * the tracking axis and stores them with the corrected last cached point; press and paint then
 * read those stored results, so a press acts on the position of the last move. The states are
 * found by operation name, and everything from the document or the motion side is asked through
 * replaceable hooks. While the view is read-only a press pans instead of reaching a tool.
 */
#include "kviewdispatch.h"

#include "kabstactinputstatus.h"
#include "kdrawingview.h"
#include "kviewediting.h"
#include "states/s_craft.h"
#include "states/s_curse.h"
#include "states/s_draw.h"
#include "states/s_select.h"

#include "document/kdocument.h"
#include "entity/kentitydraw.h"
#include "entity/kentitypoint.h"
#include "settings/klongcommand.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"

#include <QPainter>
#include <QtMath>

#include <cmath>

namespace {

// Half the side of a square in screen pixels, tested per axis, so a corner hit may be about 7
// pixels away.
constexpr double kOwnSnapPixels = 5.0;
constexpr double kAxisBandPixels = 3.0;
// An angle in radians, about 1.9 degrees; the pixel band above takes over close to the reference
// point.
constexpr double kTrackBand = 0.034;
constexpr double kGuideLength = 10000.0;
// At most this many grid lines each way, whatever the ruler values say.
constexpr int kMaxGridLines = 4000;

// These answers let the canvas work without a motion side: no job is running, and the axes count
// as not homed, so moveXY_ToCurrentPos stops before it asks for confirmation.
KViewDispatch::Hooks defaultHooks()
{
    KViewDispatch::Hooks h;
    // Takes and returns screen coordinates. Giving back the same point means "no snap", which is
    // how mouseMove reads it, so a missing document simply yields no marker.
    h.snapPoint = [](const QPointF &pt) {
        KDocument *doc = KDocument::currentDocument();
        return doc ? doc->snapPoint(pt) : pt;
    };
    h.select = [](const QPointF &a, const QPointF &b, bool toggle) {
        if (KDocument *doc = KDocument::currentDocument())
            doc->select(a, b, toggle);
    };
    h.setWorldMousePosition = [](const QPointF &) {};
    h.setCanMoveToThis = [](bool) {};
    h.isHandVisioning = [] { return false; };
    // Both ends are equal, which makes a null line; paint tests for that and draws no lead.
    h.virtualLeadLine = [](const QPointF &p) { return QLineF(p, p); };
    h.confirm = [](const QString &text, const QString &title) {
        return KMessageService::question(title, text, KMessageService::Yes | KMessageService::No,
                                         KMessageService::No)
               == KMessageService::Yes;
    };
    h.warnSoftLimit = [] {};
    h.isJobRunning = [] { return false; };
    // Until the motion side says otherwise the axes count as not homed, so
    // no head move is made.
    h.axesHomed = [] { return false; };
    h.moveHead = [](const QPointF &) {
        qInfo("定位到此位置: the head move is not available yet");
        return false;
    };
    return h;
}

// The name serves as the map key and is also handed to the state's constructor. It must match the
// strings compared with m_currentOperation, or the special cases for that tool stop applying.
template <typename State>
void addState(QMap<QString, QSharedPointer<KAbstactInputStatus>> &states, QStringList &order, const char *name)
{
    const QString key = QString::fromLatin1(name);
    states.insert(key, QSharedPointer<State>::create(key));
    order.append(key);
}

} // namespace

KViewDispatch::KViewDispatch(QQuickItem *parent)
    : QQuickPaintedItem(parent), m_hooks(defaultHooks()), m_fallbackEditing(new KViewEditing)
{
    // The interaction states, in the order of the tool table.
    addState<s_select>(m_states, m_order, "select");
    addState<s_drag>(m_states, m_order, "drag");
    addState<s_drawLine>(m_states, m_order, "drawLine");
    addState<s_drawText>(m_states, m_order, "drawText");
    addState<s_drawCircle>(m_states, m_order, "drawCircle");
    addState<s_drawPoint>(m_states, m_order, "drawPoint");
    addState<s_drawArc>(m_states, m_order, "drawArc");
    addState<s_drawEllipse>(m_states, m_order, "drawEllipse");
    addState<s_drawPolyline>(m_states, m_order, "drawPolyline");
    addState<s_drawRect>(m_states, m_order, "drawRect");
    addState<s_drawRunway>(m_states, m_order, "drawRunway");
    addState<s_measure>(m_states, m_order, "measure");
    addState<s_releaseAngle>(m_states, m_order, "releaseAngle");
    addState<s_reverseAngle>(m_states, m_order, "reverseAngle");
    addState<s_appointStartPoint>(m_states, m_order, "appointStartPoint");
    addState<s_setEntityOrder>(m_states, m_order, "setEntityOrder");
    addState<s_manualMicojoint>(m_states, m_order, "manualMicojoint");
    addState<s_appointCoolPoint>(m_states, m_order, "appointCoolPoint");
    addState<s_bridgeLink>(m_states, m_order, "bridgeLink");
    addState<s_pasteEntitys>(m_states, m_order, "pasteEntitys");
    addState<s_sortAnyAngle>(m_states, m_order, "sortAnyAngle");
    addState<s_extendCurse>(m_states, m_order, "extendCurse");
    addState<s_trimCurse>(m_states, m_order, "trimCurse");
    addState<s_drawStar>(m_states, m_order, "drawStar");
    addState<s_separateCurse>(m_states, m_order, "separateCurse");

    connect(this, &KViewDispatch::arcChanged, this, &KViewDispatch::updatePolylineArcFlag);
    setReadOnlyView(false);
    setCw(false);
    setArc(false);
    setStarEdgeConunt(5);
    // With the default connection type, an emission from another thread is queued to this object's
    // thread, so through these signals the path is changed there and not in the emitting thread.
    connect(this, &KViewDispatch::notifyAppendCuttedPath, this, &KViewDispatch::appendCuttedPath);
    connect(this, &KViewDispatch::notifyClearCuttedPath, this, &KViewDispatch::clearCuttedPath);
}

KViewDispatch::~KViewDispatch() = default;

KViewDispatch *KViewDispatch::instance()
{
    // The outer static makes the wiring below run exactly once, on the first call. That first call
    // should come from the GUI thread, because the queued slot runs in the thread the object was
    // created in.
    static KViewDispatch *dispatch = [] {
        static KViewDispatch one;
        // While a job runs (the view is read-only) the drawing's change
        // marking leaves the job's cut-path queue alone; the reset follows
        // when it ends. The flag may be written from the cutting threads: the
        // reset is made on the GUI thread.
        KDocument::setCuttingActiveCheck([] { return one.readOnlyView(); });
        QObject::connect(
            &one, &KViewDispatch::readOnlyViewChanged, &one,
            [] {
                // The flag is read again here because the call is queued: a new job may have
                // started since the signal, and then the reset has to wait for the next change.
                if (!one.readOnlyView())
                    KDocument::runPendingQueueReset();
            },
            Qt::QueuedConnection);
        return &one;
    }();
    return dispatch;
}

KDrawingView *KViewDispatch::view() const
{
    return m_view ? m_view : KDrawingView::instance();
}

void KViewDispatch::setView(KDrawingView *view)
{
    m_view = view;
}

KViewEditing *KViewDispatch::editing() const
{
    // The fallback is created in the constructor, so callers get a usable object even before
    // setEditing or after it was given null.
    return m_editing ? m_editing : m_fallbackEditing.get();
}

void KViewDispatch::setEditing(KViewEditing *editing)
{
    m_editing = editing;
}

void KViewDispatch::resetHooks()
{
    m_hooks = defaultHooks();
}

void KViewDispatch::setReadOnlyView(bool value)
{
    // Swapping and comparing in one atomic step means that two threads writing the same value
    // cause one signal, not two. The signal is emitted in the writing thread.
    if (m_readOnlyView.exchange(value) != value)
        emit readOnlyViewChanged();
}

void KViewDispatch::setCurrentOperation(const QString &name)
{
    if (name == m_currentOperation)
        return;
    // Done while the old name is still current, so whatever reacts to the cleared points still
    // sees the tool they belonged to. Leaving another tool keeps its cached points as far as this
    // method goes.
    if (m_currentOperation == QLatin1String("extendCurse") || m_currentOperation == QLatin1String("trimCurse"))
        clearCachePoints();
    m_currentOperation = name;
    emit currentOperationChanged();
}

KAbstactInputStatus *KViewDispatch::state(const QString &name) const
{
    // An unknown name gives null, so callers test the result. The map keeps ownership of the
    // state.
    return m_states.value(name).data();
}

QPointF KViewDispatch::toWorld(const QPointF &screen) const
{
    return view()->screenToWorld(screen);
}

QPointF KViewDispatch::toScreen(const QPointF &world) const
{
    return view()->worldToScreen(world);
}

// ---- mouse --------------------------------------------------------------------------

void KViewDispatch::mouseMove(QPointF pt, bool isPress)
{
    if (!KViewProperty::acceptable(pt))
        return;
    const double factor = view()->factor();
    bool repaint = false;
    // Stored before anything else, because the world position, the snap query and a later press
    // all read this member.
    setCurrentMousePos(pt);
    KAbstactInputStatus *active = state(m_currentOperation);
    // A drag does not move entities while a long command runs.
    if (m_currentOperation == QLatin1String("drag") && active && !KLongCommand::isBusy())
        active->move(pt, isPress);

    const QPointF w = toWorld(m_currentMousePos);
    m_hooks.setWorldMousePosition(w);

    // Tracking and snap results hold for one move only. Clearing them asks for a repaint even if
    // nothing replaces them, otherwise the old guide or marker would stay on screen.
    if (!m_polarTrack.isEmpty()) {
        setPolarTrack({});
        repaint = true;
    }
    if (!m_snapPt.isEmpty()) {
        setSnapPt({});
        repaint = true;
    }

    // Own points first: the anchors the tool has cached.
    const int size = m_cachePoints.size();
    // Anchors sit in every second slot, from index 0, or from index 1 for drawPolyline, and the
    // last two entries are left out because the last one follows the mouse. With 5 entries indexes
    // 0 and 2 are tested; a polyline with 6 tests 1 and 3. The first hit wins, not the nearest.
    for (int i = m_currentOperation == QLatin1String("drawPolyline") ? 1 : 0; i < size - 2; i += 2) {
        const QPointF s = toScreen(m_cachePoints.at(i));
        if (std::abs(s.x() - pt.x()) < kOwnSnapPixels && std::abs(s.y() - pt.y()) < kOwnSnapPixels) {
            setSnapPt({m_cachePoints.at(i)});
            repaint = true;
            break;
        }
    }
    if (m_snapPt.isEmpty()) {
        const QPointF snapped = m_hooks.snapPoint(m_currentMousePos);
        // The hook answers in screen coordinates while m_snapPt holds world coordinates, hence the
        // conversion.
        if (KViewProperty::acceptable(snapped) && snapped != m_currentMousePos) {
            setSnapPt({toWorld(snapped)});
            repaint = true;
        }
    }

    // Polar tracking along the axes through the reference point.
    QPointF reference;
    double dx = 0.0, dy = 0.0;
    bool tracking = false;
    double axis = 0.0;
    if (m_snapPt.isEmpty() && size > 2) {
        // The reference is the last anchor tested above: index 2 of 5 entries, or 3 of 6 for a
        // polyline. The size check keeps the index from going negative.
        reference = m_cachePoints.at(size - 3);
        // Multiplying by the view factor turns the world distance into pixels, so the band feels
        // the same at every zoom.
        dx = (w.x() - reference.x()) * factor;
        dy = (w.y() - reference.y()) * factor;
        // The vertical axis is tested first and wins when both distances are small. Exactly on the
        // reference it gives 270 degrees, which is harmless since the distance is then 0.
        if (std::abs(dx) < kAxisBandPixels) {
            axis = dy > 0.0 ? M_PI / 2.0 : 3.0 * M_PI / 2.0;
            tracking = true;
        } else if (std::abs(dy) < kAxisBandPixels) {
            axis = dx > 0.0 ? 0.0 : M_PI;
            tracking = true;
        } else {
            const double theta = std::atan2(dy, dx);
            // Far from the reference the pixel band is too narrow, so the angle decides. For dx =
            // 300 and dy = 6 the band of 3 fails, but theta is about 0.02, below 0.034, and rounds
            // to axis 0.
            if (std::abs(std::fmod(theta, M_PI / 2.0)) < kTrackBand) {
                axis = std::round(theta / (M_PI / 2.0)) * (M_PI / 2.0);
                tracking = true;
            }
        }
        if (tracking) {
            setPolarTrack({axis});
            repaint = true;
        }
    }

    // The last cached point follows the mouse: the snap point if there is one, else the point on
    // the tracked axis, else the raw world position.
    if (size > 1) {
        QList<QPointF> points = m_cachePoints;
        if (!m_snapPt.isEmpty()) {
            points.last() = m_snapPt.first();
        } else if (tracking) {
            // The distance to the reference is kept and only the direction changes, so the point
            // is turned onto the axis, not projected. Dividing by the factor returns to world
            // units.
            const double d = std::hypot(dx, dy) / factor;
            points.last() = reference + QPointF(d * std::cos(axis), d * std::sin(axis));
        } else {
            points.last() = w;
        }
        setCachePoints(points);
        if (KAbstactInputStatus *s = state(m_currentOperation)) {
            setCursorShape(Qt::ArrowCursor);
            // Called after the cache is updated, so the state finds the corrected point there; pt
            // is still the raw screen position.
            s->move(pt, isPress);
        }
        repaint = true;
    }

    // One anchor means a pan is under way. It is replaced by the current point after each step, so
    // the view gets only the movement since the last event.
    if (m_oldForMovewindow.size() == 1) {
        setCursorShape(Qt::ClosedHandCursor);
        view()->move(pt - m_oldForMovewindow.first());
        setOldForMovewindow({pt});
    }
    if (repaint)
        update();
}

void KViewDispatch::mousePress(QPointF pt, int btn)
{
    if (!KViewProperty::acceptable(pt))
        return;
    const KUserSetting *s = KUserSetting::instance();
    // At the operator level the canvas edits nothing: a press only pans.
    const bool operatorLevel = s->isUseAdminMode() && s->currentAdminMode() == 0;
    const bool pan = btn == Qt::MiddleButton || readOnlyView() || m_hooks.isHandVisioning()
                     || s->isBreakPointLocating() || operatorLevel;
    if (pan) {
        // A second pan press before the release leaves two anchors, and mouseMove then stops
        // panning until the release clears them.
        QList<QPointF> anchor = m_oldForMovewindow;
        anchor.append(pt);
        setOldForMovewindow(anchor);
    } else if (btn == Qt::LeftButton && !KLongCommand::refused("mousePress")) {
        // The tools edit the drawing: not while a long command runs.
        const QPointF p = m_snapPt.isEmpty() ? toWorld(m_currentMousePos) : m_snapPt.first();
        // The tool gets the snapped or last moved position in world coordinates, matching the
        // marker on screen; pt itself serves only the check above and the pan anchor.
        if (KAbstactInputStatus *s = state(m_currentOperation))
            s->press(p);
    }
    update();
}

void KViewDispatch::mouseRelease(QPointF pt)
{
    // A release always ends panning, also in a tool without a state.
    setOldForMovewindow({});
    KAbstactInputStatus *s = state(m_currentOperation);
    if (!s || KLongCommand::isBusy())
        return;
    setCursorShape(Qt::CrossCursor);
    s->release(pt);
    update();
}

void KViewDispatch::mouseDoubleClick(QPointF pt, int btn)
{
    Q_UNUSED(pt)
    Q_UNUSED(btn)
}

void KViewDispatch::clearCachePoints()
{
    setCachePoints({});
}

int KViewDispatch::cachePointsCount()
{
    return m_cachePoints.size();
}

void KViewDispatch::appendCuttedPath(QPointF pt)
{
    m_cuttedPath.append(pt);
}

void KViewDispatch::clearCuttedPath()
{
    m_cuttedPath.clear();
}

void KViewDispatch::updatePolylineArcFlag()
{
    // In a polyline's cache the slot before each point carries a flag in its y. With 6 entries the
    // flag goes to index 2, just before the reference point at index 3; fewer than 4 entries have
    // no such slot.
    if (m_currentOperation != QLatin1String("drawPolyline") || m_cachePoints.size() <= 3)
        return;
    QList<QPointF> points = m_cachePoints;
    points[points.size() - 4].setY(m_arc ? 1.0 : 0.0);
    setCachePoints(points);
}

// ---- head move ------------------------------------------------------------------------

bool KViewDispatch::isOutsideCutRange(const QRectF &bounds)
{
    const QRectF range = KDrawingView::currentCutRange();
    // Checked separately because comparisons with NaN are false, so a NaN corner could pass a
    // range test.
    const bool finite = std::isfinite(bounds.left()) && std::isfinite(bounds.top()) && std::isfinite(bounds.right())
                        && std::isfinite(bounds.bottom());
    // The corners are tested one by one because QRectF reports a rectangle of zero size as not
    // contained, and the bounds of a single point may be just that.
    return !finite || !(range.contains(bounds.topLeft()) && range.contains(bounds.bottomRight()));
}

void KViewDispatch::moveXY_ToCurrentPos()
{
    const QPointF w = toWorld(m_currentMousePos);
    if (!KViewProperty::acceptable(w))
        return;
    // The refusals come before the question, so the operator is not asked about a move that cannot
    // be made. The range check follows the confirmation and warns through its own hook.
    if (readOnlyView() || m_hooks.isJobRunning()) {
        qInfo("定位到此位置: refused while a job runs");
        return;
    }
    if (!m_hooks.axesHomed()) {
        qInfo("定位到此位置: refused, the axes are not homed");
        return;
    }
    if (!m_hooks.confirm(tr("是否确定定位到这一点?"), QStringLiteral("Varnex")))
        return;
    KEntityPoint target(w.x(), w.y());
    if (isOutsideCutRange(target.boundingRect())) {
        m_hooks.warnSoftLimit();
        qInfo("%s", qPrintable(tr("超出切割范围，请自行调整！")));
        return;
    }
    m_hooks.moveHead(w);
}

// ---- painting ---------------------------------------------------------------------------

void KViewDispatch::drawGrid(QPainter *painter) const
{
    const KDrawingView *v = view();
    const double f = v->factor();
    const QPointF o = v->offset();
    const double w = v->width();
    const double h = v->height();
    const double sw = v->scaleWidth();
    const double spacing = v->scaleStep() / 100.0 * f;
    // Written as !(x > 0.0) so that NaN is rejected as well as zero and negative values.
    if (!(sw > 0.0) || !std::isfinite(spacing) || !(w > 0.0) || !(h > 0.0))
        return;
    QPen pen(QColor(23, 21, 19, 255), 1.0, Qt::CustomDashLine, Qt::SquareCap, Qt::BevelJoin);
    pen.setDashPattern({9.0, 3.0, 3.0, 3.0, 3.0, 3.0});
    painter->setPen(pen);
    // The cap is applied while the value is still a double, since converting a too large double to
    // int is undefined. A width of 1000 with a scale width of 10 gives 101 lines.
    const int columns = int(std::min(w / sw + 1.0, double(kMaxGridLines)));
    for (int n = 0; n < columns; ++n) {
        const double x = (n + v->offsetX()) * spacing + o.x();
        painter->drawLine(QLineF(x, 0.0, x, h));
    }
    const int rows = int(std::min(h / sw + 1.0, double(kMaxGridLines)));
    for (int i = 0; i < rows; ++i) {
        const double y = o.y() + (i + v->offsetY()) * spacing;
        painter->drawLine(QLineF(0.0, y, w, y));
    }
}

void KViewDispatch::paint(QPainter *painter)
{
    if (!painter)
        return;
    // Drawn first, so that the marker, the guide and the preview lie on top of it.
    drawGrid(painter);
    m_hooks.setCanMoveToThis(!m_snapPt.isEmpty());
    if (!m_snapPt.isEmpty()) {
        const QPointF s = toScreen(m_snapPt.first());
        painter->setPen(Qt::red);
        painter->setBrush(Qt::transparent);
        painter->drawRect(int(s.x() - 5.0), int(s.y() - 5.0), 10, 10);
        if (m_currentOperation == QLatin1String("appointStartPoint")) {
            const QLineF lead = m_hooks.virtualLeadLine(m_snapPt.first());
            if (!lead.isNull()) { // a null line: no contour with a lead-in there
                painter->setPen(Qt::white);
                painter->drawLine(QLineF(toScreen(lead.p1()), toScreen(lead.p2())));
            }
        }
    }
    if (m_cachePoints.size() < 2)
        return;
    if (!m_polarTrack.isEmpty()) {
        const double theta = m_polarTrack.first();
        // The guide runs both ways through the moving point, which mouseMove has already put on
        // the axis. As the axis is a multiple of 90 degrees, the opposite y directions of screen
        // and world make no difference.
        const QPointF s = toScreen(m_cachePoints.last());
        const QPointF d(kGuideLength * std::cos(theta), kGuideLength * std::sin(theta));
        painter->setPen(Qt::gray);
        painter->drawLine((s - d).toPoint(), (s + d).toPoint());
    }
    QPen pen(Qt::white, 1.0, Qt::CustomDashLine, Qt::SquareCap, Qt::BevelJoin);
    pen.setDashPattern({3.0, 3.0});
    painter->setPen(pen);
    painter->setBrush(Qt::transparent);
    // The state starts with the dashed white pen and transparent brush set above.
    if (KAbstactInputStatus *s = state(m_currentOperation))
        s->paint(painter);
}
