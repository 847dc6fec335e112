#pragma once

#include <QAtomicInt>
#include <QLibrary>
#include <QThread>

class PHB02Interface;
class HandleBoxProcessor;

// Bridge to the wireless handwheel's vendor library "PHBX": a polling thread
// that turns the receiver's key reads into key events.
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
    // Attaches the key handler (not owned).
    void setInterface(PHB02Interface *keyInterface);
    void setProcessor(HandleBoxProcessor *processor);
    // Stops the polling thread, closes the receiver, forgets the entry points.
    void deInit();

protected:
    void run() override;

private:
    using XinitFn = int (*)();
    using XOpenFn = int (*)(void *);
    using XCloseFn = int (*)();
    using XSendOutputFn = int (*)(unsigned char *, unsigned char *);
    using XGetInputFn = int (*)(unsigned char *, unsigned char *);

    QLibrary m_library;
    XinitFn m_xinit = nullptr;
    XOpenFn m_xopen = nullptr;
    XCloseFn m_xclose = nullptr;
    XSendOutputFn m_xsendOutput = nullptr;
    XGetInputFn m_xgetInput = nullptr;
    QAtomicInt m_running {1};
    PHB02Interface *m_interface = nullptr;
};
