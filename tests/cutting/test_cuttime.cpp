/*
 * Checks KCutTime, which records how long a job has been cutting, counts down to an automatic
 * pause, predicts the total time and compares the cuts made with the plan. Most tests hand it a
 * clock function that reads a local nowMs in milliseconds, so hours pass with one addition. The
 * order is the same in them: set the clock, start the record, move nowMs on, then call the update
 * whose result is read. The job thread test uses the real clock and the event loop instead. Texts
 * are expected in the Chinese of the source, except where the last test installs a translator.
 */
#include <QSignalSpy>
#include <QTranslator>
#include <QThread>
#include <QtTest>

#include <cmath>
#include <limits>

#include "kcuttime.h"

namespace {
// Builds the expected duration text; the numbers go in without leading zeros.
QString clock(int h, int m, int s, int ms)
{
    return QStringLiteral("%1时%2分%3秒%4毫秒").arg(h).arg(m).arg(s).arg(ms);
}
} // namespace

class TestCutTime : public QObject
{
    Q_OBJECT
private slots:
    void durationText_data();
    void durationText();
    void clockText_data();
    void clockText();
    void recordAndContinue();
    void countdown_data();
    void countdown();
    void progressAndPrediction_data();
    void progressAndPrediction();
    void planTypes_data();
    void planTypes();
    void refusedValues();
    void recordFromJobThread();
    void runningTime();
    void languageChosenLater();
};

void TestCutTime::durationText_data()
{
    QTest::addColumn<double>("t");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << clock(0, 0, 0, 0);
    QTest::newRow("half minute") << 59.5 << clock(0, 0, 59, 500);
    // Rounding to whole milliseconds comes before splitting into units: 3599.9996 s is 3,599,999.6
    // ms, which rounds to 3,600,000 and so to exactly one hour. Rounding the milliseconds last
    // would give 59 minutes, 59 seconds and 1000 ms.
    QTest::newRow("ms carries into the hour") << 3599.9996 << clock(1, 0, 0, 0);
    QTest::newRow("ms carries into the minute") << 119.9996 << clock(0, 2, 0, 0);
    // Half a millisecond goes up: 1999.5 becomes 2000. In the next row 1999.4 stays at 1999.
    QTest::newRow("ms carries into the second") << 1.9995 << clock(0, 0, 2, 0);
    QTest::newRow("below the carry") << 1.9994 << clock(0, 0, 1, 999);
    // 25 hours are 90,000 s, leaving 61.25 s; the hours do not start again at 24.
    QTest::newRow("hours past a day") << 90061.25 << clock(25, 1, 1, 250);
    QTest::newRow("negative shown as zero") << -5.0 << clock(0, 0, 0, 0);
    QTest::newRow("nan shown as zero") << std::numeric_limits<double>::quiet_NaN() << clock(0, 0, 0, 0);
    QTest::newRow("inf shown as zero") << std::numeric_limits<double>::infinity() << clock(0, 0, 0, 0);
    // The expected text comes from durationText itself: any length above the cap has to read like
    // 1e12 seconds.
    QTest::newRow("huge capped") << 1e300 << KCutTime::durationText(1e12);
}

void TestCutTime::durationText()
{
    QFETCH(double, t);
    QFETCH(QString, text);
    QCOMPARE(KCutTime::durationText(t), text);
    KCutTime ct;
    ct.calcWorkCutTime(t);
    QCOMPARE(ct.showWorkCutTime(), text);
    QCOMPARE(ct.cutTime(), 0.0); // the shown text only
}

void TestCutTime::clockText_data()
{
    QTest::addColumn<QTime>("q");
    QTest::addColumn<QString>("text");
    QTest::newRow("no leading zeros") << QTime(1, 2, 3) << QStringLiteral("1时2分3秒");
    QTest::newRow("midnight") << QTime(0, 0) << QStringLiteral("0时0分0秒");
    // The 999 ms are cut off, not rounded up into the next day.
    QTest::newRow("last second") << QTime(23, 59, 59, 999) << QStringLiteral("23时59分59秒");
    // The parts of an invalid QTime are -1 and must not reach the text.
    QTest::newRow("invalid") << QTime() << QStringLiteral("0时0分0秒");
}

