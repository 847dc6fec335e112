// The work origin: the drawing is moved so that its docking point lands on
// the chosen point, the origins of the work coordinate systems are kept in
// the settings, and the machine coordinates can be cleared.

#include "kactiondispatch.h"

#include "document/kdocument.h"
#include "entity/kentitycomposite.h"
#include "motion/kmotionmanager.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"
#include "view/kdrawingview.h"
#include "view/kundocommand.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cmath>

namespace {

KDrawingView *mainView() { return KDrawingView::instance(); }

bool finitePoint(const QPointF &p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

bool counted(const KEntityHandle &e, bool excludeNoCut)
{
    return !excludeNoCut || e->isCutEnabled();
}

// The tolerance is relative with a floor: a shift of 500 may be off by 0.0005, one of 0.2 by
// 0.000001. A bound or shift that is NaN makes the comparison false, so it counts as not moved.
bool movedBy(double before, double after, double d)
{
    return std::abs((after - before) - d) <= 1e-6 * std::max(1.0, std::abs(d));
}

// The translated copies of the entities. False when the copy of some entity
// cannot be held (it would leave the coordinate range, or the shift is more
// than an entity takes): then nothing may move, or the drawing would come
// apart and an undo would move entities that never moved.
bool translatedCopies(const KEntityList &entities, const QPointF &d, KEntityList *from, KEntityList *copies)
{
    from->reserve(entities.size());
    copies->reserve(entities.size());
    for (const KEntityHandle &e : entities) {
        KEntityHandle c = e->translated(d.x(), d.y());
        // canHold is asked first, and the bounds are compared only for a copy it accepts. The
        // comparison catches shifts lost in rounding: at a coordinate of 1e15 neighbouring doubles
        // lie 0.125 apart, so a shift of 0.001 changes nothing and the copy is refused.
        if (!KDocument::canHold(c) || !movedBy(e->minX, c->minX, d.x()) || !movedBy(e->maxX, c->maxX, d.x())
            || !movedBy(e->minY, c->minY, d.y()) || !movedBy(e->maxY, c->maxY, d.y())) {
            from->clear();
            copies->clear();
            return false;
        }
        // Both lists grow together, so from[i] and copies[i] are the same entity before and after
        // the move. The commands built on the pair need that order.
        from->append(e);
        copies->append(std::move(c));
    }
    // An empty drawing also ends here, with both lists empty. Callers therefore test
    // from.isEmpty() before they move a view.
    return true;
}

// The refusal of an origin that would push the drawing out of range.
void refuseOrigin(const char *command, const QPointF &p)
{
    const QString text = KActionDispatch::tr("程序零点 (%1, %2) 使图形超出坐标范围, 图形未移动")
                             .arg(p.x(), 0, 'g', 12)
                             .arg(p.y(), 0, 'g', 12);
    qWarning().noquote() << QString::fromLatin1(command) + QStringLiteral(": ") + text;
    emit KDrawingView::instance()->notifyWarning(text, 1);
}

// A view showing the document goes with a drawing moved onto the work
// origin, so the drawing stays where the operator saw it and the head's
// path, drawn where the machine is, comes up over it.
void followMove(KDocument *doc, const QPointF &d)
{
    for (KDrawingView *view : {KDrawingView::instance(), KDrawingView::slaveInstance()}) {
        if (!view || view->document() != doc || d.isNull())
            continue;
        // The view's scale is read where the view lives (a job moves the
        // drawing from its own thread).
        QMetaObject::invokeMethod(
            view,
            [view, d] {
                const double f = view->factor();
                // The view moves against the drawing to cancel its shift, and y has the opposite
                // sign because item pixels count downwards. With factor 2 and d = (10, 5) the view
                // moves by (-20, 10).
                const QPointF shift(-f * d.x(), f * d.y());
                if (finitePoint(shift))
                    view->move(shift);
            },
            Qt::AutoConnection);
    }
}

QPointF machinePosition()
{
    const KMotionManager *m = KMotionManager::instance();
    return QPointF(m->currentX(), m->currentY());
}

// Index 0 can be read here, although storeOrigin refuses to write it. An index outside either list
// gives (0, 0) with valid false, so callers must look at valid and not at the point.
QPointF storedOrigin(int cs, bool *valid)
{
    const KUserSetting *s = KUserSetting::instance();
    const QList<double> xs = s->relativeZerosX();
    const QList<double> ys = s->relativeZerosY();
    *valid = cs >= 0 && cs < xs.size() && cs < ys.size();
    return *valid ? QPointF(xs.at(cs), ys.at(cs)) : QPointF();
}

// Writes p as the origin of coordinate system cs (1 .. list length - 1).
bool storeOrigin(int cs, const QPointF &p)
{
    KUserSetting *s = KUserSetting::instance();
    QList<double> xs = s->relativeZerosX();
    QList<double> ys = s->relativeZerosY();
    if (cs < 1 || cs >= xs.size() || cs >= ys.size())
        return false;
    // Each axis is written only when its value differs, so an unchanged origin does not call the
    // setter. The lists are local copies, and an edit takes effect only when the whole list is
    // handed back.
    if (xs.at(cs) != p.x()) {
        xs[cs] = p.x();
        s->setRelativeZerosX(xs);
    }
    if (ys.at(cs) != p.y()) {
        ys[cs] = p.y();
        s->setRelativeZerosY(ys);
    }
    return true;
}

} // namespace

// The box is the union over the flattened parts of the counted entities, and type picks one of
// nine points on it. For a box from (0, 0) to (100, 40), type 1 gives (0, 40), type 5 gives (50,
// 20) and type 9 gives (100, 0). Any other type gives (0, 0), and so does a missing document or
// one without a usable box.
QPointF KActionDispatch::dockingReferencePoint(KDocument *doc, const std::function<void()> &progress, int type)
{
    const bool exclude = KUserSetting::instance()->excludedNoCutShape();
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    // Tells the first box from the later ones. Without it the initial zeros would join the union,
    // and a drawing from 50 to 80 would seem to start at 0.
    bool any = false;
    if (doc) {
        for (const KEntityHandle &e : doc->entities()) {
            if (!counted(e, exclude))
                continue;
            for (const KEntityHandle &b : flattenEntity(e, false, false)) {
                const QRectF r = b->boundingRect();
                if (finitePoint(r.topLeft()) && finitePoint(r.bottomRight())) {
                    // The edges are sorted because a QRectF may have negative width or height,
                    // with left beyond right or top beyond bottom.
                    const double l = std::min(r.left(), r.right()), rr = std::max(r.left(), r.right());
                    const double t = std::min(r.top(), r.bottom()), bb = std::max(r.top(), r.bottom());
                    if (!any) {
                        minX = l, maxX = rr, minY = t, maxY = bb;
                        any = true;
                    } else {
                        minX = std::min(minX, l), maxX = std::max(maxX, rr);
                        minY = std::min(minY, t), maxY = std::max(maxY, bb);
                    }
                }
                // Called once for each flattened part, also when its box was skipped as not
                // finite, so the count stays in step with the total the callers take from
                // flattenEntitys.
                if (progress)
                    progress();
            }
        }
    }
    const double cx = (minX + maxX) / 2;
    const double cy = (minY + maxY) / 2;
    switch (type) {
    case 1: return QPointF(minX, maxY);
    case 2: return QPointF(cx, maxY);
    case 3: return QPointF(maxX, maxY);
    case 4: return QPointF(minX, cy);
    case 5: return QPointF(cx, cy);
    case 6: return QPointF(maxX, cy);
    case 7: return QPointF(minX, minY);
    case 8: return QPointF(cx, minY);
    case 9: return QPointF(maxX, minY);
    default: return QPointF(0, 0);
    }
}

// Moves the whole document as one modify command and then records p as the origin. Entities
// excluded from cutting may be left out of the docking box, but they are still moved, unlike in
// setRelativeZeroDocked. In absolute position mode nothing happens.
void KActionDispatch::setRelativeZero(QPointF p)
{
    KUserSetting *s = KUserSetting::instance();
    if (s->isAbsolutePos())
        return;
    if (!finitePoint(p)) {
        qWarning("setRelativeZero: a point that is not finite is refused");
        return;
    }
    KDocument *doc = document();
    if (!doc)
        return;
    const KEntityList all = doc->entities();
    startProgress(flattenEntitys(all, false, false).size());
    int c = 0;
    // The factor 0.5 lets this pass fill at most half the bar: with 200 parts the last call
    // reports 99.5 of 200. The callback holds c by reference, which is fine as it is used only
    // during this call.
    const QPointF r = dockingReferencePoint(doc, [this, &c] { updateProgress(c++ * 0.5); }, s->dockedType());
    // The shift that carries the docking point onto p: from r = (50, 20) to p = (200, 100) it is
    // (150, 80). Two finite points can still overflow in the subtraction, hence the second
    // finitePoint test below.
    const QPointF d = p - r;
    KEntityList from, copies;
    const bool held = finitePoint(d) && translatedCopies(all, d, &from, &copies);
    // Ends the progress before the result is looked at, so the refusal and the normal path both
    // release the long command mark set by startProgress.
    endProgress();
    if (!held) {
        refuseOrigin("setRelativeZero", p);
        return;
    }
    push(new KModifyEntityCommand(from, copies, tr("translate")));
    if (!from.isEmpty())
        followMove(doc, d);
    s->setCurrentRelativeZero(p);
    // The return value is not needed: for coordinate system 0 nothing is stored, and the current
    // relative zero set above is the only record.
    storeOrigin(s->csType(), p);
    emit mainView()->notifyUpdate();
}

// Moves only the counted entities and leaves the others in place. It also works in absolute
// position mode, which setRelativeZero does not. The entities are replaced directly, and the undo
// step is pushed at the end, once the old and new origins are known.
void KActionDispatch::setRelativeZeroDocked(QPointF p)
{
    QElapsedTimer clock;
    clock.start();
    KUserSetting *s = KUserSetting::instance();
    if (!finitePoint(p)) {
        qWarning("setRelativeZeroDocked: a point that is not finite is refused");
        return;
    }
    KDocument *doc = document();
    if (!doc)
        return;
    const bool exclude = s->excludedNoCutShape();
    KEntityList w;
    for (const KEntityHandle &e : doc->entities())
        if (counted(e, exclude))
            w.append(e);
    // The total covers the filtered list because dockingReferencePoint applies the same filter and
    // reports only those parts.
    startProgress(flattenEntitys(w, false, false).size());
    int c = 0;
    const QPointF r = dockingReferencePoint(doc, [this, &c] { updateProgress(c++ * 0.5); }, s->dockedType());
    const QPointF d = p - r;
    KEntityList from, copies;
    if (!finitePoint(d) || !translatedCopies(w, d, &from, &copies)) {
        // Entities, origin, stored origins and the undo history stay.
        endProgress();
        refuseOrigin("setRelativeZeroDocked", p);
        return;
    }
    // Reached only once the copies are complete, since a refused move has to leave everything as
    // it was. The step for this move is pushed after this call.
    clear();
    doc->replaceEntities(from, copies, true);
    endProgress();
    if (!from.isEmpty())
        followMove(doc, d);
    emit mainView()->notifyUpdate();

    // What the undo puts back: the coordinate system's stored origin, or, for
    // the floating system, the origin before this move.
    const QPointF before = s->currentRelativeZero();
    s->setCurrentRelativeZero(p);
    QPointF oldZero = before, newZero = p;
    bool valid = false;
    // Must be read before storeOrigin overwrites it, or undo would restore the new point. If
    // system 2 holds (10, 10) and the current zero is (0, 0), oldZero becomes (10, 10); under
    // system 0 it stays (0, 0).
    const QPointF stored = storedOrigin(s->csType(), &valid);
    if (s->csType() >= 1 && valid) {
        oldZero = stored;
        storeOrigin(s->csType(), p);
        newZero = storedOrigin(s->csType(), &valid);
    }
    // The earlier update came before the origin was changed; this one lets the views pick up the
    // new origin.
    emit mainView()->notifyUpdate();
    qWarning().noquote() << QStringLiteral("切割段计算时间：") + QString::number(clock.elapsed() / 1000.0) + "s";
    auto *step = new KEntitySetCoordChangedCommand(d, oldZero, newZero, QStringLiteral("modifyOffset"));
    if (exclude) {
        // Undo moves back exactly what moved here.
        step->movedOnly = true;
        step->moved = copies;
    }
    instance()->push(step);
}

void KActionDispatch::setRelativeDocked(int type)
{
    // The type has to be stored first, because setRelativeZeroDocked reads it back from the
    // settings.
    KUserSetting::instance()->setDockedType(type);
    setRelativeZeroDocked(machinePosition());
}

// Returns false only when the operator declines. True means the question was confirmed, not that
// the card accepted the commands; a refusal is reported through notifyWarning.
bool KActionDispatch::clearMachineProgramCoord(bool isClearMachineCoord, bool isClearProgramCoord)
{
    KDrawingView *view = mainView();
    const int answer = KMessageService::warning(QString(), tr("清除机械坐标极其危险，如果不是测试使用，请点击No"),
                                                KMessageService::Yes | KMessageService::No, KMessageService::No);
    if (answer != KMessageService::Yes) {
        emit view->notifyWarning(QStringLiteral("取消清空"), 1);
        return false;
    }
    KUserSetting *s = KUserSetting::instance();
    if (isClearMachineCoord) {
        KMotionManager *m = KMotionManager::instance();
        QList<int> motors = {m->getXAxisNum(), m->getYAxisNum()};
        if (s->yAxisIsTwoDrive())
            motors << m->getYAxisSlaveNum();
        motors << m->getZAxisNum() << m->getWAxisNum();
        QString refused;
        for (int motor : motors) {
            const QString cmd = QStringLiteral("#%1hmz").arg(motor);
            const QString reply = m->getResponse(cmd);
            // No reply counts as a refusal, just like one containing ERR in any case. If motor 3
            // refuses, "#3hmz" is reported, the motors after it get no command, and the X and Y
            // positions below are not reset.
            if (reply.isEmpty() || reply.contains(QLatin1String("ERR"), Qt::CaseInsensitive)) {
                refused = cmd;
                break;
            }
        }
        if (!refused.isEmpty()) {
            const QString text = QStringLiteral("清空机械零点失败：板卡未接受 %1").arg(refused);
            qWarning().noquote() << text;
            emit view->notifyWarning(text, 1);
        } else {
            emit view->notifyWarning(QStringLiteral("严重警告：您清空了机械零点"), 1);
            m->setCurrentX(0);
            m->setCurrentY(0);
        }
    }
    if (isClearProgramCoord) {
        emit view->notifyWarning(QStringLiteral("严重警告：您清空了程序零点"), 1);
        // The first call brings the whole drawing to (0, 0) and is skipped in absolute position
        // mode. The second then docks the counted entities at the head's position in either mode,
        // read after the machine part above has run.
        setRelativeZero(QPointF(0, 0));
        setRelativeZeroDocked(machinePosition());
    }
    return true;
}

void KActionDispatch::doublePlatformSelectCoord(QString filename, int csType)
{
    KUserSetting *s = KUserSetting::instance();
    if (s->isDoublePlatformDiffFile()) {
        if (filename.isEmpty())
            return;
        // The file is opened before the origin is applied, since setRelativeZero moves whatever
        // document is current.
        openFile(filename, false, false);
    }
    bool valid = false;
    const QPointF stored = storedOrigin(csType, &valid);
    if (!valid)
        return;
    // Must come before setRelativeZero, which stores the point under the current csType. In the
    // other order the origin of the previously selected system would be overwritten.
    s->setCsType(csType);
    // System 0 takes the head's present position instead of its stored value, yet index 0 must
    // still exist in both lists to get this far.
    const QPointF z = csType != 0 ? stored : machinePosition();
    instance()->setRelativeZero(z);
    mainView()->fitCutRange();
}

void KActionDispatch::doubleInterpSelectCoord(bool isChangeFile)
{
    KUserSetting *s = KUserSetting::instance();
    const int a = s->currentPlatformIndex();
    const int b = s->currentXAxisIndex();
    int c = 0;
    // Without a file change the platform index alone picks the coordinate system. With one,
    // platform and X axis index together pick both path and system: a = 1, b = 0 gives platform
    // B's own file and type. Any other index ends the call with nothing changed.
    if (!isChangeFile) {
        if (a == 0)
            c = s->platformACsType();
        else if (a == 1)
            c = s->platformBCsType();
        else
            return;
    } else {
        QString path;
        if (a == 0 && b == 0)
            path = s->platformAFilePath(), c = s->platformACsType();
        else if (a == 0 && b == 1)
            path = s->platform_X2_Y1_FilePath(), c = s->platform_X2_Y1_CsType();
        else if (a == 1 && b == 0)
            path = s->platformBFilePath(), c = s->platformBCsType();
        else if (a == 1 && b == 1)
            path = s->platform_X2_Y2_FilePath(), c = s->platform_X2_Y2_CsType();
        else
            return;
        if (s->isDoublePlatformDiffFile()) {
            if (path.isEmpty())
                return;
            openFile(path, false, false);
        }
    }
    bool valid = false;
    const QPointF stored = storedOrigin(c, &valid);
    if (!valid)
        return;
    // Set ahead of setRelativeZero for the same reason as in doublePlatformSelectCoord: the origin
    // is stored under this type.
    s->setCsType(c);
    instance()->setRelativeZero(c != 0 ? stored : machinePosition());
    mainView()->fitCutRange();
}

void KActionDispatch::doubleInterpSelectCoord() { doubleInterpSelectCoord(true); }

// Only places the drawing on a stored origin. Unlike the two selecting methods it leaves csType,
// the current relative zero and the stored origins alone, and it pushes no undo step.
void KActionDispatch::setDoubleInterpCoord(int csType, QString fileName)
{
    KUserSetting *s = KUserSetting::instance();
    KDocument *doc = document();
    if (!doc)
        return;
    // When the file does not exist, the document already loaded is kept and moved instead.
    if (s->isDoublePlatformDiffFile() && QFileInfo::exists(fileName))
        doc->open(fileName, true, false);
    bool valid = false;
    // The stored value is used for system 0 as well; the machine position plays no part here.
    const QPointF z = storedOrigin(csType, &valid);
    if (!valid || !finitePoint(z))
        return;
    // A null callback makes an empty std::function, which dockingReferencePoint tests before
    // calling, so this runs without a progress dialog.
    const QPointF r = dockingReferencePoint(doc, nullptr, s->dockedType());
    KEntityList from, copies;
    if (!finitePoint(z - r) || !translatedCopies(doc->entities(), z - r, &from, &copies)) {
        refuseOrigin("setDoubleInterpCoord", z);
        return;
    }
    clear();
    doc->replaceEntities(from, copies, true);
    emit mainView()->notifyUpdate();
}
