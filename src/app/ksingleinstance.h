#pragma once

#include <QString>

// The machine-wide single-instance guard of the program: a kernel file lock on
// a file named after the guard, in the system's temporary folder (or the
// folder named by VARNEX_LOCK_DIR). The kernel drops the lock when its holder
// ends in any way, so the lock of a crashed holder is simply taken over.
class KSingleInstance
{
public:
    enum Result {
        Acquired,       // this process holds the guard
        AlreadyRunning, // another live process holds it
        Failed          // the guard could not be created
    };

    explicit KSingleInstance(const QString &name);
    ~KSingleInstance();

    KSingleInstance(const KSingleInstance &) = delete;
    KSingleInstance &operator=(const KSingleInstance &) = delete;

    Result acquire();
    // Lets go of the guard (also done by the destructor).
    void release();

    bool isHeld() const { return m_fd >= 0; }
    QString lockFilePath() const { return m_path; }
    // What went wrong when acquire() returned Failed.
    QString errorString() const { return m_error; }

    // Folder of the lock files: VARNEX_LOCK_DIR when set, else the temporary folder.
    static QString lockDirectory();

private:
    QString m_path;
    QString m_error;
    int m_fd = -1;
};
