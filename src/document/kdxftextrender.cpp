/*
 * Turns a text record into outline paths in drawing coordinates, with y pointing up. A record
 * renders lazily: painterPaths() builds a renderer whose constructor does all the work, choosing a
 * plain layout for simple texts and a parser with line breaking for texts with inline format
 * codes. Both draw runs through Qt's text layout at a fixed font size, normalise them so that a
 * capital A is one unit high, scale them to the text height and finally shift, rotate and move
 * them to the insertion point. The current font, height and style live in parallel stacks, which
 * the layouts must fill before a run is drawn because the drawing step reads their last entries.
 * The pattern table, the glyph box cache and the drawing lock are shared by all renderers of the
 * process.
 */
#include "kdxftextrender.h"

#include <QFontMetricsF>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QStringList>
#include <QTextLine>
#include <QtMath>

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Every drawing of a text layout into a path device holds this lock.
QMutex &textDrawingLock()
{
    // The mutex is not recursive, so a caller must not measure a glyph while holding it.
    // getPainterPathsForBlock() therefore finishes its glyphBox() calls before it locks.
    static QMutex lock;
    return lock;
}

// The pattern table. Number runs are written "\d*+(?:\.\d*+)?" and tab lists
// "[\d.,]*+": the same codes as the plain forms match, without the
// backtracking that nested or adjacent quantifiers cost on long digit runs.
struct PatternTable
{
    // The anchored expressions test whether a string is exactly one given code and deliver its
    // captures. The two joined expressions find the next code of any listed kind inside a text.
    // Code numbers start at 1, hence the n - 1 on each access.
    QStringList texts;                      // index n-1
    QVector<QRegularExpression> anchored;   // index n-1
    QRegularExpression code;
    QRegularExpression codeOrSpaces;

    PatternTable()
    {
        // Both digit runs may be empty, so "2.5", ".5" and even nothing match. A code such as
        // "\H;" is therefore still recognised as a code, and its empty number has to be handled
        // where the value is used.
        const QString num = QStringLiteral("\\d*+(?:\\.\\d*+)?");
        texts = QStringList{
            QStringLiteral("\\\\p(?:x?i(-?%1)(?:,l-?%1)(?:,t-?%1);)?").arg(num), // 1
            QStringLiteral("\\\\p([lr]%1;)?").arg(num),                           // 2
            QStringLiteral("\\\\pql;"),                                           // 3
            QStringLiteral("\\\\pqc;"),
            QStringLiteral("\\\\pqr;"),
            QStringLiteral("\\\\pxql;"),
            QStringLiteral("\\\\pxqc;"),
            QStringLiteral("\\\\pxqr;"),
            QStringLiteral("\\\\pxsm(%1),?[a-z]*+;").arg(num),                   // 9
            QStringLiteral("\\\\pt[\\d.,]*+;"),                                   // 10
            QStringLiteral("\\\\pxt[\\d.,]*+;"),                                  // 11
            QStringLiteral("\\\\P"),                                              // 12
            QStringLiteral("\\\\X"),
            QStringLiteral("\\\\H(%1)(x?);").arg(num),                            // 14
            QStringLiteral("\\\\L|\\\\l"),                                        // 15
            QStringLiteral("\\\\S([^^]*+)\\^([^;]*+);"),                          // 16
            QStringLiteral("\\\\C(\\d++);"),
            QStringLiteral("\\\\c(\\d++);"),
            QStringLiteral("\\\\~"),
            QStringLiteral("\\\\O"),                                              // 20
            QStringLiteral("\\\\o"),
            QStringLiteral("\\\\L"),
            QStringLiteral("\\\\l"),
            QStringLiteral("\\\\K"),
            QStringLiteral("\\\\k"),
            QStringLiteral("\\\\W(%1)x?;").arg(num),                              // 26
            QStringLiteral("\\\\Q(%1);").arg(num),
            QStringLiteral("\\\\T(%1);").arg(num),
            QStringLiteral("\\\\A(\\d++);"),
            QStringLiteral("\\\\F([^|;]*+)[^;]*+;"),                              // 30
            QStringLiteral("\\\\f([^|;]*+)(?:\\|++([bicp])(\\d++))?(?:\\|++([bicp])(\\d++))?"
                           "(?:\\|++([bicp])(\\d++))?(?:\\|++([bicp])(\\d++))?([^;]*+);"), // 31
            QStringLiteral("\\{"),
            QStringLiteral("\\}"),
            QStringLiteral("\\\\\\\\"),                                           // 34
            QStringLiteral("\\\\\\{"),
            QStringLiteral("\\\\\\}"),
            QStringLiteral("%%[dD]"),                                             // 37
            QStringLiteral("%%[pP]"),
            QStringLiteral("%%[cC]"),
            QStringLiteral("%%[uU]"),                                             // 40
            QStringLiteral("%%([^uUcCpPdD])"),
            QStringLiteral("%%$"),
            QStringLiteral("\\\\[Uu]\\+([0-9a-fA-F]{4})"),                        // 43
            QStringLiteral("[ ]+"),                                               // 44
        };
        for (const QString &t : texts) {
            QRegularExpression re(QRegularExpression::anchoredPattern(t));
            re.optimize();
            anchored.append(re);
        }
        // The first matching alternative wins, so the order matters. Patterns 1 and 2 go last
        // because their arguments are optional: placed earlier, they would take only "\p" out of
        // "\pqc;" and leave "qc;" in the text. Pattern 15 is left out since 22 and 23 cover its
        // two codes.
        QStringList alternation;
        for (int n = 3; n <= 14; ++n)
            alternation << texts[n - 1];
        for (int n = 16; n <= 40; ++n)
            alternation << texts[n - 1];
        alternation << texts[43 - 1] << texts[1 - 1] << texts[2 - 1];
        const QString joined = alternation.join(QLatin1Char('|'));
        // The outer parentheses make capture 1 the whole code. They also shift the capture numbers
        // of the single patterns, so arguments are read by matching the found code again with its
        // anchored expression.
        code = QRegularExpression(QStringLiteral("(") + joined + QStringLiteral(")"));
        codeOrSpaces = QRegularExpression(QStringLiteral("(") + joined + QStringLiteral("|[ ]+)"));
        code.optimize();
        codeOrSpaces.optimize();
    }
};

