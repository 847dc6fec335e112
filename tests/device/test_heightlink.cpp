// The height controller's link against a peer of the test: command texts,
// the status, settings and alarm replies with their value counts, the screen
// image, the exchange's retry and disconnection, and reconnecting.

#include <QSignalSpy>
#include <QtTest>

#include "kheightcontroller.h"
#include "kusersetting.h"

#include <cmath>
#include <limits>
#include <random>

namespace {

// Plays the far end of the link. The link may call the exchange from its connection task while the
// test thread reads the record, so the lambda, texts() and clear() all take the mutex.
struct Peer
{
    QMutex mutex;
    QList<QPair<int, QByteArray>> sent;
    QMap<QByteArray, QByteArray> answers;
    // Number of coming exchanges to refuse. Each refusal uses one up, and the refused text is
    // still recorded in sent.
    int failNext = 0;

    // The returned function holds a pointer to this Peer, so the Peer must outlive the controller.
    // The tests declare it first, which makes it the last to be destroyed.
    KHeightController::Exchange exchange()
    {
        return [this](int card, const QByteArray &text, QByteArray *reply) {
            QMutexLocker lock(&mutex);
            sent << qMakePair(card, text);
            if (failNext > 0) {
                --failNext;
                return false;
            }
            *reply = answers.value(text);
            // A text with no entry in answers still counts as a successful exchange, only with an
            // empty reply. A failed link has to be asked for through failNext.
            return true;
        };
    }
    QList<QByteArray> texts()
    {
        QMutexLocker lock(&mutex);
        QList<QByteArray> out;
        for (const auto &p : sent)
            out << p.second;
        return out;
    }
    void clear()
    {
        QMutexLocker lock(&mutex);
        sent.clear();
    }
};

// Builds a reply of n values, each closed by a semicolon. Only the first is set by itself; value i
// is otherwise fill + i, so values(3, 1, 100) gives "1;101;102;" and n = 0 gives an empty reply.
QByteArray values(int n, int first = 1, int fill = 0)
{
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out += QByteArray::number(i == 0 ? first : fill + i) + ';';
    return out;
}

} // namespace

