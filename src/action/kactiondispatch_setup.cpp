// The platform setup document: loaded from the settings database at start,
// handed member by member to the configuration owners, written back whole.

#include "kactiondispatch.h"
#include "kjobrunning.h"

#include "settings/klongcommand.h"

#include "device/kalarmlistmodel.h"
#include "device/kcustomoutputmanager.h"
#include "device/kioclaims.h"
#include "device/kioconfiger.h"
#include "device/kinputactionmodel.h"
#include "device/kiomanager.h"
#include "device/klaserdevice.h"
#include "device/ksplitzoneview.h"
#include "motion/kaxismodel.h"
#include "log/klogrecord.h"
#include "motion/kmotionmanager.h"
#include "process/klayersortmodel.h"
#include "process/kprocessparameter.h"
#include "settings/kdeviceconfig.h"
#include "settings/kmessageservice.h"
#include "settings/ksavefile.h"
#include "settings/kusersetting.h"
#include "settings/vxfile.h"
#include "view/kundocommand.h"
#include "view/kviewdispatch.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QThread>

#include <cstdlib>

namespace {

KActionDispatch::ExitHandler &exitHandler()
{
    static KActionDispatch::ExitHandler handler;
    return handler;
}

const QString kTitle = QStringLiteral("提示");

} // namespace

const QStringList &KActionDispatch::setupMembers()
{
    static const QStringList members = {
        QStringLiteral("ioConfiger"),      QStringLiteral("userSetting"),   QStringLiteral("deviceConfig"),
        QStringLiteral("processParameter"), QStringLiteral("laserDevice"),  QStringLiteral("customOutput"),
        QStringLiteral("alarmList"),       QStringLiteral("inputAcitonList"), QStringLiteral("splitZoneView"),
        QStringLiteral("ioManager"),       QStringLiteral("layerSortModel"),
    };
    return members;
}

void KActionDispatch::setExitHandler(ExitHandler handler) { exitHandler() = std::move(handler); }

void KActionDispatch::requestExit(int code)
{
    if (exitHandler()) {
        exitHandler()(code);
        return;
    }
    std::exit(code);
}

void KActionDispatch::init()
{
    loadAllLayerCurse();
    if (loadSetup(QCoreApplication::applicationName() + QStringLiteral(".json")))
        saveSetup();
    if (m_connected) {
        changeLanguage();
        KIOClaims::claimStored();
        return;
    }
    m_connected = true;
    // Entities built on other threads arrive later on the GUI thread.
    connect(this, qOverload<void *, bool>(&KActionDispatch::notifyAddEntity), this,
            qOverload<void *, bool>(&KActionDispatch::slotAddEntity), Qt::QueuedConnection);
    connect(this, qOverload<void *>(&KActionDispatch::notifyAddEntity), this,
            qOverload<void *>(&KActionDispatch::slotAddEntity), Qt::QueuedConnection);
    connect(this, &KActionDispatch::notifyWarningSoftLimit, this, &KActionDispatch::softwareLimitWarning);
    connect(this, &KActionDispatch::notifyVisionFailed, this, &KActionDispatch::visionFailedWarning,
            Qt::BlockingQueuedConnection);
    // The canvas reports the mouse and asks its questions through the
    // dispatcher (the other hooks keep working on the current document).
    KViewDispatch::Hooks &hooks = KViewDispatch::instance()->hooks();
    hooks.setWorldMousePosition = [this](const QPointF &p) { setWorldMousePosition(p); };
    hooks.setCanMoveToThis = [this](bool on) { setCanMoveToThis(on); };
    hooks.isHandVisioning = [this] { return isHandVisioning(); };
    hooks.confirm = [this](const QString &text, const QString &title) { return messageBox(text, title, 0); };
    // The head move to a clicked point: never while a job or a homing run
    // drives the axes, never before homing; the move goes to the card.
    hooks.warnSoftLimit = [this] { emit notifyWarningSoftLimit(); };
    hooks.isJobRunning = [] { return KJobRunning::now() || KMotionManager::instance()->homing(); };
    hooks.axesHomed = [] { return KUserSetting::instance()->isReturnHome(); };
    hooks.moveHead = [](const QPointF &p) { return KMotionManager::instance()->moveToXY(p, true); };
    KUndoCommand::setGroupRemovedHook([this] { setSelectTypeA(true); });
    if (this == instance())
        connectCanvasEditing();
    // Any undo step away from the untouched drawing marks it changed.
    connect(this, &QUndoStack::indexChanged, this, [](int index) {
        if (index != 0)
            KUserSetting::instance()->setIsChangeEntitys(true);
    });
    changeLanguage();
    // The owners' stored inputs and outputs become theirs in the IO registry,
    // under the names of the interface language now installed.
    KIOClaims::claimStored();
}

