// Replacing a file in one step: a write that cannot reach the disk (file-size
// limit, full file system) fails, keeps the old file whole and leaves no
// temporary file behind, whether the new data is a few bytes or megabytes.

#include "settings/ksavefile.h"

#include "fulldisk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QByteArray pattern(int size, char seed)
{
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        b[i] = char(seed + i % 23);
    return b;
}

// The folder holds exactly the one target file (no temporary left over).
bool onlyTarget(const QString &dir, const QString &name)
{
    const QStringList entries = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
    return entries == QStringList{name};
}

} // namespace

class TestSaveFile : public QObject
{
    Q_OBJECT

private slots:
    void fileSizeLimit_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("newSize");
        QTest::addColumn<bool>("fits");
        // Below the 16 KB write buffer, the failure only shows at flush time.
        QTest::newRow("tiny write over a tiny limit") << 8 << 40 << false;
        QTest::newRow("small write over the limit") << 1000 << 4000 << false;
        QTest::newRow("large write over the limit") << 64 * 1024 << 3 * 1024 * 1024 << false;
        QTest::newRow("small write within the limit") << 64 * 1024 << 4000 << true;
        QTest::newRow("empty write") << 8 << 0 << true;
    }
    void fileSizeLimit()
    {
        QFETCH(int, limit);
        QFETCH(int, newSize);
        QFETCH(bool, fits);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("recentFiles.dat");
        const QByteArray good = pattern(200, 'a');
        QString error;
        QVERIFY2(VxSaveFile::write(path, good, &error), qPrintable(error));
        QCOMPARE(readAll(path), good);

        const QByteArray fresh = pattern(newSize, 'A');
        bool ok = false;
        {
            VxFullDisk::FileSizeLimit guard{rlim_t(limit)};
            QVERIFY(guard.ok());
            error.clear();
            ok = VxSaveFile::write(path, fresh, &error);
        }
        QCOMPARE(ok, fits);
        QCOMPARE(readAll(path), fits ? fresh : good);
        if (!fits)
            QVERIFY(!error.isEmpty());
        QVERIFY(onlyTarget(dir.path(), "recentFiles.dat"));
    }

    // A real full file system: a small tmpfs mounted in a private mount
    // namespace of a child process. Needs the right to mount; skipped without.
    void fullFileSystem_data()
    {
        QTest::addColumn<int>("newSize");
        QTest::newRow("small") << 300;
        QTest::newRow("large") << 2 * 1024 * 1024;
    }
    void fullFileSystem()
    {
        QFETCH(int, newSize);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray mountPoint = QFile::encodeName(dir.path());
        std::fflush(nullptr);
        const pid_t pid = fork();
        QVERIFY(pid >= 0);
        if (pid == 0) {
            // Child: 77 means "cannot mount here", 0 success, anything else a failed check.
            if (!VxFullDisk::mountSmallFileSystem(mountPoint, "4m"))
                _exit(77);
            const QString path = dir.filePath("job.vxc");
            const QByteArray good = pattern(1000, 'g');
            if (!VxSaveFile::write(path, good))
                _exit(10);
            // Fill the rest of the file system.
            if (!VxFullDisk::fillFileSystem(dir.filePath("filler")))
                _exit(11);
            QString error;
            const bool ok = VxSaveFile::write(path, pattern(newSize, 'N'), &error);
            if (ok)
                _exit(12);
            if (error.isEmpty())
                _exit(13);
            if (readAll(path) != good)
                _exit(14);
            QFile::remove(dir.filePath("filler"));
            if (!onlyTarget(dir.path(), "job.vxc"))
                _exit(15);
            // Once there is room again the same write succeeds.
            if (!VxSaveFile::write(path, pattern(newSize, 'N')) || readAll(path) != pattern(newSize, 'N'))
                _exit(16);
            _exit(0);
        }
        int status = 0;
        QCOMPARE(waitpid(pid, &status, 0), pid);
        QVERIFY(WIFEXITED(status));
        if (WEXITSTATUS(status) == 77)
            QSKIP("no right to mount a file system here");
        QCOMPARE(WEXITSTATUS(status), 0);
    }

    void refusedTarget()
    {
        QString error;
        QVERIFY(!VxSaveFile::write(QString(), "x", &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!VxSaveFile::write("/nonexistent-folder-for-test/a.dat", "x", &error));
        QTemporaryDir dir;
        QVERIFY(!VxSaveFile::write(dir.path(), "x", &error)); // a folder
        QVERIFY(QFileInfo(dir.path()).isDir());
    }
};

QTEST_GUILESS_MAIN(TestSaveFile)
#include "test_savefile.moc"
