// Opening and saving a drawing in the program: the main window loaded over
// the program's published objects, the drawing opened and saved through the
// editing dispatcher (progress window and status bar bound to its progress),
// against the same document call with nobody following the progress, rounds
// interleaved in one run.
//
//   QT_QPA_PLATFORM=offscreen build/bin/bench_openwindow [entities] [rounds]

#include "action/kactiondispatch.h"
#include "app/kcontextobjects.h"
#include "bench_parts.h"
#include "document/kdocument.h"
#include "document/kjobfile.h"
#include "settings/kmessageservice.h"
#include "settings/vxfile.h"
#include "view/kdrawingview.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double timed(const std::function<bool()> &call, bool *ok)
{
    QElapsedTimer t;
    t.start();
    if (!call())
        *ok = false;
    return t.nsecsElapsed() / 1e6;
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char *argv[])
{
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    QApplication app(argc, argv);
    const int n = std::max(1, argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000);
    const int rounds = std::max(1, argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 3);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    QDir::setCurrent(dir.path());
    KMessageService::setScripted({});
    VxFile::instance()->openDatabase();

    // The progress of the document's file operations reaches the dispatchers
    // through the main view, as in the program.
    const KJobProgressReporter shown = {
        [](double total) { emit KDrawingView::instance()->notifyStartProgress(total); },
        [](double value) { emit KDrawingView::instance()->notifyUpdateProgress(value); },
        [] { emit KDrawingView::instance()->notifyEndProgress(); }};
    jobProgressReporter() = shown;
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

    const QString job = dir.filePath(QStringLiteral("bench.vxc"));
    const QString dxf = dir.filePath(QStringLiteral("bench.dxf"));
    {
        KDocument doc;
        KEntityList parts;
        const int columns = int(std::ceil(std::sqrt(double(n))));
        for (int i = 0; i < n; ++i)
            parts.append(makeBenchPart(i, columns));
        doc.addEntities(parts, false);
        jobProgressReporter() = {};
        if (!KDocument::save(&doc, job) || !KDocument::save(&doc, dxf)) {
            std::fprintf(stderr, "cannot write the drawings\n");
            return 1;
        }
    }

    struct Case
    {
        const char *name;
        std::vector<double> library, program;
    };
    Case cases[] = {{"open job file", {}, {}},
                    {"save job file", {}, {}},
                    {"open DXF", {}, {}},
                    {"save DXF", {}, {}}};
    bool ok = true;
    KActionDispatch *dispatch = KActionDispatch::instance();
    for (int r = 0; r < rounds; ++r) {
        for (int c = 0; c < 2; ++c) {
            const QString &file = c == 0 ? job : dxf;
            const QString out = dir.filePath(c == 0 ? QStringLiteral("out.vxc") : QStringLiteral("out.dxf"));
            Case &open = cases[2 * c];
            Case &save = cases[2 * c + 1];
            // The library call: a document of its own, nobody following.
            jobProgressReporter() = {};
            {
                KDocument doc;
                open.library.push_back(timed([&] { return doc.open(file, true, true); }, &ok));
                save.library.push_back(timed([&] { return KDocument::save(&doc, out); }, &ok));
            }
            settle();
            // The program: the window's drawing through the dispatcher, from
            // an empty drawing like the library call (not timed: dropping the
            // drawing before).
            KDocument::currentDocument()->clear(false);
            dispatch->clear();
            settle();
            jobProgressReporter() = shown;
            open.program.push_back(timed([&] { return dispatch->openFile(file, true, true); }, &ok));
            settle();
            save.program.push_back(timed([&] { return dispatch->saveFile(out); }, &ok));
            settle();
            if (KDocument::currentDocument()->entityCount() != n)
                ok = false;
        }
    }
    std::printf("%d entities, medians of %d interleaved rounds (ms)\n", n, rounds);
    std::printf("%-14s %10s %10s %8s\n", "call", "library", "program", "ratio");
    for (const Case &c : cases) {
        const double lib = median(c.library), prog = median(c.program);
        std::printf("%-14s %10.1f %10.1f %8.2f\n", c.name, lib, prog, lib > 0 ? prog / lib : 0.0);
    }
    if (!ok)
        std::printf("a call failed\n");
    return ok ? 0 : 1;
}
