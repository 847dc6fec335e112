/*
 * Simulates an input receiver behind a small C interface, with all state in one process-wide
 * object guarded by its mutex. The phbsim_ functions change the held codes and planned failures,
 * and XGetInput turns the held codes into a report. Reads succeed only after XOpen has succeeded.
 */
#include "phbx.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct Receiver
{
    std::mutex mutex;
    bool open = false;
    std::vector<int> down; // in press order
    // Zero means no planned failure, a positive value fails that many times, and a negative one
    // fails until changed.
    int failOpen = 0;
    int failInput = 0;
    std::map<std::string, int> calls;
    unsigned char output[32] = {};
};

Receiver &receiver()
{
    static Receiver r;
    return r;
}

// With count 2, two calls return true and the third returns false; a negative count is never used
// up.
bool consume(int &count)
{
    if (count == 0)
        return false;
    if (count > 0)
        --count;
    return true;
}

bool absentByEnvironment()
{
    const char *v = std::getenv("PHBX_SIM_ABSENT");
    return v && *v && std::strcmp(v, "0") != 0;
}

} // namespace

extern "C" {

int Xinit(void)
{
    Receiver &r = receiver();
    std::lock_guard<std::mutex> lock(r.mutex);
    ++r.calls["Xinit"];
    return 0;
}

int XOpen(void *)
{
    Receiver &r = receiver();
    std::lock_guard<std::mutex> lock(r.mutex);
    ++r.calls["XOpen"];
    // The planned failure is tested first, so it is spent even when the environment also reports
    // the receiver absent.
    if (consume(r.failOpen) || absentByEnvironment())
        return -1;
    r.open = true;
    return 0;
}

int XClose(void)
{
    Receiver &r = receiver();
    std::lock_guard<std::mutex> lock(r.mutex);
    ++r.calls["XClose"];
    r.open = false;
    return 0;
}

int XSendOutput(unsigned char *data, unsigned char *length)
{
    Receiver &r = receiver();
    std::lock_guard<std::mutex> lock(r.mutex);
    ++r.calls["XSendOutput"];
    if (!data || !length)
        return -1;
    // At most 32 bytes are kept; a shorter send leaves the older bytes behind it in place.
    std::memcpy(r.output, data, std::min<size_t>(*length, sizeof r.output));
    return 0;
}

int XGetInput(unsigned char *data, unsigned char *length)
{
    Receiver &r = receiver();
    std::lock_guard<std::mutex> lock(r.mutex);
    ++r.calls["XGetInput"];
    if (!data || !length || *length == 0)
        return -1;
    const size_t n = std::min<size_t>(*length, 32);
    // Cleared before the open check, so a failed read also leaves zeros in the buffer.
    std::memset(data, 0, n);
    // A closed receiver fails without spending failInput. With a count of 2, the second failure is
    // used only after a reopen.
    if (!r.open || consume(r.failInput)) {
        // a receiver that stopped answering has to be opened again
        r.open = false;
        return -1;
    }
    // Only the two oldest held codes fit: with 5, 6 and 7 down the report holds 5 and 6. Code -1
    // is sent as byte 0xFF.
    for (size_t i = 0; i < r.down.size() && i < 2 && i < n; ++i)
        data[i] = static_cast<unsigned char>(static_cast<signed char>(r.down[i]));
    *length = static_cast<unsigned char>(n);
    return 0;
}

void phbsim_reset(void)
{
    Receiver &r = receiver();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.open = false;
    r.down.clear();
    r.failOpen = 0;
    r.failInput = 0;
    r.calls.clear();
    std::memset(r.output, 0, sizeof r.output);
}

void phbsim_press(int code)
{
    // Codes must fit one signed byte, and zero is refused because it marks an empty slot in the
    // report.
    if (code < -128 || code > 127 || code == 0)
        return;
    Receiver &r = receiver();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (std::find(r.down.begin(), r.down.end(), code) == r.down.end())
        r.down.push_back(code);
}

void phbsim_release(int code)
{
    Receiver &r = receiver();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.down.erase(std::remove(r.down.begin(), r.down.end(), code), r.down.end());
}

void phbsim_fail_open(int count)
{
    Receiver &r = receiver();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.failOpen = count;
}

void phbsim_fail_input(int count)
{
    Receiver &r = receiver();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.failInput = count;
}

// Counts include failed calls, since each entry point counts before its checks. Looking up an
// unknown name adds no entry.
int phbsim_calls(const char *entry)
{
    Receiver &r = receiver();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (!entry)
        return 0;
    const auto it = r.calls.find(entry);
    return it == r.calls.end() ? 0 : it->second;
}

int phbsim_is_open(void)
{
    Receiver &r = receiver();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.open ? 1 : 0;
}

} // extern "C"
