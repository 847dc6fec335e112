// The warning registry and the action gate: which standing warnings refuse
// which actions, the warning bar's text, the stop requirement, input
// warnings by level, and the manual-reset latch.

#include <QSignalSpy>
#include <QtTest>

#include "kusersetting.h"
#include "kwarningmanager.h"

#include <random>

// Each slot builds its own KWarningManager and calls its init(), so no registration or raised
// warning carries over between slots. What they do share is the KUserSetting singleton, which
// decides whether warnings latch.
class TestWarningManager : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void builtinTable();
    void gate_data();
    void gate();
    void barText();
    void inputWarnings_data();
    void inputWarnings();
    void registrations();
    void manualReset();
    void repeatedRaiseNotifies();
    void hostileCalls();
};

void TestWarningManager::init()
{
    // Qt Test runs this before every test function. A failed check in manualReset() returns before
    // its last line, so without this reset the latch setting would stay on and change the slots
    // after it.
    KUserSetting::instance()->setIsHandleResetWarning(false);
}

void TestWarningManager::builtinTable()
{
    const QStringList keys = KWarningManager::builtinKeys();
    // The key list may repeat an entry, so distinct keys are counted through a set. The next check
    // pins one key that stands in the list twice.
    QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), 55);
    QCOMPARE(keys.count(QStringLiteral("调高器跟随误差错误")), 2);
    KWarningManager m;
    m.init();
    // Clearing a warning succeeds just for a registered key, so this proves that init() registered
    // every listed key, without raising anything.
    for (const QString &k : keys)
        QVERIFY2(m.setWarning(k, false), qPrintable(k));
    QVERIFY(!m.setWarning(QStringLiteral("不存在的报警"), true));
    QVERIFY(!m.hasWarning());
    // Refusal texts of the seven gate codes, none for others.
    const QStringList texts = {"当前存在报警，禁止切割！",   "当前存在报警，禁止操作激光！", "当前存在报警，禁止跟随！",
                               "当前存在报警，禁止回原点！", "当前存在报警，禁止移动！",    "当前存在报警，禁止XJog运动",
                               "当前存在报警，禁止YJog运动"};
    for (int a = 0; a < 7; ++a)
        QCOMPARE(KWarningManager::refusalText(a), texts[a]);
    QVERIFY(KWarningManager::refusalText(7).isEmpty());
    QVERIFY(KWarningManager::refusalText(-1).isEmpty());
}

void TestWarningManager::gate_data()
{
    QTest::addColumn<QString>("key");
    // The position in the string is the action code. "1110000" refuses codes 0 to 2 (cutting,
    // laser, following) and lets 3 to 6 (homing, moving, X and Y jog) pass.
    QTest::addColumn<QString>("refused"); // one character per action 0..6
    // The stop requirement is separate from the refusals: the two limit rows refuse three actions
    // and still ask for no stop.
    QTest::addColumn<bool>("needStop");
    QTest::newRow("limit") << "X轴正限位有效" << "1110000" << false;
    QTest::newRow("second platform limit") << "Z轴第二平台负限位有效" << "1110000" << false;
    QTest::newRow("servo") << "X轴伺服报警" << "1111111" << true;
    QTest::newRow("following error") << "Y2轴跟随误差报警" << "1111111" << true;
    QTest::newRow("height controller") << "调高器碰撞报警" << "1111000" << true;
    QTest::newRow("height limit") << "调高器上限位有效" << "1111000" << true;
    // Code 3 stays open here while code 4 is refused: a machine that is not homed has to be able
    // to home.
    QTest::newRow("not homed") << "未回原点报警" << "1110100" << true;
    QTest::newRow("card") << "板卡未连接" << "1111100" << true;
    QTest::newRow("count reached") << "设定的加工次数已达到" << "1111100" << true;
    QTest::newRow("light curtain") << "光栅报警" << "1111100" << true;
}

