// The work origin: the ten docking points, setRelativeZero with its one undo
// step, setRelativeZeroDocked with its undo (exactly the moved entities back
// while not-cut shapes are excluded), the twelve work coordinate systems, the
// platform selections, and clearing the machine coordinates only after the
// operator's yes on the simulated card. Hostile points move nothing.

#include "actiontesthelpers.h"
#include "cardfixture.h"

#include "action/kactiondispatch.h"
#include "document/kdocument.h"
#include "entity/kentities.h"
#include "motion/kmotionmanager.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"
#include "settings/vxfile.h"
#include "view/kdrawingview.h"

#include "mccsimclient.h"

#include <QDir>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace ActionTest;
using S = KMessageService;

namespace {

// Builds a closed outline from its smallest corner, a width and a height. The fifth vertex repeats
// the first and so closes the shape.
KEntityHandle rect(double x, double y, double w, double h)
{
    return makeEntity<KEntityPolyline>(QList<KBulgeVertex>{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}});
}

// Places a shape on layer 1 and sets its cut flag before it enters the document. Passing false
// makes a not-cut shape, which the docked move can be told to leave out.
KEntityHandle add(const KEntityHandle &e, bool cut = true)
{
    e->setLayer(1, true);
    e->setState(KEntity::CutEnabledState, cut);
    doc()->addEntity(e, false);
    return e;
}

// Unites the extents of all entities; an empty document gives a null rectangle. topLeft() of the
// result is the corner with the smallest x and y, which is the bottom left of the drawing because
// its y axis points up.
QRectF extents()
{
    bool any = false;
    QRectF r;
    for (const KEntityHandle &e : doc()->entities()) {
        r = any ? (r | e->extentsRect()) : e->extentsRect();
        any = true;
    }
    return r;
}

// The one fixture: extents (10, 20)-(110, 70) of two rectangles.
void twoRectangles()
{
    // Starts again from an empty document and an empty history, so the counts in the tests hold
    // only the steps of the commands under test.
    doc()->clear(false);
    act()->clear();
    // This shape covers (10, 20) to (50, 70) and the next one (70, 30) to (110, 50), so the left,
    // top and bottom limits come from the first and the right limit from the second.
    add(rect(10, 20, 40, 50));
    add(rect(70, 30, 40, 20));
}

// Thirteen entries: index 0 stands for the floating system, and 1 to 12 are the work coordinate
// systems.
QList<double> zeros13() { return QVector<double>(13, 0.0).toList(); }

} // namespace

// Runs the origin commands on one small drawing with a simulated card behind the motion manager.
// The card and the manager are started once for the class, while init() rebuilds the drawing and
// the origins before each row. Most checks compare three things that have to agree: where the
// extents of the drawing end up, what the current and the stored origins say, and what the undo
// history holds.
class TestWorkOrigin : public QObject
{
    Q_OBJECT

private:
    // Holds the job files written by the tests; the directory is removed together with this
    // object.
    QTemporaryDir m_dir;
    MccSimClient m_sim;
    // Stays null until the start-up has gone through, and cleanupTestCase() relies on that.
    KMotionManager *m_mgr = nullptr;

private slots:
    void initTestCase()
    {
        CardFixture::startDispatcher(m_dir, m_sim);
        // A failed check inside a helper only leaves the helper. Without this test the start-up
        // would go on and start the motion manager on a broken set-up.
        if (QTest::currentTestFailed())
            return;
        prepareTestView();
        m_mgr = CardFixture::startMotion(m_sim);
    }

    void cleanupTestCase()
    {
        // The pointer is still null when initTestCase() returned early.
        if (m_mgr)
            m_mgr->shutdown();
    }

    void init()
    {
        S::setScripted({});
        KUserSetting *s = KUserSetting::instance();
        // With absolute positioning on, setRelativeZero() does not move the drawing, so most tests
        // need it off.
        s->setIsAbsolutePos(false);
        s->setExcludedNoCutShape(false);
        s->setCsType(0);
        s->setRelativeZerosX(zeros13());
        s->setRelativeZerosY(zeros13());
        s->setCurrentRelativeZero(QPointF(0, 0));
        // Comes last so that the drawing is built under the settings just made. The docking type
        // is not reset here; a test that depends on it sets its own.
        twoRectangles();
    }

