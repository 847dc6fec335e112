// The lead check of a nested sheet in the window: the main window loaded
// over the program's published objects, 2000 parts (40 x 20 mm plates with a
// 10 mm hole each, 2 mm apart, compensated by 0.1 mm, line leads) in its
// drawing, and the check started as its dialog's OK button starts it (the
// command line's note, then the dispatcher's check with its progress window
// bound to it), timed from the click until the events it posted are handled.
// The reference in the same run is the plain cut paths of the same sheet.
// Goal: the check under 100 ms from the click. The load average is printed
// with the figures. A second click on the same drawing is timed as well:
// its cut paths are already worked out then, as they are once the view has
// drawn them.
//
//   QT_QPA_PLATFORM=offscreen build/bin/bench_leadwindow [rounds]

#include "action/kactiondispatch.h"
#include "app/kcontextobjects.h"
#include "bench_parts.h"
#include "document/kdocument.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"
#include "settings/vxfile.h"
#include "view/kdrawingview.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QtMath>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// CPU time of this thread, which a loaded machine does not stretch as much
// as the wall clock.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().split(' ').value(0).toDouble();
}

KEntityList makeSheet(bool withCraft)
{
    KEntityList sheet = makeBenchPlatesAndHoles(40, 25);
    for (const KEntityHandle &e : sheet) {
        e->setLayer(1, true);
        if (!withCraft)
            continue;
        CompensateCraftInfo cs;
        cs.l = e->testState(KEntity::NegativeState) ? -0.1 : 0.1;
        e->setCompensate(true, cs);
        LeadCraftInfo lead;
        lead.t = 1;
        lead.a = M_PI_2;
        lead.ll = 1.5;
        e->setLead(true, lead, lead, false);
    }
    return sheet;
}

} // namespace

int main(int argc, char *argv[])
{
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    QApplication app(argc, argv);
    const int rounds = std::max(1, argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 7);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    QDir::setCurrent(dir.path());
    KMessageService::setScripted({});
    VxFile::instance()->openDatabase();
    KActionDispatch::instance()->init();

    QQmlApplicationEngine engine;
    registerQmlTypes();
    publishContextObjects(engine.rootContext(), dir.path());
    engine.load(QUrl(QStringLiteral("qrc:/main.qml")));
    if (engine.rootObjects().isEmpty()) {
        std::fprintf(stderr, "main window not loaded\n");
        return 1;
    }
    settle();

    KActionDispatch *dispatch = KActionDispatch::instance();
    std::vector<double> plain, check, checkCpu, again;
    bool passed = true;
    for (int r = 0; r < rounds; ++r) {
        {
            const KEntityList sheet = makeSheet(false);
            QElapsedTimer t;
            t.start();
            size_t edges = 0;
            for (const KEntityHandle &e : sheet)
                edges += size_t(e->cutPath().size());
            plain.push_back(t.nsecsElapsed() / 1e6);
            if (edges == 0)
                passed = false;
        }
        KDocument *doc = KDocument::currentDocument();
        doc->clear(false);
        dispatch->clear();
        doc->addEntities(makeSheet(true), false);
        emit KDrawingView::instance()->notifyUpdate();
        settle();
        KMessageService::setScripted({});
        QElapsedTimer t;
        t.start();
        const double cpu0 = threadCpuMs();
        // What the dialog's OK does.
        emit KDrawingView::instance()->notifyDrawInfo(QStringLiteral("命令：引线检查"));
        dispatch->checkLeadwire();
        QCoreApplication::processEvents();
        check.push_back(t.nsecsElapsed() / 1e6);
        checkCpu.push_back(threadCpuMs() - cpu0);
        const auto asked = KMessageService::asked();
        if (asked.size() != 1 || asked.first().text != QStringLiteral("引线检查通过！ "))
            passed = false;
        settle();
        KMessageService::setScripted({});
        t.restart();
        emit KDrawingView::instance()->notifyDrawInfo(QStringLiteral("命令：引线检查"));
        dispatch->checkLeadwire();
        QCoreApplication::processEvents();
        again.push_back(t.nsecsElapsed() / 1e6);
        const auto askedAgain = KMessageService::asked();
        if (askedAgain.size() != 1 || askedAgain.first().text != QStringLiteral("引线检查通过！ "))
            passed = false;
        settle();
    }
    const double p = median(plain), c = median(check);
    std::printf("lead check of 2000 parts in the window, medians of %d rounds, load %.1f\n", rounds, loadAverage());
    std::printf("plain cut paths %8.2f ms\n", p);
    std::printf("lead check      %8.2f ms  (x%.0f the plain paths, %.2f of the 100 ms goal)\n", c, p > 0 ? c / p : 0.0,
                c / 100.0);
    std::printf("lead check CPU  %8.2f ms of the window's thread\n", median(checkCpu));
    std::printf("second check    %8.2f ms  (the same drawing clicked again)\n", median(again));
    if (!passed)
        std::printf("the check did not pass as expected\n");
    return passed ? 0 : 1;
}
