/*
 * Loads the card library, resolves its entry points into one table and guards that table against
 * being cleared during a call. g_loadMutex serialises loading and freeing, and g_useLock separates
 * the callers, as readers, from filling or clearing, as writer; where both are held, g_loadMutex
 * is taken first. A caller builds a KMccLibraryUse, checks ready() and then calls through the
 * table. The card locks are separate and order the calls on one card.
 */
#include "kmcclibrary.h"

#include "kmessageservice.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QLibrary>
#include <QMutex>
#include <QMutexLocker>
#include <QReadWriteLock>

#include <atomic>
#include <cerrno>

namespace {

QMutex g_loadMutex;
// Readers: the calls through the table; writer: filling and clearing it.
QReadWriteLock g_useLock;
// Non-null as soon as a file is loaded, even if a name failed to resolve; g_ready is what tells
// that the table is complete.
QLibrary *g_library = nullptr;
KMccEntryPoints g_entries;
std::atomic<bool> g_ready{false};
// Read and written under g_loadMutex.
QString g_loadError;

// Fills the table from the resolved addresses, in resolution order.
void assignEntries(KMccEntryPoints &e, const QFunctionPointer *p)
{
    // The index must match the position in mccEntryPointNames: p[3] is its fourth name,
    // mcc_get_response. A name that was not resolved arrives here as null.
    e.mcc_config = reinterpret_cast<MccConfigFn>(p[0]);
    e.mcc_open = reinterpret_cast<MccOpenFn>(p[1]);
    e.mcc_close = reinterpret_cast<MccCloseFn>(p[2]);
    e.mcc_get_response = reinterpret_cast<MccGetResponseFn>(p[3]);
    e.mcc_send_line = reinterpret_cast<MccSendLineFn>(p[4]);
    e.mcc_data_download = reinterpret_cast<MccUnusedFn>(p[5]);
    e.mcc_data_upload = reinterpret_cast<MccDataUploadFn>(p[6]);
    e.mcc_get_version = reinterpret_cast<MccUnusedFn>(p[7]);
    e.mcc_buffer_open = reinterpret_cast<MccUnusedFn>(p[8]);
    e.mcc_buffer_close = reinterpret_cast<MccUnusedFn>(p[9]);
    e.mcc_buffer_getcmdcnt = reinterpret_cast<MccUnusedFn>(p[10]);
    e.mcc_gpin_read = reinterpret_cast<MccUnusedFn>(p[11]);
    e.mcc_gpout_read = reinterpret_cast<MccUnusedFn>(p[12]);
    e.mcc_gpout_write = reinterpret_cast<MccUnusedFn>(p[13]);
    e.mcc_l32exin_read = reinterpret_cast<MccUnusedFn>(p[14]);
    e.mcc_l32exout_read = reinterpret_cast<MccUnusedFn>(p[15]);
    e.mcc_l32exout_write = reinterpret_cast<MccUnusedFn>(p[16]);
    e.mcc_h24exin_read = reinterpret_cast<MccUnusedFn>(p[17]);
    e.mcc_h24exout_read = reinterpret_cast<MccUnusedFn>(p[18]);
    e.mcc_h24exout_write = reinterpret_cast<MccUnusedFn>(p[19]);
    e.mcc_file_download = reinterpret_cast<MccFileDownloadFn>(p[20]);
    e.mcc_file_upload = reinterpret_cast<MccFileUploadFn>(p[21]);
    e.mcc_do_cpwm = reinterpret_cast<MccUnusedFn>(p[22]);
    e.mcc_gm_load_corfile = reinterpret_cast<MccUnusedFn>(p[23]);
}

QStringList defaultCandidates()
{
    QStringList list;
    // applicationDirPath needs an application object; without one only the bare name is tried.
    if (QCoreApplication::instance())
        list << QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("motcard"));
    list << QStringLiteral("motcard");
    return list;
}

} // namespace

