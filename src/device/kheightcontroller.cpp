/*
 * Drives the height controller with short text commands, a code and integer arguments, which
 * getResponse sends one at a time under the card's lock. A polling task started by init reads
 * status, motor state and alarms into lists guarded by m_valueMutex, and the getters and waits
 * work on these cached values. A second task connects and then raises m_connTimeOut; while that is
 * 0 or below, getResponse sends nothing. A lost link is also kept in m_linkLost until the next
 * successful reconnect, and the job waits turn it into a thrown QString.
 */
#include "kheightcontroller.h"

#include "kdevicejournal.h"
#include "kusersetting.h"
#include "motion/kmcclibrary.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QTextCodec>
#include <QThread>
#include <QtConcurrent>

#include <cmath>
#include <limits>

KHeightController::KHeightController(QObject *parent)
    : QObject(parent), m_status(StatusCount, 0), m_settings(SettingCount, 0.0)
{
    m_status[28] = -1; // no calibration curve yet
}

KHeightController::~KHeightController()
{
    // Both flags fall first: the loop ends at its next check and refreshStatus returns early. The
    // wait below is bounded at about 2 s, 200 times 10 ms.
    m_continueQuery = false;
    m_enable = false;
    // The polling task holds this object; wait for its last pass.
    for (int i = 0; i < 200 && m_loopRunning; ++i)
        QThread::msleep(10);
}

KHeightController *KHeightController::instance()
{
    static KHeightController controller;
    return &controller;
}

void KHeightController::setExchange(Exchange exchange)
{
    QMutexLocker lock(&m_valueMutex);
    m_exchange = std::move(exchange);
}

// ---------------------------------------------------------------- texts

QString KHeightController::commandText(int code, const QList<int> &args)
{
    // Every number is closed by a semicolon, the last one too: code 17 with 1500 and 100000 gives
    // "17;1500;100000;".
    QString text = QString::asprintf("%d;", code);
    for (int a : args)
        text += QString::asprintf("%d;", a);
    return text;
}

int KHeightController::thousandths(double mm, bool *ok)
{
    // The value is cut, not rounded: 1.2345 mm gives 1234. The range is checked on the double,
    // because converting one outside int is undefined.
    const double v = std::trunc(mm * 1000.0);
    const bool good = std::isfinite(v) && v >= double(std::numeric_limits<int>::min())
                      && v <= double(std::numeric_limits<int>::max());
    if (ok)
        *ok = good;
    // A refused value also returns 0, which is a valid result as well, so callers have to look at
    // ok.
    return good ? int(v) : 0;
}

QStringList KHeightController::splitReply(const QString &reply, bool dropLast)
{
    // A closing semicolon yields an empty last part: "1;2;" splits into "1", "2" and "". Dropping
    // it makes the count comparable with the expected number of fields.
    QStringList parts = reply.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    if (dropLast && !parts.isEmpty())
        parts.removeLast();
    return parts;
}

QList<bool> KHeightController::decodeScreen(const QList<QByteArray> &chunks)
{
    QByteArray screen(1536, '\0');
    int at = 0;
    for (const QByteArray &chunk : chunks) {
        const int n = std::min(chunk.size(), 2048);
        for (int i = 0; i < n; ++i) {
            quint8 b = quint8(chunk.at(i));
            // A zero byte ends the chunk, so a real zero has to arrive escaped. After 0x55 the
            // next byte is taken minus one: 0x55 0x01 stands for 0x00 and 0x55 0x56 for 0x55
            // itself.
            if (b == 0)
                break;
            if (b == 0x55) {
                if (++i >= n)
                    break;
                b = quint8(quint8(chunk.at(i)) - 1);
            }
            // The write position runs on across the chunks, and bytes beyond the 1536 of a screen
            // are dropped. Bytes that never arrive stay 0, which gives unset pixels.
            if (at < screen.size())
                screen[at++] = char(~b);
        }
    }
    QList<bool> pixels;
    pixels.reserve(ScreenWidth * ScreenHeight);
    for (int r = 0; r < ScreenHeight; ++r) {
        for (int c = 0; c < ScreenWidth; ++c) {
            // The screen is stored in blocks of 64 columns with 512 bytes each. Within a block 64
            // bytes cover eight rows, one bit per row. Column 70, row 10 is byte 512 + 64 + 6 =
            // 582, bit 2.
            const quint8 byte = quint8(screen.at(512 * (c / 64) + 64 * (r / 8) + (c % 64)));
            pixels << (((byte >> (r % 8)) & 1) != 0);
        }
    }
    return pixels;
}

