/*
 * Produces a one-page report on the current drawing and shows it in a print preview.
 * produceWorkReport() turns away an empty drawing and starts a pool task, which draws the shapes
 * into a PNG, measures them and runs the time estimate. Unless cancelled, the task then hands over
 * to this object's thread, where produce_helper() opens the preview, and each paint request passes
 * through renderPage() to paintPage(). The steps share their results through the object's own
 * properties: texts are guarded by m_textMutex, numbers and flags are exchanged atomically.
 */
#include "kcutterreportsheet.h"

#include "action/kactiondispatch.h"
#include "document/kdocument.h"
#include "entity/kentitylist.h"
#include "kcutestimate.h"
#include "kcutter.h"
#include "kcuttingmanager.h"
#include "settings/kmessageservice.h"
#include "settings/ksavefile.h"
#include "settings/kusersetting.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImage>
#include <QMutexLocker>
#include <QPainter>
#include <QPrinter>
#include <QThread>
#include <QThreadPool>

#include <cmath>

void KPrintPreviewDialog::showEvent(QShowEvent *event)
{
    // Sent before the base class handles the event, and again on every later show event, not just
    // the first.
    emit notifyOpenDialog();
    QPrintPreviewDialog::showEvent(event);
}

KCutterReportSheet::KCutterReportSheet(QObject *parent)
    : QObject(parent)
{
    // The report task waits here until the preview is closed.
    connect(this, &KCutterReportSheet::notifyProduce, this, &KCutterReportSheet::produce_helper,
            Qt::BlockingQueuedConnection);
}

KCutterReportSheet::~KCutterReportSheet() = default;

// The first call creates the object and fixes its thread, which has to be the GUI thread with a
// running event loop: produce_helper() opens a dialog there. The report task must run on another
// thread, since a blocking queued emit within one thread deadlocks.
KCutterReportSheet *KCutterReportSheet::instance()
{
    static KCutterReportSheet sheet;
    return &sheet;
}

// Tells the setter whether the text changed, so storing the same text twice signals once. The lock
// is gone by the time the setter emits, so a directly connected slot can call the getter, which
// takes the same mutex.
bool KCutterReportSheet::storeText(QString &member, const QString &value)
{
    QMutexLocker lock(&m_textMutex);
    if (member == value)
        return false;
    member = value;
    return true;
}

bool KCutterReportSheet::storeNumber(std::atomic<double> &member, double value)
{
    // A value that is no number would compare unequal forever: it is not taken.
    if (!std::isfinite(value))
        return false;
    // Storing and fetching the old value are one step: when two threads store the same new number,
    // only one of them sees the old one and signals. A refused value leaves the last good number
    // in place.
    return member.exchange(value) != value;
}