    void dockingPoints_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QPointF>("point");
        QTest::newRow("0 none") << 0 << QPointF(0, 0);
        // The types run row by row from the top left to the bottom right of the extents, which
        // span x 10 to 110 and y 20 to 70. The middle values are therefore 60 and 45.
        QTest::newRow("1 top left") << 1 << QPointF(10, 70);
        QTest::newRow("2 top") << 2 << QPointF(60, 70);
        QTest::newRow("3 top right") << 3 << QPointF(110, 70);
        QTest::newRow("4 left") << 4 << QPointF(10, 45);
        QTest::newRow("5 centre") << 5 << QPointF(60, 45);
        QTest::newRow("6 right") << 6 << QPointF(110, 45);
        QTest::newRow("7 bottom left") << 7 << QPointF(10, 20);
        QTest::newRow("8 bottom") << 8 << QPointF(60, 20);
        QTest::newRow("9 bottom right") << 9 << QPointF(110, 20);
        // Unknown types on either side of 1 to 9 behave like type 0 and give (0, 0).
        QTest::newRow("10 unknown") << 10 << QPointF(0, 0);
        QTest::newRow("-1 unknown") << -1 << QPointF(0, 0);
    }
    void dockingPoints()
    {
        QFETCH(int, type);
        QFETCH(QPointF, point);
        int calls = 0;
        QCOMPARE(KActionDispatch::dockingReferencePoint(doc(), [&calls] { ++calls; }, type), point);
        // The callback has to run exactly twice for each call on a drawing with entities, whatever
        // the type.
        QCOMPARE(calls, 2);
        // an empty drawing docks at (0, 0) whatever the type
        doc()->clear(false);
        // This call passes no callback at all, which has to be accepted too.
        QCOMPARE(KActionDispatch::dockingReferencePoint(doc(), nullptr, type), QPointF(0, 0));
    }

    void setRelativeZeroMovesAndUndoes_data()
    {
        QTest::addColumn<int>("docked");
        QTest::addColumn<int>("cs");
        QTest::addColumn<QPointF>("moved"); // where the extents' bottom-left ends
        // The docking point lands on the new origin (500, 300). Docked at the bottom left, that
        // corner itself ends there.
        QTest::newRow("bottom left, floating") << 7 << 0 << QPointF(500, 300);
        // The extents measure 100 by 50, so with the centre on (500, 300) the smallest corner lies
        // at (500 - 50, 300 - 25).
        QTest::newRow("centre, system 3") << 5 << 3 << QPointF(450, 275);
        // Without a docking point the reference is (0, 0), so the drawing moves by the full (500,
        // 300), from (10, 20) to (510, 320).
        QTest::newRow("none, system 12") << 0 << 12 << QPointF(510, 320);
    }
    void setRelativeZeroMovesAndUndoes()
    {
        QFETCH(int, docked);
        QFETCH(int, cs);
        QFETCH(QPointF, moved);
        KUserSetting *s = KUserSetting::instance();
        s->setDockedType(docked);
        s->setCsType(cs);
        act()->setRelativeZero(QPointF(500, 300));
        QCOMPARE(extents().topLeft(), moved);
        QCOMPARE(s->currentRelativeZero(), QPointF(500, 300));
        QList<double> xs = zeros13(), ys = zeros13();
        // Only the slot of the selected system may change. The floating system writes no stored
        // origin, so its lists stay all zero.
        if (cs > 0) {
            xs[cs] = 500;
            ys[cs] = 300;
        }
        QCOMPARE(s->relativeZerosX(), xs);
        QCOMPARE(s->relativeZerosY(), ys);
        QCOMPARE(act()->count(), 1);
        // The plain move is recorded under this name and the docked one under another, so the text
        // tells which path was taken.
        QCOMPARE(act()->text(0), QStringLiteral("translate"));
        act()->undo();
        QCOMPARE(extents(), QRectF(10, 20, 100, 50));
    }

    void absolutePositionKeepsTheDrawing()
    {
        KUserSetting::instance()->setIsAbsolutePos(true);
        KUserSetting::instance()->setDockedType(7);
        act()->setRelativeZero(QPointF(500, 300));
        QCOMPARE(extents(), QRectF(10, 20, 100, 50));
        // No move means no step, so undo does not meet an entry without effect.
        QCOMPARE(act()->count(), 0);
        // the docked move still moves it
        act()->setRelativeZeroDocked(QPointF(500, 300));
        QCOMPARE(extents().topLeft(), QPointF(500, 300));
    }

    void hostilePointsMoveNothing_data()
    {
        QTest::addColumn<QPointF>("p");
        QTest::newRow("nan") << QPointF(kNaN, 0);
        QTest::newRow("inf") << QPointF(0, kInf);
        // These coordinates are finite but far too large, so a check for NaN and infinity alone
        // would not stop them.
        QTest::newRow("huge") << QPointF(1e300, 1e300);
    }
    void hostilePointsMoveNothing()
    {
        QFETCH(QPointF, p);
        KUserSetting::instance()->setDockedType(7);
        act()->setRelativeZero(p);
        QCOMPARE(extents(), QRectF(10, 20, 100, 50));
        act()->setRelativeZeroDocked(p);
        QCOMPARE(extents(), QRectF(10, 20, 100, 50));
        // The extents could also match after a shape was lost or doubled on the way, so the number
        // of entities is checked too.
        QCOMPARE(doc()->entities().size(), 2);
    }

    // Not-cut shapes neither count for the docking point nor move; the undo
    // moves back exactly the entities that moved.
    void dockedMoveUndoesExactlyTheMovedSet_data()
    {
        QTest::addColumn<bool>("excluded");
        QTest::newRow("not-cut shapes excluded") << true;
        QTest::newRow("everything moves") << false;
    }
    void dockedMoveUndoesExactlyTheMovedSet()
    {
        QFETCH(bool, excluded);
        KUserSetting *s = KUserSetting::instance();
        s->setExcludedNoCutShape(excluded);
        s->setDockedType(7);
        s->setCsType(2);
        // The current origin (1, 1) differs on purpose from the stored origin (7, 8) of system 2,
        // so the test can tell which of the two the undo brings back.
        s->setCurrentRelativeZero(QPointF(1, 1));
        QList<double> xs = zeros13(), ys = zeros13();
        xs[2] = 7;
        ys[2] = 8;
        s->setRelativeZerosX(xs);
        s->setRelativeZerosY(ys);
        // A not-cut shape far to the lower left. If it counts, it alone decides the bottom left
        // docking point.
        const KEntityHandle far = add(rect(-1000, -1000, 5, 5), false);
        act()->setRelativeZeroDocked(QPointF(500, 300));
        // the far shape stays where it is when excluded; the docking point
        // ignores it
        const bool farStays = doc()->entities().contains(far);
        QCOMPARE(farStays, excluded);
        QRectF cut;
        for (const KEntityHandle &e : doc()->entities())
            if (e->isCutEnabled())
                cut = cut.isNull() ? e->extentsRect() : (cut | e->extentsRect());
        // With the far shape excluded, the docking point is (10, 20) and lands on (500, 300).
        // Otherwise it is (-1000, -1000), everything moves by (1500, 1300), and the rectangles
        // start at (1510, 1320).
        QCOMPARE(cut.topLeft(), excluded ? QPointF(500, 300) : QPointF(1510, 1320));
        QCOMPARE(s->currentRelativeZero(), QPointF(500, 300));
        QCOMPARE(s->relativeZerosX().at(2), 500.0);
        QCOMPARE(act()->count(), 1);
        QCOMPARE(act()->text(0), QStringLiteral("modifyOffset"));

        act()->undo();
        // The full extents again span -1000 to 110 in x and -1000 to 70 in y, so the far shape and
        // the rectangles are back in their places in both rows.
        QCOMPARE(extents(), QRectF(-1000, -1000, 1110, 1070));
        // In a work system the undo restores the origin stored for that system, (7, 8), and not
        // the current one from before the move, (1, 1).
        QCOMPARE(s->currentRelativeZero(), QPointF(7, 8));
        if (excluded)
            QVERIFY(doc()->entities().contains(far));
        act()->redo();
        // Redo has to replace the entities and not add to them: the two rectangles and the far
        // shape still make 3.
        QCOMPARE(doc()->entities().size(), 3);
        QCOMPARE(s->currentRelativeZero(), QPointF(500, 300));
        act()->undo();
        QCOMPARE(extents(), QRectF(-1000, -1000, 1110, 1070));
    }

    // An origin that would push part of the drawing out of the coordinate
    // range is refused: entities, origin, stored origins and the undo
    // history stay as they were, and the step before it still undoes exactly.
    void originBeyondTheRange_data()
    {
        QTest::addColumn<int>("command"); // 0 setRelativeZero, 1 docked, 2 docked with not-cut excluded, 3 double interpolation
        QTest::addColumn<QPointF>("p");
        for (int command = 0; command < 4; ++command) {
            const char *names[] = {"relative zero", "docked", "docked, not-cut excluded", "double interpolation"};
            // The far part begins near 9e11, so moving the docking point to 2e11 carries it to
            // about 1.1e12, while the two rectangles would still fit.
            QTest::newRow(qPrintable(QStringLiteral("%1: far part past the right end").arg(names[command])))
                << command << QPointF(2e11, 0);
            QTest::newRow(qPrintable(QStringLiteral("%1: all past the left end").arg(names[command])))
                << command << QPointF(-2e12, 0);
            // The docking point goes to 1e12 - 30. The far part is only 5 high and ends at 1e12 -
            // 25, but the rectangles reach 70 above the docking point, to 1e12 + 40. One entity
            // out of range is enough for a refusal.
            QTest::newRow(qPrintable(QStringLiteral("%1: rectangles past the top").arg(names[command])))
                << command << QPointF(0, 1e12 - 30);
        }
    }
    void originBeyondTheRange()
    {
        QFETCH(int, command);
        QFETCH(QPointF, p);
        KUserSetting *s = KUserSetting::instance();
        s->setDockedType(7);
        s->setCsType(3);
        // All shapes here are cut shapes, so excluding not-cut ones changes only the path taken
        // and not the set that would move.
        s->setExcludedNoCutShape(command == 2);
        // A cut part near the end of the range beside the two rectangles.
        add(rect(9e11, 0, 5, 5));
        // One ordinary move first: the refusal must leave its undo step.
        act()->setRelativeZero(QPointF(1000, 2000));
        const QRectF before = extents();
        QCOMPARE(before.topLeft(), QPointF(1000, 2000));
        QList<double> xs = s->relativeZerosX(), ys = s->relativeZerosY();
        // Slot 7 feeds setDoubleInterpCoord(), which takes a system number and no point. It is not
        // the current system, so the other commands must leave it as it is.
        xs[7] = p.x();
        ys[7] = p.y();
        s->setRelativeZerosX(xs);
        s->setRelativeZerosY(ys);
        const QList<KEntityHandle> entities = doc()->entities();
        // Besides keeping the text out of the log, this makes the test fail if the warning does
        // not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("使图形超出坐标范围, 图形未移动"));
        switch (command) {
        case 0: act()->setRelativeZero(p); break;
        case 1:
        case 2: act()->setRelativeZeroDocked(p); break;
        default: act()->setDoubleInterpCoord(7, QString()); break;
        }
        // Compares the handles themselves: after a refusal the document must hold the same
        // entities in the same order, not equal copies.
        QCOMPARE(doc()->entities(), entities);
        QCOMPARE(extents(), before);
        QCOMPARE(s->currentRelativeZero(), QPointF(1000, 2000));
        QCOMPARE(s->relativeZerosX().at(3), 1000.0);
        QCOMPARE(s->relativeZerosY().at(3), 2000.0);
        QCOMPARE(s->relativeZerosX().at(7), p.x());
        // The single step is the ordinary move from before, so the refused command added nothing
        // and removed nothing.
        QCOMPARE(act()->count(), 1);
        act()->undo();
        // The far part starts at y = 0, below the rectangles, so the original extents run from
        // (10, 0) to (9e11 + 5, 70).
        QCOMPARE(extents(), QRectF(10, 0, 9e11 + 5 - 10, 70));
    }

    // The floating system: the undo gives back the origin it had, not (0, 0).
    void floatingUndoKeepsThePreviousOrigin()
    {
        KUserSetting *s = KUserSetting::instance();
        s->setCsType(0);
        s->setCurrentRelativeZero(QPointF(3, 4));
        s->setDockedType(7);
        act()->setRelativeZeroDocked(QPointF(100, 100));
        // The floating system has no slot of its own; not even index 0 is written.
        QCOMPARE(s->relativeZerosX(), zeros13());
        act()->undo();
        QCOMPARE(s->currentRelativeZero(), QPointF(3, 4));
    }

    // Each work coordinate system keeps its own origin; selecting one moves
    // the drawing there.
    void twelveCoordinateSystems()
    {
        KUserSetting *s = KUserSetting::instance();
        s->setDockedType(7);
        for (int cs = 1; cs <= 12; ++cs) {
            s->setCsType(cs);
            act()->setRelativeZero(QPointF(100 * cs, 10 * cs));
        }
        for (int cs = 1; cs <= 12; ++cs) {
            // Read in a second loop, after all twelve have been set, so that a later system
            // overwriting an earlier one would show.
            QCOMPARE(s->relativeZerosX().at(cs), 100.0 * cs);
            QCOMPARE(s->relativeZerosY().at(cs), 10.0 * cs);
        }
        QCOMPARE(s->relativeZerosX().at(0), 0.0);
        // The order jumps about, so a selection that merely steps to a neighbouring system would
        // fail. System 5, for example, puts the corner at (500, 50).
        for (int cs : {5, 12, 1}) {
            act()->doublePlatformSelectCoord(QString(), cs);
            QCOMPARE(s->csType(), cs);
            QCOMPARE(extents().topLeft(), QPointF(100 * cs, 10 * cs));
        }
        // a number outside the stored lists changes nothing
        act()->doublePlatformSelectCoord(QString(), 13);
        act()->doublePlatformSelectCoord(QString(), -1);
        // Both numbers lie outside the 13 entries, so the system stays at 1, the last one
        // selected, and the drawing stays at its origin.
        QCOMPARE(s->csType(), 1);
        QCOMPARE(extents().topLeft(), QPointF(100, 10));
        // the floating system: the machine position
        act()->doublePlatformSelectCoord(QString(), 0);
        QCOMPARE(extents().topLeft(), QPointF(m_mgr->currentX(), m_mgr->currentY()));
        // each platform's own system
        s->setPlatformACsType(4);
        s->setPlatformBCsType(9);
        // Index 1 stands for the second platform with system 9, whose origin is (900, 90); index 0
        // further down takes the first platform with system 4 at (400, 40).
        s->setCurrentPlatformIndex(1);
        act()->doubleInterpSelectCoord(false);
        QCOMPARE(s->csType(), 9);
        QCOMPARE(extents().topLeft(), QPointF(900, 90));
        s->setCurrentPlatformIndex(0);
        act()->doubleInterpSelectCoord(false);
        QCOMPARE(extents().topLeft(), QPointF(400, 40));
        // the moves of setDoubleInterpCoord record nothing and keep csType
        act()->setDoubleInterpCoord(7, QString());
        QCOMPARE(extents().topLeft(), QPointF(700, 70));
        QCOMPARE(s->csType(), 4);
        // The history is empty although the setRelativeZero() calls at the start recorded steps,
        // so undo cannot reach back across these selections.
        QCOMPARE(act()->count(), 0);
    }

    // A job file opened with "打开图纸时自动更改零点位置到图形" on takes the
    // drawing's docking point as the origin of the current coordinate system;
    // the drawing stays where it is. Off, or for a DXF drawing, nothing changes.
    void openedJobSetsTheOrigin_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("cs");
        QTest::addColumn<int>("docked");
        QTest::addColumn<QPointF>("origin"); // (NaN, NaN): unchanged
        // NaN serves as the mark for an unchanged origin, because (0, 0) is itself an expected
        // result in one of the rows.
        const QPointF kept(qQNaN(), qQNaN());
        QTest::newRow("work system 3, top left") << true << "vxc" << 3 << 1 << QPointF(10, 70);
        QTest::newRow("work system 12, centre") << true << "vxc" << 12 << 5 << QPointF(60, 45);
        QTest::newRow("floating, bottom right") << true << "vxc" << 0 << 9 << QPointF(110, 20);
        // Without a docking point the origin is still written: it changes from (-5, -6) to (0, 0).
        QTest::newRow("no docking point") << true << "vxc" << 2 << 0 << QPointF(0, 0);
        QTest::newRow("switched off") << false << "vxc" << 3 << 1 << kept;
        QTest::newRow("DXF drawing") << true << "dxf" << 3 << 1 << kept;
    }
    // A coordinate system beyond the stored origins keeps everything.
    void openedJobBeyondTheStoredOrigins()
    {
        KUserSetting *s = KUserSetting::instance();
        const QString path = m_dir.filePath(QStringLiteral("beyond.vxc"));
        s->setCsType(2);
        QVERIFY(KDocument::save(doc(), path));
        // Two entries give only indexes 0 and 1, while the selected system is 2, so it has no slot
        // to write to.
        s->setRelativeZerosX({0, 1});
        s->setRelativeZerosY({0, 1});
        s->setCurrentRelativeZero(QPointF(-5, -6));
        // init() does not touch this switch, so the test remembers it and puts it back after
        // opening the file.
        const bool keep = s->openFileAutoFitChangeZeroPosition();
        s->setOpenFileAutoFitChangeZeroPosition(true);
        QTest::ignoreMessage(QtWarningMsg, "openFile: coordinate system 2 has no stored origin");
        QVERIFY(act()->openFile(path));
        s->setOpenFileAutoFitChangeZeroPosition(keep);
        QCOMPARE(s->currentRelativeZero(), QPointF(-5, -6));
        // The short lists must be neither lengthened nor changed to make room for system 2.
        QCOMPARE(s->relativeZerosX(), QList<double>({0, 1}));
        QCOMPARE(extents(), QRectF(10, 20, 100, 50));
    }
    void openedJobSetsTheOrigin()
    {
        QFETCH(bool, on);
        QFETCH(QString, suffix);
        QFETCH(int, cs);
        QFETCH(int, docked);
        QFETCH(QPointF, origin);
        KUserSetting *s = KUserSetting::instance();
        s->setCsType(cs);
        s->setDockedType(docked);
        // The same start value goes into the current origin and into the slot of the system, so an
        // unchanged result can be told from a written (0, 0).
        s->setCurrentRelativeZero(QPointF(-5, -6));
        QList<double> xs = zeros13(), ys = zeros13();
        xs[cs] = -5;
        ys[cs] = -6;
        s->setRelativeZerosX(xs);
        s->setRelativeZerosY(ys);
        const QString path = m_dir.filePath(QStringLiteral("origin.") + suffix);
        // Saves the two rectangles so that opening the file brings back the same drawing; the
        // suffix decides which format is written.
        QVERIFY(KDocument::save(doc(), path));
        const bool keep = s->openFileAutoFitChangeZeroPosition();
        s->setOpenFileAutoFitChangeZeroPosition(on);
        QVERIFY(act()->openFile(path));
        s->setOpenFileAutoFitChangeZeroPosition(keep);
        QCOMPARE(extents(), QRectF(10, 20, 100, 50));
        const QPointF expected = std::isnan(origin.x()) ? QPointF(-5, -6) : origin;
        QCOMPARE(s->csType(), cs);
        QCOMPARE(s->currentRelativeZero(), expected);
        QCOMPARE(s->relativeZerosX().at(cs), expected.x());
        QCOMPARE(s->relativeZerosY().at(cs), expected.y());
    }

    // Clearing the machine coordinates: nothing without the operator's yes;
    // with it, the card zeroes the motors in order, and only an answer it
    // took is reported as done.
    void clearMachineCoordinates()
    {
        KUserSetting *s = KUserSetting::instance();
        // With two drives on the Y axis, motors 2 and 3 both belong to it, and both have to appear
        // in the zeroing commands expected below.
        s->setYAxisIsTwoDrive(true);
        s->setYAxisMainMoterNum(2);
        s->setYAxisSlaveMoterNum(3);
        s->setIsEnableDoublePlace(false);
        s->setEnableDoubleInterp(false);
        m_mgr->setAxisReflect();
        QSignalSpy warned(KDrawingView::instance(), &KDrawingView::notifyWarning);
        // Anchored at both ends, so it matches only a complete zeroing command for one motor and
        // skips the other traffic in the log.
        static const QRegularExpression zeroing(QStringLiteral("^#\\d+hmz$"));

        S::setScripted({S::No});
        // Empties the log so that the commands found afterwards come from this one call.
        m_sim.clearLog();
        QVERIFY(!act()->clearMachineProgramCoord(true, false));
        QCOMPARE(S::asked().first().text, QStringLiteral("清除机械坐标极其危险，如果不是测试使用，请点击No"));
        QCOMPARE(S::asked().first().defaultButton, int(S::No));
        // takeFirst() also removes the entry, so each stage of the test reads its own message and
        // not one from an earlier stage.
        QCOMPARE(warned.takeFirst().first().toString(), QStringLiteral("取消清空"));
        // The refusal has to take effect before anything goes out: the card must not see a single
        // zeroing command.
        QVERIFY(m_sim.commandLog().filter(zeroing).isEmpty());

        S::setScripted({S::Yes});
        m_sim.clearLog();
        QVERIFY(act()->clearMachineProgramCoord(true, false));
        // The order counts as well as the set: motor 1, the two Y motors, then Z and W with the
        // numbers the manager reports.
        QCOMPARE(m_sim.commandLog().filter(zeroing),
                 (QStringList{"#1hmz", "#2hmz", "#3hmz", QStringLiteral("#%1hmz").arg(m_mgr->getZAxisNum()),
                              QStringLiteral("#%1hmz").arg(m_mgr->getWAxisNum())}));
        QCOMPARE(warned.takeFirst().first().toString(), QStringLiteral("严重警告：您清空了机械零点"));
        QVERIFY(m_sim.unknownCommands().isEmpty());

        // the card refuses the second motor's zeroing: no success text
        m_sim.scriptAnswer("#2hmz", "ERR");
        S::setScripted({S::Yes});
        m_sim.clearLog();
        // The result is true here as well, since the operator agreed. That the card refused shows
        // only in the warning text.
        QVERIFY(act()->clearMachineProgramCoord(true, false));
        // The sequence stops at the refused command, so motor 3 and the Z and W motors are not
        // zeroed after it.
        QCOMPARE(m_sim.commandLog().filter(zeroing), (QStringList{"#1hmz", "#2hmz"}));
        const QString text = warned.takeFirst().first().toString();
        QVERIFY2(text.contains("#2hmz") && !text.contains(QStringLiteral("严重警告")), qPrintable(text));
        // Takes the scripted error away again so that it cannot affect the last stage.
        m_sim.clearScripts();

        // the program origin too: the drawing docks at the machine position
        s->setDockedType(7);
        S::setScripted({S::Yes});
        // The flags are swapped: the first asks for the machine coordinates, the second for the
        // program origin, and each has its own warning text.
        QVERIFY(act()->clearMachineProgramCoord(false, true));
        QCOMPARE(warned.takeFirst().first().toString(), QStringLiteral("严重警告：您清空了程序零点"));
        // Docked at the bottom left, the drawing's smallest corner has to lie exactly at the
        // position the manager reports.
        QCOMPARE(extents().topLeft(), QPointF(m_mgr->currentX(), m_mgr->currentY()));
    }
};

QTEST_MAIN(TestWorkOrigin)
#include "test_workorigin.moc"
