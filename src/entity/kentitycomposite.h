#ifndef KENTITYCOMPOSITE_H
#define KENTITYCOMPOSITE_H

// The composite kinds that stand for other entities when cut: a hatch (its
// boundaries and fill lines), a text (its glyph outlines) and a barcode (the
// subpaths of a finished outline). None has edges of its own; flattening
// replaces each by its cutEntities(). Fill lines are carried as parameter
// sets; no fill geometry is generated.

#include "kentity.h"

#include <QPainterPath>
#include <QString>

struct KHatchParam
{
    bool enable = false;
    qint32 penNo = 0;
    qint32 type = 0;
    double distance = 0.1;
    double angle = 0.0; // radians, turns with the entity

    QJsonObject toJson() const;
    static KHatchParam fromJson(const QJsonObject &object);
    bool operator==(const KHatchParam &o) const
    {
        return enable == o.enable && penNo == o.penNo && type == o.type && distance == o.distance && angle == o.angle;
    }
};

// Every hatch, text and barcode holds this many parameter sets.
constexpr int kHatchParamCount = 8;

class KEntityHatch : public KEntity
{
public:
    explicit KEntityHatch(const KEntityList &bounds);
    ~KEntityHatch() override;

    const KEntityList &bounds() const { return m_bounds; }
    QList<KHatchParam> hatchParams() const { return m_params; }
    // False (and no change) for an index outside 0 ... 7.
    bool setHatchParam(int index, const KHatchParam &param);
    KEntityList cutEntities() const;
    // Fill generation: produces nothing.
    void generateFillLines();

    bool enableContour = true;
    bool contourFirst = true;

    KEntityType type() const override { return HATCH; }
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

private:
    template <typename Op>
    KEntityHandle mapped(Op op, double angleChange) const;

    KEntityList m_bounds;
    QList<KHatchParam> m_params;
    KEntityList m_fillLines;
};

class KEntityText : public KEntity
{
public:
    // Refused parameters (not finite, a height not above 0 or above this,
    // a longer text) build no outlines.
    static constexpr double maxCharHeight = 100000.0;
    static constexpr int maxTextLength = 10000;

    KEntityText(const QString &text, const QString &fontName, int alignment, double x, double y,
                double charHeight, double charWidthScale, double charSpace);
    ~KEntityText() override;

    const KEntityList &outlines() const { return m_outlines; }
    QString text() const { return m_text; }
    QString fontName() const { return m_fontName; }
    int alignment() const { return m_alignment; }
    double x() const { return m_x; }
    double y() const { return m_y; }
    double charHeight() const { return m_charHeight; }
    double charWidthScale() const { return m_charWidthScale; }
    double charSpace() const { return m_charSpace; }

    // Appends the glyph outlines of the parameters to outlines().
    void buildOutlines();
    void updateFill();
    KEntityList cutEntities();
    QList<KHatchParam> hatchParams() const { return m_params; }
    bool setHatchParam(int index, const KHatchParam &param);

    bool hatchEnableContour = true;
    bool hatchContourFirst = true;

    KEntityType type() const override { return TEXT; }
    KEntityHandle translated(double dx, double dy) const override;
    KEntityHandle clone() const override;
    KEntityHandle reversed() const override;
    // A positive scale maps the anchor about the centre and scales the
    // height by sy, the width scale by sx / sy and the spacing by sx; a
    // mirroring scale gives the transformed outlines as a group.
    KEntityHandle scaled(const QPointF &centre, double sx, double sy) const override;
    // A turn other than whole revolutions, and any shear, give the
    // transformed outlines as a group, so the text stays where it was drawn.
    KEntityHandle rotated(const QPointF &centre, double degrees) const override;
    KEntityHandle sheared(const QPointF &centre, double shx, double shy) const override;
    QVector<QPointF> toPoints(double tolerance) const override;
    QPointF nearestPoint(const QPointF &point) const override;
    QList<double> params() const override;
    void draw(QPainter *painter, KDrawingView *view) override;
    QJsonObject extraJson() const override;
    void setLayer(int layer, bool recursive) override;
    QPointF startPoint() const override;
    QPointF endPoint() const override;

private:
    KEntityHandle withParameters(double x, double y, double charHeight, double charWidthScale,
                                 double charSpace) const;
    template <typename Op>
    KEntityHandle asOutlines(Op op) const;

    KEntityList m_outlines;
    QString m_text;
    QString m_fontName;
    qint32 m_alignment = 0;
    double m_x = 0.0, m_y = 0.0;
    double m_charHeight = 0.0, m_charWidthScale = 1.0, m_charSpace = 0.0;
    QList<KHatchParam> m_params;
    KEntityList m_fillLines;
};

class KEntityBarcode : public KEntity
{
public:
    explicit KEntityBarcode(const QPainterPath &path);
    ~KEntityBarcode() override;

    const QPainterPath &path() const { return m_path; }
    const KEntityList &outlines() const { return m_outlines; }
    KEntityList cutEntities();
    void updateFill();
    QList<KHatchParam> hatchParams() const { return m_params; }
    bool setHatchParam(int index, const KHatchParam &param);

    QString extraText1, extraText2;
    qint32 extraInt1 = -1;
    qint32 extraInt2 = 10;
    bool enableContour = true;
    bool contourFirst = true;

    KEntityType type() const override { return BARCODE; }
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
    void setLayer(int layer, bool recursive) override;
    // The first outline's start and the last outline's end; (0, 0) without outlines.
    QPointF startPoint() const override;
    QPointF endPoint() const override;

private:
    KEntityHandle finish(const KEntityHandle &made, bool copyTexts) const;
    KEntityHandle mappedAbout(const QTransform &t, const QPointF &centre) const;

    QPainterPath m_path;
    KEntityList m_outlines;
    QList<KHatchParam> m_params;
    KEntityList m_fillLines;
};

// Basic entities of one entity: groups expanded into their members (a
// fly-cut group stays whole unless includeFlyCutGroups; with
// useFlyCutSources a fly-cut pattern group gives its originals), hatches,
// texts and barcodes into their cut entities. Every other kind is itself.
KEntityList flattenEntity(const KEntityHandle &entity, bool includeFlyCutGroups, bool useFlyCutSources);
KEntityList flattenEntitys(const KEntityList &entities, bool includeFlyCutGroups, bool useFlyCutSources);

#endif // KENTITYCOMPOSITE_H
