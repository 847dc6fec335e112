// The command slots of the motion manager, each call against the simulated
// card with the polls paused: which texts reach the card, in which order, and
// what the slot returns. Preparation steps of a row:
//   "q:<text>"        a command given to the card directly (its state)
//   "s:<cmd>=><ans>"  the card answers <cmd> with <ans>
//   "reverse:<n>"     motor n jogs reversed
//   "ratio:<n>:<num>" motor n has <num> counts per unit
#include "kdeviceconfig.h"
#include "kusersetting.h"
#include "motiontestkit.h"

#include <QMap>
#include <QPointF>
#include <QRandomGenerator>
#include <QVariant>

#include <cmath>
#include <limits>

using namespace motiontest;

namespace {

using Call = std::function<QVariant(KMotionManager *, const QVariantList &)>;

// NaN fails every ordered comparison, so a bare range test such as v > max lets it pass. The rows
// that use it expect a refusal, or a fallback that carries no number.
const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// value(n) past the end of the list gives an invalid QVariant, which reads as 0, so a row with too
// few arguments still runs and passes 0 for the rest. The same holds for d().
int i(const QVariantList &a, int n) { return a.value(n).toInt(); }
double d(const QVariantList &a, int n) { return a.value(n).toDouble(); }

// Maps the name used in a row to a lambda that unpacks the argument list and calls the slot.
// Overloads get separate names, such as setIVarInt and setIVarDouble, because a name alone could
// not pick between them. Slots that return nothing give an invalid QVariant, so their rows leave
// the result out.
const QMap<QString, Call> &calls()
{
    // Built once, on the first call. QMap keeps its keys sorted, so keys() has a fixed order that
    // randomHostileCalls relies on: with the same seed, a new entry here changes which slots that
    // test draws.
    static const QMap<QString, Call> table = {
        {"moveStep", [](KMotionManager *m, const QVariantList &a) { return QVariant(m->moveStep(i(a, 0), d(a, 1))); }},
        {"moveTo", [](KMotionManager *m, const QVariantList &a) { return QVariant(m->moveTo(i(a, 0), d(a, 1))); }},
        {"moveToXY", [](KMotionManager *m, const QVariantList &a) { return QVariant(m->moveToXY(d(a, 0), d(a, 1))); }},
        {"moveSoftLimitTo",
         [](KMotionManager *m, const QVariantList &a) { return QVariant(m->moveSoftLimitTo(i(a, 0), d(a, 1))); }},
        {"moveSoftLimitStep",
         [](KMotionManager *m, const QVariantList &a) { return QVariant(m->moveSoftLimitStep(i(a, 0), d(a, 1))); }},
        {"moveToPositiveSoftlimit",
         [](KMotionManager *m, const QVariantList &a) { return QVariant(m->moveToPositiveSoftlimit(i(a, 0))); }},
        {"moveToNegativeSoftlimit",
         [](KMotionManager *m, const QVariantList &a) { return QVariant(m->moveToNegativeSoftlimit(i(a, 0))); }},
        {"moveToPositivelimit",
         [](KMotionManager *m, const QVariantList &a) { return QVariant(m->moveToPositivelimit(i(a, 0))); }},
        {"moveToNegativelimit",
         [](KMotionManager *m, const QVariantList &a) { return QVariant(m->moveToNegativelimit(i(a, 0))); }},
        {"moveToPositivelimitSpeed",
         [](KMotionManager *m, const QVariantList &a) { return QVariant(m->moveToPositivelimit(i(a, 0), i(a, 1))); }},
        {"moveToNegativelimitSpeed",
         [](KMotionManager *m, const QVariantList &a) { return QVariant(m->moveToNegativelimit(i(a, 0), i(a, 1))); }},
        {"stopMoving", [](KMotionManager *m, const QVariantList &a) { m->stopMoving(i(a, 0)); return QVariant(); }},
        {"safeStopMoving",
         [](KMotionManager *m, const QVariantList &a) { m->safeStopMoving(i(a, 0), i(a, 1), d(a, 2)); return QVariant(); }},
        {"setAxisJogSpeed",
         [](KMotionManager *m, const QVariantList &a) { return QVariant(m->setAxisJogSpeed(i(a, 0), d(a, 1))); }},
        {"setJogSpeed",
         [](KMotionManager *m, const QVariantList &a) { m->setJogSpeed(i(a, 0), i(a, 1), i(a, 2), i(a, 3)); return QVariant(); }},
        {"setAxisJogAcc",
         [](KMotionManager *m, const QVariantList &a) { return QVariant(m->setAxisJogAcc(i(a, 0), d(a, 1), d(a, 2))); }},
        {"computeMoveTime",
         [](KMotionManager *m, const QVariantList &a) {
             return QVariant(m->computeMoveTime(d(a, 0), d(a, 1), d(a, 2), d(a, 3), d(a, 4)));
         }},
        {"realCurrentX", [](KMotionManager *m, const QVariantList &) { return QVariant(m->realCurrentX()); }},
        {"realCurrentY", [](KMotionManager *m, const QVariantList &) { return QVariant(m->realCurrentY()); }},
        {"realCurrentZ", [](KMotionManager *m, const QVariantList &) { return QVariant(m->realCurrentZ()); }},
        {"realCurrentW", [](KMotionManager *m, const QVariantList &) { return QVariant(m->realCurrentW()); }},
        {"realCurrentXY", [](KMotionManager *m, const QVariantList &) { return QVariant(m->realCurrentXY()); }},
        {"getCurrentAxisCount",
         [](KMotionManager *m, const QVariantList &a) { m->getCurrentAxisCount(i(a, 0)); return QVariant(m->xAxisCurrentCount()); }},
        {"resetWAxisEncodeData", [](KMotionManager *m, const QVariantList &) { m->resetWAxisEncodeData(); return QVariant(); }},
        {"getMotorInfo",
         [](KMotionManager *m, const QVariantList &a) { return QVariant(m->getMotorInfo(i(a, 0)).left(4)); }},
        {"getInputState", [](KMotionManager *m, const QVariantList &) { return QVariant(m->getInputState()); }},
        {"getOutputState", [](KMotionManager *m, const QVariantList &) { return QVariant(m->getOutputState()); }},
        {"setOutputState", [](KMotionManager *m, const QVariantList &a) { return QVariant(m->setOutputState(i(a, 0))); }},
        {"setOutputStateInner",
         [](KMotionManager *m, const QVariantList &a) { return QVariant(m->setOutputStateInner(i(a, 0))); }},
        {"getExInputState", [](KMotionManager *m, const QVariantList &) { return QVariant(m->getExInputState()); }},
        {"getExOutputState", [](KMotionManager *m, const QVariantList &) { return QVariant(m->getExOutputState()); }},
        {"getExInputStateLow", [](KMotionManager *m, const QVariantList &a) { return QVariant(m->getExInputStateLow(i(a, 0))); }},
        {"getExInputStateHigh", [](KMotionManager *m, const QVariantList &a) { return QVariant(m->getExInputStateHigh(i(a, 0))); }},
        {"getExOutputStateLow", [](KMotionManager *m, const QVariantList &a) { return QVariant(m->getExOutputStateLow(i(a, 0))); }},
        {"getExOutputStateHigh", [](KMotionManager *m, const QVariantList &a) { return QVariant(m->getExOutputStateHigh(i(a, 0))); }},
        {"setExOutputStateLow",
         [](KMotionManager *m, const QVariantList &a) { return QVariant(m->setExOutputStateLow(i(a, 0), i(a, 1))); }},
        {"setExOutputStateHigh",
         [](KMotionManager *m, const QVariantList &a) { return QVariant(m->setExOutputStateHigh(i(a, 0), i(a, 1))); }},
        {"setExOutputState", [](KMotionManager *m, const QVariantList &a) { return QVariant(m->setExOutputState(i(a, 0))); }},
        {"setExOutputPinState",
         [](KMotionManager *m, const QVariantList &a) { return QVariant(m->setExOutputPinState(i(a, 0), i(a, 1) != 0)); }},
        {"setOutputPinState",
         [](KMotionManager *m, const QVariantList &a) { return QVariant(m->setOutputPinState(i(a, 0), i(a, 1) != 0)); }},
        {"setAllOutputPinStateByInt",
         [](KMotionManager *m, const QVariantList &a) { return QVariant(m->setAllOutputPinStateByInt(i(a, 0), i(a, 1))); }},
        {"setAllOutputPinStateByName",
         [](KMotionManager *m, const QVariantList &a) {
             return QVariant(m->setAllOutputPinStateByName(a.value(0).toString(), i(a, 1)));
         }},
        {"getAllInputState", [](KMotionManager *m, const QVariantList &) { return QVariant(m->getAllInputState()); }},
        {"getAllOutputState", [](KMotionManager *m, const QVariantList &) { return QVariant(m->getAllOutputState()); }},
        {"setIVarInt", [](KMotionManager *m, const QVariantList &a) { return QVariant(m->setIVar(i(a, 0), i(a, 1))); }},
        {"setIVarDouble", [](KMotionManager *m, const QVariantList &a) { return QVariant(m->setIVar(i(a, 0), d(a, 1))); }},
        {"getIVar", [](KMotionManager *m, const QVariantList &a) { return QVariant(m->getIVar(i(a, 0))); }},
        {"getBufferCount", [](KMotionManager *m, const QVariantList &) { return QVariant(m->getBufferCount()); }},
        {"isBufferIdle", [](KMotionManager *m, const QVariantList &) { return QVariant(m->isBufferIdle()); }},
        {"isBufferLookForword", [](KMotionManager *m, const QVariantList &) { return QVariant(m->isBufferLookForword()); }},
        {"flashOutputPinState",
         [](KMotionManager *m, const QVariantList &a) {
             // The fourth argument is an int in the rows, and any value other than 0 means on. The
             // same conversion is used for the pin slots that take a bool.
             m->flashOutputPinState(i(a, 0), d(a, 1), d(a, 2), i(a, 3) != 0);
             return QVariant();
         }},
    };
    return table;
}

// "0000...": 32 characters for a word, bit 0 first
QString bits(quint32 word)
{
    // Bit b becomes character b, the reverse of how a binary number is written: bits(4) is "001"
    // followed by 29 zeros, and bits(0x80000000u) has its single 1 at the end.
    QString s;
    for (int b = 0; b < 32; ++b)
        s += (word >> b) & 1u ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}

} // namespace

