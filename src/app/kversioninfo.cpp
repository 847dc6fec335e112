/*
 * Collects version and hardware texts on a worker thread and keeps them as fields whose changes
 * are signalled. A refresh reads the connection flags and settings on the calling thread, then
 * lets the pool query the height controller, the card and the operating system. The result travels
 * back by value through the future watcher, whose finished signal applies it on the object's own
 * thread, so the stored texts are changed by that thread alone. The parsers in the namespace at
 * the top work on plain text or a folder path and touch none of that state.
 */
#include "kversioninfo.h"

#include "device/kheightcontroller.h"
#include "motion/kmotionmanager.h"
#include "settings/kusersetting.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>
#include <QThread>
#include <QtConcurrent>

// ---------------------------------------------------------------------------
// The computer's description on Linux

namespace VxSystemInfo {

// Works on the text of /proc/meminfo. The figure is in units of 1024 bytes, so dividing by 1048576
// gives binary gigabytes: 8388608 kB becomes "8.0". A missing or unreadable figure gives a null
// string, which callers take as "keep the old text".
QString memoryGigabytes(const QString &meminfo)
{
    static const QRegularExpression total(QStringLiteral("^MemTotal:\\s*(\\d+)\\s*kB"),
                                          QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = total.match(meminfo);
    if (!m.hasMatch())
        return QString();
    bool ok = false;
    const double kilobytes = m.captured(1).toDouble(&ok);
    if (!ok)
        return QString();
    return QString::asprintf("%.1f", kilobytes / 1048576.0);
}

// The keys are tried in order of preference, not in the order of the file, because processor
// families label the name differently. A key that is present with an empty value falls through to
// the next one.
QString processorName(const QString &cpuinfo)
{
    static const char *const keys[] = {"model name", "Hardware", "Processor", "cpu model"};
    QMap<QString, QString> first;
    for (const QString &line : cpuinfo.split(QLatin1Char('\n'))) {
        const int colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QString key = line.left(colon).trimmed();
        // The block repeats for each logical processor. QMap::insert would overwrite, so the check
        // keeps the value of the first block.
        if (!first.contains(key))
            first.insert(key, line.mid(colon + 1).trimmed());
    }
    for (const char *key : keys) {
        const QString value = first.value(QLatin1String(key));
        if (!value.isEmpty())
            return value;
    }
    return QString();
}

// Text after the second number is ignored: "6.8.0-45-generic" gives "6.8". Text that does not
// start with two dotted numbers gives "0.0", so the result is never empty.
QString kernelMajorMinor(const QString &kernelVersion)
{
    static const QRegularExpression numbers(QStringLiteral("^\\s*(\\d+)\\.(\\d+)"));
    const QRegularExpressionMatch m = numbers.match(kernelVersion);
    if (!m.hasMatch())
        return QStringLiteral("0.0");
    return QStringLiteral("%1.%2").arg(m.captured(1).toInt()).arg(m.captured(2).toInt());
}

// Expects the machine-readable form of "lspci -mm", where the slot is unquoted and the class,
// vendor and device follow in quotes. Taking only quoted parts therefore puts the class at index
// 0: 01:00.0 "VGA compatible controller" "Vendor" "Device" yields "Vendor Device". Further quoted
// parts, such as the subsystem, are ignored.
QStringList graphicsCardsFromLspci(const QString &lspciOutput)
{
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]*)\""));
    QStringList cards;
    for (const QString &line : lspciOutput.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QStringList fields;
        QRegularExpressionMatchIterator it = quoted.globalMatch(line);
        while (it.hasNext())
            fields << it.next().captured(1);
        if (fields.size() < 3)
            continue;
        const QString &kind = fields.at(0);
        if (!kind.contains(QLatin1String("VGA")) && !kind.contains(QLatin1String("3D controller"))
            && !kind.contains(QLatin1String("Display controller")))
            continue;
        const QString name = (fields.at(1) + QLatin1Char(' ') + fields.at(2)).trimmed();
        if (!name.isEmpty())
            cards << name;
    }
    return cards;
}

