#pragma once

#include <QMutex>
#include <QObject>
#include <QPrintPreviewDialog>
#include <QFont>
#include <QRect>
#include <QString>
#include <QVector>

#include "entity/kentity.h"

#include <atomic>
#include <functional>

class QPainter;
class QPaintDevice;
class QPrinter;

// The print preview of the report: announces its opening.
class KPrintPreviewDialog : public QPrintPreviewDialog
{
    Q_OBJECT
public:
    using QPrintPreviewDialog::QPrintPreviewDialog;

signals:
    void notifyOpenDialog();

protected:
    void showEvent(QShowEvent *event) override;
};

// The production report sheet (QML "reportSheet"): what the report of the
// current drawing shows, prepared in a pool task behind a progress window
// and shown in a print preview. The cutting-time estimate fills in the empty-move
// length, the piercing count and the estimated times from its own thread;
// every setter stores and signals only a changed value, and the texts are
// guarded, so the window may read them while the estimate writes.
class KCutterReportSheet : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString produceFilePath READ produceFilePath WRITE setProduceFilePath NOTIFY produceFilePathChanged)
    Q_PROPERTY(QString formatSize READ formatSize WRITE setFormatSize NOTIFY formatSizeChanged)
    Q_PROPERTY(QString cutLength READ cutLength WRITE setCutLength NOTIFY cutLengthChanged)
    Q_PROPERTY(double materialM2 READ materialM2 WRITE setMaterialM2 NOTIFY materialM2Changed)
    Q_PROPERTY(double cutM READ cutM WRITE setCutM NOTIFY cutMChanged)
    Q_PROPERTY(bool produceEnter READ produceEnter WRITE setProduceEnter NOTIFY produceEnterChanged)
    Q_PROPERTY(QString nullMoveLength READ nullMoveLength WRITE setNullMoveLength NOTIFY nullMoveLengthChanged)
    Q_PROPERTY(QString doPunchTimes READ doPunchTimes WRITE setDoPunchTimes NOTIFY doPunchTimesChanged)
    Q_PROPERTY(QString defWorkTime READ defWorkTime WRITE setDefWorkTime NOTIFY defWorkTimeChanged)
    Q_PROPERTY(QString defCutTime READ defCutTime WRITE setDefCutTime NOTIFY defCutTimeChanged)
    Q_PROPERTY(QString defNullMoveTime READ defNullMoveTime WRITE setDefNullMoveTime NOTIFY defNullMoveTimeChanged)
    Q_PROPERTY(QString defDoPunchTime READ defDoPunchTime WRITE setDefDoPunchTime NOTIFY defDoPunchTimeChanged)
    Q_PROPERTY(double workTotalTime READ workTotalTime WRITE setWorkTotalTime NOTIFY workTotalTimeChanged)
    // Number of progress steps of a report (twice the number of cut units).
    Q_PROPERTY(double shapeIndex READ shapeIndex WRITE setShapeIndex NOTIFY shapeIndexChanged)
    // Progress in percent, 0 to 100.
    Q_PROPERTY(double currentProgress READ currentProgress WRITE setCurrentProgress NOTIFY currentProgressChanged)
    // The operator's stop request of a report being prepared.
    Q_PROPERTY(bool stopProduce READ stopProduce WRITE setStopProduce NOTIFY stopProduceChanged)
