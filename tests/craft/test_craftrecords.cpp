// Craft records: JSON form, reading rules, defaults and variant registration.

#include "craft/kcraftrecords.h"

#include <QJsonDocument>
#include <QMetaType>
#include <QVariant>
#include <QtTest>

#include <functional>

namespace {

// Turns the text of a data row into an object. It returns a value, so it can't use QVERIFY, which
// leaves the enclosing function with a bare return; a bad literal ends the whole run through
// qFatal instead.
QJsonObject parse(const char *json)
{
    // Without this check, malformed expected text would become an empty object and the row would
    // compare against nothing useful.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json), &error);
    // fromJson also accepts a top-level array, for which object() would quietly return an empty
    // object, hence the second condition.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        qFatal("bad test json: %s", json);
    return doc.object();
}

// Reads obj as the named record and writes it back: the written object shows
// every field as the reading rules left it.
QJsonObject readAndWrite(const QString &kind, const QJsonObject &obj)
{
    // The kind strings match the first column of the data tables. "edge", "joint" and "position"
    // are reachable only here, since roundTrip() has no branch for them.
    if (kind == "lead")
        return LeadCraftInfo::fromJson(obj).toJson();
    if (kind == "sp")
        return StartPointCraftInfo::fromJson(obj).toJson();
    if (kind == "cs")
        return CompensateCraftInfo::fromJson(obj).toJson();
    if (kind == "mj")
        return MicroJointCraftInfo::fromJson(obj).toJson();
    if (kind == "oc")
        return OverCutCraftInfo::fromJson(obj).toJson();
    if (kind == "rc")
        return RingCutCraftInfo::fromJson(obj).toJson();
    if (kind == "breakup")
        return BreakUpInfo::fromJson(obj).toJson();
    if (kind == "co")
        return coolPointCraftInfo::fromJson(obj).toJson();
    if (kind == "invLead")
        return InvaildLeadCraftInfo::fromJson(obj).toJson();
    if (kind == "edges")
        return CraftEdges::fromJson(obj).toJson();
    if (kind == "edge")
        return EdgeCraftInfo::fromJson(obj).toJson();
    if (kind == "joint")
        return EdgeMicroJoint::fromJson(obj).toJson();
    if (kind == "position")
        return EdgePosition::fromJson(obj).toJson();
    // A misspelt kind in a data row stops the run here rather than being compared as an empty
    // object.
    qFatal("unknown record kind");
    return {};
}

// Every field is set to something other than zero, so a field lost on the way out or back shows up
// as a difference from the original.
LeadCraftInfo sampleLead()
{
    LeadCraftInfo l;
    l.t = 3;
    l.ot = 2;
    l.n = 1;
    l.i = 1;
    l.a = 0.25;
    l.oa = 0.75;
    l.ll = 5.5;
    l.al = 2.25;
    return l;
}

// Builds two entries that differ in shape: one with joints and three cooling points, one with a
// single cooling point and no joints.
CraftEdges sampleEdges()
{
    EdgeMicroJoint joint;
    joint.ld = sampleLead();
    joint.l = 1.5;
    joint.a = true;
    EdgeCraftInfo first;
    first.idx = 4;
    first.mjs.insert(0.25, joint);
    // A default joint next to a filled one checks that two positions in one entry keep their own
    // data.
    first.mjs.insert(0.75, EdgeMicroJoint());
    first.cpts = {0.0, 0.5, 1.0};
    EdgeCraftInfo second;
    second.cpts = {0.125};
    // The map key and the entry's own idx are separate values. The second entry is stored under -1
    // while its idx stays 0, so a reader that copied one into the other would fail the round trip.
    CraftEdges edges;
    edges.edges.insert(4, first);
    edges.edges.insert(-1, second);
    return edges;
}

} // namespace

// Qt Test runs the private slots as tests. A slot named like another with _data added fills that
// test's table, and the test body then runs once per row, so the two names must stay in step.
class TestCraftRecords : public QObject
{
    Q_OBJECT
private slots:
    void readingRules_data();
    void readingRules();
    void roundTrip_data();
    void roundTrip();
    void defaults();
    void leadFlagFields_data();
    void leadFlagFields();
    void registeredNames_data();
    void registeredNames();
    void variantsCompareByValue();
};