const PatternTable &table()
{
    // Built on first use; C++ makes the initialisation of a local static thread-safe, and the
    // table is not modified afterwards.
    static const PatternTable t;
    return t;
}

const QRegularExpression &tableRe(int n)
{
    return table().anchored[n - 1];
}

QTextCharFormat initialFormat()
{
    QTextCharFormat format;
    format.setForeground(QBrush(QColor(), Qt::SolidPattern));
    return format;
}

QRectF pathsBox(const QList<KPainterPath> &paths)
{
    // The valid flag keeps the initial null rectangle out of the union; without it each box would
    // be stretched to include the origin. Paths with neither elements nor points are passed over
    // for the same reason.
    QRectF box;
    bool valid = false;
    for (const KPainterPath &p : paths) {
        if (p.elementCount() == 0 && p.points().isEmpty())
            continue;
        box = KDxfText::boxUnion(box, p.boundingBox(), valid);
        valid = true;
    }
    return box;
}

bool isFiniteValue(double v)
{
    return std::isfinite(v);
}

// Underline is not part of the key because computeGlyphBox() switches it off before measuring.
struct GlyphKey
{
    QString family;
    bool bold;
    bool italic;
    ushort character;
    bool operator==(const GlyphKey &o) const
    {
        return family == o.family && bold == o.bold && italic == o.italic && character == o.character;
    }
};

uint qHash(const GlyphKey &k, uint seed = 0)
{
    return ::qHash(k.family, seed) ^ (uint(k.bold) << 1) ^ (uint(k.italic) << 2) ^ (uint(k.character) << 3);
}

QRectF computeGlyphBox(const QFont &source, QChar character)
{
    // The glyph is measured at 100 points and the box divided by 100, so the caller multiplies by
    // 100 to get back to layout units. Underlining is turned off because the line would extend the
    // box below the letter. The result has y pointing down, as Qt lays text out.
    QFont font(source);
    font.setPointSizeF(100.0);
    font.setUnderline(false);
    QTextLayout layout(QString(character), font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid())
        return QRectF();
    KPainterPathDevice device;
    QPainter painter(&device);
    {
        QMutexLocker locker(&textDrawingLock());
        layout.draw(&painter, QPointF(0, 0));
    }
    painter.end();
    QPainterPath united;
    for (const KPainterPath &p : device.paths())
        united.addPath(p);
    const QRectF r = united.boundingRect();
    return QRectF(r.x() / 100.0, r.y() / 100.0, r.width() / 100.0, r.height() / 100.0);
}

} // namespace

// ---- helpers ------------------------------------------------------------------

namespace KDxfText {

QString unescapeUnicode(const QString &text)
{
    // For example "\U+005CU+0041" first becomes "\U+0041", since the code 005C yields a backslash,
    // and the second pass turns that into "A". Each pass replaces seven characters by one, so the
    // loop ends.
    static const QRegularExpression re(QStringLiteral("\\\\[Uu]\\+([0-9a-fA-F]{4})"));
    QString result = text;
    // Each replacement is searched for again from the start, as a code may be
    // completed by the character just produced; every pass shortens the text.
    for (;;) {
        const QRegularExpressionMatch m = re.match(result);
        if (!m.hasMatch())
            break;
        const ushort code = ushort(m.captured(1).toUInt(nullptr, 16));
        result.replace(m.capturedStart(), m.capturedLength(), QString(QChar(code)));
    }
    return result;
}

double degreesToRadians(double degrees)
{
    return degrees / 360.0 * 2.0 * kPi;
}

double radiansToDegrees(double radians)
{
    return radians / (2.0 * kPi) * 360.0;
}

QRectF boxWithPoint(const QRectF &box, const QPointF &p, bool valid)
{
    // With valid false the old box is ignored and the result is an empty rectangle at the point, a
    // start value for further calls.
    if (!valid)
        return QRectF(p, QSizeF(0, 0));
    const double l = qMin(box.left(), p.x()), r = qMax(box.right(), p.x());
    const double t = qMin(box.top(), p.y()), b = qMax(box.bottom(), p.y());
    return QRectF(QPointF(l, t), QPointF(r, b));
}

QRectF boxUnion(const QRectF &a, const QRectF &b, bool valid)
{
    if (!valid)
        return b;
    // The edges are compared directly because QRectF::united() ignores a rectangle whose width and
    // height are both zero, which would lose a box that is a single point. The flag speaks for the
    // first box only; the second is taken as it is.
    const double l = qMin(a.left(), b.left()), r = qMax(a.right(), b.right());
    const double t = qMin(a.top(), b.top()), bo = qMax(a.bottom(), b.bottom());
    return QRectF(QPointF(l, t), QPointF(r, bo));
}

QString pattern(int n)
{
    if (n < 1 || n > CodeCount)
        return QString();
    return table().texts[n - 1];
}

bool matchesCode(int n, const QString &code)
{
    if (n < 1 || n > CodeCount)
        return false;
    return tableRe(n).match(code).hasMatch();
}

bool matchCode(int n, const QString &code, QRegularExpressionMatch *match)
{
    if (n < 1 || n > CodeCount)
        return false;
    // The match is handed out even when it failed, so the caller has to look at the return value
    // before using its captures.
    QRegularExpressionMatch m = tableRe(n).match(code);
    if (match)
        *match = m;
    return m.hasMatch();
}

const QRegularExpression &codeExpression()
{
    return table().code;
}

const QRegularExpression &codeOrSpacesExpression()
{
    return table().codeOrSpaces;
}

} // namespace KDxfText

