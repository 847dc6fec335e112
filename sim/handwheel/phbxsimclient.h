// Test-side access to the simulated handwheel receiver: loads libPHBX.so from
// the build's bin folder (the file the program loads, so both see one
// receiver) and wraps its test controls.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QString>

// Construction loads the library and looks up the seven controls; the forwarding calls then go
// straight through the stored pointers without a check. Test isLoaded() first, because a failed
// load leaves those pointers null.
class PhbxSimClient
{
public:
    explicit PhbxSimClient(const QString &dir = QString())
    {
        // The folder is the argument, else VARNEX_TEST_BIN, else the folder of the running
        // executable.
        QString folder = dir;
        if (folder.isEmpty())
            folder = QString::fromLocal8Bit(qgetenv("VARNEX_TEST_BIN"));
        if (folder.isEmpty())
            folder = QCoreApplication::applicationDirPath();
        // The bare name is enough: QLibrary adds the platform's prefix and suffix, giving
        // libPHBX.so on Linux.
        m_lib.setFileName(QDir(folder).filePath(QStringLiteral("PHBX")));
        if (!m_lib.load())
            return;
        // The chain stops at the first name not found, so later pointers stay null and m_loaded
        // stays false.
        m_loaded = resolve(m_reset, "phbsim_reset") && resolve(m_press, "phbsim_press")
                   && resolve(m_release, "phbsim_release") && resolve(m_failOpen, "phbsim_fail_open")
                   && resolve(m_failInput, "phbsim_fail_input") && resolve(m_calls, "phbsim_calls")
                   && resolve(m_isOpen, "phbsim_is_open");
    }

    bool isLoaded() const { return m_loaded; }
    QString folder() const { return QFileInfo(m_lib.fileName()).absolutePath(); }
    void reset() { m_reset(); }
    void press(int code) { m_press(code); }
    void release(int code) { m_release(code); }
    void failOpen(int count) { m_failOpen(count); }
    void failInput(int count) { m_failInput(count); }
    int calls(const char *entry) { return m_calls(entry); }
    bool isOpen() { return m_isOpen() != 0; }

private:
    // Fn is deduced from the member, so the cast hides a mismatch: keep the pointer types equal to
    // the declarations in phbx.h.
    template <typename Fn>
    bool resolve(Fn &fn, const char *name)
    {
        fn = reinterpret_cast<Fn>(m_lib.resolve(name));
        return fn != nullptr;
    }

    QLibrary m_lib;
    bool m_loaded = false;
    void (*m_reset)() = nullptr;
    void (*m_press)(int) = nullptr;
    void (*m_release)(int) = nullptr;
    void (*m_failOpen)(int) = nullptr;
    void (*m_failInput)(int) = nullptr;
    int (*m_calls)(const char *) = nullptr;
    int (*m_isOpen)() = nullptr;
};
