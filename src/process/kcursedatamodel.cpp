/*
 * Keeps the points of one curve as list rows, edits them and converts them for display. A stored
 * curve comes in through download, which replaces the rows; an edit checks its input, changes the
 * rows, refits m_func and calls upload to write the result to the curve manager. The fitted
 * function and the points are read together when the curve is evaluated, so a change of points has
 * to be followed by a refit. Signals connected in init keep units, scales and rows in step with
 * the manager, the process parameters and the device configuration.
 */
#include "kcursedatamodel.h"

#include "kcursefunc.h"
#include "kcursemanager.h"
#include "kcurseview.h"
#include "kprocessparameter.h"
#include "settings/kdeviceconfig.h"

#include <QDebug>

#include <cmath>

namespace {

bool unit(double v) { return std::isfinite(v) && v >= 0.0 && v <= 1.0; }

// A layer without an entry in the list counts as 0 instead of reading out of range.
double listAt(const QList<double> &list, int i) { return i >= 0 && i < list.size() ? list.at(i) : 0.0; }

// One coordinate of a moved point against its neighbours' (lo, hi): the ends
// may sit on 0 and 1, every other value keeps the margin to both.
bool acceptedBetween(double v, double lo, double hi, bool first, bool last)
{
    if (!std::isfinite(v))
        return false;
    // Exact ends are let through first, because the margin test below would refuse 0 against a
    // lower bound of 0 and 1 against an upper bound of 1.
    if ((first && v == 0.0) || (last && v == 1.0))
        return true;
    // Between neighbours at 0.2 and 0.4, a value of 0.3 passes, while 0.2005 is refused for being
    // closer than 0.001.
    return lo < v && v < hi && v - lo > KCurseDataModel::moveMargin && hi - v > KCurseDataModel::moveMargin;
}

} // namespace

KCurseDataModel::KCurseDataModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_func(std::make_shared<NxSplineFunc>())
{
}

KCurseDataModel::~KCurseDataModel() = default;

KCurseDataModel *KCurseDataModel::instance()
{
    static KCurseDataModel model;
    return &model;
}

bool KCurseDataModel::init()
{
    KCurseManager *m = KCurseManager::instance();
    connect(m, &KCurseManager::freqOrPowerChanged, this, &KCurseDataModel::refreshUnits);
    connect(this, &KCurseDataModel::isAbsShowChanged, this, &KCurseDataModel::refreshUnits);
    // The stored fractions do not change with this flag, but the texts made from them do, so views
    // are told to read the rows again.
    connect(this, &KCurseDataModel::isAbsShowChanged, this, [this] {
        allDataChanged();
        repaint();
    });
    // The handler is a separate step from setShowType: before init has connected it, a new type
    // neither refits nor repaints.
    connect(this, &KCurseDataModel::showTypeChanged, this, [this] {
        refit();
        repaint();
    });
    connect(m, &KCurseManager::layerIndexChanged, this, &KCurseDataModel::refreshMaxValues);
    connect(m, &KCurseManager::freqOrPowerChanged, this, &KCurseDataModel::refreshMaxValues);
    KProcessParameter *pp = KProcessParameter::instance();
    connect(pp, &KProcessParameter::lineSpeedChanged, this, &KCurseDataModel::refreshMaxValues);
    connect(pp, &KProcessParameter::laserFreqChanged, this, &KCurseDataModel::refreshMaxValues);
    connect(pp, &KProcessParameter::laserPowerChanged, this, &KCurseDataModel::refreshMaxValues);
    connect(pp, &KProcessParameter::laserDutyChanged, this, &KCurseDataModel::refreshMaxValues);
    connect(KDeviceConfig::instance(), &KDeviceConfig::maxPowerChanged, this, &KCurseDataModel::refreshMaxValues);
    // Stored curves replaced by a job, a curve file or a layer copy: the
    // editor shows what is stored now.
    connect(m, &KCurseManager::cursesChanged, this, [this] { download(); });
    // The connections report later changes only, so the starting values are fetched here by hand.
    refreshUnits();
    refreshMaxValues();
    download();
    return true;
}

void KCurseDataModel::deInit()
{
    upload();
}

int KCurseDataModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows themselves have no children.
    return parent.isValid() ? 0 : m_points.size();
}

QVariant KCurseDataModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_points.size())
        return QVariant();
    if (role == XRole)
        return m_points.at(index.row()).x();
    if (role == YRole)
        return m_points.at(index.row()).y();
    return QVariant();
}