// Most tests are tables: a _data function fills the shared columns through row(), and its slot
// hands each row to runRow(), which resets the state, prepares, calls and compares. One simulated
// card, one manager and the global settings serve all tests, so whatever a test changes must be
// put back before the next one.
class TestMotionCommands : public QObject
{
    Q_OBJECT

    MccSimClient m_sim;
    // The singleton from KMotionManager::instance(). It is null until initTestCase has run.
    KMotionManager *m_mgr = nullptr;

    // Carries out the steps in the order listed. It runs before the recording in runRow() starts,
    // so the texts given to the card here do not belong in a row's expected commands.
    void prepare(const QStringList &steps)
    {
        KDeviceConfig *dc = KDeviceConfig::instance();
        for (const QString &step : steps) {
            if (step.startsWith(QLatin1String("q:"))) {
                m_sim.query(step.mid(2).toLatin1());
            } else if (step.startsWith(QLatin1String("s:"))) {
                // "s:#1P=>5000" gives the command "#1P" and the answer "5000". With nothing after
                // the arrow, as in "s:*GPOUT1=>", the scripted answer is the empty text, which the
                // rows use for a word that cannot be read.
                const QStringList parts = step.mid(2).split(QStringLiteral("=>"));
                m_sim.scriptAnswer(parts.value(0).toLatin1(), parts.value(1).toLatin1());
            } else if (step.startsWith(QLatin1String("reverse:"))) {
                // 8 is the length of "reverse:", so "reverse:4" leaves "4".
                dc->jogReverseSetAt(step.mid(8).toInt(), true);
            } else if (step == QLatin1String("soft limits off")) {
                // Compared as a whole step, with no parameter. restore() switches the limits on
                // again.
                KUserSetting::instance()->setSoftwareLimitation(false);
            } else if (step.startsWith(QLatin1String("ratio:"))) {
                // "ratio:1:-1000" splits into "ratio", "1" and "-1000": motor 1 gets -1000 counts
                // per unit. A negative or zero count is passed on as it stands, because some rows
                // test just that.
                const QStringList parts = step.split(QLatin1Char(':'));
                dc->countNumeratorSetAt(parts.value(1).toInt(), parts.value(2).toInt());
            } else {
                // A mistyped step fails the row, where it would otherwise be skipped and the call
                // tested in the wrong state.
                QFAIL(qPrintable(QStringLiteral("unknown preparation ") + step));
            }
        }
    }
    void restore()
    {
        KDeviceConfig *dc = KDeviceConfig::instance();
        KUserSetting::instance()->setSoftwareLimitation(true);
        // The defaults make the expected counts easy to check: 2.5 units times 1000 / 1 is 2500
        // counts.
        for (int n = 1; n <= 12; ++n) {
            dc->jogReverseSetAt(n, false);
            dc->countNumeratorSetAt(n, 1000);
            dc->countDenominatorSetAt(n, 1);
        }
        // Comes before the queries below, so that no scripted answer stands between them and the
        // simulated state.
        m_sim.clearScripts();
        for (int n = 1; n <= 6; ++n)
            m_sim.query("#" + QByteArray::number(n) + "j/");
        for (const char *w : {"*GPOUT1=0", "*L32EXOUT1=0", "*H24EXOUT1=0", "*L32EXOUT2=0", "*H24EXOUT2=0"})
            m_sim.query(w);
    }

