// Curve records of the power and frequency curves: the written record, the
// decoding rules and their refusals, the copies, the drawn shape and the
// following of the layer chosen in the process-parameter dialog.

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <cmath>
#include <limits>

#include "kcursemanager.h"
#include "kmessageservice.h"
#include "kprocessparameter.h"

namespace {

// JSON text has no NaN, so such a value can reach the decoder only in a record built in memory, as
// here.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Builds one curve of a record. The kind decides only the name of the y array, fs or ps. isAbsShow
// is true and currentIndex 0, both unlike a fresh curve, so a decoded curve can be told from an
// untouched one.
QJsonObject curve(const QJsonArray &vs, const QJsonArray &ys, bool freq, int showType = 1)
{
    return QJsonObject{{"currentIndex", 0},
                       {"isAbsShow", true},
                       {"showType", showType},
                       {"vs", vs},
                       {freq ? "fs" : "ps", ys}};
}

QJsonObject record(const QJsonObject &freq, const QJsonObject &power)
{
    return QJsonObject{{"freqVelocity", freq}, {"powerVelocity", power}};
}

// The frequency curve is flat at y and the power curve is a step curve from y to 1 - y, so the
// height tells which record a layer was filled from. y must lie within 0 to 1, or the record is
// refused.
QJsonObject sampleRecord(double y)
{
    return record(curve({0.1, 0.5, 0.9}, {y, y, y}, true), curve({0.0, 1.0}, {y, 1.0 - y}, false, 0));
}

int boxes() { return KMessageService::asked().size(); }

} // namespace

// Each test builds its own manager, so no curves carry over. Only the message service and the
// process parameters are shared between tests.
class TestCurseRecord : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { KMessageService::setScripted({}); }
    // Runs before each test, so boxes() counts only the messages of the current one.
    void init() { KMessageService::clearAsked(); }
    void cleanupTestCase() { KMessageService::stopScripted(); }

    void freshEncode();
    void decodeCounts_data();
    void decodeCounts();
    void shortYArray();
    void missingCurveKeepsTheStoredOne();
    void curveRules_data();
    void curveRules();
    void textRoundTrip();
    void copies();
    void curvePolygon();
    void followsTheDialogLayer();
    void randomRecords();
    void snapshotForAJob();
};

void TestCurseRecord::freshEncode()
{
    KCurseManager m;
    QJsonArray all;
    m.encode(all);
    QCOMPARE(all.size(), 20);
    for (const QJsonValue &r : all) {
        for (const char *kind : {"freqVelocity", "powerVelocity"}) {
            const QJsonObject c = r.toObject().value(QLatin1String(kind)).toObject();
            QCOMPARE(c.value("currentIndex"), QJsonValue(1));
            QCOMPARE(c.value("isAbsShow"), QJsonValue(false));
            QCOMPARE(c.value("showType"), QJsonValue(2));
            QCOMPARE(c.value("vs").toArray(), (QJsonArray{0.2, 0.8}));
            const bool freq = qstrcmp(kind, "freqVelocity") == 0;
            QCOMPARE(c.value(freq ? "fs" : "ps").toArray(), (QJsonArray{0.2, 0.8}));
            // A curve must carry only the y array of its own kind.
            QVERIFY(!c.contains(freq ? "ps" : "fs"));
        }
    }
    // The array is appended to, not cleared.
    m.encode(all);
    QCOMPARE(all.size(), 40);
    QCOMPARE(boxes(), 0);
}

void TestCurseRecord::decodeCounts_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("changed");
    QTest::newRow("3 records") << 3 << 3;
    // There are 20 layers; the five records beyond them are dropped.
    QTest::newRow("25 records") << 25 << 20;
    QTest::newRow("none") << 0 << 0;
}

