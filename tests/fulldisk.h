#pragma once

// A disk that is full, for the tests of writers that must keep their data:
// a file-size limit of the process, or a small file system of a child's own.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <csignal>
#include <cstdio>
#include <functional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace VxFullDisk {

// A file-size limit of this process while it lives (SIGXFSZ ignored, so a
// write beyond the limit fails with an error instead of ending the process):
// no file can grow past the limit, as on a full disk.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit lim = m_old;
        lim.rlim_cur = bytes;
        m_ok = setrlimit(RLIMIT_FSIZE, &lim) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    bool ok() const { return m_ok; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_ok = false;
};

// Mounts a tmpfs of the given size ("512k", "4m") over dir in a mount
// namespace of this process alone (call it in a child: the file system goes
// with the process). False when this process may not mount.
inline bool mountSmallFileSystem(const QByteArray &dir, const char *size)
{
    const QByteArray options = QByteArray("size=") + size;
    return unshare(CLONE_NEWNS) == 0 && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
           && mount("tmpfs", dir.constData(), "tmpfs", 0, options.constData()) == 0;
}

// Fills the rest of the file system holding path with the file path; false
// when the file cannot be made.
inline bool fillFileSystem(const QString &path)
{
    QFile filler(path);
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size()) {
    }
    return true;
}

// What keepsOldBytes found; Kept is the sound outcome.
enum StoreOutcome {
    Kept = 0,            // the first save stored the file; the save on the full disk said it failed and left the old bytes
    FirstSaveFailed = 10, // the save on an empty file system failed or left no file
    FillFailed = 11,
    FailureNotReported = 12, // the save on the full disk said it succeeded
    OldBytesLost = 13,       // the file no longer holds the old bytes
    NoRightToMount = 77,
};

inline QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes a store over a good file on a full disk: in a child process whose
// dir is a fresh 64 KB tmpfs, save() stores the file (true when it says it
// stored it), the rest of the file system is filled, change() alters what
// the store holds and save() runs again. Returns the child's StoreOutcome.
inline int keepsOldBytes(const QString &dir, const QString &path, const std::function<bool()> &save,
                         const std::function<void()> &change)
{
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        if (!mountSmallFileSystem(QFile::encodeName(dir), "64k"))
            _exit(NoRightToMount);
        if (!save())
            _exit(FirstSaveFailed);
        const QByteArray good = fileBytes(path);
        if (good.isEmpty())
            _exit(FirstSaveFailed);
        if (!fillFileSystem(dir + QStringLiteral("/filler")))
            _exit(FillFailed);
        change();
        const bool saved = save();
        const bool kept = fileBytes(path) == good;
        _exit(saved ? FailureNotReported : kept ? Kept : OldBytesLost);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace VxFullDisk
