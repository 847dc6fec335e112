// The machine commands of the settings pages: the axis configuration written
// to the motion card, soft limits, the position-synchronised output check,
// the unit conversions, the tube-cutting switches, the network addresses of
// the boards and the height controller's display program.

#include "kactiondispatch.h"

#include "document/kdocument.h"
#include "motion/kmotionmanager.h"
#include "settings/kdeviceconfig.h"
#include "settings/kmessageservice.h"
#include "action/knetadapterservice.h"
#include "settings/kusersetting.h"
#include "view/kdrawingview.h"
#include "view/kundocommand.h"

#include <QDebug>
#include <QFileInfo>
#include <QNetworkInterface>

#include <cmath>
#include <QCoreApplication>

namespace {

KDrawingView *mainView() { return KDrawingView::instance(); }

// The card's general inputs, numbered from 0.
constexpr int cardInputCount = 32;

// The card's home-limit direction code of a dialog type; false for a type the
// card has no code for.
bool homeLimitCode(int type, int *code)
{
    // The index is the dialog type: 0 gives 0, 1 gives -1, 2 gives 1, and types 6 to 12 share code
    // 5. A type outside 0 to 12 returns false and leaves *code untouched, so callers set it to 0
    // beforehand.
    static const int codes[] = {0, -1, 1, 2, 3, 4, 5, 5, 5, 5, 5, 5, 5};
    if (type < 0 || type >= int(sizeof(codes) / sizeof(codes[0])))
        return false;
    *code = codes[type];
    return true;
}

// Counts per millimetre of a motor; false when the motor has no usable ratio.
bool countsPerMm(int motor, double *ratio)
{
    // The lookups fall back to 0 for a motor that is not in the configuration, so reading ahead of
    // the range check does no harm: such a motor ends with a zero denominator and is refused. A
    // zero numerator still passes as ratio 0, and a negative ratio passes too, so callers that
    // cannot work with those must test for them.
    const KDeviceConfig *dc = KDeviceConfig::instance();
    const int num = dc->countNumerator().value(motor, 0);
    const int den = dc->countDenominator().value(motor, 0);
    if (motor < 0 || motor >= KDeviceConfig::MotorCount || den == 0)
        return false;
    *ratio = double(num) / double(den);
    return std::isfinite(*ratio);
}

// What the card answered to a line: true when it took it.
bool cardTook(const QString &answer)
{
    // Silence counts as a refusal, and so does any answer containing ERR in upper or lower case,
    // wherever it stands in the text.
    return !answer.isEmpty() && !answer.contains(QLatin1String("ERR"), Qt::CaseInsensitive);
}

} // namespace

// The lines of one axis configuration, sent one at a time; the first line the
// card does not take ends the sending.
class KActionDispatch::CardLines
{
public:
    // A failure sticks: the first refused line is remembered, and later calls return false without
    // reaching the card. Callers can therefore send a long run of lines and look at ok() once at
    // the end. Lines taken before the failure are not undone.
    bool send(const QString &line)
    {
        if (!m_failed.isEmpty())
            return false;
        if (!cardTook(KMotionManager::instance()->getResponse(line))) {
            m_failed = line;
            return false;
        }
        return true;
    }
    bool ok() const { return m_failed.isEmpty(); }
    QString failed() const { return m_failed; }

private:
    // Empty as long as nothing was refused; ok() and send() both use it as the failure flag.
    QString m_failed;
};

namespace {

// For lines whose value is already written in the format, so the motor number is the single
// argument: "i%d13=0" with motor 2 gives i213=0.
QString line(const char *format, int motor) { return QString::asprintf(format, motor); }
QString line(const char *format, int motor, long long value)
{
    // every format with a value ends in "%d": widen it for the product lines
    QByteArray f(format);
    // The value is passed as a long long, so its placeholder must be %lld or asprintf would read
    // the argument with the wrong size. The motor's %d never follows "=" or "Pn" and stays an int.
    // "i70%d0=%d" with motor 3 and value 14 gives i7030=14; "i%d19=Pn%d" with motor 2 and value
    // 500 gives i219=Pn500.
    f.replace("=%d", "=%lld");
    f.replace("Pn%d", "Pn%lld");
    return QString::asprintf(f.constData(), motor, value);
}

// The value for a motor's i70 line. The virtual encoder flag is tested first and wins over the
// plain reverse flag; a motor with no entry in either list gets 0.
int encoderMode(int motor)
{
    const KDeviceConfig *dc = KDeviceConfig::instance();
    if (dc->moterVirtualEncoderReverse().value(motor, false))
        return 14;
    return dc->moterEncoderReverse().value(motor, false) ? 1 : 0;
}

} // namespace

// ---- motor numbers ----------------------------------------------------------------------

