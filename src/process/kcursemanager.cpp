/*
 * Keeps a frequency and a power curve for each layer and converts them to and from JSON records.
 * decodeOne lets decodeCurve build and check a separate curve before the stored one is replaced,
 * then emits cursesChanged; copyTo takes the same route. After init, a change of layer or kind
 * runs flashCurseModel, which has the editing model upload under the previous selection before it
 * downloads. snapshot hands a copy of both lists to code on other threads.
 */
#include "kcursemanager.h"

#include "kcursedatamodel.h"
#include "kcurseview.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonValue>
#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <cmath>

#include "kprocessparameterkinds.h"
#include <memory>

#include "kcursefunc.h"
#include "kmessageservice.h"
#include "kprocessparameter.h"

namespace {

const char *const kFreqKey = "freqVelocity";
const char *const kPowerKey = "powerVelocity";

QString emptyWarning() { return QCoreApplication::translate("KCurseManager", "warning: curse is empty"); }

void warnEmpty()
{
    messageBoxInformation(nullptr, emptyWarning(), emptyWarning(), KMessageService::Yes | KMessageService::No,
                          KMessageService::Yes);
}

QJsonObject encodeCurve(const CurseInfo &c, bool freq)
{
    QJsonObject obj;
    obj.insert(QStringLiteral("currentIndex"), c.currentIndex);
    obj.insert(QStringLiteral("isAbsShow"), c.isAbsShow);
    obj.insert(QStringLiteral("showType"), c.showType);
    if (c.points.isEmpty())
        warnEmpty();
    QJsonArray vs, ys;
    for (const QPointF &p : c.points) {
        vs.append(p.x());
        ys.append(p.y());
    }
    obj.insert(QStringLiteral("vs"), vs);
    obj.insert(freq ? QStringLiteral("fs") : QStringLiteral("ps"), ys);
    return obj;
}

bool unitValue(double v) { return std::isfinite(v) && v >= 0.0 && v <= 1.0; }

} // namespace

int messageBoxInformation(QWidget *, const QString &title, const QString &text, int buttons, int defaultButton)
{
    return KMessageService::information(title, text, buttons, defaultButton);
}

KCurseManager::KCurseManager(QObject *parent)
    : QObject(parent)
{
    for (int i = 0; i < layerCount; ++i) {
        // The accessors test an index against layerCount only, so both lists must hold exactly
        // that many entries from the start.
        m_freq.append(CurseInfo());
        m_power.append(CurseInfo());
    }
}

KCurseManager::~KCurseManager() = default;

KCurseManager *KCurseManager::instance()
{
    // Created by the first call, and the calling thread becomes the object's thread, the one
    // snapshot later hands its work to.
    static KCurseManager manager;
    return &manager;
}

bool KCurseManager::init()
{
    KProcessParameter *pp = KProcessParameter::instance();
    // Call init once: a second call would connect everything again and run each slot twice per
    // change. Layer 0 is not followed from the dialog, although setLayerIndex accepts it.
    connect(pp, &KProcessParameter::layerCurrentIndexChanged, this, [this, pp] {
        const int layer = pp->layerCurrentIndex();
        if (layer != 0 && layer != m_layerIndex)
            setLayerIndex(layer);
    });
    connect(this, &KCurseManager::layerIndexChanged, this, &KCurseManager::flashCurseModel);
    connect(this, &KCurseManager::freqOrPowerChanged, this, &KCurseManager::flashCurseModel);
    return true;
}

void KCurseManager::deInit() {}

void KCurseManager::setLayerIndex(int value)
{
    if (!validLayer(value)) {
        qWarning() << "curve manager: layer" << value << "refused (0 to 19)";
        return;
    }
    if (m_layerIndex == value)
        return;
    // Stored before the signal because flashCurseModel reads the new index from this member and
    // the old one from m_lastLayer.
    m_layerIndex = value;
    emit layerIndexChanged();
}

void KCurseManager::setFreqOrPower(bool value)
{
    if (m_freqOrPower == value)
        return;
    m_freqOrPower = value;
    emit freqOrPowerChanged();
}

