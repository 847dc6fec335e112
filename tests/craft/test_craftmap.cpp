// Craft map: typed reads and writes, edge craft, craft items and the JSON form
// of the whole map.

#include "craft/kcraftmap.h"
#include "log/kstatictables.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

namespace {

// A malformed literal, or one whose top level is not an object, ends the run through qFatal.
// Otherwise it would turn into an empty object and the comparison that uses it would mislead.
QJsonObject parse(const QByteArray &json)
{
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (!doc.isObject())
        qFatal("bad test json: %s", json.constData());
    return doc.object();
}

// Everything except the width is fixed, so a test that stores several joints can tell them apart
// by l alone.
EdgeMicroJoint joint(double width)
{
    EdgeMicroJoint j;
    j.l = width;
    j.ld.t = 1;
    j.ld.ll = 2.0;
    return j;
}

// A map holding every stored key with non-default records, plus "co" and the
// "pclead" marker, which the job file does not carry.
KCraftMap fullMap()
{
    KCraftMap map;
    StartPointCraftInfo sp;
    sp.v = 1;
    sp.idx = 2;
    sp.p = 0.5;
    sp.va = 1.5;
    setCraftStartPoint(map, sp);
    LeadCraftInfo li;
    li.t = 3;
    li.ot = 3;
    li.a = 0.5;
    li.oa = 0.5;
    li.ll = 4;
    li.al = 2;
    setCraftLeadIn(map, li);
    LeadCraftInfo lo;
    lo.t = 2;
    lo.n = 1;
    lo.a = 1.0;
    lo.al = 3;
    setCraftLeadOut(map, lo);
    CompensateCraftInfo cs;
    cs.l = 0.1;
    cs.r = true;
    setCraftCompensate(map, cs);
    RingCutCraftInfo rc;
    rc.n = true;
    rc.l = 10;
    rc.a = 120;
    setCraftRingCut(map, rc);
    OverCutCraftInfo oc;
    oc.l = -1.25;
    setCraftOverCut(map, oc);
    // Edge 1 gets only a joint and edge 3 only cooling points, so edgeInfo holds two edges with
    // different content.
    addCraftMicroJoint(map, 1, 0.25, joint(1.5));
    addCraftCoolPoint(map, 3, 0.0);
    addCraftCoolPoint(map, 3, 1.0);
    MicroJointCraftInfo mj;
    mj.aa = 30;
    mj.al = 2;
    setCraftMicroJoint(map, mj);
    InvaildLeadCraftInfo inv;
    // The list is deliberately out of numeric order: the round trip compares lists element by
    // element, so sorted or regrouped values would show up.
    inv.invLead = {-1, 3, -2};
    setCraftInvalidLead(map, inv);
    BreakUpInfo bu;
    bu.isP = true;
    bu.xc = 4;
    bu.yc = 2;
    bu.sp = 5;
    setCraftBreakUp(map, bu);
    setCraftCoolPoint(map, true);
    // An invalid QVariant is still an entry. value() gives the same result as for an absent key,
    // so tests have to look at contains() or keys() to see this marker.
    map.insert("pclead", QVariant());
    return map;
}

} // namespace

// Every test builds its own map, so the slots depend on no shared state and no order. Qt Test
// calls a slot ending in _data first and then runs the slot of the same base name once per row.
class TestCraftMap : public QObject
{
    Q_OBJECT
private slots:
    void typedReadDefaults_data();
    void typedReadDefaults();
    void typedWritesReplace();
    void coolPointFlagForms();
    void addCoolPoint();
    void addMicroJointKeepsLastAtPosition();
    void positionThatIsNoNumberIsRefused();
    void addInvalidLead();
    void clearCoolPoints_data();
    void clearCoolPoints();
    void clearMicroJoints_data();
    void clearMicroJoints();
    void craftItems();
    void toJsonForm();
    void fromJsonReadsRecords_data();
    void fromJsonReadsRecords();
    void fromJsonIgnoresOtherKeys_data();
    void fromJsonIgnoresOtherKeys();
    void wholeMapRoundTrip();
};