// ---------------------------------------------------------------- link

bool KHeightController::exchangeOnce(const QByteArray &text, QByteArray *reply)
{
    Exchange exchange;
    {
        // The function is copied under the lock and called outside it, so readers of the cached
        // values need not wait for a whole exchange.
        QMutexLocker lock(&m_valueMutex);
        exchange = m_exchange;
    }
    reply->clear();
    if (exchange)
        return exchange(card(), text, reply);
    if (!mccLibraryReady())
        return false;
    // The buffer is larger than a screen chunk and filled with zeros; the reply ends at the first
    // zero, or at the buffer's end if there is none.
    QByteArray buffer(4096, '\0');
    const int rc = mccEntryPoints().mcc_get_response(card(), text.constData(), buffer.data(), buffer.size());
    const int end = buffer.indexOf('\0');
    *reply = buffer.left(end < 0 ? buffer.size() : end);
    return rc == 0;
}

QString KHeightController::getResponse(const QString &cmd, bool isChcCmd)
{
    // With the link flag down a command costs no time and returns an empty text, which callers see
    // as an incomplete reply.
    if (m_connTimeOut <= 0 || cmd.isEmpty())
        return QString();
    // Controller commands carry the prefix; the motor and counter queries go out as they are.
    const QByteArray text = (isChcCmd ? QStringLiteral("^PRT_") + cmd : cmd).toUtf8();
    QByteArray reply;
    // One lock per card index: through the motion card this is the motion
    // manager's own lock of card 1.
    QMutexLocker lock(&mccCardLock(card()));
    if (exchangeOnce(text, &reply)) {
        setConnTimeOut(1);
    } else {
        // One failure is forgiven: after 500 ms the same text is sent once more. The card lock is
        // held all along, so other exchanges on this card wait too.
        emit notifyWarning(QStringLiteral("调高器 getResponse 失败"), 1);
        QThread::msleep(500);
        if (!exchangeOnce(text, &reply)) {
            qInfo().noquote() << QStringLiteral("调高器网络断开，请点击系统重连");
            // The loss is recorded before the link flag drops, so a job that sees the dropped flag
            // also finds the reason in checkLinkAlive.
            m_linkLost = true;
            setIsDisconnectNet(true);
            setConnTimeOut(0);
        }
    }
    return QString::fromLatin1(reply);
}

int KHeightController::motorNumber() const
{
    return m_type == 0 ? 1 : KUserSetting::instance()->heightControllerMoterNum();
}

void KHeightController::refreshStatus()
{
    if (!m_enable)
        return;
    const QStringList parts = splitReply(getResponse(commandText(5)), true);
    // A reply with the wrong number of fields is not stored at all. The old values stay and just
    // the connect state falls, which is why the waits test m_connectState before they trust a
    // flag.
    if (parts.size() != StatusCount) {
        setConnectState(false);
        // one line when the link goes (or is not there at start), not one
        // per poll; it is said again after the controller answered once
        if (m_warningIndex == 0)
            qInfo().noquote() << QStringLiteral("调高器连接失败");
        // The counter has to stay above 0 to keep the message quiet; the cap keeps it from
        // overflowing during a long outage.
        if (m_warningIndex < 1000000)
            ++m_warningIndex;
        return;
    }
    setConnectState(true);
    m_warningIndex = 0;
    // Changes are collected under the lock and signalled after it is released, so that slots can
    // read the values back.
    bool changed = false;
    {
        QMutexLocker lock(&m_valueMutex);
        for (int i = 0; i < StatusCount; ++i) {
            const int v = parts.at(i).trimmed().toInt();
            changed = changed || m_status[i] != v;
            m_status[i] = v;
        }
    }
    // A linked controller that reports its link down is lost as well.
    const int linkFlag = statusValue(SConnTimeOut);
    // As in getResponse, the loss is recorded before the flag itself drops.
    if (linkFlag <= 0 && m_connTimeOut > 0)
        m_linkLost = true;
    setConnTimeOut(linkFlag);
    setReturnZeroFinish(statusValue(SReturnZeroFinish));
    if (changed)
        emit statusChanged();
    const QString motor = getResponse(QString::asprintf("#%dms", motorNumber()), false);
    bool ok = false;
    const int state = motor.trimmed().toInt(&ok);
    if (ok) {
        // The new state is stored in any case. The first readable answer is signalled even when it
        // equals the initial value, since until then nothing was known.
        const bool was = m_motorState.exchange(state) != state || !m_motorStateRead;
        m_motorStateRead = true;
        if (was)
            emit statusChanged();
    }
    // Latched alarms are read here; they are reset only on the operator's request.
    if (m_connectState && m_enable)
        getAlarms();
}

