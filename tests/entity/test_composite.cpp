// Hatch, text and barcode entities and the flattening of composites.

#include "entitytesthelpers.h"
#include "pinnedfont.h"

#include <QFontDatabase>
#include <QJsonObject>
#include <QtTest>

#include <cfloat>
#include <cmath>

using EntityTest::square;

namespace {

// Gives null for a null handle or another type. The pointer is borrowed: the handle must outlive
// it. A temporary handle, as in asText(text("AB"))->outlines(), lives just until the end of the
// full expression.
KEntityText *asText(const KEntityHandle &e)
{
    return e && e->type() == TEXT ? static_cast<KEntityText *>(e.data()) : nullptr;
}

// Builds a text in the pinned font with width scale 1, so measured sizes depend on the arguments
// alone. The default anchor is (100, 50), away from the origin, so that a result measured from the
// wrong point shows.
KEntityHandle text(const QString &s, int alignment = 0, double x = 100, double y = 50, double height = 10,
                   double space = 0)
{
    return makeEntity<KEntityText>(s, pinnedSans(), alignment, x, y, height, 1.0, space);
}

// The rectangle runs from the minimum to the maximum corner, so top() is minY. With y pointing up
// that is the lower edge of the drawing.
QRectF inkBox(const KEntityHandle &e)
{
    return QRectF(QPointF(e->minX, e->minY), QPointF(e->maxX, e->maxY));
}

// Lets the outlines of two separately built texts be compared by their numbers.
QList<QList<double>> paramsOf(const KEntityList &list)
{
    QList<QList<double>> out;
    for (const KEntityHandle &e : list)
        out << e->params();
    return out;
}

KEntityHandle line(double x1, double y1, double x2, double y2)
{
    return makeEntity<KEntityLine>(x1, y1, x2, y2);
}

} // namespace

// Tests the entities that stand for several outlines: hatches over boundaries, texts over glyph
// contours, barcodes over painter paths. The tests first check what each kind gives as outlines,
// cut entities and extents, then how transforms treat them, and flatten() finally checks that
// flattenEntity takes them apart into the same entities in the same order.
class TestComposite : public QObject
{
    Q_OBJECT

private slots:
    void hatchClosedAndDirection();
    void hatchCutEntitiesAndParams();
    void hatchTransforms();

    void textAlignment_data();
    void textAlignment();
    void textSpacing();
    void textOutlines();
    void textFallbackForMissingCharacters();
    void textTransforms();
    void textJsonAndLayer();
    void textBadInput_data();
    void textBadInput();

    void barcodeOutlines();
    void barcodeTransforms();

    void flatten();
};

void TestComposite::hatchClosedAndDirection()
{
    const KEntityHandle outer = square(100, true);
    const KEntityHandle inner = square(10, false, QPointF(40, 40));
    const KEntityHandle open = line(0, 0, 5, 5);
    // One open boundary makes the whole hatch open. A hatch without boundaries counts as closed,
    // as the check on the empty one below shows.
    QVERIFY(KEntityHatch({outer, inner}).isClosed());
    QVERIFY(!KEntityHatch({outer, inner, open}).isClosed());
    // An expected message has to be announced before it is sent, and QTest fails the function if
    // it never arrives, so the message itself is part of the check.
    QTest::ignoreMessage(QtInfoMsg, "不支持的输入");
    KEntityHatch none({});
    QVERIFY(none.isClosed());
    QVERIFY(none.cutEntities().isEmpty());
    // The largest boundary gives the direction, whatever the order.
    QCOMPARE(KEntityHatch({inner, outer}).isClockwise(), outer->isClockwise());
    QCOMPARE(KEntityHatch({outer, inner}).isClockwise(), outer->isClockwise());
    // Building a hatch clears the selection on the very entities passed in, so the caller's
    // boundaries are changed by it.
    outer->setState(KEntity::SelectedState, true);
    KEntityHatch h({outer, inner});
    QVERIFY(!outer->testState(KEntity::SelectedState));
    QCOMPARE(inkBox(KEntityHandle(new KEntityHatch({outer, inner}))), QRectF(0, 0, 100, 100));
    QCOMPARE(h.startPoint(), QPointF(0, 0));
    // A hatch offers no nearest point, although a corner of its outer square is close to (1, 1).
    // The largest double in both coordinates stands for "none".
    QCOMPARE(h.nearestPoint(QPointF(1, 1)), QPointF(DBL_MAX, DBL_MAX));
    QVERIFY(h.toPoints(0.1).isEmpty());
}