const QStringList &mccEntryPointNames()
{
    static const QStringList names = {
        QStringLiteral("mcc_config"),          QStringLiteral("mcc_open"),
        QStringLiteral("mcc_close"),           QStringLiteral("mcc_get_response"),
        QStringLiteral("mcc_send_line"),       QStringLiteral("mcc_data_download"),
        QStringLiteral("mcc_data_upload"),     QStringLiteral("mcc_get_version"),
        QStringLiteral("mcc_buffer_open"),     QStringLiteral("mcc_buffer_close"),
        QStringLiteral("mcc_buffer_getcmdcnt"), QStringLiteral("mcc_gpin_read"),
        QStringLiteral("mcc_gpout_read"),      QStringLiteral("mcc_gpout_write"),
        QStringLiteral("mcc_l32exin_read"),    QStringLiteral("mcc_l32exout_read"),
        QStringLiteral("mcc_l32exout_write"),  QStringLiteral("mcc_h24exin_read"),
        QStringLiteral("mcc_h24exout_read"),   QStringLiteral("mcc_h24exout_write"),
        QStringLiteral("mcc_file_download"),   QStringLiteral("mcc_file_upload"),
        QStringLiteral("mcc_do_cpwm"),         QStringLiteral("mcc_gm_load_corfile"),
    };
    return names;
}

int loadMccLibrary()
{
    return loadMccLibrary(defaultCandidates());
}

int loadMccLibrary(const QStringList &candidates)
{
    QString failure;
    {
        QMutexLocker lock(&g_loadMutex);
        if (g_library)
            return -2;
        g_loadError.clear();

        auto *lib = new QLibrary;
        int lastError = 0;
        QString reasons;
        bool loaded = false;
        for (const QString &name : candidates) {
            lib->setFileName(name);
            errno = 0;
            if (lib->load()) {
                loaded = true;
                break;
            }
            // Holds the error of the last candidate tried, while reasons collects the text of each
            // one for the log.
            lastError = errno;
            reasons += (reasons.isEmpty() ? QString() : QStringLiteral("; ")) + lib->errorString();
        }
        if (!loaded) {
            delete lib;
            // The fixed text has 35 characters and an int prints as at most 11, so 46 is the
            // longest and the cut at 49 removes nothing.
            failure = QString::asprintf("Load motcard.dll failed:ErrCode=[%d]!", lastError).left(49);
            g_loadError = failure;
            qWarning().noquote() << failure << reasons;
        } else {
            g_library = lib;
            const QStringList &names = mccEntryPointNames();
            // Sized for the 24 names the loop runs over: a new name needs a larger array here and
            // a line in assignEntries.
            QFunctionPointer resolved[24] = {};
            int count = 0;
            for (; count < names.size(); ++count) {
                resolved[count] = lib->resolve(names.at(count).toLatin1().constData());
                if (!resolved[count])
                    break;
            }
            // the names resolved so far stay set
            QWriteLocker use(&g_useLock);
            // When a name is missing, g_ready stays false but the handle is kept, so another load
            // returns -2 until freeMccLibrary has run.
            assignEntries(g_entries, resolved);
            if (count < names.size())
                return -1;
            // Set last and still under the write lock, so a use that sees true also sees the full
            // table.
            g_ready = true;
            return 0;
        }
    }
    // outside the lock: the box may run an event loop
    KMessageService::warning(QStringLiteral("LOAD DLL ERROR"), failure);
    return -1;
}

void freeMccLibrary()
{
    QMutexLocker lock(&g_loadMutex);
    // Waits here until the last KMccLibraryUse has ended, and holds back new ones until the
    // library is gone.
    QWriteLocker use(&g_useLock);
    g_ready = false;
    g_entries = KMccEntryPoints();
    if (g_library) {
        g_library->unload();
        delete g_library;
        g_library = nullptr;
    }
}

bool mccLibraryReady()
{
    return g_ready;
}

const KMccEntryPoints &mccEntryPoints()
{
    // Takes no lock itself; the read lock of a KMccLibraryUse is what keeps the table unchanged
    // while it is read.
    return g_entries;
}

KMccLibraryUse::KMccLibraryUse()
{
    g_useLock.lockForRead();
    // Read after the lock is held, so the answer stays true for the life of this object.
    m_ready = g_ready;
}

KMccLibraryUse::~KMccLibraryUse()
{
    g_useLock.unlock();
}

QString mccLibraryLoadError()
{
    QMutexLocker lock(&g_loadMutex);
    return g_loadError;
}

QMutex &mccCardLock(int card)
{
    static QMutex locks[3];
    // Card 1 maps to lock 0 and card 2 to lock 1; card 7, for example, shares lock 2 with the
    // other indexes.
    return locks[card == 1 ? 0 : card == 2 ? 1 : 2];
}