void TestCurseRecord::decodeCounts()
{
    QFETCH(int, records);
    QFETCH(int, changed);
    KCurseManager m;
    QJsonArray arr;
    for (int i = 0; i < records; ++i)
        arr.append(sampleRecord(0.01 * (i + 1)));
    // The returned list names what was refused. It is empty even for 25 records, so surplus ones
    // do not count as refused.
    QVERIFY(m.decode(arr).isEmpty());
    for (int l = 0; l < 20; ++l) {
        const CurseInfo &f = m.curse(l, true);
        if (l < changed) {
            QCOMPARE(f.points.size(), 3);
            // Record i was built with height 0.01 * (i + 1), so this shows that each record
            // reached the layer of the same position.
            QCOMPARE(f.points.at(0).y(), 0.01 * (l + 1));
            QCOMPARE(f.isAbsShow, true);
            QCOMPARE(m.curse(l, false).showType, 0);
        } else {
            // Layers without a record keep their fresh curve; decoding a short array does not
            // clear or shift them.
            QCOMPARE(f, CurseInfo());
            QCOMPARE(m.curse(l, false), CurseInfo());
        }
    }
}

void TestCurseRecord::shortYArray()
{
    KCurseManager m;
    QVERIFY(m.decodeOne(4, record(curve({0.1, 0.5, 0.9}, {0.3, 0.4}, true), curve({0.1, 0.9}, {0.5, 0.5, 0.7}, false)))
                .isEmpty());
    // The x array sets the number of points. Three x and two y still give three points, the last
    // one with y 0.
    QCOMPARE(m.curse(4, true).points, (QList<QPointF>{{0.1, 0.3}, {0.5, 0.4}, {0.9, 0.0}}));
    QCOMPARE(m.curse(4, false).points, (QList<QPointF>{{0.1, 0.5}, {0.9, 0.5}})); // extra y ignored
    QCOMPARE(boxes(), 0);
}

void TestCurseRecord::missingCurveKeepsTheStoredOne()
{
    KCurseManager m;
    m.decodeOne(2, sampleRecord(0.4));
    // A copy, so the comparison below is with the state before the second decode.
    const CurseInfo power = m.curse(2, false);
    // Drops anything the first decode may have asked, so exactly one message can be expected
    // below.
    KMessageService::clearAsked();
    const QStringList refused = m.decodeOne(2, QJsonObject{{"freqVelocity", curve({0.2, 0.6}, {0.1, 0.2}, true)}});
    QCOMPARE(refused.size(), 1);
    QVERIFY(refused.first().contains("powerVelocity"));
    QCOMPARE(boxes(), 1); // the empty-curve warning
    QCOMPARE(KMessageService::asked().first().text, QStringLiteral("warning: curse is empty"));
    QCOMPARE(m.curse(2, false), power);
    // The two curves of a record are judged apart: the frequency curve is taken although the power
    // curve is absent.
    QCOMPARE(m.curse(2, true).points, (QList<QPointF>{{0.2, 0.1}, {0.6, 0.2}}));
}

