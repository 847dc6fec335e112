#include "kcutterreportsheet.h"

#include "action/kactiondispatch.h"
#include "document/kdocument.h"
#include "entity/kentitycomposite.h"
#include "entity/kentitylist.h"
#include "kcutestimate.h"
#include "kcutter.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QImage>
#include <QMutexLocker>
#include <QPainter>
#include <QPrinter>
#include <QThread>
#include <QThreadPool>

#include <cmath>

void KPrintPreviewDialog::showEvent(QShowEvent *event)
{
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

KCutterReportSheet *KCutterReportSheet::instance()
{
    static KCutterReportSheet sheet;
    return &sheet;
}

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
    return member.exchange(value) != value;
}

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

void KCutterReportSheet::setStopProduce(bool value)
{
    if (m_stopProduce.exchange(value) != value)
        emit stopProduceChanged();
}

double KCutterReportSheet::getProgressBarValue(int currentIndex)
{
    const double steps = m_shapeIndex;
    if (steps > 0.0)
        return double(currentIndex) / steps * 100.0;
    auto box = [] {
        KMessageService::information(QStringLiteral("Varnex"), QCoreApplication::translate("KCutterReportSheet", "进度计算异常!"));
    };
    QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread())
        QMetaObject::invokeMethod(app, box, Qt::QueuedConnection);
    else
        box();
    return 0.0;
}

// ---------------------------------------------------------------- the report

QList<KEntityHandle> KCutterReportSheet::reportEntities() const
{
    KDocument *doc = KDocument::currentDocument();
    if (!doc)
        return {};
    return KUserSetting::instance()->onlyCutSelected() ? doc->orderedSelectedEntities() : doc->orderedEntities();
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
    emit notifyDrawProgressBar();
    setStopProduce(false);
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
        estimate->wait();
        if (stopProduce()) {
            qInfo().noquote() << tr("取消生成加工报告单");
            setCurrentProgress(0);
        } else {
            emit notifyProduce();
        }
    }
    emit notifyCloseProgressBar();
}

bool KCutterReportSheet::produceShapeImage()
{
    const KEntityList entities = flattenEntitys(reportEntities(), false, false);
    if (entities.isEmpty())
        return false;
    QImage image(500, 500, QImage::Format_RGB16);
    image.fill(Qt::white);
    QRectF r;
    for (const KEntityHandle &e : entities)
        r = r.united(e->boundingRect());
    const double side = std::max(r.width(), r.height());
    // A drawing of one point has no size: it is shown at the centre.
    const double scale = side > 0.0 && std::isfinite(side) ? 500.0 / side : 1.0;
    const QPointF c = r.center();
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setTransform(QTransform(scale, 0, 0, -scale, 250 - scale * c.x(), 250 + scale * c.y()));
        QPen pen(Qt::black);
        pen.setCosmetic(true);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        for (const KEntityHandle &e : entities) {
            const KCutPath path = e->computeCutPath(0.5).discretizedByDivisions(20);
            if (path.isEmpty())
                continue;
            QPolygonF outline;
            for (const KEdge &edge : path)
                outline << edge.startPoint();
            outline << path.last().endPoint();
            p.drawPolyline(outline);
        }
    }
    QString file = KActionDispatch::instance()->currentfileName();
    if (!file.isEmpty()) {
        file.chop(4);
        file += QStringLiteral(".png");
    } else {
        file = QCoreApplication::applicationDirPath() + QStringLiteral("/output.png");
    }
    setProduceFilePath(file);
    image.save(file, "png", 100);
    return true;
}

void KCutterReportSheet::getLengthByCoreLib()
{
    KDocument *doc = KDocument::currentDocument();
    const KEntityList entities = doc ? doc->entities() : KEntityList();
    const QRectF r = entitysBoundingRect(entities);
    double length = 0.0;
    for (const KEntityHandle &e : entities) {
        e->buildEdgeChain();
        if (std::isfinite(e->edgeChain.length))
            length += e->edgeChain.length;
    }
    setFormatSize(QString::asprintf("%.2fx%.2fmm", r.width(), r.height()));
    setCutLength(QString::asprintf("%.3f", length * 0.001));
}

void KCutterReportSheet::getTotalArea(double &width, double &height)
{
    KDocument *doc = KDocument::currentDocument();
    const QRectF r = entitysBoundingRect(doc ? doc->entities() : KEntityList());
    width = r.width();
    height = r.height();
}

void KCutterReportSheet::produce_helper()
{
    Previewer previewer;
    {
        QMutexLocker lock(&m_produceMutex);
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
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, &KCutterReportSheet::rePaint, Qt::DirectConnection);
    connect(&dialog, &QDialog::rejected, this, &KCutterReportSheet::previewDialogRejected);
    dialog.showMaximized();
    dialog.exec();
}