CurseInfo &KCurseManager::curseData(int layerIndex, bool freqOrPower)
{
    if (!validLayer(layerIndex)) {
        m_scratch = CurseInfo();
        return m_scratch;
    }
    // Writing through this reference emits no signal. Fetch it anew for each use: a snapshot
    // shares the list's data until the next non-const access detaches it, and a reference kept
    // from before would then point into the snapshot's copy.
    return freqOrPower ? m_freq[layerIndex] : m_power[layerIndex];
}

const CurseInfo &KCurseManager::curse(int layerIndex, bool freqOrPower) const
{
    // Carries the two default points, unlike KCurseSnapshot::curse, which gives an empty curve for
    // a bad index.
    static const CurseInfo none;
    if (!validLayer(layerIndex))
        return none;
    return freqOrPower ? m_freq.at(layerIndex) : m_power.at(layerIndex);
}

void KCurseManager::encodeOne(int layerIndex, QJsonObject &root) const
{
    if (!validLayer(layerIndex))
        return;
    root.insert(QLatin1String(kFreqKey), encodeCurve(m_freq.at(layerIndex), true));
    root.insert(QLatin1String(kPowerKey), encodeCurve(m_power.at(layerIndex), false));
}

bool KCurseManager::decodeCurve(const QJsonObject &obj, bool freq, CurseInfo *out, QString *reason)
{
    const QJsonArray vs = obj.value(QStringLiteral("vs")).toArray();
    const QJsonArray ys = obj.value(freq ? QStringLiteral("fs") : QStringLiteral("ps")).toArray();
    if (vs.isEmpty() || ys.isEmpty())
        warnEmpty();
    auto refuse = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    // Checked before the loop so that an oversized record costs no further work. Each refusal
    // leaves *out untouched, since the result is built in c.
    if (vs.size() > maxPoints)
        return refuse(QStringLiteral("%1 points (at most %2)").arg(vs.size()).arg(maxPoints));
    CurseInfo c;
    c.currentIndex = KProcessKinds::readWholeOrZero(obj.value(QStringLiteral("currentIndex")));
    c.isAbsShow = obj.value(QStringLiteral("isAbsShow")).toBool(false);
    c.showType = KProcessKinds::readWholeOrZero(obj.value(QStringLiteral("showType")));
    if (c.showType < 0 || c.showType > 2)
        return refuse(QStringLiteral("unknown interpolation type %1").arg(c.showType));
    QList<QPointF> pts;
    for (int i = 0; i < vs.size(); ++i) {
        const QJsonValue xv = vs.at(i);
        // A missing y counts as 0, so three vs with two fs give a third point at y 0; surplus ys
        // are ignored. An entry that is present but not a number refuses the whole curve.
        const QJsonValue yv = i < ys.size() ? ys.at(i) : QJsonValue(0.0);
        const double x = xv.isDouble() ? xv.toDouble() : 0.0;
        const double y = yv.isDouble() ? yv.toDouble() : 0.0;
        if (!xv.isDouble() || !yv.isDouble() || !unitValue(x) || !unitValue(y))
            return refuse(QStringLiteral("point %1 is not a pair of numbers within 0 to 1").arg(i));
        pts.append(QPointF(x, y));
    }
    // Stable, so among points of equal x the first one in the record survives the merge below.
    std::stable_sort(pts.begin(), pts.end(), [](const QPointF &a, const QPointF &b) { return a.x() < b.x(); });
    c.points.clear();
    // Compares with the last kept point, not the last one seen: of 0.5, 0.500008 and 0.500016 the
    // second is dropped and the third kept.
    for (const QPointF &p : pts)
        if (c.points.isEmpty() || p.x() > c.points.last().x() + mergeGap)
            c.points.append(p);
    if (c.points.size() < minPoints)
        return refuse(QStringLiteral("%1 usable points (at least %2)").arg(c.points.size()).arg(minPoints));
    // Sorting and merging do not remap the selected index; it is only brought into range, so 5
    // with three points becomes 2.
    c.currentIndex = std::min(std::max(c.currentIndex, 0), c.points.size() - 1);
    *out = c;
    return true;
}