void KHeightController::getSetting()
{
    if (!m_enable)
        return;
    const QStringList parts = splitReply(getResponse(commandText(6)), true);
    if (parts.size() != SettingCount) {
        setConnectState(false);
        qInfo().noquote() << QStringLiteral("接收数据有误 ");
        return;
    }
    setConnectState(true);
    // Integer fields: mode, delays, flags, levels; the rest are thousandths.
    static const QList<int> plain = {4, 5, 7, 9, 10, 12, 17, 19, 20, 21, 22, 24, 28, 29};
    {
        QMutexLocker lock(&m_valueMutex);
        for (int i = 0; i < SettingCount; ++i) {
            const int v = parts.at(i).trimmed().toInt();
            // A field with 1500 becomes 1.5, while a plain one such as field 4 stays 1500.
            m_settings[i] = plain.contains(i) ? double(v) : v / 1000.0;
        }
    }
    emit settingChanged();
}

void KHeightController::getAlarms()
{
    if (!m_connectState || !m_enable)
        return;
    const QString reply = getResponse(commandText(22));
    const QStringList parts = splitReply(reply, false);
    // The empty part after a closing semicolon is counted here and stored as 0. A shorter reply
    // leaves the last known alarms in place.
    if (parts.size() < 5) {
        qInfo().noquote() << QStringLiteral("获取报警信息尺寸失效") << reply;
        return;
    }
    QList<int> values;
    for (const QString &p : parts)
        values << p.trimmed().toInt();
    bool changed;
    {
        QMutexLocker lock(&m_valueMutex);
        changed = values != m_alarms;
        m_alarms = values;
    }
    if (changed)
        emit chcAlarmsChanged();
}

QList<int> KHeightController::chcAlarms() const
{
    QMutexLocker lock(&m_valueMutex);
    return m_alarms;
}

int KHeightController::statusValue(int i) const
{
    QMutexLocker lock(&m_valueMutex);
    // An index outside the list reads as 0, the same as a cleared flag.
    return i >= 0 && i < m_status.size() ? m_status.at(i) : 0;
}

double KHeightController::settingValue(int i) const
{
    QMutexLocker lock(&m_valueMutex);
    return i >= 0 && i < m_settings.size() ? m_settings.at(i) : 0.0;
}

QList<bool> KHeightController::getImage()
{
    // Without a connection the caller still gets a full-size picture, with all pixels unset.
    if (!m_connectState)
        return decodeScreen({});
    QList<QByteArray> chunks;
    if (m_connTimeOut > 0) {
        // The three parts are fetched under one lock, so no other command gets between them. They
        // bypass getResponse, so a failed part neither is retried nor counts as a link loss.
        QMutexLocker lock(&mccCardLock(card()));
        for (int n = 0; n < 3; ++n) {
            QByteArray reply;
            exchangeOnce(QString::asprintf("^PRT_%d;%d;", 20, n).toUtf8(), &reply);
            chunks << reply.left(2048);
        }
    }
    return decodeScreen(chunks);
}

void KHeightController::sendKeyState(int keyVal, bool keyState)
{
    if (!m_connectState)
        return;
    getResponse(commandText(19, {keyVal, keyState ? 1 : 0}));
}

void KHeightController::setFileChooser(FileChooser chooser)
{
    QMutexLocker lock(&m_valueMutex);
    m_fileChooser = std::move(chooser);
}

bool KHeightController::updateFirmware()
{
    FileChooser chooser;
    {
        QMutexLocker lock(&m_valueMutex);
        chooser = m_fileChooser;
    }
    // Without a replaced chooser a file dialog opens, so the call belongs on the GUI thread. A
    // cancelled dialog gives an empty path and ends the update.
    const QString path = chooser ? chooser() : QFileDialog::getOpenFileName();
    if (path.isEmpty())
        return false;
    QTextCodec *codec = QTextCodec::codecForName("GB18030");
    const QByteArray bytes = codec ? codec->fromUnicode(path) : path.toLocal8Bit();
    // A zero byte inside the path would cut it short for the C interface, so such a path is
    // refused.
    if (bytes.contains('\0') || !mccLibraryReady() || !mccEntryPoints().mcc_file_download)
        return false;
    // The download holds the card lock to its end, and the polling of this card waits meanwhile.
    QMutexLocker lock(&mccCardLock(card()));
    return mccEntryPoints().mcc_file_download(card(), bytes.constData(), 0, 0) == 0;
}

