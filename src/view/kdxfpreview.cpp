/*
 * Reads a drawing file on a worker thread, fits it into a fixed pane and renders it to an image
 * that paint() merely copies to the screen. showPreview stops the read before it, starts read()
 * and leaves the outcome to takeRead, which runs when the watcher reports the end. takeRead
 * installs the document, gets scale and offset from fit and calls redraw; zoomAt and pan change
 * the same two values and redraw again. A generation number ties a result to its request, so a
 * late one is dropped. The worker touches no member of the pane: it gets values and a shared
 * cancel flag.
 */
#include "kdxfpreview.h"

#include "kdrawingview.h"

#include "document/kdocument.h"
#include "document/kimportcancel.h"
#include "settings/kusersetting.h"

#include <QtConcurrent>

#include <QCursor>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <QWheelEvent>

#include <cmath>

namespace {

bool isJobFile(const QString &path)
{
    return path.endsWith(QLatin1String(".vxc"), Qt::CaseInsensitive);
}

// Only a lower-case file: prefix marks a URL; other text passes unchanged as a local path.
QString localPath(const QString &pathOrUrl)
{
    if (pathOrUrl.startsWith(QLatin1String("file:")))
        return QUrl(pathOrUrl).toLocalFile();
    return pathOrUrl;
}

bool finite(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

} // namespace

KDxfPreView::KDxfPreView(QQuickItem *parent)
    : QQuickPaintedItem(parent)
    , m_document(std::make_shared<KDocument>())
    , m_image(500, 500, QImage::Format_ARGB32)
{
    m_image.fill(Qt::white);
    // A QQuickItem accepts no mouse button by default; without this no press, and so no drag,
    // would reach the handlers below.
    setAcceptedMouseButtons(Qt::AllButtons);
    setImplicitSize(paneWidth, paneHeight);
}

KDxfPreView::~KDxfPreView()
{
    // A read still running is stopped and waited for; its result is dropped.
    cancelRead();
    // The disconnect comes before the wait so that no finished signal reaches a pane being
    // destroyed. It also drops the lambda that would have released the watcher, hence the delete
    // here.
    for (QFutureWatcher<Read> *watcher : qAsConst(m_reads)) {
        watcher->disconnect(this);
        watcher->waitForFinished();
        delete watcher;
    }
}

KDxfPreView::Read KDxfPreView::read(quint64 generation, const QString &path, bool quick, const QPointF &target,
                                    std::shared_ptr<std::atomic<bool>> cancel)
{
    // The shared_ptr parameter keeps the flag alive for the whole read, even after cancelRead has
    // dropped the pane's own share.
    const KImportCancel::Scope scope(cancel.get());
    Read result;
    result.generation = generation;
    result.path = path;
    // A job file never counts as quick, so takeRead treats it as a full document whatever the
    // setting says.
    result.quick = quick && !isJobFile(path);
    result.document = std::make_shared<KDocument>();
    try {
        if (isJobFile(path)) {
            // A job file's process parameters and settings stay where they are.
            result.ok = result.document->readJobFile(path, true, false);
            result.entities = result.document->entities();
        } else if (result.quick) {
            result.entities = KDocument::readDxfQuick(path, target, &result.ok, &result.units);
        } else {
            result.ok = result.document->open(path, true, false);
            result.entities = result.document->entities();
        }
    } catch (const std::exception &) {
        result.ok = false; // cancelled
        result.entities.clear();
    }
    // A reader may also stop without throwing; the part it had read by then is discarded.
    if (KImportCancel::requested())
        result.entities.clear();
    return result;
}

void KDxfPreView::cancelRead()
{
    // The flag is raised before the pane lets go of it; the worker's share still sees the change.
    if (m_cancel)
        m_cancel->store(true);
    m_cancel.reset();
}

void KDxfPreView::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void KDxfPreView::fit(const QRectF &box, double *scale, QPointF *offset)
{
    const QPointF c = box.center();
    // Here a is units per pixel, and the larger ratio makes both sides fit. A box of 800 x 470
    // gives max(2, 1) * 1.1 = 2.2, so its width takes about 364 of the 400 pixels. The centre is
    // tested too, because std::max can pass over a NaN in its second argument.
    double a = std::max(box.width() / paneWidth, box.height() / paneHeight) * 1.1;
    if (!std::isfinite(a) || !finite(c)) {
        *scale = 1.0;
        *offset = QPointF(paneWidth / 2.0, paneHeight / 2.0);
        return;
    }
    // The bounds apply to units per pixel. A box without extent has a = 0, which is raised to 0.01
    // and gives scale 100 instead of a division by zero.
    a = qBound(minScale, a, maxScale);
    *scale = 1.0 / a;
    *offset = QPointF(paneWidth / 2.0 - c.x() * *scale, c.y() * *scale + paneHeight / 2.0);
}

bool KDxfPreView::previewEnabled() const
{
    return KUserSetting::instance()->isOpenFileShowPreView();
}

void KDxfPreView::setPreviewEnabled(bool enabled)
{
    KUserSetting *setting = KUserSetting::instance();
    if (setting->isOpenFileShowPreView() != enabled) {
        setting->setIsOpenFileShowPreView(enabled);
        emit previewEnabledChanged();
    }
    if (enabled) {
        showPreview(m_currentFile);
    } else {
        if (!m_infoText.isEmpty()) {
            m_infoText.clear();
            emit infoTextChanged();
        }
        m_image = QImage();
        update();
    }
}

// Uses the same two conditions as read(), because a quick read and a full read leave their
// entities in different places of the document.
bool KDxfPreView::drawsWhole() const
{
    return !isJobFile(m_currentFile) && KUserSetting::instance()->isQuickReadFile();
}

void KDxfPreView::showPreview(const QString &pathOrUrl)
{
    const QString path = localPath(pathOrUrl);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    if (m_currentFile != path) {
        m_currentFile = path;
        emit currentFileChanged();
    }
    // The path is remembered even with the preview off, so that ticking it later can show this
    // file.
    if (!previewEnabled())
        return;

    // The newest file is the one to show: a read still running is stopped.
    cancelRead();
    // Each read gets a flag of its own: clearing a reused one would revive the read just
    // cancelled.
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    const quint64 generation = ++m_generation;
    const bool quick = KUserSetting::instance()->isQuickReadFile();
    auto *watcher = new QFutureWatcher<Read>();
    m_reads.append(watcher);
    // Connected before setFuture, so that even a read that ends at once is reported.
    connect(watcher, &QFutureWatcher<Read>::finished, this, [this, watcher] {
        m_reads.removeAll(watcher);
        const Read result = watcher->result();
        watcher->deleteLater();
        takeRead(result);
    });
    setBusy(true);
    watcher->setFuture(QtConcurrent::run(&KDxfPreView::read, generation, path, quick, KDocument::quickCentringTarget(),
                                         m_cancel));
}

void KDxfPreView::takeRead(const Read &result)
{
    if (result.generation != m_generation)
        return; // a newer file is being read
    setBusy(false);
    // A quick read fills the document the pane already has; any other read brings its own, which
    // replaces it.
    if (result.quick) {
        // The quick open that follows may take these entities.
        m_document->clear(false);
        m_document->takeQuickPreview(result.path, result.entities, result.ok, result.units);
    } else if (result.document) {
        m_document = result.document;
    }
    const KEntityList &entities = result.entities;
    if (entities.isEmpty()) {
        // Nothing of the last file stays on the pane: the operator reads why.
        m_image = QImage();
        update();
        m_infoText = noPreviewReason(result.path, result.ok);
        emit infoTextChanged();
        emit previewReady();
        return;
    }

    QRectF box;
    bool first = true;
    for (const KEntityHandle &e : entities) {
        const QRectF r(QPointF(e->minX, e->minY), QPointF(e->maxX, e->maxY));
        box = first ? r : box.united(r);
        first = false;
    }
    m_infoText = QString::asprintf("size:%.2lfmm * %.2lfmm count:%d ", box.width(), box.height(), int(entities.size()));
    emit infoTextChanged();
    fit(box, &m_scale, &m_offset);
    emit viewChanged();
    redraw();
    emit previewReady();
}

QString KDxfPreView::noPreviewReason(const QString &path, bool readOk)
{
    if (!isJobFile(path) && !path.endsWith(QLatin1String(".dxf"), Qt::CaseInsensitive))
        return tr("不是图纸文件（.dxf 或 .vxc），无法预览");
    if (!readOk)
        return tr("文件无法读取：已损坏、不完整或超出导入上限，无法预览");
    return tr("文件中没有可以预览的图形");
}

bool KDxfPreView::active() const
{
    return previewEnabled() && !m_currentFile.isEmpty();
}

void KDxfPreView::zoomAt(double delta, const QPointF &p)
{
    if (!active() || !std::isfinite(delta) || !finite(p))
        return;
    const double s = m_scale;
    const double next = qBound(minScale, delta < 0 ? s * 0.7 : s / 0.7, maxScale);
    // The offset needs both the old and the new scale to hold the world point under p. With s = 1,
    // p.x = 100 and offset.x = 200, zooming out gives 100 + 100 * 0.7 = 170, and world x stays
    // -100.
    m_offset = QPointF(p.x() - (p.x() - m_offset.x()) / s * next, p.y() + (m_offset.y() - p.y()) / s * next);
    m_scale = next;
    emit viewChanged();
    redraw();
}

void KDxfPreView::pan(const QPointF &delta)
{
    if (!active() || !finite(delta))
        return;
    m_offset += delta;
    emit viewChanged();
    redraw();
}

void KDxfPreView::redraw()
{
    QImage image(paneWidth, paneHeight, QImage::Format_ARGB32);
    image.fill(Qt::black);
    {
        // The inner block ends the painter before the image is handed to m_image.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        if (drawsWhole())
            KDrawingView::drawWholeDocument(m_document.get(), &painter, m_scale, m_offset);
        else
            KDrawingView::drawClippedDocument(m_document.get(), &painter, paneWidth, paneHeight, m_scale, m_offset);
    }
    m_image = image;
    update();
}

void KDxfPreView::paint(QPainter *painter)
{
    if (!m_image.isNull())
        painter->drawImage(QPointF(0, 0), m_image);
}

void KDxfPreView::mousePressEvent(QMouseEvent *event)
{
    m_lastPos = event->localPos();
    setCursor(Qt::OpenHandCursor);
    // Accepting the press makes this item the mouse grabber; otherwise no moves or release would
    // follow.
    event->accept();
}

void KDxfPreView::mouseMoveEvent(QMouseEvent *event)
{
    pan(event->localPos() - m_lastPos);
    m_lastPos = event->localPos();
    event->accept();
}

void KDxfPreView::mouseReleaseEvent(QMouseEvent *event)
{
    setCursor(Qt::ArrowCursor);
    event->accept();
}

void KDxfPreView::wheelEvent(QWheelEvent *event)
{
    // Only the sign of the angle counts, so each wheel event is one zoom step however far the
    // wheel turned.
    zoomAt(event->angleDelta().y(), event->position());
    event->accept();
}
