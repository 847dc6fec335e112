// Gas-correction tables: pressure to DA voltage with and without a table,
// point editing, even spreading, the JSON form and the ".vxac" file.

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "kaircorrect.h"
#include "kusersetting.h"

#include <cmath>
#include <limits>
#include <random>

namespace {

// Resizing comes first because setBar() and setDa() ignore an index outside the table. Both lists
// must have the same length, as the loop counts by the pressures alone.
void fill(KAirCorrect &t, const QList<double> &bars, const QList<double> &das)
{
    t.resizeItem(bars.size());
    for (int i = 0; i < bars.size(); ++i) {
        t.setBar(i, bars[i]);
        t.setDa(i, das[i]);
    }
}

} // namespace

class TestAirCorrect : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and data row, and so undoes the limits that
    // zeroMaximumAndFullScale() leaves behind. The expected voltages rely on the full scale of 10
    // and the maximum of 20.
    void init()
    {
        KUserSetting *s = KUserSetting::instance();
        s->setMaxAirDa(10);
        s->setNormalAirMaxValue(20);
        s->setOxygenMaxValue(20);
        s->setNitrogenMaxValue(16);
    }

    void barToAd_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QList<double>>("bars");
        QTest::addColumn<QList<double>>("das");
        QTest::addColumn<double>("bar");
        QTest::addColumn<double>("volts");
        // The table rises 0.8 V per bar, so 2.5 bar gives 2 V.
        const QList<double> b{0, 5, 10}, d{0, 4, 8};
        QTest::newRow("interpolated") << true << b << d << 2.5 << 2.0;
        // Beyond the last point the voltage is held, not extrapolated: 12 bar gives 8 V instead of
        // 9.6 V.
        QTest::newRow("clamped to the largest point") << true << b << d << 12.0 << 8.0;
        QTest::newRow("negative") << true << b << d << -1.0 << 0.0;
        QTest::newRow("NaN") << true << b << d << std::nan("") << 0.0;
        QTest::newRow("infinite") << true << b << d << std::numeric_limits<double>::infinity() << 8.0;
        // A single point has no segment to interpolate on, so even its own pressure gives 0.
        QTest::newRow("one point") << true << QList<double>{5} << QList<double>{3} << 5.0 << 0.0;
        QTest::newRow("no points") << true << QList<double>{} << QList<double>{} << 5.0 << 0.0;
        // The order of the points does not matter: 7.5 lies halfway between 10 and 5 bar, hence 6
        // V.
        QTest::newRow("descending") << true << QList<double>{10, 5, 0} << QList<double>{8, 4, 0} << 7.5 << 6.0;
        // The two points at 5 bar span no width to divide by; the first one's voltage is expected.
        QTest::newRow("equal pressures") << true << QList<double>{0, 5, 5, 10} << QList<double>{0, 3, 6, 9} << 5.0
                                         << 3.0;
        // The table asks for 80 V at 10 bar, and the result is cut to the full scale of 10.
        QTest::newRow("table above full scale") << true << b << QList<double>{0, 40, 80} << 10.0 << 10.0;
        // With correction off the points are ignored: 5 of 20 bar is a quarter of the full scale,
        // 2.5 V, where the table would give 4 V.
        QTest::newRow("proportional") << false << b << d << 5.0 << 5.0 / 20 * 10;
        QTest::newRow("proportional above maximum") << false << b << d << 30.0 << 10.0;
        QTest::newRow("proportional NaN") << false << b << d << std::nan("") << 0.0;
    }

    void barToAd()
    {
        QFETCH(bool, enabled);
        QFETCH(QList<double>, bars);
        QFETCH(QList<double>, das);
        QFETCH(double, bar);
        QFETCH(double, volts);
        KAirCorrect t(1);
        fill(t, bars, das);
        t.setEnableCorrect(enabled);
        QCOMPARE(t.barToAd(bar), volts);
    }

    void zeroMaximumAndFullScale()
    {
        KAirCorrect t(2);
        // The maximum is the divisor of the proportional formula, so zero and NaN must end in 0 V,
        // not in an infinite or NaN voltage.
        KUserSetting::instance()->setNitrogenMaxValue(0);
        QCOMPARE(t.barToAd(5), 0.0);
        KUserSetting::instance()->setNitrogenMaxValue(std::nan(""));
        QCOMPARE(t.barToAd(5), 0.0);
        KUserSetting::instance()->setNitrogenMaxValue(16);
        KUserSetting::instance()->setMaxAirDa(0);
        QCOMPARE(t.barToAd(5), 0.0);
        fill(t, {0, 1, 2}, {1, 2, 3});
        // The voltages are spread up to the full scale in force at the call, now 0, so the values
        // 1, 2 and 3 are all overwritten with 0.
        t.equSetDAs();
        QCOMPARE(t.das(), (QList<double>{0, 0, 0}));
    }

    void editing()
    {
        KAirCorrect t(0);
        QSignalSpy count(&t, &KAirCorrect::countChanged);
        // A size out of range is refused, not clamped: the table stays empty after both calls.
        t.resizeItem(25);
        t.resizeItem(-1);
        QCOMPARE(t.count(), 0);
        // Without a positive pressure maxBar() returns the smallest positive normal double, not 0.
        QCOMPARE(t.maxBar(), std::numeric_limits<double>::min());
        t.resizeItem(5);
        QCOMPARE(t.count(), 5);
        QCOMPARE(t.rowCount(), 5);
        t.equSetDAs();
        // The step is the full scale over the number of gaps, 10 / 4 = 2.5.
        QCOMPARE(t.das(), (QList<double>{0, 2.5, 5, 7.5, 10}));
        t.setBar(4, 12);
        QCOMPARE(t.maxBar(), 12.0);
        QCOMPARE(t.maxDa(), 10.0);
        t.setBar(5, 99); // outside: nothing
        t.setDa(-1, 99);
        t.setBar(3, std::nan(""));
        QCOMPARE(t.bars().at(3), 0.0);
        // An index equal to the count is one past the last row and removes nothing.
        t.erease(t.count());
        QCOMPARE(t.count(), 5);
        // With the last row selected, erasing it has to move the selection back to 3, which still
        // exists.
        t.setCurrentIndex(4);
        t.erease(4);
        QCOMPARE(t.count(), 4);
        QCOMPARE(t.currentIndex(), 3);
        // The erased row held the only pressure above zero, so the maximum must be worked out anew
        // and not kept at 12.
        QCOMPARE(t.maxBar(), std::numeric_limits<double>::min());
        t.add();
        QCOMPARE(t.currentIndex(), 4);
        QCOMPARE(t.data(t.index(4), KAirCorrect::DaRole).toDouble(), 0.0);
        QVERIFY(!t.data(t.index(9), KAirCorrect::DaRole).isValid());
        QVERIFY(!t.data(t.index(0), Qt::DisplayRole).isValid());
        QCOMPARE(t.roleNames().value(KAirCorrect::DaRole), QByteArray("da"));
        QCOMPARE(t.roleNames().value(KAirCorrect::BarRole), QByteArray("bar"));
        // One row leaves no gaps, so the step would divide by zero; the single voltage must be 0.
        t.resizeItem(1);
        t.equSetDAs();
        QCOMPARE(t.das(), QList<double>{0});
        QVERIFY(count.count() > 0);
    }

    void roundTrip()
    {
        KAirCorrect a(0), b(0);
        // Multiples of a quarter are exact in binary, so the text form cannot round them.
        fill(a, {0, 2.5, 7, 12.25}, {0, 1.5, 6, 9.75});
        a.setEnableCorrect(true);
        a.setTestRunTime(350);
        a.setTestAirBar(4.5);
        b.decode(a.encode());
        QCOMPARE(b.bars(), a.bars());
        QCOMPARE(b.das(), a.das());
        QCOMPARE(b.enableCorrect(), true);
        QCOMPARE(b.testRunTime(), 350.0);
        QCOMPARE(b.testAirBar(), 4.5);
        QCOMPARE(b.count(), 4);
        QCOMPARE(b.maxBar(), 12.25);
        // Decoding an object without points empties the table, keeps the rest.
        b.decode(QJsonObject());
        QCOMPARE(b.count(), 0);
        QCOMPARE(b.testRunTime(), 350.0);
        // Through a file.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.vxac"));
        QVERIFY(a.exportFile(path));
        // The empty decode above left b without points, so these can only come from the file.
        QVERIFY(b.importFile(path));
        QCOMPARE(b.bars(), a.bars());
        QCOMPARE(b.das(), a.das());
    }

    void badFilesKeepTheTable_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not JSON") << QByteArray("bar=5 da=4");
        QTest::newRow("empty") << QByteArray();
        // Valid JSON, but its top level is not an object.
        QTest::newRow("array") << QByteArray("[1,2,3]");
        QTest::newRow("truncated") << QByteArray("{\"airArr\":[{\"bar\":1");
        // The length is given because the content starts with a zero byte; without it the array
        // would end there and repeat the "empty" row.
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe{", 4);
    }

    void badFilesKeepTheTable()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bad.vxac"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        // Closing writes out the buffered bytes before importFile() reads the same path.
        f.close();
        KAirCorrect t(0);
        fill(t, {0, 5}, {0, 4});
        QString error;
        QVERIFY(!t.importFile(path, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(t.bars(), (QList<double>{0, 5}));
        // The error argument may be left out, and a missing file also leaves both points in place.
        QVERIFY(!t.importFile(dir.filePath(QStringLiteral("missing.vxac"))));
        QCOMPARE(t.count(), 2);
    }

    void hostileJson()
    {
        // Points beyond the table size, missing and non-numeric values.
        QJsonArray arr;
        // Every third entry, starting with the first, has a text pressure and no voltage. It still
        // takes a row, with its pressure read as 0, so both columns keep the same length.
        for (int i = 0; i < 500; ++i)
            arr.append(i % 3 == 0 ? QJsonValue(QJsonObject{{"bar", "x"}}) : QJsonValue(QJsonObject{{"da", i}, {"bar", i}}));
        arr.append(QJsonValue(42));
        KAirCorrect t(0);
        t.decode(QJsonObject{{"airArr", arr}, {"testRunTime", "slow"}, {"enableCorrect", 3}});
        QCOMPARE(t.count(), t.maxSize());
        QCOMPARE(t.das().size(), t.bars().size());
        QCOMPARE(t.bars().at(0), 0.0);
        // The fixed seed makes a failing sequence repeatable.
        std::mt19937 rng(3);
        std::uniform_real_distribution<double> u(-1e6, 1e6);
        const double specials[] = {std::nan(""), std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity(), 0.0, -0.0,
                                   std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min()};
        t.setEnableCorrect(true);
        for (int i = 0; i < 2000; ++i) {
            const double v = rng() % 4 == 0 ? specials[rng() % 7] : u(rng);
            switch (rng() % 4) {
            // Indexes and sizes run from -5 to 24, past both ends of the table. The cast to int
            // comes before the subtraction, as unsigned values would wrap around instead of going
            // negative.
            case 0: t.setBar(int(rng() % 30) - 5, v); break;
            case 1: t.setDa(int(rng() % 30) - 5, v); break;
            case 2: t.resizeItem(int(rng() % 30) - 5); break;
            default: t.setEnableCorrect(rng() % 2); break;
            }
            const double out = t.barToAd(rng() % 3 == 0 ? specials[rng() % 7] : u(rng));
            // Checked after every single edit, so each table state in between must give a finite
            // voltage within the full scale of 10 set by init().
            QVERIFY(std::isfinite(out) && out >= 0.0 && out <= 10.0);
            QCOMPARE(t.das().size(), t.bars().size());
        }
    }
};

QTEST_GUILESS_MAIN(TestAirCorrect)
#include "test_aircorrect.moc"
