/*
 * Draws a small picture of a part and encodes it as a string of digits, one per recognised pixel.
 * A part is reduced to an outer contour and holes where its nesting allows, a transform fits it to
 * the image, and the contours are painted in flat colours that the encoder matches exactly.
 * Painter and encoder share the palette, so its order is part of the string's meaning. A counter
 * shared by all calls picks the next fill, so the same part can give different digits from one
 * call to the next.
 */
#include "knestpreview.h"

#include "knestgeometry.h"

#include "entity/kentitycomponment.h"
#include "entity/kentitycomposite.h"
#include "entity/kentitylist.h"

#include <QAtomicInt>
#include <QColor>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace KNest {

namespace {

// The index fixes the digit written by imageToDigitString: entry 0 becomes '2' and entry 3 becomes
// '5'.
const QRgb kPalette[4] = {qRgb(0x14, 0xC2, 0xFF), qRgb(0xEA, 0xF7, 0x07), qRgb(0x51, 0xF7, 0x54),
                          qRgb(0xF7, 0xA6, 0x50)};

QAtomicInt &paletteCounter()
{
    static QAtomicInt counter(0);
    return counter;
}

// Copies the tree recursively and sorts the children at every level by order. The stable sort
// leaves equal orders in their incoming sequence, and a node without an entity counts as order 0.
OrderedEntityTreeNode orderedNode(const EntityTreeNode &node)
{
    OrderedEntityTreeNode out;
    out.entity = node.entity;
    for (const EntityTreeNode &child : node.children)
        out.children.append(orderedNode(child));
    std::stable_sort(out.children.begin(), out.children.end(),
                     [](const OrderedEntityTreeNode &a, const OrderedEntityTreeNode &b) {
                         const int oa = a.entity ? a.entity->order : 0;
                         const int ob = b.entity ? b.entity->order : 0;
                         return oa < ob;
                     });
    return out;
}

bool finiteRect(const QRectF &r)
{
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

} // namespace

OrderedEntityTreeNode orderedEntityTree(const KEntityList &entities)
{
    return orderedNode(buildEntityTree(entities));
}

double fitPreviewTransform(QPainter &painter, const QImage &image, const QRectF &rect)
{
    const double side = std::max(rect.width(), rect.height());
    // The rectangle is tested as well as the side, since std::max can hide a NaN height. The
    // returned 0 makes paintPreviewContour draw nothing.
    if (!finiteRect(rect) || !(side > 0.0)) {
        painter.resetTransform();
        return 0.0;
    }
    const double w = image.width();
    const double h = image.height();
    // The longer side fills nine tenths of the width: a 100 by 50 rectangle in a 70 pixel image
    // gets 0.63 and spans 63 pixels. Height is not consulted, so the fit relies on an image at
    // least as tall as it is wide.
    const double s = 0.9 * w / side;
    const QPointF c = rect.center();
    // The negative y factor turns the picture over, as image rows count downwards; the offsets put
    // the rectangle's centre at the image's centre.
    painter.setTransform(QTransform(s, 0, 0, -s, w / 2 - s * c.x(), h / 2 + s * c.y()));
    return s;
}

void paintPreviewContour(QPainter &painter, double scale, int fill, const KCutPath &contour, bool closed)
{
    if (contour.isEmpty() || !(scale > 0.0) || !std::isfinite(scale))
        return;
    // One over the scale is the size of a pixel in drawing units, the length handed to the merging
    // of short segments.
    const KCutPath path = mergeShortSegments(contour.discretizedByDivisions(20), 1.0 / scale);
    QPen pen(Qt::black, 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    pen.setCosmetic(true);
    painter.setPen(pen);
    if (closed) {
        QPolygonF polygon;
        for (const KEdge &e : path)
            polygon.append(e.startPoint());
        polygon.append(path.endPoint());
        if (fill == 1) {
            // After overflow the counter is negative and so is its remainder; adding 4 brings it
            // back into range, for example -1 to index 3.
            const int k = paletteCounter().fetchAndAddRelaxed(1);
            painter.setBrush(QColor(kPalette[((k % 4) + 4) % 4]));
            painter.drawPolygon(polygon);
        } else if (fill == 2) {
            painter.setBrush(Qt::white);
            painter.drawPolygon(polygon);
        }
        // Drawn for every fill value, so a value other than 1 or 2 gives the bare outline.
        painter.setBrush(Qt::NoBrush);
        painter.drawPolygon(polygon);
    } else {
        for (const KEdge &e : path)
            painter.drawLine(e.startPoint(), e.endPoint());
    }
}

void paintPartPreview(QImage &image, const KEntityHandle &partIn, const KEntityList &holesIn, int mode)
{
    KEntityHandle part = partIn;
    KEntityList holes = holesIn;
    if (!part)
        return;
    if (part->type() == GROUP) {
        const OrderedEntityTreeNode tree = orderedEntityTree(flattenEntity(part, false, false));
        // With a single root, that entity becomes the outer contour and its direct children join
        // the holes; deeper levels are not drawn. With several roots the part stays a group.
        if (tree.children.size() == 1) {
            part = tree.children.first().entity;
            for (const OrderedEntityTreeNode &c : tree.children.first().children)
                holes.append(c.entity);
        }
    }
    if (!part)
        return;
    // Mode 0 colours the part and paints its holes white; mode 1 does the reverse. From mode 2 on
    // the outer contour is outline only.
    const int holeFill = mode == 0 ? 2 : 1;
    const int outerFill = mode + 1;
    QPainter painter(&image);
    // Smoothing would blend edge colours into shades the encoder does not know, and those pixels
    // would drop out of the string.
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (part->type() == GROUP) {
        const KEntityList basics = flattenEntity(part, false, false);
        const double s = fitPreviewTransform(painter, image, entitysBoundingRect(basics));
        for (const KEntityHandle &e : basics)
            if (e)
                paintPreviewContour(painter, s, holeFill, e->compensatedContour(0.05), e->isClosed());
        return;
    }
    const KCutPath outer = part->compensatedContour(0.05);
    const double s = fitPreviewTransform(painter, image, outer.boundingRect());
    paintPreviewContour(painter, s, outerFill, outer, part->isClosed());
    // Holes are painted after the outer contour, whose fill would otherwise cover them, and with
    // the same scale.
    for (const KEntityHandle &h : holes)
        if (h)
            paintPreviewContour(painter, s, holeFill, h->compensatedContour(0.05), h->isClosed());
}

QString partPreviewString(const KEntityHandle &part, const KEntityList &holes, int mode)
{
    QImage image(70, 70, QImage::Format_RGB32);
    image.fill(Qt::white);
    paintPartPreview(image, part, holes, mode);
    return imageToDigitString(70, 70, image);
}

QString imageToDigitString(int rows, int columns, const QImage &image)
{
    QString out;
    if (rows <= 0 || columns <= 0 || image.isNull())
        return out;
    // Limits the loops to the image, as pixel() is only valid inside it.
    rows = std::min(rows, image.height());
    columns = std::min(columns, image.width());
    out.reserve(rows * columns);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            // The mask removes alpha, so only red, green and blue are compared. A colour that
            // matches nothing adds no character, which shortens the string and shifts later
            // pixels.
            const QRgb p = image.pixel(x, y) & 0xFFFFFF;
            if (p == 0xFFFFFF)
                out.append(QLatin1Char('0'));
            else if (p == 0)
                out.append(QLatin1Char('1'));
            else if (p == (qRgb(255, 0, 0) & 0xFFFFFF))
                out.append(QLatin1Char('6'));
            else
                for (int k = 0; k < 4; ++k)
                    if (p == (kPalette[k] & 0xFFFFFF)) {
                        out.append(QLatin1Char(char('2' + k)));
                        break;
                    }
        }
    }
    return out;
}

} // namespace KNest
