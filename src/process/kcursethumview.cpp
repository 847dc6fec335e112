/*
 * Paints a small chart of the stored curves for the manager's current layer. init connects one
 * repaint handler to the layer, the stored curves, the editor's repaints and the two enable
 * switches. paint takes axes, grid and coordinate mapping from KCurseView but writes its own
 * percent labels, and asks showsPower and showsFreq what to draw.
 */
#include "kcursethumview.h"

#include "kcursemanager.h"
#include "kprocessparameter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

KCurseThumView::KCurseThumView(QQuickItem *parent)
    : KCurseView(parent)
{
    setCurrentMousePos(QPointF(0, 0));
    setPressMousePos(QPointF(0, 0));
}

KCurseThumView::~KCurseThumView() = default;

KCurseThumView *KCurseThumView::instance()
{
    static KCurseThumView view;
    return &view;
}

bool KCurseThumView::init()
{
    auto changed = [this] {
        emit notifyUpdate();
        update();
    };
    connect(KCurseManager::instance(), &KCurseManager::layerIndexChanged, this, changed);
    connect(KCurseManager::instance(), &KCurseManager::cursesChanged, this, changed);
    connect(KCurseView::instance(), &KCurseView::notifyUpdate, this, changed);
    connect(KProcessParameter::instance(), &KProcessParameter::isEnableFreqCurseChanged, this, changed);
    connect(KProcessParameter::instance(), &KProcessParameter::isEnablePowerCurseChanged, this, changed);
    // Connects the axis lengths to the item size before the margin is set, so the new margin
    // reaches them at once: a 200 wide item gets an x axis of 200 - 2 * 35 = 130.
    followSize();
    setOrginBorder(35);
    return true;
}

namespace {
// A layer beyond the end of the list counts as switched off.
bool layerFlag(const QList<bool> &flags, int layer) { return layer >= 0 && layer < flags.size() && flags.at(layer); }
} // namespace

bool KCurseThumView::showsPower() const
{
    return layerFlag(KProcessParameter::instance()->isEnablePowerCurse(), KCurseManager::instance()->layerIndex());
}

bool KCurseThumView::showsFreq() const
{
    // Frequency depends on power: with the power curve off, neither curve is drawn, whatever the
    // frequency switch says.
    return showsPower()
           && layerFlag(KProcessParameter::instance()->isEnableFreqCurse(), KCurseManager::instance()->layerIndex());
}

void KCurseThumView::paint(QPainter *painter)
{
    painter->fillRect(boundingRect(), Qt::white);
    drawAxes(painter);
    const QPointF o = worldToScreen(QPointF(0, 0));
    const QPointF x = worldToScreen(QPointF(1, 0));
    const QPointF y = worldToScreen(QPointF(0, 1));
    drawGrid(painter, 10, 5, o, x, y, 5, false, false, false, false, false);
    QFont font(QStringLiteral("bold 3px Arial"));
    font.setPixelSize(3);
    // Has to follow drawGrid, which sets a font and a dashed grey pen of its own on the same
    // painter.
    painter->setFont(font);
    const QFontMetricsF fm(font);
    const double cw = fm.averageCharWidth();
    painter->setPen(QPen(QColor(0x33, 0x33, 0x33), 2, Qt::SolidLine));
    painter->drawText(QPointF(o.x() - cw / 2, o.y() + 15), QStringLiteral("0"));
    for (int i = 1; i <= 5; ++i) {
        const double yi = o.y() - i * (o.y() - y.y()) / 5;
        // Bottom right corner of the label, 10 pixels left of the axis and half a line below the
        // grid line, which centres the text on it. The 500 pixel box only has to be larger than
        // the text.
        const QPointF br(o.x() - 10, yi + fm.height() / 2);
        painter->drawText(QRectF(br.x() - 500, br.y() - 500, 500, 500), Qt::AlignRight | Qt::AlignBottom,
                          QString::asprintf("%.0f", i / 5.0 * 100));
    }
    for (int j = 1; j <= 10; ++j) {
        const double xj = o.x() + j * (x.x() - o.x()) / 10;
        const QString t = QString::asprintf("%.0f", j / 10.0 * 100);
        painter->drawText(QPointF(xj - t.size() * cw / 2, o.y() + 15), t);
    }
    const QString speed = QStringLiteral("Speed(%)");
    painter->drawText(QPointF(x.x() - speed.size() * cw / 3, x.y() - 10), speed);
    const bool power = showsPower();
    const bool freq = showsFreq();
    if (power)
        painter->drawText(QPointF(y.x() + 5, y.y() - 5), QStringLiteral("Power(%)"));
    if (freq)
        painter->drawText(QPointF(y.x() + 5, y.y() - 2 + fm.height()), QStringLiteral("Freqency(%)"));
    const KCurseManager *m = KCurseManager::instance();
    const int layer = m->layerIndex();
    // The polygons come from the manager's stored curves, not from the editing model. Frequency is
    // painted last and covers power where they overlap.
    if (power)
        drawPolyline(painter, m->curvePolygon(100, layer, false), Qt::blue);
    if (freq)
        drawPolyline(painter, m->curvePolygon(100, layer, true), Qt::red);
}