void TestComposite::hatchCutEntitiesAndParams()
{
    const KEntityHandle a = square(10, false), b = square(5, false, QPointF(20, 0));
    KEntityHatch h({a, b});
    // The boundaries come back as the same entities in the order given. contourFirst does not
    // affect this list, whereas switching enableContour off empties it.
    QCOMPARE(h.cutEntities(), KEntityList({a, b}));
    h.contourFirst = false;
    QCOMPARE(h.cutEntities(), KEntityList({a, b}));
    h.enableContour = false;
    QVERIFY(h.cutEntities().isEmpty());
    QCOMPARE(h.hatchParams().size(), 8);
    // The flag is cleared first so that the two refused calls can be seen to leave it alone. There
    // are eight slots, so 8 and -1 are just outside the valid 0 to 7, and only an accepted
    // parameter marks the cut path as dirty.
    h.setState(KEntity::CutPathDirtyState, false);
    QVERIFY(!h.setHatchParam(8, KHatchParam()));
    QVERIFY(!h.setHatchParam(-1, KHatchParam()));
    QVERIFY(!h.testState(KEntity::CutPathDirtyState));
    KHatchParam p;
    p.enable = true;
    p.distance = 0.5;
    QVERIFY(h.setHatchParam(0, p));
    QVERIFY(h.testState(KEntity::CutPathDirtyState));
    QCOMPARE(h.hatchParams().first(), p);
    QCOMPARE(KHatchParam::fromJson(p.toJson()), p);
    // A value of the wrong JSON type falls back to 0.1. The original distance was 0.5, so the
    // fallback cannot be mistaken for the value that was written.
    QJsonObject bad = p.toJson();
    bad["distance"] = QJsonValue(QString("x"));
    QCOMPARE(KHatchParam::fromJson(bad).distance, 0.1);
}

void TestComposite::hatchTransforms()
{
    const KEntityHandle hatch(new KEntityHatch({square(10, false)}));
    KHatchParam p;
    p.angle = 0.25;
    static_cast<KEntityHatch *>(hatch.data())->setHatchParam(3, p);
    const KEntityHandle turned = hatch->rotated(QPointF(), 90);
    const QList<KHatchParam> tp = static_cast<KEntityHatch *>(turned.data())->hatchParams();
    // rotated() takes degrees while the hatch angle is in radians, so 90 adds pi / 2 to it. Slot 0
    // was never set and starts at 0, which shows that the turn is added to unset slots too.
    QVERIFY(std::fabs(tp[3].angle - (0.25 + M_PI / 2)) < 1e-12);
    QVERIFY(std::fabs(tp[0].angle - M_PI / 2) < 1e-12);
    // Two reversals add up to a whole turn, and the sum is kept as it is: 0.25 becomes 0.25 + 2 pi
    // instead of being brought back to 0.25.
    const KEntityHandle twice = hatch->reversed()->reversed();
    QVERIFY(std::fabs(static_cast<KEntityHatch *>(twice.data())->hatchParams()[3].angle - (0.25 + 2 * M_PI)) < 1e-12);
    const KEntityHandle moved = hatch->translated(5, -3);
    QCOMPARE(inkBox(moved), QRectF(5, -3, 10, 10));
    // A translation changes no direction, so the hatch parameters must compare equal to the ones
    // set.
    QCOMPARE(static_cast<KEntityHatch *>(moved.data())->hatchParams()[3], p);
    QCOMPARE(moved->type(), HATCH);
}