void TestCurseRecord::curveRules_data()
{
    QTest::addColumn<QJsonArray>("vs");
    QTest::addColumn<QJsonArray>("ys");
    QTest::addColumn<int>("showType");
    QTest::addColumn<QList<QPointF>>("stored"); // empty: refused
    // An empty list stands for a refusal, which is unambiguous because an accepted curve has at
    // least two points.
    const QList<QPointF> refused;
    QJsonArray many, manyY, tooMany, tooManyY;
    QList<QPointF> manyPts;
    for (int i = 0; i < 256; ++i) {
        many.append(i / 255.0);
        manyY.append(0.5);
        manyPts.append(QPointF(i / 255.0, 0.5));
    }
    tooMany = many;
    tooManyY = manyY;
    // This x repeats the last one, 255 / 255 = 1.0. Merging would bring the curve back to 256
    // points, so the refusal shows that the number is judged on the arrays as given.
    tooMany.append(1.0);
    tooManyY.append(0.5);
    QTest::newRow("two points") << QJsonArray{0.0, 1.0} << QJsonArray{0.0, 1.0} << 1
                                << QList<QPointF>{{0, 0}, {1, 1}};
    QTest::newRow("256 points") << many << manyY << 2 << manyPts;
    QTest::newRow("257 points") << tooMany << tooManyY << 2 << refused;
    QTest::newRow("one point") << QJsonArray{0.5} << QJsonArray{0.5} << 2 << refused;
    QTest::newRow("empty") << QJsonArray{} << QJsonArray{} << 2 << refused;
    QTest::newRow("unsorted is sorted") << QJsonArray{0.9, 0.1, 0.5} << QJsonArray{0.3, 0.1, 0.2} << 2
                                        << QList<QPointF>{{0.1, 0.1}, {0.5, 0.2}, {0.9, 0.3}};
    // The first two x are only 4e-6 apart and become one point. The earlier one wins, so y is 0.2
    // and the 0.9 is dropped.
    QTest::newRow("close knots merged") << QJsonArray{0.2, 0.2 + 4e-6, 0.8} << QJsonArray{0.2, 0.9, 0.8} << 2
                                        << QList<QPointF>{{0.2, 0.2}, {0.8, 0.8}};
    // Both entries are numbers in range, but one point is left after merging and a curve needs
    // two.
    QTest::newRow("merged down to one") << QJsonArray{0.2, 0.2} << QJsonArray{0.2, 0.3} << 2 << refused;
    QTest::newRow("NaN x") << QJsonArray{0.2, kNaN} << QJsonArray{0.2, 0.3} << 2 << refused;
    QTest::newRow("y above 1") << QJsonArray{0.2, 0.8} << QJsonArray{0.2, 1.5} << 2 << refused;
    QTest::newRow("negative x") << QJsonArray{-0.1, 0.8} << QJsonArray{0.2, 0.5} << 2 << refused;
    // A number written as text is not converted; one such entry refuses the whole curve.
    QTest::newRow("text in vs") << QJsonArray{"0.2", 0.8} << QJsonArray{0.2, 0.5} << 2 << refused;
    // A null is refused, although a y missing at the end of the array, as in shortYArray, counts
    // as 0.
    QTest::newRow("null y") << QJsonArray{0.2, 0.8} << QJsonArray{0.2, QJsonValue::Null} << 2 << refused;
    // Valid types are 0 to 2. Others are refused along with their points and are not replaced by a
    // default type.
    QTest::newRow("unknown type") << QJsonArray{0.2, 0.8} << QJsonArray{0.2, 0.5} << 3 << refused;
    QTest::newRow("negative type") << QJsonArray{0.2, 0.8} << QJsonArray{0.2, 0.5} << -1 << refused;
}

void TestCurseRecord::curveRules()
{
    QFETCH(QJsonArray, vs);
    QFETCH(QJsonArray, ys);
    QFETCH(int, showType);
    QFETCH(QList<QPointF>, stored);
    KCurseManager m;
    const CurseInfo before = m.curse(7, false);
    // The frequency half is good in each case, so the next check shows that a bad power curve does
    // not hold it back.
    const QStringList refused = m.decodeOne(7, record(curve({0.3, 0.6}, {0.3, 0.6}, true), curve(vs, ys, false, showType)));
    QCOMPARE(m.curse(7, true).points, (QList<QPointF>{{0.3, 0.3}, {0.6, 0.6}}));
    if (stored.isEmpty()) {
        QCOMPARE(refused.size(), 1);
        // A refusal leaves the whole former curve in place, not only its points.
        QCOMPARE(m.curse(7, false), before);
    } else {
        QVERIFY2(refused.isEmpty(), qPrintable(refused.join(';')));
        QCOMPARE(m.curse(7, false).points, stored);
        QCOMPARE(m.curse(7, false).showType, showType);
        // Sorting and merging can change the number of points, so the selection must still be a
        // row of the stored list.
        QVERIFY(m.curse(7, false).currentIndex >= 0 && m.curse(7, false).currentIndex < stored.size());
    }
}

void TestCurseRecord::textRoundTrip()
{
    KCurseManager a;
    QJsonArray arr;
    for (int i = 0; i < 20; ++i)
        arr.append(sampleRecord(0.02 * i));
    a.decode(arr);
    // curve() writes selection 0 throughout; a different one on a single layer shows that the
    // field really makes the trip.
    a.curseData(5, false).currentIndex = 1;
    QJsonArray written;
    a.encode(written);
    KCurseManager b;
    // Goes through JSON text and not just the objects, so the numbers must also survive being
    // printed and parsed.
    QVERIFY(b.decode(QJsonDocument::fromJson(QJsonDocument(written).toJson()).array()).isEmpty());
    for (int l = 0; l < 20; ++l) {
        QCOMPARE(b.curse(l, true), a.curse(l, true));
        QCOMPARE(b.curse(l, false), a.curse(l, false));
    }
    // Outside the 20 layers nothing is read or written.
    QJsonObject none;
    a.encodeOne(20, none);
    a.encodeOne(-1, none);
    QVERIFY(none.isEmpty());
    // A layer outside the range is passed over quietly, without an entry in the list of refusals.
    QVERIFY(a.decodeOne(99, sampleRecord(0.5)).isEmpty());
}

