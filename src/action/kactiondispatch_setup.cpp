// The platform setup document: loaded from the settings database at start,
// handed member by member to the configuration owners, written back whole.

#include "kactiondispatch.h"

#include "settings/klongcommand.h"

#include "cutting/kcutter.h"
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
    hooks.isJobRunning = [] { return KCutter::instance()->isRunning() || KMotionManager::instance()->homing(); };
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
    if (member == QLatin1String("layerSortModel"))
        return KLayerSortModel::instance()->toJson();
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
                                         QStringLiteral("配置中的密码以明文保存，已改为加密保存。"),
                                         KMessageService::Ok, KMessageService::Ok);
        }
        if (setting->takePasswordsRefused()) {
            KMessageService::warning(kTitle,
                                     QStringLiteral("配置中的密码无法识别，未被采用，请重新设置密码。"),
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
        KMessageService::warning(kTitle, QStringLiteral("配置数据库读取失败，软件将退出!"), KMessageService::Ok,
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
    const int answer = KMessageService::question(kTitle, QStringLiteral("配置文件无法打开，是否重新创建配置文件"),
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
        KMessageService::warning(kTitle, QStringLiteral("配置文件创建失败，Varnex.db无法写入!"), KMessageService::Ok,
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
            KMessageService::question(kTitle, QStringLiteral("配置文件不存在，可能损坏或第一次打开，是否需要创建"),
                                      KMessageService::Ok | KMessageService::Cancel, KMessageService::Ok);
        return answer == KMessageService::Ok;
    }
    QFile file(filename);
    if (!file.open(QIODevice::ReadOnly)) {
        // There but unreadable: as damaged as one that does not parse, and
        // never taken for an empty document.
        qWarning().noquote() << "older settings file cannot be read:" << filename << file.errorString();
        KMessageService::warning(kTitle, QStringLiteral("配置文件%1无法读取，软件将退出!").arg(filename),
                                 KMessageService::Ok, KMessageService::Ok);
        return false;
    }
    QJsonParseError error{};
    const QJsonDocument parsed = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !parsed.isObject()) {
        KMessageService::warning(kTitle, QStringLiteral("配置文件%1无法解析，软件将退出!").arg(filename),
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
        KMessageService::warning(kTitle, QStringLiteral("配置保存失败，Varnex.db不可用!"), KMessageService::Ok,
                                 KMessageService::Ok);
        return false;
    }
    const QJsonObject doc = composeSetupDocument();
    const QString text = QString::fromUtf8(QJsonDocument(doc).toJson(QJsonDocument::Indented));
    if (!storeDocument(text)) {
        KMessageService::warning(kTitle, QStringLiteral("配置保存失败，Varnex.db无法写入!"), KMessageService::Ok,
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
