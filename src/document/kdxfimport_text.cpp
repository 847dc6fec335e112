// TEXT and MTEXT of the DXF import: the style table, the MTEXT chunk buffer
// and the rendering of both into outlines, filed as one group of splines
// per text.

#include "kdxfimport.h"

#include "kdxftextrender.h"
#include "kimportcancel.h"

#include "entity/kentities.h"

#include <cmath>

namespace {

// The attachment point (1 ... 9) of an MTEXT as the layout's alignments.
void mtextAlignment(int attachment, int *vertical, int *horizontal)
{
    *vertical = attachment <= 3 ? 0 : (attachment <= 6 ? 1 : 3);
    // The remainder by three gives the column: attachment 4 leaves 1 (left), 5 leaves 2 (centre),
    // 6 leaves 0 (right). Adding 3 before the second remainder keeps a negative number from the
    // file within 0 to 2.
    const int column = ((attachment % 3) + 3) % 3;
    *horizontal = column == 1 ? 0 : (column == 2 ? 1 : 2);
}

int textHorizontal(int hJustification)
{
    // The values 3 to 5 are laid out as centred text, and an unknown value falls back to left.
    switch (hJustification) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 2;
    case 3:
    case 4:
    case 5: return 1;
    default: return 0;
    }
}

int textVertical(int vJustification)
{
    // The file counts baseline 0, bottom 1, middle 2, top 3, while the layout counts top 0, middle
    // 1, baseline 2, bottom 3. The two orders differ, so the value must be translated; an unknown
    // one becomes baseline.
    switch (vJustification) {
    case 0: return 2;
    case 1: return 3;
    case 2: return 1;
    case 3: return 0;
    default: return 2;
    }
}

// Each contour of the paths as a spline: a subpath ends before every
// move-to; the last one counts only when it holds more than its move-to.
KEntityList splinesOf(const QList<KPainterPath> &paths)
{
    KEntityList splines;
    for (const KPainterPath &path : paths) {
        QPainterPath sub;
        int subElements = 0;
        const int n = path.elementCount();
        for (int i = 0; i < n; ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            if (e.isMoveTo()) {
                if (subElements > 0)
                    splines.append(KEntityHandle(new KEntitySpline(sub)));
                sub = QPainterPath();
                sub.moveTo(e.x, e.y);
                subElements = 1;
            } else if (e.isLineTo()) {
                sub.lineTo(e.x, e.y);
                ++subElements;
            } else if (e.isCurveTo() && i + 2 < n) {
                // A cubic takes three path elements, the first control point here and then two
                // data elements. The guard on i + 2 keeps a truncated curve from reading past the
                // end, and the extra step of 2 below keeps its data elements from being visited as
                // elements of their own.
                const QPainterPath::Element c2 = path.elementAt(i + 1);
                const QPainterPath::Element end = path.elementAt(i + 2);
                sub.cubicTo(QPointF(e.x, e.y), QPointF(c2.x, c2.y), QPointF(end.x, end.y));
                subElements += 3;
                i += 2;
            }
        }
        if (subElements > 1)
            splines.append(KEntityHandle(new KEntitySpline(sub)));
    }
    return splines;
}

// Positions and sizes a text can be laid out at; anything else is a broken record.
bool usable(std::initializer_list<double> values)
{
    // The finite test is needed beside the limit, because a comparison with NaN is false and would
    // let NaN through.
    for (double v : values)
        if (!std::isfinite(v) || std::abs(v) > KDxfImport::maxCoordinate)
            return false;
    return true;
}

} // namespace

void KDxfImport::addTextStyle(const DL_StyleData &data)
{
    // A later style record with the same name replaces the earlier one.
    textStyles.insert(QString::fromUtf8(data.name.c_str()), data);
}

DL_StyleData KDxfImport::textStyle(const std::string &name) const
{
    const QString key = KDxfText::unescapeUnicode(QString::fromUtf8(name.c_str()));
    const auto it = textStyles.constFind(key);
    if (it != textStyles.constEnd())
        return it.value();
    DL_StyleData style("txt", 0, 0.0, 1.0, 0.0, 0, 0.0, "txt", "");
    style.bold = false;
    style.italic = false;
    return style;
}

void KDxfImport::addMTextChunk(const std::string &text)
{
    // The decoder keeps its state between calls, so a multi-byte character split across two chunks
    // is completed by the next one. The buffer holds UTF-8 whatever the codec of the file.
    mtextBuffer += decoder()->toUnicode(text.data(), int(text.size())).toUtf8();
}