void KCutterReportSheet::rePaint(QPrinter *printer)
{
    if (!printer)
        return;
    QPainter painter;
    if (!painter.begin(printer))
        return;
    const QRect page = printer->pageRect(QPrinter::DevicePixel).toRect();
    paintPage(painter, QRect(0, 0, page.width(), page.height()));
    painter.end();
}

namespace {

QFont pageFont(const char *family, int size, int weight)
{
    return QFont(QString::fromUtf8(family), size, weight);
}

QString price(double quantity, double unitPrice)
{
    const double v = quantity * unitPrice;
    return QString::asprintf("%.2f", std::isfinite(v) ? v : 0.0);
}

} // namespace

void KCutterReportSheet::paintPage(QPainter &painter, const QRect &page)
{
    const int W = page.width();
    const int H = page.height();
    painter.save();
    painter.translate(page.topLeft());
    const QFont titleFont = pageFont("微软雅黑", 32, 20);
    const QFont nameFont = pageFont("微软雅黑", 12, 50);
    const QFont labelFont = pageFont("Arial", 12, 50);
    const QFont valueFont = pageFont("Arial", 10, 50);
    const QFont dateFont = pageFont("微软雅黑", 10, 50);

    // Title, the double rule and the date.
    const QString title = tr("生产报告单");
    painter.setFont(titleFont);
    const int h = painter.fontMetrics().boundingRect(title).height();
    painter.drawText(QPoint((W - painter.fontMetrics().horizontalAdvance(title)) / 2, 100), title);
    painter.drawLine(20, h / 2 + 103, W - 20, h / 2 + 103);
    painter.drawLine(20, h / 2 + 106, W - 20, h / 2 + 106);
    painter.setFont(dateFont);
    const QString date = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    painter.drawText(QPoint(W - painter.fontMetrics().horizontalAdvance(date) - 20, h / 2 + 123), date);
    const int a = painter.fontMetrics().boundingRect(date).height();

    // The drawing's name and its picture.
    const QString fileName = KActionDispatch::instance()->currentfileName();
    painter.setFont(nameFont);
    const int y1 = h / 2 + a + 123;
    painter.drawText(QPoint(20, y1), tr("名称: ") + fileName);
    const int b = painter.fontMetrics().boundingRect(fileName).height();
    const QImage picture(produceFilePath());
    if (!picture.isNull()) {
        const QImage shown = picture.scaled(int(W * 0.5), H / 3, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter.drawImage(QPoint(int((W - picture.width()) / 1.3), y1 + b), shown);
    }

    auto cell = [&painter](const QRect &r, const QFont &font, const QString &text) {
        painter.setFont(font);
        painter.drawRect(r);
        painter.drawText(r, Qt::AlignCenter, text);
    };

    // Sizes, lengths, counts and the estimated times.
    const int y0 = H / 3 + y1 + b + 5;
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

    // The prices, when billing is shown.
    KUserSetting *s = KUserSetting::instance();
    if (s->showBillingInfo()) {
        const int y2 = int(0.2 * H + 10 + y0);
        const int Q = int(0.2 * H) / 6;
        double width = 0.0, height = 0.0;
        getTotalArea(width, height);
        const QString area = QString::asprintf("%.3f", (width * 0.001) * (height * 0.001));
        const QString hours = QString::asprintf("%.3f", workTotalTime() * 0.001);
        const QString prices[4] = {price(area.toDouble(), s->areaUnitPrice()),
                                   price(cutLength().toDouble(), s->cutLengthUnitPrice()),
                                   price(doPunchTimes().toDouble(), s->througholeTimesUnitPrice()),
                                   price(hours.toDouble(), s->workTimeUnitPrice())};
        double total = 0.0;
        for (const QString &p : prices)
            total += p.toDouble();
        const QString rows[6][4] = {
            {tr("计价类型"), tr("单价(元)"), tr("数量"), tr("总价(元)")},
            {tr("板材计价(/m^2)"), QString::asprintf("%.2f", s->areaUnitPrice()), area, prices[0]},
            {tr("切割计价(/m)"), QString::asprintf("%.2f", s->cutLengthUnitPrice()), cutLength(), prices[1]},
            {tr("穿孔计价(/次)"), QString::asprintf("%.2f", s->througholeTimesUnitPrice()), doPunchTimes(), prices[2]},
            {tr("时长计价(/小时)"), QString::asprintf("%.2f", s->workTimeUnitPrice()), hours, prices[3]},
            {tr("总价(元)"), QString(), QString(), QString::asprintf("%.2f", total)},
        };
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 4; ++c)
                cell(QRect(20 + c * J, y2 + r * Q, J, Q), (r == 0 || c == 0) ? labelFont : valueFont, rows[r][c]);
    }
    painter.restore();
}
