/*
 * Places a raster picture by centre, size and rotation and keeps an axis-parallel extents box
 * around it. Both constructors end in place(), which normalises the record and sets the extents.
 * Each transform edits a copy of the record and passes it to withInfo(), which constructs a new
 * image from the same pixels and so runs place() again. The pixels are never altered by a
 * transform: mirroring, rotation and colour changes are applied to a copy at drawing time.
 */
#include "kentityimage.h"

#include <QDebug>
#include <QFileInfo>
#include <QPainter>
#include <QPolygonF>
#include <QTransform>

#include <cfloat>
#include <cmath>

namespace {

constexpr float kTwoPiF = 6.2831855f;

// Keeps the sign of the angle: 7.0 becomes about 0.717 and -7.0 about -0.717. The remainder is
// taken in float, so the result has float precision only.
double reducedRotation(double rotation)
{
    return double(std::fmod(float(rotation), kTwoPiF));
}

// Besides NaN and infinity this refuses magnitudes above 1e12. Negative sizes pass, since place()
// gives them a meaning of their own.
bool finiteInfo(const KImageInfo &info)
{
    return std::isfinite(info.x) && std::isfinite(info.y) && std::isfinite(info.width) && std::isfinite(info.height)
        && std::isfinite(info.rotation) && std::abs(info.x) <= 1e12 && std::abs(info.y) <= 1e12
        && std::abs(info.width) <= 1e12 && std::abs(info.height) <= 1e12;
}

} // namespace

KEntityImage::KEntityImage(KImageInfo info)
    : m_info(std::move(info))
{
    if (!m_info.path.isEmpty())
        m_pixels = QImage(m_info.path);
    if (m_pixels.isNull())
        qWarning().noquote() << QStringLiteral("图片加载失败: ") + m_info.path;
    place();
}

KEntityImage::KEntityImage(KImageInfo info, const QImage &pixels)
    : m_pixels(pixels), m_info(std::move(info))
{
    place();
}

KEntityImage::~KEntityImage() = default;

// Needs m_info and m_pixels already set. It rewrites m_info too, so info() returns the normalised
// record and not the one passed in.
void KEntityImage::place()
{
    setState(ClosedState, false);
    if (!finiteInfo(m_info)) {
        qWarning("image with a position, size or rotation that is not a finite number placed empty");
        m_info.x = m_info.y = 0.0;
        m_info.width = m_info.height = 0.0;
        m_info.rotation = 0.0;
        setExtents(0.0, 0.0, 0.0, 0.0);
        return;
    }
    if (m_pixels.isNull()) {
        m_info.width = std::max(m_info.width, 0.0);
        m_info.height = std::max(m_info.height, 0.0);
        setExtents(0.0, 0.0, 0.0, 0.0);
        return;
    }
    // Dots per inch to millimetres: 300 pixels at 96 dpi give 300 * 25.4 / 96 = 79.375 mm. Width
    // and height are filled in separately, so a record may fix just one of them.
    if (m_info.width <= 0.0)
        m_info.width = m_pixels.width() * 25.4 / m_pixels.logicalDpiX();
    if (m_info.height <= 0.0)
        m_info.height = m_pixels.height() * 25.4 / m_pixels.logicalDpiY();
    const QRectF box(m_info.x - m_info.width / 2.0, m_info.y - m_info.height / 2.0, m_info.width, m_info.height);
    m_info.rotation = reducedRotation(m_info.rotation);
    if (m_info.rotation != 0.0) {
        QTransform t;
        // QTransform applies the last call first: the centre goes to the origin, the box turns,
        // and the centre goes back. A 40 x 20 box turned a quarter gets extents 20 wide and 40
        // high.
        t.translate(m_info.x, m_info.y);
        t.rotateRadians(m_info.rotation);
        t.translate(-m_info.x, -m_info.y);
        const QPolygonF corners(QVector<QPointF>{box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft(), box.topLeft()});
        setExtents(t.map(corners).boundingRect());
    } else {
        setExtents(box);
    }
}

void KEntityImage::setExtras(const QJsonObject &object)
{
    m_extras = object.toVariantMap();
}

// Common end of the transforms. QImage shares its data, so no pixels are copied and the file is
// not read again; extras are passed on explicitly.
KEntityHandle KEntityImage::withInfo(const KImageInfo &info) const
{
    const KEntityHandle made = makeEntity<KEntityImage>(info, m_pixels);
    copyPropertiesTo(made);
    made.staticCast<KEntityImage>()->setExtras(QJsonObject::fromVariantMap(m_extras));
    return made;
}

KEntityHandle KEntityImage::translated(double dx, double dy) const
{
    // Without this check place() would refuse the sum and reset the picture to an empty one; a
    // plain copy keeps it where it was.
    if (!std::isfinite(dx) || !std::isfinite(dy))
        return clone();
    KImageInfo info = m_info;
    info.x += dx;
    info.y += dy;
    return withInfo(info);
}

KEntityHandle KEntityImage::clone() const
{
    return withInfo(m_info);
}

KEntityHandle KEntityImage::reversed() const
{
    return clone();
}