void KHeightController::closeLoop()
{
    if (!m_enable)
        return;
    getResponse(QString::asprintf("#%dJC", motorNumber()));
}

KHeightController::Status KHeightController::getStatus()
{
    Status st;
    // With no active controller everything is reported as finished, so a caller that waits for
    // these flags does not hang.
    if (!isActive()) {
        st.DockingFinish = 1;
        st.MoveCmdFinish = 1;
        st.CuttingInPlaceSignal = 1;
        return st;
    }
    refreshStatus();
    st.DockingFinish = DockingFinish();
    st.MoveCmdFinish = MoveCmdFinish();
    st.CuttingInPlaceSignal = CuttingInPlaceSignal();
    return st;
}

void KHeightController::setDockHeight(double h)
{
    // Changes the cached setting; it reaches the controller with the next putSetting or
    // saveSetting.
    setSettingValue(2, h);
}

bool KHeightController::setSettingValue(int i, double v)
{
    if (i < 0 || i >= SettingCount || !std::isfinite(v))
        return false;
    {
        QMutexLocker lock(&m_valueMutex);
        // An unchanged value counts as success but is not signalled, which keeps two-way bindings
        // from running in circles.
        if (m_settings[i] == v)
            return true;
        m_settings[i] = v;
    }
    emit settingChanged();
    return true;
}

int KHeightController::alarmValue(int i) const
{
    QMutexLocker lock(&m_valueMutex);
    return i >= 0 && i < m_alarms.size() ? m_alarms.at(i) : 0;
}

QString KHeightController::chcType() const
{
    QMutexLocker lock(&m_valueMutex);
    return m_chcType;
}

void KHeightController::setChcType(const QString &type)
{
    {
        QMutexLocker lock(&m_valueMutex);
        if (m_chcType == type)
            return;
        m_chcType = type;
    }
    emit chcTypeChanged();
}

void KHeightController::setEnable(bool on)
{
    // Storing and comparing are one step, so two threads that set the same value cause one signal.
    // The setters at the end work the same way.
    if (m_enable.exchange(on) != on)
        emit enableChanged();
}

namespace {
// Both values converted to thousandths, or false.
bool toThousandths(double a, double b, int *ta, int *tb)
{
    bool okA = false, okB = false;
    *ta = KHeightController::thousandths(a, &okA);
    *tb = KHeightController::thousandths(b, &okB);
    return okA && okB;
}
} // namespace

bool KHeightController::followOn()
{
    return followOn(settingValue(23), KUserSetting::instance()->chcJumpSpeed());
}

bool KHeightController::followOn(double height)
{
    return followOn(height, KUserSetting::instance()->chcJumpSpeed());
}

// False means a value that does not fit the command. Without a link the call is still journalled
// and returns true, so a job runs through with no controller. Height 1.5 at speed 100 sends
// "17;1500;100000;".
bool KHeightController::followOn(double height, double speed)
{
    int h = 0, s = 0;
    if (!toThousandths(height, speed, &h, &s))
        return false;
    KDeviceJournal::record(QStringLiteral("height follow %1").arg(height));
    if (canSend())
        getResponse(commandText(17, {h, s}));
    return true;
}

// Sends code 3 with a speed; fastUp sends the same code without one.
bool KHeightController::followOff(double speed)
{
    bool ok = false;
    const int s = thousandths(speed, &ok);
    if (!ok)
        return false;
    KDeviceJournal::record(QStringLiteral("height follow off"));
    if (canSend())
        getResponse(commandText(3, {s}));
    return true;
}

bool KHeightController::moveStep(double distance, double speed)
{
    int d = 0, s = 0;
    if (!toThousandths(distance, speed, &d, &s))
        return false;
    KDeviceJournal::record(QStringLiteral("height step %1").arg(distance));
    if (canSend())
        getResponse(commandText(11, {d, s}));
    return true;
}

// The move goes out as a relative step, code 11, so the present height has to be fetched first.
// Target 10 at a current height of 4 sends a step of 6000.
bool KHeightController::moveTo(double height, double speed)
{
    int d = 0, s = 0;
    if (!toThousandths(height, speed, &d, &s))
        return false;
    KDeviceJournal::record(QStringLiteral("height move %1").arg(height));
    if (!canSend())
        return true;
    refreshStatus();
    // The poll just made may itself have found the link gone.
    if (!canSend())
        return true;
    // The difference is converted anew: target and height may each fit while their distance does
    // not.
    if (!toThousandths(height - currentHeight(), speed, &d, &s))
        return false;
    getResponse(commandText(11, {d, s}));
    return true;
}