// Builds names from what the kernel exposes, as a driver name with its ids: driver "abc" with
// vendor 0x1234 and device 0x5678 gives "abc (1234:5678)". Without a driver link the name starts
// with "display"; an entry with neither ids nor driver is skipped.
QStringList graphicsCardsFromSysfs(const QString &drmFolder)
{
    // The end anchor matters: connectors such as "card0-HDMI-A-1" stand in the same folder and
    // would otherwise be listed as further cards.
    static const QRegularExpression cardName(QStringLiteral("^card\\d+$"));
    auto readId = [](const QString &path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        QString id = QString::fromLatin1(f.readAll()).trimmed();
        if (id.startsWith(QLatin1String("0x")))
            id = id.mid(2);
        return id;
    };
    QStringList cards;
    const QDir drm(drmFolder);
    QStringList entries = drm.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    entries.sort();
    for (const QString &entry : entries) {
        if (!cardName.match(entry).hasMatch())
            continue;
        const QString device = drm.filePath(entry) + QStringLiteral("/device");
        const QString vendor = readId(device + QStringLiteral("/vendor"));
        const QString product = readId(device + QStringLiteral("/device"));
        // The driver entry is a symbolic link into the kernel's driver tree; the last part of its
        // target is the driver's name. No link gives an empty name.
        const QString driver = QFileInfo(QFileInfo(device + QStringLiteral("/driver")).symLinkTarget()).fileName();
        if (vendor.isEmpty() && product.isEmpty() && driver.isEmpty())
            continue;
        QString name = driver.isEmpty() ? QStringLiteral("display") : driver;
        if (!vendor.isEmpty() || !product.isEmpty())
            name += QStringLiteral(" (%1:%2)").arg(vendor, product);
        cards << name;
    }
    return cards;
}

} // namespace VxSystemInfo

// ---------------------------------------------------------------------------

KVersionInfo *KVersionInfo::instance()
{
    // Built on the first call, and the object belongs to the thread that makes it. That thread
    // needs a running event loop, since queued texts and gathered results are delivered there.
    static KVersionInfo info;
    return &info;
}

KVersionInfo::KVersionInfo()
{
    for (int f = 0; f < FieldCount; ++f) {
        if (f != ReleaseDate)
            setText(Field(f), QStringLiteral(""));
    }
    setText(ReleaseVersion, QStringLiteral("20250401V1T"));
    connect(&m_watcher, &QFutureWatcher<Gathered>::finished, this, [this] { apply(m_watcher.result()); });
}

// May be called from any thread: a foreign one only queues the change, so reading the field
// straight afterwards can still give the old text. The text is stored before the signal goes out,
// so a directly connected receiver reads the new value.
void KVersionInfo::setText(Field f, const QString &v)
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, f, v] { setText(f, v); }, Qt::QueuedConnection);
        return;
    }
    if (m_text[f] == v) {
        m_text[f] = v; // an empty text may replace a null one, without a signal
        return;
    }
    m_text[f] = v;
    emitChanged(f);
}

void KVersionInfo::emitChanged(Field f)
{
    switch (f) {
    case SoftwareName: emit softwareNameInfoChanged(); break;
    case CompanyName: emit companyNameInfoChanged(); break;
    case CompanyFax: emit companyFaxInfoChanged(); break;
    case TechnicalSupport: emit technicalSupportInfoChanged(); break;
    case CompanyAddress: emit companyAddressInfoChanged(); break;
    case Windows: emit windowsInfoChanged(); break;
    case GraphicsCard: emit graphicsCardInfoChanged(); break;
    case ProcessorRank: emit processorRankChanged(); break;
    case MemorySize: emit memorySizeChanged(); break;
    case Cpu: emit cpuInfoChanged(); break;
    case Mccx: emit mccxInfoChanged(); break;
    case Fpga: emit fpgaInfoChanged(); break;
    case Sn: emit snInfoChanged(); break;
    case Hw: emit hwInfoChanged(); break;
    case Rom: emit romInfoChanged(); break;
    case HeightControllerVer: emit heightControllerVerInfoChanged(); break;
    case ReleaseVersion: emit releaseVersionChanged(); break;
    case ReleaseDate: emit releaseDateChanged(); break;
    case FieldCount: break;
    }
}