void KActionDispatch::deInit()
{
    saveAllLayerCurse();
    saveSetup();
}

// ---- owners of the setup members ---------------------------------------------
// One entry per owner in each of the two functions below. A member that has no
// owner yet is kept as it was read and written back unchanged.
//
// Refused: the owner took nothing of the member (a value of the wrong JSON
// type, or one the owner refuses as a whole). Values an owner refuses one by
// one are reported by the owner, and the rest is taken.

KActionDispatch::OwnerTake KActionDispatch::handToOwner(const QString &member, const QJsonValue &value)
{
    if (member == QLatin1String("userSetting")) {
        if (!value.isObject())
            return OwnerTake::Refused;
        KUserSetting::instance()->fromJson(value.toObject());
        return OwnerTake::Taken;
    }
    if (member == QLatin1String("deviceConfig")) {
        if (!value.isObject())
            return OwnerTake::Refused;
        KDeviceConfig::instance()->fromJson(value.toObject());
        return OwnerTake::Taken;
    }
    if (member == QLatin1String("processParameter")) {
        if (!value.isObject())
            return OwnerTake::Refused;
        KProcessParameter::instance()->fromJson(value.toObject());
        return OwnerTake::Taken;
    }
    if (member == QLatin1String("laserDevice")) {
        if (!value.isObject())
            return OwnerTake::Refused;
        KLaserDevice::instance()->decode(value.toObject());
        return OwnerTake::Taken;
    }
    if (member == QLatin1String("ioConfiger") || member == QLatin1String("ioManager")
        || member == QLatin1String("alarmList") || member == QLatin1String("inputAcitonList")
        || member == QLatin1String("splitZoneView")) {
        if (!value.isObject())
            return OwnerTake::Refused;
        const QJsonObject o = value.toObject();
        bool taken = true;
        if (member == QLatin1String("ioConfiger"))
            taken = KIOConfiger::instance()->decode(o);
        else if (member == QLatin1String("ioManager"))
            KIOManager::instance()->decode(o);
        else if (member == QLatin1String("alarmList"))
            taken = KAlarmListModel::instance()->decode(o);
        else if (member == QLatin1String("inputAcitonList"))
            taken = KInputActionModel::instance()->decode(o);
        else
            KSplitZoneView::instance()->decode(o);
        return taken ? OwnerTake::Taken : OwnerTake::Refused;
    }
    if (member == QLatin1String("customOutput")) {
        if (!value.isArray())
            return OwnerTake::Refused;
        KCustomOutputManager::instance()->decode(value.toArray());
        return OwnerTake::Taken;
    }
    if (member == QLatin1String("layerSortModel"))
        return value.isArray() && KLayerSortModel::instance()->fromJson(value.toArray()) ? OwnerTake::Taken
                                                                                          : OwnerTake::Refused;
    return OwnerTake::NoOwner;
}

QJsonValue KActionDispatch::ownerValue(const QString &member) const
{
    if (member == QLatin1String("userSetting"))
        return KUserSetting::instance()->toJson();
    if (member == QLatin1String("deviceConfig"))
        return KDeviceConfig::instance()->toJson();
    if (member == QLatin1String("processParameter"))
        return KProcessParameter::instance()->toJson();
    if (member == QLatin1String("laserDevice"))
        return KLaserDevice::instance()->encode();
    if (member == QLatin1String("layerSortModel"))
        return KLayerSortModel::instance()->toJson();
    if (member == QLatin1String("ioConfiger"))
        return KIOConfiger::instance()->encode();
    if (member == QLatin1String("ioManager"))
        return KIOManager::instance()->encode();
    if (member == QLatin1String("alarmList"))
        return KAlarmListModel::instance()->encode();
    if (member == QLatin1String("customOutput"))
        return KCustomOutputManager::instance()->encode();
    if (member == QLatin1String("inputAcitonList"))
        return KInputActionModel::instance()->encode();
    if (member == QLatin1String("splitZoneView"))
        return KSplitZoneView::instance()->encode();
    return QJsonValue(QJsonValue::Undefined);
}