void TestCurseRecord::copies()
{
    KCurseManager m;
    m.decodeOne(3, sampleRecord(0.25));
    m.copyTo(3, 8);
    QCOMPARE(m.curse(8, true), m.curse(3, true));
    QCOMPARE(m.curse(8, false), m.curse(3, false));
    m.copyTo(3, 20); // outside: nothing
    m.copyTo(-1, 3);
    // Three points are the decoded curve; a copy from the invalid layer -1 would have replaced it.
    QCOMPARE(m.curse(3, true).points.size(), 3);

    // copyToOther: the shown frequency curve's points go to the power curve,
    // whose showType stays.
    m.setLayerIndex(3);
    // Layer and kind together choose the source of copyToOther(), so both are set before the call.
    m.setFreqOrPower(true);
    const int powerType = m.curse(3, false).showType;
    QCOMPARE(powerType, 0);
    m.copyToOther();
    // The power curve had two points before and the frequency curve three, so equal lists can only
    // come from the copy.
    QCOMPARE(m.curse(3, false).points, m.curse(3, true).points);
    QCOMPARE(m.curse(3, false).showType, powerType);
    QCOMPARE(m.curse(3, false).currentIndex, 0);
}

void TestCurseRecord::curvePolygon()
{
    KCurseManager m;
    m.decodeOne(1, record(curve({0.2, 0.7}, {0.3, 0.9}, true), curve({0.2, 0.7}, {0.3, 0.9}, false, 1)));
    // The ends are carried flat to the edges of the chart: 0.3 from x 0 to 0.2, and 0.9 from 0.7
    // to 1. A linear shape needs only these four corners, whatever the 256 asked for.
    QCOMPARE(m.curvePolygon(256, 1, false), QPolygonF({QPointF(0, 0.3), QPointF(0.2, 0.3), QPointF(0.7, 0.9), QPointF(1, 0.9)}));
    const QPolygonF smooth = m.curvePolygon(256, 0, false); // default smooth curve
    QVERIFY(smooth.size() > 100);
    QCOMPARE(smooth.first(), QPointF(0, 0.2));
    QCOMPARE(smooth.last(), QPointF(1, 0.8));
    // The smooth shape must not swing past its points, so all heights stay between 0.2 and 0.8.
    for (const QPointF &p : smooth)
        QVERIFY(std::isfinite(p.y()) && p.y() >= 0.2 && p.y() <= 0.8);
    QVERIFY(m.curvePolygon(256, 20, false).isEmpty());
}

void TestCurseRecord::followsTheDialogLayer()
{
    KCurseManager m;
    // The manager has to be initialised before it follows the dialog; the steps below rely on that
    // link.
    QVERIFY(m.init());
    QSignalSpy spy(&m, &KCurseManager::layerIndexChanged);
    KProcessParameter *pp = KProcessParameter::instance();
    pp->setLayerCurrentIndex(0);
    // Layer 0 of the dialog leaves the manager on layer 1.
    QCOMPARE(m.layerIndex(), 1);
    pp->setLayerCurrentIndex(3);
    QCOMPARE(m.layerIndex(), 3);
    pp->setLayerCurrentIndex(18);
    QCOMPARE(m.layerIndex(), 18);
    // One signal each for 3 and 18; the first step, with the manager staying on layer 1, sends
    // none.
    QCOMPARE(spy.count(), 2);
    m.setLayerIndex(20);
    m.setLayerIndex(-1);
    QCOMPARE(m.layerIndex(), 18);
    // The parameters are shared by the whole process, so the layer goes back to 1.
    pp->setLayerCurrentIndex(1);
}