// Input and expected are both JSON text. They are compared as parsed objects, so the order of
// members in a literal doesn't matter, but the order of array elements does.
void TestCraftRecords::readingRules_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");

    // What a lead writes when no field could be read. The two flags differ in form: n is written
    // as a boolean and i as a number.
    const char *leadZero = R"({"t":0,"ot":0,"a":0,"oa":0,"ll":0,"al":0,"n":false,"i":0})";
    QTest::newRow("lead: all fields") << "lead"
        << QByteArray(R"({"t":3,"ot":2,"a":0.5,"oa":0.7,"ll":5,"al":2,"n":true,"i":1})")
        << QByteArray(R"({"t":3,"ot":2,"a":0.5,"oa":0.7,"ll":5,"al":2,"n":true,"i":1})");
    QTest::newRow("lead: empty object gives zeros") << "lead" << QByteArray("{}") << QByteArray(leadZero);
    // 7 is binary 111, whose two low bits give 3; 4 is binary 100, whose two low bits give 0.
    QTest::newRow("lead: t 7 keeps two low bits, ot 4 gives 0") << "lead"
        << QByteArray(R"({"t":7,"ot":4})")
        << QByteArray(R"({"t":3,"ot":0,"a":0,"oa":0,"ll":0,"al":0,"n":false,"i":0})");
    // 5 is binary 101 and gives 1; -1 has all bits set and gives 3.
    QTest::newRow("lead: t 5 reads 1, t -1 reads 3") << "lead"
        << QByteArray(R"({"t":5,"ot":-1})")
        << QByteArray(R"({"t":1,"ot":3,"a":0,"oa":0,"ll":0,"al":0,"n":false,"i":0})");
    QTest::newRow("lead: fractional, text and huge types read 0") << "lead"
        << QByteArray(R"({"t":2.5,"ot":"3"})") << QByteArray(leadZero);
    // The two low bits of 30000000003 would give 3. The expected 0 shows that the range is checked
    // before the bits are taken.
    QTest::newRow("lead: type beyond 32 bits reads 0") << "lead"
        << QByteArray(R"({"t":30000000003})") << QByteArray(leadZero);
    // A flag may come as a number or a boolean, and any nonzero number sets it: taking the low bit
    // of 2 would have given false. Text isn't converted to a number, so "1.5" reads 0.
    QTest::newRow("lead: numbers as flags, text as number") << "lead"
        << QByteArray(R"({"n":2,"i":true,"a":"1.5","ll":null})")
        << QByteArray(R"({"t":0,"ot":0,"a":0,"oa":0,"ll":0,"al":0,"n":true,"i":1})");
    QTest::newRow("lead: zero and text flags are clear") << "lead"
        << QByteArray(R"({"n":0,"i":"yes"})") << QByteArray(leadZero);

    // A missing va reads 0 although a newly built record holds -1; defaults() checks the other
    // half of this difference.
    QTest::newRow("sp: empty reads va 0, not the default -1") << "sp" << QByteArray("{}")
        << QByteArray(R"({"idx":0,"p":0,"v":0,"va":0})");
    // Here a fraction is cut off, 3.9 to 3, whereas the lead's t turns 2.5 into 0. The two reading
    // rules must not be merged.
    QTest::newRow("sp: idx truncated toward zero") << "sp"
        << QByteArray(R"({"idx":3.9,"p":0.5,"v":true,"va":1.25})")
        << QByteArray(R"({"idx":3,"p":0.5,"v":1,"va":1.25})");
    // Rounding down would give -3. Any nonzero v is reduced to 1.
    QTest::newRow("sp: negative idx truncated toward zero, v from a number") << "sp"
        << QByteArray(R"({"idx":-2.7,"v":7})") << QByteArray(R"({"idx":-2,"p":0,"v":1,"va":0})");
    // 1e12 doesn't fit in 32 bits; the result is 0 and not the nearest limit.
    QTest::newRow("sp: idx out of range reads 0") << "sp" << QByteArray(R"({"idx":1e12})")
        << QByteArray(R"({"idx":0,"p":0,"v":0,"va":0})");

    QTest::newRow("cs: text distance reads 0") << "cs" << QByteArray(R"({"l":"5","r":false})")
        << QByteArray(R"({"l":0,"r":false})");
    QTest::newRow("cs: number flag") << "cs" << QByteArray(R"({"l":-0.2,"r":1})")
        << QByteArray(R"({"l":-0.2,"r":true})");
    QTest::newRow("mj") << "mj" << QByteArray(R"({"aa":30,"al":2})") << QByteArray(R"({"aa":30,"al":2})");
    QTest::newRow("oc: multi-turn") << "oc" << QByteArray(R"({"b":true,"l":3})") << QByteArray(R"({"l":3,"b":true})");
    QTest::newRow("oc: gap") << "oc" << QByteArray(R"({"l":-1.5})") << QByteArray(R"({"l":-1.5,"b":false})");
    QTest::newRow("rc") << "rc" << QByteArray(R"({"n":true,"l":10,"a":120})")
        << QByteArray(R"({"n":true,"l":10,"a":120})");

    // The missing fields don't fall back to the constructor's 1, 1 and 10.
    QTest::newRow("breakup: only isP reads the other fields as 0") << "breakup" << QByteArray(R"({"isP":true})")
        << QByteArray(R"({"isP":true,"xc":0,"yc":0,"sp":0})");
    // 3.5 isn't cut to 3 but rejected, while 2.0 counts as whole. sp is not a count and keeps its
    // fraction.
    QTest::newRow("breakup: counts must be whole numbers") << "breakup"
        << QByteArray(R"({"xc":3.5,"yc":2.0,"sp":12.5})") << QByteArray(R"({"isP":false,"xc":0,"yc":2,"sp":12.5})");
    QTest::newRow("breakup: text count reads 0") << "breakup" << QByteArray(R"({"xc":"2","yc":4})")
        << QByteArray(R"({"isP":false,"xc":0,"yc":4,"sp":0})");

    QTest::newRow("co: set") << "co" << QByteArray(R"({"autoLiCo":true})") << QByteArray(R"({"autoLiCo":true})");
    QTest::newRow("co: missing") << "co" << QByteArray("{}") << QByteArray(R"({"autoLiCo":false})");

    QTest::newRow("invLead: kept in array order") << "invLead" << QByteArray(R"({"invLead":[-1,3,-2]})")
        << QByteArray(R"({"invLead":[-1,3,-2]})");
    // A bad element becomes 0 and keeps its place, so the list stays three long. Note that 0 is
    // itself a valid lead index.
    QTest::newRow("invLead: non-integers read 0") << "invLead" << QByteArray(R"({"invLead":[1.5,"x",2]})")
        << QByteArray(R"({"invLead":[0,0,2]})");
    QTest::newRow("invLead: not an array gives an empty list") << "invLead" << QByteArray(R"({"invLead":5})")
        << QByteArray(R"({"invLead":[]})");

    // The position 0.1 survives and 0.9 is dropped. Joints at the same position follow the
    // opposite rule, as the edge row below shows.
    QTest::newRow("edges: first element of an index wins") << "edges"
        << QByteArray(R"({"arr":[{"idx":2,"d":{"idx":2,"cpts":[{"pos":0.1}]}},)"
                      R"({"idx":2,"d":{"idx":2,"cpts":[{"pos":0.9}]}}]})")
        << QByteArray(R"({"arr":[{"idx":2,"d":{"idx":2,"mjs":[],"cpts":[{"pos":0.1}]}}]})");
    // The inner idx is missing and reads 0; it isn't filled in from the outer 5 or -3.
    QTest::newRow("edges: entries come out ascending") << "edges"
        << QByteArray(R"({"arr":[{"idx":5,"d":{}},{"idx":-3,"d":{}}]})")
        << QByteArray(R"({"arr":[{"idx":-3,"d":{"idx":0,"mjs":[],"cpts":[]}},)"
                      R"({"idx":5,"d":{"idx":0,"mjs":[],"cpts":[]}}]})");
    // The outer idx of an array element must be whole, so 2.5 gives 0. The idx inside an entry is
    // truncated instead: the edge row below turns 2.7 into 2.
    QTest::newRow("edges: fractional array index reads 0") << "edges"
        << QByteArray(R"({"arr":[{"idx":2.5,"d":{}}]})")
        << QByteArray(R"({"arr":[{"idx":0,"d":{"idx":0,"mjs":[],"cpts":[]}}]})");
    QTest::newRow("edges: d as a number reads an empty entry") << "edges"
        << QByteArray(R"({"arr":[{"idx":1,"d":7}]})")
        << QByteArray(R"({"arr":[{"idx":1,"d":{"idx":0,"mjs":[],"cpts":[]}}]})");
    // An object in place of the array is treated like no array at all.
    QTest::newRow("edges: arr missing") << "edges" << QByteArray(R"({"arr":{}})") << QByteArray(R"({"arr":[]})");
    // Of the two joints at 0.5 the second, with l 2, is kept. The cooling points form a sorted
    // set, so 0.5 appears once and comes after 0.25.
    QTest::newRow("edge: last joint at a position wins, equal points stored once") << "edge"
        << QByteArray(R"({"idx":2.7,"mjs":[{"pos":0.5,"d":{"l":1}},{"pos":0.5,"d":{"l":2}}],)"
                      R"("cpts":[{"pos":0.5},{"pos":0.5},{"pos":0.25}]})")
        << QByteArray(R"({"idx":2,"mjs":[{"pos":0.5,"d":{"ld":{"t":0,"ot":0,"a":0,"oa":0,"ll":0,"al":0,)"
                      R"("n":false,"i":0},"l":2,"a":false}}],"cpts":[{"pos":0.25},{"pos":0.5}]})");
    QTest::newRow("joint: ld not an object reads zeros") << "joint" << QByteArray(R"({"ld":3,"l":2,"a":1})")
        << QByteArray(R"({"ld":{"t":0,"ot":0,"a":0,"oa":0,"ll":0,"al":0,"n":false,"i":0},"l":2,"a":true})");
    QTest::newRow("position: idx truncated") << "position" << QByteArray(R"({"idx":3.9,"p":0.5})")
        << QByteArray(R"({"idx":3,"p":0.5})");
}