// Defines the getter and setter of one text. The name is passed twice because the preprocessor
// cannot change the case of a letter: formatSize and FormatSize give formatSize(),
// setFormatSize(), m_formatSize and formatSizeChanged(), all of which the class has to declare.
#define VX_SHEET_TEXT(name, Name)                                                                                      \
    QString KCutterReportSheet::name() const                                                                           \
    {                                                                                                                  \
        QMutexLocker lock(&m_textMutex);                                                                               \
        return m_##name;                                                                                               \
    }                                                                                                                  \
    void KCutterReportSheet::set##Name(const QString &value)                                                           \
    {                                                                                                                  \
        if (storeText(m_##name, value))                                                                                \
            emit name##Changed();                                                                                      \
    }

VX_SHEET_TEXT(produceFilePath, ProduceFilePath)
VX_SHEET_TEXT(formatSize, FormatSize)
VX_SHEET_TEXT(cutLength, CutLength)
VX_SHEET_TEXT(nullMoveLength, NullMoveLength)
VX_SHEET_TEXT(doPunchTimes, DoPunchTimes)
VX_SHEET_TEXT(defWorkTime, DefWorkTime)
VX_SHEET_TEXT(defCutTime, DefCutTime)
VX_SHEET_TEXT(defNullMoveTime, DefNullMoveTime)
VX_SHEET_TEXT(defDoPunchTime, DefDoPunchTime)
#undef VX_SHEET_TEXT

void KCutterReportSheet::setMaterialM2(double value)
{
    if (storeNumber(m_materialM2, value))
        emit materialM2Changed();
}

void KCutterReportSheet::setCutM(double value)
{
    if (storeNumber(m_cutM, value))
        emit cutMChanged();
}

void KCutterReportSheet::setProduceEnter(bool value)
{
    if (m_produceEnter.exchange(value) != value)
        emit produceEnterChanged();
}

void KCutterReportSheet::setWorkTotalTime(double value)
{
    if (storeNumber(m_workTotalTime, value))
        emit workTotalTimeChanged();
}

void KCutterReportSheet::setShapeIndex(double value)
{
    if (storeNumber(m_shapeIndex, value))
        emit shapeIndexChanged();
}

void KCutterReportSheet::setCurrentProgress(double value)
{
    if (storeNumber(m_currentProgress, value))
        emit currentProgressChanged();
}

// The request is only noted here. produceTask() looks at it once, after the estimate has ended, so
// a stop raised during the picture or the measuring takes effect there too.
void KCutterReportSheet::setStopProduce(bool value)
{
    if (m_stopProduce.exchange(value) != value)
        emit stopProduceChanged();
}

// Percentage of the way through, with shapeIndex as the total number of steps: index 3 of 12 gives
// 3 / 12 * 100 = 25. A total of zero or less would make the division meaningless, so it brings up
// a message and returns 0. The total is read once, so the value tested is the value divided by.
double KCutterReportSheet::getProgressBarValue(int currentIndex)
{
    const double steps = m_shapeIndex;
    if (steps > 0.0)
        return double(currentIndex) / steps * 100.0;
    auto box = [] {
        KMessageService::information(QStringLiteral("Varnex"), QCoreApplication::translate("KCutterReportSheet", "进度计算异常!"));
    };
    QCoreApplication *app = QCoreApplication::instance();
    // A message box belongs to the GUI thread. From any other thread it is queued there and this
    // call returns 0 without waiting for it to be closed.
    if (app && QThread::currentThread() != app->thread())
        QMetaObject::invokeMethod(app, box, Qt::QueuedConnection);
    else
        box();
    return 0.0;
}

// ---------------------------------------------------------------- the report

// Every figure of the report (picture, size, length, area, estimate) is
// taken from the entities a job would cut: the basic entities of the drawing
// or of its selection, without layer 0 and without those set not to cut.
QList<KEntityHandle> KCutterReportSheet::reportEntities() const
{
    // Collected anew on each call, so the picture, the lengths and the area each work on the
    // drawing as it is at that moment.
    return KCuttingManager::instance()->collectCutEntities();
}

// Only the last suffix is dropped and the folder is ignored: part.v2.dxf gives part.v2.report.png.
// A name with nothing before its last dot, or no name at all, gives report.png. Jobs with the same
// base name in different folders therefore share one picture file.
QString KCutterReportSheet::pictureFileName(const QString &jobFile)
{
    const QString base = QFileInfo(jobFile).completeBaseName();
    if (base.isEmpty())
        return QStringLiteral("report.png");
    return base + QStringLiteral(".report.png");
}

QString KCutterReportSheet::picturePath(const QString &jobFile)
{
    // The data folder is the program's working folder.
    return QDir::current().absoluteFilePath(pictureFileName(jobFile));
}

void KCutterReportSheet::setPreviewer(Previewer previewer)
{
    QMutexLocker lock(&m_produceMutex);
    m_previewer = std::move(previewer);
}

void KCutterReportSheet::produceWorkReport()
{
    if (reportEntities().isEmpty()) {
        KMessageService::information(QStringLiteral("Varnex"), tr("当前图纸为空,不支持生成PDF!"));
        return;
    }
    QMutexLocker lock(&m_produceMutex);
    m_producing = true;
    // m_produceMutex is still held here, so a directly connected slot must not call
    // setPreviewer(), which takes it too.
    emit notifyDrawProgressBar();
    // Cleared before the task starts, or a cancel left over from the last report would discard
    // this one.
    setStopProduce(false);
    // The task blocks while the preview is open, so m_producing stays true until the preview has
    // been closed.
    QThreadPool::globalInstance()->start([this] {
        produceTask();
        m_producing = false;
    });
}

void KCutterReportSheet::produceTask()
{
    if (produceShapeImage()) {
        KCutter::instance()->genProgressBar();
        getLengthByCoreLib();
        GetEstimateTime *estimate = GetEstimateTime::instance();
        estimate->start(QThread::TimeCriticalPriority);
        // This wait has no time limit; it holds up the pool thread and leaves the GUI free to take
        // a cancel.
        estimate->wait();
        if (stopProduce()) {
            qInfo().noquote() << tr("取消生成加工报告单");
            setCurrentProgress(0);
        } else {
            emit notifyProduce();
        }
    }
    // Reached on every path, also for an empty drawing or a cancelled report, so the progress bar
    // does not stay open. After a shown report it comes only once the preview is closed.
    emit notifyCloseProgressBar();
}

// False means there is nothing to draw and ends the report. A picture that cannot be saved still
// gives true: the report goes on without it.
bool KCutterReportSheet::produceShapeImage()
{
    const QList<KEntityHandle> entities = reportEntities();
    if (entities.isEmpty())
        return false;
    QImage image(500, 500, QImage::Format_RGB16);
    image.fill(Qt::white);
    // Starts as a null rectangle, for which united() hands back the other one, so the origin is
    // not drawn into the bounds of a drawing lying far from it.
    QRectF r;
    for (const KEntityHandle &e : entities)
        r = r.united(e->boundingRect());
    const double side = std::max(r.width(), r.height());
    // The larger side fills the picture but for two pixels at each end, so
    // that the outline on the right and bottom edges stays inside it. A
    // drawing of one point has no size: it is shown at the centre.
    const double scale = side > 0.0 && std::isfinite(side) ? 496.0 / side : 1.0;
    const QPointF c = r.center();
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // Moves the centre of the drawing to pixel (250, 250) and turns y over, as the drawing's y
        // grows upwards and the picture's downwards. For a box of 200 by 100 at the origin, scale
        // is 496 / 200 = 2.48: x runs from 250 - 248 = 2 to 498, and y = 0 lands at 250 + 124 =
        // 374.
        p.setTransform(QTransform(scale, 0, 0, -scale, 250 - scale * c.x(), 250 + scale * c.y()));
        QPen pen(Qt::black);
        // Keeps the line one pixel wide whatever the scale; otherwise a large drawing would fade
        // and a tiny one would become a blot.
        pen.setCosmetic(true);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        for (const KEntityHandle &e : entities) {
            const KCutPath path = e->computeCutPath(0.5).discretizedByDivisions(20);
            if (path.isEmpty())
                continue;
            // The start of each edge and then the end of the last: three edges give four points.
            // Only these points are joined, so a curve looks round only as far as it was divided
            // beforehand. The last edge exists because empty paths were skipped.
            QPolygonF outline;
            for (const KEdge &edge : path)
                outline << edge.startPoint();
            outline << path.last().endPoint();
            p.drawPolyline(outline);
        }
    }
    // The picture goes into the data folder under a name of its own, in one
    // step: a full disk keeps the last picture whole, and the page then shows
    // none rather than a stale one.
    const QString file = picturePath(KActionDispatch::instance()->currentfileName());
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QString error;
    if (!image.save(&buffer, "png", 100) || !VxSaveFile::write(file, png, &error)) {
        qWarning().noquote() << tr("加工报告单的图片未能保存：") + file + QStringLiteral(" ") + error;
        setProduceFilePath(QString());
        return true;
    }
    // A second report on the same job writes the same path, so storeText() finds no change and no
    // signal is sent. paintPage() loads the file each time it paints and so picks up the new
    // picture.
    setProduceFilePath(file);
    return true;
}

void KCutterReportSheet::getLengthByCoreLib()
{
    const KEntityList entities = reportEntities();
    const QRectF r = entitysBoundingRect(entities);
    double length = 0.0;
    for (const KEntityHandle &e : entities) {
        e->buildEdgeChain();
        if (std::isfinite(e->edgeChain.length))
            length += e->edgeChain.length;
    }
    setFormatSize(QString::asprintf("%.2fx%.2fmm", r.width(), r.height()));
    // Millimetres to metres: 12345.6 becomes 12.346. The text must stay a bare number, because
    // paintPage() turns it back into a number for the price and adds the unit itself.
    setCutLength(QString::asprintf("%.3f", length * 0.001));
}

void KCutterReportSheet::getTotalArea(double &width, double &height)
{
    const QRectF r = entitysBoundingRect(reportEntities());
    width = std::isfinite(r.width()) ? r.width() : 0.0;
    height = std::isfinite(r.height()) ? r.height() : 0.0;
}

void KCutterReportSheet::produce_helper()
{
    Previewer previewer;
    {
        QMutexLocker lock(&m_produceMutex);
        // Copied under the lock but called outside it, so a previewer may run for long or call
        // setPreviewer() itself.
        previewer = m_previewer;
    }
    if (previewer) {
        previewer();
        return;
    }
    QPrinter printer(QPrinter::ScreenResolution);
    KPrintPreviewDialog dialog(&printer);
    dialog.setWindowTitle(tr("生产报告单"));
    dialog.resize(1920, 960);
    // Has to be direct: the page must be painted while the dialog is still emitting the request.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, &KCutterReportSheet::rePaint, Qt::DirectConnection);
    connect(&dialog, &QDialog::rejected, this, &KCutterReportSheet::previewDialogRejected);
    dialog.showMaximized();
    dialog.exec();
}

void KCutterReportSheet::rePaint(QPrinter *printer)
{
    if (!printer)
        return;
    const QRect page = printer->pageRect(QPrinter::DevicePixel).toRect();
    // The painter's origin already lies at the corner of the printable area, so the page starts at
    // 0, 0 and not at the margins.
    renderPage(printer, QRect(0, 0, page.width(), page.height()));
}

bool KCutterReportSheet::renderPage(QPaintDevice *device, const QRect &page)
{
    if (!device || page.width() <= 0 || page.height() <= 0)
        return false;
    QPainter painter;
    if (!painter.begin(device))
        return false;
    QVector<PageText> texts;
    paintPage(painter, page, &texts);
    painter.end();
    // Taken only after painting, because paintPage() calls the text getters, which lock the same
    // mutex. A page that could not be started leaves the texts of the last one.
    QMutexLocker lock(&m_textMutex);
    m_lastPageTexts = texts;
    return true;
}

QVector<KCutterReportSheet::PageText> KCutterReportSheet::lastPageTexts() const
{
    QMutexLocker lock(&m_textMutex);
    return m_lastPageTexts;
}

QString KCutterReportSheet::pageFamily(PageFace face)
{
    // The faces of the page are taken from the fonts the program installs:
    // WenQuanYi Micro Hei for the Chinese texts, Liberation Sans (metric
    // twin of Arial) for the tables, DejaVu Sans where either is missing.
    const QStringList families = QFontDatabase().families();
    const QString wanted = face == PageFace::Chinese ? QStringLiteral("WenQuanYi Micro Hei")
                                                     : QStringLiteral("Liberation Sans");
    if (families.contains(wanted))
        return wanted;
    return QStringLiteral("DejaVu Sans");
}

namespace {

QFont pageFont(KCutterReportSheet::PageFace face, int size, int weight)
{
    QFont font(KCutterReportSheet::pageFamily(face), size, weight);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

double unitPrice(double v)
{
    return std::isfinite(v) && v > 0.0 ? v : 0.0;
}

QString price(double quantity, double unitPrice)
{
    const double v = quantity * unitPrice;
    return QString::asprintf("%.2f", std::isfinite(v) ? v : 0.0);
}

// The font at which the text fits into the box: the given one, or smaller
// down to 5 points for texts too long for a cell.
QFont fitted(const QFont &font, const QString &text, const QSize &box, QPaintDevice *device)
{
    QFont f = font;
    // Tries each size from the given one down to 6, which for a 12 point label makes seven
    // attempts; 5 is returned unmeasured, and cell() shortens what still does not fit. Measuring
    // against the device makes the result hold at its resolution.
    for (int size = font.pointSize(); size > 5; --size) {
        f.setPointSize(size);
        const QRect r = QFontMetrics(f, device).boundingRect(QRect(QPoint(0, 0), box), Qt::AlignCenter, text);
        if (r.width() <= box.width() && r.height() <= box.height())
            return f;
    }
    f.setPointSize(5);
    return f;
}

} // namespace

void KCutterReportSheet::paintPage(QPainter &painter, const QRect &page, QVector<PageText> *texts)
{
    const int W = page.width();
    const int H = page.height();
    painter.save();
    painter.translate(page.topLeft());
    QPaintDevice *device = painter.device();
    const QRect whole(0, 0, W, H);
    const QFont titleFont = pageFont(PageFace::Chinese, 32, 20);
    const QFont nameFont = pageFont(PageFace::Chinese, 12, 50);
    const QFont labelFont = pageFont(PageFace::Latin, 12, 50);
    const QFont valueFont = pageFont(PageFace::Latin, 10, 50);
    const QFont dateFont = pageFont(PageFace::Chinese, 10, 50);

    // A text with its baseline at a point; a text too wide for the page is
    // shortened at its end.
    auto line = [&](const QFont &font, const QPoint &at, QString text, int room) {
        painter.setFont(font);
        const QFontMetrics fm = painter.fontMetrics();
        if (fm.horizontalAdvance(text) > room)
            text = fm.elidedText(text, Qt::ElideMiddle, std::max(0, room));
        painter.drawText(at, text);
        if (texts)
            texts->append({text, font, fm.boundingRect(text).translated(at), whole});
    };

    // Title, the double rule and the date.
    const QString title = tr("生产报告单");
    painter.setFont(titleFont);
    const int h = painter.fontMetrics().boundingRect(title).height();
    line(titleFont, QPoint((W - painter.fontMetrics().horizontalAdvance(title)) / 2, 100), title, W - 40);
    // The layout runs down from the title's baseline at 100, with its height h. For h = 40 the
    // rules lie at 123 and 126 and the date's baseline at 143; with a date height of 12 the name
    // follows at 155.
    painter.drawLine(20, h / 2 + 103, W - 20, h / 2 + 103);
    painter.drawLine(20, h / 2 + 106, W - 20, h / 2 + 106);
    painter.setFont(dateFont);
    const QString date = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    line(dateFont, QPoint(W - painter.fontMetrics().horizontalAdvance(date) - 20, h / 2 + 123), date, W - 40);
    painter.setFont(dateFont);
    const int a = painter.fontMetrics().boundingRect(date).height();

    // The drawing's name and its picture.
    const QString fileName = KActionDispatch::instance()->currentfileName();
    const int y1 = h / 2 + a + 123;
    line(nameFont, QPoint(20, y1), tr("名称: ") + fileName, W - 40);
    painter.setFont(nameFont);
    const int b = painter.fontMetrics().boundingRect(fileName).height();
    const QString picturePath = produceFilePath();
    const QImage picture = picturePath.isEmpty() ? QImage() : QImage(picturePath);
    // The limits on W and H keep both target sizes above zero: W = 1 would give a width of 0, H =
    // 2 a height of 0.
    if (!picture.isNull() && W > 1 && H > 2) {
        const QImage shown = picture.scaled(int(W * 0.5), H / 3, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter.drawImage(QPoint(int((W - picture.width()) / 1.3), y1 + b), shown);
    }

    auto cell = [&](const QRect &r, const QFont &font, const QString &text) {
        painter.drawRect(r);
        const QRect inner = r.adjusted(2, 1, -2, -1);
        const QFont f = fitted(font, text, inner.size(), device);
        painter.setFont(f);
        // What does not fit even at the smallest size is shortened in its
        // middle, so the cell never spills into its neighbours.
        const QFontMetrics fm(f, device);
        const QString shown = fm.horizontalAdvance(text) > inner.width()
                                  ? fm.elidedText(text, Qt::ElideMiddle, std::max(0, inner.width()))
                                  : text;
        QRect drawn;
        painter.drawText(inner, Qt::AlignCenter, shown, &drawn);
        if (texts && !shown.isEmpty())
            texts->append({shown, f, drawn, r});
    };

    // Sizes, lengths, counts and the estimated times.
    const int y0 = H / 3 + y1 + b + 5;
    // Four equal columns between margins of 20: a page 800 wide gives 760 / 4 = 190. The division
    // drops the remainder, so the table can end up to three pixels short of the right margin.
    const int J = (W - 40) / 4;
    const int K = int(0.2 * H) / 4;
    const QString values[4][4] = {
        {tr("幅面尺寸"), formatSize(), tr("预计加工时间"), defWorkTime()},
        {tr("切割总长"), cutLength() + QStringLiteral("m"), tr("预计切割时间"), defCutTime()},
        {tr("空移总长"), nullMoveLength(), tr("预计空移时间"), defNullMoveTime()},
        {tr("穿孔次数"), doPunchTimes() + tr("次"), tr("预计穿孔时间"), defDoPunchTime()},
    };
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            cell(QRect(20 + c * J, y0 + r * K, J, K), c % 2 == 0 ? labelFont : valueFont, values[r][c]);

    // The prices, when billing is shown. Time is priced per hour.
    KUserSetting *s = KUserSetting::instance();
    if (s->showBillingInfo()) {
        // The price table starts 10 pixels below the height set aside for the first one. Its six
        // rows share the same fifth of the page as the four rows above: 220 pixels give rows of 36
        // instead of 55.
        const int y2 = int(0.2 * H + 10 + y0);
        const int Q = int(0.2 * H) / 6;
        double width = 0.0, height = 0.0;
        getTotalArea(width, height);
        const double units[4] = {unitPrice(s->areaUnitPrice()), unitPrice(s->cutLengthUnitPrice()),
                                 unitPrice(s->througholeTimesUnitPrice()), unitPrice(s->workTimeUnitPrice())};
        const QString area = QString::asprintf("%.3f", (width * 0.001) * (height * 0.001));
        const QString hours = QString::asprintf("%.3f", workTotalTime() / 3600.0);
        // Priced from the rounded texts, so that a row checks out by hand: 5000 s are printed as
        // 1.389 hours, and at 100.00 an hour cost 138.90, not 138.89. The total adds up the
        // rounded prices for the same reason. A text that is no number counts as 0.
        const QString prices[4] = {price(area.toDouble(), units[0]), price(cutLength().toDouble(), units[1]),
                                   price(doPunchTimes().toDouble(), units[2]), price(hours.toDouble(), units[3])};
        double total = 0.0;
        for (const QString &p : prices)
            total += p.toDouble();
        const QString rows[6][4] = {
            {tr("计价类型"), tr("单价(元)"), tr("数量"), tr("总价(元)")},
            {tr("板材计价(/m^2)"), QString::asprintf("%.2f", units[0]), area, prices[0]},
            {tr("切割计价(/m)"), QString::asprintf("%.2f", units[1]), cutLength(), prices[1]},
            {tr("穿孔计价(/次)"), QString::asprintf("%.2f", units[2]), doPunchTimes(), prices[2]},
            {tr("时长计价(/小时)"), QString::asprintf("%.2f", units[3]), hours, prices[3]},
            {tr("总价(元)"), QString(), QString(), QString::asprintf("%.2f", total)},
        };
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 4; ++c)
                cell(QRect(20 + c * J, y2 + r * Q, J, Q), (r == 0 || c == 0) ? labelFont : valueFont, rows[r][c]);
    }
    painter.restore();
}