QHash<int, QByteArray> KCurseDataModel::roleNames() const
{
    return {{XRole, "x"}, {YRole, "y"}};
}

void KCurseDataModel::setCurrentIndex(int v)
{
    if (m_currentIndex == v)
        return;
    // Any value is taken, even one outside the rows; actBtnAdd and actDelete test it against the
    // row count before using it.
    m_currentIndex = v;
    emit currentIndexChanged();
    repaint();
}

void KCurseDataModel::setMaxXValue(double v)
{
    // NaN never equals itself, so without the finite test it would pass as a change each time.
    // Zero is accepted, and typedFraction deals with it as a scale.
    if (!std::isfinite(v) || m_maxXValue == v)
        return;
    m_maxXValue = v;
    emit maxXValueChanged();
}

void KCurseDataModel::setMaxYValue(double v)
{
    if (!std::isfinite(v) || m_maxYValue == v)
        return;
    m_maxYValue = v;
    emit maxYValueChanged();
}

void KCurseDataModel::setIsAbsShow(bool v)
{
    if (m_isAbsShow == v)
        return;
    m_isAbsShow = v;
    emit isAbsShowChanged();
}

void KCurseDataModel::setShowType(int v)
{
    if (v < 0 || v > 2 || m_showType == v)
        return;
    m_showType = v;
    emit showTypeChanged();
}

void KCurseDataModel::setXUnitString(const QString &v)
{
    if (m_xUnitString == v)
        return;
    m_xUnitString = v;
    emit xUnitStringChanged();
}

void KCurseDataModel::setYUnitString(const QString &v)
{
    if (m_yUnitString == v)
        return;
    m_yUnitString = v;
    emit yUnitStringChanged();
}

void KCurseDataModel::setMaxPointCount(int v)
{
    // Lowering the limit removes no points; it only blocks further additions.
    if (v < KCurseManager::minPoints || v > KCurseManager::maxPoints || m_maxPointCount == v)
        return;
    m_maxPointCount = v;
    emit maxPointCountChanged();
}

void KCurseDataModel::setCurseType(int v)
{
    if (m_curseType == v)
        return;
    m_curseType = v;
    emit curseTypeChanged();
}

void KCurseDataModel::setCurrentCount(int v)
{
    if (m_currentCount == v)
        return;
    m_currentCount = v;
    emit currentCountChanged();
}

bool KCurseDataModel::validCurve(const QList<QPointF> &points, int maxCount)
{
    if (points.size() < KCurseManager::minPoints || points.size() > maxCount)
        return false;
    for (int i = 0; i < points.size(); ++i) {
        if (!unit(points.at(i).x()) || !unit(points.at(i).y()))
            return false;
        // Equal x values are refused too, so each segment has a width above zero: x values 0, 0.5,
        // 0.5 fail at i = 2.
        if (i > 0 && !(points.at(i).x() > points.at(i - 1).x()))
            return false;
    }
    return true;
}

void KCurseDataModel::allDataChanged()
{
    // Views take a change only over a range of real rows.
    if (m_points.isEmpty())
        return;
    emit dataChanged(index(0), index(m_points.size() - 1));
}

void KCurseDataModel::refit()
{
    // Must follow each change of m_points before getCurseY is used, since that passes both the
    // points and the fitted function on.
    m_func->setPoints(m_points);
}

void KCurseDataModel::repaint()
{
    KCurseView::instance()->update();
}

bool KCurseDataModel::freqShown() const
{
    return KCurseManager::instance()->freqOrPower();
}

void KCurseDataModel::refreshUnits()
{
    setXUnitString(m_isAbsShow ? QStringLiteral("Speed(mm/s)") : QStringLiteral("Speed(%)"));
    if (freqShown())
        setYUnitString(m_isAbsShow ? QStringLiteral("Frequency(Hz)") : QStringLiteral("Frequency(%)"));
    else
        setYUnitString(m_isAbsShow ? QStringLiteral("Power(W)") : QStringLiteral("Power(%)"));
}

void KCurseDataModel::refreshMaxValues()
{
    const int layer = KCurseManager::instance()->layerIndex();
    const KProcessParameter *pp = KProcessParameter::instance();
    setMaxXValue(listAt(pp->lineSpeed(), layer));
    // Power is a product of two percentages and the device maximum: duty 50, power 80 and a
    // maximum of 3000 give 0.5 * (0.8 * 3000) = 1200.
    if (freqShown())
        setMaxYValue(listAt(pp->laserFreq(), layer));
    else
        setMaxYValue(listAt(pp->laserDuty(), layer) / 100.0
                     * (listAt(pp->laserPower(), layer) / 100.0 * KDeviceConfig::instance()->maxPower()));
    repaint();
    allDataChanged();
}