    // The order here must match the order in which row() streams its values, and the names must
    // match the QFETCH calls in runRow().
    void addColumns()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<QStringList>("prep");
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QVariant>("result"); // invalid: not compared
    }

    // Runs one row: reset, prepare, record the texts that reach the card during the call, reset
    // again, then compare. The texts must match in content and order, so an extra or missing read
    // fails the row as well.
    void runRow()
    {
        QFETCH(QString, call);
        QFETCH(QVariantList, args);
        QFETCH(QStringList, prep);
        QFETCH(QStringList, commands);
        QFETCH(QVariant, result);
        // Without this check an unknown name would make value() return an empty std::function, and
        // calling that throws.
        QVERIFY2(calls().contains(call), qPrintable(call));
        restore();
        prepare(prep);
        QVariant got;
        const QStringList log = sent(m_sim, [&] { got = calls().value(call)(m_mgr, args); });
        // Stands before the comparisons because a failing QCOMPARE returns at once. Tests that do
        // not call restore() themselves, such as failedReadWarns, would then inherit the row's
        // reversed motors, outputs and scripts.
        restore();
        QCOMPARE(log, commands);
        // Rows without a result carry an invalid QVariant, and only their texts are compared.
        if (result.isValid()) {
            // The type of the expected value picks the comparison, so a count is also compared as
            // a double when the row says 777.0. The tolerance absorbs rounding in divisions such
            // as 12345 / 1000. A NaN result fails, since NaN < 1e-9 is false.
            if (result.type() == QVariant::Double)
                QVERIFY2(std::fabs(got.toDouble() - result.toDouble()) < 1e-9,
                         qPrintable(QStringLiteral("%1 != %2").arg(got.toDouble()).arg(result.toDouble())));
            else
                QCOMPARE(got, result);
        }
        // Checked apart from the texts: a row whose expected command is itself misspelt would
        // match its log but still fail here.
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }

    // Adds one row to the current table. The braces in the calls build the lists, so {4, 2.5}
    // holds an int and a double, and {} means no arguments, no preparation or no texts.
    static void row(const char *name, const QString &call, const QVariantList &args, const QStringList &prep,
                    const QStringList &commands, const QVariant &result = QVariant())
    {
        QTest::newRow(name) << call << args << prep << commands << result;
    }

