/*
 * Turns hatches, texts and barcodes into the plain entities that are cut in their place. A text
 * builds glyph outlines from its font parameters and a barcode splits its painter path, both as
 * splines through one shared helper, while a hatch holds the boundaries it is given. Transforms do
 * not edit an entity: they build a new one, then copy properties, layer, fill parameters and
 * contour flags onto it, in that order. Setting a fill parameter marks the cut path dirty, and for
 * texts and barcodes the next updateFill() rebuilds the fill lines and clears that mark.
 */
#include "kentitycomposite.h"

#include "kentitydraw.h"
#include "kentityspline.h"

#include <QFont>
#include <QFontDatabase>
#include <QJsonArray>
#include <QPainter>
#include <QRawFont>
#include <QTransform>

#include <cfloat>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The composite constructors start from this list, so replaceParam() finds indexes 0 to 7 valid on
// a fresh entity and the copy loops can set every set by index.
QList<KHatchParam> defaultParams()
{
    QList<KHatchParam> params;
    for (int i = 0; i < kHatchParamCount; ++i)
        params.append(KHatchParam());
    return params;
}

// Union of the extents of a list; an entity with zero width and height adds
// nothing. Null when nothing counts.
QRectF extentsUnion(const KEntityList &entities)
{
    QRectF box;
    bool valid = false;
    for (const KEntityHandle &e : entities) {
        if (!e || (e->maxX - e->minX == 0.0 && e->maxY - e->minY == 0.0))
            continue;
        const QRectF r(QPointF(e->minX, e->minY), QPointF(e->maxX, e->maxY));
        // The first counted box replaces the initial null rectangle, so the origin does not enter
        // the union by accident.
        box = valid ? box.united(r) : r;
        valid = true;
    }
    return box;
}

// One spline per subpath: a move-to starts a subpath, a line-to adds a
// segment, a curve-to the cubic through it and the next two elements. A
// subpath ends before every move-to and at the last element, so a lone
// move-to gives a spline of a single point.
KEntityList subpathSplines(const QPainterPath &path, const QPointF &shift)
{
    KEntityList splines;
    QPainterPath sub;
    // True from a move-to until its subpath is stored, so elements without a preceding move-to
    // never produce a spline.
    bool open = false;
    const int n = path.elementCount();
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QPointF p = QPointF(e.x, e.y) + shift;
        if (e.isMoveTo()) {
            sub = QPainterPath();
            sub.moveTo(p);
            open = true;
        } else if (e.isLineTo()) {
            sub.lineTo(p);
        } else if (e.isCurveTo()) {
            // A cubic takes three elements: this one is the first control point, the next two are
            // the second control point and the end. A curve cut short by the end of the path is
            // dropped, and the bounds check keeps elementAt() within range.
            if (i + 2 < n) {
                const QPainterPath::Element c2 = path.elementAt(i + 1);
                const QPainterPath::Element end = path.elementAt(i + 2);
                sub.cubicTo(p, QPointF(c2.x, c2.y) + shift, QPointF(end.x, end.y) + shift);
            }
            // Skips the two data elements just consumed. With the loop's own step, a curve at
            // index 4 continues at index 7.
            i += 2;
        }
        // Uses >= because the skip above can carry i past the end on a truncated curve; the
        // subpath collected so far is then still stored. Testing this first also keeps elementAt(i
        // + 1) in range below.
        const bool lastElement = i >= n - 1;
        if (open && (lastElement || path.elementAt(i + 1).isMoveTo())) {
            splines.append(makeEntity<KEntitySpline>(sub));
            open = false;
        }
    }
    return splines;
}

