// Geometry made from parameters: the tube section and crossing-tube curves
// against their formulas, the focus test pattern, the projection onto a
// tube, and the refusal of parameters that give no finite geometry.

#include "actiontesthelpers.h"
#include "cleanuptesthelpers.h"

#include "action/kpathgenerators.h"
#include "entity/kentitycomposite.h"
#include "settings/kusersetting.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>

using namespace ActionTest;
using namespace CleanupTest;

namespace {

// Turns a sample index into radians at a tenth of a degree per step, so 450 is 45 degrees. A full
// turn runs from 0 to 3600 inclusive, which is why the curves below hold 3601 points.
double rad(double i) { return i / 10.0 * M_PI / 180.0; }

// Keeps list order, so comparing the result with the expected labels checks their sequence as well
// as their wording.
QStringList texts(const KEntityList &list)
{
    QStringList out;
    for (const KEntityHandle &e : list)
        if (e->type() == TEXT)
            out.append(static_cast<const KEntityText *>(e.data())->text());
    return out;
}

} // namespace

// Qt Test runs the slots in declaration order, and a _data slot feeds the test of the same name.
// The tests share the singleton document, dispatcher and settings. Numeric settings are not reset
// between tests, so each command test must set those it depends on.
class TestPathGenerators : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepareTestView(); }
    // Runs before each test and again before each data row, so the entity counts below start from
    // an empty drawing.
    void init()
    {
        act()->clear();
        doc()->clear(false);
        canvas()->setReadOnlyView(false);
        KMessageService::setScripted({});
        KUserSetting::instance()->setIsUseAdminMode(false);
    }

    // The cut is checked as an unrolled curve: y is the arc length, radius times angle, and x is
    // cos(angle) * radius / tan(cut angle).
    void section()
    {
        QString why;
        const QVector<QPointF> p = sectionPathPoints(50, 45, &why);
        QCOMPARE(p.size(), 3601);
        for (int i : {0, 450, 900, 1800, 2700, 3600}) {
            QVERIFY(std::abs(p[i].x() - std::cos(rad(i)) * 50 / std::tan(M_PI / 4)) < 1e-9);
            QVERIFY(std::abs(p[i].y() - rad(i) * 50) < 1e-9);
        }
        // Worked values that do not go through the formula above: at 45 degrees the tangent is 1,
        // so x swings from 50 to -50 and back, while y ends at the circumference, 2 * 50 * pi.
        QVERIFY(std::abs(p[0].x() - 50) < 1e-9);
        QVERIFY(std::abs(p[1800].x() + 50) < 1e-9);
        QVERIFY(std::abs(p[3600].x() - 50) < 1e-9);
        QVERIFY(std::abs(p[3600].y() - 100 * M_PI) < 1e-9);
    }

    // The rows stay within r2 + |offset| <= r1, twice exactly on the limit: 50 + 0 against 50, and
    // 20 + 30 against 50.
    void crossTube_data()
    {
        QTest::addColumn<double>("r1");
        QTest::addColumn<double>("r2");
        QTest::addColumn<double>("angle");
        QTest::addColumn<double>("offset");
        QTest::newRow("equal tubes at 90") << 50.0 << 50.0 << 90.0 << 0.0;
        QTest::newRow("thin tube at 45, offset") << 50.0 << 30.0 << 45.0 << 10.0;
        QTest::newRow("offset to the rim") << 50.0 << 20.0 << 60.0 << -30.0;
    }
    void crossTube()
    {
        QFETCH(double, r1);
        QFETCH(double, r2);
        QFETCH(double, angle);
        QFETCH(double, offset);
        QString why;
        const QVector<QPointF> p = crossTubePathPoints(r1, r2, angle, offset, &why);
        QCOMPARE(p.size(), 3601);
        const double th = angle * M_PI / 180;
        for (int i : {0, 300, 900, 1800, 2500, 3600}) {
            const double phi = rad(i);
            // Sideways distance of the sample from the axis of the r1 tube. In the rim row it runs
            // from -10 at 0 degrees to -50 at 180, where asin(e / r1) is just still defined.
            const double e = r2 * std::cos(phi) + offset;
            // At the rim r1 * r1 - e * e is zero, and rounding could push it slightly below.
            // Without the clamp the root would then be NaN and the comparison would fail.
            const double x = (r1 - std::sqrt(std::max(0.0, r1 * r1 - e * e)) + std::cos(th) * r2 * std::sin(phi))
                                 / std::tan(th)
                             + std::sin(th) * r2 * std::sin(phi);
            QVERIFY(std::abs(p[i].x() - x) < 1e-9);
            QVERIFY(std::abs(p[i].y() - r1 * std::asin(e / r1)) < 1e-9);
        }
        // Unlike the section, whose y keeps growing, this curve depends on the angle only through
        // sine and cosine, so it closes after a full turn.
        QVERIFY(QLineF(p.first(), p.last()).length() < 1e-9);
        // At 90 degrees the tangent is huge and the first term vanishes. Sample 900 has sin(phi) =
        // 1, which leaves x = r2 = 50.
        if (angle == 90.0 && offset == 0.0)
            QVERIFY(std::abs(p[900].x() - 50.0) < 1e-6);
    }

    // Section rows use only r1 and angle; their r2 and offset are fillers.
    void tubeRefusals_data()
    {
        QTest::addColumn<bool>("cross");
        QTest::addColumn<double>("r1");
        QTest::addColumn<double>("r2");
        QTest::addColumn<double>("angle");
        QTest::addColumn<double>("offset");
        QTest::newRow("section, angle 0") << false << 50.0 << 0.0 << 0.0 << 0.0;
        // In floating point tan(pi) is tiny but not zero, so the division still gives a finite
        // number. Testing the result for infinity would not catch this row.
        QTest::newRow("section, angle 180") << false << 50.0 << 0.0 << 180.0 << 0.0;
        QTest::newRow("section, radius 0") << false << 0.0 << 0.0 << 45.0 << 0.0;
        QTest::newRow("section, radius NaN") << false << kNaN << 0.0 << 45.0 << 0.0;
        QTest::newRow("section, angle inf") << false << 50.0 << 0.0 << kInf << 0.0;
        // All values here are finite, so the refusal also has to cover sheer size.
        QTest::newRow("section, huge radius") << false << 1e13 << 0.0 << 45.0 << 0.0;
        // The sideways distance would reach 40 + 20 = 60 on a radius of 50, and asin(1.2) has no
        // real value.
        QTest::newRow("cross, r2 + offset beyond r1") << true << 50.0 << 40.0 << 45.0 << 20.0;
        QTest::newRow("cross, r2 beyond r1") << true << 30.0 << 50.0 << 45.0 << 0.0;
        QTest::newRow("cross, angle 0") << true << 50.0 << 30.0 << 0.0 << 0.0;
        QTest::newRow("cross, offset NaN") << true << 50.0 << 30.0 << 45.0 << kNaN;
        QTest::newRow("cross, radius inf") << true << kInf << 30.0 << 45.0 << 0.0;
        // The formula would still give finite points, since |e| stays at or below 30, so the sign
        // itself must be refused.
        QTest::newRow("cross, negative radius") << true << 50.0 << -30.0 << 45.0 << 0.0;
    }
    void tubeRefusals()
    {
        QFETCH(bool, cross);
        QFETCH(double, r1);
        QFETCH(double, r2);
        QFETCH(double, angle);
        QFETCH(double, offset);
        QString why;
        const QVector<QPointF> p = cross ? crossTubePathPoints(r1, r2, angle, offset, &why)
                                         : sectionPathPoints(r1, angle, &why);
        QVERIFY(p.isEmpty());
        QVERIFY(!why.isEmpty());
        // The command tells and leaves the drawing as it was.
        KUserSetting *s = KUserSetting::instance();
        // The spy records only what is emitted after it is built, so it has to exist before the
        // command runs.
        QSignalSpy told(KDrawingView::instance(), &KDrawingView::notifyDrawInfo);
        if (cross) {
            s->setCubeCrossRadius1(r1);
            s->setCubeCrossRadius2(r2);
            s->setCubeCrossAngle(angle);
            s->setCubeCrossOffset(offset);
            act()->genCrossTubePath();
        } else {
            s->setCubeSectionRadius(r1);
            s->setCubeSectionAngle(angle);
            act()->genSectionPath();
        }
        QCOMPARE(told.size(), 1);
        QVERIFY(doc()->entities().isEmpty());
    }

    void tubeCommands()
    {
        KUserSetting *s = KUserSetting::instance();
        s->setCubeSectionRadius(50);
        s->setCubeSectionAngle(45);
        act()->genSectionPath();
        s->setCubeCrossRadius1(50);
        s->setCubeCrossRadius2(30);
        s->setCubeCrossAngle(90);
        s->setCubeCrossOffset(0);
        act()->genCrossTubePath();
        const KEntityList all = doc()->entities();
        QCOMPARE(all.size(), 2);
        for (const KEntityHandle &e : all) {
            // A type mismatch ends the test here, before the cast on the next line could treat
            // another entity as a polyline.
            QCOMPARE(e->type(), POLYLINE);
            QCOMPARE(static_cast<const KEntityPolyline *>(e.data())->vertices().size(), 3601);
        }
        // One undo takes back only the second curve, so each command is its own undo step.
        act()->undo();
        QCOMPARE(doc()->entities().size(), 1);
    }

    // S = 0, E = 2, D = 0.5, P = 5: N = 6, five lines labelled upwards from
    // the top, label height 4.5, border 30 high on layer 3.
    void focusPattern_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::addColumn<double>("lineSpacing");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<double>("height");
        QTest::newRow("increasing") << 0.0 << 2.0 << 5.0 << QStringList{"0.00", "0.50", "1.00", "1.50", "2.00"} << 4.5;
        // The spacing stays +0.5 although the values fall; the direction comes from start and end.
        // The middle label must read 0.00, without a minus sign.
        QTest::newRow("decreasing") << 1.0 << -1.0 << 5.0 << QStringList{"1.00", "0.50", "0.00", "-0.50", "-1.00"}
                                    << 4.5;
        QTest::newRow("narrow lines") << 0.0 << 2.0 << 4.0 << QStringList{"0.00", "0.50", "1.00", "1.50", "2.00"}
                                      << 2.0;
        // A single value still gives one line and one label, with n = 2 and so a border 10 high.
        QTest::newRow("start equals end") << 3.0 << 3.0 << 5.0 << QStringList{"3.00"} << 4.5;
    }
    void focusPattern()
    {
        QFETCH(double, start);
        QFETCH(double, end);
        QFETCH(double, lineSpacing);
        QFETCH(QStringList, labels);
        QFETCH(double, height);
        KFocusTestParams p;
        p.origin = QPointF(100, 50);
        p.start = start;
        p.end = end;
        p.spacing = 0.5;
        p.lineLength = 10;
        p.lineSpacing = lineSpacing;
        p.borderWidth = 40;
        QString why;
        const KEntityList out = focusTestPattern(p, &why);
        // Each value yields a line followed by its label, and the border comes last: five labels
        // make 11 entities.
        QCOMPARE(out.size(), 2 * labels.size() + 1);
        QCOMPARE(texts(out), labels);
        const int n = labels.size() + 1;
        for (int k = 0; k < labels.size(); ++k) {
            const KEntityHandle &l = out[2 * k];
            QCOMPARE(l->type(), LINE);
            // With spacing 5 and n = 6 the first line lies at 50 + 5 * 5 = 75 and the fifth at 55,
            // one spacing inside the border's edges at 80 and 50.
            const double y = 50 + (n - 1 - k) * lineSpacing;
            QCOMPARE(l->startPoint(), QPointF(100, y));
            QCOMPARE(l->endPoint(), QPointF(110, y));
            const auto *t = static_cast<const KEntityText *>(out[2 * k + 1].data());
            QCOMPARE(t->layer(), 2);
            QCOMPARE(t->charHeight(), height);
            // Lines end at x = 110. The label's 115 and the border's left edge at 105 also hold in
            // the row with spacing 4, so neither follows the line spacing.
            QCOMPARE(t->x(), 115.0);
            QCOMPARE(t->y(), y);
            QCOMPARE(t->fontName(), QString("微软雅黑"));
            QCOMPARE(t->alignment(), 3);
        }
        const KEntityHandle border = out.last();
        QCOMPARE(border->layer(), 3);
        QCOMPARE(border->extentsRect(), QRectF(105, 50, 40, n * lineSpacing));
    }

    void focusRefusals_data()
    {
        QTest::addColumn<double>("spacing");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("lineLength");
        QTest::newRow("focus spacing 0") << 0.0 << 0.0 << 10.0;
        QTest::newRow("negative focus spacing") << -0.5 << 0.0 << 10.0;
        // NaN compares false with everything, so a plain "spacing <= 0" test would let it through.
        QTest::newRow("focus spacing NaN") << kNaN << 0.0 << 10.0;
        QTest::newRow("start infinite") << 0.5 << kInf << 10.0;
        QTest::newRow("line length NaN") << 0.5 << 0.0 << kNaN;
        // The spacing is positive and finite, but a range of 2 would need about two billion lines.
        QTest::newRow("far too many lines") << 1e-9 << 0.0 << 10.0;
    }
    void focusRefusals()
    {
        QFETCH(double, spacing);
        QFETCH(double, start);
        QFETCH(double, lineLength);
        KUserSetting *s = KUserSetting::instance();
        s->setCsType(1);
        s->setFocusTestFocusStartPos(start);
        s->setFocusTestFocusEndPos(2);
        s->setFocusTestFocusSpacing(spacing);
        s->setFocusTestLineLength(lineLength);
        s->setFocusTestLineSpacing(5);
        s->setFocusTestBorderWidth(40);
        // Gives the drawing something to lose, so a command that cleared it before refusing would
        // change the fingerprint.
        place();
        QSignalSpy told(KDrawingView::instance(), &KDrawingView::notifyDrawInfo);
        const QStringList before = fingerprint(doc());
        act()->genFocusTestEntitys();
        QCOMPARE(fingerprint(doc()), before);
        QCOMPARE(told.size(), 1);
    }

    // The command replaces the whole drawing in one step.
    void focusCommand()
    {
        KUserSetting *s = KUserSetting::instance();
        s->setCsType(1);
        s->setFocusTestFocusStartPos(0);
        s->setFocusTestFocusEndPos(2);
        s->setFocusTestFocusSpacing(0.5);
        s->setFocusTestLineLength(10);
        s->setFocusTestLineSpacing(5);
        s->setFocusTestBorderWidth(40);
        place();
        act()->genFocusTestEntitys();
        // Five lines, five labels and the border; a surviving rectangle would make it 12. The
        // single undo then has to bring that rectangle back.
        QCOMPARE(doc()->entities().size(), 11);
        act()->undo();
        QCOMPARE(doc()->entities().size(), 1);
    }

    // The tube radius is 100 and y is measured from the middle of the selection. A height of 180
    // gives a ratio of 0.9, which is still accepted; 180.01 gives 0.90005 and is refused.
    void projectOnTube_data()
    {
        QTest::addColumn<double>("height");
        QTest::addColumn<bool>("projected");
        QTest::newRow("180 tall") << 180.0 << true;
        QTest::newRow("180.01 tall") << 180.01 << false;
    }
    void projectOnTube()
    {
        QFETCH(double, height);
        QFETCH(bool, projected);
        const KEntityHandle l = line(0, 0, 10, height);
        l->setState(KEntity::SelectedState, true);
        doc()->addEntity(l, false);
        act()->projectOnTube();
        // The handle tells the outcomes apart: a projection replaces the original entity, while a
        // refusal leaves that same one in the document.
        QCOMPARE(!doc()->entities().contains(l), projected);
        if (projected) {
            const KEntityHandle e = doc()->entities().first();
            // y = 100 asin((y - c) / 100) + c, c = 90: the ends reach 90 -+ 100 asin(0.9)
            QVERIFY(std::abs(e->startPoint().y() - (90 - 100 * std::asin(0.9))) < 1e-6);
            // asin(0.9) is about 1.1198, so the ends land near -21.98 and 201.98: the height of
            // 180 unrolls to about 224.
            QVERIFY(std::abs(e->endPoint().y() - (90 + 100 * std::asin(0.9))) < 1e-6);
        }
    }

private:
    // Adds one unselected rectangle, the known content that the focus tests compare against
    // afterwards.
    void place()
    {
        const KEntityHandle r = rect(0, 0, 10, 10);
        doc()->addEntity(r, false);
    }
};

QTEST_MAIN(TestPathGenerators)
#include "test_pathgenerators.moc"
