// The action table: the 193 catalogue rows with their families, suffixes and
// what press and release run; lookups by key and by display text; input
// and handwheel bindings with their level senses; the binding list of the
// input page with its stored form.
#include "recordingdispatcher.h"

#include "cutting/kcutterdispatch.h"
#include "device/kconfigacitons.h"
#include "device/kinputactionmodel.h"
#include "device/kiolinks.h"
#include "device/kiomanager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// Checks the action catalogue, its bindings and the input page's list against a dispatcher that
// records calls instead of moving a machine. The key tables feed data-driven tests: each looks a
// key up, triggers press and release, and compares the text taken from the recorder. Later tests
// bind keys to input and handwheel numbers, first directly, then through the list model and its
// JSON form. The catalogue, the bindings and the model are shared instances, so whatever a test
// binds must be unbound before the next one uses the same number.
KConfigAcitons *actions() { return KConfigAcitons::instance(); }

// One expected catalogue entry. Its position in the table is also its expected index in keys(), so
// a new entry must go where the catalogue registers it.
struct Row
{
    // UTF-8 text, compared exactly; the laser, follow and gas keys use full-width parentheses.
    const char *key;
    int family;
    // The recorder's text for one call: the method name, then a space and the argument if there is
    // one, as in "notify_saveTagPoint 1".
    const char *press;
    // Empty for actions that act on press alone, including the latching ones, where letting go
    // must leave the state as it is.
    const char *release;
};

// Families 0..7 row by row, in registration order; "" = nothing.
const Row Rows[] = {
    {"开始", 0, "notify_cut", ""},
    {"继续", 0, "notify_cut", ""},
    {"暂停", 0, "notify_pause", ""},
    {"停止", 0, "notify_stop", ""},
    {"循环开始", 0, "notify_loopCut", ""},
    {"断点定位", 0, "notify_breakPointLocate", ""},
    {"断点继续", 0, "notify_breakPointContinue", ""},
    {"走边框", 0, "notify_runBorder", ""},
    {"空走", 0, "notify_runTrack", ""},
    {"前进", 0, "notify_front", ""},
    {"后退", 0, "notify_back", ""},
    {"向左", 1, "left_down", "left_up"},
    {"向右", 1, "right_down", "right_up"},
    {"向前", 1, "up_down", "up_up"},
    {"向后", 1, "down_down", "down_up"},
    {"顺时针旋转", 1, "rotateDown_down", "rotateDown_up"},
    {"逆时针旋转", 1, "rotateUp_down", "rotateUp_up"},
    {"回程序零点", 2, "notify_returnZeroPoint", ""},
    {"回原点", 2, "notify_searchHome", ""},
    {"X轴回原点", 2, "notify_xSearchHome", ""},
    {"Y轴回原点", 2, "notify_ySearchHome", ""},
    {"Z轴回原点", 2, "notify_zSearchHome", ""},
    {"W轴回原点", 2, "notify_wSearchHome", ""},
    {"保存为标记1", 3, "notify_saveTagPoint 1", ""},
    {"保存为标记2", 3, "notify_saveTagPoint 2", ""},
    {"保存为标记3", 3, "notify_saveTagPoint 3", ""},
    {"保存为标记4", 3, "notify_saveTagPoint 4", ""},
    {"保存为标记5", 3, "notify_saveTagPoint 5", ""},
    {"保存为标记6", 3, "notify_saveTagPoint 6", ""},
    {"返回标记1", 3, "notify_returnTagPoint 1", ""},
    {"返回标记2", 3, "notify_returnTagPoint 2", ""},
    {"返回标记3", 3, "notify_returnTagPoint 3", ""},
    {"返回标记4", 3, "notify_returnTagPoint 4", ""},
    {"返回标记5", 3, "notify_returnTagPoint 5", ""},
    {"返回标记6", 3, "notify_returnTagPoint 6", ""},
    {"选择浮动坐标系", 4, "notify_setFloatCoord", ""},
    {"选择机械坐标系1", 4, "notify_setMachineCoord 1", ""},
    {"选择机械坐标系2", 4, "notify_setMachineCoord 2", ""},
    {"选择机械坐标系3", 4, "notify_setMachineCoord 3", ""},
    {"选择机械坐标系4", 4, "notify_setMachineCoord 4", ""},
    {"选择机械坐标系5", 4, "notify_setMachineCoord 5", ""},
    {"选择机械坐标系6", 4, "notify_setMachineCoord 6", ""},
    {"选择机械坐标系7", 4, "notify_setMachineCoord 7", ""},
    {"选择机械坐标系8", 4, "notify_setMachineCoord 8", ""},
    {"选择机械坐标系9", 4, "notify_setMachineCoord 9", ""},
    {"开激光（按下开，松开不变）", 5, "laser_down", ""},
    {"关激光（按下关，松开不变）", 5, "laser_up", ""},
    {"开关激光（触点）", 5, "laser_down", "laser_up"},
    {"开关激光（自锁）", 5, "laser_down", ""}, // laser off now: switched on
    {"开红光（按下开，松开不变）", 5, "laserRed_on", ""},
    {"关红光（按下关，松开不变）", 5, "laserRed_off", ""},
    {"开关红光（触点）", 5, "laserRed_on", "laserRed_off"},
    {"开关红光（自锁）", 5, "laserRed_on", ""},
    {"开光闸（按下开，松开不变）", 5, "laserGate_on", ""},
    {"关光闸（按下关，松开不变）", 5, "laserGate_off", ""},
    {"开关光闸（触点）", 5, "laserGate_on", "laserGate_off"},
    {"开关光闸（自锁）", 5, "laserGate_on", ""},
    {"开跟随（按下开，松开不变）", 6, "follow_on", ""},
    {"关跟随（按下关，松开不变）", 6, "follow_off", ""},
    {"开关跟随（触点）", 6, "follow_on", "follow_off"},
    {"开关跟随（自锁）", 6, "follow_on", ""},
    {"向上点动", 6, "chcUpStep_down", ""},
    {"向下点动", 6, "chcDownStep_down", ""},
    {"开气（按下开，松开不变）", 7, "air_on", ""},
    {"关气（按下关，松开不变）", 7, "air_off", ""},
    {"开关气（触点）", 7, "air_on", "air_off"},
    {"开关气（自锁）", 7, "air_on", ""},
};

} // namespace