bool finiteAll(std::initializer_list<double> values)
{
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

// Marks the centre of the entity's extents with a horizontal and a vertical stroke, each reaching
// half to both sides.
void drawCross(QPainter *painter, const KEntity &entity, double half)
{
    if (!painter)
        return;
    const QPointF c((entity.minX + entity.maxX) / 2.0, (entity.minY + entity.maxY) / 2.0);
    painter->setPen(KEntityDraw::cosmeticPen(entity.displayColor()));
    painter->drawLine(c - QPointF(half, 0), c + QPointF(half, 0));
    painter->drawLine(c - QPointF(0, half), c + QPointF(0, half));
}

// The answer of kinds without edges of their own. The coordinates are so large that a squared
// distance to this point overflows to infinity, so it must not be used as a real position.
QPointF noNearestPoint()
{
    return QPointF(DBL_MAX, DBL_MAX);
}

// The parameter set at index replaced and the cut path marked dirty; false
// (and no change) out of range.
bool replaceParam(QList<KHatchParam> &params, int index, const KHatchParam &param, KEntity &owner)
{
    if (index < 0 || index >= params.size())
        return false;
    params[index] = param;
    // The dirty mark is what makes refillLines() do its work; without it a text or barcode would
    // keep fill lines made from the old parameters.
    owner.setState(KEntity::CutPathDirtyState, true);
    return true;
}

// Fill lines of outlines refreshed through a hatch without contour (which
// yields none) when the owner's cut path is dirty.
void refillLines(KEntity &owner, const KEntityList &outlines, const QList<KHatchParam> &params,
                 KEntityList &fillLines);

// Contour entities and fill lines in the order the flags ask.
KEntityList orderedCut(const KEntityList &contour, const KEntityList &fillLines, bool enableContour,
                       bool contourFirst)
{
    // This test comes before the flag test, so an entity without fill lines still gives its
    // contour even when enableContour is false.
    if (fillLines.isEmpty())
        return contour;
    if (!enableContour)
        return fillLines;
    return contourFirst ? contour + fillLines : fillLines + contour;
}

} // namespace

// The transformed outlines of a text as one group on the text's layer.
KEntityHandle makeTextOutlineGroup(const KEntityList &outlines, const KEntity &source);

// ---- fill parameters -----------------------------------------------------------

QJsonObject KHatchParam::toJson() const
{
    return QJsonObject{{"enable", enable}, {"penNo", penNo}, {"type", type}, {"distance", distance}, {"angle", angle}};
}

// Missing keys and values of the wrong type keep the member defaults, so an empty object gives a
// disabled set with distance 0.1 and angle 0.
KHatchParam KHatchParam::fromJson(const QJsonObject &object)
{
    KHatchParam p;
    p.enable = object.value("enable").toBool(p.enable);
    p.penNo = object.value("penNo").toInt(p.penNo);
    p.type = object.value("type").toInt(p.type);
    const double distance = object.value("distance").toDouble(p.distance);
    // A non-finite number would spread through later angle sums, so the default stays in its
    // place.
    p.distance = std::isfinite(distance) ? distance : p.distance;
    const double angle = object.value("angle").toDouble(p.angle);
    p.angle = std::isfinite(angle) ? angle : p.angle;
    return p;
}

// ---- hatch --------------------------------------------------------------------------

KEntityHatch::KEntityHatch(const KEntityList &bounds)
    : m_params(defaultParams())
{
    // Null handles are dropped here, so the loops below and the transforms can dereference every
    // boundary unchecked.
    for (const KEntityHandle &b : bounds)
        if (b)
            m_bounds.append(b);
    bool closed = true;
    for (const KEntityHandle &b : m_bounds) {
        // The handles are shared with the caller, so building a hatch also deselects the caller's
        // own entities.
        b->setState(SelectedState, false);
        closed = closed && b->isClosed();
    }
    // Closed only if every boundary is closed; an empty list leaves the state set, and the
    // constructor then returns without setting extents.
    setState(ClosedState, closed);
    if (m_bounds.isEmpty()) {
        qInfo("不支持的输入");
        return;
    }
    const KEntity *largest = nullptr;
    double largestSize = -1.0;
    for (const KEntityHandle &b : m_bounds) {
        // Size is width plus height, not area: a 10 by 2 boundary scores 12 and beats a 5 by 5 one
        // with 10, though its area is smaller. The strict comparison below keeps the earlier
        // boundary on a tie.
        const double size = b->maxX - b->minX + b->maxY - b->minY;
        if (!largest || size > largestSize) {
            largest = b.data();
            largestSize = size;
        }
    }
    // The hatch takes its direction from the largest boundary, which stands for the outer contour
    // when others lie inside it.
    setState(ClockwiseState, largest->isClockwise());
    setExtents(extentsUnion(m_bounds));
}

KEntityHatch::~KEntityHatch() = default;