bool KActionDispatch::checkMotorNumber(int number, const QString &axisName)
{
    // Both 0 and -1 are refused here, so a caller for which they mean "no motor" has to leave that
    // motor out of the check.
    if (number >= 1 && number <= 13)
        return true;
    qWarning().noquote() << QStringLiteral("%1轴错误：轴号为%2，请检查").arg(axisName).arg(number);
    KMessageService::warning(QCoreApplication::translate("KActionDispatch", "错误"),
                             QCoreApplication::translate("KActionDispatch", "%1轴错误：轴号为%2，请检查").arg(axisName).arg(number),
                             KMessageService::Ok, KMessageService::Ok);
    return false;
}

// Every motor number and home-limit type the configuration will write, checked
// before the first line goes out: a bad one is reported and nothing is sent.
bool KActionDispatch::mccConfigValid()
{
    // The conditions below mirror those in setMccConfig and the platform functions, so that what
    // is checked is what is written. When a line is added there under a new condition, the same
    // condition belongs here. Checking stops at the first bad value, so the user sees one message
    // at a time.
    const KUserSetting *s = KUserSetting::instance();
    struct Motor
    {
        int number;
        const char *name;
    };
    QList<Motor> motors = {{s->xAxisMainMoterNum(), "x"}, {s->yAxisMainMoterNum(), "y"}};
    // The second Y drive: its lines go out with two drives, and its
    // activation line whenever it is numbered above 0.
    if (s->yAxisIsTwoDrive() || s->yAxisSlaveMoterNum() > 0)
        motors.append({s->yAxisSlaveMoterNum(), "y2"});
    motors.append({s->zAxisMainMoterNum(), "z"});
    motors.append({s->wAxisMainMoterNum(), "w"});
    // The height controller's motor: needed when the controller runs on the
    // card, written whenever one is configured.
    const int h = s->heightControllerMoterNum();
    if (s->heightControllerType() == 1 || h > 0)
        motors.append({h, "h"});
    // The second Y drive has no entry of its own because its line is written with the Y axis type.
    QList<int> homeTypes = {s->xAxisReturnHomeToLimitDirType(), s->yAxisReturnHomeToLimitDirType(),
                            s->zAxisReturnHomeToLimitDirType()};
    // The W home line is written only when W returns home, so an unused type must not block the
    // configuration.
    if (s->isWAxisReturnHome())
        homeTypes << s->wAxisReturnHomeToLimitDirType();
    if (s->isEnableDoublePlace() || s->enableDoubleInterp()) {
        const int m = s->yPlatformAxisMainMoterNum();
        const int sl = s->yPlatformAxisSlaveMoterNum();
        const bool two = s->yPlatformAxisIsTwoDrive();
        // The same test makes configurePlatformBYAxis return early: with no main motor, or two
        // drives and no second motor, nothing is written for this axis and there is nothing to
        // check.
        if (m != -1 && !(two && sl == -1)) {
            motors.append({m, "p2y"});
            // Its second drive carries lines with two drives and whenever it
            // is numbered above 0.
            if (two || sl > 0)
                motors.append({sl, "p2y2"});
            homeTypes << s->yPlatformAxisReturnHomeToLimitDirType();
        }
    }
    // Unlike the platform's Y axis, these two have no value for "none": with either switch on, a
    // motor number of -1 here stops the whole configuration.
    if (s->isEnableDoubleX() || s->enableDoubleInterp()) {
        motors.append({s->xPlatformAxisMainMoterNum(), "p2x"});
        motors.append({s->zPlatformAxisMainMoterNum(), "p2z"});
        homeTypes << s->xPlatformAxisReturnHomeToLimitDirType() << s->zPlatformAxisReturnHomeToLimitDirType();
    }
    for (const Motor &m : motors) {
        if (!checkMotorNumber(m.number, QString::fromLatin1(m.name)))
            return false;
    }
    // The limit and home inputs the lines carry: one of the card's inputs,
    // or -1 for none.
    struct Input
    {
        int number;
        const char *axis;
        const char *kind;
    };
    const char *pos = "正限位", *neg = "负限位", *org = "原点";
    QList<Input> inputs = {{s->xAxisPosInputNum(), "x", pos}, {s->xAxisNegInputNum(), "x", neg},
                           {s->xAxisOrgInputNum(), "x", org},  {s->yAxisPosInputNum(), "y", pos},
                           {s->yAxisNegInputNum(), "y", neg},  {s->yAxisOrgInputNum(), "y", org}};
    if (s->heightControllerType() == 1 || h > 0)
        inputs << Input{s->heightControllerPosInputNum(), "h", pos} << Input{s->heightControllerNegInputNum(), "h", neg};
    inputs << Input{s->wAxisPosInputNum(), "w", pos} << Input{s->wAxisNegInputNum(), "w", neg}
           << Input{s->wAxisOrgInputNum(), "w", org} << Input{s->zAxisPosInputNum(), "z", pos}
           << Input{s->zAxisNegInputNum(), "z", neg} << Input{s->zAxisOrgInputNum(), "z", org};
    // Tied to the two-drive switch alone, unlike the motor number above, because the input lines
    // of the second drive are sent only with two drives.
    if (s->yAxisIsTwoDrive())
        inputs << Input{s->y2AxisPosInputNum(), "y2", pos} << Input{s->y2AxisNegInputNum(), "y2", neg}
               << Input{s->y2AxisOrgInputNum(), "y2", org};
    for (const Input &in : inputs) {
        // The accepted range is -1 to 31. The lines carry the number plus one, so the card
        // receives 0 to 32.
        if (in.number >= -1 && in.number < cardInputCount)
            continue;
        const QString text = QCoreApplication::translate("KActionDispatch", "%1轴%2输入错误：输入号为%3，请检查")
                                 .arg(QString::fromLatin1(in.axis))
                                 .arg(QCoreApplication::translate("KActionDispatch", in.kind))
                                 .arg(in.number);
        qWarning().noquote() << text;
        KMessageService::warning(QCoreApplication::translate("KActionDispatch", "错误"), text, KMessageService::Ok,
                                 KMessageService::Ok);
        return false;
    }
    // The sending code ignores the result of homeLimitCode, so an unknown type that got past this
    // loop would go out as code 0 instead of being reported.
    for (int type : homeTypes) {
        int code = 0;
        if (!homeLimitCode(type, &code)) {
            const QString text = QStringLiteral("回零限位方向类型%1无效，请检查").arg(type);
            qWarning().noquote() << text;
            KMessageService::warning(QStringLiteral("错误"), text, KMessageService::Ok, KMessageService::Ok);
            return false;
        }
    }
    return true;
}

