// The simulated height controller's edge search over a sheet outline: the
// head settles only over the sheet, the edge is sensed where the nozzle
// leaves it (for turned sheets too), the head then docks; without an outline
// the search ends after its delay; bad outlines are refused.
#include "mccsimclient.h"

#include <QTest>

#include <cmath>

class TestEdgePlate : public QObject
{
    Q_OBJECT

    MccSimClient m_sim;

    QByteArray ask(const QByteArray &cmd, int card)
    {
        QByteArray answer;
        if (m_sim.getResponse(card, cmd, &answer, 4096) != 0)
            return QByteArray("<failed>");
        return answer;
    }
    int st(int index)
    {
        const QList<QByteArray> parts = ask("5;", 2).split(';');
        return parts.value(index, "-99").toInt();
    }
    bool machine(const QByteArray &extra)
    {
        if (m_sim.reset("card2=1;motor1.enabled=1;motor2.enabled=1;hc.delay.follow=100;hc.delay.lift=100;"
                        "I124=10;I224=10;"
                        + extra)
            != 0)
            return false;
        m_sim.setClock(0);
        return m_sim.open(1) == 0 && m_sim.open(2) == 0;
    }
    // Advances the card clock in small steps until the status value is set.
    bool advanceUntil(int index, int ms)
    {
        for (int t = 0; t < ms; t += 5) {
            if (st(index) & 1)
                return true;
            m_sim.advance(5);
        }
        return st(index) & 1;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString()));
        // A whole program run gets its sheet from the environment, read when
        // the card is first used.
        qputenv("MOTCARD_SIM_PLATE", "10,5,100,80,2");
        QCOMPARE(m_sim.hcValue("plate"), 1.0);
        QCOMPARE(m_sim.reset(), 0);
        QCOMPARE(m_sim.hcValue("plate"), 0.0);
    }

    // A sheet with its corner at (10, 5), 100 x 80, turned by the angle; the
    // head starts at (x, y) and jogs towards negative along the motor.
    void sensedAtTheEdge_data()
    {
        QTest::addColumn<double>("angle");
        QTest::addColumn<int>("motor");
        QTest::addColumn<QPointF>("start");
        QTest::newRow("square, along x") << 0.0 << 1 << QPointF(40, 30);
        QTest::newRow("square, along y") << 0.0 << 2 << QPointF(40, 30);
        QTest::newRow("turned 1 degree, along x") << 1.0 << 1 << QPointF(40, 30);
        QTest::newRow("turned -3 degrees, along y") << -3.0 << 2 << QPointF(40, 30);
        QTest::newRow("turned 30 degrees, along x") << 30.0 << 1 << QPointF(30, 40);
    }
    void sensedAtTheEdge()
    {
        QFETCH(double, angle);
        QFETCH(int, motor);
        QFETCH(QPointF, start);
        QVERIFY(machine(QStringLiteral("hc.plate.x=10;hc.plate.y=5;hc.plate.width=100;hc.plate.height=80;"
                                       "hc.plate.angle=%1;motor1.position=%2;motor2.position=%3")
                            .arg(angle)
                            .arg(start.x())
                            .arg(start.y())
                            .toLatin1()));
        QCOMPARE(m_sim.hcValue("plate"), 1.0);
        QCOMPARE(ask("14;1000;200;", 2), QByteArray("OK"));
        QCOMPARE(st(10), 1); // searching
        QCOMPARE(st(12) & 1, 0);
        QVERIFY(advanceUntil(12, 300)); // settled over the sheet at the gap
        QCOMPARE(st(1), 39000);
        QCOMPARE(st(11), 0);
        QCOMPARE(ask(QByteArray("#") + QByteArray::number(motor) + "j-", 1), QByteArray("OK"));
        QVERIFY(advanceUntil(11, 20000));
        QCOMPARE(st(12) & 1, 0);
        QCOMPARE(st(10), 0);
        // The crossing of the probe line with the sheet's left (x) or bottom (y) edge.
        const double a = angle * M_PI / 180.0;
        const QPointF corner(10, 5);
        QPointF expected;
        if (motor == 1) {
            const QPointF dir(-std::sin(a), std::cos(a));
            expected = corner + (start.y() - corner.y()) / dir.y() * dir;
        } else {
            const QPointF dir(std::cos(a), std::sin(a));
            expected = corner + (start.x() - corner.x()) / dir.x() * dir;
        }
        const QPointF sensed(m_sim.hcValue("edge_x"), m_sim.hcValue("edge_y"));
        QVERIFY2(std::hypot(sensed.x() - expected.x(), sensed.y() - expected.y()) < 0.02,
                 qPrintable(QStringLiteral("%1,%2 for %3,%4")
                                .arg(sensed.x())
                                .arg(sensed.y())
                                .arg(expected.x())
                                .arg(expected.y())));
        QVERIFY(advanceUntil(13, 300)); // docked after the lift
        QCOMPARE(st(1), 10000);
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }

    // Nothing under the nozzle: the head never settles, so no edge comes
    // even when the nozzle then passes over the sheet and off it again.
    void offTheSheetNeverSettles()
    {
        QVERIFY(machine("hc.plate.x=100;hc.plate.y=0;hc.plate.width=50;hc.plate.height=50;"
                        "motor1.position=200;motor2.position=20"));
        QCOMPARE(ask("14;1000;200;", 2), QByteArray("OK"));
        m_sim.advance(500);
        QCOMPARE(st(12) & 1, 0);
        ask("#1j-", 1);
        m_sim.advance(20000); // 200 mm: across the sheet and beyond
        QCOMPARE(st(11), 0);
        QCOMPARE(st(12) & 1, 0);
        QVERIFY(std::isnan(m_sim.hcValue("edge_x")));
        QVERIFY(m_sim.hcEventTexts().filter(QStringLiteral("edge no sheet")).size() == 1);
        // a stop ends the search
        ask("4;", 2);
        QCOMPARE(st(10), 0);
    }

    // A stop or a lift during the search ends it: no edge afterwards.
    void endedByACommand_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::newRow("stop") << QByteArray("4;");
        QTest::newRow("lift") << QByteArray("3;100000;");
        QTest::newRow("follow") << QByteArray("17;1000;100000;");
    }
    void endedByACommand()
    {
        QFETCH(QByteArray, command);
        QVERIFY(machine("hc.plate.x=0;hc.plate.y=0;hc.plate.width=50;hc.plate.height=50;"
                        "motor1.position=10;motor2.position=10"));
        ask("14;1000;200;", 2);
        QVERIFY(advanceUntil(12, 300));
        QCOMPARE(ask(command, 2), QByteArray("OK"));
        QCOMPARE(st(10), 0);
        ask("#1j-", 1);
        m_sim.advance(3000);
        QCOMPARE(st(11), 0);
    }

    // Without an outline the edge comes after the edge delay wherever the
    // head is, the in-place bit before it.
    void withoutOutline()
    {
        QVERIFY(machine("hc.delay.edge=400"));
        QCOMPARE(m_sim.hcValue("plate"), 0.0);
        ask("14;", 2);
        m_sim.advance(150);
        QCOMPARE(st(12) & 1, 1);
        QCOMPARE(st(11), 0);
        m_sim.advance(260);
        QCOMPARE(st(11), 1);
        QCOMPARE(st(12) & 1, 0);
    }

    void refusedOutlines_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<double>("value");
        QTest::newRow("zero width") << QByteArray("plate.width") << 0.0;
        QTest::newRow("negative height") << QByteArray("plate.height") << -5.0;
        QTest::newRow("no number") << QByteArray("plate.x") << std::nan("");
        QTest::newRow("infinite") << QByteArray("plate.y") << HUGE_VAL;
        QTest::newRow("huge") << QByteArray("plate.x") << 1e12;
        QTest::newRow("angle beyond a turn") << QByteArray("plate.angle") << 720.0;
        QTest::newRow("unknown field") << QByteArray("plate.depth") << 1.0;
        QTest::newRow("plate other than 0") << QByteArray("plate") << 1.0;
    }
    void refusedOutlines()
    {
        QFETCH(QByteArray, name);
        QFETCH(double, value);
        QVERIFY(machine(QByteArray()));
        QCOMPARE(m_sim.hcSetValue(name, value), -1);
        QCOMPARE(m_sim.hcValue("plate"), 0.0);
        if (std::isfinite(value))
            QCOMPARE(m_sim.reset("card2=1;hc." + name + "=" + QByteArray::number(value)), -1);
        // a good field defines the outline, "plate" 0 removes it
        QCOMPARE(m_sim.hcSetValue("plate.width", 10), 0);
        QCOMPARE(m_sim.hcValue("plate"), 1.0);
        QCOMPARE(m_sim.hcSetValue("plate", 0), 0);
        QCOMPARE(m_sim.hcValue("plate"), 0.0);
    }
};

QTEST_GUILESS_MAIN(TestEdgePlate)
#include "test_edgeplate.moc"