bool KHeightController::hold()
{
    // Sends "11;0;0;", a step of no length at speed 0, and the journal shows it as a step.
    return moveStep(0, 0);
}

void KHeightController::home()
{
    KDeviceJournal::record(QStringLiteral("height home"));
    if (canSend())
        getResponse(commandText(0));
}

void KHeightController::capacitanceCalibration(bool)
{
    if (canSend())
        getResponse(commandText(1));
}

void KHeightController::fastUp()
{
    if (canSend())
        getResponse(commandText(3));
}

void KHeightController::stop()
{
    if (canSend())
        getResponse(commandText(4));
}

void KHeightController::stopEmergency(bool)
{
    stop();
}

void KHeightController::jogMove(bool isDown, int)
{
    // Down is sent as 1 and up as 0; the second parameter has no effect.
    if (canSend())
        getResponse(commandText(9, {isDown ? 1 : 0}));
}

void KHeightController::jogStop()
{
    if (canSend())
        getResponse(commandText(10));
}

bool KHeightController::frogJump(int time, double maxLen, double)
{
    bool ok = false;
    const int h = thousandths(maxLen, &ok);
    if (!ok)
        return false;
    KDeviceJournal::record(QStringLiteral("height leapfrog %1").arg(maxLen));
    // The time goes out as given and just the length is scaled: 50 and 10 mm send "13;50;10000;".
    if (canSend())
        getResponse(commandText(13, {time, h}));
    return true;
}

bool KHeightController::frogJumpAndFollowOn(int time, double maxLen, double followLen, double speed)
{
    int h = 0, f = 0;
    bool okS = false;
    const int s = thousandths(speed, &okS);
    if (!toThousandths(maxLen, followLen, &h, &f) || !okS)
        return false;
    KDeviceJournal::record(QStringLiteral("height leapfrog %1 follow %2").arg(maxLen).arg(followLen));
    if (canSend())
        getResponse(commandText(18, {time, h, f, s}));
    return true;
}

bool KHeightController::findEdge(double height, double sensitive, double)
{
    int h = 0, s = 0;
    // Unlike the moves, a search that cannot be sent returns false, so the caller knows there is
    // no finish to wait for.
    if (!toThousandths(height, sensitive, &h, &s) || !canSend())
        return false;
    getResponse(commandText(14, {h, s}));
    return true;
}

void KHeightController::searchEdge(double, double, double)
{
    if (canSend())
        getResponse(commandText(14));
}

void KHeightController::sendRecord(int code)
{
    QList<int> values;
    // These indexes must equal the list in getSetting. A field missing from one of them would
    // change by a factor of 1000 between reading and writing.
    static const QList<int> plain = {4, 5, 7, 9, 10, 12, 17, 19, 20, 21, 22, 24, 28, 29};
    for (int i = 0; i < SettingCount; ++i) {
        const double v = settingValue(i);
        bool ok = true;
        // Plain fields are limited to below 2e9 so that the conversion stays within int; the
        // others undo the division of getSetting, 1.5 becoming 1500.
        const int t = plain.contains(i) ? (std::isfinite(v) && std::fabs(v) < 2e9 ? int(v) : (ok = false, 0))
                                        : thousandths(v, &ok);
        if (!ok) {
            // A record the controller cannot take is not sent in part.
            qInfo().noquote() << QStringLiteral("调高器参数无效，未发送");
            return;
        }
        values << t;
    }
    getResponse(commandText(code, values));
}

void KHeightController::putSetting()
{
    if (m_connectState && m_connTimeOut > 0)
        sendRecord(7);
}

void KHeightController::saveSetting()
{
    if (m_connectState && m_connTimeOut > 0)
        sendRecord(8);
}

void KHeightController::getEmptyMoveSpeed()
{
    if (canSend())
        getResponse(QString::asprintf("%d", 21)).toInt();
}

// ---------------------------------------------------------------- waits

bool KHeightController::sleepUnlessStopped(int ms, const std::atomic<bool> *stop)
{
    // Sleeps in slices of at most 10 ms, so a stop is noticed soon: 25 ms are slept as 10, 10 and
    // 5. The check after the loop catches a stop during the last slice.
    for (int slept = 0; slept < ms; slept += 10) {
        if (stop && stop->load())
            return false;
        QThread::msleep(std::min(10, ms - slept));
    }
    return !(stop && stop->load());
}