// Random records of hostile values: whatever was taken is a usable curve.
void TestCurseRecord::randomRecords()
{
    QRandomGenerator rng(11);
    // Mixes values just allowed, such as -0.0 and 1.0, with one barely too large and with entries
    // that are not numbers.
    const QJsonValue pool[] = {QJsonValue(kNaN), QJsonValue(-0.0), QJsonValue(1.0), QJsonValue(1.0000001),
                               QJsonValue(-1e300), QJsonValue("x"), QJsonValue(QJsonValue::Null), QJsonValue(true)};
    // One manager serves all rounds, so a refused record leaves the curve of an earlier round,
    // which has to pass the checks again.
    KCurseManager m;
    for (int round = 0; round < 300; ++round) {
        auto array = [&](int n) {
            QJsonArray a;
            for (int i = 0; i < n; ++i)
                a.append(rng.bounded(6) == 0 ? pool[rng.bounded(8)] : QJsonValue(rng.generateDouble()));
            return a;
        };
        // Mostly 0 to 7 entries, around the minimum of two; one round in six goes up to 299, past
        // the limit of 256.
        const int n = rng.bounded(6) == 0 ? rng.bounded(300) : rng.bounded(8);
        // Half of the time the y array has a length of its own, from 0 to 9. The type is drawn
        // from -1 to 3, one invalid value on each side.
        QJsonObject c = curve(array(n), array(rng.bounded(2) ? n : rng.bounded(10)), true, rng.bounded(-1, 4));
        if (rng.bounded(5) == 0)
            c.insert("vs", pool[rng.bounded(8)]);
        QJsonArray all;
        // The same object serves as both curves, so the power curve arrives with fs and without
        // ps.
        all.append(record(c, c));
        m.decode(all);
        for (bool kind : {true, false}) {
            const CurseInfo &k = m.curse(0, kind);
            QVERIFY(k.points.size() >= 2 && k.points.size() <= 256);
            QVERIFY(k.showType >= 0 && k.showType <= 2);
            for (int i = 0; i < k.points.size(); ++i) {
                const QPointF p = k.points.at(i);
                QVERIFY(p.x() >= 0 && p.x() <= 1 && p.y() >= 0 && p.y() <= 1);
                // Nearer points are merged while decoding, so the gap must be more than 1e-5 and
                // not just above zero.
                if (i)
                    QVERIFY(p.x() > k.points.at(i - 1).x() + 1e-5);
            }
            for (const QPointF &p : m.curvePolygon(256, 0, kind))
                QVERIFY(std::isfinite(p.x()) && std::isfinite(p.y()));
        }
    }
}

void TestCurseRecord::snapshotForAJob()
{
    KCurseManager m;
    m.decodeOne(4, sampleRecord(0.3));
    const KCurseSnapshot snap = m.snapshot();
    // Edits after the job started do not reach it.
    m.curseData(4, true).points[0] = QPointF(0.1, 0.9);
    m.decodeOne(5, sampleRecord(0.7));
    QCOMPARE(snap.curse(4, true).points.at(0), QPointF(0.1, 0.3));
    // Layer 5 was still fresh when the snapshot was taken, so the record decoded afterwards must
    // not show in it.
    QCOMPARE(snap.curse(5, true), CurseInfo());
    // Outside the 20 layers the snapshot gives a curve without points, unlike a fresh layer, which
    // has two.
    QVERIFY(snap.curse(20, true).points.isEmpty());
    QVERIFY(snap.curse(-1, false).points.isEmpty());

    // Taken from the job's thread: copied on the manager's thread.
    KCurseSnapshot fromWorker;
    QThread *worker = QThread::create([&] { fromWorker = m.snapshot(); });
    QEventLoop loop;
    // Connected before the thread starts, so its end cannot be missed and leave the loop running.
    connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    // The copy is made on this thread, so its events must be processed while the worker waits
    // inside snapshot(). Calling wait() right after start() would leave both threads waiting for
    // each other.
    loop.exec();
    // Makes sure the thread has ended before it is deleted and before fromWorker, which it fills
    // by reference, is read.
    worker->wait();
    delete worker;
    // This snapshot is newer than the first and must hold both edits, 0.9 on layer 4 and 0.7 on
    // layer 5.
    QCOMPARE(fromWorker.curse(4, true).points.at(0), QPointF(0.1, 0.9));
    QCOMPARE(fromWorker.curse(5, true).points.at(0).y(), 0.7);
}

QTEST_MAIN(TestCurseRecord)
#include "test_curserecord.moc"