// ---- card configuration -----------------------------------------------------------------

void KActionDispatch::setMccConfig()
{
    KMotionManager *mm = KMotionManager::instance();
    mm->setAxisReflect();
    // Checked before the connection, so a wrong setting is reported to the user even while the
    // card is offline.
    if (!mccConfigValid()) {
        emit mainView()->notifyWarning(QStringLiteral("配置工具板卡同步失败：轴号错误，未写入板卡"), 1);
        return;
    }
    // A missing connection is only logged; no message is shown on the drawing view.
    if (!mm->connectState()) {
        qWarning("setMccConfig: the motion card is not connected, nothing is written");
        return;
    }
    const KUserSetting *s = KUserSetting::instance();
    const int X = s->xAxisMainMoterNum();
    const int Y = s->yAxisMainMoterNum();
    const bool twoY = s->yAxisIsTwoDrive();
    const int Y2 = s->yAxisSlaveMoterNum();
    const int Z = s->zAxisMainMoterNum();
    const int W = s->wAxisMainMoterNum();
    const int H = s->heightControllerMoterNum();
    // Must stay the same expression as in mccConfigValid, otherwise lines could go out for a
    // height controller motor that was never checked.
    const bool withH = s->heightControllerType() == 1 || H > 0;
    // The result of the lookup can be ignored because mccConfigValid has already refused types
    // without a code.
    const auto code = [](int type) {
        int c = 0;
        homeLimitCode(type, &c);
        return c;
    };

    // One object carries the whole run, including the helpers it is passed to, so a refusal
    // anywhere silences everything sent through it afterwards, the final save included.
    CardLines out;
    out.send(line("i%d13=0", X));
    out.send(line("i%d14=0", Y));
    out.send(line("i%d00=1", X));
    out.send(line("i%d00=1", Y));
    // Z and W are switched on or off by their features. The activation lines near the end only
    // repeat the 1, so with a feature off this 0 is the last value this function writes for that
    // axis, unless another axis shares its motor number.
    out.send(line(s->enableGlobleFocus() ? "i%d00=1" : "i%d00=0", Z));
    out.send(line(s->isCutCube() ? "i%d00=1" : "i%d00=0", W));
    // Settings number the inputs from 0 with -1 for none, while the lines count from 1 with 0 for
    // none. For motor 1, input 4 becomes i146=5 and input -1 becomes i146=0.
    const auto inputs = [&out](int motor, int pos, int neg, int org, bool withOrigin) {
        out.send(line("i%d46=%d", motor, pos + 1LL));
        out.send(line("i%d47=%d", motor, neg + 1LL));
        if (withOrigin)
            out.send(line("i%d48=%d", motor, org + 1LL));
    };
    inputs(X, s->xAxisPosInputNum(), s->xAxisNegInputNum(), s->xAxisOrgInputNum(), true);
    inputs(Y, s->yAxisPosInputNum(), s->yAxisNegInputNum(), s->yAxisOrgInputNum(), true);
    // The height controller has no origin input here: the 0 is a filler that is never sent,
    // because the last argument turns the origin line off.
    if (withH)
        inputs(H, s->heightControllerPosInputNum(), s->heightControllerNegInputNum(), 0, false);
    inputs(W, s->wAxisPosInputNum(), s->wAxisNegInputNum(), s->wAxisOrgInputNum(), true);
    inputs(Z, s->zAxisPosInputNum(), s->zAxisNegInputNum(), s->zAxisOrgInputNum(), true);
    if (twoY)
        inputs(Y2, s->y2AxisPosInputNum(), s->y2AxisNegInputNum(), s->y2AxisOrgInputNum(), true);

    // The motor number sits inside the variable number, between 70 and a final 0: motor 3 writes
    // i7030 and motor 10 writes i70100.
    out.send(line("i70%d0=%d", X, encoderMode(X)));
    out.send(line("i70%d0=%d", Y, encoderMode(Y)));
    if (twoY)
        out.send(line("i70%d0=%d", Y2, encoderMode(Y2)));
    out.send(line("i70%d0=%d", Z, encoderMode(Z)));
    out.send(line("i70%d0=%d", W, encoderMode(W)));

    // The second Y drive has its own direction mode, since the two motors of a pair can be set
    // differently.
    out.send(line("i%d03=%d", X, s->xAxisPositionDirMode()));
    out.send(line("i%d03=%d", Y, s->yAxisPositionDirMode()));
    if (twoY)
        out.send(line("i%d03=%d", Y2, s->yAxisSlavePositionDirMode()));
    out.send(line("i%d03=%d", Z, s->zAxisPositionDirMode()));
    out.send(line("i%d03=%d", W, s->wAxisPositionDirMode()));

    // Both Y drives take the Y axis setting, unlike the direction mode above. W gets a line only
    // when it returns home.
    out.send(line("i%d27=%d", X, s->xAxisEnableZPhase()));
    out.send(line("i%d27=%d", Y, s->yAxisEnableZPhase()));
    if (twoY)
        out.send(line("i%d27=%d", Y2, s->yAxisEnableZPhase()));
    out.send(line("i%d27=%d", Z, s->zAxisEnableZPhase()));
    if (s->isWAxisReturnHome())
        out.send(line("i%d27=%d", W, s->wAxisEnableZPhase()));

    // The dialog type is translated to the card's code first, so type 3 on motor 1 goes out as
    // i128=2. The second Y drive uses the type of the Y axis.
    out.send(line("i%d28=%d", X, code(s->xAxisReturnHomeToLimitDirType())));
    out.send(line("i%d28=%d", Y, code(s->yAxisReturnHomeToLimitDirType())));
    if (twoY)
        out.send(line("i%d28=%d", Y2, code(s->yAxisReturnHomeToLimitDirType())));
    out.send(line("i%d28=%d", Z, code(s->zAxisReturnHomeToLimitDirType())));
    if (s->isWAxisReturnHome())
        out.send(line("i%d28=%d", W, code(s->wAxisReturnHomeToLimitDirType())));

    out.send(line("i%d26=%d", X, s->xAxisStatusPolar()));
    out.send(line("i%d26=%d", Y, s->yAxisStatusPolar()));
    if (twoY)
        out.send(line("i%d26=%d", Y2, s->yAxisSlaveStatusPolar()));
    out.send(line("i%d26=%d", Z, s->zAxisStatusPolar()));
    out.send(line("i%d26=%d", W, s->wAxisStatusPolar()));

    // This call does not go through the line sender, so it needs its own test; without it, it
    // would still run after a refused line.
    if (out.ok())
        mm->updateJogEncoder();
    sendGantryLines(out, Y, Y2, twoY);

    out.send(line("i%d00=%d", X, 1));
    out.send(line("i%d00=%d", Y, 1));
    // The second drive was not activated at the top with X and Y. It is switched on here, once its
    // pairing lines have gone out, and it depends on its number rather than on the two-drive
    // switch.
    if (Y2 > 0)
        out.send(line("i%d00=%d", Y2, 1));
    if (s->isCutCube())
        out.send(line("i%d00=%d", W, 1));
    if (s->enableGlobleFocus())
        out.send(line("i%d00=%d", Z, 1));

    // Double interpolation brings in all three axes of the second platform, whichever of the two
    // separate switches is set.
    if (s->isEnableDoublePlace() || s->enableDoubleInterp())
        configurePlatformBYAxis(out);
    if (s->isEnableDoubleX() || s->enableDoubleInterp()) {
        configurePlatformBXAxis(out);
        configurePlatformBZAxis(out);
    }
    // Sent last and through the same object, so a run that was cut short by a refused line never
    // reaches the save.
    out.send(QStringLiteral("save"));
    // The text names the first refused line. Lines accepted before it stay in effect on the card,
    // so a failed run can leave the configuration partly written.
    if (!out.ok()) {
        const QString text = QStringLiteral("配置工具板卡同步失败：板卡未接受 %1").arg(out.failed());
        qWarning().noquote() << text;
        emit mainView()->notifyWarning(text, 1);
        return;
    }
    qInfo().noquote() << QStringLiteral("配置工具板卡同步成功");
}

