// A card library that lacks one entry point (mcc_gpout_write): loading it must
// fail without calling anything. Every entry point counts its calls.
#include <atomic>

namespace {
// Atomic, so calls from several threads are all counted.
std::atomic<int> g_calls{0};
// Shared body of the entry points: a forbidden call returns 0 like an ordinary function and shows
// up in the counter alone.
int called()
{
    ++g_calls;
    return 0;
}
} // namespace

// C linkage keeps the plain names a lookup by string needs; default visibility exports them even
// when the build hides symbols.
#define BROKEN_API extern "C" __attribute__((visibility("default")))

// Does not count itself, so a test can read it repeatedly; 0 means no entry point was called.
BROKEN_API int brokencard_calls() { return g_calls; }

BROKEN_API int mcc_config(int, int, int, const char *) { return called(); }
BROKEN_API int mcc_open(int) { return called(); }
BROKEN_API int mcc_close(int) { return called(); }
BROKEN_API int mcc_get_response(int, const char *, char *, int) { return called(); }
BROKEN_API int mcc_send_line(int, const char *) { return called(); }
// A C symbol name carries no parameter types, so the lookup succeeds with an empty parameter list
// too.
BROKEN_API int mcc_data_download() { return called(); }
BROKEN_API int mcc_data_upload(int, char **, int *, int, int, int) { return called(); }
BROKEN_API int mcc_get_version() { return called(); }
BROKEN_API int mcc_buffer_open() { return called(); }
BROKEN_API int mcc_buffer_close() { return called(); }
BROKEN_API int mcc_buffer_getcmdcnt() { return called(); }
BROKEN_API int mcc_gpin_read() { return called(); }
BROKEN_API int mcc_gpout_read() { return called(); }
// mcc_gpout_write is missing
BROKEN_API int mcc_l32exin_read() { return called(); }
BROKEN_API int mcc_l32exout_read() { return called(); }
BROKEN_API int mcc_l32exout_write() { return called(); }
BROKEN_API int mcc_h24exin_read() { return called(); }
BROKEN_API int mcc_h24exout_read() { return called(); }
BROKEN_API int mcc_h24exout_write() { return called(); }
BROKEN_API int mcc_file_download(int, const char *, int, int) { return called(); }
BROKEN_API int mcc_file_upload(int, const char *, int, int, int) { return called(); }
BROKEN_API int mcc_do_cpwm() { return called(); }
BROKEN_API int mcc_gm_load_corfile() { return called(); }