QStringList KCurseManager::decodeOne(int layerIndex, const QJsonObject &root)
{
    QStringList refused;
    if (!validLayer(layerIndex))
        return refused;
    bool changed = false;
    for (bool freq : {true, false}) {
        const QString key = QLatin1String(freq ? kFreqKey : kPowerKey);
        CurseInfo c;
        QString why;
        if (decodeCurve(root.value(key).toObject(), freq, &c, &why)) {
            CurseInfo &stored = freq ? m_freq[layerIndex] : m_power[layerIndex];
            // Compared before the assignment, so a record equal to the stored curves emits
            // nothing. One signal after the loop covers both kinds, and a refused kind does not
            // hold back the other.
            changed = changed || stored != c;
            stored = c;
        } else {
            refused.append(QStringLiteral("layer %1 %2: %3").arg(layerIndex).arg(key, why));
        }
    }
    if (!refused.isEmpty())
        qWarning().noquote() << "curve record refused:" << refused.join(QStringLiteral("; "));
    if (changed)
        emit cursesChanged();
    return refused;
}

void KCurseManager::encode(QJsonArray &root) const
{
    for (int i = 0; i < layerCount; ++i) {
        QJsonObject rec;
        encodeOne(i, rec);
        root.append(rec);
    }
}

QStringList KCurseManager::decode(const QJsonArray &root)
{
    QStringList refused;
    // Extra records are ignored, and layers without a record keep their curves. An entry that is
    // not an object reads as an empty one, so both its curves are refused.
    const int n = std::min(int(root.size()), int(layerCount));
    for (int i = 0; i < n; ++i)
        refused += decodeOne(i, root.at(i).toObject());
    return refused;
}

void KCurseManager::copyTo(int a, int tob)
{
    if (!validLayer(a) || !validLayer(tob) || a == tob)
        return;
    // Going through a record applies the decode checks to the copy: a source curve with too few
    // points leaves the target as it was.
    QJsonObject rec;
    encodeOne(a, rec);
    decodeOne(tob, rec);
}

void KCurseManager::copyToOther()
{
    if (!validLayer(m_layerIndex))
        return;
    const CurseInfo &from = curse(m_layerIndex, m_freqOrPower);
    CurseInfo &to = curseData(m_layerIndex, !m_freqOrPower);
    // Only the points move; the target keeps its own interpolation type, selected index and
    // display switch.
    to.points = from.points;
    emit cursesChanged();
}

CurseInfo KCurseSnapshot::curse(int layerIndex, bool freqOrPower) const
{
    const QList<CurseInfo> &list = freqOrPower ? freq : power;
    if (layerIndex < 0 || layerIndex >= list.size()) {
        CurseInfo none;
        none.points.clear();
        return none;
    }
    return list.at(layerIndex);
}

KCurseSnapshot KCurseManager::snapshot() const
{
    if (QThread::currentThread() == thread())
        return KCurseSnapshot{m_freq, m_power};
    KCurseSnapshot copy;
    // The caller blocks until the lambda has run, which keeps the captured reference to copy
    // valid. On the manager's own thread this connection type would deadlock, hence the direct
    // return above. Both lists are copied in one step, so they belong together.
    QMetaObject::invokeMethod(
        const_cast<KCurseManager *>(this), [this, &copy] { copy = KCurseSnapshot{m_freq, m_power}; },
        Qt::BlockingQueuedConnection);
    return copy;
}

QPolygonF KCurseManager::curvePolygon(int sampleCount, int layerIndex, bool freqOrPower) const
{
    if (!validLayer(layerIndex))
        return QPolygonF();
    const CurseInfo &c = curse(layerIndex, freqOrPower);
    if (c.points.size() < 2)
        return QPolygonF();
    auto func = std::make_shared<NxSplineFunc>();
    func->setPoints(c.points);
    return curseToPolygon(sampleCount, c.points, func, c.showType);
}

void KCurseManager::flashCurseModel()
{
    KCurseDataModel *model = KCurseDataModel::instance();
    // The selection members already hold the new values here, so the old ones come from
    // m_lastLayer and m_lastKind. Going from layer 1 to 3 uploads for 1, downloads, then remembers
    // 3. Downloading first would replace the edits before they were uploaded.
    model->upload(m_lastLayer, m_lastKind);
    model->download();
    qDebug().noquote() << m_lastLayer << m_layerIndex;
    qDebug().noquote() << m_lastKind << m_freqOrPower;
    m_lastLayer = m_layerIndex;
    m_lastKind = m_freqOrPower;
    KCurseView::instance()->update();
}