void TestWarningManager::gate()
{
    QFETCH(QString, key);
    QFETCH(QString, refused);
    QFETCH(bool, needStop);
    KWarningManager m;
    m.init();
    QSignalSpy lines(&m, &KWarningManager::warningLine);
    // The range goes one code past each end of 0..6. With nothing raised every code passes, and
    // passing reports no line.
    for (int a = -1; a <= 7; ++a)
        QVERIFY(m.allowAction(a));
    QCOMPARE(lines.count(), 0);
    QVERIFY(m.setWarning(key, true));
    // Raising reports a line by itself, which is why the loop below clears the spy before it
    // counts the lines of a refusal.
    QCOMPARE(lines.count(), 1);
    QCOMPARE(m.warningNeedStop(), needStop);
    for (int a = 0; a < 7; ++a) {
        const bool refuse = refused.at(a) == QLatin1Char('1');
        lines.clear();
        // The silent call comes first, so the zero count after it and the count after the second
        // call can be told apart without another clear.
        QCOMPARE(m.allowAction(a, false), !refuse);
        QCOMPARE(lines.count(), 0); // without message nothing is reported
        QCOMPARE(m.allowAction(a, true), !refuse);
        QCOMPARE(lines.count(), refuse ? 1 : 0);
        if (refuse)
            QCOMPARE(lines.at(0).at(0).toString(), KWarningManager::refusalText(a));
    }
    // With the warning still raised, codes outside 0..6 pass: the gate refuses known actions and
    // lets the rest through, up to the largest int.
    QVERIFY(m.allowAction(7));
    QVERIFY(m.allowAction(-1));
    QVERIFY(m.allowAction(std::numeric_limits<int>::max()));
    // Clearing the last warning brings the flag, the stop requirement, the bar text and the gate
    // back at once, with no updateWarning() call in between.
    QVERIFY(m.setWarning(key, false));
    QVERIFY(!m.hasWarning());
    QVERIFY(!m.warningNeedStop());
    QVERIFY(m.showWarningString().isEmpty());
    for (int a = 0; a < 7; ++a)
        QVERIFY(m.allowAction(a));
}

void TestWarningManager::barText()
{
    KWarningManager m;
    m.init();
    // Y is raised before X on purpose, so that a bar in raising order would fail the comparison
    // below.
    m.setWarning(QStringLiteral("Y轴伺服报警"), true);
    m.setWarning(QStringLiteral("X轴伺服报警"), true);
    // Key order, not raising order.
    QCOMPARE(m.showWarningString(), QStringLiteral("报警：X轴伺服报警，Y轴伺服报警"));
    // The last argument is the level that counts as a warning. It is true here, so the report of
    // true on the next line raises the input.
    m.regInputWarning(3, QStringLiteral("急停按钮"), true, true, true, true, true, true, true, true);
    m.setInputWarning(3, true);
    QCOMPARE(m.showWarningString(), QStringLiteral("报警：X轴伺服报警，Y轴伺服报警，急停按钮"));
    const WarningDiscript all = m.allWarnings();
    QCOMPARE(all.id, QStringLiteral("all"));
    QVERIFY(all.isWarning());
}

void TestWarningManager::inputWarnings_data()
{
    QTest::addColumn<bool>("highIsWarning");
    QTest::addColumn<bool>("level");
    QTest::addColumn<bool>("raised");
    // The four rows cover both settings at both levels; the input is raised exactly when the level
    // equals highIsWarning.
    QTest::newRow("normally open, high") << true << true << true;
    QTest::newRow("normally open, low") << true << false << false;
    QTest::newRow("normally closed, low") << false << false << true;
    QTest::newRow("normally closed, high") << false << true << false;
}

