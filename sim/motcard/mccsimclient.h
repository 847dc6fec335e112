// Test-side access to the simulated card: loads libmotcard.so from the build's
// bin folder (the same file the program loads, so both see one card) and wraps
// the mccsim_ controls and the plain entry points.
#pragma once

#include "tracecompare.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QString>
#include <QStringList>

#include <algorithm>

// Loads the card library on construction, looks its functions up by name and offers them as
// methods that take Qt types. The methods that reach the card call straight through a function
// pointer, and only light() tests its pointer first, so a test must see isLoaded() return true
// before using the others. Text results come in through text(), are cut into lists by lines(), and
// traces can be parsed further into mccsim::Path polylines. The object keeps no card state of its
// own: that lives in the loaded library, so clients in one process that load the same file act on
// the same card.
class MccSimClient
{
public:
    // dir: folder of libmotcard.so; empty means $VARNEX_TEST_BIN, else the
    // folder of the running program.
    explicit MccSimClient(const QString &dir = QString())
    {
        QString folder = dir;
        if (folder.isEmpty())
            folder = QString::fromLocal8Bit(qgetenv("VARNEX_TEST_BIN"));
        if (folder.isEmpty())
            folder = QCoreApplication::applicationDirPath();
        // QLibrary adds the platform's prefix and suffix to a bare name, so "motcard" finds
        // libmotcard.so on Linux.
        m_lib.setFileName(QDir(folder).filePath(QStringLiteral("motcard")));
        // On failure m_loaded stays false and the function pointers stay null; errorString() then
        // tells why.
        if (!m_lib.load())
            return;
        // The chain stops at the first name that is not found, leaving the pointers after it null,
        // so m_loaded is true only when the whole list was resolved. A new required entry point
        // belongs in this chain.
        m_loaded = resolve(m_reset, "mccsim_reset") && resolve(m_reachable, "mccsim_set_reachable")
                   && resolve(m_clock, "mccsim_set_clock") && resolve(m_advance, "mccsim_advance")
                   && resolve(m_time, "mccsim_time_ms") && resolve(m_script, "mccsim_script_answer")
                   && resolve(m_clearScripts, "mccsim_clear_scripts")
                   && resolve(m_fail, "mccsim_fail_exchanges")
                   && resolve(m_failCommand, "mccsim_fail_command") && resolve(m_fault, "mccsim_set_fault")
                   && resolve(m_input, "mccsim_set_input") && resolve(m_query, "mccsim_query")
                   && resolve(m_log, "mccsim_command_log") && resolve(m_unknown, "mccsim_unknown_commands")
                   && resolve(m_calls, "mccsim_calls") && resolve(m_clearLog, "mccsim_clear_log")
                   && resolve(m_motorFault, "mccsim_motor_fault")
                   && resolve(m_armMotorFault, "mccsim_arm_motor_fault") && resolve(m_trace, "mccsim_trace")
                   && resolve(m_clearTraces, "mccsim_clear_traces")
                   && resolve(m_config, "mcc_config") && resolve(m_open, "mcc_open")
                   && resolve(m_close, "mcc_close") && resolve(m_response, "mcc_get_response")
                   && resolve(m_sendLine, "mcc_send_line") && resolve(m_upload, "mcc_data_upload")
                   && resolve(m_fileDownload, "mcc_file_download") && resolve(m_fileUpload, "mcc_file_upload")
                   && resolve(m_hcDelay, "hcsim_set_delay") && resolve(m_hcFault, "hcsim_set_fault")
                   && resolve(m_hcSetValue, "hcsim_set_value") && resolve(m_hcValue, "hcsim_value")
                   && resolve(m_hcEvents, "hcsim_events") && resolve(m_hcClearEvents, "hcsim_clear_events")
                   && resolve(m_hcScreen, "hcsim_screen");
        // Looked up outside the chain with its result ignored, so a library lacking this control
        // still counts as loaded; light() tests the pointer instead.
        resolve(m_light, "mccsim_light");
    }

    bool isLoaded() const { return m_loaded; }
    QString errorString() const { return m_lib.errorString(); }
    QString fileName() const { return m_lib.fileName(); }

