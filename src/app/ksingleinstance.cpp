/*
 * Lets one process at a time hold the guard by means of flock. The constructor only builds the
 * path; acquire opens and locks the file and keeps the descriptor in m_fd, where -1 means not
 * held, until release closes it. The file stays on disk, since only the lock counts.
 */
#include "ksingleinstance.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

KSingleInstance::KSingleInstance(const QString &name)
    : m_path(QDir(lockDirectory()).filePath(name + QStringLiteral(".lock")))
{
}

KSingleInstance::~KSingleInstance()
{
    release();
}

QString KSingleInstance::lockDirectory()
{
    const QByteArray overridden = qgetenv("VARNEX_LOCK_DIR");
    if (!overridden.isEmpty())
        return QFile::decodeName(overridden);
    return QDir::tempPath();
}

KSingleInstance::Result KSingleInstance::acquire()
{
    // Opening the file again would give a second descriptor, whose flock conflicts with the first
    // even within one process.
    if (m_fd >= 0)
        return Acquired;
    const QByteArray path = QFile::encodeName(m_path);
    // Open an existing guard file first: in a sticky shared folder another
    // user's file may refuse O_CREAT but still be readable. A read-only
    // descriptor is enough for the lock.
    int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    // Only a missing file is created. If another process creates it between the two calls, O_CREAT
    // without O_EXCL simply opens it.
    if (fd < 0 && errno == ENOENT)
        fd = ::open(path.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        m_error = QStringLiteral("%1: %2").arg(m_path, QString::fromLocal8Bit(std::strerror(errno)));
        return Failed;
    }
    int rc;
    do {
        // LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK instead of waiting.
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // Kept because close may change errno.
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK)
            return AlreadyRunning;
        m_error = QStringLiteral("%1: %2").arg(m_path, QString::fromLocal8Bit(std::strerror(err)));
        return Failed;
    }
    m_fd = fd;
    return Acquired;
}

void KSingleInstance::release()
{
    // Makes a repeated release, or the destructor after one, do nothing.
    if (m_fd < 0)
        return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}