void TestWarningManager::inputWarnings()
{
    QFETCH(bool, highIsWarning);
    QFETCH(bool, level);
    QFETCH(bool, raised);
    KWarningManager m;
    m.init();
    // A gas alarm: no forbid flags, yet a running job must stop.
    QVERIFY(m.regInputWarning(12, QStringLiteral("氧气报警"), false, false, false, false, false, false, false,
                              highIsWarning));
    QVERIFY(m.setInputWarning(12, level));
    QCOMPARE(m.hasWarning(), raised);
    QCOMPARE(m.warningNeedStop(), raised);
    QCOMPARE(m.showWarningString(), raised ? QStringLiteral("报警：氧气报警") : QString());
    for (int a = 0; a < 7; ++a)
        QVERIFY(m.allowAction(a));
    // Input 13 was not registered, so its level report is refused.
    QVERIFY(!m.setInputWarning(13, true));
}

void TestWarningManager::registrations()
{
    KWarningManager m;
    m.init();
    QVERIFY(m.setWarning(QStringLiteral("光栅报警"), true));
    // A second registration keeps the first entry and its raised state.
    QVERIFY(!m.regWarning(WarningDiscript(QStringLiteral("光栅报警"), QStringLiteral("x"), false, false, false,
                                          false, false, false, false, false, true)));
    // The refused entry carried false for all its flags but the last. Had it replaced the first
    // one, cutting would be allowed here.
    QVERIFY(!m.allowAction(KWarningManager::Cut, false));
    QVERIFY(m.setWarning(QStringLiteral("光栅报警"), false));

    QVERIFY(m.regInputWarning(5, QStringLiteral("急停按钮"), true, true, true, true, true, true, true, true));
    // The number is taken, so this entry without forbid flags is refused. The refused Move below
    // shows that the flags of the first registration still hold.
    QVERIFY(!m.regInputWarning(5, QStringLiteral("其他"), false, false, false, false, false, false, false, true));
    QVERIFY(m.setInputWarning(5, true));
    QVERIFY(!m.allowAction(KWarningManager::Move, false));
    // Replacing by the same input registers it again, not raised until the
    // next level report.
    WarningDiscript w(QStringLiteral("ignored"), QStringLiteral("急停按钮"), true, true, true, true, true, true,
                      true, true, true);
    QVERIFY(m.replaceInputWarning(5, 5, w));
    // updateWarning() rebuilds the derived state and returns whether any warning stands. The fresh
    // entry has had no level report yet, so the result is false.
    QVERIFY(m.updateWarning() == false);
    QVERIFY(m.allowAction(KWarningManager::Move, false));
    QVERIFY(m.setInputWarning(5, true));
    QVERIFY(!m.allowAction(KWarningManager::Move, false));
    // Cancelling leaves the bar until the next refresh.
    const QString bar = m.showWarningString();
    QVERIFY(m.cancelInputWarning(5));
    // The first call removed the entry, so a second cancel of the same input finds nothing and
    // says so.
    QVERIFY(!m.cancelInputWarning(5));
    QCOMPARE(m.showWarningString(), bar);
    QVERIFY(!m.updateWarning());
    QVERIFY(m.showWarningString().isEmpty());
    // -1 ("not used") is registered like any other input.
    QVERIFY(m.replaceInputWarning(-1, -1, QString(), QStringLiteral("低压报警"), false, false, false, false, false,
                                  false, false, false));
    // No level has been reported for the new entry, so registering it raises nothing.
    QVERIFY(!m.hasWarning());
}