// The gantry pairing of a two-drive axis (master m, slave sl), or the four
// clearing lines without one.
void KActionDispatch::sendGantryLines(CardLines &out, int m, int sl, bool paired)
{
    const KUserSetting *s = KUserSetting::instance();
    if (paired) {
        const long long c = KDeviceConfig::instance()->countNumerator().value(s->yAxisMainMoterNum(), 0);
        // Marks the master with 1 and the slave with 2, then gives each the other's number. With
        // master 2 and slave 3 the lines are i216=1, i316=2, i217=3 and i317=2.
        out.send(line("i%d16=%d", m, 1));
        out.send(line("i%d16=%d", sl, 2));
        out.send(line("i%d17=%d", m, sl));
        out.send(line("i%d17=%d", sl, m));
        // The offset is converted to counts and written with the Pn prefix, for the slave alone:
        // an offset of 2 at a count of 1000 on slave 3 gives i319=Pn2000.
        out.send(line("i%d19=Pn%d", sl, s->slaveAxisOffset() * c));
        out.send(line("i%d20=0", sl));
        // The ordinary tolerance goes to the master alone, the dangerous one to both drives. With
        // master 2, slave 3, a count of 1000 and limits of 2 and 5, the lines are i212=2000,
        // i211=5000 and i311=5000.
        out.send(line("i%d12=%d", m, s->twoDriveTolLimit() * c));
        out.send(line("i%d11=%d", m, s->twoDriveDangerousTolLimit() * c));
        out.send(line("i%d11=%d", sl, s->twoDriveDangerousTolLimit() * c));
    } else {
        // A second motor numbered 0 or -1 is none: there is nothing to clear
        // (and "i-116" is no card variable).
        const bool slave = sl >= 1 && sl <= 13;
        // Clears the role and the partner number, so a pairing from an earlier configuration does
        // not survive. The offset and tolerance variables are left as they are.
        out.send(line("i%d16=%d", m, 0));
        if (slave)
            out.send(line("i%d16=%d", sl, 0));
        out.send(line("i%d17=%d", m, 0));
        if (slave)
            out.send(line("i%d17=%d", sl, 0));
    }
}

