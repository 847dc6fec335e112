// Text, hatch and barcode records of the job file: texts and hatches read
// back with their parameters, fill sets, contour flags, layer, cut flag and
// craft; a barcode is kept as a group of its outlines; hostile records (wrong
// types, missing keys, NaN, huge counts, deep nesting) are refused or read as
// defined values, never crash.

#include "document/kdocument.h"
#include "document/kjobentityrecord.h"
#include "entity/kentities.h"
#include "pinnedfont.h"

#include <QCborMap>
#include <QCborValue>
#include <QFile>
#include <QJsonArray>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>

Q_DECLARE_METATYPE(KEntityHandle)

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Gives null for an empty handle as well as for another type, so one QVERIFY on the result checks
// both. The pointer is borrowed from the handle.
KEntityText *asText(const KEntityHandle &e) { return e && e->type() == TEXT ? static_cast<KEntityText *>(e.data()) : nullptr; }
KEntityHatch *asHatch(const KEntityHandle &e)
{
    return e && e->type() == HATCH ? static_cast<KEntityHatch *>(e.data()) : nullptr;
}

// Through the file's container, as the reader sees it.
QJsonObject stored(const QJsonObject &record)
{
    return QCborValue::fromCbor(QCborValue::fromJsonValue(record).toCbor()).toMap().toJsonObject();
}

// Makes fill sets that differ by index, so a set that lands in the wrong slot or loses a field
// shows up. For example, param(2) is disabled, with pen 6, type 2, distance 0.75 and angle 0.2.
KHatchParam param(int i)
{
    KHatchParam p;
    p.enable = i % 2 == 1;
    p.penNo = i * 3;
    p.type = i;
    p.distance = 0.25 * (i + 1);
    p.angle = 0.1 * i;
    return p;
}

// Puts a lead-in into a fresh craft map and hands that to the entity. The tests vary just the
// length ll and read it back with craftLeadIn, as a sign that the craft survived.
void giveCraft(const KEntityHandle &e, double leadLength)
{
    KCraftMap map;
    LeadCraftInfo lead;
    lead.t = 1;
    lead.ll = leadLength;
    setCraftLeadIn(map, lead);
    e->setCraftMap(map);
}

// The fifth vertex repeats the first, which closes the outline. (x, y) is the corner with the
// smallest coordinates: square(45, 45, 10) spans 45 to 55 both ways.
KEntityHandle square(double x, double y, double s)
{
    return makeEntity<KEntityPolyline>(
        QList<KBulgeVertex>{{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}, {x, y}});
}

// Turns entities into plain numbers, because comparing handles would compare identity instead of
// content. Types and layers are not part of the result, so callers check those separately.
QList<QList<double>> paramsOf(const KEntityList &list)
{
    QList<QList<double>> out;
    for (const KEntityHandle &e : list)
        out << e->params();
    return out;
}

// The geometry a composite cuts, as numbers.
QList<QList<double>> cutGeometry(const KEntityHandle &e)
{
    return paramsOf(flattenEntity(e, true, false));
}

// A record without the cache bits of the state words (cut path and bounds
// to be rebuilt), which a read or a craft change sets: the rest must match.
QJsonValue withoutCacheBits(const QJsonValue &v)
{
    // Arrays and objects are walked recursively, since a group's children or a hatch's boundaries
    // carry state words of their own deeper in the record.
    if (v.isArray()) {
        QJsonArray out;
        for (const QJsonValue &e : v.toArray())
            out.append(withoutCacheBits(e));
        return out;
    }
    if (!v.isObject())
        return v;
    QJsonObject out;
    const QJsonObject o = v.toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
        // The state word is brought to 32 bits unsigned for masking and then to signed, so both
        // spellings of the same bits compare equal: -1 and 4294967295 give one result. A value
        // that is no number counts as 0.
        if (it.key() == "s")
            out.insert(it.key(), qint64(qint32(quint32(qint64(it.value().toDouble()))
                                               & ~(KEntity::CutPathDirtyState | KEntity::BoundsDirtyState))));
        else
            out.insert(it.key(), withoutCacheBits(it.value()));
    }
    return out;
}

// An object goes in and an object comes out, so toObject() loses nothing. Use it on both sides of
// a comparison, or the cache bits will differ.
QJsonObject comparable(const QJsonObject &record) { return withoutCacheBits(record).toObject(); }