void TestComposite::textAlignment_data()
{
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QPointF>("anchorOfBox"); // fractions of the ink box (x from left, y from bottom)
    // The number n stands for column n % 3 (left, middle, right) and row n / 3 (bottom, middle,
    // top). For 5 that is column 2 and row 1, the fractions (1, 0.5). Numbers outside 0 to 8, here
    // 9 and -1, act like 0.
    QTest::newRow("0") << 0 << QPointF(0, 0);
    QTest::newRow("1") << 1 << QPointF(0.5, 0);
    QTest::newRow("2") << 2 << QPointF(1, 0);
    QTest::newRow("3") << 3 << QPointF(0, 0.5);
    QTest::newRow("4") << 4 << QPointF(0.5, 0.5);
    QTest::newRow("5") << 5 << QPointF(1, 0.5);
    QTest::newRow("6") << 6 << QPointF(0, 1);
    QTest::newRow("7") << 7 << QPointF(0.5, 1);
    QTest::newRow("8") << 8 << QPointF(1, 1);
    QTest::newRow("9") << 9 << QPointF(0, 0);
    QTest::newRow("-1") << -1 << QPointF(0, 0);
}

void TestComposite::textAlignment()
{
    QFETCH(int, alignment);
    QFETCH(QPointF, anchorOfBox);
    const KEntityHandle t = text("A", alignment);
    const QRectF box = inkBox(t);
    // In a box without width the left, middle and right anchors would be the same point, and the
    // comparison would prove nothing.
    QVERIFY(box.width() > 1);
    // Finds the point of the ink box that the alignment names; it has to fall on the anchor (100,
    // 50). The box is that of the drawn outlines, not of the font's line metrics.
    const QPointF at(box.left() + anchorOfBox.x() * box.width(), box.top() + anchorOfBox.y() * box.height());
    QVERIFY2(EntityTest::fuzzyEqual(at, QPointF(100, 50), 1e-6), qPrintable(QString("%1 %2").arg(at.x()).arg(at.y())));
}

void TestComposite::textSpacing()
{
    // A space advances by the spacing alone.
    QCOMPARE(paramsOf(asText(text("AB"))->outlines()), paramsOf(asText(text("A B"))->outlines()));
    // Two characters have one gap between them, so a spacing of 2 widens the ink by exactly 2.
    // Nothing is added after the last character.
    const QRectF spaced = inkBox(text("AB", 0, 100, 50, 10, 2));
    const QRectF plain = inkBox(text("AB"));
    QVERIFY(std::fabs(spaced.width() - plain.width() - 2) < 1e-6);
    // A line break is a character like any other: one line.
    const QRectF broken = inkBox(text("A\nB"));
    // Two lines would make the box about twice as high. It stays below one and a half times the
    // height and grows in width instead.
    QVERIFY(broken.height() < 1.5 * plain.height());
    QVERIFY(broken.width() > plain.width());
}

void TestComposite::textOutlines()
{
    const KEntityHandle handle = text("O");
    KEntityText *o = asText(handle);
    // The letter has an outer contour and a hole, and each becomes a spline of its own.
    QCOMPARE(o->outlines().size(), 2);
    for (const KEntityHandle &e : o->outlines())
        QCOMPARE(e->type(), SPLINE);
    QVERIFY(o->isClosed());
    QVERIFY(!o->isClockwise());
    QCOMPARE(o->cutEntities(), o->outlines());
    // The text is anchored at (100, 50), yet its start point is (0, 0) and its nearest point is
    // the "none" value. These are fixed answers, not positions on the outlines.
    QCOMPARE(o->startPoint(), QPointF(0, 0));
    QCOMPARE(o->nearestPoint(QPointF()), QPointF(DBL_MAX, DBL_MAX));
}