void TestCraftRecords::readingRules()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    // Input passes through fromJson and toJson, so a row fails if either direction breaks a rule.
    QCOMPARE(readAndWrite(kind, parse(input.constData())), parse(expected.constData()));
}

// The records travel in a QVariant column because the rows hold different types. The kind text
// tells roundTrip() which type to take out again, so both columns of a row must agree.
void TestCraftRecords::roundTrip_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVariant>("record");

    StartPointCraftInfo sp;
    sp.v = 1;
    sp.idx = -7;
    sp.p = 0.375;
    sp.va = 2.5;
    CompensateCraftInfo cs;
    cs.l = -0.15;
    cs.r = true;
    MicroJointCraftInfo mj;
    mj.aa = 45;
    mj.al = 3.25;
    OverCutCraftInfo oc;
    oc.b = true;
    oc.l = 4;
    RingCutCraftInfo rc;
    rc.n = true;
    rc.l = 12.5;
    rc.a = 100;
    // These values differ both from the constructor's defaults and from the zeros of an empty
    // read, so neither can stand in for a lost field.
    BreakUpInfo bu;
    bu.isP = true;
    bu.xc = 3;
    bu.yc = 5;
    bu.sp = 7.5;
    InvaildLeadCraftInfo inv;
    // The indices are unsorted and partly negative; the list must come back in this order.
    inv.invLead = {-1, 0, 4, -2};

    QTest::newRow("lead") << "lead" << QVariant::fromValue(sampleLead());
    QTest::newRow("sp") << "sp" << QVariant::fromValue(sp);
    QTest::newRow("cs") << "cs" << QVariant::fromValue(cs);
    QTest::newRow("mj") << "mj" << QVariant::fromValue(mj);
    QTest::newRow("oc") << "oc" << QVariant::fromValue(oc);
    QTest::newRow("rc") << "rc" << QVariant::fromValue(rc);
    QTest::newRow("breakup") << "breakup" << QVariant::fromValue(bu);
    QTest::newRow("co") << "co" << QVariant::fromValue(coolPointCraftInfo(true));
    QTest::newRow("invLead") << "invLead" << QVariant::fromValue(inv);
    QTest::newRow("edges") << "edges" << QVariant::fromValue(sampleEdges());
}

