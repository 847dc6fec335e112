#pragma once

// Pictures of the nesting lists and of the sheet being filled, carried to QML
// as digit strings: one character per pixel, row by row from the top.
// "0" white, "1" black, "2" to "5" the part palette, "6" red (marked outlines).

#include "entity/kentity.h"
#include "geometry/kcutpath.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

class QPainter;
class QPaintDevice;

namespace KNest {

// The containment tree with every level ordered by the entities' cut order.
struct OrderedEntityTreeNode
{
    KEntityHandle entity;
    QList<OrderedEntityTreeNode> children;
};
OrderedEntityTreeNode orderedEntityTree(const KEntityList &entities);

// Sets the painter's transform so that the rectangle is centred with its
// larger side over 90 % of the image width, y up; returns the scale. A
// rectangle without extent or with a value that is not finite gives the
// identity and 0.
double fitPreviewTransform(QPainter &painter, const QImage &image, const QRectF &rect);
// fill 1: next palette colour, 2: white, other: outline only.
void paintPreviewContour(QPainter &painter, double scale, int fill, const KCutPath &contour, bool closed);
void paintPartPreview(QImage &image, const KEntityHandle &part, const KEntityList &holes, int mode);
// The 70 x 70 picture of a part (4900 characters).
QString partPreviewString(const KEntityHandle &part, const KEntityList &holes, int mode);
// rows x columns pixels of the image (as far as the image reaches); a
// pixel of no code adds nothing.
QString imageToDigitString(int rows, int columns, const QImage &image);

} // namespace KNest