namespace {

// While the owners take a setup: what they report on this thread is kept as
// well as passed on as usual.
class SetupReportCapture
{
public:
    explicit SetupReportCapture(QStringList *into)
    {
        s_into = into;
        s_thread = QThread::currentThread();
        s_previous = qInstallMessageHandler(capture);
    }
    ~SetupReportCapture()
    {
        qInstallMessageHandler(s_previous);
        s_into = nullptr;
    }
    SetupReportCapture(const SetupReportCapture &) = delete;
    SetupReportCapture &operator=(const SetupReportCapture &) = delete;

private:
    static void capture(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (s_into && (type == QtWarningMsg || type == QtCriticalMsg) && QThread::currentThread() == s_thread)
            s_into->append(message);
        if (s_previous)
            s_previous(type, context, message);
    }
    static QStringList *s_into;
    static QThread *s_thread;
    static QtMessageHandler s_previous;
};

QStringList *SetupReportCapture::s_into = nullptr;
QThread *SetupReportCapture::s_thread = nullptr;
QtMessageHandler SetupReportCapture::s_previous = nullptr;

} // namespace

void KActionDispatch::handToOwners(const QJsonObject &doc)
{
    // Before start-up opens the run log these reports reach standard error
    // only; they are kept to be written there and told once it is open.
    m_setupReportsLogged = KLogRecord::instance()->isOpen();
    SetupReportCapture capture(&m_setupReports);
    for (const QString &member : setupMembers()) {
        const auto it = doc.constFind(member);
        if (it == doc.constEnd() || handToOwner(member, it.value()) != OwnerTake::Refused)
            continue;
        // The stored value stays in the document until the operator changes
        // what the owner holds now.
        qWarning().noquote() << "platform setup: member" << member
                             << "not taken; the stored value is kept until it is changed";
        m_refusedSetup.insert(member, ownerValue(member));
    }
}

QJsonObject KActionDispatch::composeSetupDocument() const
{
    QJsonObject doc;
    for (const QString &member : setupMembers()) {
        QJsonValue v = ownerValue(member);
        const auto refused = m_refusedSetup.constFind(member);
        if (v.isUndefined() || (refused != m_refusedSetup.constEnd() && refused.value() == v))
            v = m_storedSetup.value(member);
        if (!v.isUndefined())
            doc.insert(member, v);
    }
    return doc;
}

// ---- load ------------------------------------------------------------------------

bool KActionDispatch::loadSetup() { return loadSetup(QCoreApplication::applicationName() + QStringLiteral(".json")); }

bool KActionDispatch::loadSetup(const QString &filename)
{
    m_saveAllowed = false;
    m_lastLoad = loadStoredSetup(filename);
    if (m_lastLoad != SetupLoad::Quit) {
        KUserSetting *setting = KUserSetting::instance();
        // Whatever was loaded (nothing, on a first start, a recreated document
        // or an unopened database), the machine has not homed in this run.
        setting->setIsReturnHome(!setting->isCheckReturnHome());
        if (setting->takeClearTextPasswordsHashed()) {
            KMessageService::information(kTitle,
                                         tr("配置中的密码以明文保存，已改为加密保存。"),
                                         KMessageService::Ok, KMessageService::Ok);
        }
        if (setting->takePasswordsRefused()) {
            KMessageService::warning(kTitle,
                                     tr("配置中的密码无法识别，未被采用，请重新设置密码。"),
                                     KMessageService::Ok, KMessageService::Ok);
        }
    }
    reportSetupRefusals();
    switch (m_lastLoad) {
    case SetupLoad::Loaded:
    case SetupLoad::Created:
    case SetupLoad::Recreated:
        m_saveAllowed = true;
        return true;
    case SetupLoad::Quit:
        requestExit(-1);
        return false;
    case SetupLoad::DatabaseFailed:
    case SetupLoad::None:
        break;
    }
    return false;
}

