#pragma once

// Binding of the motion-card communication library, loaded at run time by name
// ("motcard"). One process-wide handle and one table of its 24 entry points;
// the motion card wrapper (KMccBoard) and the height controller share them.
// Cards are addressed by index: 1 is the motion card, 2 the height controller.

#include <QMutex>
#include <QString>
#include <QStringList>

extern "C" {
typedef int (*MccConfigFn)(int card, int mode, int timeoutMs, const char *address);
typedef int (*MccOpenFn)(int card);
typedef int (*MccCloseFn)(int card);
typedef int (*MccGetResponseFn)(int card, const char *command, char *answer, int capacity);
typedef int (*MccSendLineFn)(int card, const char *command);
typedef int (*MccDataUploadFn)(int card, char **data, int *length, int block, int a, int b);
typedef int (*MccFileDownloadFn)(int card, const char *path, int a, int b);
typedef int (*MccFileUploadFn)(int card, const char *path, int selector, int a, int b);
// Entry points that are resolved but never called by the program.
typedef int (*MccUnusedFn)();
}

struct KMccEntryPoints
{
    MccConfigFn mcc_config = nullptr;
    MccOpenFn mcc_open = nullptr;
    MccCloseFn mcc_close = nullptr;
    MccGetResponseFn mcc_get_response = nullptr;
    MccSendLineFn mcc_send_line = nullptr;
    MccUnusedFn mcc_data_download = nullptr;
    MccDataUploadFn mcc_data_upload = nullptr;
    MccUnusedFn mcc_get_version = nullptr;
    MccUnusedFn mcc_buffer_open = nullptr;
    MccUnusedFn mcc_buffer_close = nullptr;
    MccUnusedFn mcc_buffer_getcmdcnt = nullptr;
    MccUnusedFn mcc_gpin_read = nullptr;
    MccUnusedFn mcc_gpout_read = nullptr;
    MccUnusedFn mcc_gpout_write = nullptr;
    MccUnusedFn mcc_l32exin_read = nullptr;
    MccUnusedFn mcc_l32exout_read = nullptr;
    MccUnusedFn mcc_l32exout_write = nullptr;
    MccUnusedFn mcc_h24exin_read = nullptr;
    MccUnusedFn mcc_h24exout_read = nullptr;
    MccUnusedFn mcc_h24exout_write = nullptr;
    MccFileDownloadFn mcc_file_download = nullptr;
    MccFileUploadFn mcc_file_upload = nullptr;
    MccUnusedFn mcc_do_cpwm = nullptr;
    MccUnusedFn mcc_gm_load_corfile = nullptr;
};

// The entry-point names in the order they are resolved.
const QStringList &mccEntryPointNames();

// Loads the library and resolves all 24 entry points: 0 on success, -2 when a
// handle already exists (nothing is done, also after an earlier incomplete
// resolution), -1 on failure. A library that cannot be loaded is reported in a
// warning box "LOAD DLL ERROR"; a missing entry point fails without a message
// (the library stays loaded, the names resolved so far stay set).
int loadMccLibrary();
// The same with explicit candidate files, tried in order (the default list is
// the library beside the executable, then the bare name).
int loadMccLibrary(const QStringList &candidates);
// Frees the library when loaded and clears the handle and the table, after
// every use of the table in progress has ended.
void freeMccLibrary();

// True when a library is loaded and every entry point resolved; nothing may be
// called through the table otherwise.
bool mccLibraryReady();
const KMccEntryPoints &mccEntryPoints();

// One use of the entry table, for the length of one or a few calls: while it
// lives the library cannot be freed (freeMccLibrary waits for it), so a call
// through the table never meets an unloaded library or a cleared entry. Calls
// are made only when it reports ready. A thread holds one use at a time.
class KMccLibraryUse
{
public:
    KMccLibraryUse();
    ~KMccLibraryUse();
    KMccLibraryUse(const KMccLibraryUse &) = delete;
    KMccLibraryUse &operator=(const KMccLibraryUse &) = delete;

    bool ready() const { return m_ready; }
    const KMccEntryPoints &entries() const { return mccEntryPoints(); }

private:
    bool m_ready = false;
};
// The text of the last load failure (empty when the last load did not fail).
QString mccLibraryLoadError();

// The lock of one card index: 1 the motion card, 2 the height controller (any
// other index shares one more lock). Every caller of the library takes it for
// each call on that card (exchanges, file and data transfers, the firmware
// download), so two exchanges on one card never interleave; the height
// controller reached through the motion card takes the lock of card 1. Not
// recursive: take it for the library call only, never around other work that
// could take it again.
QMutex &mccCardLock(int card);