// Runs each of the ten record keys through up to three cases: absent, holding a string, and
// holding a record of another type. All must read as the same defaults, which are written out here
// as JSON.
void TestCraftMap::typedReadDefaults_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored"); // invalid variant: key absent
    QTest::addColumn<QByteArray>("expected");

    const QVariant absent;
    const QVariant text = QVariant(QStringLiteral("not a record"));
    const QVariant wrongRecord = QVariant::fromValue(CompensateCraftInfo());
    struct Row { const char *key; const char *expected; };
    const Row rows[] = {
        {"sp", R"({"idx":0,"p":0,"v":0,"va":-1})"},
        {"li", R"({"t":0,"ot":0,"a":0,"oa":0,"ll":0,"al":0,"n":false,"i":0})"},
        {"lo", R"({"t":0,"ot":0,"a":0,"oa":0,"ll":0,"al":0,"n":false,"i":0})"},
        {"cs", R"({"l":0,"r":false})"},
        {"rc", R"({"n":false,"l":0,"a":0})"},
        {"oc", R"({"l":0,"b":false})"},
        {"edgeInfo", R"({"arr":[]})"},
        {"mj", R"({"aa":0,"al":0})"},
        {"invLead", R"({"invLead":[]})"},
        {"breakup", R"({"isP":false,"xc":1,"yc":1,"sp":10})"},
    };
    for (const Row &r : rows) {
        // A const char* streamed into a row becomes a QString, which suits the "key" column. The
        // "expected" column is a QByteArray, so that value has to be wrapped explicitly.
        QTest::addRow("%s absent", r.key) << r.key << absent << QByteArray(r.expected);
        QTest::addRow("%s holds text", r.key) << r.key << text << QByteArray(r.expected);
        // The wrong record is a CompensateCraftInfo, which is the right type under "cs". That row
        // would be an ordinary successful read and would show nothing about mismatched types.
        if (QString(r.key) != "cs")
            QTest::addRow("%s holds another record", r.key) << r.key << wrongRecord << QByteArray(r.expected);
    }
}

void TestCraftMap::typedReadDefaults()
{
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(QByteArray, expected);
    KCraftMap map;
    if (stored.isValid())
        map.insert(key, stored);
    // Stays empty if no branch below knows the key, and the comparison then fails because each
    // expected object has fields. A key added to the rows therefore needs a branch here too.
    QJsonObject got;
    if (key == "sp") got = craftStartPoint(map).toJson();
    else if (key == "li") got = craftLeadIn(map).toJson();
    else if (key == "lo") got = craftLeadOut(map).toJson();
    else if (key == "cs") got = craftCompensate(map).toJson();
    else if (key == "rc") got = craftRingCut(map).toJson();
    else if (key == "oc") got = craftOverCut(map).toJson();
    else if (key == "edgeInfo") got = craftEdges(map).toJson();
    else if (key == "mj") got = craftMicroJoint(map).toJson();
    else if (key == "invLead") { InvaildLeadCraftInfo r; r.invLead = craftInvalidLeads(map); got = r.toJson(); }
    else if (key == "breakup") got = craftBreakUp(map).toJson();
    // QJsonObject comparison ignores the order of the keys, so the literals need not follow the
    // order in which toJson() inserts them.
    QCOMPARE(got, parse(expected));
}

void TestCraftMap::typedWritesReplace()
{
    KCraftMap map;
    CompensateCraftInfo first;
    first.l = 0.2;
    setCraftCompensate(map, first);
    CompensateCraftInfo second;
    second.l = -0.3;
    second.r = true;
    setCraftCompensate(map, second);
    QCOMPARE(map.size(), 1);
    QCOMPARE(craftCompensate(map), second);

    // The map holds a copy: changing the record afterwards changes nothing.
    second.l = 9;
    QCOMPARE(craftCompensate(map).l, -0.3);

    LeadCraftInfo in;
    in.t = 1;
    LeadCraftInfo out;
    out.t = 2;
    setCraftLeadIn(map, in);
    setCraftLeadOut(map, out);
    QCOMPARE(int(craftLeadIn(map).t), 1);
    QCOMPARE(int(craftLeadOut(map).t), 2);
    // "li" and "lo" share the type LeadCraftInfo and differ only by key. The variant must hold
    // that record type itself, not a converted form such as a QVariantMap.
    QCOMPARE(map.value("li").userType(), qMetaTypeId<LeadCraftInfo>());
}