using namespace KDxfText;

// ---- text record --------------------------------------------------------------

KTextBaseData::KTextBaseData(const QPointF &firstPoint_, const QPointF &position_, double height_,
                             double wrapWidth_, int verticalAlignment_, int horizontalAlignment_,
                             int drawingDirection_, int lineSpacingStyle_, double lineSpacingFactor_,
                             const QString &text, const QString &fontName_, bool bold, bool italic,
                             double angle_, bool simple)
    : firstPoint(firstPoint_), position(position_), height(height_), wrapWidth(wrapWidth_),
      verticalAlignment(verticalAlignment_), horizontalAlignment(horizontalAlignment_),
      drawingDirection(drawingDirection_), lineSpacingStyle(lineSpacingStyle_),
      lineSpacingFactor(lineSpacingFactor_), fontName(fontName_), angle(angle_),
      flags((bold ? BoldFlag : 0) | (italic ? ItalicFlag : 0) | (simple ? SimpleFlag : 0))
{
    setText(text);
}

KTextBaseData::~KTextBaseData() = default;

bool KTextBaseData::isValid() const
{
    // An empty but non-null text is valid; only a null string marks a record without text.
    return !m_text.isNull();
}

QString KTextBaseData::text() const
{
    return m_text;
}

QString KTextBaseData::renderText() const
{
    return m_text;
}

void KTextBaseData::setText(const QString &text)
{
    m_text = text;
    // Line feeds are rewritten as the \P code, so the code parser needs no second rule for line
    // breaks.
    if (!m_text.isNull())
        m_text.replace(QLatin1Char('\n'), QStringLiteral("\\P"));
    m_dirty = true;
}

QList<KPainterPath> KTextBaseData::painterPaths()
{
    // Only setText() sets the dirty flag. A position, height or alignment changed after the first
    // call does not cause a new rendering, so fields must be final before this is called. A
    // refused text is kept as an empty list and not tried again.
    if (m_dirty) {
        KDxfTextRender render(this);
        m_paths = render.paths();
        m_dirty = false;
    }
    return m_paths;
}

// ---- renderer -----------------------------------------------------------------

KDxfTextRender::KDxfTextRender(const KTextBaseData *data)
    : m_data(data)
{
    if (!data)
        return;
    // Parameters that cannot place an outline give none (a zero or negative
    // height would collapse or mirror every glyph).
    if (!isFiniteValue(data->height) || data->height <= 0.0 || !isFiniteValue(data->position.x())
        || !isFiniteValue(data->position.y()) || !isFiniteValue(data->angle) || !isFiniteValue(data->widthFactor)
        || !isFiniteValue(data->lineSpacingFactor)) {
        qWarning("KDxfTextRender: text with a height, position, angle or factor that is not a finite number "
                 "(or a height not above 0) is not rendered");
        return;
    }
    // The length is checked before any layout starts, so an overlong text costs no parsing or
    // drawing.
    if (data->renderText().size() > KTextBaseData::maxTextLength) {
        qWarning("KDxfTextRender: text of %d characters is over the limit of %d and is not rendered",
                 int(data->renderText().size()), KTextBaseData::maxTextLength);
        return;
    }
    if (data->flags & KTextBaseData::SimpleFlag)
        simpleLayout();
    else
        formattedLayout();
    // Geometry out of the number range (a huge height) is refused as a whole.
    if (!m_result.isEmpty()) {
        // Finite input can still overflow when it is multiplied, so the finished outlines are
        // tested as well. One bad edge of the common box clears the whole result.
        const QRectF b = pathsBox(m_result);
        if (!isFiniteValue(b.left()) || !isFiniteValue(b.right()) || !isFiniteValue(b.top()) || !isFiniteValue(b.bottom())) {
            qWarning("KDxfTextRender: text outlines out of range are not rendered");
            m_result.clear();
            m_box = QRectF();
        }
    }
}

QFont KDxfTextRender::currentFont() const
{
    // The last entry of each stack is the state of the innermost open group. An empty stack gives
    // a plain default font. The size of 100 points must agree with the factor 100 applied to the
    // glyph boxes, as both describe the same layout.
    QFont font(fontFamilies.isEmpty() ? QString() : fontFamilies.last(), -1, -1);
    font.setPointSizeF(100.0);
    font.setWeight(!bold.isEmpty() && bold.last() ? 75 : 50);
    font.setStyle(!italic.isEmpty() && italic.last() ? QFont::StyleItalic : QFont::StyleNormal);
    font.setUnderline(!underline.isEmpty() && underline.last());
    return font;
}