KActionDispatch::SetupLoad KActionDispatch::loadStoredSetup(const QString &filename)
{
    m_refusedSetup.clear();
    m_setupReports.clear();
    VxFile *db = VxFile::instance();
    if (db->openFailed()) {
        // The operator has been told that Varnex.db could not be opened; run on
        // the defaults, and never pretend to store anything.
        qWarning("Varnex.db 不可用，平台配置未加载");
        return SetupLoad::DatabaseFailed;
    }

    QString text;
    const VxFile::ReadStatus status = db->readJson(text);
    if (status == VxFile::ReadStatus::Failed) {
        KMessageService::warning(kTitle, tr("配置数据库读取失败，软件将退出!"), KMessageService::Ok,
                                 KMessageService::Ok);
        return SetupLoad::Quit;
    }

    if (!text.isEmpty()) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
        if (error.error == QJsonParseError::NoError && doc.isObject()) {
            m_storedSetup = doc.object();
            handToOwners(m_storedSetup);
            return SetupLoad::Loaded;
        }

        // A damaged document is kept; only the operator decides to replace it.
        qWarning().noquote() << "stored platform setup does not parse:" << error.errorString() << "at"
                             << error.offset;
        const QString backup = keepDamagedDocument(text);
        const QString question =
            backup.isEmpty()
                ? QStringLiteral("配置文件已损坏，无法读取，备份失败！\n是否使用默认配置重新创建配置文件？(取消将退出软件)")
                : QStringLiteral("配置文件已损坏，无法读取，已备份到:\n%1\n是否使用默认配置重新创建配置文件？(取消将退出软件)")
                      .arg(QDir::toNativeSeparators(backup));
        const int answer = KMessageService::question(kTitle, question, KMessageService::Ok | KMessageService::Cancel,
                                                     KMessageService::Cancel);
        if (answer != KMessageService::Ok)
            return SetupLoad::Quit;
        m_storedSetup = QJsonObject();
        return SetupLoad::Recreated;
    }

    // No document yet (a new database).
    const int answer = KMessageService::question(kTitle, tr("配置文件无法打开，是否重新创建配置文件"),
                                                 KMessageService::Ok | KMessageService::Cancel, KMessageService::Ok);
    if (answer != KMessageService::Ok)
        return SetupLoad::Quit;
    QJsonObject seed;
    if (!readLegacySetup(filename, &seed))
        return SetupLoad::Quit;
    handToOwners(seed);
    m_storedSetup = seed;
    const QString seedText = QString::fromUtf8(QJsonDocument(seed).toJson(QJsonDocument::Indented));
    const bool stored = status == VxFile::ReadStatus::Found ? db->updateJsonData(seedText)
                                                            : db->insertJsonData(seedText, 0);
    if (!stored)
        KMessageService::warning(kTitle, tr("配置文件创建失败，Varnex.db无法写入!"), KMessageService::Ok,
                                 KMessageService::Ok);
    return SetupLoad::Created;
}

void KActionDispatch::reportSetupRefusals()
{
    if (m_setupReports.isEmpty() || !KLogRecord::instance()->isOpen())
        return;
    const QStringList reports = m_setupReports;
    m_setupReports.clear();
    if (!m_setupReportsLogged) {
        for (const QString &r : reports)
            qWarning().noquote() << QStringLiteral("平台配置加载时:") << r;
    }
    m_setupReportsLogged = true;
    KMessageService::warning(kTitle,
                             QStringLiteral("平台配置中有%1处内容未被采用，相应设置保持原值，详情见运行日志。")
                                 .arg(reports.size()),
                             KMessageService::Ok, KMessageService::Ok);
}

// The older settings file seeds an empty database. False: the process is to end.
bool KActionDispatch::readLegacySetup(const QString &filename, QJsonObject *doc)
{
    *doc = QJsonObject();
    if (!QFileInfo::exists(filename)) {
        const int answer =
            KMessageService::question(kTitle, tr("配置文件不存在，可能损坏或第一次打开，是否需要创建"),
                                      KMessageService::Ok | KMessageService::Cancel, KMessageService::Ok);
        return answer == KMessageService::Ok;
    }
    QFile file(filename);
    if (!file.open(QIODevice::ReadOnly)) {
        // There but unreadable: as damaged as one that does not parse, and
        // never taken for an empty document.
        qWarning().noquote() << "older settings file cannot be read:" << filename << file.errorString();
        KMessageService::warning(kTitle, tr("配置文件%1无法读取，软件将退出!").arg(filename),
                                 KMessageService::Ok, KMessageService::Ok);
        return false;
    }
    QJsonParseError error{};
    const QJsonDocument parsed = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !parsed.isObject()) {
        KMessageService::warning(kTitle, tr("配置文件%1无法解析，软件将退出!").arg(filename),
                                 KMessageService::Ok, KMessageService::Ok);
        return false;
    }
    *doc = parsed.object();
    return true;
}

