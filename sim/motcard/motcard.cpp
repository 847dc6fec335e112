// Exported entry points of the simulated card. Every call takes the one card
// mutex for its whole duration; the model itself is single-threaded.
#include "motcard.h"

#include "controller.h"

#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace {

// Passes C calls on to the one object behind motcard::controller() and turns its results into
// return codes and character buffers. The mcc_ functions count themselves by name, which
// mccsim_calls() reads back, while the mccsim_ and hcsim_ functions leave the counts alone unless
// they clear them. mcc_get_response() and mcc_send_line() share exchange(), and texts leave
// through copyOut(). The mutex is not recursive, so code that holds it must not call another
// function here that locks it.
std::mutex &cardMutex()
{
    // A function-local static is built on first use, and C++ makes that safe when several threads
    // arrive at once.
    static std::mutex m;
    return m;
}

// Copies text NUL-terminated into buf within capacity; returns the full length.
int copyOut(const std::string &text, char *buf, int capacity)
{
    // With no buffer nothing is written but the length is still returned, so a caller can ask for
    // the size first and fetch the text with a second call.
    if (buf && capacity > 0) {
        // One byte is kept for the terminator: a text of 10 characters with capacity 4 gives 3
        // characters and the NUL, and the return value 10 tells the caller that it was cut.
        size_t n = std::min(text.size(), size_t(capacity - 1));
        std::memcpy(buf, text.data(), n);
        buf[n] = '\0';
    }
    return int(text.size());
}

// Unused entry points: the program resolves them but never calls them.
int unused(const char *name)
{
    std::lock_guard<std::mutex> lock(cardMutex());
    motcard::controller().countCall(name);
    return -1;
}

// Common path of mcc_get_response() and mcc_send_line(). The call is counted under the entry's own
// name before anything can fail, so calls with a null command or a failing link are counted too.
int exchange(const char *entry, int card, const char *command, char *answer, int capacity)
{
    std::unique_lock<std::mutex> lock(cardMutex());
    motcard::Controller &c = motcard::controller();
    c.countCall(entry);
    // Cleared before the first return, so a caller that ignores the result code finds an empty
    // answer and not stale text.
    if (answer && capacity > 0)
        answer[0] = '\0';
    if (!command)
        return -1;
    // The sleep happens with the mutex held, so calls from other threads wait out the latency as
    // well, and the command runs after the delay, not before it.
    if (int ms = c.latencyMs())
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    std::string text;
    int rc = c.exchange(card, command, &text);
    // A failed exchange leaves the answer empty as set above. The length from copyOut() is dropped
    // here, so this path does not report that an answer was cut to capacity.
    if (rc == 0 && answer)
        copyOut(text, answer, capacity);
    return rc;
}

} // namespace

