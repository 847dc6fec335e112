#pragma once

// KDxfPreView: the preview pane of the open dialog. It reads the file under
// the dialog's cursor into a document of its own (job files without their
// process parameters, DXF files through the quick reader's preview when quick
// reading is on), fits it into the 400 x 470 pane and draws it on black; the
// operator pans it with a held button and zooms it with the wheel. The info
// text gives the drawing's size and entity count. Nothing here marks the
// drawing on screen changed.
//
// The file is read on a worker thread, so a file that takes long to read
// never freezes the dialog: the pane shows the last preview until the read
// is done, a newer file (or closing the dialog) cancels a read still
// running, and only the newest read is shown.

#include "entity/kentity.h"

#include <QFutureWatcher>
#include <QImage>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QString>

#include <atomic>
#include <memory>

class KDocument;

class KDxfPreView : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(bool previewEnabled READ previewEnabled WRITE setPreviewEnabled NOTIFY previewEnabledChanged)
    Q_PROPERTY(QString infoText READ infoText NOTIFY infoTextChanged)
    Q_PROPERTY(QString currentFile READ currentFile NOTIFY currentFileChanged)
    Q_PROPERTY(double previewScale READ previewScale NOTIFY viewChanged)
    Q_PROPERTY(QPointF previewOffset READ previewOffset NOTIFY viewChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    static constexpr int paneWidth = 400;
    static constexpr int paneHeight = 470;
    static constexpr double minScale = 0.01;
    static constexpr double maxScale = 10000.0;

    explicit KDxfPreView(QQuickItem *parent = nullptr);
    ~KDxfPreView() override;

    // The scale (pixels per unit) and offset (pixel of the world origin) that
    // fit box into the pane with a margin of a tenth. Non-finite boxes give
    // scale 1 at the pane's centre.
    static void fit(const QRectF &box, double *scale, QPointF *offset);

    bool previewEnabled() const;
    // Ticking shows the last offered file again; unticking clears the pane
    // and the info text. Kept in the setting isOpenFileShowPreView.
    void setPreviewEnabled(bool enabled);
    QString infoText() const { return m_infoText; }
    QString currentFile() const { return m_currentFile; }
    double previewScale() const { return m_scale; }
    QPointF previewOffset() const { return m_offset; }
    const QImage &image() const { return m_image; }

    // Shows the file at path (a local path or a file URL) once it has been
    // read. A path that is empty or names no file changes nothing; a file
    // that gives no entity (not a drawing, refused, cut short, empty)
    // clears the pane, and the info text says why (noPreviewReason).
    Q_INVOKABLE void showPreview(const QString &path);
    // True while a file is being read for the pane.
    bool busy() const { return m_busy; }
    // Why a file read for the pane gave no entity: not a drawing file, not
    // read (damaged, cut short, past the import limits), or no entity in it.
    static QString noPreviewReason(const QString &path, bool readOk);
    // Zoom about a pane point: a negative delta zooms out (x 0.7), any other
    // in (/ 0.7), within minScale..maxScale; the world point under p stays.
    Q_INVOKABLE void zoomAt(double delta, const QPointF &p);
    Q_INVOKABLE void pan(const QPointF &delta);

    void paint(QPainter *painter) override;

signals:
    void previewEnabledChanged();
    void infoTextChanged();
    void currentFileChanged();
    void viewChanged();
    void busyChanged();
    // A read has ended and its result is on the pane (or gave nothing).
    void previewReady();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    // What a read on the worker thread gives.
    struct Read
    {
        quint64 generation = 0;
        QString path;
        bool quick = false; // read by the quick reader into loadedEntities
        bool ok = false;
        int units = 0; // drawing unit the file declares (quick reads)
        KEntityList entities;
        std::shared_ptr<KDocument> document; // the document read into
    };
    static Read read(quint64 generation, const QString &path, bool quick, const QPointF &target,
                     std::shared_ptr<std::atomic<bool>> cancel);
    void cancelRead();
    void takeRead(const Read &read);
    void setBusy(bool busy);
    bool active() const;
    void redraw();
    bool drawsWhole() const;

    std::shared_ptr<KDocument> m_document;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    QList<QFutureWatcher<Read> *> m_reads;
    quint64 m_generation = 0;
    bool m_busy = false;
    QImage m_image;
    QString m_infoText;
    QString m_currentFile;
    double m_scale = 1.0;
    QPointF m_offset;
    QPointF m_lastPos;
};
