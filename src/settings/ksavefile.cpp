#include "ksavefile.h"

#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <unistd.h>
#endif

namespace VxSaveFile {

bool write(const QString &path, const QByteArray &data, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // A write below the file buffer only lands in memory; the bytes reach the
    // disk on flush. QSaveFile's commit does not look at a failed flush, so a
    // full disk would rename a short temporary file over the good one. Flush
    // here and give the temporary file up when anything went wrong.
    const bool written = file.write(data) == data.size() && file.flush() && file.error() == QFileDevice::NoError;
    if (!written) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
#ifdef Q_OS_UNIX
    // The commit syncs too, but ignores a failed sync.
    if (::fsync(file.handle()) != 0) {
        if (error)
            *error = QStringLiteral("fsync: ") + QString::fromLocal8Bit(strerror(errno));
        file.cancelWriting();
        return false;
    }
#endif
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace VxSaveFile