QRectF KDxfTextRender::glyphBox(const QFont &font, QChar character)
{
    // The blocks measure only A and g; their boxes are kept per family,
    // weight and slant. Other characters are laid out each time.
    const bool cached = character == QLatin1Char('A') || character == QLatin1Char('g');
    if (!cached)
        return computeGlyphBox(font, character);
    static QMutex cacheLock;
    static QHash<GlyphKey, QRectF> cache;
    // The box is computed outside the cache lock, so the cache lock and the drawing lock are never
    // held together. Two threads may then measure the same glyph at once; the second insert simply
    // stores the same box again.
    const GlyphKey key{font.family(), font.weight() > 50, font.style() != QFont::StyleNormal, character.unicode()};
    {
        QMutexLocker locker(&cacheLock);
        auto it = cache.constFind(key);
        if (it != cache.constEnd())
            return it.value();
    }
    const QRectF box = computeGlyphBox(font, character);
    QMutexLocker locker(&cacheLock);
    cache.insert(key, box);
    return box;
}

QList<KPainterPath> KDxfTextRender::getPainterPathsForBlock(const QString &text,
                                                           const QVector<KTextFormatRange> &formatRanges,
                                                           double &advance, double &ascentRatio,
                                                           double &descentRatio, double &usedHeight)
{
    // Returns the run in units of the capital height, with the baseline at y = 0 and y pointing
    // up; the caller multiplies by the text height. The advance and both ratios use the same unit,
    // but usedHeight is the actual text height in drawing units.
    const QFont font = currentFont();
    const QRectF boxA = glyphBox(font, QLatin1Char('A'));
    const QRectF boxG = glyphBox(font, QLatin1Char('g'));
    double capHeight = boxA.height() * 100.0;
    // A font without an A (or with an empty one) is measured by its ascent.
    if (!(capHeight > 0.0))
        capHeight = QFontMetricsF(font).ascent();
    if (!(capHeight > 0.0))
        capHeight = 100.0;
    const double scale = 1.0 / capHeight;
    // The descent is negative for a font whose g hangs below the A: with A ending at 90, g at 110
    // and a capital height of 70, it is (90 - 110) / 70, about -0.29.
    descentRatio = (boxA.bottom() * 100.0 - boxG.bottom() * 100.0) * scale;
    ascentRatio = QFontMetricsF(font).ascent() * scale;
    // Qt applies the operation added last to a point first, so the shift comes before the flip.
    // With A reaching from y = 20 to 90, its top becomes -(20 - 70 - 20) / 70 = 1 and its foot
    // -(90 - 70 - 20) / 70 = 0.
    QTransform normalise;
    normalise.scale(scale, -scale);
    normalise.translate(0.0, -capHeight - boxA.top() * 100.0);

    // The two ratios are already set at this point, so an empty run still reports the metrics of
    // the font. The returned path is empty and usedHeight stays as it was.
    if (text.isEmpty()) {
        advance = 0.0;
        return {KPainterPath()};
    }
    QTextLayout layout(text, font);
    layout.setCacheEnabled(true);
    layout.setFormats(formatRanges);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid()) {
        advance = 0.0;
        qWarning("KDxfTextRender::getPainterPathsForBlock: got not a single line");
        return {KPainterPath()};
    }
    advance = line.horizontalAdvance() * scale;
    KPainterPathDevice device;
    QPainter painter(&device);
    {
        // Only the drawing is done under the lock; creating and breaking the layout above needs no
        // protection here.
        QMutexLocker locker(&textDrawingLock());
        layout.draw(&painter, QPointF(0, 0));
    }
    painter.end();
    QList<KPainterPath> result;
    for (KPainterPath p : device.paths()) {
        p.transform(normalise);
        result.append(p);
    }
    // A run counts with the full text height even if its letters are low, which lets endLine()
    // give the line at least that height.
    if (!result.isEmpty())
        usedHeight = qMax(usedHeight, heights.isEmpty() ? 1.0 : heights.last());
    return result;
}

void KDxfTextRender::place(double dx, double dy)
{
    // Read from the bottom up: the alignment shift acts in the text's own axes, then the text
    // turns about the origin, then the origin moves to the insertion point. In another order the
    // shift would not follow the rotation.
    QTransform t;
    t.translate(m_data->position.x(), m_data->position.y());
    t.rotate(radiansToDegrees(m_data->angle));
    t.translate(dx, dy);
    for (KPainterPath &p : m_result)
        p.transform(t);
    m_box = pathsBox(m_result);
}