// Each test has its own Peer and controller. Where only a live link is needed, setConnTimeOut(1)
// raises it by hand instead of going through init(). The recorded texts are in their sent form, so
// a request for "5;" is looked up as "^PRT_5;".
class TestHeightLink : public QObject
{
    Q_OBJECT

private slots:
    void commandTexts_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QVariantList>("mm");
        QTest::addColumn<QString>("text");
        QTest::newRow("move step") << 11 << QVariantList{-2.5, 100.0} << "11;-2500;100000;";
        // 1.2345 mm is 1234.5 thousandths, and the fraction is dropped rather than rounded.
        QTest::newRow("follow") << 17 << QVariantList{1.2345, 50.0} << "17;1234;50000;";
        QTest::newRow("home") << 0 << QVariantList{} << "0;";
        QTest::newRow("tiny negative truncates toward zero") << 11 << QVariantList{-0.0009, 1.0} << "11;0;1000;";
    }

    void commandTexts()
    {
        QFETCH(int, code);
        QFETCH(QVariantList, mm);
        QFETCH(QString, text);
        QList<int> args;
        for (const QVariant &v : mm) {
            bool ok = false;
            args << KHeightController::thousandths(v.toDouble(), &ok);
            QVERIFY(ok);
        }
        QCOMPARE(KHeightController::commandText(code, args), text);
    }

    void thousandthsRefuseBadNumbers()
    {
        for (double v : {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                         1e9, -1e9}) {
            // ok starts at the opposite of the expected result, so the check fails if the call
            // leaves it untouched.
            bool ok = true;
            QCOMPARE(KHeightController::thousandths(v, &ok), 0);
            QVERIFY(!ok);
        }
        bool ok = false;
        // The largest value that fits: 2147483.647 mm is exactly the top of a 32-bit int, while
        // 1e9 mm above would need 1e12.
        QCOMPARE(KHeightController::thousandths(2147483.647, &ok), 2147483647);
        QVERIFY(ok);
    }

    void silentLinkSendsNothing()
    {
        Peer peer;
        KHeightController h;
        h.setExchange(peer.exchange());
        QCOMPARE(h.ConnTimeOut(), 0);
        QVERIFY(h.getResponse(QStringLiteral("5;")).isEmpty());
        h.refreshStatus();
        h.getSetting();
        h.getAlarms();
        h.sendKeyState(3, true);
        h.closeLoop();
        // The image keeps its full 12288 pixels even when nothing could be asked for.
        QCOMPARE(h.getImage().size(), 192 * 64);
        QVERIFY(peer.texts().isEmpty());
        QVERIFY(!h.connectState());
        QCOMPARE(h.warningIndex(), 1);
    }

    void statusCounts_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("accepted");
        // The count must match exactly, so both neighbours of 35 are refused along with the empty
        // reply.
        QTest::newRow("35") << 35 << true;
        QTest::newRow("34") << 34 << false;
        QTest::newRow("36") << 36 << false;
        QTest::newRow("none") << 0 << false;
    }

    void statusCounts()
    {
        QFETCH(int, count);
        QFETCH(bool, accepted);
        Peer peer;
        KHeightController h(nullptr);
        h.setExchange(peer.exchange());
        h.setConnTimeOut(1);
        // With fill at 100, an expected number shows its place in the reply: 116 is value 16, 122
        // is value 22, and value 1, being 101 thousandths, reads as 0.101 mm.
        peer.answers["^PRT_5;"] = values(count, 1, 100);
        peer.answers["#1ms"] = "33";
        peer.answers["^PRT_22;"] = "1;0;0;0;0;0;0;0;0;0;0;";
        h.refreshStatus();
        QCOMPARE(h.connectState(), accepted);
        if (accepted) {
            QCOMPARE(h.currentHeight(), 0.101);
            QCOMPARE(h.SystemRunState(), 116);
            QCOMPARE(h.ReturnZeroFinish(), 122);
            QCOMPARE(h.statusValue(34), 134);
            QCOMPARE(h.motorState(), 33);
            QVERIFY(h.hardwareEnable());
            // Alarms read, eleven values and the empty last part.
            QCOMPARE(h.chcAlarms().size(), 12);
            QCOMPARE(h.chcAlarms().first(), 1);
            QCOMPARE(h.chcAlarms().last(), 0);
        } else {
            QCOMPARE(h.currentHeight(), 0.0);
            QCOMPARE(h.ReturnZeroFinish(), 0);
            QVERIFY(h.chcAlarms().isEmpty());
        }
        // The poll never resets the controller's latched alarms.
        QVERIFY(!peer.texts().contains("^PRT_15;"));
        // This runs for the refused rows too: an explicit reset must go out even while
        // connectState() is false.
        h.resetAlarm();
        QCOMPARE(peer.texts().last(), QByteArray("^PRT_15;"));
    }

    void zeroLinkFlagDisconnects()
    {
        Peer peer;
        KHeightController h;
        h.setExchange(peer.exchange());
        h.setConnTimeOut(1);
        // The count is right but the first value is 0. The reply is therefore accepted and
        // connectState() turns true, while the link flag drops; only the next poll, which sends
        // nothing, turns connectState() false.
        peer.answers["^PRT_5;"] = values(35, 0);
        h.refreshStatus();
        QVERIFY(h.connectState());
        QCOMPARE(h.ConnTimeOut(), 0);
        peer.clear();
        h.refreshStatus();
        QVERIFY(peer.texts().isEmpty());
        QVERIFY(!h.connectState());
    }

    void settings()
    {
        Peer peer;
        KHeightController h;
        h.setExchange(peer.exchange());
        h.setConnTimeOut(1);
        QByteArray rec;
        // Value i is (i + 1) * 1000, so value 23 is 24000 and reads as 24.0 mm, while value 4
        // stays 5000 because it is not a length.
        for (int i = 0; i < 30; ++i)
            rec += QByteArray::number((i + 1) * 1000) + ';';
        peer.answers["^PRT_6;"] = rec;
        h.getSetting();
        QVERIFY(h.connectState());
        QCOMPARE(h.settingValue(0), 1.0);     // first pierce height, mm
        QCOMPARE(h.settingValue(4), 5000.0);  // piercing mode as it stands
        QCOMPARE(h.settingValue(23), 24.0);   // follow height, mm
        // A 31st value makes the reply invalid: the connection state drops, but the settings read
        // before stay.
        peer.answers["^PRT_6;"] = rec + "5;";
        h.getSetting();
        QVERIFY(!h.connectState());
        QCOMPARE(h.settingValue(0), 1.0);
    }

    void shortAlarmReplyKeepsValues()
    {
        Peer peer;
        KHeightController h;
        h.setExchange(peer.exchange());
        h.setConnTimeOut(1);
        h.setConnectState(true);
        peer.answers["^PRT_22;"] = "1;0;0;0;0;0;0;0;0;0;0;";
        h.getAlarms();
        QCOMPARE(h.chcAlarms().size(), 12);
        peer.answers["^PRT_22;"] = "1;2;";
        h.getAlarms();
        QCOMPARE(h.chcAlarms().size(), 12);
    }

    void screen()
    {
        // The 192 x 64 screen packs eight rows of a column into a byte, 1536 bytes in three chunks
        // of 512. The two escape bytes decode to one, leaving 511, so the byte appended below
        // fills the chunk again.
        QByteArray chunk0(512, char(0xFF)); // inverted: nothing lit
        chunk0[0] = char(0x55);
        chunk0[1] = char(0x01); // escaped 0 -> 0xFF after inversion: column 0 rows 0..7 lit
        chunk0.append(char(0xFE)); // one more byte: inverted 0x01
        QList<bool> px = KHeightController::decodeScreen({chunk0, QByteArray(), QByteArray()});
        QCOMPARE(px.size(), 12288);
        for (int r = 0; r < 8; ++r)
            QVERIFY(px[r * 192 + 0]);
        // Row 8 belongs to the next page, byte 192 of the buffer, which is still 0xFF and so dark.
        QVERIFY(!px[8 * 192 + 0]);
        // Byte 1 of the buffer is column 1's first page; after the escape it
        // holds 0xFF inverted = 0, so column 1 is dark.
        QVERIFY(!px[1]);
        // Hostile chunks: escape at the end, oversize, zero bytes.
        std::mt19937 rng(11);
        for (int i = 0; i < 200; ++i) {
            QList<QByteArray> chunks;
            for (int k = 0; k < 3; ++k) {
                // Lengths run from 0 to 4999, far past the 512 bytes a chunk stands for. The fixed
                // seed repeats the same data on every run.
                QByteArray c(int(rng() % 5000), '\0');
                for (char &b : c)
                    b = char(rng() % 4 == 0 ? 0x55 : rng());
                chunks << c;
            }
            QCOMPARE(KHeightController::decodeScreen(chunks).size(), 12288);
        }
        QCOMPARE(KHeightController::decodeScreen({QByteArray("\x55", 1)}).size(), 12288);
    }

    void imageThroughTheLink()
    {
        Peer peer;
        KHeightController h;
        h.setExchange(peer.exchange());
        h.setConnTimeOut(1);
        h.setConnectState(true);
        // Only the first chunk has an answer. The other two come back empty, yet all three are
        // still requested, in order.
        peer.answers["^PRT_20;0;"] = QByteArray("\x55\x01", 2);
        const QList<bool> px = h.getImage();
        QVERIFY(px[0]);
        QCOMPARE(peer.texts(), (QList<QByteArray>{"^PRT_20;0;", "^PRT_20;1;", "^PRT_20;2;"}));
    }

    void failuresAndReconnect()
    {
        Peer peer;
        KHeightController h;
        h.setConnectDelay(0);
        h.setExchange(peer.exchange());
        // The spy must exist before init(), or a signal sent early by the connection task would be
        // missed.
        QSignalSpy started(&h, &KHeightController::notifyTimerStart);
        h.init(1); // through the motion card: card 1, no card-2 connection
        QTRY_COMPARE(h.ConnTimeOut(), 1);
        // The connection task reads the settings after linking: let it end
        // before the failures below, or it takes one of them.
        QTRY_COMPARE(started.count(), 1);
        h.deInit();
        QSignalSpy warn(&h, &KHeightController::notifyWarning);
        // One failure: retried after 500 ms and linked still.
        peer.failNext = 1;
        h.getResponse(QStringLiteral("4;"));
        QCOMPARE(warn.count(), 1);
        QCOMPARE(h.ConnTimeOut(), 1);
        QVERIFY(!h.isDisconnectNet());
        // Two: disconnected; nothing goes out until reconnect.
        peer.failNext = 2;
        // The first try and its retry both fail, which uses up failNext and takes the link down.
        h.getResponse(QStringLiteral("4;"));
        QVERIFY(h.isDisconnectNet());
        QCOMPARE(h.ConnTimeOut(), 0);
        peer.clear();
        h.getResponse(QStringLiteral("4;"));
        QVERIFY(peer.texts().isEmpty());
        h.reconnect();
        QVERIFY(!h.isDisconnectNet());
        QTRY_COMPARE(h.ConnTimeOut(), 1);
        QTRY_VERIFY(peer.texts().contains("^PRT_6;"));
        // Every request, before and after the reconnect, must carry the card number given to
        // init().
        for (const auto &p : peer.sent)
            QCOMPARE(p.first, 1);
        // Motor status without prefix, closing the loop with it.
        KUserSetting::instance()->setHeightControllerMoterNum(4);
        // The settings object is shared by the whole program, so motor number 4 stays set for
        // later tests. statusCounts, which expects "#1ms", runs earlier because slots run in
        // declared order.
        peer.clear();
        peer.answers["^PRT_5;"] = values(35);
        h.refreshStatus();
        h.closeLoop();
        QVERIFY(peer.texts().contains("#4ms"));
        QVERIFY(peer.texts().contains("^PRT_#4JC"));
    }

    void disabledDoesNothing()
    {
        Peer peer;
        KHeightController h;
        h.setExchange(peer.exchange());
        h.setEnable(false);
        // The link flag is raised on purpose, so the silence can only come from the controller
        // being disabled.
        h.setConnTimeOut(1);
        h.refreshStatus();
        h.getSetting();
        h.closeLoop();
        h.init(1);
        // Gives anything init() might have started time to send before the record is checked.
        QTest::qWait(50);
        QVERIFY(peer.texts().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestHeightLink)
#include "test_heightlink.moc"