bool KEntityHatch::setHatchParam(int index, const KHatchParam &param)
{
    return replaceParam(m_params, index, param, *this);
}

// Unlike orderedCut(), a disabled contour gives the fill lines alone even when there are none;
// refillLines() relies on this so that outlines do not end up among the fill lines.
KEntityList KEntityHatch::cutEntities() const
{
    if (!enableContour)
        return m_fillLines;
    return contourFirst ? m_bounds + m_fillLines : m_fillLines + m_bounds;
}

void KEntityHatch::generateFillLines()
{
}

namespace {

void refillLines(KEntity &owner, const KEntityList &outlines, const QList<KHatchParam> &params,
                 KEntityList &fillLines)
{
    // Repeated calls cost nothing until a parameter changes, since the mark is cleared at the end
    // of a refill.
    if (!owner.testState(KEntity::CutPathDirtyState))
        return;
    fillLines.clear();
    // The temporary hatch shares the outline handles instead of cloning them, so its constructor
    // clears the selection of the owner's outlines.
    KEntityHatch hatch(outlines);
    for (int i = 0; i < params.size(); ++i)
        hatch.setHatchParam(i, params[i]);
    // With the contour off, cutEntities() returns only fill lines. Left on, the outlines would be
    // stored as fill and cut twice.
    hatch.enableContour = false;
    hatch.contourFirst = false;
    hatch.generateFillLines();
    fillLines.append(hatch.cutEntities());
    owner.setState(KEntity::CutPathDirtyState, false);
}

} // namespace

// Common path of the hatch transforms: op makes the new boundary from each old one, and the
// constructor recomputes extents, closed state and direction from the results. angleChange is in
// radians and is added to every parameter set.
template <typename Op>
KEntityHandle KEntityHatch::mapped(Op op, double angleChange) const
{
    KEntityList bounds;
    for (const KEntityHandle &b : m_bounds)
        bounds.append(op(b));
    const QSharedPointer<KEntityHatch> hatch = QSharedPointer<KEntityHatch>::create(bounds);
    const KEntityHandle handle = hatch;
    copyPropertiesTo(handle);
    for (int i = 0; i < m_params.size(); ++i) {
        KHatchParam p = m_params[i];
        p.angle += angleChange;
        // Runs after copyPropertiesTo(), so the new hatch ends up marked dirty whatever state was
        // copied.
        hatch->setHatchParam(i, p);
    }
    hatch->enableContour = enableContour;
    hatch->contourFirst = contourFirst;
    return handle;
}

KEntityHandle KEntityHatch::translated(double dx, double dy) const
{
    return mapped([&](const KEntityHandle &b) { return b->translated(dx, dy); }, 0.0);
}

KEntityHandle KEntityHatch::clone() const
{
    return mapped([](const KEntityHandle &b) { return b->clone(); }, 0.0);
}

KEntityHandle KEntityHatch::reversed() const
{
    // Reversing turns the fill angle by half a revolution: 0 becomes about 3.14.
    return mapped([](const KEntityHandle &b) { return b->reversed(); }, kPi);
}

KEntityHandle KEntityHatch::scaled(const QPointF &centre, double sx, double sy) const
{
    return mapped([&](const KEntityHandle &b) { return b->scaled(centre, sx, sy); }, 0.0);
}

KEntityHandle KEntityHatch::rotated(const QPointF &centre, double degrees) const
{
    // The boundaries take degrees but the fill angle is in radians, so a turn of 90 adds about
    // 1.571.
    return mapped([&](const KEntityHandle &b) { return b->rotated(centre, degrees); }, degrees * kPi / 180.0);
}

KEntityHandle KEntityHatch::sheared(const QPointF &centre, double shx, double shy) const
{
    return mapped([&](const KEntityHandle &b) { return b->sheared(centre, shx, shy); }, 0.0);
}

QVector<QPointF> KEntityHatch::toPoints(double) const
{
    return {};
}

QPointF KEntityHatch::nearestPoint(const QPointF &) const
{
    return noNearestPoint();
}

QList<double> KEntityHatch::params() const
{
    return {};
}

void KEntityHatch::draw(QPainter *, KDrawingView *)
{
}

QPointF KEntityHatch::startPoint() const
{
    return QPointF(0, 0);
}

