// A card library placed in front of the simulated card for the poll
// benchmark: every exchange takes a set time before it is handed on, and the
// exchanges are counted (all of them, and those of one command text). The
// simulated card is loaded from the same folder as this library.
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

// C linkage keeps the exported names unmangled, so that a lookup by plain name finds them, and
// default visibility exports them even in a build that hides symbols.
#define LATENCY_API extern "C" __attribute__((visibility("default")))

namespace {

std::atomic<int> g_latencyUs{0};
std::atomic<long> g_exchanges{0};
std::atomic<long> g_marked{0};
// Guards g_mark, a string that one thread may replace while another compares it. The counters are
// atomic, so the getters read them without the lock.
std::mutex g_markMutex;
std::string g_mark;

void *target()
{
    // Runs once, even when several threads arrive together. A failed load is kept too: the null
    // handle stays and later calls do not try again.
    static void *handle = [] {
        Dl_info info{};
        std::string dir = ".";
        // The address of this very function tells dladdr which library file it was loaded from.
        if (dladdr(reinterpret_cast<void *>(&target), &info) && info.dli_fname) {
            dir = info.dli_fname;
            dir = dir.substr(0, dir.find_last_of('/'));
        }
        // RTLD_NOW binds the symbols at load time, so an unresolved one shows here and not in the
        // middle of an exchange.
        return dlopen((dir + "/libmotcard.so").c_str(), RTLD_NOW);
    }();
    return handle;
}

// Searching through the handle finds the simulated card's function and not the wrapper of the same
// name here. The cast is unchecked: F must match the real signature.
template <typename F>
F entry(const char *name)
{
    void *h = target();
    return h ? reinterpret_cast<F>(dlsym(h, name)) : nullptr;
}

// The wait of one exchange: sleep most of it, spin the rest.
void wait()
{
    const int us = g_latencyUs;
    if (us <= 0)
        return;
    // The deadline is set before the sleep, so a late wake-up shortens the spin. For 1000 us it
    // sleeps about 850 and spins the rest; up to 200 us it only spins.
    const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(us);
    if (us > 200)
        std::this_thread::sleep_for(std::chrono::microseconds(us - 150));
    while (std::chrono::steady_clock::now() < end) {
    }
}

// A null command counts in the total only, and an empty mark matches nothing.
void count(const char *command)
{
    ++g_exchanges;
    std::lock_guard<std::mutex> lock(g_markMutex);
    if (command && !g_mark.empty() && g_mark == command)
        ++g_marked;
}

} // namespace

LATENCY_API void latencycard_set_us(int us) { g_latencyUs = us; }
// Starts a new measurement: both counts return to zero, and null clears the mark.
LATENCY_API void latencycard_mark(const char *command)
{
    std::lock_guard<std::mutex> lock(g_markMutex);
    g_mark = command ? command : "";
    g_marked = 0;
    g_exchanges = 0;
}
LATENCY_API long latencycard_exchanges() { return g_exchanges; }
LATENCY_API long latencycard_marked() { return g_marked; }

LATENCY_API int mcc_config(int card, int mode, int timeoutMs, const char *address)
{
    auto f = entry<int (*)(int, int, int, const char *)>("mcc_config");
    return f ? f(card, mode, timeoutMs, address) : -1;
}
LATENCY_API int mcc_open(int card)
{
    auto f = entry<int (*)(int)>("mcc_open");
    return f ? f(card) : -1;
}
LATENCY_API int mcc_close(int card)
{
    auto f = entry<int (*)(int)>("mcc_close");
    return f ? f(card) : -1;
}
// The lookup comes before the wait. Without a target the call still waits and counts, then returns
// -1.
LATENCY_API int mcc_get_response(int card, const char *command, char *answer, int capacity)
{
    auto f = entry<int (*)(int, const char *, char *, int)>("mcc_get_response");
    wait();
    count(command);
    return f ? f(card, command, answer, capacity) : -1;
}
LATENCY_API int mcc_send_line(int card, const char *command)
{
    auto f = entry<int (*)(int, const char *)>("mcc_send_line");
    wait();
    count(command);
    return f ? f(card, command) : -1;
}
// Block and file transfers are handed on without wait or count.
LATENCY_API int mcc_data_upload(int card, char **data, int *length, int block, int a, int b)
{
    auto f = entry<int (*)(int, char **, int *, int, int, int)>("mcc_data_upload");
    return f ? f(card, data, length, block, a, b) : -1;
}
LATENCY_API int mcc_file_download(int card, const char *path, int a, int b)
{
    auto f = entry<int (*)(int, const char *, int, int)>("mcc_file_download");
    return f ? f(card, path, a, b) : -1;
}
LATENCY_API int mcc_file_upload(int card, const char *path, int selector, int a, int b)
{
    auto f = entry<int (*)(int, const char *, int, int, int)>("mcc_file_upload");
    return f ? f(card, path, selector, a, b) : -1;
}

// resolved by the program, never called
#define LATENCY_UNUSED(name) \
    LATENCY_API int name() { return -1; }
LATENCY_UNUSED(mcc_data_download)
LATENCY_UNUSED(mcc_get_version)
LATENCY_UNUSED(mcc_buffer_open)
LATENCY_UNUSED(mcc_buffer_close)
LATENCY_UNUSED(mcc_buffer_getcmdcnt)
LATENCY_UNUSED(mcc_gpin_read)
LATENCY_UNUSED(mcc_gpout_read)
LATENCY_UNUSED(mcc_gpout_write)
LATENCY_UNUSED(mcc_l32exin_read)
LATENCY_UNUSED(mcc_l32exout_read)
LATENCY_UNUSED(mcc_l32exout_write)
LATENCY_UNUSED(mcc_h24exin_read)
LATENCY_UNUSED(mcc_h24exout_read)
LATENCY_UNUSED(mcc_h24exout_write)
LATENCY_UNUSED(mcc_do_cpwm)
LATENCY_UNUSED(mcc_gm_load_corfile)