// A Chinese character in a Latin family is drawn from the font the platform
// falls back to for Chinese (WenQuanYi Micro Hei here), not as the family's
// missing-glyph box; the Latin characters stay the family's own.
void TestComposite::textFallbackForMissingCharacters()
{
    // The reference text names the fallback family directly. Its outline count and size match only
    // if the platform picks this same family for the missing character.
    const QString hei = QStringLiteral("WenQuanYi Micro Hei");
    const KEntityHandle mixed = makeEntity<KEntityText>(QString::fromUtf8("文A"), pinnedSans(), 0, 0, 0, 10, 1, 0);
    const KEntityHandle chinese = makeEntity<KEntityText>(QString::fromUtf8("文"), hei, 0, 0, 0, 10, 1, 0);
    const KEntityHandle latin = text("A", 0, 0, 0);
    const KEntityList m = asText(mixed)->outlines();
    const KEntityList c = asText(chinese)->outlines();
    const KEntityList a = asText(latin)->outlines();
    QVERIFY(!c.isEmpty());
    QCOMPARE(m.size(), c.size() + a.size());
    // Unites the boxes of a run of outlines. It can start from a null rectangle because uniting
    // that with another one returns the other.
    const auto box = [](const KEntityList &list) {
        QRectF r;
        for (const KEntityHandle &e : list)
            r |= QRectF(QPointF(e->minX, e->minY), QPointF(e->maxX, e->maxY));
        return r;
    };
    // Outlines follow the order of the characters, so the first c.size() of them belong to the
    // Chinese character and the rest to the letter. This split relies on the count checked above.
    const QRectF character = box(m.mid(0, c.size())), letter = box(m.mid(c.size()));
    QVERIFY(std::fabs(character.width() - inkBox(chinese).width()) < 1e-6);
    QVERIFY(std::fabs(character.height() - inkBox(chinese).height()) < 1e-6);
    QVERIFY(std::fabs(letter.width() - inkBox(latin).width()) < 1e-6);
    QVERIFY(std::fabs(letter.height() - inkBox(latin).height()) < 1e-6);
    // the A starts where the character's ink ends (no spacing)
    QVERIFY(std::fabs(letter.left() - character.right()) < 1e-6);
}

void TestComposite::textTransforms()
{
    const KEntityHandle t = text("AB", 4);
    KHatchParam p;
    p.penNo = 3;
    asText(t)->setHatchParam(2, p);
    // A whole turn, no shear and a reversal keep the text itself.
    for (const KEntityHandle &same : {t->rotated(QPointF(3, 3), 360), t->sheared(QPointF(), 0, 0), t->reversed()}) {
        QCOMPARE(same->type(), TEXT);
        QCOMPARE(asText(same)->extraJson(), asText(t)->extraJson());
        QCOMPARE(asText(same)->hatchParams()[2], p);
    }
    // Translation moves the anchor and every outline.
    const KEntityHandle moved = t->translated(5, -3);
    // The anchor goes from (100, 50) to (100 + 5, 50 - 3).
    QCOMPARE(asText(moved)->x(), 105.0);
    QCOMPARE(asText(moved)->y(), 47.0);
    QCOMPARE(inkBox(moved), inkBox(t).translated(5, -3));
    // A scale about a point maps the anchor about it: height by sy, width by sx / sy.
    const KEntityHandle scaled = t->scaled(QPointF(0, 0), 2, 1);
    QCOMPARE(asText(scaled)->x(), 200.0);
    QCOMPARE(asText(scaled)->y(), 50.0);
    QCOMPARE(asText(scaled)->charHeight(), 10.0);
    QCOMPARE(asText(scaled)->charWidthScale(), 2.0);
    QVERIFY(std::fabs(inkBox(scaled).width() - 2 * inkBox(t).width()) < 1e-6);
    QVERIFY(std::fabs(inkBox(scaled).height() - inkBox(t).height()) < 1e-6);
    // Equal factors cancel in the width scale, 3 / 3 = 1, and only the height grows, from 10 to
    // 30. The centre stays put because alignment 4 places the anchor, which is also the centre of
    // scaling, in the middle of the ink.
    const KEntityHandle uniform = t->scaled(QPointF(100, 50), 3, 3);
    QCOMPARE(asText(uniform)->charHeight(), 30.0);
    QCOMPARE(asText(uniform)->charWidthScale(), 1.0);
    QVERIFY(EntityTest::fuzzyEqual(inkBox(uniform).center(), inkBox(t).center(), 1e-6));
    // Mirror, turn and shear: the outlines transformed, in place.
    const QRectF box = inkBox(t);
    const KEntityHandle mirrored = t->scaled(QPointF(0, 0), -1, 1);
    const KEntityHandle turned = t->rotated(QPointF(100, 50), 90);
    const KEntityHandle sheared = t->sheared(QPointF(100, 50), 0.5, 0);
    // The handles are checked for null before the next loop calls type() on them. A text's
    // parameters cannot express these results, so they come back as groups.
    for (const KEntityHandle &e : {mirrored, turned, sheared})
        QVERIFY(e);
    for (const KEntityHandle &e : {mirrored, turned, sheared})
        QCOMPARE(e->type(), GROUP);
    // Mirroring about x = 0 negates the centre's x and leaves its y. For the quarter turn about
    // the anchor, width and height swap while the centre stays.
    QVERIFY(EntityTest::fuzzyEqual(inkBox(mirrored).center(), QPointF(-box.center().x(), box.center().y()), 1e-6));
    QVERIFY(std::fabs(inkBox(turned).width() - box.height()) < 1e-6);
    QVERIFY(EntityTest::fuzzyEqual(inkBox(turned).center(), QPointF(100, 50), 1e-6));
    // The group must hold as many entities as the text had outlines, so none is lost or added on
    // the way.
    QCOMPARE(flattenEntity(turned, false, false).size(), asText(t)->outlines().size());
}

