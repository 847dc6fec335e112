// The unit count of the production report's progress bar.
#include "kcuttingprocess.h"

#include "kcutter.h"
#include "kcutterreportsheet.h"
#include "kcuttingmanager.h"
#include "motion/kcutpathquene.h"

#include <QDebug>

int KCuttingProcess::genProgressBar()
{
    KCutterReportSheet *sheet = KCutterReportSheet::instance();
    KCuttingManager *manager = KCuttingManager::instance();
    const QList<KEntityHandle> sources = manager->collectCutEntities();
    QList<KEntityHandle> working = sources;
    manager->rotateByPlacement(working);
    // The report's estimate walks the same units on its own queue; the
    // job's queue stays as a running or paused job left it.
    KCutPathQuene queue;
    int units = 0;
    try {
        queue.setCutData(working, sources);
        queue.startCompute(KCutter::instance()->cutType());
        for (;;) {
            queue.setUnitCursor(units);
            if (!queue.unitAt(units, &sheet->stopProduceFlag()).isValid)
                break;
            ++units;
        }
    } catch (const QString &text) {
        qInfo().noquote() << text;
    }
    queue.reset();
    // One step per cut unit and one per empty move between them.
    sheet->setShapeIndex(2.0 * units);
    return units;
}