void TestCraftMap::coolPointFlagForms()
{
    KCraftMap map;
    QCOMPARE(craftCoolPoint(map), false);
    map.insert("co", false); // as the job reader adds it
    QCOMPARE(craftCoolPoint(map), false);
    map.insert("co", true);
    QCOMPARE(craftCoolPoint(map), true);
    setCraftCoolPoint(map, false);
    QCOMPARE(craftCoolPoint(map), false);
    setCraftCoolPoint(map, coolPointCraftInfo(true));
    QCOMPARE(craftCoolPoint(map), true);
    // QVariant::toBool() would turn the string "true" into true. Expecting false pins down that
    // the flag is read by its stored type and not by conversion.
    map.insert("co", QStringLiteral("true"));
    QCOMPARE(craftCoolPoint(map), false);
}

void TestCraftMap::addCoolPoint()
{
    KCraftMap map;
    addCraftCoolPoint(map, 4, 0.25);
    QCOMPARE(map.keys(), QStringList{"edgeInfo"});
    CraftEdges edges = craftEdges(map);
    // The key list is checked before the edge is accessed, because operator[] on this non-const
    // copy would insert a missing edge.
    QCOMPARE(edges.edges.keys(), QList<qint32>{4});
    // The edge number is kept only as the key: edge 4 was added, yet idx in its record stays 0.
    QCOMPARE(edges.edges[4].idx, 0);
    QCOMPARE(edges.edges[4].cpts, (std::set<double>{0.25}));
    QVERIFY(edges.edges[4].mjs.isEmpty());

    // Adding the same position on the same edge again must leave the whole map equal to this copy.
    const KCraftMap before = map;
    addCraftCoolPoint(map, 4, 0.25);
    QCOMPARE(map, before);

    addCraftCoolPoint(map, 4, 0.75);
    addCraftCoolPoint(map, 0, 0.5);
    edges = craftEdges(map);
    // Edge 0 was added after edge 4, but the keys come back in ascending order.
    QCOMPARE(edges.edges.keys(), (QList<qint32>{0, 4}));
    QCOMPARE(edges.edges[4].cpts, (std::set<double>{0.25, 0.75}));
    // Cooling points on edges and the "co" flag are independent entries; adding a point does not
    // switch the flag on.
    QVERIFY(!map.contains("co"));
}

void TestCraftMap::addMicroJointKeepsLastAtPosition()
{
    KCraftMap map;
    addCraftMicroJoint(map, 2, 0.5, joint(1.0));
    // Same edge and same position as the joint before, so width 3.0 replaces 1.0. The joint at
    // 0.75 is a separate entry, which leaves two joints on one edge.
    addCraftMicroJoint(map, 2, 0.5, joint(3.0));
    addCraftMicroJoint(map, 2, 0.75, joint(2.0));
    const CraftEdges edges = craftEdges(map);
    QCOMPARE(edges.edges.size(), 1);
    QCOMPARE(edges.edges[2].mjs.size(), 2);
    QCOMPARE(edges.edges[2].mjs.value(0.5).l, 3.0);
    QCOMPARE(edges.edges[2].mjs.value(0.75).l, 2.0);
    QVERIFY(!map.contains("mj"));
    QVERIFY(!map.contains("invLead"));
}

void TestCraftMap::positionThatIsNoNumberIsRefused()
{
    // Ordered by position, a NaN would compare equal to every other place and
    // take the next joint's or cooling point's entry for its own.
    KCraftMap map;
    for (double bad : {qQNaN(), qInf(), -qInf()}) {
        // The expectation has to be registered before the call that logs the warning. A message
        // that never arrives fails the test, so each of the three bad values must warn in both
        // functions.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("微连位置无效")));
        addCraftMicroJoint(map, 1, bad, joint(1.0));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("冷却点位置无效")));
        addCraftCoolPoint(map, 1, bad);
    }
    // Valid positions added after the refused ones must be the only entries on edge 1, which shows
    // that nothing was stored for NaN or either infinity.
    addCraftMicroJoint(map, 1, 0.25, joint(2.0));
    addCraftCoolPoint(map, 1, 0.75);
    const CraftEdges edges = craftEdges(map);
    QCOMPARE(edges.edges[1].mjs.keys(), (QList<double>{0.25}));
    QCOMPARE(edges.edges[1].mjs.value(0.25).l, 2.0);
    // size() of a std::set is unsigned and QCOMPARE wants both sides of one type, hence the cast.
    QCOMPARE(int(edges.edges[1].cpts.size()), 1);
    QCOMPARE(*edges.edges[1].cpts.begin(), 0.75);
}

