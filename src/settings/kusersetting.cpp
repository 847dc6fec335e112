/*
 * Moves settings between a JSON document and the generated properties, and guards operations with
 * passwords that are held as hashes. A load first turns clear-text passwords into hashes in a copy
 * of the document, then applies the platform keys and the recent-file list, and leaves two flags
 * for the caller to collect once. Password checks and changes go through storedHash(), which maps
 * a level to its property and so also decides whether a level is known. A guarded operation waits
 * as a pair of callbacks until the password window answers or cancels.
 */
#include "kusersetting.h"

#include "kpasswordhash.h"
#include "ksavefile.h"

#include <QDebug>
#include <QFile>

KUserSetting *KUserSetting::instance()
{
    static KUserSetting setting;
    return &setting;
}

KUserSetting::KUserSetting()
{
    connect(this, &KUserSettingBase::passwordChanged, this, &KUserSetting::storedPasswordsUpdated);
    connect(this, &KUserSettingBase::lowPasswordChanged, this, &KUserSetting::storedPasswordsUpdated);
}
KUserSetting::~KUserSetting() = default;

namespace {

// A non-empty text that is no hash and does not claim to be one.
bool isClearTextPassword(const QJsonValue &value)
{
    if (!value.isString())
        return false;
    const QString s = value.toString();
    // The scheme prefix followed by '$' marks a damaged hash; without this test such a value would
    // itself be hashed and become the password.
    return !s.isEmpty() && !KPasswordHash::isHash(s)
           && !s.startsWith(QLatin1String(KPasswordHash::scheme) + QLatin1Char('$'));
}

} // namespace

void KUserSetting::fromJson(const QJsonObject &obj)
{
    loadUserKeys(obj);
    // The replacement goes into a copy because obj is const and is still read below for the
    // platform keys.
    QJsonObject hashes = obj;
    for (const char *key : {"password", "lowPassword"}) {
        const auto it = obj.constFind(QLatin1String(key));
        if (it == obj.constEnd())
            continue;
        if (!isClearTextPassword(it.value())) {
            // Neither a hash this program accepts nor clear text (a damaged
            // hash, one naming a cost outside the accepted range, a value that
            // is no text): refused below, and the operator is to be told.
            const QString s = it.value().toString();
            // toString() gives an empty text for a number or bool, so the type is tested
            // separately; an empty string is not flagged, as it means no password is set.
            if (!it.value().isString() || (!s.isEmpty() && !KPasswordHash::isHash(s)))
                m_passwordsRefused = true;
            continue;
        }
        hashes.insert(QLatin1String(key), KPasswordHash::hash(it.value().toString()));
        m_clearTextPasswordsHashed = true;
        qWarning("设置项 \"%s\" 以明文保存，已改为散列保存", key);
    }
    loadHashKeys(hashes);
    readPlatformConfig(obj);
    readRecentFiles();
    // hashes load without their change signals; the windows' view of which
    // passwords are stored follows all the same
    emit storedPasswordsUpdated();
}

void KUserSetting::readPlatformConfig(const QJsonObject &obj)
{
    loadPlatformKeys(obj);
    // Must follow loadPlatformKeys(), so that the value just loaded is the one negated: a check
    // flag of true gives isReturnHome false. With the key absent, the value already held is used.
    setIsReturnHome(!isCheckReturnHome());
    loadSplitKeys(obj);
}

QJsonObject KUserSetting::toJson() const
{
    QJsonObject obj;
    writeUserKeys(obj);
    writeSplitKeys(obj);
    writePlatformConfig(obj);
    writeHashKeys(obj);
    // Saving has this side effect on disk; a failure is logged there and does not stop the
    // document from being returned.
    writeRecentFiles();
    return obj;
}

void KUserSetting::writePlatformConfig(QJsonObject &obj) const
{
    writePlatformKeys(obj);
}

// A stored password value is taken only in the hash form (or empty: no password
// set). Anything else is refused and the property keeps its value; the log names
// the key, never the value.
bool KUserSettingBase::acceptHashValue(const char *key, const QJsonValue &value, QString *text)
{
    const QString s = value.toString();
    if (value.isString() && (s.isEmpty() || KPasswordHash::isHash(s))) {
        *text = s;
        return true;
    }
    qWarning("设置项 \"%s\" 不是密码散列形式，已忽略", key);
    return false;
}

bool KUserSetting::takeClearTextPasswordsHashed()
{
    // Reading clears the flag, so a second call gives false until another load sets it; loads
    // themselves do not reset it.
    const bool met = m_clearTextPasswordsHashed;
    m_clearTextPasswordsHashed = false;
    return met;
}

bool KUserSetting::takePasswordsRefused()
{
    const bool met = m_passwordsRefused;
    m_passwordsRefused = false;
    return met;
}

QString KUserSetting::recentFilesName() { return QStringLiteral("recentFiles.dat"); }

