#pragma once
// The process-wide machine and user settings. Every property (field, accessor
// `name()`, setter `setName()`, signal `nameChanged()`) is generated from the
// property tables in properties/*.tsv into KUserSettingBase; this class adds the
// single instance, the JSON form of the settings document, the recent-file list
// and the password operations.

#include "kusersetting_generated.h"

#include <QJSValue>
#include <QJsonObject>
#include <QString>

#include <functional>

class KUserSetting : public KUserSettingBase
{
    Q_OBJECT

public:
    // The two password levels: the root password guards the configuration tool
    // and machine operations, the administrator password switches the operator
    // level.
    enum PasswordLevel { RootPassword = 0, AdministratorPassword = 1 };
    Q_ENUM(PasswordLevel)

    static KUserSetting *instance();

    // Program code uses instance(); a separate object serves tests only.
    KUserSetting();
    ~KUserSetting() override;

    // Applies the user keys present in obj, the stored password hashes, then
    // readPlatformConfig(obj), then reloads the recent-file list. A password
    // stored in clear text is taken as that password and held as its hash
    // from then on (the next save writes the hash); a value that is neither
    // (a damaged hash, not a string) is refused.
    void fromJson(const QJsonObject &obj);
    // True once after a load met a clear-text password: the caller tells the
    // operator and saves, so that the clear text leaves the stored document.
    bool takeClearTextPasswordsHashed();
    // True once after a load refused a stored password value (a damaged hash,
    // a hash naming an iteration count outside the accepted range, a value
    // that is no text): that password keeps its previous value, and the caller
    // tells the operator.
    bool takePasswordsRefused();
    // Applies the platform and split keys present in obj and derives
    // isReturnHome = !isCheckReturnHome. Password keys are not taken from here:
    // a platform configuration never carries them.
    void readPlatformConfig(const QJsonObject &obj);
    // Every user, split, platform and password key; rewrites the recent-file list.
    QJsonObject toJson() const;
    // Every platform key (password keys excepted) into obj.
    void writePlatformConfig(QJsonObject &obj) const;

    // "recentFiles.dat" in the current directory: paths joined by '|', UTF-8.
    static QString recentFilesName();
    // Reloads recentFile from the file; false when it cannot be read (the list
    // is then unchanged).
    bool readRecentFiles();
    // Rewrites the file atomically; false (and a warning) when that fails.
    bool writeRecentFiles() const;

    // No stored hash means no password has been set yet: the password dialog
    // then asks for one to be set.
    Q_INVOKABLE bool hasPassword(int level) const;
    // True when text matches the stored hash of that level; false when no
    // password is set or the level is unknown.
    Q_INVOKABLE bool checkPassword(int level, const QString &text) const;
    // Stores the hash of newText when oldText matches the current password (or
    // no password is set yet); an empty newText is refused.
    Q_INVOKABLE bool changePassword(int level, const QString &oldText, const QString &newText);
    // Stores the hash of text as the password of that level, for the password
    // page (which the root password already guards); an empty text is refused.
    Q_INVOKABLE bool setPasswordText(int level, const QString &text);
    // The explicit first setting of a password: only while that level has
    // none stored, and only when the two entries are the same non-empty text.
    Q_INVOKABLE bool setFirstPassword(int level, const QString &text, const QString &confirm);
    // Operator mode on or off from the windows: it can be switched on only
    // while an administrator password is stored (otherwise the first person
    // at the level switch could pick one). Switching it on starts at the
    // operator level. False when refused; switching off always succeeds.
    Q_INVOKABLE bool switchAdminMode(bool on);

    // The root password in front of a guarded operation (the window "请输入密码").
    // askRootPassword() takes what to run once the right password is entered
    // and, optionally, what to run after a wrong one or a cancel, and asks the
    // window to open (rootPasswordAsked). Only the latest request counts: the
    // operations of an earlier request are dropped unrun. A JS value that is
    // no function stands for nothing to run.
    void askRootPassword(std::function<void()> onGranted, std::function<void()> onRefused = {});
    Q_INVOKABLE void askRootPassword(const QJSValue &onGranted, const QJSValue &onRefused = QJSValue());
    // The window's "确定": true when text is the root password (never while
    // none is stored: the first one is set by setFirstPassword); the request then ends
    // (rootPasswordDone) before its granted operation runs. Otherwise the
    // refused operation runs and the request stays open for another try.
    // Without an open request only the check is made.
    Q_INVOKABLE bool answerRootPassword(const QString &text);
    // The window's "取消" (or the window closed otherwise): runs the refused
    // operation and ends the request. Nothing happens without an open request.
    Q_INVOKABLE void cancelRootPassword();
    Q_INVOKABLE bool isRootPasswordAsked() const { return m_rootAsked; }

signals:
    void rootPasswordAsked();
    void rootPasswordDone();
    // Which passwords are stored may have changed (the windows ask
    // hasPassword again; the hashes are never readable from QML).
    void storedPasswordsUpdated();

private:
    const QString *storedHash(int level) const;

    bool m_rootAsked = false;
    std::function<void()> m_rootGranted;
    std::function<void()> m_rootRefused;

    bool m_clearTextPasswordsHashed = false;
    bool m_passwordsRefused = false;
};