void KActionDispatch::configurePlatformBYAxis(CardLines &out)
{
    // Called by setMccConfig after the main axes, with the same line sender. Lines for the second
    // motor depend on its number being above 0, even without two drives, which is why
    // mccConfigValid checks it in both cases.
    const KUserSetting *s = KUserSetting::instance();
    const int m = s->yPlatformAxisMainMoterNum();
    const int sl = s->yPlatformAxisSlaveMoterNum();
    const bool two = s->yPlatformAxisIsTwoDrive();
    // Leaves the platform's Y axis entirely unwritten; this is not a failure, and the
    // configuration goes on with the next axis.
    if (m == -1 || (two && sl == -1))
        return;
    int code = 0;
    homeLimitCode(s->yPlatformAxisReturnHomeToLimitDirType(), &code);
    out.send(line("i%d13=0", m));
    out.send(line("i%d14=0", m));
    out.send(line("i%d00=1", m));
    out.send(line("i70%d0=%d", m, encoderMode(m)));
    if (sl > 0)
        out.send(line("i70%d0=%d", sl, encoderMode(sl)));
    out.send(line("i%d03=%d", m, s->yPlatformAxisPositionDirMode()));
    if (sl > 0)
        out.send(line("i%d03=%d", sl, s->yPlatformAxisSlavePositionDirMode()));
    out.send(line("i%d27=%d", m, s->yPlatformAxisEnableZPhase()));
    if (sl > 0)
        out.send(line("i%d27=%d", sl, s->yPlatformAxisEnableZPhase()));
    // One home type serves both motors, whereas direction mode and status polarity are read
    // separately for the second one.
    out.send(line("i%d28=%d", m, code));
    if (sl > 0)
        out.send(line("i%d28=%d", sl, code));
    out.send(line("i%d26=%d", m, s->yPlatformAxisStatusPolar()));
    if (sl > 0)
        out.send(line("i%d26=%d", sl, s->yPlatformAxisSlaveStatusPolar()));
    if (out.ok())
        KMotionManager::instance()->updateJogEncoder();
    // A second motor that is numbered but not used as a two-drive pair takes the clearing branch,
    // so an old pairing between the two is removed.
    sendGantryLines(out, m, sl, two && sl > 0);
    out.send(line("i%d00=%d", m, 1));
    if (sl > 0)
        out.send(line("i%d00=%d", sl, 1));
}

void KActionDispatch::configurePlatformBXAxis(CardLines &out)
{
    // Only gathers the settings of this axis; the lines themselves are built in
    // configurePlatformBSingleAxis, which the Z axis shares.
    const KUserSetting *s = KUserSetting::instance();
    configurePlatformBSingleAxis(out, s->xPlatformAxisMainMoterNum(), s->xPlatformAxisPositionDirMode(),
                                 s->xPlatformAxisEnableZPhase(), s->xPlatformAxisReturnHomeToLimitDirType(),
                                 s->xPlatformAxisStatusPolar());
}

void KActionDispatch::configurePlatformBZAxis(CardLines &out)
{
    const KUserSetting *s = KUserSetting::instance();
    configurePlatformBSingleAxis(out, s->zPlatformAxisMainMoterNum(), s->zPlatformAxisPositionDirMode(),
                                 s->zPlatformAxisEnableZPhase(), s->zPlatformAxisReturnHomeToLimitDirType(),
                                 s->zPlatformAxisStatusPolar());
}