void TestCraftMap::addInvalidLead()
{
    KCraftMap map;
    // Starts from an empty map, so the first call has to create the list; the second appends to it
    // and keeps the order of adding.
    addCraftInvalidLead(map, -1);
    addCraftInvalidLead(map, 3);
    QCOMPARE(craftInvalidLeads(map), (QList<qint32>{-1, 3}));
}

void TestCraftMap::clearCoolPoints_data()
{
    QTest::addColumn<bool>("withJoint");
    QTest::addColumn<bool>("withEdgeInfo");
    QTest::addColumn<QStringList>("keysAfter");
    QTest::addColumn<QList<qint32>>("edgesAfter");
    QTest::newRow("only cooling points: edgeInfo and co go") << false << true << QStringList{"sp"} << QList<qint32>{};
    // Cooling points sit on edges 0, 1 and 2 and a joint on edge 1. Clearing leaves edges 0 and 2
    // empty, so they are dropped, while edge 1 keeps its joint and thereby keeps edgeInfo in the
    // map.
    QTest::newRow("one edge also has a joint: that edge stays") << true << true
        << QStringList{"edgeInfo", "sp"} << QList<qint32>{1};
    QTest::newRow("no edge craft at all: co goes") << false << false << QStringList{"sp"} << QList<qint32>{};
}

void TestCraftMap::clearCoolPoints()
{
    QFETCH(bool, withJoint);
    QFETCH(bool, withEdgeInfo);
    QFETCH(QStringList, keysAfter);
    QFETCH(QList<qint32>, edgesAfter);
    KCraftMap map;
    // An unrelated entry that must survive the clearing in every row.
    setCraftStartPoint(map, StartPointCraftInfo());
    setCraftCoolPoint(map, true);
    if (withEdgeInfo) {
        addCraftCoolPoint(map, 0, 0.5);
        addCraftCoolPoint(map, 1, 0.25);
        addCraftCoolPoint(map, 2, 0.0);
    }
    if (withJoint)
        addCraftMicroJoint(map, 1, 0.5, joint(1.0));
    clearCraftCoolPoints(map);
    QCOMPARE(map.keys(), keysAfter);
    const CraftEdges edges = craftEdges(map);
    QCOMPARE(edges.edges.keys(), edgesAfter);
    // Where no edge is left the loop does nothing; the key comparison above already covers that
    // case.
    for (const EdgeCraftInfo &e : edges.edges) {
        QVERIFY(e.cpts.empty());
        QCOMPARE(e.mjs.size(), 1);
    }
}

void TestCraftMap::clearMicroJoints_data()
{
    QTest::addColumn<bool>("withCoolPoint");
    QTest::addColumn<bool>("withEdgeInfo");
    QTest::addColumn<QStringList>("keysAfter");
    QTest::newRow("only joints") << false << true << QStringList{"co"};
    QTest::newRow("joints and a cooling point") << true << true << QStringList{"co", "edgeInfo"};
    QTest::newRow("no edgeInfo: only mj goes") << false << false << QStringList{"co"};
}