void TestCraftRecords::roundTrip()
{
    QFETCH(QString, kind);
    QFETCH(QVariant, record);
    // Through the text form as well, as a job file would carry it.
    auto viaText = [](const QJsonObject &obj) {
        // If the text failed to parse, object() would be empty and the comparison with the
        // original would fail.
        return QJsonDocument::fromJson(QJsonDocument(obj).toJson(QJsonDocument::Compact)).object();
    };
    // value<T>() needs the type at compile time, hence one branch per kind. With a type that
    // doesn't match the variant it yields a default-built record.
    if (kind == "lead") {
        const auto r = record.value<LeadCraftInfo>();
        QCOMPARE(LeadCraftInfo::fromJson(viaText(r.toJson())), r);
        // toInt(-1) returns -1 for a boolean or a missing member, so this fails if i is ever
        // written as true instead of 1.
        QCOMPARE(r.toJson().value("i").toInt(-1), 1); // written as a number
        QVERIFY(r.toJson().value("n").isBool());
    } else if (kind == "sp") {
        const auto r = record.value<StartPointCraftInfo>();
        QCOMPARE(StartPointCraftInfo::fromJson(viaText(r.toJson())), r);
        QCOMPARE(r.toJson().value("v").toInt(-1), 1);
    } else if (kind == "cs") {
        const auto r = record.value<CompensateCraftInfo>();
        QCOMPARE(CompensateCraftInfo::fromJson(viaText(r.toJson())), r);
    } else if (kind == "mj") {
        const auto r = record.value<MicroJointCraftInfo>();
        QCOMPARE(MicroJointCraftInfo::fromJson(viaText(r.toJson())), r);
    } else if (kind == "oc") {
        const auto r = record.value<OverCutCraftInfo>();
        QCOMPARE(OverCutCraftInfo::fromJson(viaText(r.toJson())), r);
    } else if (kind == "rc") {
        const auto r = record.value<RingCutCraftInfo>();
        QCOMPARE(RingCutCraftInfo::fromJson(viaText(r.toJson())), r);
    } else if (kind == "breakup") {
        const auto r = record.value<BreakUpInfo>();
        QCOMPARE(BreakUpInfo::fromJson(viaText(r.toJson())), r);
    } else if (kind == "co") {
        const auto r = record.value<coolPointCraftInfo>();
        QCOMPARE(coolPointCraftInfo::fromJson(viaText(r.toJson())), r);
    } else if (kind == "invLead") {
        const auto r = record.value<InvaildLeadCraftInfo>();
        QCOMPARE(InvaildLeadCraftInfo::fromJson(viaText(r.toJson())), r);
    } else if (kind == "edges") {
        const auto r = record.value<CraftEdges>();
        QCOMPARE(CraftEdges::fromJson(viaText(r.toJson())), r);
    } else {
        QFAIL("unknown kind");
    }
}

