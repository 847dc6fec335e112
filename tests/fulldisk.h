#pragma once

// A disk that is full, for the tests of writers that must keep their data:
// a file-size limit of the process, or a small file system of a child's own.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <csignal>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>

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

} // namespace VxFullDisk