void TestWarningManager::manualReset()
{
    KUserSetting::instance()->setIsHandleResetWarning(true);
    KWarningManager m;
    m.init();
    // During start-up raising does not latch.
    m.setWarning(QStringLiteral("X轴伺服报警"), true);
    // Raise and clear is the same pair that latches further down; here the start-up filter is
    // still on, so nothing remains.
    m.setWarning(QStringLiteral("X轴伺服报警"), false);
    QVERIFY(!m.handleWarning());
    QVERIFY(!m.hasWarning());
    // This ends the start-up phase. It has to come before the raises below, which would otherwise
    // be filtered like the pair above.
    m.setStartupfilterHandleWarning(false);
    // An unregistered key does not latch either.
    QVERIFY(!m.setWarning(QStringLiteral("不存在"), true));
    QVERIFY(!m.handleWarning());
    // The cause comes and goes, yet the latch holds: hasWarning() stays true and the bar asks for
    // a manual reset in place of the cleared warning.
    m.setWarning(QStringLiteral("X轴正限位有效"), true);
    m.setWarning(QStringLiteral("X轴正限位有效"), false);
    QVERIFY(m.handleWarning());
    QVERIFY(m.hasWarning());
    QCOMPARE(m.showWarningString(), QStringLiteral("报警：需手动复位"));
    // The latch refuses all seven actions but does not ask a running job to stop.
    QVERIFY(!m.warningNeedStop());
    for (int a = 0; a < 7; ++a)
        QVERIFY(!m.allowAction(a, false));
    // The cause is already cleared at this point, so releasing the latch leaves nothing standing
    // and the gate opens again.
    m.handleResetWarning();
    QVERIFY(!m.handleWarning());
    QVERIFY(!m.hasWarning());
    for (int a = 0; a < 7; ++a)
        QVERIFY(m.allowAction(a, false));
    KUserSetting::instance()->setIsHandleResetWarning(false);
}

void TestWarningManager::repeatedRaiseNotifies()
{
    KWarningManager m;
    m.init();
    QSignalSpy has(&m, &KWarningManager::hasWarningChanged);
    QSignalSpy lines(&m, &KWarningManager::warningLine);
    m.setWarning(QStringLiteral("X轴伺服报警"), true);
    // The first count is a baseline, since one raise may signal more than once. Later checks
    // compare with it and do not expect a fixed number.
    const int first = has.count();
    QVERIFY(first >= 1);
    m.setWarning(QStringLiteral("Y轴伺服报警"), true);
    QVERIFY(has.count() > first); // the set changed although hasWarning stays true
    const int second = has.count();
    m.setWarning(QStringLiteral("Y轴伺服报警"), true); // nothing changes but the line is reported again
    QCOMPARE(has.count(), second);
    // Three raises give three lines, the repeated one included, while the change signal stayed
    // silent for the repeat.
    QCOMPARE(lines.count(), 3);
}

void TestWarningManager::hostileCalls()
{
    KWarningManager m;
    m.init();
    // The fixed seed gives the same number sequence on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    const QStringList keys = KWarningManager::builtinKeys();
    // Keys that must not match: empty, blank, very long, a real key with a space appended, and a
    // single null character.
    const QStringList odd = {QString(), QStringLiteral(" "), QString(5000, QLatin1Char('x')),
                             QStringLiteral("X轴伺服报警 "), QStringLiteral("\u0000")};
    for (int i = 0; i < 3000; ++i) {
        switch (rng() % 6) {
        case 0: m.setWarning(keys[rng() % keys.size()], rng() % 2); break;
        case 1: QVERIFY(!m.setWarning(odd[rng() % odd.size()], true)); break;
        case 2: m.setInputWarning(int(rng()) - int(rng()), rng() % 2); break;
        case 3:
            // Inputs are drawn from -100 to 99, a range small enough that 3000 steps often replace
            // or cancel an entry made earlier.
            m.replaceInputWarning(int(rng() % 200) - 100, int(rng() % 200) - 100, QString(), odd[rng() % odd.size()],
                                  rng() % 2, rng() % 2, rng() % 2, rng() % 2, rng() % 2, rng() % 2, rng() % 2, rng() % 2);
            break;
        case 4: m.cancelInputWarning(int(rng() % 200) - 100); break;
        default: m.allowAction(int(rng()), rng() % 2); break;
        }
        // The derived state always matches the registries after a refresh.
        if (i % 100 == 0) {
            // The refresh has to come first, because a cancelled input leaves the flag and the bar
            // as they were until then.
            const bool any = m.updateWarning();
            QCOMPARE(m.hasWarning(), any);
            QCOMPARE(m.showWarningString().isEmpty(), !any);
        }
    }
}

QTEST_GUILESS_MAIN(TestWarningManager)
#include "test_warningmanager.moc"