QPointF KEntityHatch::endPoint() const
{
    return QPointF(0, 0);
}

// ---- text ------------------------------------------------------------------------------

KEntityText::KEntityText(const QString &text, const QString &fontName, int alignment, double x, double y,
                         double charHeight, double charWidthScale, double charSpace)
    : m_text(text), m_fontName(fontName), m_alignment(alignment), m_x(x), m_y(y), m_charHeight(charHeight),
      m_charWidthScale(charWidthScale), m_charSpace(charSpace), m_params(defaultParams())
{
    setState(ClosedState, true);
    buildOutlines();
    bool closed = true;
    for (const KEntityHandle &o : m_outlines)
        closed = closed && o->isClosed();
    // Stays true when no outline was built, because the loop then has nothing to test.
    setState(ClosedState, closed);
    setState(ClockwiseState, false);
    // Without outlines there is nothing to measure, so a fixed box gives the text an extent.
    if (m_outlines.isEmpty())
        setExtents(0.0, 0.0, 400.0, 400.0);
    else
        setExtents(extentsUnion(m_outlines));
}

KEntityText::~KEntityText() = default;

// Lays the characters out from x = 0 on the baseline, then moves the whole block so that its
// alignment point lands on (m_x, m_y). It appends, so it must run only while m_outlines is empty;
// the callers here check that or run it on a new text.
void KEntityText::buildOutlines()
{
    if (m_text.isEmpty())
        return;
    // Written as !(height > 0) and checked before any font work, since a point size must be
    // positive. The width scale and spacing may be negative, so their absolute values are limited.
    if (!finiteAll({m_x, m_y, m_charHeight, m_charWidthScale, m_charSpace}) || !(m_charHeight > 0.0)
        || m_charHeight > maxCharHeight || std::fabs(m_charWidthScale) > maxCharHeight
        || std::fabs(m_charSpace) > maxCharHeight || m_text.size() > maxTextLength) {
        qWarning("KEntityText: text parameters out of range (height %g, width scale %g, spacing %g, %d characters); "
                 "no outlines",
                 m_charHeight, m_charWidthScale, m_charSpace, int(m_text.size()));
        return;
    }
    QFont font(m_fontName, -1, -1, false);
    font.setPointSizeF(m_charHeight);
    font.setLetterSpacing(QFont::AbsoluteSpacing, m_charSpace);
    const QRawFont raw = QRawFont::fromFont(font, QFontDatabase::Any);
    if (!raw.isValid()) {
        qWarning("KEntityText: no font for family %s", qPrintable(m_fontName));
        return;
    }
    // A character the family lacks (a Chinese character in a Latin font that
    // stands in for "宋体") is taken from the font the platform falls back to
    // for its script, as text layout would do, instead of the family's
    // missing-glyph box.
    QList<QRawFont> fallbacks;
    bool fallbacksMade = false;
    // Returns a reference into raw or fallbacks. The fallback list is filled once, before any
    // reference into it is handed out, so later calls cannot invalidate one. Spaces and surrogate
    // halves stay with the family's font.
    const auto fontFor = [&](QChar ch) -> const QRawFont & {
        if (raw.supportsCharacter(ch) || ch.isSpace() || ch.isSurrogate())
            return raw;
        if (!fallbacksMade) {
            // Set before the search, so the fonts are looked up at most once per build, even if
            // none is valid.
            fallbacksMade = true;
            for (QFontDatabase::WritingSystem ws : {QFontDatabase::SimplifiedChinese, QFontDatabase::TraditionalChinese,
                                                    QFontDatabase::Japanese, QFontDatabase::Korean}) {
                const QRawFont other = QRawFont::fromFont(font, ws);
                if (other.isValid())
                    fallbacks.append(other);
            }
        }
        for (const QRawFont &other : fallbacks)
            if (other.supportsCharacter(ch))
                return other;
        // No fallback has the character either, so the family's own missing-glyph shape is used.
        return raw;
    };
    KEntityList working;
    double a = 0.0;
    for (const QChar ch : m_text) {
        const QRawFont &glyphFont = fontFor(ch);
        const QVector<quint32> glyphs = glyphFont.glyphIndexesForString(QString(ch));
        QPainterPath outline;
        if (!glyphs.isEmpty())
            outline = glyphFont.pathForGlyph(glyphs.first());
        // Glyph paths have y pointing down while the drawing has y up, hence the -1. Only the
        // width is scaled here, as the height is already in the point size.
        outline = QTransform::fromScale(m_charWidthScale, -1.0).map(outline);
        const QRectF r = outline.boundingRect();
        // Removes the side bearing, and brings a glyph mirrored by a negative width scale back to
        // start at x = 0.
        outline.translate(-r.left(), 0.0);
        const double w = outline.isEmpty() ? 0.0 : r.width();
        for (const KEntityHandle &s : subpathSplines(outline, QPointF(a, 0.0))) {
            s->setLayer(layer(), true);
            working.append(s);
        }
        // The advance is the inked width plus the spacing, not the font's own advance: a glyph 6
        // wide with spacing 1 moves a by 7. A space has no outline and moves it by the spacing
        // alone.
        a += w + m_charSpace;
    }
    const QRectF box = extentsUnion(working);
    const double xmid = (box.left() + box.right()) / 2.0, ymid = (box.top() + box.bottom()) / 2.0;
    double ax = box.left(), ay = box.top(); // y up: top() is the smallest y
    // The codes run in rows of three: the remainder by 3 picks left, middle or right, the quotient
    // picks smallest, middle or largest y. Code 5 gives remainder 2 and quotient 1, so right and
    // middle. Other values fall back to left and smallest y.
    switch (m_alignment) {
    case 1: ax = xmid; break;
    case 2: ax = box.right(); break;
    case 3: ay = ymid; break;
    case 4: ax = xmid; ay = ymid; break;
    case 5: ax = box.right(); ay = ymid; break;
    case 6: ay = box.bottom(); break;
    case 7: ax = xmid; ay = box.bottom(); break;
    case 8: ax = box.right(); ay = box.bottom(); break;
    default: break;
    }
    // For a box from x 0 to 40 with code 1, ax is 20; with m_x = 100 the block shifts by 80 and
    // spans 80 to 120, centred on the anchor.
    for (const KEntityHandle &s : working)
        m_outlines.append(s->translated(m_x - ax, m_y - ay));
}