void TestCutTime::clockText()
{
    QFETCH(QTime, q);
    QFETCH(QString, text);
    QCOMPARE(KCutTime::formatClockText(q), text);
}

void TestCutTime::recordAndContinue()
{
    qint64 nowMs = 1'700'000'000'000;
    KCutTime ct;
    ct.setClock([&] { return nowMs; });
    // Created before the start, so that it counts both changes, one for the start and one for the
    // end.
    QSignalSpy recording(&ct, &KCutTime::isRecordingChanged);
    ct.startRecordCutTime();
    QVERIFY(ct.isRecording());
    nowMs += 90'000;
    ct.upDateCutTime();
    QCOMPARE(ct.cutTime(), 90.0);
    QCOMPARE(ct.showWorkCutTime(), clock(0, 1, 30, 0));
    ct.endRecordCutTime();
    QVERIFY(!ct.isRecording());
    QCOMPARE(ct.cutTime(), 90.0); // kept after the end
    QCOMPARE(ct.cutCountdown(), QTime(0, 0));
    QCOMPARE(recording.count(), 2);

    // A breakpoint continue an hour later goes on from 90 s; the countdown starts in full.
    ct.setOutofCutTimeAutoPauseType(1);
    nowMs += 3'600'000;
    // The hour between the two runs is not counted: 90 s from before plus 10.5 s give 100.5.
    ct.continueRecordCutTime();
    nowMs += 10'500;
    ct.upDateCutTime();
    QCOMPARE(ct.cutTime(), 100.5);
    ct.updateCountdown();
    // Type 1 lasts ten minutes. 600 - 10.5 leaves 589.5 s, which is shown rounded up as 590, or 9
    // min 50 s; the 90 s cut earlier take nothing off.
    QCOMPARE(ct.cutCountdownString(), QStringLiteral("0时9分50秒"));

    // A fresh start resets the time.
    ct.startRecordCutTime();
    QCOMPARE(ct.cutTime(), 0.0);
    nowMs += 250;
    ct.upDateCutTime();
    QCOMPARE(ct.cutTime(), 0.25);
}