void KDxfTextRender::simpleLayout()
{
    m_result.clear();
    m_box = QRectF();
    QString t = m_data->renderText();
    if (t.isEmpty())
        return;
    // The underline codes are kept out of these replacements because their positions are needed
    // below. The general rule turns "%%" plus another character into that character, so it has to
    // follow the named codes.
    t.replace(QRegularExpression(QStringLiteral("%%[dD]")), QString(QChar(0x00B0)));
    t.replace(QRegularExpression(QStringLiteral("%%[pP]")), QString(QChar(0x00B1)));
    t.replace(QRegularExpression(QStringLiteral("%%[cC]")), QString(QChar(0x00F8)));
    t.replace(QRegularExpression(QStringLiteral("%%([^uUcCpPdD])")), QStringLiteral("\\1"));
    t.replace(QRegularExpression(QStringLiteral("%%$")), QString());
    t = unescapeUnicode(t);
    if (t.isEmpty())
        return;
    const bool leading = t.at(0).isSpace();
    const bool trailing = t.at(t.size() - 1).isSpace();

    const double h = m_data->height;
    const QTextCharFormat format = initialFormat();
    // Each stack gets one entry, which is all that currentFont() and getPainterPathsForBlock()
    // need; simple text has no groups.
    formats = {format};
    heights = {h};
    fontFamilies = {m_data->fontName};
    bold = {(m_data->flags & KTextBaseData::BoldFlag) != 0};
    italic = {(m_data->flags & KTextBaseData::ItalicFlag) != 0};
    underline = {false};
    QVector<KTextFormatRange> ranges;
    ranges.append(KTextFormatRange{0, int(t.size()), format});

    static const QRegularExpression underlineCode(QStringLiteral("%%[uU]"));
    QVector<int> positions;
    for (;;) {
        const QRegularExpressionMatch m = underlineCode.match(t);
        if (!m.hasMatch())
            break;
        // Positions count in the text without the codes, because each code is removed before the
        // next search. "ab%%ucd%%uef" gives 2 and 4 in "abcdef", which underlines two characters
        // from position 2.
        positions.append(m.capturedStart());
        t.remove(m.capturedStart(), m.capturedLength());
    }
    QTextCharFormat underlined;
    underlined.setUnderlineStyle(QTextCharFormat::SingleUnderline);
    for (int k = 0; k < positions.size(); k += 2) {
        // Codes work in pairs, on and off. An unpaired last code underlines up to the end of the
        // text.
        const int end = k + 1 < positions.size() ? positions[k + 1] : int(t.size());
        ranges.append(KTextFormatRange{positions[k], end - positions[k], underlined});
    }

    double a = 0.0, ascent = 0.0, d = 0.0, used = 0.0;
    m_result = getPainterPathsForBlock(t, ranges, a, ascent, d, used);
    const double w = h * m_data->widthFactor;
    for (KPainterPath &p : m_result)
        p.transform(QTransform::fromScale(w, h));
    const QRectF box = pathsBox(m_result);

    double y = 0.0;
    // The baseline lies at y = 0 and capitals reach h, so the cases put the capital top, the
    // middle, the baseline or the descent line on the insertion point. With h = 10 and d = -0.29,
    // the last one lifts the text by 2.9.
    switch (m_data->verticalAlignment) {
    case 0: y = -h; break;
    case 1: y = -h / 2.0; break;
    case 2: y = 0.0; break;
    case 3: y = -d * h; break;
    default: y = 0.0; break;
    }
    double x = 0.0;
    // Blanks have no outline, so the box of the letters cannot show them. Text with a blank at the
    // edge that matters is placed by its pen advance instead, which keeps the blank's width; other
    // text is placed by its visible edges.
    switch (m_data->horizontalAlignment) {
    case 1:
    case 4: x = (leading || trailing) ? -a * h / 2.0 : -(box.left() + box.right()) / 2.0; break;
    case 2: x = trailing ? -a * h : -box.right(); break;
    default: x = leading ? 0.0 : -box.left(); break;
    }
    place(x, y);
}

void KDxfTextRender::stackedText(const QString &upper, const QString &lower, double &xCursor, double &maxAscent,
                                 double &minDescent, QList<KPainterPath> &linePaths, bool &wrapPending,
                                 bool &firstBlockOfLine, int breakIndex)
{
    // Both parts are drawn at 0.4 of the text height from the same cursor position, the lower on
    // the baseline and the upper raised by 0.6. For a height of 10 they span 0 to 4 and 6 to 10,
    // so the stack ends level with a capital.
    const double h = heights.isEmpty() ? 1.0 : heights.last();
    const double wf = m_data->widthFactor;
    const QTextCharFormat top = formats.isEmpty() ? QTextCharFormat() : formats.last();
    double a[2] = {0.0, 0.0};
    const QString parts[2] = {upper, lower};
    QList<KPainterPath> placed;
    for (int k = 0; k < 2; ++k) {
        if (parts[k].isEmpty())
            continue;
        double ascent = 0.0, descent = 0.0, ignoredUsed = 0.0;
        QVector<KTextFormatRange> ranges{KTextFormatRange{0, int(parts[k].size()), top}};
        const QList<KPainterPath> paths = getPainterPathsForBlock(parts[k], ranges, a[k], ascent, descent, ignoredUsed);
        double shiftX = 0.0, shiftY = 0.0;
        if (k == 0) {
            maxAscent = qMax(maxAscent, 0.6 * h + 0.4 * h * ascent);
            shiftY = 0.6 * h;
            if (!italic.isEmpty() && italic.last()) {
                // A slanted text moves to the right as it rises, so the raised part is shifted
                // along a 12 degree slant, by about 1.28 for a height of 10. The advance is in
                // units of 0.4 h, hence the division before adding the same shift to it.
                const double s = 0.6 * h * std::tan(12.0 * kPi / 180.0);
                shiftX = s;
                a[0] += s / (0.4 * h);
            }
        } else {
            minDescent = qMin(minDescent, 0.4 * h * descent);
        }
        QTransform t;
        t.translate(xCursor + shiftX, shiftY);
        t.scale(0.4 * h * wf, 0.4 * h);
        for (KPainterPath p : paths) {
            p.transform(t);
            placed.append(p);
        }
    }
    linePaths.append(placed);
    // The wider part decides how far the cursor moves, so following text clears both.
    const double w = qMax(a[0], a[1]);
    const double width = 0.4 * h * w;
    // The same rule as wrapCheck() in formattedLayout(): the first block of a line, or one without
    // an earlier break position, stays where it is however wide it is.
    if (firstBlockOfLine || breakIndex < 0)
        firstBlockOfLine = false;
    else if (m_data->wrapWidth > 0.0 && m_data->wrapWidth < xCursor + width)
        wrapPending = true;
    xCursor += width;
}

