// Test-side access to the simulated camera: loads a libMVCameraControl.so by
// path (the build's bin folder by default, the same file the adapter loads, so
// both see one camera state) and wraps its vxsim_cam_ controls.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QString>
#include <QStringList>

// Construction binds the library's control functions in a single pass, and each wrapper then calls
// straight through its stored pointer. The wrappers do not test these pointers, so callers must
// see isLoaded() return true before using any control. The camera state lives in the library, not
// in this object.
class SimCameraClient
{
public:
    explicit SimCameraClient(const QString &dir = QString())
    {
        // QLibrary adds the platform's prefix and suffix, so on Linux this bare name finds
        // libMVCameraControl.so.
        m_lib.setFileName(QDir(folderOr(dir)).filePath(QStringLiteral("MVCameraControl")));
        if (!m_lib.load())
            return;
        // The && chain stops at the first missing symbol and leaves the later pointers null, so
        // m_loaded is true only when all of them are set.
        m_loaded = resolve(m_reset, "vxsim_cam_reset") && resolve(m_scene, "vxsim_cam_set_scene")
                   && resolve(m_head, "vxsim_cam_set_head") && resolve(m_failNext, "vxsim_cam_fail_next")
                   && resolve(m_blockNext, "vxsim_cam_block_next") && resolve(m_latency, "vxsim_cam_set_latency")
                   && resolve(m_failEnum, "vxsim_cam_fail_enum") && resolve(m_log, "vxsim_cam_call_log")
                   && resolve(m_clearLog, "vxsim_cam_clear_log") && resolve(m_stats, "vxsim_cam_stats")
                   && resolve(m_render, "vxsim_cam_render");
    }

    // An explicit folder wins, then VARNEX_TEST_BIN, then the application's own folder, which
    // needs a QCoreApplication to exist.
    static QString folderOr(const QString &dir)
    {
        if (!dir.isEmpty())
            return dir;
        const QString bin = QString::fromLocal8Bit(qgetenv("VARNEX_TEST_BIN"));
        return bin.isEmpty() ? QCoreApplication::applicationDirPath() : bin;
    }

    bool isLoaded() const { return m_loaded; }
    QString errorString() const { return m_lib.errorString(); }
    QString fileName() const { return m_lib.fileName(); }

    void reset() { m_reset(); }
    int setScene(const QByteArray &json) { return m_scene(json.constData()); }
    void setHead(double x, double y) { m_head(x, y); }
    void failNext(int n) { m_failNext(n); }
    void blockNext(int n) { m_blockNext(n); }
    void setLatency(int ms) { m_latency(ms); }
    void failEnum(bool f) { m_failEnum(f ? 1 : 0); }
    // The first call only asks for the length, the second fills the buffer. A 15-character log
    // needs 16 bytes for the closing NUL, which truncate() then drops. An empty log gives an empty
    // list.
    QStringList callLog()
    {
        const int n = m_log(nullptr, 0);
        QByteArray b(n + 1, '\0');
        m_log(b.data(), n + 1);
        b.truncate(n);
        return QString::fromUtf8(b).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    void clearLog() { m_clearLog(); }
    void stats(int *created, int *destroyed, int *grabs, int *failed) { m_stats(created, destroyed, grabs, failed); }
    int render(double cx, double cy, unsigned char *buf, int w, int h) { return m_render(cx, cy, buf, w, h); }

private:
    // F is deduced from the member passed in, so the cast trusts that field's declaration. It must
    // match the library's signature, because the compiler cannot compare them.
    template<typename F>
    bool resolve(F &fn, const char *name)
    {
        fn = reinterpret_cast<F>(m_lib.resolve(name));
        return fn != nullptr;
    }

    QLibrary m_lib;
    bool m_loaded = false;
    void (*m_reset)() = nullptr;
    int (*m_scene)(const char *) = nullptr;
    void (*m_head)(double, double) = nullptr;
    void (*m_failNext)(int) = nullptr;
    void (*m_blockNext)(int) = nullptr;
    void (*m_latency)(int) = nullptr;
    void (*m_failEnum)(int) = nullptr;
    int (*m_log)(char *, int) = nullptr;
    void (*m_clearLog)() = nullptr;
    void (*m_stats)(int *, int *, int *, int *) = nullptr;
    int (*m_render)(double, double, unsigned char *, int, int) = nullptr;
};