// Polls until all bits of mask are set in one status field. A stop is looked at first, then the
// link, then the flag, and the time last, so even a timeout of 0 gets one poll. A null stop means
// the wait cannot be interrupted.
KHeightController::WaitResult KHeightController::waitStatus(int index, int mask, const std::atomic<bool> *stop,
                                                            int timeoutMs, int pollMs)
{
    QElapsedTimer waited;
    waited.start();
    pollMs = std::max(1, pollMs);
    for (;;) {
        if (stop && stop->load())
            return WaitStopped;
        if (!isActive())
            return WaitLinkLost;
        refreshStatus();
        // The flag counts after a complete reply; otherwise it could be left over from an earlier
        // poll.
        if (m_connectState && (statusValue(index) & mask) == mask)
            return WaitDone;
        if (!isActive())
            return WaitLinkLost;
        if (waited.elapsed() >= timeoutMs)
            return WaitTimedOut;
        if (!sleepUnlessStopped(pollMs, stop))
            return WaitStopped;
    }
}

KHeightController::WaitResult KHeightController::homeAndWait(const std::atomic<bool> *stop, int timeoutMs)
{
    if (!canSend())
        return WaitLinkLost;
    // One clock covers the pause and both waits: if 20 s of 60 are used when homing ends, docking
    // has 40 left.
    QElapsedTimer waited;
    waited.start();
    closeLoop();
    // A stop during this pause leaves before the homing is sent, so nothing has to be halted.
    if (!sleepUnlessStopped(500, stop))
        return WaitStopped;
    home();
    // The finish flags of an earlier homing are cleared by this one; give the
    // controller one poll to show it started.
    WaitResult r = waitStatus(SReturnZeroFinish, 1, stop, int(std::max<qint64>(0, timeoutMs - waited.elapsed())));
    if (r == WaitDone)
        r = waitStatus(SDockingFinish, 1, stop, int(std::max<qint64>(0, timeoutMs - waited.elapsed())));
    // A homing that is given up is stopped on the controller too.
    if (r == WaitTimedOut || r == WaitStopped)
        this->stop();
    return r;
}

KHeightController::WaitResult KHeightController::waitEdgeSearch(const std::atomic<bool> *stop, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (stop && stop->load())
            return WaitStopped;
        if (!isActive())
            return WaitLinkLost;
        refreshStatus();
        // The alarm is tested before the finish flag, so a search that reports both is not taken
        // for a success.
        if (m_connectState && statusValue(8) != 0)
            return WaitAlarm;
        if (m_connectState && statusValue(SEdgeSearchFinish) != 0)
            break;
        if (waited.elapsed() >= timeoutMs)
            return WaitTimedOut;
        if (!sleepUnlessStopped(20, stop))
            return WaitStopped;
    }
    // A finished search is followed by a docking move, which gets what remains of the time.
    return waitStatus(SDockingFinish, 1, stop, int(std::max<qint64>(0, timeoutMs - waited.elapsed())));
}

QString KHeightController::waitResultText(WaitResult r)
{
    switch (r) {
    // An empty text means success, so callers can test the text alone.
    case WaitDone: return QString();
    case WaitTimedOut: return QStringLiteral("调高器等待超时");
    case WaitStopped: return QStringLiteral("调高器等待时停止");
    case WaitLinkLost: return QStringLiteral("调高器未连接");
    case WaitAlarm: return QStringLiteral("调高器超行程报警");
    }
    return QString();
}

QString KHeightController::silentText()
{
    return QStringLiteral("切割停止：调高器无应答，无法跟随");
}

void KHeightController::checkLinkAlive()
{
    // A controller that is switched off, or has no recorded loss, passes silently. Otherwise the
    // text is thrown as a QString, and callers have to catch that type.
    if (!m_enable || !m_linkLost)
        return;
    const QString text = silentText();
    emit notifyWarning(text, 1);
    throw text;
}

bool KHeightController::liftAfterLinkLoss(double speed)
{
    bool ok = false;
    const int s = thousandths(speed, &ok);
    if (!ok || !m_enable)
        return false;
    KDeviceJournal::record(QStringLiteral("height lift after link loss"));
    // Goes straight to exchangeOnce, because getResponse would refuse to send while the link flag
    // is down. There is one attempt, and true means that the exchange worked; the recorded loss
    // stays.
    QByteArray reply;
    QMutexLocker lock(&mccCardLock(card()));
    return exchangeOnce((QStringLiteral("^PRT_") + commandText(3, {s})).toUtf8(), &reply);
}