// Qt Test pairs each X_data slot with the slot X and runs X once for every row. The recorder is a
// member, so calls left over by a failed row are still in it when the next row starts.
class TestActions : public QObject
{
    Q_OBJECT

    RecordingDispatcher m_dispatcher;

private slots:
    void initTestCase()
    {
        // Both targets must point at the recorder before anything is triggered: ordinary actions
        // go through the dispatcher, and custom processes are expected in the same record as
        // "doProcess ...".
        KIOLinks::targets().dispatcher = &m_dispatcher;
        KIOLinks::targets().processes = &m_dispatcher;
    }

    void catalogueShape()
    {
        const QStringList keys = actions()->keys();
        QCOMPARE(keys.size(), 193);
        // A set drops duplicates, so an equal size proves that the keys are unique, which lookup
        // by key relies on.
        QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), 193);
        QCOMPARE(KConfigAcitons::families(),
                 (QStringList{"加工控制", "点动", "回零/回原点", "标记/返回标记", "选择坐标系", "激光控制", "调高器控制",
                              "气体控制", "输出口", "自定义过程"}));
        // Sizes by family number. The first eight add up to 70, the outputs bring that to 178 and
        // the custom processes to 193, which is where the fixed offsets in the later tests come
        // from.
        const QList<int> sizes{11, 6, 6, 12, 10, 12, 6, 7, 108, 15};
        // Start of the current family within keys(): 0 for family 0, 11 for family 1, 17 for
        // family 2.
        int at = 0;
        for (int f = 0; f < sizes.size(); ++f) {
            QCOMPARE(actions()->familyKeys(f).size(), sizes[f]);
            // families follow one another in registration order
            QCOMPARE(actions()->familyKeys(f), keys.mid(at, sizes[f]));
            at += sizes[f];
        }
        // Without a translation the display text falls back to the key itself; byDisplayText
        // depends on this when it looks up by the Chinese text.
        for (const QString &k : keys)
            QCOMPARE(actions()->displayText(k), k); // no translation installed
    }

    // Families 0..7: key, family, position, and what press and release call.
    void rows_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("family");
        QTest::addColumn<QString>("press");
        QTest::addColumn<QString>("release");
        int i = 0;
        // The table has 67 entries, so the indexes run from 0 to 66. The three gas choices that
        // complete family 7 are checked in gasAndProcessRows.
        for (const Row &r : Rows) {
            QTest::newRow(r.key) << i++ << QString::fromUtf8(r.key) << r.family << QString::fromUtf8(r.press)
                                 << QString::fromUtf8(r.release);
        }
    }
    void rows()
    {
        QFETCH(int, index);
        QFETCH(QString, key);
        QFETCH(int, family);
        QFETCH(QString, press);
        QFETCH(QString, release);
        // Pins the order as well as the presence of the key: inserting an entry shifts every later
        // index and fails those rows.
        QCOMPARE(actions()->keys().at(index), key);
        QCOMPARE(actions()->familyOf(key), family);
        // Empties the recorder first, so that the next take() holds only what this press called.
        m_dispatcher.take();
        actions()->doAcitonByKey(key, true);
        QCOMPARE(m_dispatcher.take(), press);
        // The press was already taken, so this shows the release alone; an empty text means that
        // nothing was called.
        actions()->doAcitonByKey(key, false);
        QCOMPARE(m_dispatcher.take(), release);
        // every name called is one the real dispatcher has
        for (const QString &name : {press, release}) {
            if (name.isEmpty())
                continue;
            // Cuts the argument off, so "notify_setMachineCoord 3" is looked up as
            // "notify_setMachineCoord". Only the name is compared, not the parameter types.
            const QByteArray method = name.section(QLatin1Char(' '), 0, 0).toLatin1();
            bool found = false;
            const QMetaObject &mo = KCutterDispatch::staticMetaObject;
            // Walks the real dispatcher's meta-object, which lists only signals, slots and
            // invokable methods. A plain member function would not be found here.
            for (int m = 0; m < mo.methodCount() && !found; ++m)
                found = mo.method(m).name() == method;
            QVERIFY2(found, method.constData());
        }
    }

    void gasAndProcessRows()
    {
        const QStringList keys = actions()->keys();
        // Family 7 starts at 63 and its first four keys are in the table above, so the gas choices
        // stand at 67 to 69.
        QCOMPARE(keys.mid(67, 3), (QStringList{"选择空气", "选择氧气", "选择氮气"}));
        for (int n = 1; n <= 15; ++n) {
            const QString key = QStringLiteral("自定义过程%1").arg(n);
            // Processes count from 1 and follow the last output at 177: number 1 stands at 178,
            // number 15 at 192, the end of the catalogue.
            QCOMPARE(keys.at(177 + n), key);
            QCOMPARE(actions()->familyOf(key), 9);
            m_dispatcher.take();
            actions()->doAciton(key, true);
            // The process is started under a name that differs from the action key: key "自定义过程3"
            // runs "3号自定义过程".
            QCOMPARE(m_dispatcher.take(), QStringLiteral("doProcess %1号自定义过程").arg(n));
            actions()->doAciton(key, false);
            QCOMPARE(m_dispatcher.take(), QString());
        }
    }

    // The 108 output rows: four styles of outputs 0..26, style by style.
    void outputRows_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("pattern");
        QTest::newRow("on") << 0 << "打开输出口%1";
        QTest::newRow("off") << 1 << "关闭输出口%1";
        QTest::newRow("latching") << 2 << "开关输出口%1(自锁)";
        QTest::newRow("contact") << 3 << "开关输出口%1(触点)";
    }
    void outputRows()
    {
        QFETCH(int, style);
        QFETCH(QString, pattern);
        const QStringList keys = actions()->keys();
        // Outputs count from 0, unlike the processes, so each style has 27 keys and the four
        // styles make 108.
        for (int n = 0; n <= 26; ++n) {
            const QString key = pattern.arg(n);
            // For example, style 2 (latching) with output 5 is at 70 + 54 + 5 = 129. The last one,
            // style 3 with output 26, is at 177.
            QCOMPARE(keys.at(70 + style * 27 + n), key);
            QCOMPARE(actions()->familyOf(key), 8);
        }
        // 27 is the first number past the range. The "05" check below shows that keys are matched
        // as text, not parsed as numbers.
        QVERIFY(!actions()->hasAction(pattern.arg(27)));
        QVERIFY(!actions()->hasAction(pattern.arg(QStringLiteral("05"))));
    }

    void keysThatAreNoActions_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("no action") << "无动作";
        // Not in the catalogue, yet it can be bound to an input and then does something; see
        // inputEdges.
        QTest::newRow("multi-file") << "多文件加工";
        // Output keys use ASCII parentheses and laser keys full-width ones. This row and the next
        // swap them, and neither form may be accepted for the other.
        QTest::newRow("full-width parentheses") << "开关输出口5（自锁）";
        QTest::newRow("ASCII suffix on a laser key") << "开关激光(触点)";
        QTest::newRow("empty") << "";
        QTest::newRow("trailing space") << "开始 ";
        QTest::newRow("hostile") << "开始'; DROP TABLE x; --";
        QTest::newRow("huge") << QString(100000, QLatin1Char('x'));
    }
    void keysThatAreNoActions()
    {
        QFETCH(QString, key);
        m_dispatcher.take();
        QVERIFY(!actions()->hasAction(key));
        QCOMPARE(actions()->familyOf(key), -1);
        // All three ways of triggering must ignore an unknown key, so the recorder is read once
        // after the last of them.
        actions()->doAciton(key, true);
        actions()->doAcitonByKey(key, false);
        actions()->doAcitonByLangageString(key, true);
        QCOMPARE(m_dispatcher.take(), QString());
    }

    void byDisplayText()
    {
        m_dispatcher.take();
        actions()->doAcitonByLangageString(QStringLiteral("暂停"), true);
        QCOMPARE(m_dispatcher.take(), QStringLiteral("notify_pause"));
    }

    // Level sense: press on the rising edge when normally open, on the
    // falling edge when normally closed; multi-file passes the raw level.
    void inputEdges_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("highIsDoing");
        QTest::addColumn<QString>("rising");
        QTest::addColumn<QString>("falling");
        QTest::newRow("normally open") << "向左" << true << "left_down" << "left_up";
        QTest::newRow("normally closed") << "向左" << false << "left_up" << "left_down";
        // The arguments are the input number and the raw level, so a high level on input 4 gives
        // "4 1" whatever the sense is.
        QTest::newRow("multi-file ignores the sense") << "多文件加工" << true << "mutiFileOpenFile 4 1"
                                                      << "mutiFileOpenFile 4 0";
        QTest::newRow("multi-file normally closed") << "多文件加工" << false << "mutiFileOpenFile 4 1"
                                                    << "mutiFileOpenFile 4 0";
        // A binding may name an action that does not exist: registering it succeeds, and a level
        // change then calls nothing.
        QTest::newRow("stale key") << "没有这个动作" << true << "" << "";
    }
    void inputEdges()
    {
        QFETCH(QString, key);
        QFETCH(bool, highIsDoing);
        QFETCH(QString, rising);
        QFETCH(QString, falling);
        QVERIFY(actions()->regInputAction(4, key, highIsDoing));
        m_dispatcher.take();
        actions()->notifyInputChanged(4, true);
        QCOMPARE(m_dispatcher.take(), rising);
        actions()->notifyInputChanged(4, false);
        QCOMPARE(m_dispatcher.take(), falling);
        actions()->notifyInputChanged(5, true); // unbound
        QCOMPARE(m_dispatcher.take(), QString());
        // The first cancel reports success and the second finds nothing left. It also frees input
        // 4, which the next row has to register again.
        QVERIFY(actions()->cancelInputAction(4));
        QVERIFY(!actions()->cancelInputAction(4));
    }

    void bindingRules()
    {
        KConfigAcitons *a = actions();
        QVERIFY(a->regInputAction(5, QStringLiteral("开始"), true));
        // An input holds one action: a second registration is refused and the first binding stays
        // as it was.
        QVERIFY(!a->regInputAction(5, QStringLiteral("停止"), false));
        QCOMPARE(a->inputBinding(5)->actionKey, QStringLiteral("开始"));
        QVERIFY(a->replaceInputAction(5, 5, QStringLiteral("暂停"), false)); // in place
        QCOMPARE(a->inputBinding(5)->actionKey, QStringLiteral("暂停"));
        QVERIFY(!a->inputBinding(5)->highIsDoing);
        QVERIFY(a->regInputAction(7, QStringLiteral("停止"), true));
        // The old binding is dropped before the new one is tried. Input 7 is taken, so the call
        // fails and input 5 ends up with no action.
        QVERIFY(!a->replaceInputAction(5, 7, QStringLiteral("开始"), true));
        QVERIFY(!a->inputBinding(5)); // the old one is gone all the same
        QCOMPARE(a->inputBinding(7)->actionKey, QStringLiteral("停止"));
        QVERIFY(a->cancelInputAction(7));
        // handwheel bindings follow the same rules
        QVERIFY(a->regHandleBoxAction(101, QStringLiteral("开始")));
        QVERIFY(!a->regHandleBoxAction(101, QStringLiteral("停止")));
        QVERIFY(a->replaceHandleBoxAction(101, 102, QStringLiteral("停止")));
        // Number 102 is already held, so this is refused and its action stays.
        QVERIFY(!a->replaceHandleBoxAction(1, 102, QStringLiteral("x")));
        QCOMPARE(a->handleBoxBindings().value(102), QStringLiteral("停止"));
        QVERIFY(a->cancelHandleBoxAction(102));
        QVERIFY(!a->cancelHandleBoxAction(102));
    }

    // ---- the binding list of the input page ----------------------------------------

    void bindingRows()
    {
        KInputActionModel *m = KInputActionModel::instance();
        m->add(QStringLiteral("开始"));
        m->add(QStringLiteral("停止"));
        // Adding a row makes it the current one.
        QCOMPARE(m->currentIndex(), 1);
        // Setting a port binds the row's action at once, with no separate synchronising call,
        // unlike the level sense below.
        m->setPortNumber(0, 3);
        m->setPortNumber(1, 4);
        QCOMPARE(actions()->inputBinding(3)->actionKey, QStringLiteral("开始"));
        m->setIsAlwaysHigh(1, false);
        QVERIFY(actions()->inputBinding(4)->highIsDoing); // not yet synchronised
        m->syncActionsConfiger(1);
        QVERIFY(!actions()->inputBinding(4)->highIsDoing);
        m->setPortNumber(7, 9); // outside
        // Two rows exist, so index 2 is one past the last and must be ignored, as the port change
        // on row 7 is.
        m->erease(2);
        QCOMPARE(m->rowCount(), 2);
        // Erasing a row also releases its input, and the current index moves back to a row that
        // exists.
        m->erease(0);
        QVERIFY(!actions()->inputBinding(3));
        QCOMPARE(m->actionDescript(), QStringList{"停止"});
        QCOMPARE(m->currentIndex(), 0);
        m->setPortNumber(0, -1); // the binding moves to "no input"
        QVERIFY(!actions()->inputBinding(4));
        m->erease(0);
        QCOMPARE(m->rowCount(), 0);
        // An empty list reports 0, not -1, so the index alone does not tell whether a row exists.
        QCOMPARE(m->currentIndex(), 0);
        // Clears what may still be bound under -1 so that later tests start clean; the result is
        // ignored because either outcome is fine.
        actions()->cancelInputAction(-1);
    }

    void bindingStoredForm_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QList<int>>("ports");
        QTest::newRow("complete") << QByteArray("{\"inputAcitonList\":[{\"actionDescript\":\"开始\",\"portNumber\":3,"
                                                "\"isAlwaysHigh\":true},{\"actionDescript\":\"停止\",\"portNumber\":8,"
                                                "\"isAlwaysHigh\":false}]}")
                                  << QList<int>{3, 8};
        QTest::newRow("no input stored means none")
            << QByteArray("{\"inputAcitonList\":[{\"actionDescript\":\"开始\"}]}") << QList<int>{-1};
        // The text "3" is not converted to a number, and the bare 7, which is no object, still
        // makes a row. Both rows end with port -1.
        QTest::newRow("wrong types")
            << QByteArray("{\"inputAcitonList\":[{\"actionDescript\":5,\"portNumber\":\"3\"}, 7]}")
            << QList<int>{-1, -1};
    }
    void bindingStoredForm()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QList<int>, ports);
        KInputActionModel *m = KInputActionModel::instance();
        // A bound row stands in the list before decoding, to show that loading replaces it and
        // releases its input as well.
        m->add(QStringLiteral("暂停"));
        m->setPortNumber(0, 12);
        m->decode(QJsonDocument::fromJson(stored).object());
        QVERIFY(!actions()->inputBinding(12)); // the old row is unbound
        QCOMPARE(m->portNumber(), ports);
        // A port of -1 cannot index the register names, so bindings are checked only when the
        // first row has a real input.
        if (ports.first() >= 0) {
            QCOMPARE(actions()->inputBinding(ports.first())->actionKey, m->actionDescript().first());
            QCOMPARE(KIOManager::instance()->inputRegistName().at(ports.first()),
                     QStringLiteral("输入：") + m->actionDescript().first());
        }
        // Encoding, decoding and encoding again must give the same object, also for rows whose
        // stored fields were missing or of the wrong type.
        const QJsonObject again = m->encode();
        m->decode(QJsonObject{{"inputAcitonList", QJsonArray()}}); // empty: rows stay
        QCOMPARE(m->encode(), again);
        m->decode(again);
        QCOMPARE(m->encode(), again);
        // Goes from the last row down, so that erasing one does not shift the indexes still to
        // come.
        for (int i = m->rowCount() - 1; i >= 0; --i)
            m->erease(i);
        actions()->cancelInputAction(-1);
    }
};

// Runs the slots in the order they are declared, with initTestCase first, so the recorder is in
// place before the first action.
QTEST_MAIN(TestActions)
#include "test_actions.moc"
