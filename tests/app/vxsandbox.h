#pragma once
// A folder of its own for one or more child runs of the real program: the
// program and the simulated card are linked (or copied) into <dir>/bin, so the
// data folder the program makes beside itself is private to the test; the
// settings database lies in the start directory <dir>/start. Child runs are
// headless, answer every message box from a script, and switch the simulated
// card to scripted answers and to recording its command log in files.

#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

struct ChildResult
{
    bool finished = false;
    QProcess::ExitStatus status = QProcess::NormalExit;
    int exitCode = 0;
    QString out;
    QString err;
};

class VarnexSandbox
{
public:
    VarnexSandbox();

    bool isValid() const { return m_valid; }
    QString error() const { return m_error; }

    QString root() const { return m_dir.path(); }
    QString binDir() const { return m_dir.filePath(QStringLiteral("bin")); }
    QString dataDir() const { return m_dir.filePath(QStringLiteral("bin/data")); }
    QString startDir() const { return m_dir.filePath(QStringLiteral("start")); }
    QString lockDir() const { return m_lockDir; }
    void setLockDir(const QString &dir) { m_lockDir = dir; }

    // Varnex.db in the start directory with a platform setup document whose
    // member userSetting is the given object (so no first-start questions).
    bool writeSettings(const QJsonObject &userSetting);
    // The same with a whole platform setup document.
    bool writeSetup(const QJsonObject &document);
    // The platform setup document stored in Varnex.db (empty when none).
    QJsonObject readSetup() const;
    // recentFiles.dat in the data folder.
    bool writeRecentFiles(const QStringList &files);
    // A scripted answer of the simulated card for the next runs.
    void scriptCard(const QString &command, const QString &answer);

    // Environment of a child run; quitMs < 0 leaves the event loop running.
    QProcessEnvironment environment(int quitMs) const;
    // Starts the program with arguments; the caller waits for it.
    void start(QProcess &process, const QStringList &arguments, const QProcessEnvironment &env) const;
    // Runs the program to its end (or kills it after timeoutMs).
    ChildResult run(const QStringList &arguments = {}, int quitMs = 200, const QProcessEnvironment &extra = {},
                    int timeoutMs = 60000) const;
    static ChildResult finish(QProcess &process, int timeoutMs);

    // What the last run left behind.
    QStringList trace() const;
    QStringList cardLog() const;
    QStringList unknownCommands() const;
    QStringList messages() const; // "kind<TAB>title<TAB>text<TAB>answer" per box
    // Every message of the run log database in the data folder, oldest first.
    QStringList logMessages() const;
    // Waits until the trace of a running child holds step.
    bool waitForStep(const QString &step, int timeoutMs) const;

    // Trace steps without the detail after a tab.
    static QStringList stepNames(const QStringList &trace);
    // A card log without the polling loop's queries (motor status "#<n>MI",
    // IO words, laser outputs, rotary count).
    static QStringList withoutPolls(const QStringList &cardLog);
    // Where the shutdown begins in such commands (closing the buffer, then
    // the PWM output), or -1.
    static int shutdownBegins(const QStringList &commands);
    // Settings of a run that asks nothing at start and opens no file.
    static QJsonObject quietSettings();
    // How a child run ended, for a failure message.
    static QString describe(const ChildResult &r);

    // The non-empty lines of a text file (none when it cannot be read).
    static QStringList readLines(const QString &file);

private:

    QTemporaryDir m_dir;
    QString m_lockDir;
    QString m_scriptFile;
    bool m_valid = false;
    QString m_error;
};
