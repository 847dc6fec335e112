// The digit raster of a nested sheet.

#include "knestgeometry.h"
#include "knestpart.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace KNest {

QString renderNestRaster(const QList<RasterContour>& parts, const QList<KCutPath>& sheets, const QList<KCutPath>& marked,
                         int size)
{
    // An empty string is the answer when there is no sheet to scale by or the size lies outside 1
    // to 4096.
    if (sheets.isEmpty() || size <= 0 || size > 4096)
        return QString();
    QImage img(size, size, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read back.
        QPainter p(&img);
        // Smoothed edges would mix colours that match none of the codes, and such pixels add no
        // character.
        p.setRenderHint(QPainter::Antialiasing, false);
        const QRectF r = sheets.first().boundingRect();
        const double m = r.height() > r.width() ? r.height() : r.width();
        // Written as a negation so that NaN is turned away too.
        if (!(m > 0.0) || !std::isfinite(m))
            return QString();
        // A sheet 1000 wide in a 500 pixel image gives 0.45, so it covers 450 pixels with 25 free
        // on either side. The negative y factor turns the drawing's upward y into the image's
        // downward rows.
        const double s = img.width() * 0.9 / m;
        p.setTransform(QTransform(s, 0, 0, -s, img.width() * 0.5 - s * r.center().x(),
                                  img.height() * 0.5 + s * r.center().y()));
        QPen pen(QBrush(Qt::black), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        pen.setCosmetic(true);
        auto polygonOf = [&](const KCutPath& c) {
            // 1 / s is the length of one pixel in drawing units, about 2.2 at a scale of 0.45.
            const KCutPath d = mergeShortSegments(c.discretized(0.05), 1.0 / s);
            QPolygonF poly;
            for (const KEdge& e : d)
                poly.append(e.startPoint());
            if (!d.isEmpty())
                poly.append(d.last().endPoint());
            return poly;
        };
        int n = 0;
        for (const RasterContour& rc : parts) {
            const QPolygonF poly = polygonOf(rc.contour);
            QPainterPath path;
            path.addPolygon(poly);
            // Holes advance n as well: a part, its hole and the next part take n = 0, 1 and 2, so
            // the second part gets the third colour. List order matters, because a hole whitens
            // what was filled before it.
            p.fillPath(path, QBrush(rc.hole ? QColor(Qt::white) : QColor(QLatin1String(nestPreviewColors[n % 4]))));
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawPolygon(poly, Qt::OddEvenFill);
            ++n;
        }
        for (const KCutPath& c : sheets) {
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawPolygon(polygonOf(c), Qt::OddEvenFill);
        }
        QPen red = pen;
        red.setColor(QColor(QStringLiteral("#FF0000")));
        for (const KCutPath& c : marked) {
            p.setPen(red);
            p.setBrush(Qt::NoBrush);
            p.drawPolygon(polygonOf(c), Qt::OddEvenFill);
        }
    }
    QRgb codes[7];
    codes[0] = QColor(Qt::white).rgb();
    codes[1] = QColor(Qt::black).rgb();
    for (int k = 0; k < 5; ++k)
        codes[k + 2] = QColor(QLatin1String(nestPreviewColors[k])).rgb();
    QString out;
    out.reserve(size * size);
    for (int y = 0; y < size; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < size; ++x) {
            // The top byte is forced to opaque, as QColor::rgb() gives it, so that only the colour
            // decides the match.
            const QRgb px = line[x] | 0xFF000000u;
            for (int k = 0; k < 7; ++k) {
                if (px == codes[k]) {
                    out.append(QChar('0' + k));
                    break;
                }
            }
        }
    }
    return out;
}

} // namespace KNest
