/*
 * Draws the editable curve chart and turns mouse positions into curve coordinates for
 * KCurseDataModel. followSize derives the axis lengths from the item size and margin;
 * worldToScreen and screenToWorld both depend on them, so init has to run before either is useful.
 * The mouse handlers store hover, selection and press state through setters that signal changes.
 * paint draws the model's curve and points, then emits notifyUpdate for views that follow this
 * one.
 */
#include "kcurseview.h"

#include "kcursedatamodel.h"
#include "kcursemanager.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

KCurseView::KCurseView(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
}

KCurseView::~KCurseView() = default;

KCurseView *KCurseView::instance()
{
    static KCurseView view;
    return &view;
}

void KCurseView::followSize()
{
    if (m_sizeFollowed)
        return;
    // Makes the connections once only, since init may not be the sole caller. The handlers also
    // run directly at the end, because the item may already have its size.
    m_sizeFollowed = true;
    auto xs = [this] { setXSize(width() - 2 * m_orginBorder); };
    auto ys = [this] { setYSize(height() - 2 * m_orginBorder); };
    connect(this, &QQuickItem::widthChanged, this, xs);
    connect(this, &KCurseView::orginBorderChanged, this, xs);
    connect(this, &QQuickItem::heightChanged, this, ys);
    connect(this, &KCurseView::orginBorderChanged, this, ys);
    xs();
    ys();
}

bool KCurseView::init()
{
    followSize();
    setOrginBorder(50);
    // With the margin of 50 this gives axis lengths of 500 and 380 through the handlers followSize
    // connected.
    setSize(QSizeF(600, 480));
    KCurseDataModel *model = KCurseDataModel::instance();
    // The model's values do not depend on the size, but screen positions computed from them do, so
    // a resize is announced as a data change with no particular index.
    auto all = [model] { emit model->dataChanged(QModelIndex(), QModelIndex()); };
    connect(this, &QQuickItem::widthChanged, model, all);
    connect(this, &QQuickItem::heightChanged, model, all);
    // Stored curves replaced (decode, store file, copy) or another curve shown.
    KCurseManager *curses = KCurseManager::instance();
    for (auto signal : {&KCurseManager::cursesChanged, &KCurseManager::layerIndexChanged,
                        &KCurseManager::freqOrPowerChanged})
        connect(curses, signal, this, [this] { update(); });
    setMouseOnCurse(false);
    setMouseOnPoint(false);
    // Off the chart, so nothing starts out hovered: at 600 by 480 this maps to about (-0.3, 1.39),
    // outside the unit square.
    setCurrentMousePos(QPointF(-100, -100));
    setPressMousePos(QPointF(-100, -100));
    return true;
}

QPointF KCurseView::worldToScreen(QPointF pt) const
{
    // Screen y grows downwards, so y is subtracted from the height. At 600 by 480 with margin 50,
    // (0.5, 0.5) lands on (300, 240). screenToWorld must stay the exact inverse.
    return QPointF(pt.x() * m_xSize + m_orginBorder, height() - pt.y() * m_ySize - m_orginBorder);
}

QPointF KCurseView::screenToWorld(QPointF pt) const
{
    // A chart of no size maps everything to its origin rather than to infinity.
    const double wx = m_xSize != 0.0 ? (pt.x() - m_orginBorder) / m_xSize : 0.0;
    const double wy = m_ySize != 0.0 ? (height() - pt.y() - m_orginBorder) / m_ySize : 0.0;
    return QPointF(wx, wy);
}

void KCurseView::mouseMove(QPointF pt, bool)
{
    if (!std::isfinite(pt.x()) || !std::isfinite(pt.y()))
        return;
    setCurrentMousePos(pt);
    const KCurseDataModel *model = KCurseDataModel::instance();
    const QPointF w = screenToWorld(pt);
    const double yc = model->getCurseY(w.x());
    // A negative y from the model counts as no curve at this x. Only the vertical distance is
    // measured, in curve units, so the tolerance covers more pixels on a longer axis.
    const bool onCurse = yc >= 0.0 && std::abs(yc - w.y()) < hoverTolerance;
    int index = m_currentIndex;
    const bool onPoint = model->isPtInControlPts(w, hoverTolerance, index);
    setMouseOnCurse(onCurse);
    setMouseOnPoint(onPoint);
    // The tip shows the curve's y, not the pointer's. Off the curve the old text stays and
    // mouseOnCurse tells whether it applies.
    if (onCurse)
        setTipToolStr(QStringLiteral("(") + model->getXValueString(w.x(), true) + QStringLiteral(",")
                      + model->getYValueString(yc, true) + QStringLiteral(")"));
    if (onPoint) {
        // Index and screen position are both stored before notifyChangePoint, so its receivers can
        // read either one.
        setCurrentIndex(index);
        setCurrentIndexPoint(worldToScreen(model->points().at(index)));
        emit notifyChangePoint(m_currentIndexPoint);
    }
}

void KCurseView::mousePress(QPointF)
{
    setMouseIsPressed(true);
}