// Writes the damaged text beside the database as
// "Varnex.db.bad-<timestamp>.json"; returns its path, or empty on failure.
QString KActionDispatch::keepDamagedDocument(const QString &text) const
{
    QString base = VxFile::instance()->databasePath();
    if (base.isEmpty())
        base = QFileInfo(VxFile::databaseName()).absoluteFilePath();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmsszzz"));
    QString path = base + QStringLiteral(".bad-") + stamp + QStringLiteral(".json");
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = base + QStringLiteral(".bad-") + stamp + QLatin1Char('-') + QString::number(n) + QStringLiteral(".json");
    QString error;
    if (!VxSaveFile::write(path, text.toUtf8(), &error)) {
        qWarning().noquote() << "damaged platform setup could not be kept in" << path << error;
        return QString();
    }
    qWarning().noquote() << "damaged platform setup kept in" << path;
    return path;
}

// ---- save ------------------------------------------------------------------------

bool KActionDispatch::saveSetup() { return saveSetup(QCoreApplication::applicationName() + QStringLiteral(".json")); }

bool KActionDispatch::saveSetup(const QString &filename)
{
    if (KLongCommand::refused("saveSetup"))
        return false;
    Q_UNUSED(filename)
    if (!m_saveAllowed) {
        qWarning("平台配置未保存: 配置未成功加载");
        KMessageService::warning(kTitle, tr("配置保存失败，Varnex.db不可用!"), KMessageService::Ok,
                                 KMessageService::Ok);
        return false;
    }
    const QJsonObject doc = composeSetupDocument();
    const QString text = QString::fromUtf8(QJsonDocument(doc).toJson(QJsonDocument::Indented));
    if (!storeDocument(text)) {
        KMessageService::warning(kTitle, tr("配置保存失败，Varnex.db无法写入!"), KMessageService::Ok,
                                 KMessageService::Ok);
        return false;
    }
    m_storedSetup = doc;
    // A refused member the operator has changed since was written from its
    // owner; from now on it is the owner's like any other.
    for (auto it = m_refusedSetup.begin(); it != m_refusedSetup.end();) {
        if (ownerValue(it.key()) != it.value())
            it = m_refusedSetup.erase(it);
        else
            ++it;
    }
    return true;
}

bool KActionDispatch::storeDocument(const QString &text)
{
    VxFile *db = VxFile::instance();
    if (db->updateJsonData(text))
        return true;
    // The row may be missing (its creation failed before): nothing to lose, create it.
    QString ignored;
    if (db->readJson(ignored) == VxFile::ReadStatus::NoRow)
        return db->insertJsonData(text, 0);
    return false;
}

// ---- platform configuration files -------------------------------------------------

namespace {

const QString kConfigFilter = QStringLiteral("Varnex files (*.vxconfig);;Varnex Platform Config (*.vxconfig);;");

} // namespace

const QStringList &KActionDispatch::platformConfigMembers()
{
    static const QStringList members = {
        QStringLiteral("ioConfiger"),    QStringLiteral("userSetting"),     QStringLiteral("deviceConfig"),
        QStringLiteral("laserDevice"),   QStringLiteral("customOutput"),    QStringLiteral("alarmList"),
        QStringLiteral("inputAcitonList"), QStringLiteral("splitZoneView"), QStringLiteral("ioManager"),
    };
    return members;
}

QJsonObject KActionDispatch::composePlatformConfig() const
{
    QJsonObject doc;
    for (const QString &member : platformConfigMembers()) {
        QJsonValue v;
        if (member == QLatin1String("userSetting")) {
            QJsonObject platform;
            KUserSetting::instance()->writePlatformConfig(platform);
            v = platform;
        } else {
            v = ownerValue(member);
            if (v.isUndefined())
                v = m_storedSetup.value(member); // no owner here: as it was stored
        }
        if (!v.isUndefined())
            doc.insert(member, v);
    }
    return doc;
}