    // A null array and an empty one differ here: reset() passes NULL and gets the built-in
    // machine, while reset("") passes an empty description, which stands for a bare card.
    int reset(const QByteArray &machine = QByteArray())
    {
        return m_reset(machine.isNull() ? nullptr : machine.constData());
    }
    void setReachable(int card, bool reachable) { m_reachable(card, reachable ? 1 : 0); }
    void setClock(double scale) { m_clock(scale); }
    void advance(double ms) { m_advance(ms); }
    double timeMs() { return m_time(); }
    // constData() does not return a null pointer even for a null QByteArray, so an empty answer
    // scripts an empty reply. Taking a script away needs removeScript(), which passes nullptr.
    void scriptAnswer(const QByteArray &command, const QByteArray &answer)
    {
        m_script(command.constData(), answer.constData());
    }
    void removeScript(const QByteArray &command) { m_script(command.constData(), nullptr); }
    void clearScripts() { m_clearScripts(); }
    void failExchanges(int count) { m_fail(count); }
    void failCommand(const QByteArray &command, int count) { m_failCommand(command.constData(), count); }
    int setFault(const QByteArray &name, int value) { return m_fault(name.constData(), value); }
    int setInput(const QByteArray &word, int value) { return m_input(word.constData(), value); }
    QString query(const QByteArray &command)
    {
        // text() calls this lambda twice, so the command goes through the card's parser twice for
        // one query(). Use it for commands that read; one that changes something would be applied
        // two times.
        return text([&](char *b, int c) { return m_query(command.constData(), b, c); });
    }
    QStringList commandLog() { return lines(text(m_log)); }
    QStringList unknownCommands() { return lines(text(m_unknown)); }
    int calls(const QByteArray &entry) { return m_calls(entry.constData()); }
    void clearLog() { m_clearLog(); }
    // The camera light as the "epwm" texts left it; false without the control.
    bool light(double *frequency, double *duty, bool *open)
    {
        if (!m_light)
            return false;
        // The library reports an int, so it is received here and turned into a bool. The caller's
        // pointers may each be null: the library skips a null frequency or duty, and open is
        // tested below.
        int on = 0;
        m_light(frequency, duty, &on);
        if (open)
            *open = on != 0;
        return true;
    }
    int motorFault(int motor, const QByteArray &name, double value = 1)
    {
        return m_motorFault(motor, name.constData(), value);
    }
    int armMotorFault(int buffer, int line, int motor, const QByteArray &name, double value = 1)
    {
        return m_armMotorFault(buffer, line, motor, name.constData(), value);
    }
    // kinds: laser1, laser2, motion, lines, dwells, settings, truncated, analog, pulse
    QString trace(int buffer, const QByteArray &kind)
    {
        // An unknown kind returns -1, which would make text() allocate a buffer of size 0 and then
        // read a negative length. Clamped to 0, it comes out as an empty string.
        return text([&](char *b, int c) { return std::max(0, m_trace(buffer, kind.constData(), b, c)); });
    }
    QStringList traceLines(int buffer, const QByteArray &kind) { return lines(trace(buffer, kind)); }
    // the polylines travelled with head (1 or 2) on, in mm
    std::vector<mccsim::Path> laserTrace(int buffer, int head)
    {
        // Any head other than 2 reads the trace of head 1.
        return mccsim::parsePolylines(trace(buffer, head == 2 ? "laser2" : "laser1").toStdString());
    }
    mccsim::Path motionTrace(int buffer)
    {
        // The motion trace is a single polyline, so the first one is the whole path; a buffer that
        // has not moved gives an empty Path instead of front() on an empty vector.
        const auto all = mccsim::parsePolylines(trace(buffer, "motion").toStdString());
        return all.empty() ? mccsim::Path() : all.front();
    }
    void clearTraces() { m_clearTraces(); }

    // the height controller
    int hcDelay(const QByteArray &name, double ms) { return m_hcDelay(name.constData(), ms); }
    int hcFault(const QByteArray &name, int value = 1) { return m_hcFault(name.constData(), value); }
    int hcSetValue(const QByteArray &name, double value) { return m_hcSetValue(name.constData(), value); }
    double hcValue(const QByteArray &name) { return m_hcValue(name.constData()); }
    QStringList hcEvents() { return lines(text(m_hcEvents)); }
    // the events without their card times
    QStringList hcEventTexts()
    {
        QStringList out;
        // Drops the field before the first blank and keeps the later ones: "1200 docked 10000"
        // becomes "docked 10000".
        for (const QString &l : hcEvents())
            out << l.section(QLatin1Char(' '), 1);
        return out;
    }
    void hcClearEvents() { m_hcClearEvents(); }
    QString hcScreen() { return text(m_hcScreen); }