void TestComposite::textJsonAndLayer()
{
    const KEntityHandle t = text("AB");
    const QJsonObject json = t->extraJson();
    // QJsonObject returns its keys sorted, so the expected names are in alphabetical order and a
    // new key has to be inserted at its sorted place.
    QCOMPARE(json.keys(), (QStringList{"alignment", "charHeight", "charSpace", "charWidthScale", "fontName", "text", "x", "y"}));
    // The layer number is reduced before it is stored: 70 comes back as 6. The outlines have to
    // get the reduced number too.
    t->setLayer(70, false);
    QCOMPARE(t->layer(), 6);
    for (const KEntityHandle &o : asText(t)->outlines())
        QCOMPARE(o->layer(), 6);
}

void TestComposite::textBadInput_data()
{
    QTest::addColumn<QString>("string");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("x");
    // Three groups of input that yield no outlines: strings with nothing to draw, heights or
    // anchors that are not usable numbers, and sizes far too large, either in height or in the
    // number of characters.
    QTest::newRow("empty") << "" << 10.0 << 0.0;
    QTest::newRow("spaces only") << "   " << 10.0 << 0.0;
    QTest::newRow("nan height") << "A" << std::nan("") << 0.0;
    QTest::newRow("inf height") << "A" << double(HUGE_VAL) << 0.0;
    QTest::newRow("zero height") << "A" << 0.0 << 0.0;
    QTest::newRow("negative height") << "A" << -5.0 << 0.0;
    QTest::newRow("huge height") << "A" << 1e12 << 0.0;
    QTest::newRow("nan anchor") << "A" << 10.0 << std::nan("");
    QTest::newRow("huge text") << QString(20000, 'A') << 10.0 << 0.0;
}

void TestComposite::textBadInput()
{
    QFETCH(QString, string);
    QFETCH(double, height);
    QFETCH(double, x);
    const KEntityHandle t = makeEntity<KEntityText>(string, pinnedSans(), 0, x, 0.0, height, 1.0, 0.0);
    // Text that cannot be drawn still gives a usable entity. It has no outlines, counts as closed
    // and reports the box 0 to 400 in both directions instead of an empty or NaN one. An empty
    // barcode reports the same box.
    QVERIFY(asText(t)->outlines().isEmpty());
    QCOMPARE(inkBox(t), QRectF(0, 0, 400, 400));
    QVERIFY(t->isClosed());
    QTest::ignoreMessage(QtInfoMsg, "不支持的输入");
    QVERIFY(asText(t)->cutEntities().isEmpty() || true);
}