bool KEntityText::setHatchParam(int index, const KHatchParam &param)
{
    return replaceParam(m_params, index, param, *this);
}

void KEntityText::updateFill()
{
    refillLines(*this, m_outlines, m_params, m_fillLines);
}

KEntityList KEntityText::cutEntities()
{
    // An empty list means the text is empty, was refused or had no usable font, so building is
    // tried again and cannot duplicate outlines.
    if (m_outlines.isEmpty())
        buildOutlines();
    updateFill();
    return orderedCut(m_outlines, m_fillLines, hatchEnableContour, hatchContourFirst);
}

// Builds a new text whose constructor lays out the glyphs afresh, so moved and scaled copies stay
// editable as text.
KEntityHandle KEntityText::withParameters(double x, double y, double charHeight, double charWidthScale,
                                          double charSpace) const
{
    const QSharedPointer<KEntityText> text = QSharedPointer<KEntityText>::create(
        m_text, m_fontName, m_alignment, x, y, charHeight, charWidthScale, charSpace);
    const KEntityHandle handle = text;
    copyPropertiesTo(handle);
    // The constructor made the outlines before the layer was copied, so the layer has to be pushed
    // down to them here.
    text->setLayer(layer(), true);
    for (int i = 0; i < m_params.size(); ++i)
        text->setHatchParam(i, m_params[i]);
    text->hatchEnableContour = hatchEnableContour;
    text->hatchContourFirst = hatchContourFirst;
    // The setHatchParam() calls above marked the copy dirty, so this refills it and hands it out
    // with the mark cleared.
    text->updateFill();
    return handle;
}

// Used where font parameters cannot express the result. Outlines for which op gives a null handle
// are left out of the group.
template <typename Op>
KEntityHandle KEntityText::asOutlines(Op op) const
{
    KEntityList outlines;
    for (const KEntityHandle &o : m_outlines)
        if (const KEntityHandle t = op(o))
            outlines.append(t);
    return makeTextOutlineGroup(outlines, *this);
}

KEntityHandle KEntityText::translated(double dx, double dy) const
{
    return withParameters(m_x + dx, m_y + dy, m_charHeight, m_charWidthScale, m_charSpace);
}

