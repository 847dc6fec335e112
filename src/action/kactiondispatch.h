#pragma once
// The editing command dispatcher. So far it carries what start-up and shutdown
// need: the version text, the platform setup document (load from and save to the
// settings database), the interface language and the recent-file bookkeeping of
// the open command.

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QTranslator;

class KActionDispatch : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString appVer READ appVer WRITE setAppVer NOTIFY appVerChanged)

public:
    // How the last loadSetup ended.
    enum class SetupLoad {
        None,           // not loaded yet
        Loaded,         // the stored document was read and handed to its owners
        Created,        // no stored document: created (from the older settings file or empty)
        Recreated,      // the stored document was damaged; kept as a backup, recreated by the operator's choice
        Quit,           // the operator declined, or a file could not be used: the process is to end with -1
        DatabaseFailed, // the settings database could not be opened or read
    };
    Q_ENUM(SetupLoad)

    static KActionDispatch *instance();
    static KActionDispatch *slaveInstance();

    // Members of the platform setup document, in the order they are handed to
    // their owners.
    static const QStringList &setupMembers();

    QString appVer() const { return m_appVer; }
    void setAppVer(const QString &value);

    // Start-up step (main dispatcher): loads the platform setup, saves it back
    // when that is safe, applies the interface language.
    void init();
    // Shutdown step: saves the platform setup.
    void deInit();

    SetupLoad lastSetupLoad() const { return m_lastLoad; }
    // Whether saveSetup may write: only after a load that left a document the
    // operator may overwrite.
    bool canSaveSetup() const { return m_saveAllowed; }
    // The document saveSetup would write now.
    QJsonObject composeSetupDocument() const;

    // How the process ends when loadSetup decides so (the default ends it with
    // std::exit). Tests install their own.
    using ExitHandler = std::function<void(int code)>;
    static void setExitHandler(ExitHandler handler);

public slots:
    // Reads the platform setup from the settings database and hands every member
    // to its owner; filename names the older settings file used to seed an empty
    // database. True when the result may be saved back.
    bool loadSetup(const QString &filename);
    bool loadSetup();
    // Writes the platform setup document into the settings database; true when
    // it was stored. Members without an owner are written back as they were read.
    bool saveSetup(const QString &filename);
    bool saveSetup();

    // Installs the translations of the stored languageType; always emits
    // notifySwitchLanguage.
    void changeLanguage();

    // Opens a job or drawing file. For now: keeps recentFile (an existing file
    // moves to the front, the list keeps 10; a missing one is removed).
    // Returns whether the file exists.
    bool openFile(const QString &filename, bool autoFitCenter, bool importParam);

signals:
    void appVerChanged();
    void notifySwitchLanguage();

private:
    KActionDispatch();
    ~KActionDispatch() override;

    SetupLoad loadStoredSetup(const QString &filename);
    bool readLegacySetup(const QString &filename, QJsonObject *doc);
    void handToOwners(const QJsonObject &doc);
    bool handToOwner(const QString &member, const QJsonValue &value);
    QJsonValue ownerValue(const QString &member) const;
    QString keepDamagedDocument(const QString &text) const;
    bool storeDocument(const QString &text);
    void requestExit(int code);

    QString m_appVer;
    QJsonObject m_storedSetup; // last document read or written
    bool m_saveAllowed = false;
    SetupLoad m_lastLoad = SetupLoad::None;
    QTranslator *m_appTranslator = nullptr;
    QTranslator *m_coreTranslator = nullptr;
};