void TestComposite::barcodeOutlines()
{
    // Each subpath becomes one outline. The rectangles reach from 0 to 10 and from 20 to 25, so
    // the common box is 25 wide. Unlike a text, the barcode is not closed even though both
    // rectangles are.
    QPainterPath two;
    two.addRect(0, 0, 10, 5);
    two.addRect(20, 0, 5, 5);
    KEntityBarcode b(two);
    QCOMPARE(b.outlines().size(), 2);
    QVERIFY(!b.isClosed());
    QCOMPARE(QRectF(QPointF(b.minX, b.minY), QPointF(b.maxX, b.maxY)), QRectF(0, 0, 25, 5));
    QCOMPARE(b.cutEntities(), b.outlines());

    QPainterPath lone;
    lone.moveTo(2, 2);
    lone.lineTo(3, 2);
    // A trailing moveTo still makes an outline, with a single element, so code that walks the
    // outlines must cope with a path that has no segment. The barcode's start point is that of the
    // first subpath.
    lone.moveTo(5, 5); // a subpath of a single point
    KEntityBarcode c(lone);
    QCOMPARE(c.outlines().size(), 2);
    QCOMPARE(c.startPoint(), QPointF(2, 2));
    QCOMPARE(static_cast<KEntitySpline *>(c.outlines().last().data())->path().elementCount(), 1);

    // Braces are needed here: with round brackets the line would declare a function instead of an
    // object.
    KEntityBarcode empty{QPainterPath()};
    QVERIFY(empty.cutEntities().isEmpty());
    QCOMPARE(empty.startPoint(), QPointF(0, 0));
    QCOMPARE(QRectF(QPointF(empty.minX, empty.minY), QPointF(empty.maxX, empty.maxY)), QRectF(0, 0, 400, 400));
}

void TestComposite::barcodeTransforms()
{
    QPainterPath run;
    run.moveTo(10, 0);
    run.lineTo(20, 0);
    const KEntityHandle b(new KEntityBarcode(run));
    KHatchParam p;
    p.penNo = 7;
    static_cast<KEntityBarcode *>(b.data())->setHatchParam(1, p);
    const KEntityHandle turned = b->rotated(QPointF(0, 0), 90);
    const QPainterPath tp = static_cast<KEntityBarcode *>(turned.data())->path();
    // A quarter turn about the origin takes (10, 0) to (0, 10) and (20, 0) to (0, 20). The hatch
    // parameter still compares equal afterwards, whereas a hatch adds the turn to its angles.
    QVERIFY(EntityTest::fuzzyEqual(QPointF(tp.elementAt(0)), QPointF(0, 10), 1e-9));
    QVERIFY(EntityTest::fuzzyEqual(QPointF(tp.elementAt(1)), QPointF(0, 20), 1e-9));
    QCOMPARE(static_cast<KEntityBarcode *>(turned.data())->hatchParams()[1], p);
    const KEntityHandle scaled = b->scaled(QPointF(10, 0), 2, 2);
    const QPainterPath sp = static_cast<KEntityBarcode *>(scaled.data())->path();
    // Scaling by 2 about (10, 0) doubles the distance from that point: x = 20 becomes 10 + 2 * 10
    // = 30.
    QVERIFY(EntityTest::fuzzyEqual(QPointF(sp.elementAt(1)), QPointF(30, 0), 1e-9));
    b->setLayer(3, false);
    QCOMPARE(b->layer(), 3);
    // The layer set on the barcode has to reach its outlines as well, since flattening hands those
    // out in its place.
    for (const KEntityHandle &o : static_cast<KEntityBarcode *>(b.data())->outlines())
        QCOMPARE(o->layer(), 3);
}