void KCurseView::mouseRelease(QPointF pt)
{
    // Set before the pressed flag, so a receiver of mouseIsPressedChanged already finds the
    // release position here.
    setPressMousePos(pt);
    setMouseIsPressed(false);
}

void KCurseView::mouseDoubleClick(QPointF pt)
{
    KCurseDataModel::instance()->actTouchAdd(screenToWorld(pt).x());
}

// Tells where a dragged point must be held, as a screen coordinate, or 0 when it may go to w. The
// bounds are the neighbours' coordinates on the chosen axis, so y is limited between their y
// values just as x is, and both are expected to rise with the index.
double KCurseView::limitOf(double w, bool xAxis) const
{
    const QList<QPointF> &pts = KCurseDataModel::instance()->points();
    const int c = m_currentIndex;
    if (c < 0 || c >= pts.size() || !std::isfinite(w))
        return 0.0;
    auto coord = [xAxis](const QPointF &p) { return xAxis ? p.x() : p.y(); };
    const bool first = c == 0;
    const bool last = c == pts.size() - 1;
    const double lo = first ? 0.0 : coord(pts.at(c - 1));
    const double hi = last ? 1.0 : coord(pts.at(c + 1));
    // The bounds are exclusive, which keeps neighbours apart, but the first point may sit exactly
    // on 0 and the last exactly on 1.
    if ((first && w == 0.0) || (last && w == 1.0) || (lo < w && w < hi))
        return 0.0;
    double held;
    if (w <= lo)
        held = first ? lo : lo + dragGap;
    else
        held = last ? hi : hi - dragGap;
    return xAxis ? held * m_xSize + m_orginBorder : height() - held * m_ySize - m_orginBorder;
}

double KCurseView::screenXInLimit(double x) const
{
    // Without an axis length there is nothing to divide by, so no limit is reported.
    if (m_xSize == 0.0)
        return 0.0;
    return limitOf((x - m_orginBorder) / m_xSize, true);
}

double KCurseView::screenYInLimit(double y) const
{
    if (m_ySize == 0.0)
        return 0.0;
    return limitOf((height() - y - m_orginBorder) / m_ySize, false);
}

void KCurseView::drawAxes(QPainter *painter) const
{
    const QPoint o = worldToScreen(QPointF(0, 0)).toPoint();
    const QPoint x = worldToScreen(QPointF(1, 0)).toPoint();
    const QPoint y = worldToScreen(QPointF(0, 1)).toPoint();
    painter->setPen(QPen(QColor(0x33, 0x33, 0x33), 1, Qt::SolidLine));
    painter->drawLine(o, x);
    // Arrowheads reach 10 pixels back along the axis and 5 to each side; on the y axis, back means
    // a larger screen y.
    painter->drawLine(x, QPoint(x.x() - 10, x.y() + 5));
    painter->drawLine(x, QPoint(x.x() - 10, x.y() - 5));
    painter->drawLine(o, y);
    painter->drawLine(y, QPoint(y.x() + 5, y.y() + 10));
    painter->drawLine(y, QPoint(y.x() - 5, y.y() + 10));
}

void KCurseView::drawGrid(QPainter *painter, int xDivisions, int yDivisions, QPointF o, QPointF xEnd, QPointF yEnd,
                          int fontSize, bool xUnit, bool xLabels, bool yUnit, bool yLabels, bool zeroLabel) const
{
    const KCurseDataModel *model = KCurseDataModel::instance();
    const QPen textPen(QColor(0x33, 0x33, 0x33), 2, Qt::SolidLine);
    const QPen gridPen(Qt::gray, 1, Qt::DashLine);
    QFont font(QString::asprintf("bold %dpx Arial", fontSize));
    // Qt does not accept a pixel size below 1. The metrics are taken after this, since the label
    // offsets rely on them.
    font.setPixelSize(std::max(1, fontSize));
    painter->setFont(font);
    const QFontMetricsF fm(font);
    const double charWidth = fm.averageCharWidth();
    if (zeroLabel) {
        painter->setPen(textPen);
        painter->drawText(QPointF(o.x() - charWidth / 2, o.y() + 15), QStringLiteral("0"));
    }
    double yi = o.y();
    for (int i = 1; i <= yDivisions; ++i) {
        // In the 600 by 480 editor the axis runs from 430 up to 50, so ten divisions step by 38
        // and the first line is at 392.
        yi -= (o.y() - yEnd.y()) / yDivisions;
        painter->setPen(gridPen);
        painter->drawLine(QPointF(o.x() + 3, yi), QPointF(xEnd.x(), yi));
        if (yLabels) {
            const double s = model->isAbsShow() ? model->maxYValue() : 100.0;
            const QString t = QString::asprintf("%.0f", double(i) / yDivisions * s);
            const QPointF br(o.x() - 10, yi + fm.height() / 2);
            painter->setPen(textPen);
            painter->drawText(QRectF(br.x() - 500, br.y() - 500, 500, 500), Qt::AlignRight | Qt::AlignBottom, t);
        }
    }
    if (yUnit) {
        painter->setPen(textPen);
        painter->drawText(QPointF(yEnd.x(), yEnd.y() - 5), model->yUnitString());
    }
    const double step = (xEnd.x() - o.x()) / xDivisions;
    double xi = o.x();
    for (int i = 1; i <= xDivisions; ++i) {
        xi += step;
        painter->setPen(gridPen);
        painter->drawLine(QPointF(xi, o.y() - 3), QPointF(xi, yEnd.y()));
        // A second line halfway through each division doubles the vertical grid. With a step of 50
        // from x = 50, the first pair is at 100 and 75.
        painter->drawLine(QPointF(xi - step / 2, o.y() - 3), QPointF(xi - step / 2, yEnd.y()));
        if (xLabels) {
            const double s = model->isAbsShow() ? model->maxXValue() : 100.0;
            const QString t = QString::asprintf("%.0f", double(i) / xDivisions * s);
            painter->setPen(textPen);
            painter->drawText(QPointF(xi - t.size() * charWidth / 2, o.y() + 15), t);
        }
    }
    if (xUnit) {
        const QString t = model->xUnitString();
        painter->setPen(textPen);
        painter->drawText(QPointF(xEnd.x() - t.size() * charWidth / 3, xEnd.y() - 10), t);
    }
}

