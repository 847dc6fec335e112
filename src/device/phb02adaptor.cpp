#include "phb02adaptor.h"

#include <QCoreApplication>

#include "handleboxprocessor.h"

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
    m_xinit = reinterpret_cast<XinitFn>(m_library.resolve("Xinit"));
    if (!m_xinit)
        return false;
    m_xopen = reinterpret_cast<XOpenFn>(m_library.resolve("XOpen"));
    if (!m_xopen)
        return false;
    m_xclose = reinterpret_cast<XCloseFn>(m_library.resolve("XClose"));
    if (!m_xclose)
        return false;
    m_xsendOutput = reinterpret_cast<XSendOutputFn>(m_library.resolve("XSendOutput"));
    if (!m_xsendOutput)
        return false;
    m_xgetInput = reinterpret_cast<XGetInputFn>(m_library.resolve("XGetInput"));
    if (!m_xgetInput)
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
    m_running.storeRelease(0);
    if (isRunning())
        wait();
    if (m_xclose)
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
