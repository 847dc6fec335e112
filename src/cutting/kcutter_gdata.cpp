// The G-data import of the cutter: the track of a file of straight moves
// added to the drawing as one polyline.

#include "kcutter.h"
#include "kgdataimport.h"

#include "action/kactiondispatch.h"
#include "entity/kentitypolyline.h"
#include "settings/kmessageservice.h"
#include "view/kundocommand.h"

#include <QDebug>
#include <QFile>

// The track is read completely before the drawing is touched, so a cancelled dialog, a file that
// does not open or a track without vertices leaves the drawing as it was.
void KCutter::analysis_g_Data()
{
    const QString name = KActionDispatch::fileDialogs().open(QString(), QString(), QStringLiteral("*.g"));
    if (name.isEmpty())
        return;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    const KGDataTrack track = readGDataTrack(file);
    qDebug().noquote() << track.header;
    // Skipped lines do not stop the import: the operator is told their number and the vertices
    // that were read still go in.
    if (track.skippedLines > 0) {
        const QString text = tr("G代码文件中有 %1 行无法识别, 已跳过").arg(track.skippedLines);
        qWarning().noquote() << name << text;
        KMessageService::warning(QStringLiteral("Varnex"), text);
    }
    if (track.vertices.isEmpty())
        return;
    const KEntityHandle polyline = makeEntity<KEntityPolyline>(track.vertices)->clone();
    // The polyline goes in as one command on the stack, with nothing in the list before it.
    KActionDispatch::instance()->push(
        new KModifyEntityCommand(KEntityList(), KEntityList{polyline}, tr("data Analysis")));
}
