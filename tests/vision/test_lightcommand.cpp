// The light-source commands never carry a value the card cannot take.
#include "klightcommand.h"

#include <QtTest>

#include <limits>

// Compares the command text for the light source byte for byte, so the spaces, the comma and the
// two decimals all count. QtTest calls pwm once for each row of pwm_data, with a frequency, a duty
// and the bytes they must give; a new limit case needs just a new row there. The open and close
// commands take no values and are checked on their own.
class TestLightCommand : public QObject
{
    Q_OBJECT

private slots:
    void pwm_data();
    void pwm();
    void switching();
};

void TestLightCommand::pwm_data()
{
    QTest::addColumn<double>("frequency");
    QTest::addColumn<double>("duty");
    QTest::addColumn<QByteArray>("command");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("the dialog's ordinary value") << 5000.0 << 37.5 << QByteArray("epwm 5000.00,37.50");
    QTest::newRow("full") << 5000.0 << 100.0 << QByteArray("epwm 5000.00,100.00");
    QTest::newRow("dark") << 5000.0 << 0.0 << QByteArray("epwm 5000.00,0.00");
    // A NaN frequency gives 5000.00, not an end of the range, while an infinite duty is clamped to
    // 100.00.
    QTest::newRow("NaN and infinity") << nan << inf << QByteArray("epwm 5000.00,100.00");
    QTest::newRow("NaN duty stays dark") << 5000.0 << nan << QByteArray("epwm 5000.00,0.00");
    QTest::newRow("negative duty") << 5000.0 << -3.0 << QByteArray("epwm 5000.00,0.00");
    QTest::newRow("duty above 100") << 5000.0 << 250.0 << QByteArray("epwm 5000.00,100.00");
    QTest::newRow("infinite frequency") << inf << 50.0 << QByteArray("epwm 100000.00,50.00");
    // Infinite frequencies go to the nearer end of 1 to 100000.
    QTest::newRow("negative infinite frequency") << -inf << 50.0 << QByteArray("epwm 1.00,50.00");
    QTest::newRow("zero frequency") << 0.0 << 50.0 << QByteArray("epwm 1.00,50.00");
    QTest::newRow("huge values") << 1e300 << -1e300 << QByteArray("epwm 100000.00,0.00");
}

void TestLightCommand::pwm()
{
    QFETCH(double, frequency);
    QFETCH(double, duty);
    QFETCH(QByteArray, command);
    QCOMPARE(KLightCommand::pwm(frequency, duty), command);
}

void TestLightCommand::switching()
{
    QCOMPARE(KLightCommand::open(), QByteArray("epwm open"));
    QCOMPARE(KLightCommand::close(), QByteArray("epwm close"));
}

QTEST_GUILESS_MAIN(TestLightCommand)
#include "test_lightcommand.moc"