void KVersionInfo::ins()
{
    instance();
}

// The return value says that a refresh is under way, not that it succeeded; the texts arrive later
// through the change signals.
bool KVersionInfo::getAllinformation()
{
    // A request during a run joins that run. Handing the watcher a second future would detach it
    // from the first, whose result would then never be applied.
    if (m_watcher.isRunning())
        return true;
    // Flags and settings are read here; the exchanges and the slow system
    // queries run on the pool, so the dialog opens at once.
    const bool cardConnected = KMotionManager::instance()->connectState();
    const int heightControllerType = KUserSetting::instance()->heightControllerType();
    const bool heightControllerConnected = KHeightController::instance()->connectState();
    m_watcher.setFuture(
        QtConcurrent::run(&KVersionInfo::gather, cardConnected, heightControllerType, heightControllerConnected));
    return true;
}

// Runs on a pool thread, so it touches no member and returns everything in one value. A missing
// connection is only logged; the queries are sent all the same. Type 0 asks the separate height
// controller directly, other types are asked through the motion card.
KVersionInfo::Gathered KVersionInfo::gather(bool cardConnected, int heightControllerType,
                                            bool heightControllerConnected)
{
    Gathered g;
    if (!cardConnected)
        qInfo().noquote() << QStringLiteral("板卡未连接,部分版本信息获取失败...");
    if (heightControllerType == 0 && !heightControllerConnected)
        qInfo().noquote() << QStringLiteral("独立调高器未连接,调高器信息获取失败...");
    const QString query = QStringLiteral("^PRT_26;");
    g.heightControllerAnswer = heightControllerType != 0 ? KMotionManager::instance()->getResponse(query)
                                                         : KHeightController::instance()->getResponse(query, true);
    g.cardAnswer = KMotionManager::instance()->getResponse(QStringLiteral("ver"));
    readSystem(g.osName, g.osVersion, g.gpus, g.memory, g.cpu);
    return g;
}

// Runs on the object's thread. An empty memory figure leaves the previous one standing, whereas an
// empty processor name replaces it. Each graphics card is followed by a space, so a non-empty list
// ends with one.
void KVersionInfo::apply(const Gathered &g)
{
    setHeightControllerVerInfo(g.heightControllerAnswer);
    applyBoardCardInfo(g.cardAnswer);
    setWindowsInfo(g.osName.trimmed());
    setProcessorRank(g.osVersion);
    QString cards;
    for (const QString &gpu : g.gpus)
        cards += gpu + QLatin1Char(' ');
    setGraphicsCardInfo(cards);
    if (!g.memory.isEmpty())
        setMemorySize(g.memory);
    setCpuInfo(g.cpu.trimmed());
}

// Keys must match exactly, including case; others are ignored. A field whose key is absent from
// the answer keeps its earlier text, and an answer without a usable pair changes nothing.
void KVersionInfo::applyBoardCardInfo(const QString &verAnswer)
{
    QMap<QString, QString> pairs;
    if (!analyzeBoardCardInfo(pairs, verAnswer))
        return;
    for (auto it = pairs.cbegin(); it != pairs.cend(); ++it) {
        if (it.key() == QLatin1String("ROM"))
            setRomInfo(it.value());
        else if (it.key() == QLatin1String("HW"))
            setHwInfo(it.value());
        else if (it.key() == QLatin1String("FPGA"))
            setFpgaInfo(it.value());
        else if (it.key() == QLatin1String("MCC"))
            setMccxInfo(it.value());
        else if (it.key() == QLatin1String("SN"))
            setSnInfo(it.value());
    }
}

