// The production report of a sheet of 10^4 parts, a timed driver: from the
// operator's press to the preview (the picture, the cut units counted, the
// size and length, the estimate's two walks) and the page drawn as the
// preview draws it. Goal: the preview within 1 s. Each stage is timed apart.
//
// Run: bench_report [parts, default 10000] [repetitions, default 3]

#include "cutting/kcutestimate.h"
#include "cutting/kcutter.h"
#include "cutting/kcutterreportsheet.h"
#include "document/kdocument.h"
#include "entity/kentitypolyline.h"
#include "process/kprocessparameter.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// The first corner is repeated as the fifth vertex to close the outline. Layer 1 is the one whose
// line speed main sets.
KEntityHandle square(double x, double y, double size)
{
    QList<KBulgeVertex> v;
    for (const QPointF &p : {QPointF(x, y), QPointF(x + size, y), QPointF(x + size, y + size), QPointF(x, y + size),
                             QPointF(x, y)}) {
        KBulgeVertex b;
        b.x = p.x();
        b.y = p.y();
        v << b;
    }
    KEntityHandle e = makeEntity<KEntityPolyline>(v);
    e->setLayer(1, false);
    return e;
}

// Empties the current document, then fills it with 5 mm squares at a pitch of 8 mm, row by row.
// For 10000 parts there are 100 columns, so part 101 lands in column 1, row 1, at (18, 18). The
// order numbers start at 1.
void place(int count)
{
    KDocument *doc = KDocument::currentDocument();
    for (const KEntityHandle &e : doc->entities())
        doc->removeEntity(e, false);
    const int cols = int(std::ceil(std::sqrt(double(count))));
    for (int i = 0; i < count; ++i) {
        KEntityHandle e = square(10 + (i % cols) * 8, 10 + (i / cols) * 8, 5);
        e->order = i + 1;
        doc->addEntity(e, false);
    }
}

// Reading also restarts the timer, so successive calls give the times of successive stages.
// Anything placed between two calls is charged to the later one.
double ms(QElapsedTimer &t)
{
    const double v = t.nsecsElapsed() / 1e6;
    t.restart();
    return v;
}

} // namespace

int main(int argc, char **argv)
{
    // The platform is read when the application object is built, so this has to come first. A
    // value already set by the caller is kept.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int parts = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    const int repetitions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    QTemporaryDir dir;
    // Relative paths used from here on resolve inside the temporary directory, which is removed
    // when dir goes out of scope.
    QDir::setCurrent(dir.path());
    KMessageService::setScripted({});
    QList<double> lineSpeed = KProcessParameter::instance()->lineSpeed();
    // Only entry 1 is changed and the whole list written back; the list must already hold at least
    // two entries.
    lineSpeed[1] = 100;
    KProcessParameter::instance()->setLineSpeed(lineSpeed);
    KUserSetting::instance()->setShowBillingInfo(true);
    place(parts);

    KCutterReportSheet *sheet = KCutterReportSheet::instance();
    std::vector<double> totals;
    for (int r = 0; r < repetitions; ++r) {
        // The stages one by one, as the report task runs them.
        QElapsedTimer t;
        t.start();
        sheet->produceShapeImage();
        const double picture = ms(t);
        KCutter::instance()->genProgressBar();
        const double units = ms(t);
        sheet->getLengthByCoreLib();
        const double length = ms(t);
        GetEstimateTime *estimate = GetEstimateTime::instance();
        // The estimate runs in its own thread. Waiting for it at once makes the stage synchronous,
        // so its time includes starting the thread.
        estimate->start(QThread::TimeCriticalPriority);
        estimate->wait();
        const double estimated = ms(t);
        QImage page(794, 1123, QImage::Format_RGB32);
        // A new QImage holds uninitialised pixels, so the page is filled before anything is drawn
        // on it.
        page.fill(Qt::white);
        sheet->renderPage(&page, page.rect());
        const double drawn = ms(t);

        // The whole report from the press, to the preview and its page.
        std::atomic<bool> shown{false};
        // The callback draws the page before it sets the flag, so the measured time includes
        // drawing. It captures locals of this iteration by reference and must be taken off the
        // sheet before they go.
        sheet->setPreviewer([&] {
            QImage p(794, 1123, QImage::Format_RGB32);
            p.fill(Qt::white);
            sheet->renderPage(&p, p.rect());
            shown = true;
        });
        QElapsedTimer whole;
        whole.start();
        sheet->produceWorkReport();
        // The report goes on after the call returns, so events are pumped until the preview is
        // shown. After 600000 ms the wait gives up, and that time enters the totals as a missed
        // goal would.
        while (!shown && whole.elapsed() < 600000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const double total = whole.nsecsElapsed() / 1e6;
        // The total is already taken, so work after the preview is not counted. The report still
        // has to finish before the previewer is removed and the next repetition starts.
        while (sheet->isProducing())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        sheet->setPreviewer({});
        totals.push_back(total);
        std::printf("report %6d parts  press to preview %8.1f ms  (picture %.1f, cut units %.1f, size and length %.1f, "
                    "estimate %.1f, page %.1f ms)  cut length %s m, %s piercings\n",
                    parts, total, picture, units, length, estimated, drawn, qPrintable(sheet->cutLength()),
                    qPrintable(sheet->doPunchTimes()));
    }
    std::sort(totals.begin(), totals.end());
    // There is at least one repetition, so the index is valid. Three totals give the middle one,
    // four the upper of the two middle ones.
    const double median = totals[totals.size() / 2];
    std::printf("report %6d parts  median press to preview %.1f ms  goal 1000 ms: %s\n", parts, median,
                median <= 1000 ? "met" : "missed");
    KMessageService::stopScripted();
    // The exit code is 0 whether the goal was met or missed; only the printed line tells.
    return 0;
}
