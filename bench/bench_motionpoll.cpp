// The motion manager's polling cycle with four extension boards on a card
// whose every exchange takes 0.5 ms: the cycle period, the exchanges of one
// cycle, and the change signals the manager emits while nothing on the card
// changes (there should be none). The reference, run in the same process: the
// same cycle on the same card without the latency, plus the latency of each
// exchange, which is the period the cycle cannot beat.
//
//   build/bin/bench_motionpoll [seconds per phase]
//
// The simulated card is reached through a small library in front of it
// (liblatencycard.so, built beside this driver) that adds the latency.
#include "kmcclibrary.h"
#include "kmessageservice.h"
#include "kmotionmanager.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLibrary>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QThread>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kBoards = 4;
constexpr int kLatencyUs = 500;

struct Card
{
    QLibrary lib;
    void (*setUs)(int) = nullptr;
    void (*mark)(const char *) = nullptr;
    long (*exchanges)() = nullptr;
    long (*marked)() = nullptr;

    bool load(const QString &dir)
    {
        lib.setFileName(QDir(dir).filePath(QStringLiteral("liblatencycard.so")));
        if (!lib.load())
            return false;
        setUs = reinterpret_cast<void (*)(int)>(lib.resolve("latencycard_set_us"));
        mark = reinterpret_cast<void (*)(const char *)>(lib.resolve("latencycard_mark"));
        exchanges = reinterpret_cast<long (*)()>(lib.resolve("latencycard_exchanges"));
        marked = reinterpret_cast<long (*)()>(lib.resolve("latencycard_marked"));
        return setUs && mark && exchanges && marked;
    }
};

struct Phase
{
    double periodMs = 0;
    double exchangesPerCycle = 0;
    long cycles = 0;
    int signalsWhileIdle = 0;
};

// Every change signal and the head notice of the manager.
std::vector<std::unique_ptr<QSignalSpy>> spies(KMotionManager *m)
{
    std::vector<std::unique_ptr<QSignalSpy>> out;
    const QMetaObject *mo = m->metaObject();
    for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
        const QMetaMethod method = mo->method(i);
        if (method.methodType() != QMetaMethod::Signal)
            continue;
        const QByteArray name = method.name();
        if (!name.endsWith("Changed") && name != "notifyLaserHeadPosition")
            continue;
        out.push_back(std::make_unique<QSignalSpy>(m, ("2" + method.methodSignature()).constData()));
    }
    return out;
}

Phase measure(Card &card, KMotionManager *m, int latencyUs, int seconds)
{
    card.setUs(latencyUs);
    QThread::msleep(300); // let a cycle at the new latency settle
    auto watched = spies(m);
    card.mark("#1MI"); // one per cycle
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < seconds * 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    Phase p;
    p.cycles = card.marked();
    const long total = card.exchanges();
    const double ms = double(t.elapsed());
    p.periodMs = p.cycles > 0 ? ms / double(p.cycles) : 0;
    p.exchangesPerCycle = p.cycles > 0 ? double(total) / double(p.cycles) : 0;
    for (const auto &s : watched)
        p.signalsWhileIdle += s->count();
    return p;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? qMax(1, atoi(argv[1])) : 5;
    const QString dir = QCoreApplication::applicationDirPath();
    Card card;
    if (!card.load(dir)) {
        std::fprintf(stderr, "cannot load %s\n", qPrintable(card.lib.fileName()));
        return 1;
    }
    KMessageService::setScripted({});
    // the manager talks to the card through the library in front of it
    if (loadMccLibrary({card.lib.fileName()}) != 0) {
        std::fprintf(stderr, "the card library did not load\n");
        return 1;
    }
    KMotionManager::MachineHooks hooks;
    hooks.extensionBoardCount = [] { return kBoards; };
    KMotionManager::setMachineHooks(hooks);
    KMotionManager *m = KMotionManager::instance();
    m->init();
    if (!m->waitForFirstPoll(10000) || !m->connectState()) {
        std::fprintf(stderr, "the simulated card does not answer\n");
        return 1;
    }
    QThread::sleep(4); // past the start-up's drive settling

    const Phase reference = measure(card, m, 0, seconds);
    const Phase slow = measure(card, m, kLatencyUs, seconds);
    m->shutdown();

    const double floorMs = reference.periodMs + slow.exchangesPerCycle * kLatencyUs / 1000.0;
    std::printf("poll cycle, %d extension boards, %d phases of %d s\n", kBoards, 2, seconds);
    std::printf("  reference (no latency):   period %.2f ms, %.1f exchanges a cycle, %ld cycles, signals while idle %d\n",
                reference.periodMs, reference.exchangesPerCycle, reference.cycles, reference.signalsWhileIdle);
    std::printf("  latency %.1f ms an exchange: period %.2f ms, %.1f exchanges a cycle, %ld cycles, signals while idle %d\n",
                kLatencyUs / 1000.0, slow.periodMs, slow.exchangesPerCycle, slow.cycles, slow.signalsWhileIdle);
    std::printf("  floor (reference + latency x exchanges): %.2f ms; measured / floor = %.3f\n", floorMs,
                floorMs > 0 ? slow.periodMs / floorMs : 0.0);
    return slow.signalsWhileIdle == 0 && reference.signalsWhileIdle == 0 ? 0 : 2;
}