// Width and height belong to the picture's own axes, while sx and sy belong to the drawing's. The
// rotation decides which factor goes to which side; signs become mirror flags, so sizes stay
// non-negative.
KEntityHandle KEntityImage::scaled(const QPointF &centre, double sx, double sy) const
{
    if (!std::isfinite(sx) || !std::isfinite(sy) || !std::isfinite(centre.x()) || !std::isfinite(centre.y()))
        return clone();
    KImageInfo info = m_info;
    const double theta = m_info.rotation;
    if (std::abs(std::fmod(float(theta), 3.1415927f)) < 1e-6f) {
        info.width = std::abs(sx) * m_info.width;
        info.height = std::abs(sy) * m_info.height;
        if (sx < 0.0)
            info.mirrorH = !info.mirrorH;
        if (sy < 0.0)
            info.mirrorV = !info.mirrorV;
    } else if (std::abs(std::fmod(float(theta), 1.5707964f)) < 1e-6f) {
        // At a quarter turn the picture's width lies along y. A 40 x 20 picture with sx 2 and sy 1
        // becomes 40 x 40, which doubles its extent in x from 20 to 40.
        info.width = std::abs(sy) * m_info.width;
        info.height = std::abs(sx) * m_info.height;
        if (sy < 0.0)
            info.mirrorH = !info.mirrorH;
        if (sx < 0.0)
            info.mirrorV = !info.mirrorV;
    } else {
        // Uneven scaling would skew a tilted rectangle, which the record cannot hold, so both
        // sides get the mean factor: sx 2 and sy 1 give 1.5.
        const double k = (std::abs(sx) + std::abs(sy)) / 2.0;
        info.width = k * m_info.width;
        info.height = k * m_info.height;
        if (sx < 0.0 && sy < 0.0) {
            info.mirrorH = !info.mirrorH;
            info.mirrorV = !info.mirrorV;
        } else if (sx < 0.0 || sy < 0.0) {
            if (sx < 0.0)
                info.mirrorH = !info.mirrorH;
            else
                info.mirrorV = !info.mirrorV;
            // Mirroring on one axis reverses the sense of the rotation, so 0.5 becomes about
            // 5.783. With both factors negative the two mirrors amount to a half turn and the
            // angle stays.
            info.rotation = std::fmod(2.0 * M_PI - theta, 2.0 * M_PI);
        }
    }
    // The signed factors are used here, so a mirror moves the picture across the centre: x 10
    // about 4 with sx -1 lands at -2.
    info.x = centre.x() + (m_info.x - centre.x()) * sx;
    info.y = centre.y() + (m_info.y - centre.y()) * sy;
    return withInfo(info);
}

KEntityHandle KEntityImage::rotated(const QPointF &centre, double degrees) const
{
    if (!std::isfinite(degrees) || !std::isfinite(centre.x()) || !std::isfinite(centre.y()))
        return clone();
    const double radians = degrees * M_PI / 180.0;
    QTransform r;
    r.rotateRadians(radians);
    const QPointF moved = centre + r.map(QPointF(m_info.x, m_info.y) - centre);
    KImageInfo info = m_info;
    info.x = moved.x();
    info.y = moved.y();
    info.rotation = double(std::fmod(float(m_info.rotation + radians), kTwoPiF));
    return withInfo(info);
}

// The record has no field for a shear, so the picture stays unchanged.
KEntityHandle KEntityImage::sheared(const QPointF &, double, double) const
{
    return clone();
}

// The closed outline of the extents, first corner repeated. For a tilted picture this is the box
// around it, not its own edges.
QVector<QPointF> KEntityImage::toPoints(double) const
{
    return {QPointF(minX, minY), QPointF(minX, maxY), QPointF(maxX, maxY), QPointF(maxX, minY), QPointF(minX, minY)};
}

// A point inside the extents is its own nearest point; outside, the DBL_MAX pair stands for no
// hit.
QPointF KEntityImage::nearestPoint(const QPointF &point) const
{
    if (QRectF(minX, minY, maxX - minX, maxY - minY).contains(point))
        return point;
    return QPointF(DBL_MAX, DBL_MAX);
}

QList<double> KEntityImage::params() const
{
    return {};
}

QPointF KEntityImage::startPoint() const
{
    return QPointF(minX, minY);
}

QPointF KEntityImage::endPoint() const
{
    return QPointF(minX, minY);
}

// The order matters: mirroring acts on the picture's own axes and must precede the turn. The edits
// detach a local QImage, so m_pixels keeps the loaded picture.
QImage KEntityImage::processedPixels() const
{
    QImage picture = m_pixels;
    if (picture.isNull())
        return picture;
    if (m_info.invert)
        picture.invertPixels(QImage::InvertRgb);
    if (m_info.grayscale)
        picture = picture.convertToFormat(QImage::Format_Grayscale8);
    picture = picture.mirrored(m_info.mirrorH, m_info.mirrorV);
    QTransform turn;
    // The angle is negated because the vertical flip at the end reverses the sense of rotation.
    // transformed() enlarges the image to hold the turned corners, which is why the result fits
    // the extents box in draw().
    turn.rotateRadians(-m_info.rotation);
    picture = picture.transformed(turn, Qt::SmoothTransformation);
    return picture.mirrored(false, true);
}

void KEntityImage::draw(QPainter *painter, KDrawingView *)
{
    if (!painter)
        return;
    const QRectF box(minX, minY, maxX - minX, maxY - minY);
    if (!m_pixels.isNull())
        painter->drawImage(box, processedPixels());
    QPen pen(QBrush(displayColor(), Qt::SolidPattern), 0.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->drawPolyline(QPolygonF(toPoints(0.0)));
}
