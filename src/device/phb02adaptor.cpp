/*
 * Polls a hand-held key box through a library loaded at run time and turns successive key reports
 * into release, press and hold calls on the registered interface. Initialisation resolves the
 * entry points and fills the key tables before the polling thread starts. That thread calls the
 * interface directly, so handlers run on it. Shutdown waits for the thread before closing the box
 * and clearing the pointers.
 */
#include "phb02adaptor.h"

#include "handleboxprocessor.h"
#include "phb02interface.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutexLocker>

namespace {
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

PHB02Adaptor::~PHB02Adaptor() { deInit(); }

PHB02Adaptor *PHB02Adaptor::instance()
{
    static PHB02Adaptor adaptor;
    return &adaptor;
}

bool PHB02Adaptor::init()
{
    // The vendor library lies beside the program; else the search path.
    if (init(QCoreApplication::applicationDirPath() + QStringLiteral("/PHBX")))
        return true;
    return !isRunning() && init(QStringLiteral("PHBX"));
}

bool PHB02Adaptor::init(const QString &libraryFile)
{
    if (isRunning())
        return false;
    m_library.setFileName(libraryFile);
    if (!m_library.load())
        return false;
    // In this order; the entry points resolved before a missing one stay stored.
    if (!(resolveInto(m_library, "Xinit", m_xinit) && resolveInto(m_library, "XOpen", m_xopen)
          && resolveInto(m_library, "XClose", m_xclose) && resolveInto(m_library, "XSendOutput", m_xsendOutput)
          && resolveInto(m_library, "XGetInput", m_xgetInput)))
        return false;
    m_xinit();
    // Set before the start, because run() tests the flag on entry and would otherwise end at once.
    // The tables too must be complete by then, as dispatch reads them without a lock.
    m_running.store(true);
    buildKeyTables();
    start();
    return true;
}

void PHB02Adaptor::buildKeyTables()
{
#define VX_KEY_ENTRY(name, code)                                                                                       \
    m_press[code] = [](PHB02Interface *i) { i->name##_down(); };                                                       \
    m_release[code] = [](PHB02Interface *i) { i->name##_up(); };                                                       \
    m_hold[code] = [](PHB02Interface *i) { i->name##_hold(); };
    // Each listed key fills the slot at its code in all three tables.
    VX_HANDWHEEL_KEYS(VX_KEY_ENTRY)
#undef VX_KEY_ENTRY
}

void PHB02Adaptor::setInterface(PHB02Interface *keyInterface) { m_interface.store(keyInterface); }

void PHB02Adaptor::setProcessor(HandleBoxProcessor *processor) { setInterface(processor); }

void PHB02Adaptor::setOutputBit(int bit, bool on)
{
    if (bit < 0 || bit > 31)
        return;
    const quint32 mask = 1u << bit;
    quint32 v = m_outputMask.load();
    // A failed exchange reloads v, so the next try builds on the current mask and keeps bits set
    // meanwhile by another thread. Switching bit 3 on ORs in 8.
    while (!m_outputMask.compare_exchange_weak(v, on ? (v | mask) : (v & ~mask))) {
    }
}

bool PHB02Adaptor::readKeys(QVector<int> *keys, unsigned char *buffer)
{
    QMutexLocker lock(&m_readMutex);
    keys->clear();
    if (!m_xgetInput)
        return false;
    // Opening is retried on every read until it returns 0.
    if (!m_opened.load() && m_xopen && m_xopen(nullptr) == 0)
        m_opened.store(true);
    unsigned char length = 32;
    if (m_xgetInput(buffer, &length) != 0) {
        // Forgetting the open state makes the next read open the box again.
        m_opened.store(false);
        return false;
    }
    // Up to two keys are reported, zero meaning none. The bytes are signed, so 0xFF becomes -1,
    // which dispatch ignores.
    const int first = static_cast<signed char>(buffer[0]);
    const int second = static_cast<signed char>(buffer[1]);
    if (first != 0)
        keys->append(first);
    if (second != 0)
        keys->append(second);
    return true;
}

bool PHB02Adaptor::isKeyDown(int code)
{
    unsigned char buffer[32] = {};
    QVector<int> keys;
    if (!readKeys(&keys, buffer))
        return false;
    return code != 0 && keys.contains(code);
}

void PHB02Adaptor::dispatch(const KeyTable &table, int code)
{
    // Index 0 stays unused, and codes outside 1 to 31 would overrun the tables.
    if (code < 1 || code > 31 || !table[code])
        return;
    // One load serves both the test and the call, so a concurrent change cannot put null between
    // them.
    if (PHB02Interface *i = m_interface.load())
        table[code](i);
}

void PHB02Adaptor::run()
{
    m_previous.clear();
    while (m_running.load()) {
        if (!m_interface.load()) {
            msleep(IdleMs);
            continue;
        }
        unsigned char buffer[32] = {};
        QVector<int> current;
        // A failed read leaves the list empty, so keys that were down get their release calls.
        readKeys(&current, buffer);
        // With 3 and 5 down before and 5 and 7 now, 5 is held, 3 released and 7 pressed. A new key
        // gets its first hold call on the following poll.
        QVector<int> held, released, pressed;
        for (int k : current)
            if (m_previous.contains(k))
                held << k;
        for (int k : m_previous)
            if (!held.contains(k))
                released << k;
        for (int k : current)
            if (!held.contains(k))
                pressed << k;
        for (int k : released)
            dispatch(m_release, k);
        for (int k : pressed)
            dispatch(m_press, k);
        for (int k : held)
            dispatch(m_hold, k);
        m_previous = current;
        msleep(PollMs);
    }
}

void PHB02Adaptor::deInit()
{
    // Without a polling thread (init failed, or deInit has run) the receiver
    // was never initialised: nothing to close.
    if (!isRunning())
        return;
    m_running.store(false);
    // The thread finishes its current pass first, so it no longer uses the entry points cleared
    // below.
    wait();
    if (m_xclose)
        m_xclose();
    m_xinit = nullptr;
    m_xopen = nullptr;
    m_xclose = nullptr;
    m_xsendOutput = nullptr;
    {
        // isKeyDown may be reading from another thread; the lock lets that read finish, and later
        // ones see null and fail.
        QMutexLocker lock(&m_readMutex);
        m_xgetInput = nullptr;
    }
    m_interface.store(nullptr);
    m_opened.store(false);
}