private slots:
    void initTestCase()
    {
        // When a check in initTestCase fails, Qt Test runs none of the test functions, so the rows
        // never start without a loaded simulation and a started manager.
        QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString()));
        KUserSetting *s = KUserSetting::instance();
        // These two settings show up in the expected jog texts as A250.0 and FF20.0. Changing them
        // means changing the tail in moves_data().
        s->setJogAcc(250);
        s->setJogLowFreq(20);
        m_mgr = KMotionManager::instance();
        QVERIFY(startManager(m_sim, QByteArray(), 2));
    }

    // X is motor 1 (soft range 0..1500), Y motor 2 (0..3000, given as top
    // 3000 and bottom 0), Z motor 4 (-100..100), W motor 5; motor 6 is no axis.
    void moves_data()
    {
        addColumns();
        // Follows the jog texts, as in "#4j:2500A250.0FF20.0". In the rows below "j:" carries a
        // distance, "j=" a target, and "j+" or "j-" a direction without a target.
        const QString tail = QStringLiteral("A250.0FF20.0");
        row("step", "moveStep", {4, 2.5}, {}, {"#4j:2500" + tail}, true);
        // -0.0019 units are -1.9 counts. Cutting toward zero gives -1, where rounding or flooring
        // would give -2.
        row("step truncates toward zero", "moveStep", {4, -0.0019}, {}, {"#4j:-1" + tail}, true);
        row("step reversed", "moveStep", {4, 2.5}, {"reverse:4"}, {"#4j:-2500" + tail}, true);
        // The step uses the size of the ratio and not its sign: 2.5 times 1000 is +2500 even at
        // -1000 counts per unit. As the next row shows, only the reverse setting turns the
        // direction.
        row("step with a negative ratio", "moveStep", {4, 2.5}, {"ratio:4:-1000"}, {"#4j:2500" + tail}, true);
        row("step negative ratio reversed", "moveStep", {4, 2.5}, {"ratio:4:-1000", "reverse:4"}, {"#4j:-2500" + tail}, true);
        row("step NaN", "moveStep", {4, kNan}, {}, {}, false);
        row("step infinite", "moveStep", {4, kInf}, {}, {}, false);
        // 1e12 units are 1e15 counts. The call is refused and nothing is sent, rather than the
        // number being cut to fit.
        row("step beyond the card's integer", "moveStep", {4, 1e12}, {}, {}, false);
        row("step axis 0", "moveStep", {0, 1.0}, {}, {}, false);
        // Steps stop at motor 12, while setAxisJogSpeed still accepts 13.
        row("step axis 13", "moveStep", {13, 1.0}, {}, {}, false);
        row("step zero ratio", "moveStep", {4, 1.0}, {"ratio:4:0"}, {}, false);
        row("xy overload", "moveToXY", {1.5, 2.0}, {}, {"#1j=1500" + tail, "#2j=2000" + tail}, true);

        // Absolute moves stay within the travel while the soft limits are on.
        row("to: X inside the travel", "moveTo", {1, 12.5}, {}, {"#1j=12500" + tail}, true);
        // The end of the travel belongs to it: 1500.0 is sent, while 1500.5 in the next row is
        // refused. moveTo does not pull a target back to the edge as moveSoftLimitTo does.
        row("to: X at the travel's end", "moveTo", {1, 1500.0}, {}, {"#1j=1500000" + tail}, true);
        row("to: X past the travel", "moveTo", {1, 1500.5}, {}, {}, false);
        row("to: Y below the travel", "moveTo", {2, -0.5}, {}, {}, false);
        row("to: Z below the travel", "moveTo", {4, -150.0}, {}, {}, false);
        // With the limits off the same kind of target goes out unchanged: 1600 units become
        // 1600000 counts.
        row("to: X past the travel, soft limits off", "moveTo", {1, 1600.0}, {"soft limits off"},
            {"#1j=1600000" + tail}, true);
        row("to: no axis has no travel", "moveTo", {6, 2000.0}, {}, {"#6j=2000000" + tail}, true);
        // 1e30 units exceed what an int can hold, and that check stays in force without any travel
        // limit.
        row("to: beyond the card's integer", "moveTo", {6, 1e30}, {"soft limits off"}, {}, false);
        row("to: NaN", "moveTo", {1, kNan}, {"soft limits off"}, {}, false);
        // X at 10 would be allowed by itself. Both targets have to be checked before the first
        // text is sent, or X would move while Y is refused.
        row("xy: Y past the travel moves neither", "moveToXY", {10.0, 3500.0}, {}, {}, false);
        // The soft limits are off here, so the refusal comes from the number check, and Y at 1.0
        // stays put as well.
        row("xy: X beyond the card's integer moves neither", "moveToXY", {1e30, 1.0}, {"soft limits off"}, {}, false);

        // The target is pulled to the edge, 2000 to 1500 and so 1500000 counts, and the call still
        // returns true although the motor goes elsewhere than asked.
        row("soft to: X above the range", "moveSoftLimitTo", {1, 2000.0}, {}, {"#1j=1500000" + tail}, true);
        row("soft to: X below the range", "moveSoftLimitTo", {1, -5.0}, {}, {"#1j=0" + tail}, true);
        // The limits of Y come as top 3000 and bottom 0, so the clamp has to sort them first.
        // Taken in the given order, the range would be empty.
        row("soft to: Y range given reversed", "moveSoftLimitTo", {2, 3500.0}, {}, {"#2j=3000000" + tail}, true);
        row("soft to: Z", "moveSoftLimitTo", {4, -150.0}, {}, {"#4j=-100000" + tail}, true);
        row("soft to: inside", "moveSoftLimitTo", {1, 12.5}, {}, {"#1j=12500" + tail}, true);
        // Motor 6 has no soft range, so 2000 units pass through as 2000000 counts.
        row("soft to: no axis is not clamped", "moveSoftLimitTo", {6, 2000.0}, {}, {"#6j=2000000" + tail}, true);
        row("soft to: NaN", "moveSoftLimitTo", {1, kNan}, {}, {}, false);
        // A plain clamp would turn infinity into 1500 and drive X to its end. The finite check
        // must therefore come before the clamp.
        row("soft to: infinite is not clamped to the edge", "moveSoftLimitTo", {1, kInf}, {}, {}, false);
        row("soft to: axis 0", "moveSoftLimitTo", {0, 1.0}, {}, {}, false);

        // The position is read first: 5000 counts are 5 units, plus 10 makes 15, sent as the
        // absolute target 15000. The step thus becomes a target that can be held against the
        // range.
        row("soft step: X inside", "moveSoftLimitStep", {1, 10.0}, {"s:#1P=>5000"}, {"#1P", "#1j=15000" + tail}, true);
        // 5 - 10 is -5, below the range of X. The whole step is dropped and the current position,
        // 5000, is sent as the target, with true as the result. Z behaves differently below: its
        // step is shortened to the edge.
        row("soft step: X leaving is dropped", "moveSoftLimitStep", {1, -10.0}, {"s:#1P=>5000"}, {"#1P", "#1j=5000" + tail}, true);
        // Reversing turns the step and not the position: 50 - 10 is 40 units, sent as 40000.
        row("soft step: X reversed", "moveSoftLimitStep", {1, 10.0}, {"s:#1P=>50000", "reverse:1"},
            {"#1P", "#1j=40000" + tail}, true);
        // -50000 counts at -1000 per unit is position 50. The target -40000 is position 40, so the
        // counts rise by 10000, in the same direction as moveStep with a negative ratio.
        row("soft step: X negative ratio", "moveSoftLimitStep", {1, 10.0}, {"s:#1P=>-50000", "ratio:1:-1000"},
            {"#1P", "#1j=-40000" + tail}, true);
        // 20 + 150 is 170, which is cut to the top at 100 and sent as 100000.
        row("soft step: Z shortened to the top", "moveSoftLimitStep", {4, 150.0}, {"s:#4P=>20000"},
            {"#4P", "#4j=100000" + tail}, true);
        row("soft step: Z shortened to the bottom", "moveSoftLimitStep", {4, -150.0}, {"s:#4P=>20000"},
            {"#4P", "#4j=-100000" + tail}, true);
        // Without a soft range there is nothing to compare with, so the position is not read and a
        // relative step is sent.
        row("soft step: no axis", "moveSoftLimitStep", {6, 5.0}, {}, {"#6j:5000" + tail}, true);
        row("soft step: no axis reversed", "moveSoftLimitStep", {6, 5.0}, {"reverse:6"}, {"#6j:-5000" + tail}, true);
        // Without a position no target can be worked out, so the read is the only text and the
        // call returns false.
        row("soft step: position unreadable", "moveSoftLimitStep", {1, 10.0}, {"s:#1P=>ERR"}, {"#1P"}, false);
        // The argument is checked before the position is read, so not even "#1P" is sent.
        row("soft step: NaN", "moveSoftLimitStep", {1, kNan}, {}, {}, false);

        row("to + soft: X", "moveToPositiveSoftlimit", {1}, {}, {"#1j=1500000" + tail}, true);
        // A reversed motor goes to the other end of its range, here 0 instead of 1500000.
        row("to + soft: X reversed", "moveToPositiveSoftlimit", {1}, {"reverse:1"}, {"#1j=0" + tail}, true);
        row("to + soft: Z", "moveToPositiveSoftlimit", {4}, {}, {"#4j=100000" + tail}, true);
        // With no soft range to aim for, the motor gets a jog by direction alone, the same text
        // that moveToPositivelimit sends.
        row("to + soft: no axis", "moveToPositiveSoftlimit", {6}, {}, {"#6j+" + tail}, true);
        row("to + soft: no axis reversed", "moveToPositiveSoftlimit", {6}, {"reverse:6"}, {"#6j-" + tail}, true);
        row("to - soft: Y", "moveToNegativeSoftlimit", {2}, {}, {"#2j=0" + tail}, true);
        row("to - soft: Y reversed", "moveToNegativeSoftlimit", {2}, {"reverse:2"}, {"#2j=3000000" + tail}, true);
        row("to - soft: no axis", "moveToNegativeSoftlimit", {6}, {}, {"#6j-" + tail}, true);
        row("to - soft: axis 0", "moveToNegativeSoftlimit", {0}, {}, {}, false);

        // X has a soft range, yet this slot does not use it: the text is "j+" and not the target
        // 1500000.
        row("to + limit", "moveToPositivelimit", {1}, {}, {"#1j+" + tail}, true);
        row("to + limit reversed", "moveToPositivelimit", {6}, {"reverse:6"}, {"#6j-" + tail}, true);
        row("to - limit", "moveToNegativelimit", {6}, {}, {"#6j-" + tail}, true);
        row("to - limit reversed", "moveToNegativelimit", {6}, {"reverse:6"}, {"#6j+" + tail}, true);
        // The overload with a speed sends an F text in which the sign of the number is the
        // direction, and it carries no tail.
        row("to + limit at a speed", "moveToPositivelimitSpeed", {6, 30}, {}, {"#6F=30"}, true);
        row("to + limit at a speed reversed", "moveToPositivelimitSpeed", {6, 30}, {"reverse:6"}, {"#6F=-30"}, true);
        row("to - limit at a speed", "moveToNegativelimitSpeed", {6, 30}, {}, {"#6F=-30"}, true);
        row("to - limit at a speed reversed", "moveToNegativelimitSpeed", {6, 30}, {"reverse:6"}, {"#6F=30"}, true);
        // The negative direction negates the speed, and the lowest int has no positive counterpart
        // in an int, so the call is refused before that.
        row("to - limit at the lowest int", "moveToNegativelimitSpeed", {6, std::numeric_limits<int>::min()}, {}, {}, false);
        row("to + limit axis 0", "moveToPositivelimit", {0}, {}, {}, false);
    }
    void moves() { runRow(); }

    void stopsAndJogSettings_data()
    {
        addColumns();
        // The deceleration variable is the motor number times 100 plus 15, so i615 for motor 6.
        // Its value is read, replaced by 10 for the stop and then written back, so the order of
        // the four texts matters.
        row("stop", "stopMoving", {6}, {"q:i615=3"}, {"i615", "i615 = 10", "#6jS1", "i615 = 3"});
        // The arguments are motor, the digit after S, and the deceleration, where 55.9 is cut to
        // 55.
        row("safe stop", "safeStopMoving", {6, 2, 55.9}, {"q:i615=7"}, {"i615", "i615 = 55", "#6jS2", "i615 = 7"});
        // If the old value cannot be read it cannot be put back, so the variable is left alone.
        // The stop itself must still go out.
        row("deceleration unreadable: only the stop", "safeStopMoving", {6, 1, 10.0}, {"s:i615=>ERR"}, {"i615", "#6jS1"});
        // An unusable deceleration does not hold up the stop either: the variable is read but not
        // written.
        row("deceleration NaN: only the stop", "safeStopMoving", {6, 1, kNan}, {"q:i615=3"}, {"i615", "#6jS1"});
        row("stop axis 0", "stopMoving", {0}, {}, {});

        // The variable number is the motor number times 100 plus 24, so motor 4 gives I424 and
        // motor 13 gives I1324.
        row("jog speed", "setAxisJogSpeed", {4, 100.0}, {}, {"I424=100.000000"}, true);
        row("jog speed motor 13", "setAxisJogSpeed", {13, 12.5}, {}, {"I1324=12.500000"}, true);
        row("jog speed motor 14", "setAxisJogSpeed", {14, 12.5}, {}, {}, false);
        row("jog speed axis 0", "setAxisJogSpeed", {0, 12.5}, {}, {}, false);
        row("jog speed NaN", "setAxisJogSpeed", {4, kNan}, {}, {}, false);
        // The four speeds go to motors 1, 2, 4 and 5. Motor 3 is left out.
        row("jog speeds of X, Y, Z, W", "setJogSpeed", {10, 20, 30, 40}, {},
            {"I124=10.000000", "I224=20.000000", "I424=30.000000", "I524=40.000000"});
        // Speed over acceleration in thousandths: 100 / 1000 * 1000 is 100, written to I421, and
        // I422 is 0.
        row("jog acceleration", "setAxisJogAcc", {4, 100.0, 1000.0}, {}, {"I421=100", "I422=0"}, true);
        // 100 / 5000 * 1000 is 20, which is raised to the lower bound of 50.
        row("jog acceleration raised to 50", "setAxisJogAcc", {4, 100.0, 5000.0}, {}, {"I421=50", "I422=0"}, true);
        // 1000 / 500 * 1000 is 2000, shared out as 200 in I421 and 1800 in I422.
        row("jog acceleration with a ramp", "setAxisJogAcc", {4, 1000.0, 500.0}, {}, {"I421=200", "I422=1800"}, true);
        row("jog acceleration 0", "setAxisJogAcc", {4, 100.0, 0.0}, {}, {}, false);
        row("jog acceleration negative", "setAxisJogAcc", {4, 100.0, -10.0}, {}, {}, false);
        row("jog acceleration NaN speed", "setAxisJogAcc", {4, kNan, 100.0}, {}, {}, false);
        // Positive and finite, but 100 / 1e-12 * 1000 is 1e17, too large for an int, so a check
        // for zero alone would not be enough.
        row("jog acceleration tiny", "setAxisJogAcc", {4, 100.0, 1e-12}, {}, {}, false);
        row("jog acceleration axis 0", "setAxisJogAcc", {0, 100.0, 100.0}, {}, {}, false);

        // Both the scripted command and the expected text. The five arguments appear in the order
        // given, each with six decimals, and the script is meant for exactly this text.
        const QString scpt = QStringLiteral("SCPT 100.000000,50.000000,1000.000000,0.000000,0.000000");
        row("move time", "computeMoveTime", {100.0, 50.0, 1000.0, 0.0, 0.0}, {"s:" + scpt + "=>2050.000ms"}, {scpt}, 2050.0);
        row("move time without ms", "computeMoveTime", {100.0, 50.0, 1000.0, 0.0, 0.0}, {"s:" + scpt + "=>12.5"}, {scpt}, 12.5);
        // An answer that is no number gives 0.0, the same value as a refused NaN argument. The
        // caller cannot tell either from a computed time of 0.
        row("move time no number", "computeMoveTime", {100.0, 50.0, 1000.0, 0.0, 0.0}, {"s:" + scpt + "=>ERR"}, {scpt}, 0.0);
        row("move time NaN", "computeMoveTime", {kNan, 50.0, 1000.0, 0.0, 0.0}, {}, {}, 0.0);
    }
    void stopsAndJogSettings() { runRow(); }

    void positions_data()
    {
        addColumns();
        row("X", "realCurrentX", {}, {"s:#1P=>12345"}, {"#1P"}, 12.345);
        // The position is counts divided by the ratio: -4000 / 2000 is -2.0.
        row("Y with a ratio", "realCurrentY", {}, {"s:#2P=>-4000", "ratio:2:2000"}, {"#2P"}, -2.0);
        row("Z", "realCurrentZ", {}, {"s:#4P=>500"}, {"#4P"}, 0.5);
        row("W", "realCurrentW", {}, {"s:#5P=>-1"}, {"#5P"}, -0.001);
        // A failed read returns 0.0, which looks just like a motor standing at 0.
        row("X unreadable reads 0", "realCurrentX", {}, {"s:#1P=>ERR"}, {"#1P"}, 0.0);
        // Both coordinates come from the answer to a single text. 1000 and -2000 counts become 1
        // and -2, and the Z part is not used.
        row("XY", "realCurrentXY", {}, {"s:CSP1=>[CS1]X:1000 Y:-2000 Z:5"}, {"CSP1"}, QPointF(1, -2));
        row("XY without X:", "realCurrentXY", {}, {"s:CSP1=>ERR"}, {"CSP1"}, QPointF(0, 0));
        // The marker "X:" is there but nothing follows it, so the parser must not read past the
        // end of the answer.
        row("XY cut short", "realCurrentXY", {}, {"s:CSP1=>[CS1]X:"}, {"CSP1"}, QPointF(0, 0));
        // The slot returns nothing, so the table entry reads the stored count afterwards. It is in
        // raw counts, without the ratio: 777 stays 777.
        row("axis count", "getCurrentAxisCount", {4}, {"s:#4P=>777"}, {"#4P"}, 777.0);
        // No result is given, so this row checks only that nothing is sent.
        row("axis count of motor 0", "getCurrentAxisCount", {0}, {}, {});
        row("zero the X encoder", "resetWAxisEncodeData", {}, {}, {"#1hmz"});
        // The table entry keeps the first four characters of the answer, so the rest of it is not
        // compared.
        row("motor info", "getMotorInfo", {3}, {}, {"#3MI"}, QStringLiteral("MSTS"));
        row("motor info axis 0", "getMotorInfo", {0}, {}, {}, QString());
    }
    void positions() { runRow(); }

    // Two extension boards are configured.
    void inputsAndOutputs_data()
    {
        addColumns();
        row("input word", "getInputState", {}, {"s:*GPRIN1=>9"}, {"*GPRIN1"}, 9);
        row("output word", "getOutputState", {}, {"q:*GPOUT1=6"}, {"*GPOUT1"}, 6);
        // An empty answer reads as 0 here. The pin slots further down must not take it that way,
        // because they write the word back.
        row("output word unreadable", "getOutputState", {}, {"s:*GPOUT1=>"}, {"*GPOUT1"}, 0);
        row("write output word", "setOutputState", {5}, {}, {"*GPOUT1=5"}, true);
        // The word is a signed int, so -1 is the word with all 32 bits set.
        row("write output word inner", "setOutputStateInner", {-1}, {}, {"*GPOUT1=-1"}, true);
        // The slots without a board number use the low word of board 1.
        row("extension input", "getExInputState", {}, {"s:*L32EXRIN1=>3"}, {"*L32EXRIN1"}, 3);
        row("extension output", "getExOutputState", {}, {"q:*L32EXOUT1=12"}, {"*L32EXOUT1"}, 12);
        row("board 2 low input", "getExInputStateLow", {2}, {"s:*L32EXRIN2=>-5"}, {"*L32EXRIN2"}, -5);
        row("board 2 high input", "getExInputStateHigh", {2}, {"s:*H24EXRIN2=>8"}, {"*H24EXRIN2"}, 8);
        row("board 2 low output", "getExOutputStateLow", {2}, {"q:*L32EXOUT2=4"}, {"*L32EXOUT2"}, 4);
        row("board 1 high output", "getExOutputStateHigh", {1}, {"q:*H24EXOUT1=2"}, {"*H24EXOUT1"}, 2);
        // Boards count from 1. Board 0 returns 0 without asking the card.
        row("board 0 is no board", "getExOutputStateHigh", {0}, {}, {}, 0);
        row("write board 2 low", "setExOutputStateLow", {2, 7}, {}, {"*L32EXOUT2=7"}, true);
        row("write board 1 high", "setExOutputStateHigh", {1, -1}, {}, {"*H24EXOUT1=-1"}, true);
        row("write board 0", "setExOutputStateLow", {0, 7}, {}, {}, false);
        row("write extension word", "setExOutputState", {5}, {}, {"*L32EXOUT1=5"}, true);

        // Read, change one bit, write the whole word: 16 with bit 5 set is 16 + 32 = 48, so bit 4
        // stays on.
        row("pin on keeps the others", "setOutputPinState", {5, 1}, {"q:*GPOUT1=16"}, {"*GPOUT1", "*GPOUT1=48"}, true);
        row("pin off keeps the others", "setOutputPinState", {4, 0}, {"q:*GPOUT1=48"}, {"*GPOUT1", "*GPOUT1=32"}, true);
        // Bit 31 is the sign bit of the int, so the word is written as -2147483648.
        row("pin 31", "setOutputPinState", {31, 1}, {}, {"*GPOUT1", "*GPOUT1=-2147483648"}, true);
        // Outputs by their system-wide number: from 32 on the extension boards'
        // words, never a bit of the card's own word.
        row("pin 32: board 1 low bit 0", "setOutputPinState", {32, 1}, {"q:*L32EXOUT1=4"},
            {"*L32EXOUT1", "*L32EXOUT1=5"}, true);
        // 37 - 32 is 5, and bit 5 is 32. A shift by the full pin number would be undefined for a
        // 32-bit word.
        row("pin 37: board 1 low bit 5", "setOutputPinState", {37, 1}, {}, {"*L32EXOUT1", "*L32EXOUT1=32"}, true);
        row("pin 63: board 1 low bit 31", "setOutputPinState", {63, 1}, {}, {"*L32EXOUT1", "*L32EXOUT1=-2147483648"},
            true);
        // Each board takes 64 numbers, the low word first and then the high one. Board 1 has 32 to
        // 63 and 64 to 95, board 2 has 96 to 127 and 128 to 159.
        row("pin 64: board 1 high bit 0", "setOutputPinState", {64, 1}, {}, {"*H24EXOUT1", "*H24EXOUT1=1"}, true);
        // Clearing bit 31 of -1 leaves the other 31 bits set, which is 2147483647.
        row("pin 95 off: board 1 high bit 31", "setOutputPinState", {95, 0}, {"q:*H24EXOUT1=-1"},
            {"*H24EXOUT1", "*H24EXOUT1=2147483647"}, true);
        row("pin 96: board 2 low bit 0", "setOutputPinState", {96, 1}, {}, {"*L32EXOUT2", "*L32EXOUT2=1"}, true);
        row("pin 159: board 2 high bit 31", "setOutputPinState", {159, 1}, {},
            {"*H24EXOUT2", "*H24EXOUT2=-2147483648"}, true);
        // Two boards end at 32 + 2 * 64 - 1 = 159. A number beyond that is refused before anything
        // is read.
        row("pin 160: board 3 is not there", "setOutputPinState", {160, 1}, {}, {}, false);
        row("pin huge", "setOutputPinState", {std::numeric_limits<int>::max(), 1}, {}, {}, false);
        row("pin most negative", "setOutputPinState", {std::numeric_limits<int>::min(), 1}, {}, {}, false);
        row("pin -1", "setOutputPinState", {-1, 1}, {}, {}, false);
        // Writing without knowing the old word would switch the other 31 outputs, so a failed read
        // must end the call.
        row("word unreadable: nothing written", "setOutputPinState", {5, 1}, {"s:*GPOUT1=>ERR"}, {"*GPOUT1"}, false);
        // Taking the empty answer for 0 would send "*GPOUT1=0" and switch everything off.
        row("word empty: nothing written", "setOutputPinState", {5, 0}, {"s:*GPOUT1=>"}, {"*GPOUT1"}, false);
        row("extension pin", "setExOutputPinState", {3, 1}, {"q:*L32EXOUT1=1"}, {"*L32EXOUT1", "*L32EXOUT1=9"}, true);
        row("extension pin unreadable", "setExOutputPinState", {3, 1}, {"s:*L32EXOUT1=>ERR"}, {"*L32EXOUT1"}, false);
        // Extension output k is output 32 + k.
        row("extension pin 31: board 1 low bit 31", "setExOutputPinState", {31, 1}, {},
            {"*L32EXOUT1", "*L32EXOUT1=-2147483648"}, true);
        // Extension output 32 is output 64, the first bit of the high word: 6 + 1 is 7.
        row("extension pin 32: board 1 high bit 0", "setExOutputPinState", {32, 1}, {"q:*H24EXOUT1=6"},
            {"*H24EXOUT1", "*H24EXOUT1=7"}, true);
        row("extension pin 63 off: board 1 high bit 31", "setExOutputPinState", {63, 0}, {"q:*H24EXOUT1=-1"},
            {"*H24EXOUT1", "*H24EXOUT1=2147483647"}, true);
        row("extension pin 64: board 2 low bit 0", "setExOutputPinState", {64, 1}, {}, {"*L32EXOUT2", "*L32EXOUT2=1"},
            true);
        row("extension pin 127: board 2 high bit 31", "setExOutputPinState", {127, 1}, {},
            {"*H24EXOUT2", "*H24EXOUT2=-2147483648"}, true);
        // 32 + 128 is 160, one past the last output of board 2.
        row("extension pin 128: board 3 is not there", "setExOutputPinState", {128, 1}, {}, {}, false);
        row("extension pin -1", "setExOutputPinState", {-1, 1}, {}, {}, false);
        // Adding 32 to the largest int overflows, so the range has to be checked before the
        // addition.
        row("extension pin huge", "setExOutputPinState", {std::numeric_limits<int>::max(), 1}, {}, {}, false);
        // Here the addition just fits and gives the largest int, so the range check itself has to
        // refuse it.
        row("extension pin max - 32", "setExOutputPinState", {std::numeric_limits<int>::max() - 32, 1}, {}, {}, false);

        row("number 7", "setAllOutputPinStateByInt", {7, 1}, {}, {"*GPOUT1", "*GPOUT1=128"}, true);
        row("number 32: board 1 low bit 0", "setAllOutputPinStateByInt", {32, 1}, {"q:*L32EXOUT1=4"},
            {"*L32EXOUT1", "*L32EXOUT1=5"}, true);
        row("number 64: board 1 high bit 0", "setAllOutputPinStateByInt", {64, 1}, {}, {"*H24EXOUT1", "*H24EXOUT1=1"}, true);
        row("number 95: board 1 high bit 31", "setAllOutputPinStateByInt", {95, 1}, {},
            {"*H24EXOUT1", "*H24EXOUT1=-2147483648"}, true);
        row("number 96: board 2 low bit 0", "setAllOutputPinStateByInt", {96, 1}, {}, {"*L32EXOUT2", "*L32EXOUT2=1"}, true);
        // 33 is bit 1 of the low word of board 1: 3 without 2 leaves 1.
        row("number 33 off", "setAllOutputPinStateByInt", {33, 0}, {"q:*L32EXOUT1=3"}, {"*L32EXOUT1", "*L32EXOUT1=1"}, true);
        row("number 160: board 3 is not there", "setAllOutputPinStateByInt", {160, 1}, {}, {}, false);
        row("number -1", "setAllOutputPinStateByInt", {-1, 1}, {}, {}, false);
        row("number 96 unreadable", "setAllOutputPinStateByInt", {96, 1}, {"s:*L32EXOUT2=>ERR"}, {"*L32EXOUT2"}, false);
        row("name 7", "setAllOutputPinStateByName", {"7", 1}, {}, {"*GPOUT1", "*GPOUT1=128"}, true);
        row("name not a number", "setAllOutputPinStateByName", {"gas", 1}, {}, {}, false);
        row("name empty", "setAllOutputPinStateByName", {"", 1}, {}, {}, false);
        // Numbers from 32 on are refused by name here, although setAllOutputPinStateByInt accepts
        // 33 or 64.
        row("name 40 is no general output", "setAllOutputPinStateByName", {"40", 1}, {}, {}, false);

        // Each board is asked for its high word first, but the text puts the low word first. Every
        // word takes 32 characters, and an unreadable one counts as 32 zeros, so the words after
        // it keep their place.
        row("all inputs", "getAllInputState", {},
            {"s:*GPRIN1=>1", "s:*L32EXRIN1=>2", "s:*H24EXRIN1=>4", "s:*L32EXRIN2=>-2147483648", "s:*H24EXRIN2=>ERR"},
            {"*GPRIN1", "*H24EXRIN1", "*L32EXRIN1", "*H24EXRIN2", "*L32EXRIN2"},
            bits(1) + bits(2) + bits(4) + bits(0x80000000u) + bits(0));
        // Bit 0 of the low word of board 2 lands at character 96, the same number that the pin
        // slots use for it.
        row("all outputs", "getAllOutputState", {}, {"q:*L32EXOUT2=1"},
            {"*GPOUT1", "*H24EXOUT1", "*L32EXOUT1", "*H24EXOUT2", "*L32EXOUT2"}, bits(0) + bits(0) + bits(0) + bits(1) + bits(0));

        // The int overload writes a whole number, the double overload below writes six decimals.
        row("variable int", "setIVarInt", {5190, 3}, {}, {"I5190=3"}, true);
        row("variable real", "setIVarDouble", {5190, 2.5}, {}, {"I5190=2.500000"}, true);
        row("variable NaN", "setIVarDouble", {5190, kNan}, {}, {}, false);
        row("variable negative number", "setIVarInt", {-1, 3}, {}, {}, false);
        // Set as i10 and read as I10: the simulated card treats both spellings as one variable.
        row("read variable", "getIVar", {10}, {"q:i10=1000"}, {"I10"}, 1000.0);
        row("buffer running", "getBufferCount", {}, {"s:PR=>5,R,3,1"}, {"PR"}, 5);
        row("buffer error", "getBufferCount", {}, {"s:PR=>ERR"}, {"PR"}, 0);
        row("idle", "isBufferIdle", {}, {"s:PR=>0,I,0,0"}, {"PR"}, true);
        row("not idle", "isBufferIdle", {}, {"s:PR=>5,R,3,1"}, {"PR"}, false);
        // A count without a state is not taken as idle, so a caller waiting for idle keeps
        // waiting.
        row("idle without a state", "isBufferIdle", {}, {"s:PR=>7"}, {"PR"}, false);
        // The second field says I, but the first is no number, so the whole answer is rejected.
        row("idle error", "isBufferIdle", {}, {"s:PR=>ERR,I"}, {"PR"}, false);
        row("look-ahead", "isBufferLookForword", {}, {"s:PR=>5,R,3,1"}, {"PR"}, true);
        row("look-ahead abnormal", "isBufferLookForword", {}, {"s:PR=>5,R,3,2"}, {"PR"}, false);
        row("look-ahead short", "isBufferLookForword", {}, {"s:PR=>5,R,3"}, {"PR"}, false);
        // A time that is too large, not a number or negative sends nothing, not even a plain
        // switch of the output.
        row("flash huge time", "flashOutputPinState", {0, 1e300, 10.0, 1}, {}, {});
        row("flash NaN time", "flashOutputPinState", {0, kNan, 10.0, 1}, {}, {});
        row("flash negative time", "flashOutputPinState", {2, 100.0, -1.0, 1}, {}, {});
        // The times are cut to whole numbers, 99.9 to 99 and 0.5 to 0. In these rows the M number
        // is 40 minus the output: 31 for output 9 and 40 for output 0.
        row("flash times truncated", "flashOutputPinState", {9, 99.9, 0.5, 1}, {}, {"M31 = 1T99,0,0"});
        // The text for off contains no times, so a NaN among them must not block it. Otherwise an
        // output could not be stopped from flashing.
        row("flash off ignores the times", "flashOutputPinState", {0, kNan, 10.0, 0}, {}, {"M40 = 0C"});
    }
    void inputsAndOutputs() { runRow(); }

    // Polled pins by system-wide number: 0..31 from the card's word, from 32
    // on from the all-pins text (two boards: 160 characters); no card traffic.
    void polledPins_data()
    {
        // This table has its own columns because it reads stored values and does not go through
        // runRow().
        QTest::addColumn<int>("pin");
        QTest::addColumn<bool>("output");
        QTest::addColumn<bool>("on");
        // the card's word has bits 5 and 31; the text has 32, 63, 64, 95, 96 and 159
        QTest::newRow("output 5") << 5 << true << true;
        QTest::newRow("output 6") << 6 << true << false;
        QTest::newRow("output 31") << 31 << true << true;
        // Bit 0 of the card's word is off while character 32 of the text is on, so true can come
        // only from the text.
        QTest::newRow("output 32 is A0, not 0") << 32 << true << true;
        // The opposite case: bit 5 of the word is on and character 37 is off, so a number wrapped
        // to 32 bits would wrongly read true.
        QTest::newRow("output 37 is A5, not 5") << 37 << true << false;
        QTest::newRow("output 63") << 63 << true << true;
        QTest::newRow("output 64: high word bit 0") << 64 << true << true;
        QTest::newRow("output 65") << 65 << true << false;
        QTest::newRow("output 95") << 95 << true << true;
        QTest::newRow("output 96: board 2") << 96 << true << true;
        QTest::newRow("output 159: last of board 2") << 159 << true << true;
        QTest::newRow("output 160: no board 3") << 160 << true << false;
        QTest::newRow("output -1") << -1 << true << false;
        QTest::newRow("output most negative") << std::numeric_limits<int>::min() << true << false;
        QTest::newRow("output huge") << std::numeric_limits<int>::max() << true << false;
        QTest::newRow("input 5") << 5 << false << true;
        QTest::newRow("input 37 is A5, not 5") << 37 << false << false;
        QTest::newRow("input 64") << 64 << false << true;
        QTest::newRow("input 160") << 160 << false << false;
        QTest::newRow("input -5") << -5 << false << false;
    }
    void polledPins()
    {
        QFETCH(int, pin);
        QFETCH(bool, output);
        QFETCH(bool, on);
        // Shifted as unsigned, because 1 << 31 in a signed int runs into the sign bit.
        const int word = int((1u << 5) | (1u << 31));
        // 32 characters for the card and 64 for each of the two boards.
        QString all(160, QLatin1Char('0'));
        for (int lit : {5, 31, 32, 63, 64, 95, 96, 159})
            all[lit] = QLatin1Char('1');
        // A poll between here and the reads could replace the stored values and add its own texts
        // to the log.
        m_mgr->pausePolling(true);
        m_mgr->setOutputStateValue(word);
        m_mgr->setInputState(word);
        m_mgr->setOutputAllState(all);
        m_mgr->setInputAllState(all);
        // Starts as the wrong answer, so the row fails if the getter is never called.
        bool got = !on;
        const QStringList log = sent(m_sim, [&] { got = output ? m_mgr->getOutputPinState(pin) : m_mgr->getInputPinState(pin); });
        // Switched back on before the comparisons, since a failing one returns at once and would
        // leave the polls paused.
        m_mgr->pausePolling(false);
        QCOMPARE(got, on);
        QCOMPARE(log, QStringList());
    }

    // A read-modify-write that fails is reported.
    void failedReadWarns()
    {
        // Drops earlier messages, so that a warning found below comes from this call.
        clearMessages();
        m_sim.scriptAnswer("*GPOUT1", "");
        // Pin 3 is bit value 8. A failed read taken as 0 would send exactly this text and clear
        // the other outputs.
        QVERIFY(!sent(m_sim, [&] { m_mgr->setOutputPinState(3, true); }).contains(QStringLiteral("*GPOUT1=8")));
        m_sim.clearScripts();
        bool warned = false;
        // Looks for part of the message text, so rewording the warning in the manager means
        // changing it here.
        for (const QString &w : warnings())
            warned = warned || w.contains(QLatin1String("output word could not be read"));
        QVERIFY(warned);
    }

    // Random calls of every slot with hostile arguments (NaN, infinities,
    // huge and negative values, motors and pins out of range): nothing
    // crashes, every text that reaches the card is one it understands, and
    // no text carries a number that is not finite.
    void randomHostileCalls()
    {
        // A fixed seed makes every run draw the same calls, so a failure can be repeated.
        QRandomGenerator rng(20261219);
        // Besides NaN and the infinities: values past the range of a 32-bit int (3e9), negative
        // zero, and 1e-320, which is so small that dividing by it overflows to infinity.
        const QList<double> values = {kNan, kInf, -kInf, 1e300, -1e300, 3e9, -3e9, 0.0, -0.0, 1e-320,
                                      0.5, -12.75, 1500.0, 100.0};
        // Mostly the borders of the ranges in the tables: motors 12 to 14, and the first and last
        // bit of the words at 31, 32, 63, 64, 95, 96, 159 and 160.
        const QList<int> ints = {0, -1, 1, 2, 4, 6, 12, 13, 14, 31, 32, 63, 64, 95, 96, 159, 160, 1000,
                                 std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
        const QStringList names = calls().keys();
        m_sim.clearLog();
        m_mgr->pausePolling(true);
        for (int round = 0; round < 1500; ++round) {
            const QString name = names.at(rng.bounded(names.size()));
            QVariantList args;
            // Five is the largest number of arguments in the table, needed by computeMoveTime.
            // Other entries ignore what they do not read. Ints and doubles are mixed, so a slot
            // may also get the wrong kind and i() or d() converts it.
            for (int k = 0; k < 5; ++k) {
                if (rng.bounded(2))
                    args << ints.at(rng.bounded(ints.size()));
                else
                    args << values.at(rng.bounded(values.size()));
            }
            // This entry reads its first argument as text, so it gets names of its own: empty,
            // padded with spaces, in exponent form or too long for an int.
            if (name == QLatin1String("setAllOutputPinStateByName"))
                args[0] = QStringList({"", "7", "-3", "40", "abc", "1e3", " 5 ", "99999999999"}).at(rng.bounded(8));
            // nothing is to move far: stop the motors the call may have started
            calls().value(name)(m_mgr, args);
            // Sent every 50 rounds, starting with round 0, and not after each call.
            if (round % 50 == 0) {
                for (int n = 1; n <= 6; ++n)
                    m_sim.query("#" + QByteArray::number(n) + "j/");
            }
        }
        m_mgr->pausePolling(false);
        const QStringList log = m_sim.commandLog();
        QVERIFY(!log.isEmpty());
        QVERIFY2(m_sim.unknownCommands().isEmpty(), qPrintable(m_sim.unknownCommands().join(QLatin1Char('\n')).left(400)));
        // A NaN or infinity formatted into a text shows up as "nan" or "inf", in either case of
        // letters.
        for (const QString &c : log)
            QVERIFY2(!c.contains(QLatin1String("nan"), Qt::CaseInsensitive) && !c.contains(QLatin1String("inf"), Qt::CaseInsensitive),
                     qPrintable(c));
        restore();
    }

    // The shutdown comes before the last check, so that texts it sends are covered as well.
    void cleanupTestCase()
    {
        restore();
        m_mgr->shutdown();
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }
};

// Runs on a core application without a GUI, so no display is needed. The include after it is
// needed because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestMotionCommands)
#include "test_motioncommands.moc"