void KCurseDataModel::setPointsRows(const QList<QPointF> &points)
{
    // A reset makes views drop what they know of the old rows, so lists of different lengths can
    // be swapped. Refitting and uploading are left to the caller.
    beginResetModel();
    m_points = points;
    endResetModel();
    setCurrentCount(m_points.size());
}

bool KCurseDataModel::append(double x, double y)
{
    // The new point must lie right of the last one: after 0.8, another 0.8 is refused and 0.9 is
    // taken. Once the last x is 1, nothing more can be appended.
    if (m_points.size() >= m_maxPointCount || !unit(x) || !unit(y)
        || (!m_points.isEmpty() && !(x > m_points.last().x())))
        return false;
    const int row = m_points.size();
    beginInsertRows(QModelIndex(), row, row);
    m_points.append(QPointF(x, y));
    endInsertRows();
    setCurrentCount(m_points.size());
    refit();
    // A list still below the minimum of points is not stored, because upload checks it with
    // validCurve.
    upload();
    return true;
}

bool KCurseDataModel::setAt(int index, double x, double y)
{
    if (index < 0 || index >= m_points.size() || !unit(x) || !unit(y))
        return false;
    // Only the strict order of x counts here, without the margin that actSetAt keeps, and y may be
    // any fraction.
    if ((index > 0 && !(x > m_points.at(index - 1).x()))
        || (index + 1 < m_points.size() && !(x < m_points.at(index + 1).x())))
        return false;
    m_points[index] = QPointF(x, y);
    refit();
    allDataChanged();
    upload();
    return true;
}

bool KCurseDataModel::remove(int index)
{
    // End points may go here, unlike in actDelete; the limit is the minimum number of points. The
    // selection is not adjusted.
    if (index < 0 || index >= m_points.size() || m_points.size() <= KCurseManager::minPoints)
        return false;
    beginRemoveRows(QModelIndex(), index, index);
    m_points.removeAt(index);
    endRemoveRows();
    setCurrentCount(m_points.size());
    refit();
    upload();
    return true;
}

bool KCurseDataModel::insertChecked(int row, double x, double y)
{
    if (m_points.size() >= m_maxPointCount || !unit(x) || !unit(y))
        return false;
    // The row is read without a range check, so callers must pass an existing row, 0 to size - 1.
    // The new x has to fall strictly between the points on either side; row 0 has no left
    // neighbour.
    if ((row > 0 && !(x > m_points.at(row - 1).x())) || !(x < m_points.at(row).x()))
        return false;
    beginInsertRows(QModelIndex(), row, row);
    m_points.insert(row, QPointF(x, y));
    endInsertRows();
    setCurrentCount(m_points.size());
    refit();
    upload();
    return true;
}

bool KCurseDataModel::insert(int index, double x, double y)
{
    // An index equal to the size is refused; adding behind the last point is the job of append.
    if (index < 0 || index >= m_points.size())
        return false;
    return insertChecked(index, x, y);
}

void KCurseDataModel::clear()
{
    setPointsRows(CurseInfo::defaultPoints());
    refit();
    upload();
}

double KCurseDataModel::getCurseY(double x) const
{
    if (m_points.size() < KCurseManager::minPoints)
        return -1;
    return curseValueAt(x, m_points, m_func, m_showType);
}

void KCurseDataModel::upload()
{
    KCurseManager *m = KCurseManager::instance();
    upload(m->layerIndex(), m->freqOrPower());
}

void KCurseDataModel::upload(int layerIndex, bool freqOrPower)
{
    // An unfit list leaves the stored curve as it was, without a message. The check uses the fixed
    // maximum and not m_maxPointCount, so a lowered editor limit does not stop a longer curve from
    // being saved.
    if (layerIndex < 0 || layerIndex >= KCurseManager::layerCount || !validCurve(m_points, KCurseManager::maxPoints))
        return;
    // Bound by reference, so the assignments below change the manager's own record.
    CurseInfo &c = KCurseManager::instance()->curseData(layerIndex, freqOrPower);
    c.currentIndex = m_currentIndex;
    c.isAbsShow = m_isAbsShow;
    c.showType = m_showType;
    c.points = m_points;
}