// The counterpart of clearCoolPoints: the joints and "mj" go, while cooling points and the "co"
// flag stay.
void TestCraftMap::clearMicroJoints()
{
    QFETCH(bool, withCoolPoint);
    QFETCH(bool, withEdgeInfo);
    QFETCH(QStringList, keysAfter);
    KCraftMap map;
    // The flag is stored as false on purpose. The entry itself must remain, whatever its value.
    setCraftCoolPoint(map, false);
    setCraftMicroJoint(map, MicroJointCraftInfo());
    if (withEdgeInfo) {
        addCraftMicroJoint(map, 0, 0.1, joint(1));
        addCraftMicroJoint(map, 5, 0.9, joint(1));
    }
    // Edge 5 then has a joint at 0.9 and a cooling point at 0.3, so it outlives the clearing
    // without its joint. Edge 0 had only a joint and disappears.
    if (withCoolPoint)
        addCraftCoolPoint(map, 5, 0.3);
    clearCraftMicroJoints(map);
    QCOMPARE(map.keys(), keysAfter);
    if (withCoolPoint) {
        const CraftEdges edges = craftEdges(map);
        QCOMPARE(edges.edges.keys(), QList<qint32>{5});
        QVERIFY(edges.edges[5].mjs.isEmpty());
        QCOMPARE(edges.edges[5].cpts, (std::set<double>{0.3}));
    }
}

void TestCraftMap::craftItems()
{
    KCraftMap map = fullMap();
    map.insert("compensateCutPath", QVariant::fromValue<qulonglong>(0x1234));
    map.insert("usrExt", QVariantMap{{"a", 1}});
    // The slot has the same name as the function under test and hides it inside the class, so the
    // call needs the leading "::".
    const KCraftMap items = ::craftItems(map);
    QStringList expected = VxStatic::craftKeys;
    // keys() of the map is in ascending order, so the key list is copied and sorted before the
    // comparison. This works because fullMap() fills every craft key; a new one must be added
    // there as well.
    std::sort(expected.begin(), expected.end());
    QCOMPARE(items.keys(), expected); // "pclead" is a craft item, the others are not
    for (const QString &key : items.keys())
        QCOMPARE(items.value(key), map.value(key));

    KCraftMap small;
    setCraftStartPoint(small, StartPointCraftInfo());
    small.insert("other", 1);
    // Only keys present in the source are copied; missing craft keys are not filled in with
    // defaults.
    QCOMPARE(::craftItems(small).keys(), QStringList{"sp"});
}

void TestCraftMap::toJsonForm()
{
    QCOMPARE(craftMapToJson(KCraftMap()), QJsonObject());

    KCraftMap map;
    setCraftCoolPoint(map, true);
    map.insert("pclead", QVariant());
    InvaildLeadCraftInfo inv;
    inv.invLead = {-1, 3};
    setCraftInvalidLead(map, inv);
    map.insert("cs", QStringLiteral("damaged")); // a key holding something else writes the default
    const QJsonObject obj = craftMapToJson(map);
    // Neither "co" nor "pclead" is written, although both are in the map, so reading the object
    // back cannot restore them.
    QCOMPARE(obj, parse(R"({"invLead":{"invLead":[-1,3]},"cs":{"l":0,"r":false}})"));

    KCraftMap back;
    craftMapFromJson(back, obj);
    QVERIFY(!back.contains("co"));
    QVERIFY(!back.contains("pclead"));
    QCOMPARE(craftInvalidLeads(back), (QList<qint32>{-1, 3}));
}

void TestCraftMap::fromJsonReadsRecords_data()
{
    QTest::addColumn<QByteArray>("craft");
    QTest::addColumn<QByteArray>("expected"); // craftMapToJson of the map read
    // A value that is not an object still creates the entry, with every field at its default,
    // instead of being skipped.
    QTest::newRow("cs given as a number") << QByteArray(R"({"cs":5})") << QByteArray(R"({"cs":{"l":0,"r":false}})");
    QTest::newRow("multi-turn over-cut") << QByteArray(R"({"oc":{"b":true,"l":3}})")
        << QByteArray(R"({"oc":{"b":true,"l":3}})");
    // A missing field does not always equal the record's default: va is -1 when there is no "sp"
    // at all, but 0 when "sp" is present without it.
    QTest::newRow("sp without va reads va 0") << QByteArray(R"({"sp":{"idx":1,"p":0.5}})")
        << QByteArray(R"({"sp":{"idx":1,"p":0.5,"v":0,"va":0}})");
    QTest::newRow("invLead holds a nested list") << QByteArray(R"({"invLead":{"invLead":[-2]}})")
        << QByteArray(R"({"invLead":{"invLead":[-2]}})");
    QTest::newRow("invLead given as a bare array reads empty") << QByteArray(R"({"invLead":[-1,2]})")
        << QByteArray(R"({"invLead":{"invLead":[]}})");
}