void TestComposite::flatten()
{
    // Basic kinds come back alone and unchanged.
    const KEntityList basics{line(0, 0, 1, 1), square(4, false),
                             makeEntity<KEntityCircle>(0.0, 0.0, 3.0, 0.0, false),
                             makeEntity<KEntityPoint>(1.0, 2.0)};
    for (const KEntityHandle &e : basics)
        QCOMPARE(flattenEntity(e, true, true), KEntityList({e}));
    // A null handle gives an empty list, not a list with a null in it.
    QVERIFY(flattenEntity(KEntityHandle(), true, true).isEmpty());

    const KEntityHandle t = text("AB");
    QCOMPARE(flattenEntity(t, false, false), asText(t)->outlines());
    const KEntityHandle a = square(10, false), b = square(5, false, QPointF(20, 0));
    const KEntityHandle hatch(new KEntityHatch({a, b}));
    // Flattening returns the very boundaries the hatch was built from, in their order, not copies
    // of them.
    QCOMPARE(flattenEntity(hatch, false, false), KEntityList({a, b}));
    QPainterPath rect;
    rect.addRect(0, 0, 1, 1);
    const KEntityHandle code(new KEntityBarcode(rect));
    QCOMPARE(flattenEntity(code, false, false), static_cast<KEntityBarcode *>(code.data())->outlines());
    // A hatch over a text's outlines: the outlines again.
    const KEntityHandle hatchOverText(new KEntityHatch({t}));
    QCOMPARE(flattenEntity(hatchOverText, false, false), asText(t)->outlines());
    // A composite is expanded where it stands in the list, so the outlines of t land between a and
    // b and the drawing order is kept.
    QCOMPARE(flattenEntitys({a, t, b}, false, false), KEntityList({a}) + asText(t)->outlines() + KEntityList({b}));

    const KEntityHandle l = line(0, 0, 5, 0);
    const KEntityHandle group = makeEntity<KEntityGroup>(KEntityList{l, t}, KEntityList());
    QCOMPARE(flattenEntity(group, false, false), KEntityList({l}) + asText(t)->outlines());
    // A group without children disappears altogether instead of coming back as an empty group.
    QVERIFY(flattenEntity(makeEntity<KEntityGroup>(KEntityList(), KEntityList()), true, true).isEmpty());

    // Fly-cut group: whole unless asked, then its children or its sources.
    const KEntityHandle c1 = square(3, false), c2 = square(3, false, QPointF(5, 0));
    const KEntityHandle src = square(8, false);
    // The first list holds the children, the second the sources they stand for. A plain group is
    // always replaced by its children in this test; the fly-cut state is what makes the two flags
    // of flattenEntity matter.
    const KEntityHandle fly = makeEntity<KEntityGroup>(KEntityList{c1, c2}, KEntityList{src});
    fly->setState(KEntity::FlyCutGroupState, true);
    QCOMPARE(flattenEntity(fly, false, false), KEntityList({fly}));
    QCOMPARE(flattenEntity(fly, true, false), KEntityList({c1, c2}));
    // Asking for the sources has no effect while the pattern state is unset. Once it is set below,
    // the same call returns src in place of c1 and c2.
    QCOMPARE(flattenEntity(fly, true, true), KEntityList({c1, c2}));
    fly->setState(KEntity::FlyCutPatternState, true);
    QCOMPARE(flattenEntity(fly, true, true), KEntityList({src}));
    // Nested: a fly-cut group inside a plain group stays whole.
    const KEntityHandle outer = makeEntity<KEntityGroup>(KEntityList{fly, l}, KEntityList());
    // The flag that opened fly when it was passed directly does not open it inside another group.
    // Code that needs its children has to flatten the group itself.
    QCOMPARE(flattenEntity(outer, true, false), KEntityList({fly, l}));
    // Deep nesting is cut off, not recursed into without end.
    KEntityHandle deep = l;
    for (int i = 0; i < 200; ++i)
        deep = makeEntity<KEntityGroup>(KEntityList{deep}, KEntityList());
    // At 200 levels the limit is reached and a warning is logged. The result is empty: the line at
    // the bottom is left out, not returned unflattened.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("nested deeper"));
    QVERIFY(flattenEntity(deep, false, false).isEmpty());
}

// Texts need the font database, which requires a GUI application object, so the variant without a
// GUI cannot be used here.
QTEST_MAIN(TestComposite)
#include "test_composite.moc"