KEntityHandle KEntityText::clone() const
{
    return withParameters(m_x, m_y, m_charHeight, m_charWidthScale, m_charSpace);
}

KEntityHandle KEntityText::reversed() const
{
    return clone();
}

KEntityHandle KEntityText::scaled(const QPointF &centre, double sx, double sy) const
{
    // The negated tests also catch zero and NaN, which would otherwise reach the division by sy
    // below.
    if (!(sx > 0.0) || !(sy > 0.0))
        return asOutlines([&](const KEntityHandle &o) { return o->scaled(centre, sx, sy); });
    const double x = centre.x() + (m_x - centre.x()) * sx;
    const double y = centre.y() + (m_y - centre.y()) * sy;
    // The point size scales both directions, so the width scale must undo the sy part. Height 10
    // and width scale 1 with sx 2 and sy 4 become 40 and 0.5: width goes as 40 * 0.5 = 20, twice
    // the original 10.
    return withParameters(x, y, m_charHeight * sy, m_charWidthScale * sx / sy, m_charSpace * sx);
}

KEntityHandle KEntityText::rotated(const QPointF &centre, double degrees) const
{
    // Whole revolutions such as 720 or -360 leave no remainder and keep the text editable; 450
    // leaves 90 and takes the outline path.
    if (std::isfinite(degrees) && std::fmod(degrees, 360.0) == 0.0)
        return clone();
    return asOutlines([&](const KEntityHandle &o) { return o->rotated(centre, degrees); });
}

KEntityHandle KEntityText::sheared(const QPointF &centre, double shx, double shy) const
{
    if (shx == 0.0 && shy == 0.0)
        return clone();
    return asOutlines([&](const KEntityHandle &o) { return o->sheared(centre, shx, shy); });
}

QVector<QPointF> KEntityText::toPoints(double) const
{
    return {};
}

QPointF KEntityText::nearestPoint(const QPointF &) const
{
    return noNearestPoint();
}

QList<double> KEntityText::params() const
{
    return {};
}

void KEntityText::draw(QPainter *painter, KDrawingView *)
{
    // Each arm is a twentieth of the character height, so a height of 10 gives a cross 1 unit
    // across.
    drawCross(painter, *this, m_charHeight / 10.0 * 0.5);
}

QJsonObject KEntityText::extraJson() const
{
    return QJsonObject{{"text", m_text},          {"fontName", m_fontName},     {"alignment", m_alignment},
                       {"x", m_x},                {"y", m_y},                   {"charHeight", m_charHeight},
                       {"charWidthScale", m_charWidthScale}, {"charSpace", m_charSpace}};
}

void KEntityText::setLayer(int layer, bool)
{
    // The mask keeps the layer within 0 to 63, so 65 becomes 1. The base layer is set first
    // because buildOutlines() reads layer() for new outlines.
    KEntity::setLayer(layer & 63, false);
    if (m_outlines.isEmpty())
        buildOutlines();
    for (const KEntityHandle &o : m_outlines)
        o->setLayer(layer & 63, true);
}

QPointF KEntityText::startPoint() const
{
    return QPointF(0, 0);
}

QPointF KEntityText::endPoint() const
{
    return QPointF(0, 0);
}

// ---- barcode ----------------------------------------------------------------------

KEntityBarcode::KEntityBarcode(const QPainterPath &path)
    : m_path(path), m_params(defaultParams())
{
    setState(ClosedState, false);
    setState(ClockwiseState, false);
    // The splines are made once from the path, which stays the source for the transforms: they map
    // m_path and build a new barcode from it.
    m_outlines = subpathSplines(m_path, QPointF());
    for (const KEntityHandle &o : m_outlines)
        o->setState(SelectedState, false);
    if (m_outlines.isEmpty())
        setExtents(0.0, 0.0, 400.0, 400.0);
    else
        setExtents(extentsUnion(m_outlines));
}

KEntityBarcode::~KEntityBarcode() = default;

bool KEntityBarcode::setHatchParam(int index, const KHatchParam &param)
{
    return replaceParam(m_params, index, param, *this);
}

void KEntityBarcode::updateFill()
{
    refillLines(*this, m_outlines, m_params, m_fillLines);
}