void KDxfTextRender::formattedLayout()
{
    m_result.clear();
    m_box = QRectF();
    const QString t = m_data->renderText();
    if (t.isEmpty())
        return;
    const bool wrap = m_data->wrapWidth > 0.0;
    // Runs of spaces are only split off when there is a width to wrap at; without one they stay
    // inside the text blocks.
    const QRegularExpression &expr = wrap ? codeOrSpacesExpression() : codeExpression();

    QStringList blocks, codes;
    {
        int pos = 0;
        QRegularExpressionMatchIterator it = expr.globalMatch(t);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            blocks << t.mid(pos, m.capturedStart() - pos);
            const QString c = m.captured(1);
            // blocks[j] is the text before codes[j], and there is one more block than codes. A run
            // of spaces is entered twice, as the code ending the word before it and as a block of
            // its own: "ab cd" gives the blocks "ab", " ", "cd" and the codes " ", " ". That makes
            // the spaces a separate step, where a break can be recorded.
            if (matchesCode(Spaces, c)) {
                blocks << c;
                codes << c;
            }
            codes << c;
            pos = m.capturedEnd();
        }
        blocks << t.mid(pos);
    }

    const QTextCharFormat initial = initialFormat();
    formats = {initial};
    QVector<KTextFormatRange> ranges{KTextFormatRange{0, 0, initial}};
    heights = {m_data->height};
    fontFamilies = {m_data->fontName};
    bold = {(m_data->flags & KTextBaseData::BoldFlag) != 0};
    italic = {(m_data->flags & KTextBaseData::ItalicFlag) != 0};
    underline = {false};

    const double wf = m_data->widthFactor;
    double xCursor = 0, lineOffset = 0, maxAscent = 0, minDescent = 0, previousMinDescent = 0, lineUsedHeight = 0;
    int lineIndex = 0;
    bool lineStart = true, firstBlockOfLine = true;
    bool leading = false, trailing = false, firstLineEmpty = false, lastLineEmpty = false;
    bool wrapPending = false, groupChanged = false, boxValid = false;
    int breakIndex = -1;
    QVector<KTextFormatRange> savedRanges;
    QVector<QTextCharFormat> savedFormats;
    int pathsAtBreak = 0;
    QString pending;
    QList<KPainterPath> linePaths;
    QRectF box;

    auto endLine = [&]() {
        if (lineIndex > 0)
            lineOffset += (previousMinDescent - maxAscent) * m_data->lineSpacingFactor;
        if (wrapPending && pathsAtBreak < linePaths.size() && (pathsAtBreak > 0 || leading)) {
            // After an overflow, the paths drawn since the break are taken back, including those
            // of the spaces, because the main loop draws the text after the break again on the
            // next line.
            while (linePaths.size() > pathsAtBreak)
                linePaths.removeLast();
        }
        QRectF lineBox = pathsBox(linePaths);
        // With y up, bottom() is the upper edge, so this raises the box to the full text height. A
        // line holding only a full stop at height 10 still counts as 10 high.
        if (lineBox.height() < lineUsedHeight)
            lineBox.setBottom(lineBox.top() + lineUsedHeight);
        bool move = true;
        double x = 0.0;
        switch (m_data->horizontalAlignment) {
        case 0:
        case 3:
        case 5: x = leading ? 0.0 : -lineBox.left(); break;
        case 1:
        // As in simpleLayout(), a blank at an edge switches from the visible box to the cursor
        // width.
        case 4: x = (!leading && !trailing) ? -(lineBox.left() + lineBox.right()) / 2.0 : -xCursor / 2.0; break;
        case 2: x = trailing ? -xCursor : -lineBox.right(); break;
        // An unknown alignment leaves the line untouched, which includes its line offset.
        default: move = false; break;
        }
        const QTransform lineTransform = move ? QTransform::fromTranslate(x, lineOffset) : QTransform();
        // The line's box counts where the line is placed (a box of the
        // unplaced line would stretch the text by phantom lines at y = 0).
        const QRectF placedBox = lineTransform.mapRect(lineBox);
        box = boxValid ? boxUnion(box, placedBox, true) : placedBox;
        for (KPainterPath p : linePaths) {
            p.transform(lineTransform);
            if (p.elementCount() > 0 || !p.points().isEmpty())
                box = boxUnion(box, p.boundingBox(), true);
            m_result.append(p);
        }
        ++lineIndex;
        // The descent must be saved before the reset below, as the next line's offset is computed
        // from it.
        previousMinDescent = minDescent;
        maxAscent = minDescent = lineUsedHeight = 0.0;
        linePaths.clear();
        lineStart = firstBlockOfLine = true;
        leading = trailing = false;
        // During a wrap the main loop still needs the break index to jump back; after an ordinary
        // line end an old index would send it to a finished line.
        if (!wrapPending)
            breakIndex = -1;
        boxValid = true;
        xCursor = 0.0;
    };

    // The first block of a line never triggers a wrap. This also guarantees progress: a word wider
    // than the wrap width is moved to a new line once and then stays there.
    auto wrapCheck = [&](double width) {
        if (firstBlockOfLine || breakIndex < 0)
            firstBlockOfLine = false;
        else if (wrap && m_data->wrapWidth < xCursor + width)
            wrapPending = true;
    };

    int j = 0;
    // The overflow can be found in the last block, when j has already passed the end, so a pending
    // wrap has to keep the loop alive for the jump back.
    while (j < blocks.size() || wrapPending) {
        if (wrapPending) {
            wrapPending = false;
            if (breakIndex > 0) {
                // Character formats are put back to what they were at the break, because the
                // blocks from there on are processed a second time.
                ranges = savedRanges;
                formats = savedFormats;
                j = breakIndex;
                breakIndex = -1;
            }
        }
        if (j >= blocks.size())
            break;
        const QString &block = blocks[j];
        // Text gathers over codes that only insert a character, so "20%%dC" is laid out as the
        // single run "20°C".
        pending += block;
        const QString c = j < codes.size() ? codes[j] : QString();
        if (lineStart) {
            // An empty first block still starts the line with a blank when the code after it is a
            // no-break space or a run of spaces.
            leading = (!block.isEmpty() && block.at(0).isSpace())
                || (block.isEmpty() && c == QLatin1String("\\~"))
                || (block.isEmpty() && !c.isEmpty() && c.at(0).isSpace());
            lineStart = false;
        }
        QRegularExpressionMatch stackMatch;
        const bool has = !c.isEmpty();
        const bool isFont = has && (matchesCode(FontFamily, c) || matchesCode(FontFile, c));
        const bool isUnderline = has && matchesCode(UnderlineEnds, c);
        const bool isColour = has && (matchesCode(TrueColour, c) || matchesCode(ColourIndex, c));
        const bool isHeight = has && matchesCode(Height, c);
        const bool isStack = has && matchCode(Stack, c, &stackMatch);
        const bool isParagraph = has && matchesCode(ParagraphIndent, c);
        const bool isBreak = has && matchesCode(LineBreak, c);
        const bool isClose = has && matchesCode(GroupClose, c);
        const bool isSpaces = has && matchesCode(Spaces, c);
        const bool spacesOnly = matchesCode(Spaces, pending);
        const bool last = j == blocks.size() - 1;

        // Blank first and last lines leave no outline, so they are noted here for the vertical
        // alignment at the end.
        if (pending.trimmed().isEmpty() && (isBreak || last)) {
            if (j == 0)
                firstLineEmpty = true;
            else if (last)
                lastLineEmpty = true;
        }

        // These codes change how or where later text is drawn, so the gathered text has to be
        // drawn first with the old state; the code itself takes effect further down. A closing
        // brace forces this only while groupChanged is set, since formats alone are carried by the
        // ranges.
        const bool flush = isParagraph || isBreak || isHeight || isUnderline || isStack || isFont || isColour
            || isSpaces || (isClose && groupChanged) || last;
        if (flush) {
            const double h = heights.isEmpty() ? 1.0 : heights.last();
            if (!pending.isEmpty()) {
                for (int r = 0; r < ranges.size(); ++r) {
                    // A range is recorded with its start only and ends where the next one begins:
                    // starts 0 and 3 in a run of 8 characters give lengths 3 and 5.
                    const int next = r + 1 < ranges.size() ? ranges[r + 1].start : int(pending.size());
                    ranges[r].length = qMax(0, next - ranges[r].start);
                }
                if (spacesOnly)
                    pathsAtBreak = linePaths.size();
                double a = 0, ascent = 0, descent = 0;
                const QList<KPainterPath> paths =
                    getPainterPathsForBlock(pending, ranges, a, ascent, descent, lineUsedHeight);
                wrapCheck(h * a * wf);
                QTransform tr;
                tr.translate(xCursor, 0.0);
                tr.scale(h * wf, h);
                for (KPainterPath p : paths) {
                    p.transform(tr);
                    linePaths.append(p);
                }
                maxAscent = qMax(maxAscent, h * ascent);
                minDescent = qMin(minDescent, h * descent);
                xCursor += h * a * wf;
            } else if (isParagraph || isBreak || last) {
                double a = 0, ascent = 0, descent = 0, ignored = 0;
                // An empty line has no text to measure, so a capital A in the current font
                // supplies its ascent and descent. Its paths are thrown away.
                getPainterPathsForBlock(QStringLiteral("A"), {}, a, ascent, descent, ignored);
                maxAscent = qMax(maxAscent, h * ascent);
                minDescent = qMin(minDescent, h * descent);
            }
            if (isStack)
                stackedText(stackMatch.captured(1), stackMatch.captured(2), xCursor, maxAscent, minDescent,
                            linePaths, wrapPending, firstBlockOfLine, breakIndex);
            // This has to look at the gathered text before it is cleared, and before endLine()
            // uses the result for the alignment.
            if ((isParagraph || isBreak || last) && !pending.isEmpty() && pending.at(pending.size() - 1).isSpace())
                trailing = true;
            pending.clear();
            ranges = {KTextFormatRange{0, 0, formats.isEmpty() ? QTextCharFormat() : formats.last()}};
            if (wrapPending || isParagraph || isBreak || last)
                endLine();
        }

        if (spacesOnly) {
            // The text after these spaces becomes the place to continue after a wrap. If the
            // spaces themselves crossed the width, this index replaces the older one, so the line
            // ends at them and no word is repeated.
            savedRanges = ranges;
            savedFormats = formats;
            breakIndex = j + 1;
        }

        if (has) {
            QRegularExpressionMatch m;
            if (matchCode(UnicodeChar, c, &m)) {
                pending += QChar(ushort(m.captured(1).toUInt(nullptr, 16)));
            } else if (matchesCode(EscapedLeftBrace, c)) {
                pending += QLatin1Char('{');
            } else if (matchesCode(EscapedRightBrace, c)) {
                pending += QLatin1Char('}');
            } else if (matchesCode(Degree, c)) {
                pending += QChar(0x00B0);
            } else if (matchesCode(PlusMinus, c)) {
                pending += QChar(0x00B1);
            } else if (matchesCode(Diameter, c)) {
                pending += QChar(0x00F8);
            } else if (matchesCode(UnderlineToggle, c)) {
            } else if (matchesCode(UnderlineOn, c)) {
                if (!underline.isEmpty())
                    underline.last() = true;
            } else if (matchesCode(UnderlineOff, c)) {
                if (!underline.isEmpty())
                    underline.last() = false;
            } else if (matchesCode(EscapedBackslash, c)) {
                pending += QLatin1Char('\\');
            } else if (matchesCode(NoBreakSpace, c)) {
                pending += QChar(0x00A0);
            } else if (matchCode(FontFamily, c, &m)) {
                if (!fontFamilies.isEmpty())
                    fontFamilies.last() = m.captured(1);
                // The pattern has four optional pairs of a letter and a number in groups 2 to 9.
                // "\fArial|b1|i0|c134|p34;" switches bold on and italic off; the c and p values
                // are read over.
                for (int g = 2; g <= 8; g += 2) {
                    const QString key = m.captured(g).toLower();
                    const bool on = m.captured(g + 1).toLongLong() != 0;
                    if (key == QLatin1String("b") && !bold.isEmpty())
                        bold.last() = on;
                    else if (key == QLatin1String("i") && !italic.isEmpty())
                        italic.last() = on;
                }
                groupChanged = true;
            } else if (matchCode(Height, c, &m)) {
                if (!heights.isEmpty()) {
                    const double v = m.captured(1).toDouble();
                    // With a trailing x the number is a factor of the current height: at height 4,
                    // "\H2.5x;" gives 10 and "\H2.5;" gives 2.5.
                    double next = m.captured(2) == QLatin1String("x") ? v * heights.last() : v;
                    // A height that is no finite positive number keeps the
                    // current one: it would collapse or lose every glyph.
                    if (std::isfinite(next) && next > 0.0)
                        heights.last() = next;
                }
                groupChanged = true;
            } else if (matchesCode(GroupOpen, c)) {
                // A group starts with a copy of the current state, so changes inside it touch only
                // the new entries. The six stacks are pushed and popped together to stay at equal
                // depth.
                formats.append(formats.isEmpty() ? QTextCharFormat() : formats.last());
                heights.append(heights.isEmpty() ? 1.0 : heights.last());
                fontFamilies.append(fontFamilies.isEmpty() ? QString() : fontFamilies.last());
                bold.append(bold.isEmpty() ? false : bold.last());
                italic.append(italic.isEmpty() ? false : italic.last());
                underline.append(underline.isEmpty() ? false : underline.last());
                groupChanged = false;
            } else if (isClose) {
                // When a wrap is pending, this block will be processed again after the jump back.
                // Popping now as well would close the group twice.
                if (!wrapPending) {
                    // A surplus closing brace can empty the stacks, so each removal is guarded.
                    // Readers then fall back to a height of 1, an empty family and plain style.
                    if (!formats.isEmpty())
                        formats.removeLast();
                    // The outer format resumes at this place of the gathered text through a new
                    // range, so the run need not be split for it.
                    if (!formats.isEmpty())
                        ranges.append(KTextFormatRange{int(pending.size()), 0, formats.last()});
                    if (!fontFamilies.isEmpty())
                        fontFamilies.removeLast();
                    if (!bold.isEmpty())
                        bold.removeLast();
                    if (!italic.isEmpty())
                        italic.removeLast();
                    if (!underline.isEmpty())
                        underline.removeLast();
                    if (!heights.isEmpty())
                        heights.removeLast();
                    groupChanged = false;
                }
            }
        }
        ++j;
    }

    m_box = box;
    if (m_result.isEmpty())
        return;
    // With y up, top() is the lowest edge of the text and bottom() the highest.
    const double top = box.top();
    const double bottom = box.bottom();
    const double low = qMin(top, 0.0);
    double dy = 0.0;
    switch (m_data->verticalAlignment) {
    case 0: dy = -bottom; break;
    // A blank outer line is missing from the box, so the middle is taken from the baselines: with
    // a last offset of -30 and a height of 10 the text spans 10 to -30, its middle is -10 and the
    // shift is 10.
    case 1: dy = (firstLineEmpty || lastLineEmpty) ? -(lineOffset + m_data->height) / 2.0 : -(low + bottom) / 2.0; break;
    case 2:
    case 3: dy = lastLineEmpty ? -lineOffset : -low; break;
    default: dy = 0.0; break;
    }
    // Only the vertical shift is left to do, as endLine() has already aligned each line
    // horizontally.
    place(0.0, dy);
}