extern "C" {

// The unnamed second parameter, the mode, has no effect, and the result is 0 whatever card is
// given.
int mcc_config(int card, int, int timeoutMs, const char *address)
{
    std::lock_guard<std::mutex> lock(cardMutex());
    motcard::controller().countCall("mcc_config");
    motcard::controller().config(card, timeoutMs, address);
    return 0;
}

int mcc_open(int card)
{
    std::lock_guard<std::mutex> lock(cardMutex());
    motcard::controller().countCall("mcc_open");
    return motcard::controller().open(card);
}

int mcc_close(int card)
{
    std::lock_guard<std::mutex> lock(cardMutex());
    motcard::controller().countCall("mcc_close");
    motcard::controller().close(card);
    return 0;
}

int mcc_get_response(int card, const char *command, char *answer, int capacity)
{
    return exchange("mcc_get_response", card, command, answer, capacity);
}

int mcc_send_line(int card, const char *command)
{
    // The command runs in full, but with no buffer its answer is thrown away; only the result code
    // comes back.
    return exchange("mcc_send_line", card, command, nullptr, 0);
}

int mcc_data_download(int, const char *, int, int, int, int) { return unused("mcc_data_download"); }

int mcc_data_upload(int card, char **data, int *length, int block, int, int)
{
    std::lock_guard<std::mutex> lock(cardMutex());
    motcard::controller().countCall("mcc_data_upload");
    // Set by dataUpload() to a string that the controller owns; nothing is copied on the way out.
    const std::string *text = nullptr;
    // The null tests come first, so a call without somewhere to put the result does not reach the
    // controller. On failure *data and *length are left untouched.
    if (!data || !length || motcard::controller().dataUpload(card, block, &text) != 0)
        return -1;
    // valid until the next upload
    *data = const_cast<char *>(text->data());
    *length = int(text->size());
    return 0;
}

int mcc_get_version(int, char *, int) { return unused("mcc_get_version"); }
int mcc_buffer_open(int, int) { return unused("mcc_buffer_open"); }
int mcc_buffer_close(int, int) { return unused("mcc_buffer_close"); }
int mcc_buffer_getcmdcnt(int, int, int *) { return unused("mcc_buffer_getcmdcnt"); }
int mcc_gpin_read(int, int *) { return unused("mcc_gpin_read"); }
int mcc_gpout_read(int, int *) { return unused("mcc_gpout_read"); }
int mcc_gpout_write(int, int) { return unused("mcc_gpout_write"); }
int mcc_l32exin_read(int, int, int *) { return unused("mcc_l32exin_read"); }
int mcc_l32exout_read(int, int, int *) { return unused("mcc_l32exout_read"); }
int mcc_l32exout_write(int, int, int) { return unused("mcc_l32exout_write"); }
int mcc_h24exin_read(int, int, int *) { return unused("mcc_h24exin_read"); }
int mcc_h24exout_read(int, int, int *) { return unused("mcc_h24exout_read"); }
int mcc_h24exout_write(int, int, int) { return unused("mcc_h24exout_write"); }

int mcc_file_download(int card, const char *path, int, int)
{
    std::lock_guard<std::mutex> lock(cardMutex());
    motcard::controller().countCall("mcc_file_download");
    return motcard::controller().fileDownload(card, path);
}

int mcc_file_upload(int card, const char *path, int selector, int, int)
{
    std::lock_guard<std::mutex> lock(cardMutex());
    motcard::controller().countCall("mcc_file_upload");
    return motcard::controller().fileUpload(card, path, selector);
}

int mcc_do_cpwm(int, int, int, int) { return unused("mcc_do_cpwm"); }
int mcc_gm_load_corfile(int, const char *) { return unused("mcc_gm_load_corfile"); }

// ---------------------------------------------------------------- test controls

int mccsim_reset(const char *machine)
{
    std::lock_guard<std::mutex> lock(cardMutex());
    return motcard::controller().reset(machine);
}

void mccsim_set_reachable(int card, int reachable)
{
    std::lock_guard<std::mutex> lock(cardMutex());
    motcard::controller().setReachable(card, reachable != 0);
}

void mccsim_set_clock(double scale)
{
    std::lock_guard<std::mutex> lock(cardMutex());
    motcard::controller().setClock(scale);
}

void mccsim_advance(double ms)
{
    std::lock_guard<std::mutex> lock(cardMutex());
    motcard::controller().advance(ms);
}

double mccsim_time_ms(void)
{
    std::lock_guard<std::mutex> lock(cardMutex());
    return motcard::controller().timeMs();
}

void mccsim_script_answer(const char *command, const char *answer)
{
    // Only the command is checked: a null answer is meaningful, since it removes the script, and
    // so it is passed on.
    if (!command)
        return;
    std::lock_guard<std::mutex> lock(cardMutex());
    motcard::controller().scriptAnswer(command, answer);
}

void mccsim_clear_scripts(void)
{
    std::lock_guard<std::mutex> lock(cardMutex());
    motcard::controller().clearScripts();
}

void mccsim_fail_exchanges(int count)
{
    std::lock_guard<std::mutex> lock(cardMutex());
    motcard::controller().failExchanges(count);
}

void mccsim_fail_command(const char *command, int count)
{
    if (!command)
        return;
    std::lock_guard<std::mutex> lock(cardMutex());
    motcard::controller().failCommand(command, count);
}

int mccsim_set_fault(const char *name, int value)
{
    if (!name)
        return -1;
    std::lock_guard<std::mutex> lock(cardMutex());
    return motcard::controller().setFault(name, value);
}

int mccsim_motor_fault(int motor, const char *name, double value)
{
    if (!name)
        return -1;
    std::lock_guard<std::mutex> lock(cardMutex());
    return motcard::controller().motorFault(motor, name, value);
}

void mccsim_light(double *frequency, double *duty, int *open)
{
    std::lock_guard<std::mutex> lock(cardMutex());
    // The state is copied once under the lock, so the three values belong to the same moment.
    const motcard::Controller::Light light = motcard::controller().light();
    if (frequency)
        *frequency = light.frequency;
    if (duty)
        *duty = light.duty;
    if (open)
        *open = light.open ? 1 : 0;
}

int mccsim_arm_motor_fault(int buffer, int line, int motor, const char *name, double value)
{
    if (!name)
        return -1;
    std::lock_guard<std::mutex> lock(cardMutex());
    return motcard::controller().armMotorFault(buffer, line, motor, name, value);
}

int mccsim_trace(int buffer, const char *kind, char *text, int capacity)
{
    // The accepted kinds are listed here, apart from the controller's own trace code; a new kind
    // must be added to this table too, or it is refused before the controller sees it.
    static const char *const kinds[] = {"laser1", "laser2", "motion", "lines", "dwells",
                                        "settings", "truncated", "analog", "pulse"};
    bool known = false;
    // The test of kind stands before strcmp(), which must not get a null pointer; a null kind
    // therefore ends up as unknown.
    for (const char *k : kinds)
        known = known || (kind && std::strcmp(kind, k) == 0);
    // The buffer is emptied as well, so a caller that overlooks the -1 reads an empty text. The
    // card is not touched on this path, so no lock is needed.
    if (!known) {
        copyOut(std::string(), text, capacity);
        return -1;
    }
    std::lock_guard<std::mutex> lock(cardMutex());
    return copyOut(motcard::controller().trace(buffer, kind), text, capacity);
}

void mccsim_clear_traces(void)
{
    std::lock_guard<std::mutex> lock(cardMutex());
    motcard::controller().clearTraces();
}

int mccsim_set_input(const char *word, int value)
{
    if (!word)
        return -1;
    std::lock_guard<std::mutex> lock(cardMutex());
    return motcard::controller().setInput(word, value);
}

int mccsim_query(const char *command, char *answer, int capacity)
{
    // The return value is a text length, so a null command gives an empty answer and 0 instead of
    // an error code.
    if (!command)
        return copyOut(std::string(), answer, capacity);
    std::lock_guard<std::mutex> lock(cardMutex());
    return copyOut(motcard::controller().query(command), answer, capacity);
}

int mccsim_command_log(char *text, int capacity)
{
    std::lock_guard<std::mutex> lock(cardMutex());
    return copyOut(motcard::controller().commandLog(), text, capacity);
}

int mccsim_unknown_commands(char *text, int capacity)
{
    std::lock_guard<std::mutex> lock(cardMutex());
    return copyOut(motcard::controller().unknownCommands(), text, capacity);
}

int mccsim_calls(const char *entry)
{
    if (!entry)
        return -1;
    std::lock_guard<std::mutex> lock(cardMutex());
    return motcard::controller().calls(entry);
}

void mccsim_clear_log(void)
{
    std::lock_guard<std::mutex> lock(cardMutex());
    motcard::controller().clearLog();
}

// ---------------------------------------------------------------- height controller

int hcsim_set_delay(const char *name, double ms)
{
    if (!name)
        return -1;
    std::lock_guard<std::mutex> lock(cardMutex());
    // What a controller command starts runs on the card clock, so catchUpNow() comes before the
    // height controller is changed or read, under the same lock. A new function that sets or reads
    // its state should keep that order.
    motcard::controller().catchUpNow();
    return motcard::controller().height().setDelay(name, ms) ? 0 : -1;
}

int hcsim_set_fault(const char *name, int value)
{
    if (!name)
        return -1;
    std::lock_guard<std::mutex> lock(cardMutex());
    motcard::Controller &c = motcard::controller();
    c.catchUpNow();
    const std::string n(name);
    // The two limit faults go to the Controller, not to height(), because behind card 1 a touch
    // also has to count in card 1's own variables. The comparison passed as first argument gives
    // the side: true for positive, false for negative.
    if (n == "limit_positive" || n == "limit_negative")
        return c.heightLimitTouch(n == "limit_positive", value) ? 0 : -1;
    return c.height().setFault(n, value) ? 0 : -1;
}

int hcsim_set_value(const char *name, double value)
{
    if (!name)
        return -1;
    std::lock_guard<std::mutex> lock(cardMutex());
    motcard::controller().catchUpNow();
    return motcard::controller().height().setValue(name, value) ? 0 : -1;
}

double hcsim_value(const char *name)
{
    std::lock_guard<std::mutex> lock(cardMutex());
    motcard::controller().catchUpNow();
    // A null name is looked up as an empty one, since a double result has no error code to return
    // and the lookup should not get a null pointer.
    return motcard::controller().height().value(name ? name : "");
}

int hcsim_events(char *text, int capacity)
{
    std::lock_guard<std::mutex> lock(cardMutex());
    motcard::controller().catchUpNow();
    return copyOut(motcard::controller().height().events(), text, capacity);
}

void hcsim_clear_events(void)
{
    std::lock_guard<std::mutex> lock(cardMutex());
    motcard::controller().height().clearEvents();
}

int hcsim_screen(char *bits, int capacity)
{
    std::lock_guard<std::mutex> lock(cardMutex());
    motcard::controller().catchUpNow();
    // The full screen is 12288 characters, so a buffer needs a capacity of 12289 to hold it with
    // its terminator; a smaller one loses the last pixels.
    return copyOut(motcard::controller().height().screenBits(), bits, capacity);
}

} // extern "C"