public:
    explicit KCutterReportSheet(QObject *parent = nullptr);
    ~KCutterReportSheet() override;

    static KCutterReportSheet *instance();

    QString produceFilePath() const;
    QString formatSize() const;
    QString cutLength() const;
    double materialM2() const { return m_materialM2; }
    double cutM() const { return m_cutM; }
    bool produceEnter() const { return m_produceEnter; }
    QString nullMoveLength() const;
    QString doPunchTimes() const;
    QString defWorkTime() const;
    QString defCutTime() const;
    QString defNullMoveTime() const;
    QString defDoPunchTime() const;
    double workTotalTime() const { return m_workTotalTime; }
    double shapeIndex() const { return m_shapeIndex; }
    double currentProgress() const { return m_currentProgress; }
    bool stopProduce() const { return m_stopProduce; }
    // The flag itself, for waits that poll it.
    const std::atomic<bool> &stopProduceFlag() const { return m_stopProduce; }

    void setProduceFilePath(const QString &value);
    void setFormatSize(const QString &value);
    void setCutLength(const QString &value);
    void setMaterialM2(double value);
    void setCutM(double value);
    void setProduceEnter(bool value);
    void setNullMoveLength(const QString &value);
    void setDoPunchTimes(const QString &value);
    void setDefWorkTime(const QString &value);
    void setDefCutTime(const QString &value);
    void setDefNullMoveTime(const QString &value);
    void setDefDoPunchTime(const QString &value);
    void setWorkTotalTime(double value);
    void setShapeIndex(double value);
    void setCurrentProgress(double value);
    void setStopProduce(bool value);

    // Width and height of the bounding box of all entities of the drawing.
    void getTotalArea(double &width, double &height);
    // One text of the page: what was drawn, in which font, the rectangle it
    // covers and the rectangle it belongs in (its table cell, or the page).
    struct PageText
    {
        QString text;
        QFont font;
        QRect rect;
        QRect cell;
    };
    enum class PageFace { Chinese, Latin };
    // The installed family the page uses for the face.
    static QString pageFamily(PageFace face);
    // Paints the report page into the rectangle (device pixels); the texts
    // drawn, in page coordinates, go to texts when given.
    void paintPage(QPainter &painter, const QRect &page, QVector<PageText> *texts = nullptr);
    // Paints the page on any paint device, as rePaint does on the printer;
    // false when the device cannot be painted or the page is empty.
    bool renderPage(QPaintDevice *device, const QRect &page);
    // The texts of the page last drawn by rePaint or renderPage.
    QVector<PageText> lastPageTexts() const;
    // The report picture of a job file: "<base name>.report.png", or
    // "report.png" for a drawing without a file, in the data folder.
    static QString pictureFileName(const QString &jobFile);
    static QString picturePath(const QString &jobFile);
    // How the finished report is shown; the print preview by default.
    using Previewer = std::function<void()>;
    void setPreviewer(Previewer previewer);
    // The report task is under way.
    bool isProducing() const { return m_producing.load(); }

public slots:
    // currentIndex / shapeIndex x 100; 0 with an information box when
    // shapeIndex is not positive (the box is shown by the GUI thread).
    double getProgressBarValue(int currentIndex);
    // Prepares the report of the drawing (or of its selection) in a pool
    // task behind the progress window, then shows it.
    void produceWorkReport();
    // The 500 x 500 picture of the parts, into the data folder.
    bool produceShapeImage();
    // Opens the print preview (GUI thread; returns when it is closed).
    void produce_helper();
    void rePaint(QPrinter *printer);
    // The drawing's size and its total contour length.
    void getLengthByCoreLib();
    void previewDialogRejected() {}

signals:
    void produceFilePathChanged();
    void formatSizeChanged();
    void cutLengthChanged();
    void materialM2Changed();
    void cutMChanged();
    void produceEnterChanged();
    void notifyUpdate(QPrinter *printer);
    void notifyProduce();
    // The window opens and closes the progress window.
    void notifyDrawProgressBar();
    void notifyCloseProgressBar();
    void nullMoveLengthChanged();
    void doPunchTimesChanged();
    void defWorkTimeChanged();
    void defCutTimeChanged();
    void defNullMoveTimeChanged();
    void defDoPunchTimeChanged();
    void workTotalTimeChanged();
    void shapeIndexChanged();
    void currentProgressChanged();
    void stopProduceChanged();

private:
    void produceTask();
    QList<KEntityHandle> reportEntities() const;
    bool storeText(QString &member, const QString &value);
    bool storeNumber(std::atomic<double> &member, double value);

    mutable QMutex m_textMutex;
    QMutex m_produceMutex;
    QString m_produceFilePath;
    QString m_formatSize;
    QString m_cutLength;
    std::atomic<double> m_materialM2{0.0};
    std::atomic<double> m_cutM{0.0};
    std::atomic<bool> m_produceEnter{false};
    std::atomic<bool> m_producing{false};
    Previewer m_previewer;
    QVector<PageText> m_lastPageTexts;
    QString m_nullMoveLength;
    QString m_doPunchTimes;
    QString m_defWorkTime;
    QString m_defCutTime;
    QString m_defNullMoveTime;
    QString m_defDoPunchTime;
    std::atomic<double> m_workTotalTime{0.0};
    std::atomic<double> m_shapeIndex{0.0};
    std::atomic<double> m_currentProgress{0.0};
    std::atomic<bool> m_stopProduce{false};
};
