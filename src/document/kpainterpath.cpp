/*
 * Turns painting into vector data: a QPainter working on the device is routed to an engine that
 * stores each path or polygon as a KPainterPath instead of drawing pixels. Both draw calls end in
 * record, which stamps the current brush on the outline and maps it by the transform last taken
 * over in updateState. The engine only appends to its list, so the outlines of several paint
 * sessions on one device add up in drawing order.
 */
#include "kpainterpath.h"

#include <QtGlobal>

KPainterPath::KPainterPath() = default;

KPainterPath::KPainterPath(const QPainterPath &outline)
    : QPainterPath(outline)
{
}

KPainterPath::~KPainterPath() = default;

QRectF KPainterPath::boundingBox() const
{
    QRectF box = boundingRect();
    bool valid = elementCount() > 0;
    // An empty outline has no box of its own, so the first loose point starts one. With the single
    // point (5, 5) the result is a zero-sized box at (5, 5), not one stretched to the origin.
    for (const QPointF &p : m_points) {
        if (!valid) {
            box = QRectF(p, QSizeF(0, 0));
            valid = true;
            continue;
        }
        box.setLeft(qMin(box.left(), p.x()));
        box.setRight(qMax(box.right(), p.x()));
        box.setTop(qMin(box.top(), p.y()));
        box.setBottom(qMax(box.bottom(), p.y()));
    }
    return box;
}

void KPainterPath::transform(const QTransform &t)
{
    // Assigning through the base class replaces just the elements; pen, brush, flags and loose
    // points of this object stay.
    QPainterPath &outline = *this;
    outline = t.map(outline);
    for (QPointF &p : m_points)
        p = t.map(p);
}

void KPainterPath::scale(double sx, double sy)
{
    transform(QTransform::fromScale(sx, sy));
}

// ---- engine -------------------------------------------------------------

KPainterPathEngine::KPainterPathEngine()
    : QPaintEngine(QPaintEngine::PrimitiveTransform | QPaintEngine::PainterPaths)
{
}

KPainterPathEngine::~KPainterPathEngine() = default;

bool KPainterPathEngine::begin(QPaintDevice *)
{
    return true;
}

bool KPainterPathEngine::end()
{
    return true;
}

void KPainterPathEngine::updateState(const QPaintEngineState &state)
{
    if (state.state() & QPaintEngine::DirtyTransform)
        m_transform = state.transform();
}

void KPainterPathEngine::record(KPainterPath path)
{
    // state is null while no painter is active; the path then gets an empty brush and no fill
    // flag.
    const QBrush brush = state ? state->brush() : QBrush();
    path.setBrush(brush);
    if (brush.color().isValid() && brush.style() != Qt::NoBrush)
        path.setPathFlags(path.pathFlags() | KPainterPath::FilledFlag);
    // The engine announces PrimitiveTransform, so QPainter hands over untransformed coordinates
    // and they must be mapped here.
    path.transform(m_transform);
    m_paths.append(path);
}

void KPainterPathEngine::drawPath(const QPainterPath &path)
{
    KPainterPath recorded(path);
    recorded.setFillRule(Qt::WindingFill);
    record(recorded);
}

void KPainterPathEngine::drawPolygon(const QPointF *points, int pointCount, PolygonDrawMode mode)
{
    if (!points || pointCount <= 0)
        return;
    // A move to the first point, then a line to every point from the first
    // on. QPainterPath drops a line to its current point, so the elements
    // are laid down at distinct places first and then moved onto the points.
    KPainterPath path;
    // Three points give four elements: a move, then lines to (1, 0), (2, 0) and (3, 0), which are
    // then moved onto p0, p0, p1 and p2.
    path.moveTo(0, 0);
    for (int i = 0; i < pointCount; ++i)
        path.lineTo(i + 1, 0);
    path.setElementPositionAt(0, points[0].x(), points[0].y());
    for (int i = 0; i < pointCount; ++i)
        path.setElementPositionAt(i + 1, points[i].x(), points[i].y());
    path.setFillRule(mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
    if (mode == PolylineMode && state)
        path.setPen(state->pen());
    record(path);
}

void KPainterPathEngine::drawPixmap(const QRectF &, const QPixmap &, const QRectF &)
{
}

QPaintEngine::Type KPainterPathEngine::type() const
{
    return QPaintEngine::User;
}

// ---- device -------------------------------------------------------------

KPainterPathDevice::KPainterPathDevice()
    : m_engine(new KPainterPathEngine)
{
}

KPainterPathDevice::~KPainterPathDevice()
{
    delete m_engine;
}

QPaintEngine *KPainterPathDevice::paintEngine() const
{
    return m_engine;
}

QList<KPainterPath> KPainterPathDevice::paths() const
{
    return m_engine->paths();
}

int KPainterPathDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth: return 640;
    case PdmHeight: return 480;
    case PdmWidthMM: return 640;
    case PdmHeightMM: return 480;
    case PdmNumColors: return -1;
    case PdmDepth: return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    // At 72 dpi one point is one unit, so 12 pt text is laid out at 12 units.
    case PdmPhysicalDpiY: return 72;
    case PdmDevicePixelRatio: return 1;
    case PdmDevicePixelRatioScaled: return 1;
    }
    qWarning("KPainterPathDevice::metric(), unhandled metric %d\n", int(metric));
    return 0;
}