void KDxfImport::addMText(const DL_MTextData &data)
{
    KImportCancel::check();
    ++m_recognised;
    if (!usable({data.ipx, data.ipy, data.height})) {
        // The chunks collected for a dropped text must go too, or they would appear at the start
        // of the next MTEXT.
        mtextBuffer.clear();
        ++m_droppedBroken;
        return;
    }
    mtextBuffer += decoder()->toUnicode(data.text.data(), int(data.text.size())).toUtf8();
    // The replacement waits until all chunks are joined, so that a caret and its space are found
    // even when they arrived in different chunks.
    mtextBuffer.replace("^ ", "^");
    const QString text = QString::fromUtf8(mtextBuffer);
    mtextBuffer.clear();

    const DL_StyleData style = textStyle(data.style);
    QString font = QString::fromUtf8(style.primaryFontFile.c_str());
    if (font.isEmpty())
        font = QStringLiteral("SimSun");
    int vertical = 0, horizontal = 0;
    mtextAlignment(data.attachmentPoint, &vertical, &horizontal);
    const int direction = (data.drawingDirection == 1 || data.drawingDirection == 3) ? data.drawingDirection : 5;
    const int spacingStyle = data.lineSpacingStyle == 1 ? 1 : 2;
    // The direction vector, when the file gives one, sets the rotation in
    // its own quadrant.
    double angle = data.angle;
    if (std::isfinite(data.dirx) && std::isfinite(data.diry) && (data.dirx != 0.0 || data.diry != 0.0))
        angle = std::atan2(data.diry, data.dirx);
    KTextBaseData record(QPointF(0, 0), QPointF(data.ipx, data.ipy), data.height, data.width, vertical,
                         horizontal, direction, spacingStyle, data.lineSpacingFactor, text, font, style.bold,
                         style.italic, angle, false);
    addTextOutlines(record.painterPaths());
}

void KDxfImport::addText(const DL_TextData &data)
{
    KImportCancel::check();
    ++m_recognised;
    // A NaN coordinate means that the file gave no alignment point, which is allowed. An infinite
    // one counts as given and then fails the range test below.
    const bool alignmentGiven = !std::isnan(data.apx) && !std::isnan(data.apy);
    if (!usable({data.ipx, data.ipy, data.height, data.xScaleFactor})
        || (alignmentGiven && !usable({data.apx, data.apy}))) {
        ++m_droppedBroken;
        return;
    }
    const DL_StyleData style = textStyle(data.style);
    const QString font = QString::fromUtf8(style.primaryFontFile.c_str());
    const int horizontal = textHorizontal(data.hJustification);
    const int vertical = textVertical(data.vJustification);
    KTextBaseData record(QPointF(), QPointF(), data.height, 0.0, vertical, horizontal, 1, 2, 1.0, QString(), font,
                         style.bold, style.italic, data.angle, true);
    // The position is assigned directly and does not mark the record as changed, so it has to be
    // set before painterPaths() renders the text.
    record.firstPoint = QPointF(data.ipx, data.ipy);
    // Left-aligned baseline text hangs on its insertion point; other alignments use the alignment
    // point when there is one. For the font "txt", an alignment point within 1e-9 of the origin
    // counts as not given.
    const bool leftBaseline = horizontal == 0 && vertical == 2;
    const bool txtAtOrigin = font == QLatin1String("txt") && std::fabs(data.apx) < 1e-9 && std::fabs(data.apy) < 1e-9;
    record.position = (!leftBaseline && alignmentGiven && !txtAtOrigin) ? QPointF(data.apx, data.apy)
                                                                         : QPointF(data.ipx, data.ipy);
    record.setText(decoder()->toUnicode(data.text.data(), int(data.text.size())));
    addTextOutlines(record.painterPaths());
}

void KDxfImport::addTextOutlines(const QList<KPainterPath> &paths)
{
    KEntityList splines;
    for (const KEntityHandle &spline : splinesOf(paths)) {
        // One bad contour drops the whole text and counts as one broken entity, so a text never
        // arrives with some of its letters gone.
        if (spline->hasRefusedGeometry() || !usable({spline->minX, spline->minY, spline->maxX, spline->maxY})) {
            ++m_droppedBroken; // an outline the layout could not place
            return;
        }
        splines.append(spline);
    }
    if (splines.isEmpty())
        return;
    const KEntityHandle group(new KEntityGroup(splines, KEntityList()));
    if (!usable({group->minX, group->minY, group->maxX, group->maxY})) {
        ++m_droppedBroken;
        return;
    }
    addItem(group->clone());
}