bool KActionDispatch::writePlatformConfig(const QString &path, QString *error) const
{
    // A read-only file the operator chose is made writable first.
    QFile existing(path);
    if (existing.exists())
        existing.setPermissions(existing.permissions() | QFileDevice::WriteOwner | QFileDevice::WriteUser);
    const QByteArray text = QJsonDocument(composePlatformConfig()).toJson(QJsonDocument::Indented);
    return VxSaveFile::write(path, text, error);
}

void KActionDispatch::exportPlatformConfig()
{
    QString filter;
    QString name = fileDialogs().save(tr("保存文件"), QString(), kConfigFilter, &filter);
    if (name.isEmpty())
        return;
    name = withFilterSuffix(name, filter.isEmpty() ? kConfigFilter : filter);
    QString error;
    if (writePlatformConfig(name, &error)) {
        KMessageService::information(tr("导出配置 "), tr("导出配置成功"), KMessageService::Yes, KMessageService::Yes);
        return;
    }
    qWarning().noquote() << "platform configuration not exported to" << name << error;
    KMessageService::warning(tr("导出配置 "), tr("导出配置失败"), KMessageService::Yes, KMessageService::Yes);
}

// Whether the file's members can all be taken: every member of the right JSON
// type, and a tube configuration only on a tube machine. Nothing is applied
// before this has passed.
namespace {

// Whether the owner of a member would take its contents (the JSON type is
// checked before).
bool ownerAccepts(const QString &member, const QJsonValue &value)
{
    const QJsonObject o = value.toObject();
    if (member == QLatin1String("ioConfiger"))
        return KIOConfiger::accepts(o);
    if (member == QLatin1String("alarmList"))
        return KAlarmListModel::accepts(o);
    if (member == QLatin1String("inputAcitonList"))
        return KInputActionModel::accepts(o);
    if (member == QLatin1String("splitZoneView"))
        return KSplitZoneView::accepts(o);
    return true;
}

} // namespace

bool KActionDispatch::platformConfigAcceptable(const QJsonObject &doc, QString *why, bool *tubeMismatch,
                                               bool *contentRefused) const
{
    *tubeMismatch = false;
    *contentRefused = false;
    for (const QString &member : platformConfigMembers()) {
        const auto it = doc.constFind(member);
        if (it == doc.constEnd())
            continue;
        const bool array = member == QLatin1String("customOutput");
        if (array ? !it.value().isArray() : !it.value().isObject()) {
            *why = member;
            return false;
        }
    }
    // Contents an owner would refuse as a whole: the import stops before
    // anything is applied.
    for (const QString &member : platformConfigMembers()) {
        const auto it = doc.constFind(member);
        if (it != doc.constEnd() && !ownerAccepts(member, it.value())) {
            *why = member;
            *contentRefused = true;
            return false;
        }
    }
    const auto user = doc.constFind(QStringLiteral("userSetting"));
    if (user != doc.constEnd()) {
        const bool fileTube = user.value().toObject().value(QStringLiteral("isCutCube")).toBool(false);
        const bool machineTube = KUserSetting::instance()->isCutCube();
        if (fileTube != machineTube) {
            *tubeMismatch = true;
            *why = fileTube ? QStringLiteral("切管配置不允许导入平板机!") : QStringLiteral("平板配置不允许导入切管机!");
            return false;
        }
    }
    return true;
}