void KActionDispatch::configurePlatformBSingleAxis(CardLines &out, int m, int dirMode, bool zPhase, int homeType,
                                                   int polar)
{
    // The X and Z axes of the second platform have one motor each, so no slave or gantry lines are
    // sent, and no input lines either. The motor number and home type must already have passed
    // mccConfigValid.
    int code = 0;
    homeLimitCode(homeType, &code);
    out.send(line("i%d13=0", m));
    out.send(line("i%d00=1", m));
    out.send(line("i70%d0=%d", m, encoderMode(m)));
    out.send(line("i%d03=%d", m, dirMode));
    out.send(line("i%d27=%d", m, zPhase ? 1 : 0));
    out.send(line("i%d28=%d", m, code));
    out.send(line("i%d26=%d", m, polar));
    if (out.ok())
        KMotionManager::instance()->updateJogEncoder();
    out.send(line("i%d00=%d", m, 1));
}

// ---- soft limits and PSO ----------------------------------------------------------------

void KActionDispatch::setSoftLimit(bool isLimit)
{
    // Passing false does not remove limits: nothing is sent, and what the card holds stays in
    // force.
    if (!isLimit)
        return;
    KMotionManager *mm = KMotionManager::instance();
    const KDeviceConfig *dc = KDeviceConfig::instance();
    const int x = mm->getXAxisNum();
    const int y = mm->getYAxisNum();
    double r = 0, t = 0;
    // A ratio of 0 gets past countsPerMm but would turn both limits of the axis into 0, so it is
    // refused here. The test covers both axes before the first line, so a bad Y ratio does not
    // leave X written alone.
    if (!countsPerMm(x, &r) || !countsPerMm(y, &t) || r == 0 || t == 0) {
        qWarning("setSoftLimit: the X or Y motor has no usable counts per millimetre, no limit is written");
        emit mainView()->notifyWarning(QStringLiteral("软限位设置失败：X或Y轴细分无效"), 1);
        return;
    }
    // The left and right edges depend on which X axis is current; top and bottom are shared by
    // both.
    const bool second = KUserSetting::instance()->currentXAxisIndex() != 0;
    const double L = second ? dc->cutRangeLeft2() : dc->cutRangeLeft();
    const double R = second ? dc->cutRangeRight2() : dc->cutRangeRight();
    const double T = dc->cutRangeTop();
    const double B = dc->cutRangeBottom();
    CardLines out;
    // A negative ratio reverses the order of the edges in counts, so they are swapped to keep the
    // smaller count in I13. With L=10 and R=3000, a ratio of 1000 gives 10000 and 3000000; a ratio
    // of -1000 gives -3000000 and -10000.
    out.send(QString::asprintf("I%d13=%lf", x, (r < 0 ? R : L) * r));
    out.send(QString::asprintf("I%d14=%lf", x, (r < 0 ? L : R) * r));
    // The same swap for Y, where the bottom edge takes the place of the left one when the ratio is
    // positive.
    out.send(QString::asprintf("I%d13=%lf", y, (t < 0 ? T : B) * t));
    out.send(QString::asprintf("I%d14=%lf", y, (t < 0 ? B : T) * t));
    if (!out.ok()) {
        const QString text = QStringLiteral("软限位设置失败：板卡未接受 %1").arg(out.failed());
        qWarning().noquote() << text;
        emit mainView()->notifyWarning(text, 1);
    }
}

bool KActionDispatch::softwareLimitWarning()
{
    // The message has a single button, so there is no choice to pass on and the result is true in
    // every case.
    KMessageService::warning(QString(), tr("超出切割行程范围 "), KMessageService::Ok, KMessageService::NoButton);
    return true;
}

bool KActionDispatch::setVaildPSO(int layerIndex, bool enable)
{
    // The result says whether the check can be on: false when switching it off or when refused,
    // true only if X and Y have the same ratio. The layer index plays no part.
    Q_UNUSED(layerIndex)
    if (!enable)
        return false;
    KMotionManager *mm = KMotionManager::instance();
    double rx = 0, ry = 0;
    // The ratios are compared, not their parts: 2000 over 1 matches 4000 over 2. The sign counts
    // as well, so 2000 and -2000 do not match.
    const bool usable = countsPerMm(mm->getXAxisNum(), &rx) && countsPerMm(mm->getYAxisNum(), &ry);
    if (usable && rx == ry)
        return true;
    KMessageService::warning(QString(), tr("无法使用自动曲线，请自行调整！"), KMessageService::Ok,
                             KMessageService::NoButton);
    return false;
}

// ---- units ------------------------------------------------------------------------------

namespace {

// One conversion: the value shown times `times` over `over` is the internal
// value.
double convert(double k, bool uiToCore, double times, double over)
{
    // The two directions undo each other apart from rounding. With times 1 and over 3.6, a shown
    // 36 becomes 10 inside, and 10 is shown as 36 again.
    return uiToCore ? k * times / over : k / times * over;
}

} // namespace