// Leaving out fill gives a data array of one element, which hostileTextRecords later uses to
// recognise the case without a fill object. A null passed as fill is not undefined and would be
// appended.
QJsonObject textRecord(const QJsonObject &textObject, const QJsonValue &fill = QJsonValue::Undefined)
{
    QJsonArray d{textObject};
    if (!fill.isUndefined())
        d.append(fill);
    return QJsonObject{{"t", 9}, {"d", d}};
}

// A fresh, valid text object on each call. The hostile cases overwrite single keys in it, so a
// refusal can be traced to the value that was changed.
QJsonObject goodTextObject()
{
    return QJsonObject{{"text", "AB"},      {"fontName", pinnedSans()}, {"alignment", 4},
                       {"x", 10},           {"y", 20},                  {"charHeight", 5},
                       {"charWidthScale", 1}, {"charSpace", 0.5}};
}

// The data is passed on unwrapped, so that a case can also store something that is no array.
QJsonObject hatchRecord(const QJsonValue &d) { return QJsonObject{{"t", 11}, {"d", d}}; }

} // namespace

// Most tests build an entity or a raw record, read it after a trip through stored(), and compare
// either the fields or the record written anew. Expected messages are announced before the call
// that causes them.
class TestJobText : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this first and skips the other tests if it fails. The texts need the pinned
    // font, because their outlines are compared number by number.
    void initTestCase() { QVERIFY(!pinnedSans().isEmpty()); }

    // The rows vary alignment, width scale and both contour flags. The last two have nothing to
    // draw, yet their string and parameters must survive too.
    void textRoundTrip_data()
    {
        QTest::addColumn<QString>("string");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<double>("widthScale");
        QTest::addColumn<bool>("enableContour");
        QTest::addColumn<bool>("contourFirst");
        QTest::newRow("plain") << "Varnex 12" << 0 << 1.0 << true << true;
        QTest::newRow("centred, narrow, flags off") << "AgO" << 4 << 0.6 << false << false;
        QTest::newRow("top right, Chinese") << QString::fromUtf8("文字A") << 8 << 1.5 << true << false;
        QTest::newRow("only spaces: no outlines") << "   " << 3 << 1.0 << false << true;
        QTest::newRow("empty") << "" << 0 << 1.0 << true << true;
    }

    void textRoundTrip()
    {
        QFETCH(QString, string);
        QFETCH(int, alignment);
        QFETCH(double, widthScale);
        QFETCH(bool, enableContour);
        QFETCH(bool, contourFirst);
        const QSharedPointer<KEntityText> text =
            QSharedPointer<KEntityText>::create(string, pinnedSans(), alignment, 12.5, -7.25, 8.0, widthScale, 0.8);
        // Each slot gets its own values, so comparing the full list later also checks the order of
        // the sets.
        for (int i = 0; i < kHatchParamCount; ++i)
            QVERIFY(text->setHatchParam(i, param(i)));
        text->hatchEnableContour = enableContour;
        text->hatchContourFirst = contourFirst;
        text->setLayer(7, true);
        text->setCutEnabled(false);
        giveCraft(text, 3.5);

        const QJsonObject record = entityToJson(text);
        QCOMPARE(record.value("t").toInt(), 9);
        const QJsonArray d = record.value("d").toArray();
        QCOMPARE(d.size(), 2);
        // keys() returns the names sorted, hence the alphabetical lists. Comparing the whole list
        // fails on an extra key as well as on a missing one, so a new field in the writer needs a
        // change here.
        QCOMPARE(d.at(0).toObject().keys(), (QStringList{"alignment", "charHeight", "charSpace", "charWidthScale",
                                                          "fontName", "text", "x", "y"}));
        QCOMPARE(d.at(1).toObject().keys(), (QStringList{"hatchContourFirst", "hatchEnableContour", "hatchSetParams"}));
        const QJsonArray sets = d.at(1).toObject().value("hatchSetParams").toArray();
        QCOMPARE(sets.size(), kHatchParamCount);
        QCOMPARE(sets.at(0).toObject().keys(), (QStringList{"angle", "distance", "enable", "penNo", "type"}));

        const KEntityHandle back = entityFromJson(stored(record));
        KEntityText *t = asText(back);
        QVERIFY(t);
        QCOMPARE(t->text(), string);
        QCOMPARE(t->fontName(), pinnedSans());
        QCOMPARE(t->alignment(), alignment);
        QCOMPARE(t->x(), 12.5);
        QCOMPARE(t->y(), -7.25);
        QCOMPARE(t->charHeight(), 8.0);
        QCOMPARE(t->charWidthScale(), widthScale);
        QCOMPARE(t->charSpace(), 0.8);
        QCOMPARE(t->hatchEnableContour, enableContour);
        QCOMPARE(t->hatchContourFirst, contourFirst);
        QCOMPARE(t->hatchParams(), text->hatchParams());
        QCOMPARE(back->layer(), 7);
        QVERIFY(!back->isCutEnabled());
        QCOMPARE(craftLeadIn(back->craft).ll, 3.5);
        // The record holds no outlines, as the key list above shows. They are built again from
        // string, font and sizes, so equal numbers prove that these parameters came back exactly.
        QCOMPARE(paramsOf(t->outlines()), paramsOf(text->outlines()));
        // The layer belongs to the text in the record, but its outlines must carry it as well.
        for (const KEntityHandle &o : t->outlines())
            QCOMPARE(o->layer(), 7);
        // Last, the entity read back is written again. This covers fields of the record that were
        // not compared one by one.
        QCOMPARE(comparable(entityToJson(back)), comparable(record));
    }

    void hatchRoundTrip_data()
    {
        QTest::addColumn<bool>("enableContour");
        QTest::addColumn<bool>("contourFirst");
        QTest::addColumn<bool>("nested");
        QTest::newRow("two squares") << true << true << false;
        QTest::newRow("flags off") << false << false << false;
        QTest::newRow("boundary inside a group, hatch of a text") << true << false << true;
    }

    void hatchRoundTrip()
    {
        QFETCH(bool, enableContour);
        QFETCH(bool, contourFirst);
        QFETCH(bool, nested);
        KEntityList bounds{square(0, 0, 100), square(45, 45, 10)};
        bounds[1]->setLayer(3, false);
        if (nested) {
            // The nested row adds composites as boundaries: a group around a circle, and a text.
            // Their records lie inside the hatch record and need the reader to recurse.
            bounds << makeEntity<KEntityGroup>(KEntityList{makeEntity<KEntityCircle>(20, 20, 5, 0, true)}, KEntityList())
                   << makeEntity<KEntityText>("O", pinnedSans(), 0, 60, 10, 10, 1, 0);
        }
        const QSharedPointer<KEntityHatch> hatch = QSharedPointer<KEntityHatch>::create(bounds);
        // The sets go in reversed, with param(7) in slot 0: enabled, pen 21, distance 2. The count
        // must not exceed 8, or the argument would turn negative.
        for (int i = 0; i < kHatchParamCount; ++i)
            QVERIFY(hatch->setHatchParam(i, param(7 - i)));
        hatch->enableContour = enableContour;
        hatch->contourFirst = contourFirst;
        hatch->setLayer(5, false);
        giveCraft(hatch, 1.25);

        const QJsonObject record = entityToJson(hatch);
        const QJsonArray d = record.value("d").toArray();
        // A hatch keeps everything in one object, unlike a text, whose fill settings are a second
        // element.
        QCOMPARE(d.size(), 1);
        QCOMPARE(d.at(0).toObject().keys(), (QStringList{"bounds", "contourFirst", "enableContour", "setParams"}));

        const KEntityHandle back = entityFromJson(stored(record));
        KEntityHatch *h = asHatch(back);
        QVERIFY(h);
        QCOMPARE(h->bounds().size(), bounds.size());
        // Boundaries must come back in their order, since they are compared index by index with
        // the source.
        for (int i = 0; i < bounds.size(); ++i) {
            QCOMPARE(h->bounds().at(i)->type(), bounds.at(i)->type());
            QCOMPARE(h->bounds().at(i)->layer(), bounds.at(i)->layer());
            // Boundaries are flattened before comparing, because a group or a text cuts through
            // its parts and its own parameters would not show them.
            QCOMPARE(cutGeometry(h->bounds().at(i)), cutGeometry(bounds.at(i)));
        }
        QCOMPARE(h->enableContour, enableContour);
        QCOMPARE(h->contourFirst, contourFirst);
        QCOMPARE(h->hatchParams(), hatch->hatchParams());
        QCOMPARE(back->layer(), 5);
        QCOMPARE(back->isClosed(), hatch->isClosed());
        QCOMPARE(back->isClockwise(), hatch->isClockwise());
        QCOMPARE(craftLeadIn(back->craft).ll, 1.25);
        QCOMPARE(comparable(entityToJson(back)), comparable(record));
    }

    // A barcode record would read back as nothing: the writer keeps what the
    // barcode cuts, a group of its outlines with its layer and craft.
    void barcodeIsKeptAsItsOutlines()
    {
        // Three separate rectangles stand for three bars, which gives the 3 outlines named in the
        // expected warning.
        QPainterPath path;
        path.addRect(0, 0, 1, 20);
        path.addRect(3, 0, 2, 20);
        path.addRect(7, 0, 1, 20);
        const KEntityHandle barcode = makeEntity<KEntityBarcode>(path);
        barcode->setLayer(4, true);
        giveCraft(barcode, 2.0);
        QTest::ignoreMessage(QtWarningMsg, "job file: a barcode is stored as a group of its 3 outlines");
        // Writing changes the kind: the record is already a group, so reading it back cannot give
        // a barcode again. The geometry, the layer and the craft are what must survive.
        const QJsonObject record = entityToJson(barcode);
        QCOMPARE(record.value("t").toInt(), int(GROUP));
        const KEntityHandle back = entityFromJson(stored(record));
        QVERIFY(back);
        QCOMPARE(back->type(), GROUP);
        QCOMPARE(back->layer(), 4);
        QCOMPARE(craftLeadIn(back->craft).ll, 2.0);
        QCOMPARE(cutGeometry(back), cutGeometry(barcode));
        // The layer is checked on each flattened outline too, not just on the group that holds
        // them.
        for (const KEntityHandle &o : flattenEntity(back, true, false))
            QCOMPARE(o->layer(), 4);
        // an old barcode record still reads as nothing, without a message
        QVERIFY(!entityFromJson(QJsonObject{{"t", 10}, {"d", QJsonArray()}}));
    }

    // An empty warning means that no message is announced for the row. The refused rows name the
    // exact text, which must match the reader's message word for word.
    void hostileTextRecords_data()
    {
        QTest::addColumn<QJsonObject>("record");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QString>("warning");
        const QString nonFinite = "job file: a text record with a value that is not a finite number skipped";
        const QString noObject = "job file: a text record without its text object skipped";
        QJsonObject t = goodTextObject();
        QTest::newRow("no d") << QJsonObject{{"t", 9}} << false << noObject;
        QTest::newRow("first element not an object") << QJsonObject{{"t", 9}, {"d", QJsonArray{5, QJsonObject()}}}
                                                     << false << noObject;
        // The object is reset before each change, so that a bad value from the previous case does
        // not leak into the next one.
        t = goodTextObject();
        t.insert("x", kNaN);
        QTest::newRow("NaN x") << textRecord(t) << false << nonFinite;
        t = goodTextObject();
        t.insert("charHeight", kInf);
        QTest::newRow("infinite height") << textRecord(t) << false << nonFinite;
        t = goodTextObject();
        t.insert("charSpace", QJsonValue::Null);
        QTest::newRow("null spacing") << textRecord(t) << false << nonFinite;
        QTest::newRow("no fill object: flags stay on") << textRecord(goodTextObject()) << true << QString();
        t = goodTextObject();
        t.insert("text", 42);
        t.insert("fontName", QJsonArray{1});
        // Besides being out of range for an int, this value is the mark by which the test function
        // recognises the row and checks its replaced values.
        t.insert("alignment", 1e300);
        t.insert("y", "twenty");
        QTest::newRow("wrong types read as empty values") << textRecord(t) << true << QString();
        t = goodTextObject();
        t.insert("charHeight", -3);
        QTest::newRow("negative height: a text without outlines") << textRecord(t) << true << QString();
        QJsonArray manySets;
        // Far more sets than an entity has slots, with bad fields in each. The read must still end
        // with exactly kHatchParamCount sets and finite numbers.
        for (int i = 0; i < 5000; ++i)
            manySets.append(QJsonObject{{"enable", true}, {"penNo", 1e20}, {"type", "x"}, {"distance", kNaN}});
        QTest::newRow("5000 fill sets with hostile fields")
            << textRecord(goodTextObject(), QJsonObject{{"hatchSetParams", manySets}, {"hatchEnableContour", "yes"}})
            << true << QString();
    }

    void hostileTextRecords()
    {
        QFETCH(QJsonObject, record);
        QFETCH(bool, read);
        QFETCH(QString, warning);
        // ignoreMessage must run before the read, and it also fails the test when the message does
        // not come. It is therefore called just for rows that name one.
        if (!warning.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
        // The negative height is finite, so the record is accepted. The warning comes from the
        // text entity, which reports its parameters as out of range.
        if (record.value("d").toArray().at(0).toObject().value("charHeight").toDouble() < 0)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("KEntityText: text parameters out of range"));
        const KEntityHandle back = entityFromJson(stored(record));
        QCOMPARE(bool(back), read);
        if (!back)
            return;
        KEntityText *t = asText(back);
        QVERIFY(t);
        QCOMPARE(t->hatchParams().size(), kHatchParamCount);
        // Distances and angles must be finite whatever the record held, also for the 5000 sets
        // whose distance was NaN.
        for (const KHatchParam &p : t->hatchParams())
            QVERIFY(std::isfinite(p.distance) && std::isfinite(p.angle));
        const QJsonObject textObject = record.value("d").toArray().at(0).toObject();
        // This row replaced four fields with wrong types or an unusable number. Strings fall back
        // to empty and numbers to 0: alignment 1e300 gives 0 and y "twenty" gives 0.0.
        if (textObject.value("alignment").toDouble() > 1e9) {
            QCOMPARE(t->alignment(), 0);
            QCOMPARE(t->text(), QString());
            QCOMPARE(t->fontName(), QString());
            QCOMPARE(t->y(), 0.0);
        }
        // One element means that there was no fill object, and then both contour flags must be on.
        if (record.value("d").toArray().size() == 1) {
            QVERIFY(t->hatchEnableContour);
            QVERIFY(t->hatchContourFirst);
        }
        // A usable text must really cut something. The row with height -3 also holds "AB" but is
        // exempt, as it has no outlines.
        if (t->text() == "AB" && t->charHeight() > 0)
            QVERIFY(!t->cutEntities().isEmpty());
        // what was read writes and reads again to the same record
        const QJsonObject again = entityToJson(back);
        // The comparison starts from the record written after the first read, not from the hostile
        // input, whose bad values have been replaced by then.
        QCOMPARE(comparable(entityToJson(entityFromJson(stored(again)))), comparable(again));
    }

    void hostileHatchRecords_data()
    {
        QTest::addColumn<QJsonObject>("record");
        QTest::addColumn<int>("bounds"); // -1: no entity
        const QJsonObject sq = entityToJson(square(0, 0, 10));
        // The -1 rows break the rule that the data is an array with exactly one object, by being
        // empty, no array, too long or holding a number.
        QTest::newRow("empty d") << hatchRecord(QJsonArray()) << -1;
        QTest::newRow("d not an array") << hatchRecord(QJsonObject{{"bounds", QJsonArray{sq}}}) << -1;
        QTest::newRow("two objects") << hatchRecord(QJsonArray{QJsonObject(), QJsonObject()}) << -1;
        QTest::newRow("one number") << hatchRecord(QJsonArray{7}) << -1;
        // One object without boundaries keeps the required shape, so it gives a hatch with 0
        // bounds instead of being refused.
        QTest::newRow("no bounds") << hatchRecord(QJsonArray{QJsonObject{{"setParams", QJsonArray()}}}) << 0;
        // Of the four elements a number, a string and an unknown type are dropped, so the square
        // alone is left and the count is 1.
        QTest::newRow("bounds of junk and one square")
            << hatchRecord(QJsonArray{QJsonObject{{"bounds", QJsonArray{5, "x", QJsonObject{{"t", 99}}, sq}}}}) << 1;
        // A NaN inside one boundary costs that boundary only: the square next to it is kept, and
        // so is the hatch.
        QTest::newRow("boundary with a NaN")
            << hatchRecord(QJsonArray{QJsonObject{
                   {"bounds", QJsonArray{QJsonObject{{"t", 1}, {"d", QJsonArray{0, 0, kNaN, 1}}}, sq}}}})
            << 1;
        QJsonArray manySets;
        // Odd entries are objects with an infinite angle, even ones bare numbers, so the reader
        // meets both a bad field and a bad element.
        for (int i = 0; i < 100000; ++i)
            manySets.append(i % 2 ? QJsonValue(QJsonObject{{"angle", kInf}}) : QJsonValue(i));
        QTest::newRow("100000 fill sets")
            << hatchRecord(QJsonArray{QJsonObject{{"bounds", QJsonArray{sq}}, {"setParams", manySets}}}) << 1;
    }

    void hostileHatchRecords()
    {
        QFETCH(QJsonObject, record);
        QFETCH(int, bounds);
        if (bounds < 0)
            QTest::ignoreMessage(QtWarningMsg, "job file: a hatch record whose data is not one object skipped");
        // A hatch without boundaries reports this message at info level. A plain string has to
        // match exactly, so text and level must stay as the entity issues them.
        if (bounds == 0)
            QTest::ignoreMessage(QtInfoMsg, "不支持的输入");
        const KEntityHandle back = entityFromJson(stored(record));
        if (bounds < 0) {
            QVERIFY(!back);
            return;
        }
        KEntityHatch *h = asHatch(back);
        QVERIFY(h);
        QCOMPARE(h->bounds().size(), bounds);
        QCOMPARE(h->hatchParams().size(), kHatchParamCount);
        for (const KHatchParam &p : h->hatchParams())
            QVERIFY(std::isfinite(p.distance) && std::isfinite(p.angle));
        // None of the accepted records holds the two flags, so this checks that missing ones read
        // as on.
        QVERIFY(h->enableContour && h->contourFirst);
    }

    // Hatches and groups nested in each other are followed only so deep.
    void nestedBoundsAreBounded()
    {
        QJsonObject record = entityToJson(square(0, 0, 10));
        // Even steps wrap the record in a hatch and odd ones in a group. Step 399 is the last,
        // which makes the outermost entity the GROUP expected below. Alternating shows that the
        // limit also holds when the kinds are mixed.
        for (int i = 0; i < 400; ++i) {
            if (i % 2)
                record = QJsonObject{{"t", 7}, {"d", QJsonArray{record}}};
            else
                record = hatchRecord(QJsonArray{QJsonObject{{"bounds", QJsonArray{record}}}});
        }
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("nested deeper than"));
        const KEntityHandle back = entityFromJson(record);
        QVERIFY(back);
        QCOMPARE(back->type(), GROUP);
        // the writer handles what was read
        QVERIFY(!entityToJson(back).isEmpty());
    }

    // Random records of the three kinds with hostile values: every one gives
    // an entity or nothing, and what it gives writes and reads again.
    void randomRecords()
    {
        // The fixed seed gives the same sequence on each run, so a failing round can be repeated.
        // Adding or moving a draw changes all the records after it.
        QRandomGenerator rng(15);
        const QList<QJsonValue> hostile{QJsonValue(kNaN), QJsonValue(kInf), QJsonValue(-kInf), QJsonValue(1e300),
                                        QJsonValue(-1e300), QJsonValue(0), QJsonValue(-1), QJsonValue(""),
                                        QJsonValue(QJsonValue::Null), QJsonValue(QJsonArray{}), QJsonValue(true),
                                        QJsonValue(QJsonObject{}), QJsonValue(3.5), QJsonValue(2147483648.0)};
        const auto pick = [&]() { return hostile.at(rng.bounded(hostile.size())); };
        const QStringList textKeys{"text", "fontName", "alignment", "x", "y", "charHeight", "charWidthScale", "charSpace"};
        for (int round = 0; round < 300; ++round) {
            QJsonObject record;
            const int kind = rng.bounded(3);
            if (kind == 0) {
                QJsonObject t = goodTextObject();
                // Three draws from eight keys may hit the same key twice. The later value then
                // replaces the earlier one, so a record has one to three changed fields.
                for (int k = 0; k < 3; ++k)
                    t.insert(textKeys.at(rng.bounded(textKeys.size())), pick());
                QJsonObject fill{{"hatchEnableContour", pick()}, {"hatchSetParams", QJsonArray{pick(), pick()}}};
                record = textRecord(t, fill);
            } else if (kind == 1) {
                QJsonObject h{{"bounds", QJsonArray{pick(), entityToJson(square(0, 0, 1)), pick()}},
                              {"enableContour", pick()},
                              {"setParams", QJsonArray{QJsonObject{{"angle", pick()}, {"penNo", pick()}}, pick()}}};
                // About one hatch record in four gets a second element and so breaks the rule of a
                // single object; the others go on to have their fields read.
                record = hatchRecord(rng.bounded(4) == 0 ? QJsonArray{h, pick()} : QJsonArray{h});
            } else {
                record = QJsonObject{{"t", 10}, {"d", QJsonArray{pick(), pick()}}};
            }
            // About a quarter of the records also get a hostile state word, such as 1e300, an
            // array or 2147483648, which is one more than a signed 32-bit value can hold.
            if (rng.bounded(4) == 0)
                record.insert("s", pick());
            const KEntityHandle back = entityFromJson(stored(record));
            // No entity is a valid outcome for a random record; what matters is that the read
            // returns.
            if (!back)
                continue;
            // Barcode records, type 10, must read as nothing, so only the other two kinds may
            // arrive here.
            QVERIFY(back->type() == TEXT || back->type() == HATCH);
            const QJsonObject again = entityToJson(back);
            // Compared with the first rewritten record, not with the random one. After one read
            // all values must be stable, so a second trip may change nothing but the cache bits.
            QCOMPARE(comparable(entityToJson(entityFromJson(stored(again)))), comparable(again));
        }
    }

    // Through the document's job file: order, layers, craft and fill sets of
    // texts and hatches come back; a barcode comes back as its outlines.
    void wholeDrawing()
    {
        QTemporaryDir dir;
        // The document comes from KDocument and is not the test's own, so it is emptied before use
        // and again at the end.
        KDocument *doc = KDocument::document(0);
        doc->clear(false);
        const QSharedPointer<KEntityText> text =
            QSharedPointer<KEntityText>::create("Varnex", pinnedSans(), 3, 10, 10, 10, 1, 1);
        // Slot 2 gets an enabled set with pen 15 and distance 1.5, which the last checks look for
        // after the trip through the file.
        text->setHatchParam(2, param(5));
        text->hatchContourFirst = false;
        QPainterPath bars;
        bars.addRect(0, 50, 2, 10);
        bars.addRect(4, 50, 1, 10);
        const KEntityHandle made[] = {
            makeEntity<KEntityLine>(0, 0, 50, 0), text,
            makeEntity<KEntityHatch>(KEntityList{square(100, 0, 30), square(110, 10, 5)}),
            makeEntity<KEntityBarcode>(bars)};
        int order = 4;
        for (const KEntityHandle &e : made) {
            // The order counts down and the decremented value feeds layer and craft. The line gets
            // order 4, layer 13 and lead length 3.5; the barcode, last, gets order 1, layer 10 and
            // 0.5.
            e->order = order--;
            e->setLayer(10 + order, true);
            giveCraft(e, order + 0.5);
            doc->addEntity(e, false);
        }
        QTest::ignoreMessage(QtWarningMsg, "job file: a barcode is stored as a group of its 2 outlines");
        QVERIFY(doc->writeJobFile(dir.filePath("drawing.vxc")));
        // Emptied so that what is checked comes from the file. The handles in made keep the source
        // entities alive for the comparison.
        doc->clear(false);
        QVERIFY(doc->readJobFile(dir.filePath("drawing.vxc"), true, false));
        QCOMPARE(doc->entityCount(), 4);
        const KEntityList back = doc->orderedEntities();
        // cut order: barcode (1), hatch (2), text (3), line (4)
        const KEntityType kinds[] = {GROUP, HATCH, TEXT, LINE};
        for (int i = 0; i < 4; ++i) {
            const KEntityHandle &e = back.at(i);
            // The entities were made with falling order but come back with rising order, so the
            // indexes run against each other: position 0, the group, belongs to made[3], the
            // barcode.
            const KEntityHandle &source = made[3 - i];
            QCOMPARE(e->type(), kinds[i]);
            QCOMPARE(e->order, i + 1);
            QCOMPARE(e->layer(), source->layer());
            QCOMPARE(craftLeadIn(e->craft).ll, craftLeadIn(source->craft).ll);
            // Comparing the flattened geometry lets the barcode match the group that replaced it,
            // although the types differ.
            QCOMPARE(cutGeometry(e), cutGeometry(source));
        }
        QCOMPARE(asText(back.at(2))->hatchParams(), text->hatchParams());
        QVERIFY(!asText(back.at(2))->hatchContourFirst);
        doc->clear(false);
    }
};

QTEST_MAIN(TestJobText)
#include "test_jobtext.moc"
