// The dispatcher object: its two instances and their documents, the
// properties, the connections it makes, and the few commands that belong to
// the object itself.

#include "kactiondispatch.h"

#include "document/kdocument.h"
#include "view/kdrawingview.h"
#include "view/kviewdispatch.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QFile>
#include <QSet>

#include <atomic>
#include <cmath>
#include <cstring>

namespace {

std::atomic<int> g_currentDocumentIndex{0};

} // namespace

KActionDispatch::KActionDispatch(DocumentProvider provider, QObject *parent)
    : QUndoStack(parent)
    , m_documentProvider(std::move(provider))
{
    if (!m_documentProvider)
        m_documentProvider = [] { return KDocument::currentDocument(); };

    QMetaObject::invokeMethod(KViewDispatch::instance(), "setCurrentOperation", Q_ARG(QString, QStringLiteral("select")));
    setBeInOpenFile(false);
    setUndoLimit(undoLimitCount);

    const QList<QColor> &colors = defaultLayerColors();
    for (int i = 0; i < colors.size(); ++i) {
        m_layerColor.append(colors.at(i));
        m_layerFrozen.append(false);
        m_layerVisible.append(true);
    }

    // The document's file operations report their progress through the main
    // view; both dispatchers follow it.
    KDrawingView *view = KDrawingView::instance();
    connect(view, SIGNAL(notifyStartProgress(double)), this, SLOT(startProgress(double)));
    connect(view, SIGNAL(notifyUpdateProgress(double)), this, SLOT(updateProgress(double)));
    connect(view, SIGNAL(notifyEndProgress()), this, SLOT(endProgress()));

    setIsEnableActionProgress(false);
    setCurrentProgress(0);
    setAllProgress(100);
    setProgressUpdateRatio(0);
    setIsProcessDialogShow(false);
    setIsHandVisioning(false);
    setHasDragCopy(false);
    setHasCopyData(false);
    setDocumentIndex(1);
    setImportOperate(false);
    setSelectTypeA(true);

    // Requests of worker threads: the worker waits for the slot's answer.
    connect(this, &KActionDispatch::notifyVisionScaleFailedEnsureContinue, this,
            &KActionDispatch::visionScaleFailedEnsureContinue, Qt::BlockingQueuedConnection);
    connect(this, &KActionDispatch::notifySetDoubleInterpCoord, this, &KActionDispatch::setDoubleInterpCoord,
            Qt::BlockingQueuedConnection);
    connect(this, qOverload<bool>(&KActionDispatch::notifyDoubleInterpSelectCoord), this,
            qOverload<bool>(&KActionDispatch::doubleInterpSelectCoord), Qt::BlockingQueuedConnection);
    connect(this, qOverload<>(&KActionDispatch::notifyDoubleInterpSelectCoord), this,
            qOverload<>(&KActionDispatch::doubleInterpSelectCoord), Qt::BlockingQueuedConnection);
    connect(this, &KActionDispatch::notifySwitchDocument, this, &KActionDispatch::switchDocument,
            Qt::BlockingQueuedConnection);
    connect(this, &KActionDispatch::notifyMessageBox, this, &KActionDispatch::messageBox,
            Qt::BlockingQueuedConnection);

    connect(view, SIGNAL(selectedCountChanged()), this, SLOT(updateSelectInfo()));
}

KActionDispatch::~KActionDispatch()
{
    // The display program ends with the dispatcher rather than outliving it
    // unowned.
    if (m_displayProcess.state() != QProcess::NotRunning) {
        m_displayProcess.terminate();
        m_displayProcess.waitForFinished(1000);
    }
}

KActionDispatch *KActionDispatch::instance()
{
    static KActionDispatch dispatch([] { return KDocument::currentDocument(); });
    return &dispatch;
}

KActionDispatch *KActionDispatch::slaveInstance()
{
    static KActionDispatch dispatch([] { return KDocument::currentDocument(); });
    return &dispatch;
}

int KActionDispatch::currentDocumentIndex() { return g_currentDocumentIndex.load(); }

KDocument *KActionDispatch::document() const { return m_documentProvider(); }

const QList<QColor> &KActionDispatch::defaultLayerColors()
{
    static const QList<QColor> colors = {
        QColor(0xFF, 0x00, 0x00), QColor(0x00, 0xFF, 0x00), QColor(0xFF, 0xCC, 0x80), QColor(0x3F, 0x51, 0xB5),
        QColor(0x03, 0xA9, 0xF4), QColor(0x00, 0x96, 0x88), QColor(0x8B, 0xC3, 0x4A), QColor(0xFF, 0xEB, 0x3B),
        QColor(0xFF, 0x98, 0x00), QColor(0x79, 0x55, 0x48), QColor(0x60, 0x7D, 0x8B), QColor(0xEF, 0x9A, 0x9A),
        QColor(0xCE, 0x93, 0xD8), QColor(0x9F, 0xA8, 0xDA), QColor(0x81, 0xD4, 0xFA), QColor(0x80, 0xCB, 0xC4),
        QColor(0xC5, 0xE1, 0xA5), QColor(0xFF, 0xF5, 0x9D), QColor(0xFF, 0xCC, 0x80), QColor(0xBC, 0xAA, 0xA4),
    };
    return colors;
}

bool KActionDispatch::same(const double &a, const double &b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

bool KActionDispatch::event(QEvent *e) { return QUndoStack::event(e); }

void KActionDispatch::notAvailable(const char *command) const
{
    static QSet<QByteArray> told;
    const QByteArray name(command);
    if (told.contains(name))
        return;
    told.insert(name);
    qInfo().noquote() << QStringLiteral("%1: 该命令尚未提供").arg(QString::fromLatin1(name));
}

void KActionDispatch::shareEdge() {}

bool KActionDispatch::fileIsExists(QString file) { return !file.isEmpty() && QFile::exists(file); }

void KActionDispatch::slotAddEntity(void *pEntity) { slotAddEntity(pEntity, true); }

void KActionDispatch::reset() { notAvailable("reset"); }
void KActionDispatch::updateSelectInfo() { notAvailable("updateSelectInfo"); }
QList<int> KActionDispatch::countByLayerIndex() { notAvailable("countByLayerIndex"); return {}; }
void KActionDispatch::slotAddEntity(void *pEntity, bool isStateChanged) { Q_UNUSED(pEntity) Q_UNUSED(isStateChanged) notAvailable("slotAddEntity"); }
void KActionDispatch::switchDocument() { notAvailable("switchDocument"); }