bool KActionDispatch::importPlatformConfig(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "platform configuration cannot be read:" << path << file.errorString();
        KMessageService::warning(tr("导入配置 "), tr("导入配置失败"), KMessageService::Yes, KMessageService::Yes);
        return false;
    }
    QJsonParseError parseError{};
    const QJsonDocument parsed = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !parsed.isObject()) {
        KMessageService::warning(tr("提示"), tr("配置文件被非法篡改，请联系官方人员，或者用备份配置还原"),
                                 KMessageService::Ok | KMessageService::Cancel, KMessageService::Ok);
        return false;
    }
    const QJsonObject doc = parsed.object();
    QString why;
    bool tubeMismatch = false;
    bool contentRefused = false;
    if (!platformConfigAcceptable(doc, &why, &tubeMismatch, &contentRefused)) {
        if (tubeMismatch) {
            messageBox(why, QStringLiteral("Varnex"), 0);
        } else if (contentRefused) {
            qWarning().noquote() << "platform configuration refused: the contents of member" << why
                                 << "are refused by its owner";
            KMessageService::warning(tr("导入配置 "), tr("导入配置失败：%1 内容无效，未导入任何配置").arg(why),
                                     KMessageService::Yes, KMessageService::Yes);
        } else {
            qWarning().noquote() << "platform configuration refused: member" << why << "has the wrong form";
            KMessageService::warning(tr("导入配置 "), tr("导入配置失败：%1 格式错误，未导入任何配置").arg(why),
                                     KMessageService::Yes, KMessageService::Yes);
        }
        return false;
    }

    for (const QString &member : platformConfigMembers()) {
        const auto it = doc.constFind(member);
        if (it == doc.constEnd())
            continue;
        if (member == QLatin1String("userSetting")) {
            releasePlatformAssignment();
            KUserSetting::instance()->readPlatformConfig(it.value().toObject());
            continue;
        }
        // A member whose owner is not built here is kept for the next save.
        if (handToOwner(member, it.value()) == OwnerTake::NoOwner)
            m_storedSetup.insert(member, it.value());
        m_refusedSetup.remove(member);
    }
    KIOClaims::claimStored();
    KMessageService::information(tr("导入配置 "), tr("导入配置成功"), KMessageService::Yes, KMessageService::Yes);
    setMccConfig();
    return true;
}

void KActionDispatch::importPlatformConfig()
{
    const QString name = fileDialogs().open(tr("打开文件"), currentfileName(), kConfigFilter);
    if (name.isEmpty())
        return;
    importPlatformConfig(name);
}

// Before a file's platform keys are loaded: the axes, inputs and outputs the
// current settings hold go back to the free lists, and the settings are
// cleared (the file's keys set them again).
void KActionDispatch::releasePlatformAssignment()
{
    KUserSetting *s = KUserSetting::instance();
    static const char *const axes[] = {"xAxisMainMoterNum", "yAxisMainMoterNum", "yAxisSlaveMoterNum",
                                       "zAxisMainMoterNum", "wAxisMainMoterNum"};
    static const char *const inputs[] = {"ioOxygenWarning",         "ioNitrogenWarning",       "ioNormalAirWarning",
                                         "ioHighpreOxygenWarning",  "ioHighpreNitrogenWarning",
                                         "ioHighpreNormalAirWarning", "ioHighpreWarning",      "ioLowpreWarning",
                                         "ioAirWarning",            "ioEmergencyStop"};
    static const char *const outputs[] = {"ioRedLaserIndicate", "ioLaserIndicate",       "ioWarningLight",
                                          "ioWarningRing",      "ioReadySignal",         "ioCutIndicate",
                                          "ioOxygenOn",         "ioNitrogenOn",          "ioNormalAirOn",
                                          "ioHighpreOxygenOn",  "ioHighpreNitrogenOn",   "ioHighpreNormalAirOn",
                                          "ioAirOn",            "ioLowpreOn",            "ioHighpreOn",
                                          "ioGateNumber",       "ioRedLaserNumber",      "ioHeartBeat"};
    for (const char *name : axes)
        KAxisModel::instance()->cancelAxis(s->property(name).toInt());
    for (const char *name : axes)
        s->setProperty(name, 0);
    // The registry's release slots (the IO registry may not offer them yet).
    QObject *io = KIOManager::instance();
    const bool releases = io->metaObject()->indexOfMethod("cancelInput(int)") >= 0
                          && io->metaObject()->indexOfMethod("cancelOutput(int)") >= 0;
    for (const char *name : inputs) {
        if (releases)
            QMetaObject::invokeMethod(io, "cancelInput", Qt::DirectConnection, Q_ARG(int, s->property(name).toInt()));
    }
    for (const char *name : inputs)
        s->setProperty(name, -1);
    for (const char *name : outputs) {
        if (releases)
            QMetaObject::invokeMethod(io, "cancelOutput", Qt::DirectConnection, Q_ARG(int, s->property(name).toInt()));
    }
    for (const char *name : outputs)
        s->setProperty(name, -1);
}