// Expects curve coordinates and maps each point with the current axis lengths; an empty polygon
// draws nothing.
void KCurseView::drawPolyline(QPainter *painter, const QPolygonF &curve, const QColor &color) const
{
    QPolygonF screen;
    screen.reserve(curve.size());
    for (const QPointF &p : curve)
        screen.append(worldToScreen(p));
    painter->setPen(QPen(color, 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawPolyline(screen);
}

void KCurseView::paint(QPainter *painter)
{
    const KCurseDataModel *model = KCurseDataModel::instance();
    painter->fillRect(boundingRect(), Qt::white);
    drawAxes(painter);
    drawGrid(painter, 10, 10, worldToScreen(QPointF(0, 0)), worldToScreen(QPointF(1, 0)),
             worldToScreen(QPointF(0, 1)), 14, true, true, true, true, true);
    // Shape and points come from the editing model, so edits show before they are uploaded. The
    // colours match the thumbnail's: red for frequency, blue for power.
    drawPolyline(painter, model->curvePolygon(), KCurseManager::instance()->freqOrPower() ? Qt::red : Qt::blue);
    const QList<QPointF> &pts = model->points();
    painter->setPen(QPen(Qt::blue, 1));
    for (int i = 0; i < pts.size(); ++i) {
        // Set for each point because the painter keeps its brush. The filled circle follows the
        // model's current index, not the view's hovered m_currentIndex.
        painter->setBrush(i == model->currentIndex() ? QBrush(Qt::blue) : QBrush(Qt::NoBrush));
        painter->drawEllipse(worldToScreen(pts.at(i)), 3, 3);
    }
    // Sent on every repaint, so a receiver must not call update on this same view, or it would
    // repaint without end.
    emit notifyUpdate();
}

// Generates one setter per property. An equal value returns early, which ends chains of bound
// changes, and the member is written before the signal so receivers read the new value.
#define VX_VIEW_SETTER(Name, member, Type, signal)                                                                   \
    void KCurseView::set##Name(Type v)                                                                                \
    {                                                                                                                 \
        if (member == v)                                                                                              \
            return;                                                                                                   \
        member = v;                                                                                                   \
        emit signal();                                                                                                \
    }

// Once followSize has run, this signal also recomputes both axis lengths before the setter
// returns, when called on the view's own thread.
VX_VIEW_SETTER(OrginBorder, m_orginBorder, double, orginBorderChanged)
VX_VIEW_SETTER(XSize, m_xSize, double, xSizeChanged)
VX_VIEW_SETTER(YSize, m_ySize, double, ySizeChanged)
VX_VIEW_SETTER(XMaxValue, m_xMaxValue, double, xMaxValueChanged)
VX_VIEW_SETTER(YMaxValue, m_yMaxValue, double, yMaxValueChanged)
VX_VIEW_SETTER(CurrentMousePos, m_currentMousePos, QPointF, currentMousePosChanged)
VX_VIEW_SETTER(PressMousePos, m_pressMousePos, QPointF, pressMousePosChanged)
VX_VIEW_SETTER(MouseOnCurse, m_mouseOnCurse, bool, mouseOnCurseChanged)
VX_VIEW_SETTER(MouseOnPoint, m_mouseOnPoint, bool, mouseOnPointChanged)
VX_VIEW_SETTER(CurrentIndexPoint, m_currentIndexPoint, QPointF, currentIndexPointChanged)
VX_VIEW_SETTER(CurrentIndex, m_currentIndex, int, currentIndexChanged)
VX_VIEW_SETTER(MouseIsPressed, m_mouseIsPressed, bool, mouseIsPressedChanged)
VX_VIEW_SETTER(TipToolStr, m_tipToolStr, const QString &, tipToolStrChanged)