    // plain entry points, as the program calls them
    int config(int card, int timeoutMs, const QByteArray &address)
    {
        // The second argument is the mode, which the simulated card ignores.
        return m_config(card, 1, timeoutMs, address.constData());
    }
    int open(int card) { return m_open(card); }
    int close(int card) { return m_close(card); }
    int getResponse(int card, const QByteArray &command, QByteArray *answer, int capacity = 256)
    {
        // The terminator takes one byte of capacity, so the default of 256 holds answers of up to
        // 255 characters; longer ones arrive cut. After a failed exchange the answer is set to
        // empty, not left as it was.
        QByteArray buf(capacity, '\0');
        int rc = m_response(card, command.constData(), buf.data(), capacity);
        if (answer)
            *answer = QByteArray(buf.constData(), int(qstrnlen(buf.constData(), uint(capacity))));
        return rc;
    }
    int sendLine(int card, const QByteArray &command) { return m_sendLine(card, command.constData()); }
    int dataUpload(int card, int block, QByteArray *data)
    {
        // The library keeps ownership of the block and may reuse it at the next upload, so it must
        // not be freed here and has to be copied out at once.
        char *p = nullptr;
        int len = 0;
        int rc = m_upload(card, &p, &len, block, 0, 0);
        // This QByteArray constructor makes a deep copy of len bytes, so zero bytes inside the
        // data survive. On failure *data keeps its earlier content.
        if (rc == 0 && data)
            *data = QByteArray(p, len);
        return rc;
    }
    int fileDownload(int card, const QByteArray &path) { return m_fileDownload(card, path.constData(), 0, 0); }
    int fileUpload(int card, const QByteArray &path, int selector)
    {
        return m_fileUpload(card, path.constData(), selector, 0, 0);
    }

private:
    // F is deduced from the member passed in, and the cast checks nothing: the pointer types
    // declared below must match the signatures in motcard.h exactly, or the call is undefined.
    template <typename F>
    bool resolve(F &f, const char *name)
    {
        f = reinterpret_cast<F>(m_lib.resolve(name));
        return f != nullptr;
    }
    // Fetches a text of unknown length in two calls of fn(buffer, capacity): the first, with no
    // buffer, returns the length n, the second fills n + 1 bytes, the extra one for the
    // terminator. Both calls must yield the same text, so nothing else should change the card in
    // between.
    template <typename Fn>
    static QString text(Fn fn)
    {
        int n = fn(nullptr, 0);
        QByteArray buf(n + 1, '\0');
        fn(buf.data(), n + 1);
        return QString::fromUtf8(buf.constData(), n);
    }
    // Splitting an empty string would give a list with one empty entry, so an empty log is turned
    // into an empty list first.
    static QStringList lines(const QString &t) { return t.isEmpty() ? QStringList() : t.split(QLatin1Char('\n')); }

    // Destroying a QLibrary does not unload the library, so the card's state outlives this object;
    // a test that needs a fresh card calls reset().
    QLibrary m_lib;
    bool m_loaded = false;
    int (*m_reset)(const char *) = nullptr;
    void (*m_reachable)(int, int) = nullptr;
    void (*m_clock)(double) = nullptr;
    void (*m_advance)(double) = nullptr;
    double (*m_time)() = nullptr;
    void (*m_script)(const char *, const char *) = nullptr;
    void (*m_clearScripts)() = nullptr;
    void (*m_fail)(int) = nullptr;
    void (*m_failCommand)(const char *, int) = nullptr;
    int (*m_fault)(const char *, int) = nullptr;
    int (*m_input)(const char *, int) = nullptr;
    int (*m_query)(const char *, char *, int) = nullptr;
    int (*m_log)(char *, int) = nullptr;
    int (*m_unknown)(char *, int) = nullptr;
    int (*m_calls)(const char *) = nullptr;
    void (*m_clearLog)() = nullptr;
    int (*m_motorFault)(int, const char *, double) = nullptr;
    void (*m_light)(double *, double *, int *) = nullptr;
    int (*m_armMotorFault)(int, int, int, const char *, double) = nullptr;
    int (*m_trace)(int, const char *, char *, int) = nullptr;
    void (*m_clearTraces)() = nullptr;
    int (*m_hcDelay)(const char *, double) = nullptr;
    int (*m_hcFault)(const char *, int) = nullptr;
    int (*m_hcSetValue)(const char *, double) = nullptr;
    double (*m_hcValue)(const char *) = nullptr;
    int (*m_hcEvents)(char *, int) = nullptr;
    void (*m_hcClearEvents)() = nullptr;
    int (*m_hcScreen)(char *, int) = nullptr;
    int (*m_config)(int, int, int, const char *) = nullptr;
    int (*m_open)(int) = nullptr;
    int (*m_close)(int) = nullptr;
    int (*m_response)(int, const char *, char *, int) = nullptr;
    int (*m_sendLine)(int, const char *) = nullptr;
    int (*m_upload)(int, char **, int *, int, int, int) = nullptr;
    int (*m_fileDownload)(int, const char *, int, int) = nullptr;
    int (*m_fileUpload)(int, const char *, int, int, int) = nullptr;
};
