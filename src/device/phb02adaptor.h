#pragma once

#include <QAtomicInt>
#include <QLibrary>
#include <QMutex>
#include <QThread>
#include <QVector>

#include <array>
#include <atomic>

class PHB02Interface;
class HandleBoxProcessor;

// Bridge to the wireless handwheel's vendor library "PHBX": a polling thread
// that opens the receiver, reads the keys down every 50 ms and turns the
// difference between two reads into pressed, released and held events for
// the attached key interface. A failed open is retried at every read, and a
// failed read counts as no key down (so a held jog key gets its release).
class PHB02Adaptor : public QThread
{
    Q_OBJECT
public:
    explicit PHB02Adaptor(QObject *parent = nullptr);
    ~PHB02Adaptor() override;

    static PHB02Adaptor *instance();

    // Loads the library and resolves its five entry points; false, with
    // nothing started, when the library or any entry point is missing.
    bool init();
    // The same from a given library file (tests).
    bool init(const QString &libraryFile);
    // Attaches the key handler (not owned).
    void setInterface(PHB02Interface *keyInterface);
    void setProcessor(HandleBoxProcessor *processor);
    // Reads the receiver once: whether the key of that code is down now.
    bool isKeyDown(int code);
    // Stops the polling thread, closes the receiver, forgets the entry points.
    void deInit();

    // The handwheel's output bits; kept, never sent to the receiver.
    void setOutputBit(int bit, bool on);
    quint32 outputMask() const { return m_outputMask.load(); }
    bool isOpened() const { return m_opened.load(); }

    static constexpr int PollMs = 50;
    static constexpr int IdleMs = 200;

protected:
    void run() override;

private:
    using XinitFn = int (*)();
    using XOpenFn = int (*)(void *);
    using XCloseFn = int (*)();
    using XSendOutputFn = int (*)(unsigned char *, unsigned char *);
    using XGetInputFn = int (*)(unsigned char *, unsigned char *);
    using KeyTable = std::array<void (*)(PHB02Interface *), 32>;

    // One read: the codes down, in the receiver's order; false on a failed read.
    bool readKeys(QVector<int> *keys, unsigned char *buffer);
    void buildKeyTables();
    void dispatch(const KeyTable &table, int code);

    QLibrary m_library;
    XinitFn m_xinit = nullptr;
    XOpenFn m_xopen = nullptr;
    XCloseFn m_xclose = nullptr;
    XSendOutputFn m_xsendOutput = nullptr;
    XGetInputFn m_xgetInput = nullptr;
    std::atomic<bool> m_running{true};
    std::atomic<bool> m_opened{false};
    std::atomic<quint32> m_outputMask{0};
    std::atomic<PHB02Interface *> m_interface{nullptr};
    QMutex m_readMutex; // one read of the receiver at a time
    QVector<int> m_previous;
    KeyTable m_press{}, m_release{}, m_hold{};
};