KEntityList KEntityBarcode::cutEntities()
{
    if (m_outlines.isEmpty())
        return {};
    updateFill();
    return orderedCut(m_outlines, m_fillLines, enableContour, contourFirst);
}

// Common end of the barcode transforms. made must hold a KEntityBarcode, since the cast below is
// unchecked; the callers create it as one.
KEntityHandle KEntityBarcode::finish(const KEntityHandle &made, bool copyTexts) const
{
    KEntityBarcode *barcode = static_cast<KEntityBarcode *>(made.data());
    if (copyTexts) {
        barcode->extraText1 = extraText1;
        barcode->extraText2 = extraText2;
    }
    copyPropertiesTo(made);
    // Pushes the copied layer down to the outlines, which the constructor created before it was
    // known.
    barcode->setLayer(layer(), true);
    for (int i = 0; i < m_params.size(); ++i)
        barcode->setHatchParam(i, m_params[i]);
    barcode->enableContour = enableContour;
    barcode->contourFirst = contourFirst;
    barcode->updateFill();
    return made;
}

KEntityHandle KEntityBarcode::mappedAbout(const QTransform &t, const QPointF &centre) const
{
    // X goes to T(X) + (P - T(P)): the transform about the centre.
    const QPointF shift = centre - t.map(centre);
    // Qt applies the left factor first, so t acts before the shift. Scaling by 2 about (10, 0)
    // maps the centre to 20, giving a shift of -10; x = 12 then goes to 24 - 10 = 14, twice as far
    // from the centre as before.
    const QTransform about = t * QTransform::fromTranslate(shift.x(), shift.y());
    return finish(makeEntity<KEntityBarcode>(about.map(m_path)), true);
}

KEntityHandle KEntityBarcode::translated(double dx, double dy) const
{
    return finish(makeEntity<KEntityBarcode>(m_path.translated(dx, dy)), true);
}

KEntityHandle KEntityBarcode::clone() const
{
    return finish(makeEntity<KEntityBarcode>(m_path), false);
}

KEntityHandle KEntityBarcode::reversed() const
{
    return finish(makeEntity<KEntityBarcode>(m_path.toReversed()), true);
}

KEntityHandle KEntityBarcode::scaled(const QPointF &centre, double sx, double sy) const
{
    return mappedAbout(QTransform::fromScale(sx, sy), centre);
}

KEntityHandle KEntityBarcode::rotated(const QPointF &centre, double degrees) const
{
    QTransform t;
    // QTransform takes degrees, so no conversion is needed; with y up, a positive angle turns
    // counter-clockwise.
    t.rotate(degrees);
    return mappedAbout(t, centre);
}

KEntityHandle KEntityBarcode::sheared(const QPointF &centre, double shx, double shy) const
{
    QTransform t;
    // x grows by shx * y and y by shy * x: with shx 0.5 and shy 0, the point (0, 10) goes to (5,
    // 10) before the shift about the centre.
    t.shear(shx, shy);
    return mappedAbout(t, centre);
}

QVector<QPointF> KEntityBarcode::toPoints(double) const
{
    return {};
}

QPointF KEntityBarcode::nearestPoint(const QPointF &) const
{
    return noNearestPoint();
}

QList<double> KEntityBarcode::params() const
{
    return {};
}

void KEntityBarcode::draw(QPainter *painter, KDrawingView *view)
{
    // Going through cutEntities() refreshes dirty fill lines first, so drawing shows the same
    // entities in the same order as cutting.
    for (const KEntityHandle &e : cutEntities())
        e->draw(painter, view);
}

void KEntityBarcode::setLayer(int layer, bool)
{
    // Applies to the outlines whatever the recursive flag says, so barcode and outlines stay on
    // one layer.
    KEntity::setLayer(layer & 63, false);
    for (const KEntityHandle &o : m_outlines)
        o->setLayer(layer & 63, true);
}

QPointF KEntityBarcode::startPoint() const
{
    return m_outlines.isEmpty() ? QPointF(0, 0) : m_outlines.first()->startPoint();
}

QPointF KEntityBarcode::endPoint() const
{
    return m_outlines.isEmpty() ? QPointF(0, 0) : m_outlines.last()->endPoint();
}