// Blocks the caller by polling, without running the event loop, and must be called on the object's
// thread because posted events can only be delivered there. False means the time ran out; the run
// is not cancelled and its result is still applied later.
bool KVersionInfo::waitForRefresh(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    const QFuture<Gathered> future = m_watcher.future();
    while (!future.isFinished()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(2);
    }
    // The watcher reports through the event loop; deliver it now.
    QCoreApplication::sendPostedEvents(&m_watcher);
    // Delivers texts that other threads queued through setText, so that they too are in place on
    // return.
    QCoreApplication::sendPostedEvents(this);
    return true;
}

// Splits at spaces, then at an ASCII or full-width colon: "ROM:1.2 HW:3" gives ROM=1.2 and HW=3. A
// part must yield exactly two non-empty pieces, so "SN:" and "A:b:c" are logged and dropped. A
// repeated key keeps its last value. The result is written only on success; otherwise the caller's
// map stays as it was.
bool KVersionInfo::analyzeBoardCardInfo(QMap<QString, QString> &result, QString verInfo)
{
    static const QRegularExpression colon(QStringLiteral("[:：]"));
    QMap<QString, QString> pairs;
    for (const QString &part : verInfo.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList pieces = part.split(colon, Qt::SkipEmptyParts);
        if (pieces.size() == 2)
            pairs.insert(pieces.at(0), pieces.at(1));
        else
            qWarning().noquote() << QStringLiteral("Invalid format:") << part;
    }
    if (pairs.isEmpty())
        return false;
    result = pairs;
    return true;
}

// The blocking counterpart of a refresh: it queries the system on the calling thread, which can
// wait for lspci. Memory and processor go straight into the fields, the rest to the caller.
bool KVersionInfo::analyzeWindowsInfo(QString &osName, QString &osVersion, QStringList &gpuList)
{
    QString memory, cpu;
    readSystem(osName, osVersion, gpuList, memory, cpu);
    if (!memory.isEmpty())
        setMemorySize(memory);
    setCpuInfo(cpu.trimmed());
    return true;
}

// Cards are appended to the list, not put in place of its contents, so callers pass an empty one.
// Both the pool and a direct call use this method, hence it works only on its arguments.
void KVersionInfo::readSystem(QString &osName, QString &osVersion, QStringList &gpuList, QString &memory,
                              QString &cpu)
{
    osName = QSysInfo::prettyProductName();
    osVersion = VxSystemInfo::kernelMajorMinor(QSysInfo::kernelVersion());

    // Display controllers: "lspci" when the machine has it (at most 30 s),
    // otherwise the kernel's display devices.
    QStringList cards;
    QProcess lspci;
    lspci.start(QStringLiteral("lspci"), {QStringLiteral("-mm")});
    if (lspci.waitForStarted(5000)) {
        if (lspci.waitForFinished(30000)) {
            cards = VxSystemInfo::graphicsCardsFromLspci(QString::fromLocal8Bit(lspci.readAllStandardOutput()));
        } else {
            lspci.kill();
            // Gives the killed process a moment to end before its QProcess object is destroyed;
            // the card list stays empty, which selects the kernel's devices below.
            lspci.waitForFinished(1000);
        }
    }
    // Not started, timed out or nothing found: the kernel's display devices.
    gpuList += cards.isEmpty() ? VxSystemInfo::graphicsCardsFromSysfs() : cards;

    // A file that cannot be opened reads as empty text, which the parsers turn into an empty
    // result.
    auto readText = [](const char *path) {
        QFile f(QString::fromLatin1(path));
        return f.open(QIODevice::ReadOnly | QIODevice::Text) ? QString::fromLocal8Bit(f.readAll()) : QString();
    };
    memory = VxSystemInfo::memoryGigabytes(readText("/proc/meminfo"));
    cpu = VxSystemInfo::processorName(readText("/proc/cpuinfo"));
}
