// The vision record an entity carries: its JSON form and its registration.

#include "entity/kvisionmodelinfo.h"

#include <QJsonDocument>
#include <QVariant>
#include <QtTest>

// Checks that a vision record survives its JSON form, that bad JSON falls back to defaults and
// that the type is known to Qt's meta-type system. The slots build their own values and share
// nothing; the record's equality operator carries the verdict in the first two tests.
class TestVisionModelInfo : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip();
    void missingAndMistypedKeys_data();
    void missingAndMistypedKeys();
    void registeredName();
};

void TestVisionModelInfo::roundTrip()
{
    VisionModelInfo v;
    v.typeIndex = 2;
    v.currentName = QStringLiteral("标记圆");
    v.diameter = 3.5;
    v.crossSize = 1.25;
    v.lineWidth = 0.5;
    v.tolerance = 0.1;
    v.exposure = 12000;
    v.gamma = 1.8;
    v.rangeW = 40;
    v.rangeH = 30;
    v.isTreePointLocate = true;
    v.pt1 = QPointF(1, 2);
    v.pt2 = QPointF(-3, 4.5);
    v.pt3 = QPointF(100.25, -7);
    const QJsonObject obj = v.toJson();
    // Eleven plain fields plus an x and a y key for each of the three points make 17.
    QCOMPARE(obj.keys().size(), 17);
    QCOMPARE(obj.value("pt2_y").toDouble(), 4.5);
    const QByteArray text = QJsonDocument(obj).toJson(QJsonDocument::Compact);
    QCOMPARE(VisionModelInfo::fromJson(QJsonDocument::fromJson(text).object()), v);
}

void TestVisionModelInfo::missingAndMistypedKeys_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("empty") << QByteArray("{}");
    QTest::newRow("mistyped") << QByteArray(R"({"typeIndex":"2","currentName":5,"diameter":"3",)"
                                            R"("isTreePointLocate":1,"pt1_x":"1","pt3_y":null})");
}

void TestVisionModelInfo::missingAndMistypedKeys()
{
    QFETCH(QByteArray, json);
    const VisionModelInfo v = VisionModelInfo::fromJson(QJsonDocument::fromJson(json).object());
    QCOMPARE(v, VisionModelInfo());
    // Comparing with a default record alone would pass whatever the defaults were, so these lines
    // pin the values themselves.
    QCOMPARE(v.typeIndex, 0);
    QVERIFY(v.currentName.isEmpty());
    QVERIFY(!v.isTreePointLocate);
}

void TestVisionModelInfo::registeredName()
{
    registerVisionModelInfoType();
    // An unregistered name yields an id of 0 here, which cannot match.
    QCOMPARE(QMetaType::type("VisionModelInfo"), qMetaTypeId<VisionModelInfo>());
    VisionModelInfo a;
    a.gamma = 2;
    QVERIFY(QVariant::fromValue(a) == QVariant::fromValue(a));
    QVERIFY(QVariant::fromValue(a) != QVariant::fromValue(VisionModelInfo()));
}

QTEST_GUILESS_MAIN(TestVisionModelInfo)
#include "test_visionmodelinfo.moc"