bool KUserSetting::readRecentFiles()
{
    QFile file(recentFilesName());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromUtf8(file.readAll());
    // Empty parts are kept, so "a||b" gives three entries and an empty file gives a list with one
    // empty entry.
    setRecentFile(text.split(QLatin1Char('|'), Qt::KeepEmptyParts));
    return true;
}

bool KUserSetting::writeRecentFiles() const
{
    QString error;
    if (!VxSaveFile::write(recentFilesName(), recentFile().join(QLatin1Char('|')).toUtf8(), &error)) {
        qWarning() << "最近文件列表写入失败:" << recentFilesName() << error;
        return false;
    }
    return true;
}

// Points at the property's own text, not a copy, so the caller must not keep it across a change of
// password. Null means an unknown level, which callers use as their level check.
const QString *KUserSetting::storedHash(int level) const
{
    switch (level) {
    case RootPassword: return &password();
    case AdministratorPassword: return &lowPassword();
    default: return nullptr;
    }
}

bool KUserSetting::hasPassword(int level) const
{
    const QString *stored = storedHash(level);
    return stored && KPasswordHash::isHash(*stored);
}

bool KUserSetting::checkPassword(int level, const QString &text) const
{
    const QString *stored = storedHash(level);
    return stored && KPasswordHash::verify(*stored, text);
}

bool KUserSetting::setPasswordText(int level, const QString &text)
{
    if (!storedHash(level) || text.isEmpty())
        return false;
    const QString hashed = KPasswordHash::hash(text);
    // storedHash() has already refused other levels, so the else branch can only mean the
    // administrator password.
    if (level == RootPassword)
        setPassword(hashed);
    else
        setLowPassword(hashed);
    return true;
}

bool KUserSetting::setFirstPassword(int level, const QString &text, const QString &confirm)
{
    if (!storedHash(level) || hasPassword(level) || text.isEmpty() || text != confirm)
        return false;
    return setPasswordText(level, text);
}

bool KUserSetting::switchAdminMode(bool on)
{
    if (on && !hasPassword(AdministratorPassword))
        return false;
    // Tested before the mode changes: switching on while already on keeps the current level, and
    // listeners to the mode change find level 0 in place.
    if (on && !isUseAdminMode())
        setCurrentAdminMode(0);
    setIsUseAdminMode(on);
    return true;
}

bool KUserSetting::changePassword(int level, const QString &oldText, const QString &newText)
{
    if (!storedHash(level) || newText.isEmpty())
        return false;
    if (hasPassword(level) && !checkPassword(level, oldText))
        return false;
    const QString hashed = KPasswordHash::hash(newText);
    if (level == RootPassword)
        setPassword(hashed);
    else
        setLowPassword(hashed);
    return true;
}

namespace {

std::function<void()> jsOperation(const QJSValue &fn)
{
    if (!fn.isCallable())
        return {};
    // The lambda holds its own copy of the function value, which may run long after the QML call
    // returned. A script error comes back as a value, so it is logged here and does not reach the
    // caller.
    return [f = QJSValue(fn)]() mutable {
        const QJSValue result = f.call();
        if (result.isError())
            qWarning("password-guarded operation failed: %s", qPrintable(result.toString()));
    };
}

} // namespace

void KUserSetting::askRootPassword(std::function<void()> onGranted, std::function<void()> onRefused)
{
    // The request is complete before the signal goes out, since a directly connected slot may
    // answer or cancel at once.
    m_rootGranted = std::move(onGranted);
    m_rootRefused = std::move(onRefused);
    m_rootAsked = true;
    emit rootPasswordAsked();
}

void KUserSetting::askRootPassword(const QJSValue &onGranted, const QJSValue &onRefused)
{
    askRootPassword(jsOperation(onGranted), jsOperation(onRefused));
}

bool KUserSetting::answerRootPassword(const QString &text)
{
    const bool ok = checkPassword(RootPassword, text);
    if (!m_rootAsked)
        return ok;
    if (ok) {
        // the request ends first: the operation may ask again
        std::function<void()> run = std::move(m_rootGranted);
        // A moved-from std::function has an unspecified state, so it is emptied explicitly.
        m_rootGranted = nullptr;
        m_rootRefused = nullptr;
        m_rootAsked = false;
        emit rootPasswordDone();
        if (run)
            run();
    } else if (m_rootRefused) {
        // a copy: the operation may ask again and replace the request
        std::function<void()> refused = m_rootRefused;
        // m_rootAsked stays true, so this callback can run repeatedly: two wrong entries and then
        // a cancel run it three times.
        refused();
    }
    return ok;
}

void KUserSetting::cancelRootPassword()
{
    if (!m_rootAsked)
        return;
    // Taken out and cleared before anything runs: a window that cancels again on rootPasswordDone
    // returns at the check above, and a request made by the refused operation is not wiped.
    std::function<void()> refused = std::move(m_rootRefused);
    m_rootGranted = nullptr;
    m_rootRefused = nullptr;
    m_rootAsked = false;
    emit rootPasswordDone();
    if (refused)
        refused();
}