void KCurseDataModel::download(int layerIndex, bool freqOrPower)
{
    // Also a reference: the repairs below are written into the stored curve and not just into the
    // working copy.
    CurseInfo &c = KCurseManager::instance()->curseData(layerIndex, freqOrPower);
    if (!validCurve(c.points, KCurseManager::maxPoints) || c.showType < 0 || c.showType > 2) {
        // A curve no editing path could have made: edit the default instead.
        qWarning().noquote() << "curve of layer" << layerIndex << (freqOrPower ? "frequency" : "power")
                             << "is not a valid curve; the default two points are loaded";
        // Points and type are repaired separately, so a good point list survives a bad type and
        // the other way round.
        if (!validCurve(c.points, KCurseManager::maxPoints))
            c.points = CurseInfo::defaultPoints();
        if (c.showType < 0 || c.showType > 2)
            c.showType = 2;
    }
    // This overload does not refit after replacing the rows; a caller that evaluates the curve
    // next must do so, as download() does.
    setCurrentIndex(c.currentIndex);
    setShowType(c.showType);
    setPointsRows(c.points);
    setIsAbsShow(c.isAbsShow);
}

void KCurseDataModel::download()
{
    KCurseManager *m = KCurseManager::instance();
    download(m->layerIndex(), m->freqOrPower());
    // Needed even when the type changed on the way: that signal comes before the rows are
    // replaced, so its refit still used the old points.
    refit();
    repaint();
}

bool KCurseDataModel::actSetAt(int index, double x, double y)
{
    bool any = false;
    if (index >= 0 && index < m_points.size()) {
        const bool first = index == 0;
        const bool last = index == m_points.size() - 1;
        // An end point has no neighbour on its outer side, so the corners (0, 0) and (1, 1) serve
        // as its bounds.
        const QPointF prev = first ? QPointF(0, 0) : m_points.at(index - 1);
        const QPointF next = last ? QPointF(1, 1) : m_points.at(index + 1);
        QPointF p = m_points.at(index);
        // x and y are judged apart, so a drag past a neighbour can still move the point in the
        // other direction. With points (0, 0), (0.5, 0.5), (1, 1), moving the middle one to (1.2,
        // 0.7) refuses x, takes y, leaves (0.5, 0.7) and returns true.
        if (acceptedBetween(x, prev.x(), next.x(), first, last)) {
            p.setX(x);
            any = true;
        }
        // y is also held between its neighbours' values, so a free y is found only where the right
        // neighbour lies higher than the left one.
        if (acceptedBetween(y, prev.y(), next.y(), first, last)) {
            p.setY(y);
            any = true;
        }
        m_points[index] = p;
        refit();
        allDataChanged();
        upload();
    }
    repaint();
    return any;
}

void KCurseDataModel::actBtnAdd()
{
    if (m_points.size() >= m_maxPointCount) {
        emit notifyWarning(tr("点数过多，最多256个点 "), 0);
        return;
    }
    // Guarantees that a segment exists, so that i and i + 1 below are both rows.
    if (m_points.size() < KCurseManager::minPoints)
        return;
    // A selection outside the rows falls back to the first point. The last point has no segment to
    // its right, so the one to its left is split instead.
    int i = m_currentIndex >= 0 && m_currentIndex < m_points.size() ? m_currentIndex : 0;
    if (i == m_points.size() - 1)
        i = i - 1;
    const double x0 = m_points.at(i).x();
    const double x1 = m_points.at(i + 1).x();
    // Points at 0.2 and 0.204 are too close to split. A wider gap leaves the midpoint more than
    // 0.0025 from both sides, which exceeds the margin for moves.
    if (std::abs(x0 - x1) <= minInsertGap) {
        emit notifyWarning(tr("间距太小，无法插入 "), 0);
        return;
    }
    const double x = (x0 + x1) / 2;
    double y = getCurseY(x);
    // insertChecked would refuse a y outside 0 to 1, so the mean of the two neighbours is used:
    // 0.9 and 1.0 give 0.95, always within the range.
    if (!unit(y))
        y = (m_points.at(i).y() + m_points.at(i + 1).y()) / 2;
    if (insertChecked(i + 1, x, y))
        setCurrentIndex(i + 1);
    repaint();
}