// Checks newly built records, which need not equal records read from an empty object.
void TestCraftRecords::defaults()
{
    const LeadCraftInfo lead;
    QCOMPARE(int(lead.t), 0);
    QCOMPARE(int(lead.ot), 0);
    QCOMPARE(int(lead.n), 0);
    QCOMPARE(int(lead.i), 0);
    QCOMPARE(lead.a, 0.0);
    QCOMPARE(lead.al, 0.0);

    const StartPointCraftInfo sp;
    QCOMPARE(int(sp.v), 0);
    QCOMPARE(sp.idx, 0);
    QCOMPARE(sp.p, 0.0);
    // -1 differs from every va a missing field can produce, as reading gives 0 there.
    QCOMPARE(sp.va, -1.0);

    const BreakUpInfo bu;
    QCOMPARE(bu.isP, false);
    QCOMPARE(bu.xc, 1.0);
    QCOMPARE(bu.yc, 1.0);
    QCOMPARE(bu.sp, 10.0);

    // For these three records building and reading from an empty object must agree.
    QCOMPARE(CompensateCraftInfo(), CompensateCraftInfo::fromJson(QJsonObject()));
    QCOMPARE(OverCutCraftInfo(), OverCutCraftInfo::fromJson(QJsonObject()));
    QCOMPARE(RingCutCraftInfo(), RingCutCraftInfo::fromJson(QJsonObject()));
    QVERIFY(InvaildLeadCraftInfo().invLead.isEmpty());
    QVERIFY(CraftEdges().edges.isEmpty());
    const EdgeCraftInfo edge;
    QCOMPARE(edge.idx, 0);
    QVERIFY(edge.mjs.isEmpty() && edge.cpts.empty());
    // Reading never produces the defaults that differ from zero.
    QVERIFY(StartPointCraftInfo::fromJson(QJsonObject()) != sp);
    // An empty object gives counts of 0 and sp 0, against 1, 1 and 10 in bu.
    QVERIFY(BreakUpInfo::fromJson(QJsonObject()) != bu);
}

