// The dispatcher object: its two instances and their documents, the
// properties, the connections it makes, and the few commands that belong to
// the object itself.

#include "kactiondispatch.h"

#include "document/kdocument.h"
#include "entity/kentity.h"
#include "entity/kentitycomposite.h"
#include "process/kprocessparameter.h"
#include "settings/klongcommand.h"
#include "settings/kusersetting.h"
#include "view/kdrawingview.h"
#include "view/kundocommand.h"
#include "view/kundocommand.h"
#include "view/kviewdispatch.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QFile>
#include <QSet>

#include <cmath>
#include <cstring>

KActionDispatch::KActionDispatch(DocumentProvider provider, QObject *parent)
    : QUndoStack(parent)
    , m_documentProvider(std::move(provider))
{
    if (!m_documentProvider)
        m_documentProvider = [] { return KDocument::currentDocument(); };

    KViewDispatch::instance()->setCurrentOperation(QStringLiteral("select"));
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
    connect(view, &KDrawingView::notifyStartProgress, this, &KActionDispatch::startProgress);
    connect(view, &KDrawingView::notifyUpdateProgress, this, &KActionDispatch::updateProgress);
    connect(view, &KDrawingView::notifyEndProgress, this, &KActionDispatch::endProgress);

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

    connect(view, &KDrawingView::selectedCountChanged, this, &KActionDispatch::updateSelectInfo);
    // A command, an undo or a redo can change the drawing while the number
    // of selected entities stays (a rotation, a paste undone with the
    // selection elsewhere): the summary follows every step of the stack and
    // every change of the entity count. The refresh after a step runs once
    // the step is done, so a burst of steps costs one recount.
    connect(view, &KDrawingView::entitiesCountChanged, this, &KActionDispatch::updateSelectInfo);
    m_selectInfoRefresh.setSingleShot(true);
    m_selectInfoRefresh.setInterval(0);
    connect(&m_selectInfoRefresh, &QTimer::timeout, this, [this] {
        KDrawingView::instance()->recount();
        updateSelectInfo();
    });
    connect(this, &QUndoStack::indexChanged, &m_selectInfoRefresh, qOverload<>(&QTimer::start));
    // An undo or a redo brings back the selection of its step (a group, or
    // the entities a group replaced): the group button follows it at once.
    connect(this, &QUndoStack::indexChanged, this, [this] { setSelectTypeA(!isSelectGroup()); });
}

KActionDispatch::~KActionDispatch()
{
    // A progress this dispatcher started ends with it.
    if (m_longCommandMarked)
        KLongCommand::end();
    // The stack empties itself once this part of the object is gone: its
    // last index change must not ask the document provider any more.
    disconnect(this, &QUndoStack::indexChanged, this, nullptr);
    // The display program ends with the dispatcher rather than outliving it
    // unowned.
    if (m_displayProcess.state() != QProcess::NotRunning) {
        m_displayProcess.terminate();
        m_displayProcess.waitForFinished(1000);
    }
}

KActionDispatch *KActionDispatch::instance()
{
    static KActionDispatch dispatch([] { return KDocument::document(KDocument::currentIndex()); });
    // Deleting a group brings the interface back to selecting whole groups.
    static const bool hooked = [] {
        KUndoCommand::setGroupRemovedHook([] { dispatch.setSelectTypeA(true); });
        // A command refused while a long command runs says so in the
        // drawing's information line.
        KLongCommand::setReporter([](const QString &reason) { emit KDrawingView::instance()->notifyDrawInfo(reason); });
        return true;
    }();
    Q_UNUSED(hooked)
    return &dispatch;
}

KActionDispatch *KActionDispatch::slaveInstance()
{
    static KActionDispatch dispatch([] { return KDocument::document(1 - KDocument::currentIndex()); });
    return &dispatch;
}

int KActionDispatch::currentDocumentIndex() { return KDocument::currentIndex(); }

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

QList<int> KActionDispatch::countByLayerIndex()
{
    QList<int> counts;
    for (int i = 0; i < 20; ++i)
        counts.append(0);
    KDocument *doc = document();
    const int total = doc->entityCount();
    if (total == 0)
        counts[1] = 1;
    for (const KEntityHandle &entity : doc->entities()) {
        // Entities on a layer beyond the table are not counted.
        const int layer = entity ? entity->layer() : -1;
        if (layer >= 0 && layer < counts.size())
            ++counts[layer];
    }
    if (total == counts.at(0))
        counts[1] = 1;
    // Read by name: the process parameters publish it as a per-layer list.
    const QVariantList steam = KProcessParameter::instance()->property("isSteamDecoating").toList();
    for (int i = 0; i <= 16 && i < steam.size(); ++i) {
        if (steam.at(i).toBool()) {
            counts[18] = 1;
            break;
        }
    }
    return counts;
}

