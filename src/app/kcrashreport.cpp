/*
 * Turns a fatal signal into a text report and then lets that signal end the process. install sets
 * up the unwinder, an alternate stack and the handler; after that, control enters through
 * crashHandler, which numbers the crash, opens the report file, lets writeReport fill it, waits,
 * and raises the signal again. The put helpers format into small stack buffers and call write
 * directly, because a signal handler must not allocate memory or take the locks of stdio. Threads
 * that crash together share the counter g_crashes, which decides the file name.
 */
#include "kcrashreport.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

namespace {

// Atomic because two threads can be in the handler at the same time; fetch_add gives each its own
// number.
std::atomic<int> g_crashes {0};
const int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// --- async-signal-safe output helpers -------------------------------------

void putRaw(int fd, const char *text, size_t len)
{
    // write may accept only part of the bytes, so the loop goes on behind the accepted part. A
    // call interrupted by a signal is repeated; after another error the rest of the text is
    // dropped.
    while (len > 0) {
        const ssize_t n = ::write(fd, text, len);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        text += n;
        len -= size_t(n);
    }
}

void put(int fd, const char *text)
{
    putRaw(fd, text, std::strlen(text));
}

// Writes the lowest width digits, highest first and padded with zeros: 0x2b with width 4 uses the
// shifts 12, 8, 4 and 0 and gives 0x002b. Widths above 16 are cut to 16, the digits buf has room
// for.
void putHex(int fd, unsigned long long value, int width = 16)
{
    char buf[2 + 16];
    buf[0] = '0';
    buf[1] = 'x';
    for (int i = 0; i < width && i < 16; ++i) {
        const int shift = (width - 1 - i) * 4;
        buf[2 + i] = "0123456789abcdef"[(value >> shift) & 0xf];
    }
    putRaw(fd, buf, size_t(2 + (width < 16 ? width : 16)));
}

void putDec(int fd, long long value)
{
    char buf[24];
    int pos = int(sizeof buf);
    const bool negative = value < 0;
    // Negating as unsigned also works for the smallest long long, whose positive counterpart does
    // not fit the signed type.
    unsigned long long v = negative ? 0ULL - (unsigned long long)value : (unsigned long long)value;
    // Digits fill buf from its end: 407 stores 7, then 0 before it, then 4. The body runs at least
    // once so that 0 still gives a digit, and pos > 1 keeps a place for the sign.
    do {
        buf[--pos] = char('0' + v % 10);
        v /= 10;
    } while (v && pos > 1);
    if (negative)
        buf[--pos] = '-';
    putRaw(fd, buf + pos, sizeof buf - size_t(pos));
}

const char *signalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

void putRegister(int fd, const char *name, unsigned long long value)
{
    put(fd, "  ");
    put(fd, name);
    put(fd, " ");
    putHex(fd, value);
    put(fd, "\n");
}

void putRegisters(int fd, const void *context)
{
    put(fd, "registers:\n");
    if (!context) {
        put(fd, "  (none)\n");
        return;
    }
    // With SA_SIGINFO the third handler argument points to the state of the interrupted thread, so
    // these are the registers at the fault and not those of the handler.
    const ucontext_t *uc = static_cast<const ucontext_t *>(context);
#if defined(__x86_64__)
    static const struct { const char *name; int index; } regs[] = {
        {"rip", REG_RIP}, {"rsp", REG_RSP}, {"rbp", REG_RBP}, {"rax", REG_RAX}, {"rbx", REG_RBX},
        {"rcx", REG_RCX}, {"rdx", REG_RDX}, {"rsi", REG_RSI}, {"rdi", REG_RDI}, {"r8 ", REG_R8},
        {"r9 ", REG_R9},  {"r10", REG_R10}, {"r11", REG_R11}, {"r12", REG_R12}, {"r13", REG_R13},
        {"r14", REG_R14}, {"r15", REG_R15}, {"efl", REG_EFL}, {"err", REG_ERR}, {"trp", REG_TRAPNO},
    };
    for (const auto &r : regs)
        putRegister(fd, r.name, (unsigned long long)uc->uc_mcontext.gregs[r.index]);
#elif defined(__aarch64__)
    static const char *names[31] = {"x0", "x1", "x2", "x3", "x4", "x5", "x6", "x7", "x8", "x9", "x10",
                                    "x11", "x12", "x13", "x14", "x15", "x16", "x17", "x18", "x19", "x20",
                                    "x21", "x22", "x23", "x24", "x25", "x26", "x27", "x28", "x29", "x30"};
    putRegister(fd, "pc", uc->uc_mcontext.pc);
    putRegister(fd, "sp", uc->uc_mcontext.sp);
    putRegister(fd, "pstate", uc->uc_mcontext.pstate);
    for (int i = 0; i < 31; ++i)
        putRegister(fd, names[i], uc->uc_mcontext.regs[i]);
#else
    (void)uc;
    put(fd, "  (not recorded on this processor)\n");
#endif
}

void writeReport(int fd, int sig, const siginfo_t *info, const void *context, int number)
{
    put(fd, "Varnex crash report\n");
    put(fd, "crash of this run: ");
    putDec(fd, number);
    put(fd, "\nsignal: ");
    putDec(fd, sig);
    put(fd, " (");
    put(fd, signalName(sig));
    put(fd, ")\ncode: ");
    putDec(fd, info ? info->si_code : 0);
    put(fd, "\naddress: ");
    // For SIGSEGV and SIGBUS this is the memory address concerned, for SIGFPE and SIGILL that of
    // the instruction; for SIGABRT the value has no meaning as an address.
    putHex(fd, info ? (unsigned long long)(uintptr_t)info->si_addr : 0ULL);
    put(fd, "\nprocess: ");
    putDec(fd, (long long)::getpid());
    put(fd, "\nthread: ");
    putDec(fd, (long long)::syscall(SYS_gettid));
    put(fd, "\n\n");
    putRegisters(fd, context);
    put(fd, "\nbacktrace:\n");
    // Stacks deeper than 128 frames are cut. The symbols go straight to the descriptor, since
    // backtrace_symbols would return memory from malloc.
    void *frames[128];
    const int depth = ::backtrace(frames, 128);
    ::backtrace_symbols_fd(frames, depth, fd);
}

void holdThread()
{
    // 500 ms becomes 0 s and 500000000 ns. An interrupted nanosleep stores the time left in wait,
    // so the loop sleeps only the remainder.
    timespec wait {KCrashReport::holdMs / 1000, (KCrashReport::holdMs % 1000) * 1000000L};
    while (::nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

void crashHandler(int sig, siginfo_t *info, void *context)
{
    const int saved = errno;
    // The first report of the run is "firstlog.dmp", every later one "log.dmp".
    const int number = g_crashes.fetch_add(1) + 1;
    // fetch_add returns the count before adding, so the first crash gets number 1. The second and
    // third both open log.dmp, and the later one empties it.
    const char *name = number == 1 ? "firstlog.dmp" : "log.dmp";
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, S_IRUSR | S_IWUSR);
    // When the file cannot be opened only the report is lost; the message, the hold and the end of
    // the process still follow.
    if (fd >= 0) {
        ::fchmod(fd, S_IRUSR | S_IWUSR); // an older report may carry other bits
        writeReport(fd, sig, info, context, number);
        ::close(fd);
    }
    put(STDERR_FILENO, "APP EXCEPTION\n");
    holdThread();

    // The default action of the signal ends the process: raised now, it is
    // delivered as soon as the handler returns (the signal is blocked while
    // the handler runs).
    struct sigaction dfl;
    std::memset(&dfl, 0, sizeof dfl);
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    errno = saved;
    ::raise(sig);
}

} // namespace

namespace KCrashReport {

void install()
{
    // backtrace() loads its unwinder on first use; do that now, outside any
    // signal handler.
    void *frames[4];
    ::backtrace(frames, 4);

    // Reports may be written on a thread whose stack has overflowed.
    static char alternateStack[64 * 1024];
    // The buffer is static because the kernel refers to it after install has returned. sigaltstack
    // applies to the calling thread only.
    stack_t ss;
    std::memset(&ss, 0, sizeof ss);
    ss.ss_sp = alternateStack;
    ss.ss_size = sizeof alternateStack;
    ::sigaltstack(&ss, nullptr);

    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_sigaction = crashHandler;
    // SA_SIGINFO selects the handler form with three arguments, SA_ONSTACK runs it on the
    // alternate stack. As the mask is empty, only the signal being handled is blocked, so a
    // different fatal signal can still interrupt the handler.
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    for (int sig : kSignals)
        ::sigaction(sig, &sa, nullptr);
}

int crashCount()
{
    // Counted before the report file is opened, so a crash whose file could not be created is
    // included.
    return g_crashes.load();
}

} // namespace KCrashReport