double KActionDispatch::unitSpeedTranslate(double k, bool uiToCore, int bindNoUseds)
{
    // The unit is read from the settings at each call, so a value must be converted back under the
    // same unit type it was converted with. A type without a case passes the value through
    // unchanged.
    Q_UNUSED(bindNoUseds)
    switch (KUserSetting::instance()->unitSpeedType()) {
    case 1: return uiToCore ? k * 1000 : k / 1000;
    // Evaluated from the left starting with a double, so no integer division takes place: 6
    // becomes 6000 and then 100, and 100 becomes 0.1 and then 6 on the way back.
    case 2: return uiToCore ? k * 1000 / 60 : k / 1000 * 60;
    case 3: return uiToCore ? k / 60 : k * 60;
    // A shown 10 becomes 3048 and then 50.8 inside; the next case uses the same factor without the
    // division by 60, so there 10 becomes 3048.
    case 4: return uiToCore ? k * 304.8 / 60 : k / 304.8 * 60;
    case 5: return uiToCore ? k * 304.8 : k / 304.8;
    default: return k;
    }
}

// The third argument of the longer form is ignored, so both forms give the same result.
double KActionDispatch::unitSpeedTranslate(double k, bool uiToCore) { return unitSpeedTranslate(k, uiToCore, 0); }

double KActionDispatch::unitAccTranslate(double k, bool uiToCore, int bindNoUseds)
{
    // Follows the same pattern as the speed conversion with its own unit setting. In case 1 a
    // shown 0.5 becomes 5000 inside.
    Q_UNUSED(bindNoUseds)
    switch (KUserSetting::instance()->unitAccType()) {
    case 1: return convert(k, uiToCore, 10000, 1);
    case 2: return convert(k, uiToCore, 1, 3.6);
    case 3: return convert(k, uiToCore, 1000, 1);
    default: return k;
    }
}

double KActionDispatch::unitAccTranslate(double k, bool uiToCore) { return unitAccTranslate(k, uiToCore, 0); }

double KActionDispatch::unitAirTranslate(double k, bool uiToCore, int bindNoUseds)
{
    Q_UNUSED(bindNoUseds)
    switch (KUserSetting::instance()->unitAirType()) {
    // A shown 29 becomes 2 inside. Case 2 goes the other way in size: a shown 0.6 becomes 6.
    case 1: return convert(k, uiToCore, 1, 14.5);
    case 2: return convert(k, uiToCore, 10, 1);
    default: return k;
    }
}

double KActionDispatch::unitAirTranslate(double k, bool uiToCore) { return unitAirTranslate(k, uiToCore, 0); }

double KActionDispatch::unitTimeTranslate(double k, bool uiToCore, int bindNoUseds)
{
    Q_UNUSED(bindNoUseds)
    switch (KUserSetting::instance()->unitTimeType()) {
    case 1: return convert(k, uiToCore, 1000, 1);
    // Two factors in a row: a shown 2 becomes 2000 and then 120000 inside.
    case 2: return uiToCore ? k * 1000 * 60 : k / 1000 / 60;
    default: return k;
    }
}

double KActionDispatch::unitTimeTranslate(double k, bool uiToCore) { return unitTimeTranslate(k, uiToCore, 0); }

// ---- tube cutting -----------------------------------------------------------------------

void KActionDispatch::setCubeThrough(bool value)
{
    // Must come first: a refused edit may change neither the entities nor the undo history.
    if (editRefused("setCubeThrough"))
        return;
    KDocument *doc = document();
    const KEntityList selected = doc->selectedEntities();
    // Both lists run parallel to the selection, one state per entity in the same order, because
    // the undo command receives the three together. The old state has to be read before setState
    // overwrites it.
    QList<quint32> before, after;
    for (const KEntityHandle &e : selected) {
        before << e->state;
        e->setState(KEntity::CubeThroughState, value);
        after << e->state;
        doc->markVisionGroupUsed(e);
    }
    push(new KEntityStateChangedCommand(selected, before, after, QStringLiteral("setCubeThrough")));
}

bool KActionDispatch::ensureToOpenCubeMode(bool isEnableCube)
{
    // The result tells whether tube mode is to be on, not whether the call succeeded: it is true
    // only after a confirmed opening with a usable ratio, and false for a refusal, a bad W count
    // and every switch back to flat cutting.
    KDeviceConfig *dc = KDeviceConfig::instance();
    const int x = KUserSetting::instance()->xAxisMainMoterNum();
    if (isEnableCube) {
        const int answer = KMessageService::warning(
            QString(), tr("开启切管时会更改x轴细分，并启用w轴。\n请严格检查细分，并设置x轴！ "),
            KMessageService::Yes | KMessageService::No, KMessageService::No);
        if (answer != KMessageService::Yes)
            return false;
        const double circle = KMotionManager::instance()->convertCircleCountToCountUnit(dc->wAxisCircleCount());
        // The numerator must fit a 32-bit int, which puts the limit for circle just below
        // 2147483.647. The check runs before anything is stored or changed, so a bad W count
        // leaves the X ratio alone.
        if (!std::isfinite(circle) || !(std::fabs(circle * 1000) < 2147483647.0)) {
            qWarning("ensureToOpenCubeMode: the W axis counts per turn give no usable X ratio");
            KMessageService::warning(QString(), tr("W轴每圈脉冲数无效，切管模块未开启"), KMessageService::Ok,
                                     KMessageService::Ok);
            return false;
        }
        // The flat machine's X ratio is kept, so that switching back restores it.
        if (!dc->hasFlatXCount())
            dc->storeFlatXCount(x);
        // Scaling by 1000 over 1000 keeps three decimals of the ratio in the numerator: a circle
        // value of 27.5 is passed as 27500 over 1000. Because the flat ratio is stored only when
        // none is held, opening twice does not replace it with this tube ratio.
        dc->setCountPerUnit(x, circle * 1000, 1000);
        return true;
    }
    KMessageService::warning(QString(), tr("切管模块切换为切板模块,请严格检查细分\n防止飞车！ "),
                             KMessageService::Yes | KMessageService::No, KMessageService::No);
    // Without a stored flat ratio the X ratio stays as it is.
    if (dc->hasFlatXCount())
        dc->restoreFlatXCount();
    return false;
}