void KActionDispatch::slotAddEntity(void *pEntity, bool isStateChanged)
{
    if (!pEntity) {
        qWarning("slotAddEntity: no entity given");
        return;
    }
    // The emitter built the entity with new; the document owns it from here.
    // One that arrives while a long command runs (an open filling the
    // drawing) waits until the command has ended.
    const KEntityHandle entity(static_cast<KEntity *>(pEntity));
    KLongCommand::whenFree(this, [this, entity, isStateChanged] {
        if (KDocument *doc = document())
            doc->addEntity(entity, isStateChanged);
    });
}

void KActionDispatch::reset()
{
    KViewDispatch *canvas = KViewDispatch::instance();
    KDrawingView *view = KDrawingView::instance();
    const QString operation = canvas->currentOperation();
    if (operation == QLatin1String("drawPolyline")) {
        // The canvas finishes or cancels the polyline on this signal.
        emit notifyReset();
        return;
    }
    if (operation == QLatin1String("drag")) {
        view->setDragX(0);
        view->setDragY(0);
    }
    if (operation == QLatin1String("select")) {
        const KEntityList selected = document()->selectedEntities();
        if (selected.isEmpty())
            return;
        for (const KEntityHandle &entity : selected)
            entity->setState(KEntity::SelectedState | KEntity::CutDoneState, false);
        emit view->notifyUpdate();
        emit notifyReset();
        return;
    }
    canvas->setCurrentOperation(QStringLiteral("select"));
    emit view->notifyDrawInfo(tr("取消"));
    emit notifyReset();
}

void KActionDispatch::selectionChanged() { instance()->m_selectInfoRefresh.start(); }

void KActionDispatch::updateSelectInfo()
{
    KActionDispatch *main = instance();
    KDrawingView *view = KDrawingView::instance();
    QString text;
    if (view->selectedCount() != 0) {
        const KEntityList selected = main->document()->selectedEntities();
        QRectF box;
        double length = 0;
        for (const KEntityHandle &entity : selected)
            box = box.isNull() ? entity->extentsRect() : box.united(entity->extentsRect());
        // A group has no contour of its own: its members are measured.
        for (const KEntityHandle &entity : flattenEntitys(selected, false, false)) {
            entity->buildEdgeChain();
            for (const KEdge &edge : entity->edgeChain.edges)
                length += edge.length();
        }
        if (selected.isEmpty())
            box = QRectF(0, 0, 400, 400);
        const bool chinese = KUserSetting::instance()->languageType() == 0;
        text = QString::asprintf("%s:(%.2lf, %.2lf) %s:%d %s:%d %s:%.2lfmm ", chinese ? "尺寸" : "size", box.width(),
                                 box.height(), chinese ? "选中" : "selects", view->selectedCount(),
                                 chinese ? "全部" : "all", view->entitiesCount(), chinese ? "长度" : "length", length);
    }
    main->setSelectEntitysInfo(text);
}
void KActionDispatch::switchDocument()
{
    // The history of the document that is left, as copies.
    const int keptIndex = index();
    QList<KUndoCommand *> history;
    for (int i = 0; i < count(); ++i) {
        if (const auto *c = dynamic_cast<const KUndoCommand *>(command(i)))
            history.append(c->clone());
    }
    const int a = m_documentIndex;
    const int b = KDocument::currentIndex();
    KDocument *next = KDocument::document(a);
    if (a == b || !next) {
        qDeleteAll(history);
    } else {
        // The commands parked before belong to the stack by now (and went with it).
        KDocument *left = KDocument::document(b);
        left->undoCommands = history;
        left->undoIndex = keptIndex;
        KDocument::setCurrentIndex(a);
        setDocumentIndex(1 - a);
        clear();
        // The history comes back without touching the drawing.
        const QList<KUndoCommand *> parked = next->undoCommands;
        next->undoCommands.clear();
        for (KUndoCommand *c : parked) {
            c->active = false;
            push(c);
            c->active = true;
        }
        while (index() > next->undoIndex && index() > 0) {
            auto *c = dynamic_cast<KUndoCommand *>(const_cast<QUndoCommand *>(command(index() - 1)));
            if (c)
                c->active = false;
            // The stack's own step: the rebuild is no edit, so the editing
            // refusals of undo() do not apply.
            QUndoStack::undo();
            if (c)
                c->active = true;
        }
    }
    emit KDrawingView::instance()->notifyUpdate();
    KDrawingView::slaveInstance()->fitCutRange();
}
