#ifndef KENTITYIMAGE_H
#define KENTITYIMAGE_H

// A raster picture placed on the drawing: shown at a position, size and
// rotation, optionally inverted, in grayscale and mirrored. It has no contour
// and no cut path; selection, transforms and drawing go by its extents.

#include "kentity.h"

#include <QImage>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>

struct KImageInfo
{
    QString path;          // picture file
    double x = 0.0;        // centre, mm
    double y = 0.0;
    double width = 0.0;    // mm; <= 0: from the picture's pixels and resolution
    double height = 0.0;
    bool invert = false;
    bool grayscale = false;
    bool mirrorH = false;
    bool mirrorV = false;
    double rotation = 0.0; // radians, counter-clockwise (y up)
};

class KEntityImage : public KEntity
{
public:
    // Loads the picture from the record's path. A picture that cannot be
    // loaded leaves a null picture, zero extents and a warning; negative
    // sizes then become 0. Coordinates, sizes or a rotation that are not
    // finite numbers are refused the same way (centre 0, size 0).
    explicit KEntityImage(KImageInfo info);
    // The same from a picture already loaded (the transforms share theirs,
    // so a moved or deleted file loses nothing).
    KEntityImage(KImageInfo info, const QImage &pixels);
    ~KEntityImage() override;

    const KImageInfo &info() const { return m_info; }
    const QImage &pixels() const { return m_pixels; }
    QVariantMap extras() const { return m_extras; }
    void setExtras(const QJsonObject &object);

    KEntityType type() const override { return IMAGE; }
    KEntityHandle translated(double dx, double dy) const override;
    KEntityHandle clone() const override;
    KEntityHandle reversed() const override;
    KEntityHandle scaled(const QPointF &centre, double sx, double sy) const override;
    KEntityHandle rotated(const QPointF &centre, double degrees) const override;
    KEntityHandle sheared(const QPointF &centre, double shx, double shy) const override;
    QVector<QPointF> toPoints(double tolerance) const override;
    QPointF nearestPoint(const QPointF &point) const override;
    QList<double> params() const override;
    void draw(QPainter *painter, KDrawingView *view) override;
    QPointF startPoint() const override;
    QPointF endPoint() const override;

    // The picture as drawn: inverted, grayscale, mirrored, turned and put
    // into the y-up orientation of the model.
    QImage processedPixels() const;

private:
    void place();
    KEntityHandle withInfo(const KImageInfo &info) const;

    QImage m_pixels;
    KImageInfo m_info;
    QVariantMap m_extras;
};

#endif // KENTITYIMAGE_H