// ---- network adapters and the display program -------------------------------------------

void KActionDispatch::flashNetInfo()
{
    // Builds one text per interface in the order Qt reports them. The position in this list is
    // what setBoardNet later takes as its index, so interfaces must not be filtered or sorted here
    // alone.
    QList<QString> texts;
    for (const QNetworkInterface &ni : QNetworkInterface::allInterfaces()) {
        QString t = QStringLiteral("网络名称:") + ni.name() + QLatin1Char('\n');
        t += QStringLiteral("网卡mac:") + ni.hardwareAddress() + QLatin1Char('\n');
        for (const QNetworkAddressEntry &entry : ni.addressEntries()) {
            // Addresses of other protocols are skipped, but an interface without an IPv4 address
            // still gets its entry with name and hardware address, which keeps the positions
            // aligned.
            if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            t += QStringLiteral("网络ip:") + entry.ip().toString() + QLatin1Char('\n');
            t += QStringLiteral("子网掩码:") + entry.netmask().toString() + QLatin1Char('\n');
        }
        texts << t;
    }
    setNetInfoListSize(texts.size());
    setNetInfoList(texts);
}

void KActionDispatch::setMccBoardNet(int index) { setBoardNet(index, KNetAdapterService::motionCardAddress()); }

void KActionDispatch::setHeightControllerNet(int index)
{
    setBoardNet(index, KNetAdapterService::heightControllerAddress());
}

void KActionDispatch::setBoardNet(int index, const QString &address)
{
    // The interfaces are read afresh, so the index matches the displayed list only while no
    // adapter has been added or removed since flashNetInfo ran. An index outside the list is
    // ignored without a message.
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    if (index < 0 || index >= all.size())
        return;
    for (const QNetworkAddressEntry &entry : all.at(index).addressEntries()) {
        if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol) {
            // Returning here asks the user and applies the address once, even if the adapter has
            // several IPv4 addresses. An adapter that has none is left alone.
            setAdapterAddress(all.at(index).name(), address, QStringLiteral("255.255.255.0"));
            return;
        }
    }
}

bool KActionDispatch::setAdapterAddress(const QString &name, const QString &address, const QString &mask)
{
    // The user is asked to unplug the boards before the adapter is changed. Cancel returns false
    // without touching the adapter, and a caller cannot tell that from a failed apply.
    const int answer = KMessageService::warning(QStringLiteral("警告"),
                                                QStringLiteral("请先将板卡与调高器网线拔出，点击Ok将开始设置"),
                                                KMessageService::Ok | KMessageService::Cancel, KMessageService::Ok);
    if (answer != KMessageService::Ok)
        return false;
    return KNetAdapterService::instance()->apply(name, address, mask);
}

void KActionDispatch::openCHCProcess()
{
    // A program that is still starting counts as running too, so repeated calls do not launch a
    // second copy.
    if (m_displayProcess.state() != QProcess::NotRunning)
        return;
    const QString program = KUserSetting::instance()->displayProgramPath();
    const QFileInfo info(program);
    // An empty path, a missing file, a directory and a file without execute permission all end in
    // the same message.
    if (program.isEmpty() || !info.exists() || !info.isFile() || !info.isExecutable()) {
        const QString text = QStringLiteral("调高器显示程序不存在：%1").arg(program);
        qWarning().noquote() << text;
        emit mainView()->notifyWarning(text, 1);
        return;
    }
    // The absolute path keeps a bare file name from being looked up in the system's search path.
    // The process object is a member because a local QProcess would kill the program when it went
    // out of scope.
    m_displayProcess.setProgram(info.absoluteFilePath());
    m_displayProcess.setArguments({});
    m_displayProcess.start(QIODevice::ReadWrite);
    // start() returns before the outcome is known, so this waits for it, blocking the calling
    // thread for up to 3 seconds.
    if (!m_displayProcess.waitForStarted(3000)) {
        const QString text = QStringLiteral("调高器显示程序无法启动：%1").arg(m_displayProcess.errorString());
        qWarning().noquote() << text;
        emit mainView()->notifyWarning(text, 1);
    }
}
