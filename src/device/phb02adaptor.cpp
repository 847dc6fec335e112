#include "phb02adaptor.h"

#include <QCoreApplication>

#include "handleboxprocessor.h"

namespace {
// Stores the entry point into slot; false when the library does not have it.
template <typename Fn>
bool resolveInto(QLibrary &library, const char *name, Fn &slot)
{
    slot = reinterpret_cast<Fn>(library.resolve(name));
    return slot != nullptr;
}
} // namespace

PHB02Adaptor::PHB02Adaptor(QObject *parent)
    : QThread(parent)
{
}

PHB02Adaptor::~PHB02Adaptor()
{
    deInit();
}

PHB02Adaptor *PHB02Adaptor::instance()
{
    static PHB02Adaptor adaptor;
    return &adaptor;
}

bool PHB02Adaptor::init()
{
    // The vendor library lies beside the program; fall back to the search path.
    const QString besideProgram = QCoreApplication::applicationDirPath() + QStringLiteral("/PHBX");
    m_library.setFileName(besideProgram);
    if (!m_library.load()) {
        m_library.setFileName(QStringLiteral("PHBX"));
        if (!m_library.load())
            return false;
    }
    // In this order; the entry points resolved before a missing one stay stored.
    if (!(resolveInto(m_library, "Xinit", m_xinit) && resolveInto(m_library, "XOpen", m_xopen)
          && resolveInto(m_library, "XClose", m_xclose) && resolveInto(m_library, "XSendOutput", m_xsendOutput)
          && resolveInto(m_library, "XGetInput", m_xgetInput)))
        return false;
    m_xinit();
    m_running.storeRelease(1);
    start();
    return true;
}

void PHB02Adaptor::setInterface(PHB02Interface *keyInterface)
{
    m_interface = keyInterface;
}

void PHB02Adaptor::setProcessor(HandleBoxProcessor *processor)
{
    setInterface(processor);
}

void PHB02Adaptor::deInit()
{
    // Without a polling thread (init failed, or deInit has run) the receiver
    // was never initialised: nothing to close.
    if (!isRunning())
        return;
    m_running.storeRelease(0);
    wait();
    m_xclose();
    m_xinit = nullptr;
    m_xopen = nullptr;
    m_xclose = nullptr;
    m_xsendOutput = nullptr;
    m_xgetInput = nullptr;
    m_interface = nullptr;
}

void PHB02Adaptor::run()
{
    // Key polling comes with the handwheel key table; until then the thread
    // only waits to be stopped.
    while (m_running.loadAcquire())
        msleep(50);
}
