#ifndef KDXFTEXTRENDER_H
#define KDXFTEXTRENDER_H

// Imported DXF TEXT and MTEXT become cuttable outlines. KTextBaseData holds
// one text entity's parameters; painterPaths() lays it out with Qt's text
// layout engine, draws it into a KPainterPathDevice and returns the glyph
// contours scaled to the cap height, aligned, rotated and placed in drawing
// coordinates (y up).
//
// Outlines are normalised per block so that the capital A of the block's
// font has height 1; a text of height h is that block scaled by h, whatever
// font the platform substitutes for the requested family.

#include "kpainterpath.h"

#include <QFont>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QTextCharFormat>
#include <QTextLayout>
#include <QVector>

class KTextBaseData
{
public:
    enum Flag { BoldFlag = 1, ItalicFlag = 2, SimpleFlag = 4 };
    // Longest text rendered; a longer one renders nothing (with a warning).
    static constexpr int maxTextLength = 100000;

    KTextBaseData(const QPointF &firstPoint, const QPointF &position, double height, double wrapWidth,
                  int verticalAlignment, int horizontalAlignment, int drawingDirection,
                  int lineSpacingStyle, double lineSpacingFactor, const QString &text,
                  const QString &fontName, bool bold, bool italic, double angle, bool simple);
    KTextBaseData(const KTextBaseData &) = default;
    KTextBaseData &operator=(const KTextBaseData &) = default;
    virtual ~KTextBaseData();

    // True when the text is not a null string.
    virtual bool isValid() const;
    virtual QString text() const;
    // The text handed to the layouts.
    virtual QString renderText() const;
    // The outlines, rendered on the first call and kept.
    virtual QList<KPainterPath> painterPaths();

    // Stores the text with every line feed written as the MTEXT break code.
    void setText(const QString &text);

    QPointF firstPoint;
    QPointF position;
    double height = 1.0;
    double wrapWidth = 0.0;
    int verticalAlignment = 2;   // 0 top, 1 middle, 2 baseline, 3 bottom
    int horizontalAlignment = 0; // 0 left, 1 centre, 2 right (4 centre, 3/5 left)
    int drawingDirection = 1;
    int lineSpacingStyle = 2;
    double lineSpacingFactor = 1.0;
    QString fontName;
    double angle = 0.0; // radians, counter-clockwise about position
    double widthFactor = 1.0;
    int flags = 0;

private:
    QString m_text;
    QList<KPainterPath> m_paths;
    bool m_dirty = true;
};

// A format range of a block: start, length, format.
using KTextFormatRange = QTextLayout::FormatRange;

class KDxfTextRender
{
public:
    explicit KDxfTextRender(const KTextBaseData *data);

    const QList<KPainterPath> &paths() const { return m_result; }
    QRectF boundingBox() const { return m_box; }

    // Renders one uniformly formatted run with the current top of the format
    // stacks, in block units (baseline y = 0, y up, cap height of A = 1).
    QList<KPainterPath> getPainterPathsForBlock(const QString &text, const QVector<KTextFormatRange> &formatRanges,
                                                double &advance, double &ascentRatio, double &descentRatio,
                                                double &usedHeight);

    // Box of one character at point size 1 (y down as the layout draws),
    // cached per family, weight and slant for the letters the blocks measure.
    static QRectF glyphBox(const QFont &font, QChar character);

private:
    void simpleLayout();
    void formattedLayout();
    void place(double dx, double dy);
    QFont currentFont() const;
    void stackedText(const QString &upper, const QString &lower, double &xCursor, double &maxAscent,
                     double &minDescent, QList<KPainterPath> &linePaths, bool &wrapPending,
                     bool &firstBlockOfLine, int breakIndex);

    const KTextBaseData *m_data;
    QList<KPainterPath> m_result;
    QRectF m_box;

    QVector<QTextCharFormat> formats;
    QVector<double> heights;
    QVector<QString> fontFamilies;
    QVector<bool> bold;
    QVector<bool> italic;
    QVector<bool> underline;
};

namespace KDxfText {

// Replaces every backslash-U-plus code (four hex digits) by its character.
QString unescapeUnicode(const QString &text);
double degreesToRadians(double degrees);
double radiansToDegrees(double radians);
// box grown to include p; when valid is false, p's empty box.
QRectF boxWithPoint(const QRectF &box, const QPointF &p, bool valid);
// Union of a and b; when valid is false, b unchanged.
QRectF boxUnion(const QRectF &a, const QRectF &b, bool valid);

// The code table of MTEXT strings, numbered as the layout refers to them.
enum Code {
    ParagraphIndent = 1, ParagraphMargin, ParagraphQl, ParagraphQc, ParagraphQr, ParagraphXQl, ParagraphXQc,
    ParagraphXQr, ParagraphXsm, ParagraphTabs, ParagraphXTabs, LineBreak, XCode, Height, UnderlineEnds,
    Stack, ColourIndex, TrueColour, NoBreakSpace, OverlineOn, OverlineOff, UnderlineOn, UnderlineOff,
    StrikeOn, StrikeOff, Width, Oblique, Tracking, Align, FontFile, FontFamily, GroupOpen, GroupClose,
    EscapedBackslash, EscapedLeftBrace, EscapedRightBrace, Degree, PlusMinus, Diameter, UnderlineToggle,
    PercentChar, PercentEnd, UnicodeChar, Spaces, CodeCount = Spaces
};

// Pattern text of entry n (1-based).
QString pattern(int n);
// The whole code against entry n (anchored).
bool matchesCode(int n, const QString &code);
bool matchCode(int n, const QString &code, QRegularExpressionMatch *match);
const QRegularExpression &codeExpression();
const QRegularExpression &codeOrSpacesExpression();

} // namespace KDxfText

#endif // KDXFTEXTRENDER_H