void KHeightController::waitCuttingInPlace(const std::atomic<bool> &stop, bool checkLimits)
{
    // With no controller there is nothing to wait for and the job goes on, unless checkLinkAlive
    // throws because a link was lost.
    if (!isActive()) {
        checkLinkAlive();
        return;
    }
    QElapsedTimer waited;
    waited.start();
    while (!stop.load()) {
        // The wait is limited to 60 s. Timeout, stop, link loss and a limit alarm all leave by a
        // thrown text, so a normal return means in place or no controller.
        if (waited.elapsed() > 60000)
            throw QStringLiteral("切割停止：跟随等待超时");
        refreshStatus();
        // A link lost in this poll leaves the flags of an earlier one.
        if (!isActive()) {
            checkLinkAlive();
            return;
        }
        if (checkLimits)
            checkLimitTrigger();
        // Only a complete reply tells the nozzle is in place.
        if (m_connectState && (CuttingInPlaceSignal() & 1))
            return;
        QThread::msleep(20);
    }
    throw QStringLiteral("切割停止：跟随等待时停止");
}

namespace {
// The job form of a wait: the wait's end as the job's thrown text.
void throwUnlessDone(KHeightController::WaitResult r, const QString &stopText, const QString &timeoutText)
{
    // A finished wait passes, and so does WaitLinkLost: a recorded loss was already thrown by
    // checkLinkAlive, which leaves a controller switched off during the wait, and that does not
    // end the job.
    if (r == KHeightController::WaitStopped)
        throw stopText;
    if (r == KHeightController::WaitTimedOut)
        throw timeoutText;
}
} // namespace

void KHeightController::waitDocking(const std::atomic<bool> &stop, const QString &stopText,
                                    const QString &timeoutText, int timeoutMs)
{
    if (!isActive()) {
        checkLinkAlive();
        return;
    }
    const WaitResult r = waitStatus(SDockingFinish, 1, &stop, timeoutMs);
    // Also a flag that came with the controller's report of its link down.
    checkLinkAlive();
    throwUnlessDone(r, stopText, timeoutText);
}

void KHeightController::waitMoveFinished(const std::atomic<bool> &stop, const QString &stopText,
                                         const QString &timeoutText, int timeoutMs)
{
    // Follows the same path as waitDocking, on the finish flag of the move command.
    if (!isActive()) {
        checkLinkAlive();
        return;
    }
    const WaitResult r = waitStatus(SMoveCmdFinish, 1, &stop, timeoutMs);
    // Also a flag that came with the controller's report of its link down.
    checkLinkAlive();
    throwUnlessDone(r, stopText, timeoutText);
}

bool KHeightController::readLimitCounter(bool positive, int *value)
{
    // Type 0 asks fixed names; the others end in the motor number, so motor 3 is read with "i8013"
    // and "i8023".
    const QString text = m_type == 0
                             ? QString::asprintf(positive ? "i8011" : "i8021")
                             : QString::asprintf(positive ? "i801%d" : "i802%d", motorNumber());
    bool ok = false;
    // The number is read as a double, so a reply with decimals is accepted, and its size is
    // checked before it is cut to int.
    const double v = getResponse(text, false).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || std::fabs(v) > 2e9)
        return false;
    *value = int(std::trunc(v));
    return true;
}

void KHeightController::checkLimitTriggerBegin()
{
    // Cleared before anything can fail, so a job never compares against the counters of the job
    // before it.
    m_countersTaken = false;
    if (!canSend())
        return;
    int pos = 0, neg = 0;
    // An unreadable counter leaves the check off for this job rather than
    // comparing against a made-up value.
    if (!readLimitCounter(true, &pos) || !readLimitCounter(false, &neg))
        return;
    m_posCounter = pos;
    m_negCounter = neg;
    m_countersTaken = true;
}

void KHeightController::checkLimitTrigger()
{
    // Has to come before the canSend test, which would otherwise end the check quietly on a lost
    // link.
    checkLinkAlive();
    if (!canSend() || !m_countersTaken)
        return;
    int pos = 0, neg = 0;
    const bool posRead = readLimitCounter(true, &pos);
    const bool negRead = readLimitCounter(false, &neg);
    QString message;
    // The trigger is a counter that differs from its start value, for example 4 at the start and 5
    // now. A counter that cannot be read in this pass is passed over. The start values stay, so a
    // further call reports it again.
    if (posRead && pos != m_posCounter)
        message = QStringLiteral("切割时调高器异常：正限位被异常触发，请检查熔渣或是否产生");
    else if (negRead && neg != m_negCounter)
        message = QStringLiteral("切割时调高器异常：负限位被异常触发，请检查熔渣或是否产生");
    if (message.isEmpty())
        return;
    emit notifyWarning(message, 1);
    throw message;
}