void TestCutTime::countdown_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("autoPause");
    QTest::addColumn<qint64>("tickAfterMs");
    QTest::addColumn<bool>("pauses");
    QTest::addColumn<QString>("text");
    // Type 0 lasts ten seconds, so after one second nine are left.
    QTest::newRow("10 s, one second in") << 0 << true << qint64(1000) << false << QStringLiteral("0时0分9秒");
    QTest::newRow("10 s, ten seconds, pauses") << 0 << true << qint64(10'000) << true << QString();
    // A tick that comes 15 s too late still asks for the pause, and no negative time is shown.
    QTest::newRow("10 s, late tick past zero") << 0 << true << qint64(25'000) << true << QString();
    // With the option off the countdown ends without a request. No tick came while time was left,
    // so there is no text to keep.
    QTest::newRow("10 s, option off") << 0 << false << qint64(10'000) << false << QString();
    QTest::newRow("6 h, after 1 h") << 8 << true << qint64(3'600'000) << false << QStringLiteral("5时0分0秒");
    // 1800 - 1799.5 leaves half a second, shown as 1: the text does not reach zero while time
    // remains.
    QTest::newRow("half hour, 29:59.5") << 2 << true << qint64(1'799'500) << false << QStringLiteral("0时0分1秒");
}

void TestCutTime::countdown()
{
    QFETCH(int, type);
    QFETCH(bool, autoPause);
    QFETCH(qint64, tickAfterMs);
    QFETCH(bool, pauses);
    QFETCH(QString, text);
    qint64 nowMs = 1'000'000;
    KCutTime ct;
    ct.setClock([&] { return nowMs; });
    QVERIFY(ct.setOutofCutTimeAutoPauseType(type));
    ct.setIsOutofCutTimeAutoPause(autoPause);
    QSignalSpy pause(&ct, &KCutTime::autoPauseRequested);
    ct.startRecordCutTime();
    // Starting alone shows no countdown; the first text comes with an update.
    QCOMPARE(ct.cutCountdownString(), QString());
    nowMs += tickAfterMs;
    ct.updateCountdown();
    QCOMPARE(pause.count(), pauses ? 1 : 0);
    QCOMPARE(ct.cutCountdownString(), text);
    if (pauses) {
        QVERIFY(!ct.isOutofCutTimeAutoPause()); // chosen again for the next job
        nowMs += 1000;
        // A further tick after the end must not ask for the pause again.
        ct.updateCountdown();
        QCOMPARE(pause.count(), 1); // once
    }
    if (!autoPause) {
        // The last positive text stays once it has run out.
        nowMs -= 1000;
        // Going back one second leaves 9 s elapsed of 10, so the text is 1 s; the tick at 14 s
        // must then keep it.
        ct.updateCountdown();
        const QString last = ct.cutCountdownString();
        QCOMPARE(last, QStringLiteral("0时0分1秒"));
        nowMs += 5000;
        ct.updateCountdown();
        QCOMPARE(ct.cutCountdownString(), last);
    }
    // Switched on again, so that the check below shows endRecordCutTime itself switching it off.
    ct.setIsOutofCutTimeAutoPause(true);
    ct.endRecordCutTime();
    QVERIFY(!ct.isOutofCutTimeAutoPause());
    QCOMPARE(ct.cutCountdownString(), QString());
}

void TestCutTime::progressAndPrediction_data()
{
    QTest::addColumn<double>("queue");
    QTest::addColumn<double>("progress");
    QTest::addColumn<double>("predict"); // after 30 s of cutting
    // The prediction is the time cut so far divided by the progress: 30 / 0.25 = 120.
    QTest::newRow("a quarter") << 0.25 << 0.25 << 120.0;
    QTest::newRow("none yet") << 0.0 << 0.0 << 30.0;
    // The progress is kept as it is, but too small a share would blow up the division, so the
    // prediction falls back to the 30 s already cut.
    QTest::newRow("below the floor") << 0.0005 << 0.0005 << 30.0;
    // Progress is held between 0 and 1, so the prediction is 30 / 1. Infinity is treated like this
    // row, NaN like zero.
    QTest::newRow("more than all") << 1.7 << 1.0 << 30.0;
    QTest::newRow("negative") << -0.3 << 0.0 << 30.0;
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 0.0 << 30.0;
    QTest::newRow("inf") << std::numeric_limits<double>::infinity() << 1.0 << 30.0;
}

void TestCutTime::progressAndPrediction()
{
    QFETCH(double, queue);
    QFETCH(double, progress);
    QFETCH(double, predict);
    qint64 nowMs = 5'000;
    KCutTime ct;
    ct.setClock([&] { return nowMs; });
    ct.startRecordCutTime();
    ct.computeCuttingProgress(queue);
    QCOMPARE(ct.cuttingProgress(), progress);
    nowMs += 30'000;
    ct.upDateCutTime();
    QCOMPARE(ct.predictTime(), predict);
}

void TestCutTime::planTypes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("plan");
    QTest::addColumn<bool>("endsJob");
    QTest::addColumn<bool>("forbids");
    // Type 0 does nothing when the plan is reached, type 1 ends the job and type 2 forbids further
    // cutting. A count equal to the plan already counts as reached.
    QTest::newRow("0 reached") << 0 << 5 << 5 << false << false;
    QTest::newRow("1 reached") << 1 << 5 << 5 << true << false;
    QTest::newRow("1 short") << 1 << 4 << 5 << false << false;
    QTest::newRow("2 reached") << 2 << 5 << 5 << false << true;
    QTest::newRow("2 past") << 2 << 9 << 5 << false << true;
    QTest::newRow("2 short") << 2 << 4 << 5 << false << false;
}

void TestCutTime::planTypes()
{
    QFETCH(int, type);
    QFETCH(int, current);
    QFETCH(int, plan);
    QFETCH(bool, endsJob);
    QFETCH(bool, forbids);
    KCutTime ct;
    QSignalSpy forbid(&ct, &KCutTime::planForbidChanged);
    // With a plan of 1000 and no cuts made, choosing the type does not meet the limit yet.
    QVERIFY(ct.setPlanCutCount(1000));
    QVERIFY(ct.setCutFinashPlanType(type));
    QVERIFY(ct.setPlanCutCount(plan));
    QVERIFY(ct.setCurrentCutCount(current - 1));
    // Takes the count from one below to the wanted value. In the "2 past" row the limit of 5 is
    // already passed at 8, and the step to 9 must not signal again, since the signal marks a
    // change only.
    ct.countCut();
    QCOMPARE(ct.currentCutCount(), current);
    QCOMPARE(ct.planEndsJob(), endsJob);
    QCOMPARE(ct.planForbidsCutting(), forbids);
    QCOMPARE(forbid.count(), forbids ? 1 : 0);
    if (forbids) {
        QCOMPARE(forbid.last().at(0).toBool(), true);
        QVERIFY(ct.setCurrentCutCount(0)); // "清零" clears the warning
        QCOMPARE(forbid.count(), 2);
        QCOMPARE(forbid.last().at(0).toBool(), false);
    }
}

void TestCutTime::refusedValues()
{
    KCutTime ct;
    // The valid types are 0 to 8, so -1 and 9 are the nearest values outside. A refused value
    // leaves the old one in place, here 0.
    for (int bad : {-1, 9, 100, INT_MIN, INT_MAX})
        QVERIFY(!ct.setOutofCutTimeAutoPauseType(bad));
    QCOMPARE(ct.outofCutTimeAutoPauseType(), 0);
    // Here the valid range is 0 to 2.
    for (int bad : {-1, 3, INT_MIN})
        QVERIFY(!ct.setCutFinashPlanType(bad));
    QCOMPARE(ct.cutFinashPlanType(), 0);
    QVERIFY(!ct.setPlanCutCount(-1));
    QVERIFY(!ct.setCurrentCutCount(INT_MIN));
    // The largest int is accepted as a count, and the next cut then leaves it there instead of
    // wrapping to a negative number.
    QVERIFY(ct.setCurrentCutCount(INT_MAX));
    ct.countCut(); // no overflow
    QCOMPARE(ct.currentCutCount(), INT_MAX);
    // An unknown type gives -1, which cannot be mistaken for a length.
    QCOMPARE(KCutTime::countdownSeconds(9), -1);
    QCOMPARE(KCutTime::countdownSeconds(3), 3600);
}

// The job thread starts and ends the record: the timers are driven on the owner's thread.
void TestCutTime::recordFromJobThread()
{
    KCutTime ct;
    QThread *job = QThread::create([&ct] {
        ct.startRecordCutTime();
        ct.computeCuttingProgress(0.5);
        ct.countCut();
    });
    job->start();
    // This blocks the owner's thread, so the calls made by the job must return without waiting for
    // it; otherwise the job could not finish and the wait would run out.
    QVERIFY(job->wait(5000));
    delete job;
    // The start takes effect on this thread, so the state is polled with the event loop running
    // instead of being read once.
    QTRY_VERIFY_WITH_TIMEOUT(ct.isRecording(), 2000);
    QTRY_COMPARE_WITH_TIMEOUT(ct.cuttingProgress(), 0.5, 2000);
    QCOMPARE(ct.currentCutCount(), 1);

    QThread *end = QThread::create([&ct] { ct.endRecordCutTime(); });
    end->start();
    QVERIFY(end->wait(5000));
    delete end;
    QTRY_VERIFY_WITH_TIMEOUT(!ct.isRecording(), 2000);
    // The clock no longer counts.
    const double t = ct.cutTime();
    // Long enough, with events being handled, for a timer left running to move the real time on.
    QTest::qWait(300);
    QCOMPARE(ct.cutTime(), t);
}

void TestCutTime::runningTime()
{
    qint64 nowMs = 0;
    KCutTime ct;
    ct.setClock([&] { return nowMs; });
    ct.startRunningClock();
    QCOMPARE(ct.softwareRunningTimeString(), QStringLiteral("0时0分0秒"));
    // 3723 seconds and 999 ms after the start; the text drops the fraction and reads 1 h 2 min 3
    // s.
    nowMs = (3600 + 2 * 60 + 3) * 1000 + 999;
    ct.updateRunningTime();
    QCOMPARE(ct.softwareRunningTime(), QTime(1, 2, 3));
    QCOMPARE(ct.softwareRunningTimeString(), QStringLiteral("1时2分3秒"));
    // The clock now lies before the start, and the running time must show zero, not a negative or
    // invalid time.
    nowMs = -50'000; // the wall clock stepped back
    ct.updateRunningTime();
    QCOMPARE(ct.softwareRunningTime(), QTime(0, 0));
}

namespace {
// Stands in for the program's English translation of the duration texts.
class EnglishTimes : public QTranslator
{
public:
    // No file is loaded, so the base class would report itself empty, and for an empty translator
    // installTranslator sends no language change.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char * = nullptr, int = -1) const override
    {
        if (qstrcmp(context, "KCutTime") != 0)
            return QString();
        if (qstrcmp(source, "%1时%2分%3秒%4毫秒") == 0)
            return QStringLiteral("%1 h %2 min %3 s %4 ms");
        // The running time is put together from separate parts. Only the hour has a translation
        // here, so the test can check no more than the beginning of that text.
        if (qstrcmp(source, "%1时") == 0)
            return QStringLiteral("%1 h ");
        return QString();
    }
};
} // namespace

// The job panel's texts are made before the operator's language is loaded;
// loading it makes them again, the last shown duration kept.
void TestCutTime::languageChosenLater()
{
    KCutTime ct;
    ct.calcWorkCutTime(90.5);
    QCOMPARE(ct.showWorkCutTime(), QStringLiteral("0时1分30秒500毫秒"));
    QSignalSpy changed(&ct, &KCutTime::showWorkCutTimeChanged);
    QSignalSpy running(&ct, &KCutTime::softwareRunningTimeStringChanged);
    EnglishTimes english;
    QCoreApplication::installTranslator(&english);
    // Gives language-change events that were posted rather than sent the chance to arrive before
    // the texts are read.
    QCoreApplication::processEvents();
    // Made anew from the remembered 90.5 seconds, since a finished text could not be translated.
    // No new calcWorkCutTime call is needed.
    QCOMPARE(ct.showWorkCutTime(), QStringLiteral("0 h 1 min 30 s 500 ms"));
    QCOMPARE(changed.count(), 1);
    QVERIFY(ct.softwareRunningTimeString().startsWith(QStringLiteral("0 h ")));
    QCOMPARE(running.count(), 1);
    QCoreApplication::removeTranslator(&english);
    QCoreApplication::processEvents();
    // Taking the translator out is a language change as well, so the source text returns with the
    // same duration.
    QCOMPARE(ct.showWorkCutTime(), QStringLiteral("0时1分30秒500毫秒"));
}

QTEST_MAIN(TestCutTime)
#include "test_cuttime.moc"