void KCurseDataModel::actTouchAdd(double x)
{
    if (m_points.size() >= m_maxPointCount) {
        emit notifyWarning(tr("点数过多，最多256个点 "), 0);
        return;
    }
    if (!std::isfinite(x) || x < 0 || x > 1)
        return;
    for (int i = 0; i + 1 < m_points.size(); ++i) {
        const double x0 = m_points.at(i).x();
        const double x1 = m_points.at(i + 1).x();
        // Both comparisons are strict: an x exactly on a point, or beyond the first or last one,
        // adds nothing and gives no warning.
        if (x0 < x && x < x1) {
            // The gap tested is the width of the segment, not the distance from x to the nearer
            // point.
            if (x1 - x0 <= minInsertGap) {
                emit notifyWarning(tr("间距太小，无法插入 "), 0);
                return;
            }
            double y = getCurseY(x);
            if (!unit(y))
                y = (m_points.at(i).y() + m_points.at(i + 1).y()) / 2;
            if (insert(i + 1, x, y))
                setCurrentIndex(i + 1);
            repaint();
            return;
        }
    }
}

void KCurseDataModel::actDelete()
{
    // The two ends stay, so the curve keeps its x range. Of 5 points with row 3 selected, row 3
    // goes and the same index then names the last of 4, so the selection remains valid.
    if (m_currentIndex > 0 && m_currentIndex < m_points.size() - 1 && m_points.size() > KCurseManager::minPoints)
        remove(m_currentIndex);
    repaint();
}

void KCurseDataModel::actClear()
{
    clear();
    setCurrentIndex(0);
    repaint();
}

QString KCurseDataModel::getXValueString(double x, bool showUnit) const
{
    // With a maximum of 300, a stored 0.5 reads "150.00mm/s"; as a percentage it reads "50.00%".
    if (m_isAbsShow)
        return QString::asprintf("%.2f", x * m_maxXValue) + (showUnit ? QStringLiteral("mm/s") : QString());
    return QString::asprintf("%.2f", x * 100) + (showUnit ? QStringLiteral("%") : QString());
}

QString KCurseDataModel::getYValueString(double y, bool showUnit) const
{
    if (m_isAbsShow)
        return QString::asprintf("%.2f", y * m_maxYValue)
               + (showUnit ? (freqShown() ? QStringLiteral("Hz") : QStringLiteral("W")) : QString());
    return QString::asprintf("%.2f", y * 100) + (showUnit ? QStringLiteral("%") : QString());
}

namespace {
double typedFraction(const QString &text, double scale)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || !std::isfinite(scale) || scale == 0.0)
        return std::nan("");
    // The inverse of the shown value: "5" on a scale of 20 gives 0.25. The result may lie outside
    // 0 to 1, which the editing methods check themselves.
    const double r = v / scale;
    return std::isfinite(r) ? r : std::nan("");
}
} // namespace

double KCurseDataModel::setXValueString(const QString &x) const
{
    return typedFraction(x, m_isAbsShow ? m_maxXValue : 100.0);
}

double KCurseDataModel::setYValueString(const QString &y) const
{
    return typedFraction(y, m_isAbsShow ? m_maxYValue : 100.0);
}

bool KCurseDataModel::isPtInControlPts(QPointF pt, double tol, int &index) const
{
    if (m_points.size() < KCurseManager::minPoints || !std::isfinite(pt.x()) || !std::isfinite(pt.y()))
        return false;
    // Only this row and the next one are tested. The output index is written on a hit and
    // otherwise left alone.
    const int i = NxSplineFunc::findSegment(m_points, pt.x());
    if (i < 0 || i >= m_points.size())
        return false;
    auto near = [&](int row) {
        const QPointF d = m_points.at(row) - pt;
        // Distance is measured in fractions with both axes weighing the same: offsets of 0.01 and
        // 0.01 give about 0.014, a hit for a tolerance of 0.02.
        return std::hypot(d.x(), d.y()) < tol;
    };
    if (near(i)) {
        index = i;
        return true;
    }
    if (i + 1 < m_points.size() && near(i + 1)) {
        index = i + 1;
        return true;
    }
    return false;
}

QPolygonF KCurseDataModel::curvePolygon() const
{
    if (m_points.size() < KCurseManager::minPoints)
        return QPolygonF();
    // Refitted here so that the drawing matches the present points even if the rows were replaced
    // without a refit. The method is const, yet it changes the function object behind m_func.
    m_func->setPoints(m_points);
    return curseToPolygon(2000, m_points, m_func, m_showType);
}