void KHeightController::resetAlarm()
{
    if (!m_enable)
        return;
    getResponse(commandText(15));
}

// ---------------------------------------------------------------- connection

void KHeightController::reconnect()
{
    m_closing = false;
    setIsDisconnectNet(false);
    // Runs on a pool thread, because the task sleeps and opening the connection can block.
    QtConcurrent::run([this] { reconnectTask(); });
}

void KHeightController::reconnectTask()
{
    if (!m_enable)
        return;
    // The wait is cut short when the controller is switched off meanwhile.
    for (int waited = 0; waited < m_connectDelay && m_enable && !m_closing; waited += 50)
        QThread::msleep(std::min(50, m_connectDelay - waited));
    if (!m_enable || m_closing)
        return;
    // Type 0 has its own connection, opened here as card 2; with a replaced exchange function
    // there is nothing to open.
    if (m_type == 0) {
        Exchange exchange;
        {
            QMutexLocker lock(&m_valueMutex);
            exchange = m_exchange;
        }
        if (!exchange) {
            const QByteArray address = KUserSetting::instance()->heightControllerIP().toLocal8Bit();
            int opened = -1;
            if (mccLibraryReady()) {
                // Close, configure and open happen under one lock, so no command meets a
                // half-opened card.
                QMutexLocker lock(&mccCardLock(2));
                mccEntryPoints().mcc_close(2);
                qInfo().noquote() << QString::fromLocal8Bit(address);
                mccEntryPoints().mcc_config(2, 1, 5000, address.constData());
                opened = mccEntryPoints().mcc_open(2);
            }
            if (opened == -1 || !mccLibraryReady()) {
                qInfo().noquote() << QStringLiteral("连接失败 ");
                setConnTimeOut(0);
                emit notifyTimerStop();
                return;
            }
        }
    }
    qInfo().noquote() << QStringLiteral("连接成功 ");
    // The old loss is cleared before the flag rises, so a job that sees the link up does not throw
    // for the past one. The flag in turn must be up before getSetting, or nothing would be sent.
    m_linkLost = false;
    setConnTimeOut(1);
    QThread::msleep(50);
    getSetting();
    emit notifyTimerStart(200);
}

void KHeightController::statusQueryLoop()
{
    m_loopRunning = true;
    while (m_continueQuery) {
        refreshStatus();
        // The pause between polls is 250 ms in five slices, so an ending loop leaves within about
        // 50 ms once its poll is done.
        for (int i = 0; i < 5 && m_continueQuery; ++i)
            QThread::msleep(50);
    }
    m_loopRunning = false;
}

void KHeightController::init(int type)
{
    // The type is kept even when the controller is disabled, since the motor number and the
    // counter names depend on it.
    m_type = type;
    if (!m_enable)
        return;
    m_closing = false;
    // The card library is shared with the motion card, which normally has
    // loaded it already.
    const int loaded = loadMccLibrary();
    m_libraryLoaded = loaded == 0 || loaded == -2;
    // A repeated init finds the flag already set and starts no second polling task.
    if (!m_continueQuery.exchange(true)) {
        emit continueQueryChanged();
        QtConcurrent::run([this] { statusQueryLoop(); });
    }
    setIsDisconnectNet(false);
    QtConcurrent::run([this] { reconnectTask(); });
}

void KHeightController::deInit()
{
    if (m_type == 0 && mccLibraryReady() && !m_exchange) {
        // Waits for a running exchange, so the card is not closed in the middle of one.
        QMutexLocker lock(&mccCardLock(2));
        mccEntryPoints().mcc_close(2);
    }
    // Cuts short a reconnect that is still in its delay. The polling loop is told to end but not
    // waited for; the destructor does that.
    m_closing = true;
    if (m_continueQuery.exchange(false))
        emit continueQueryChanged();
    setConnectState(false);
}

// ---------------------------------------------------------------- properties

void KHeightController::setReturnZeroFinish(int finished)
{
    if (m_returnZeroFinish.exchange(finished) != finished)
        emit ReturnZeroFinishChanged();
}

void KHeightController::setConnectState(bool connected)
{
    if (m_connectState.exchange(connected) != connected)
        emit connectStateChanged();
}

void KHeightController::setConnTimeOut(int v)
{
    if (m_connTimeOut.exchange(v) != v)
        emit ConnTimeOutChanged();
}

void KHeightController::setIsDisconnectNet(bool v)
{
    if (m_isDisconnectNet.exchange(v) != v)
        emit isDisconnectNetChanged();
}