// t and ot go up to 3, the largest value two bits hold; n and i up to 1. The two mixed rows
// exchange the values of t and ot, so confusing the fields would show.
void TestCraftRecords::leadFlagFields_data()
{
    QTest::addColumn<int>("t");
    QTest::addColumn<int>("ot");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("i");
    QTest::newRow("all clear") << 0 << 0 << 0 << 0;
    QTest::newRow("all set") << 3 << 3 << 1 << 1;
    QTest::newRow("mixed") << 2 << 1 << 0 << 1;
    QTest::newRow("mixed 2") << 1 << 2 << 1 << 0;
}

void TestCraftRecords::leadFlagFields()
{
    QFETCH(int, t);
    QFETCH(int, ot);
    QFETCH(int, n);
    QFETCH(int, i);
    LeadCraftInfo lead;
    // All four fields are written before any is read back, so a write that spilled into a
    // neighbour is caught.
    lead.t = quint8(t);
    lead.ot = quint8(ot);
    lead.n = quint8(n);
    lead.i = quint8(i);
    // The four flag fields are independent of each other.
    QCOMPARE(int(lead.t), t);
    QCOMPARE(int(lead.ot), ot);
    QCOMPARE(int(lead.n), n);
    QCOMPARE(int(lead.i), i);
    const QJsonObject obj = lead.toJson();
    QCOMPARE(obj.value("t").toInt(), t);
    QCOMPARE(obj.value("ot").toInt(), ot);
    QCOMPARE(obj.value("n").toBool(), n != 0);
    QCOMPARE(obj.value("i").toInt(), i);
}

// The id comes from the C++ type and the name from a literal, so a renamed or wrongly registered
// type breaks its row.
void TestCraftRecords::registeredNames_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("id");
    QTest::newRow("BreakUpInfo") << QByteArray("BreakUpInfo") << qMetaTypeId<BreakUpInfo>();
    QTest::newRow("CompensateCraftInfo") << QByteArray("CompensateCraftInfo") << qMetaTypeId<CompensateCraftInfo>();
    QTest::newRow("CraftEdges") << QByteArray("CraftEdges") << qMetaTypeId<CraftEdges>();
    QTest::newRow("InvaildLeadCraftInfo") << QByteArray("InvaildLeadCraftInfo") << qMetaTypeId<InvaildLeadCraftInfo>();
    QTest::newRow("LeadCraftInfo") << QByteArray("LeadCraftInfo") << qMetaTypeId<LeadCraftInfo>();
    QTest::newRow("MicroJointCraftInfo") << QByteArray("MicroJointCraftInfo") << qMetaTypeId<MicroJointCraftInfo>();
    QTest::newRow("OverCutCraftInfo") << QByteArray("OverCutCraftInfo") << qMetaTypeId<OverCutCraftInfo>();
    QTest::newRow("RingCutCraftInfo") << QByteArray("RingCutCraftInfo") << qMetaTypeId<RingCutCraftInfo>();
    QTest::newRow("StartPointCraftInfo") << QByteArray("StartPointCraftInfo") << qMetaTypeId<StartPointCraftInfo>();
    QTest::newRow("coolPointCraftInfo") << QByteArray("coolPointCraftInfo") << qMetaTypeId<coolPointCraftInfo>();
}

void TestCraftRecords::registeredNames()
{
    QFETCH(QByteArray, name);
    QFETCH(int, id);
    // Calling it twice checks that repeated registration neither fails nor changes the ids.
    registerCraftRecordTypes();
    registerCraftRecordTypes();
    // The lookup is tested both ways: name to id here, id to name below.
    QCOMPARE(QMetaType::type(name.constData()), id);
    QCOMPARE(QByteArray(QMetaType::typeName(id)), name);
}

// The two variants are built from separate objects. A comparison by address would call them
// different, so equality here means the contents were compared.
void TestCraftRecords::variantsCompareByValue()
{
    registerCraftRecordTypes();
    const QVariant a = QVariant::fromValue(sampleEdges());
    const QVariant b = QVariant::fromValue(sampleEdges());
    QVERIFY(a == b);
    CraftEdges changed = sampleEdges();
    // One extra cooling point deep inside the nested maps must be enough to make the variants
    // unequal.
    changed.edges[4].cpts.insert(0.9);
    QVERIFY(a != QVariant::fromValue(changed));
    LeadCraftInfo other = sampleLead();
    // sampleLead() has i set to 1, so the two leads differ in this single flag.
    other.i = 0;
    QVERIFY(QVariant::fromValue(sampleLead()) != QVariant::fromValue(other));
}

// The guiless main creates a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(TestCraftRecords)
#include "test_craftrecords.moc"