void TestCraftMap::fromJsonReadsRecords()
{
    QFETCH(QByteArray, craft);
    QFETCH(QByteArray, expected);
    KCraftMap map;
    craftMapFromJson(map, parse(craft));
    // Writing the map out again checks the stored record and also that no key beyond the one given
    // was added.
    QCOMPARE(craftMapToJson(map), parse(expected));
}

void TestCraftMap::fromJsonIgnoresOtherKeys_data()
{
    QTest::addColumn<QString>("key");
    // Keys that other code keeps in the map at run time, markers the file
    // never carries, and plain strangers.
    QTest::newRow("compensateCutPath") << "compensateCutPath";
    QTest::newRow("pclead") << "pclead";
    QTest::newRow("co") << "co";
    QTest::newRow("usrExt") << "usrExt";
    QTest::newRow("lp") << "lp";
    QTest::newRow("unknown") << "whatever";
}

void TestCraftMap::fromJsonIgnoresOtherKeys()
{
    QFETCH(QString, key);
    KCraftMap map;
    CompensateCraftInfo cs;
    cs.l = 0.5;
    setCraftCompensate(map, cs);
    map.insert("compensateCutPath", QVariant::fromValue<qulonglong>(42)); // run-time entry of the lead check
    const KCraftMap before = map;

    QJsonObject obj;
    // The value is an object with record-like fields, so it is the key and not the shape of the
    // value that gets it ignored.
    obj.insert(key, QJsonObject{{"l", 1.0}, {"autoLiCo", true}});
    // A known key beside the ignored one shows that reading carries on with the rest of the
    // object.
    obj.insert("sp", QJsonObject{{"idx", 2}});
    craftMapFromJson(map, obj);

    QCOMPARE(map.size(), before.size() + 1); // only "sp" was added
    QCOMPARE(craftStartPoint(map).idx, 2);
    QCOMPARE(map.value("compensateCutPath"), before.value("compensateCutPath"));
    QCOMPARE(craftCompensate(map), cs);
    // "compensateCutPath" was in the map beforehand and has to stay; the comparison above checks
    // that its value was not overwritten.
    if (key != "compensateCutPath")
        QVERIFY(!map.contains(key));
}

void TestCraftMap::wholeMapRoundTrip()
{
    const KCraftMap map = fullMap();
    // Goes through real text and not just the QJsonObject, so numbers such as 0.1 and -1.25 must
    // also survive being printed and parsed.
    const QByteArray text = QJsonDocument(craftMapToJson(map)).toJson(QJsonDocument::Compact);
    const QJsonObject stored = QJsonDocument::fromJson(text).object();
    // fullMap() stores twelve entries; without "co" and "pclead" ten remain.
    QCOMPARE(stored.keys().size(), 10);

    KCraftMap back;
    craftMapFromJson(back, stored);
    KCraftMap expected = map;
    expected.remove("co");
    expected.remove("pclead");
    QCOMPARE(back.keys(), expected.keys());
    // Comparing entry by entry first lets a failure name the key, which the whole-map comparison
    // below would not do.
    for (const QString &key : expected.keys())
        QVERIFY2(back.value(key) == expected.value(key), qPrintable(key));
    QCOMPARE(back, expected);

    // Reading replaces entries already present and leaves missing keys alone.
    KCraftMap target;
    OverCutCraftInfo oc;
    oc.l = 99;
    setCraftOverCut(target, oc);
    setCraftCoolPoint(target, true);
    // The object holds only "oc": its l goes from 99 to 1.0, while the "co" flag set above is not
    // touched.
    craftMapFromJson(target, QJsonObject{{"oc", QJsonObject{{"l", 1.0}}}});
    QCOMPARE(craftOverCut(target).l, 1.0);
    QCOMPARE(craftCoolPoint(target), true);
}

// Runs on a QCoreApplication, so no display is needed. The moc include that follows is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestCraftMap)
#include "test_craftmap.moc"
