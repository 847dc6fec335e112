// The curve editing model: the editing actions on small curves, the values
// shown to the operator, the plain list operations refusing what would break
// a curve, the curve kept in step with the manager when the shown layer or
// kind changes, and random edits that never leave an invalid curve.
#include "kcursedatamodel.h"
#include "kcursemanager.h"
#include "kprocessparameter.h"
#include "settings/kdeviceconfig.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>

using Points = QList<QPointF>;
// Lets a point list be a column of the data tables, which hold their cells as metatypes.
Q_DECLARE_METATYPE(Points)

namespace {
// Serves both as hostile input and, in typedValues, as the marker for a text that is no number.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The expected values below rest on this curve being (0.2, 0.2), (0.8, 0.8); another default would
// change the rows that use it.
Points defaults() { return CurseInfo::defaultPoints(); }
// All three points lie on y = x, so a linear shape gives y = x between them, for example 0.35 at
// 0.35.
Points three() { return {QPointF(0.2, 0.2), QPointF(0.5, 0.5), QPointF(0.8, 0.8)}; }

// The parameters are read and written as whole lists with one entry per layer, so this copies the
// list, changes one entry and writes it back. The layer is not checked and must be an index of the
// list. Callers name T themselves, because an int literal such as 80 would otherwise conflict with
// the double of the list.
template <typename T>
void setEntry(const QList<T> &(KProcessParameterBase::*get)() const,
              void (KProcessParameterBase::*set)(const QList<T> &), int layer, T value)
{
    KProcessParameter *pp = KProcessParameter::instance();
    QList<T> l = (pp->*get)();
    l[layer] = value;
    (pp->*set)(l);
}
} // namespace

// Model and manager are singletons, so curves, shown layer and kind carry over from one test to
// the next. Tests call load() to set up their curve, and those that switch layer or kind switch
// back before they end.
class TestCurseModel : public QObject
{
    Q_OBJECT

    KCurseDataModel *model() { return KCurseDataModel::instance(); }
    KCurseManager *manager() { return KCurseManager::instance(); }

    // Loads a curve into the shown layer and kind and into the model.
    void load(const Points &pts, int showType = 2, int currentIndex = 1, bool abs = false)
    {
        // Writes through the reference into the manager's own curve, past the checks of the model.
        // That is how the tests get broken point lists and selections such as 9 or -1 in place.
        CurseInfo &c = manager()->currentCurseData();
        c.points = pts;
        c.showType = showType;
        c.currentIndex = currentIndex;
        c.isAbsShow = abs;
        // The model keeps its own points, so without this it would go on showing the previous
        // curve.
        model()->download();
    }

private slots:
    // Layer 1 with the power curve is the baseline for all tests; scalesAndUnits, for one, sets
    // its parameters at index 1 and expects them to be the shown ones.
    void initTestCase()
    {
        manager()->init();
        model()->init();
        manager()->setLayerIndex(1);
        manager()->setFreqOrPower(false);
    }

    void buttonAdd_data();
    void buttonAdd();
    void touchAdd_data();
    void touchAdd();
    void tooManyPoints();
    void moveRules_data();
    void moveRules();
    void deleteRules_data();
    void deleteRules();
    void plainOperationsRefuse_data();
    void plainOperationsRefuse();
    void invalidStoredCurveLoadsDefault_data();
    void invalidStoredCurveLoadsDefault();
    void valueTexts();
    void typedValues_data();
    void typedValues();
    void scalesAndUnits();
    void hitTest();
    void layerChangeStoresAndLoads();
    void decodeReloadsShownCurve();
    void roles();
    void randomEditsKeepCurveValid();
};

// The column row is where the new point must land. A warned case adds nothing, so its row and
// point are only placeholders.
void TestCurseModel::buttonAdd_data()
{
    QTest::addColumn<Points>("points");
    QTest::addColumn<int>("showType");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("row");
    QTest::addColumn<QPointF>("added");
    QTest::addColumn<bool>("warned");
    // The last point is selected and has nothing to its right, so the new point goes into the gap
    // before it: x = (0.2 + 0.8) / 2 = 0.5.
    QTest::newRow("smooth between the two") << defaults() << 2 << 1 << 1 << QPointF(0.5, 0.5) << false;
    // A step holds the left height up to the next point, hence y 0.2 and not 0.5.
    QTest::newRow("step takes the left y") << defaults() << 0 << 1 << 1 << QPointF(0.5, 0.2) << false;
    QTest::newRow("linear, first selected") << three() << 1 << 0 << 1 << QPointF(0.35, 0.35) << false;
    // Selection 9 is no row of three points and is treated like row 0, so the result equals that
    // of the case above.
    QTest::newRow("invalid selection adds after row 0") << three() << 1 << 9 << 1 << QPointF(0.35, 0.35) << false;
    // The gap after row 0 is only 0.004 wide, and halving it would leave 0.002 on each side.
    QTest::newRow("neighbours too close")
        << Points{QPointF(0.2, 0.2), QPointF(0.204, 0.3), QPointF(0.8, 0.8)} << 1 << 0 << -1 << QPointF() << true;
}

void TestCurseModel::buttonAdd()
{
    QFETCH(Points, points);
    QFETCH(int, showType);
    QFETCH(int, current);
    QFETCH(int, row);
    QFETCH(QPointF, added);
    QFETCH(bool, warned);
    load(points, showType, current);
    // Created after load(), so a warning raised while loading would not be counted.
    QSignalSpy warn(model(), &KCurseDataModel::notifyWarning);
    model()->actBtnAdd();
    QCOMPARE(warn.count(), warned ? 1 : 0);
    if (warned) {
        // The text is compared exactly, including the space at its end.
        QCOMPARE(warn.first().first().toString(), QStringLiteral("间距太小，无法插入 "));
        QCOMPARE(model()->points(), points);
        return;
    }
    QCOMPARE(model()->currentCount(), points.size() + 1);
    QCOMPARE(model()->points().at(row).x(), added.x());
    // The height is read off the drawn shape, so up to 0.001 of deviation is accepted, while x is
    // the plain midpoint.
    QVERIFY2(std::abs(model()->points().at(row).y() - added.y()) < 1e-3,
             qPrintable(QString::number(model()->points().at(row).y())));
    // The new point becomes the selected one: with row 0 selected before, the selection moves on
    // to row 1.
    QCOMPARE(model()->currentIndex(), row);
    // stored at once
    QCOMPARE(manager()->currentCurseData().points, model()->points());
}

// Both curves start with two points, so a count of 3 means the touch was taken and 2 that it was
// refused.
void TestCurseModel::touchAdd_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("count");
    QTest::newRow("inside") << 0.3 << 3;
    QTest::newRow("right of the chart") << 1.2 << 2;
    QTest::newRow("left of the chart") << -0.1 << 2;
    // 0.1 is on the chart but before the first point at 0.2; a touch adds points only between
    // existing ones.
    QTest::newRow("left of the first point") << 0.1 << 2;
    // A point here would repeat the x of the first one, and x must rise strictly.
    QTest::newRow("on a point") << 0.2 << 2;
    QTest::newRow("NaN") << kNaN << 2;
    QTest::newRow("infinite") << kInf << 2;
}

void TestCurseModel::touchAdd()
{
    QFETCH(double, x);
    QFETCH(int, count);
    load(defaults(), 1);
    model()->actTouchAdd(x);
    QCOMPARE(model()->currentCount(), count);
    QVERIFY(KCurseDataModel::validCurve(model()->points(), 256));
    if (count == 3) {
        // The touch gives only x; y comes from the linear shape: 0.2 + (0.3 - 0.2) / 0.6 * 0.6 =
        // 0.3.
        QCOMPARE(model()->points().at(1), QPointF(0.3, 0.3));
        QCOMPARE(model()->currentIndex(), 1);
    }
}

// Fills the curve to exactly 256 points, x running from 0/255 to 255/255, and then tries to add
// one more by each route.
void TestCurseModel::tooManyPoints()
{
    Points pts;
    for (int i = 0; i < 256; ++i)
        pts << QPointF(i / 255.0, i / 255.0);
    load(pts, 1, 10);
    QSignalSpy warn(model(), &KCurseDataModel::notifyWarning);
    model()->actBtnAdd();
    // Neighbours are 1/255, about 0.0039, apart, which is less than the 0.004 that buttonAdd
    // expects to be too close. The expected text therefore also fixes that the number of points is
    // judged before the spacing.
    model()->actTouchAdd(0.5 / 255.0);
    QCOMPARE(warn.count(), 2);
    QCOMPARE(warn.at(0).first().toString(), QStringLiteral("点数过多，最多256个点 "));
    QCOMPARE(warn.at(1).first().toString(), QStringLiteral("点数过多，最多256个点 "));
    // a 257th point is refused by the plain operations too
    QVERIFY(!model()->insert(1, 0.5 / 255.0, 0.001));
    QCOMPARE(model()->currentCount(), 256);
}

// The column after is the point expected in the given row once the move was tried, moved or not.
void TestCurseModel::moveRules_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QPointF>("after");
    // x 0.9 would pass the next point at 0.8, so x stays at 0.5, but y is still taken and the move
    // counts as done.
    QTest::newRow("x past the next point kept") << 1 << 0.9 << 0.55 << true << QPointF(0.5, 0.55);
    // The target is 0.0005 in x and nothing in y away from the next point (0.8, 0.8). Too close on
    // both axes, it moves nothing, not even y.
    QTest::newRow("both within a margin") << 1 << 0.8005 << 0.8 << false << QPointF(0.5, 0.5);
    QTest::newRow("first to the origin") << 0 << 0.0 << 0.0 << true << QPointF(0, 0);
    QTest::newRow("last to (1, 1)") << 2 << 1.0 << 1.0 << true << QPointF(1, 1);
    // Unlike the middle point above, the first one does not take y alone when x passes its
    // neighbour; it stays where it was.
    QTest::newRow("first past its neighbour") << 0 << 0.6 << 0.6 << false << QPointF(0.2, 0.2);
    QTest::newRow("below the chart") << 0 << -0.1 << -0.1 << false << QPointF(0.2, 0.2);
    QTest::newRow("NaN") << 1 << kNaN << kNaN << false << QPointF(0.5, 0.5);
    QTest::newRow("infinite") << 2 << kInf << -kInf << false << QPointF(0.8, 0.8);
    // The axes are judged separately: the unusable y keeps its old 0.5 while x moves to 0.4.
    QTest::newRow("y NaN, x moves") << 1 << 0.4 << kNaN << true << QPointF(0.4, 0.5);
    QTest::newRow("row out of range") << 3 << 0.9 << 0.9 << false << QPointF(0.8, 0.8);
    QTest::newRow("negative row") << -1 << 0.1 << 0.1 << false << QPointF(0.2, 0.2);
}

// Comparing with the manager at the end holds for both outcomes: a move must be stored at once,
// and a refused one must leave both sides alike.
void TestCurseModel::moveRules()
{
    QFETCH(int, index);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(bool, result);
    QFETCH(QPointF, after);
    load(three());
    QCOMPARE(model()->actSetAt(index, x, y), result);
    // Rows outside the curve still need a point to look at, so 3 becomes 2 and -1 becomes 0, and
    // that neighbour must be unmoved.
    const int row = std::min(std::max(index, 0), 2);
    QCOMPARE(model()->points().at(row), after);
    QVERIFY(KCurseDataModel::validCurve(model()->points(), 256));
    QCOMPARE(manager()->currentCurseData().points, model()->points());
}

// Only inner points can go. The first and the last hold the ends of the curve, which also keeps
// two points as the minimum.
void TestCurseModel::deleteRules_data()
{
    QTest::addColumn<Points>("points");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("count");
    QTest::newRow("middle") << three() << 1 << 2;
    QTest::newRow("first") << three() << 0 << 3;
    QTest::newRow("last") << three() << 2 << 3;
    QTest::newRow("two points") << defaults() << 1 << 2;
    QTest::newRow("no selection") << three() << -1 << 3;
}

void TestCurseModel::deleteRules()
{
    QFETCH(Points, points);
    QFETCH(int, current);
    QFETCH(int, count);
    load(points, 2, current);
    model()->actDelete();
    QCOMPARE(model()->currentCount(), count);
    // The selected row number stays as it was. After the middle of three is deleted, 1 means the
    // former last point.
    QCOMPARE(model()->currentIndex(), current);
}

// The column op names the operation to call. append does not use index, and remove does not use x
// and y, so these cells are fillers.
void TestCurseModel::plainOperationsRefuse_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<bool>("done");
    QTest::newRow("append after the last") << "append" << 0 << 0.9 << 0.9 << true;
    QTest::newRow("append before the last") << "append" << 0 << 0.7 << 0.9 << false;
    QTest::newRow("append equal x") << "append" << 0 << 0.8 << 0.9 << false;
    QTest::newRow("append NaN") << "append" << 0 << kNaN << 0.5 << false;
    QTest::newRow("append y above 1") << "append" << 0 << 0.9 << 1.5 << false;
    // Only x has to keep its order; y may drop below both neighbours, here to 0.1.
    QTest::newRow("setAt keeps order") << "setAt" << 1 << 0.6 << 0.1 << true;
    // 0.85 passes the point at 0.8. The plain setAt then refuses everything, where actSetAt would
    // keep x and take y.
    QTest::newRow("setAt past a neighbour") << "setAt" << 1 << 0.85 << 0.1 << false;
    QTest::newRow("setAt infinite") << "setAt" << 0 << -kInf << 0.1 << false;
    QTest::newRow("setAt bad row") << "setAt" << 7 << 0.5 << 0.5 << false;
    QTest::newRow("insert in order") << "insert" << 1 << 0.3 << 0.3 << true;
    QTest::newRow("insert out of order") << "insert" << 1 << 0.1 << 0.3 << false;
    // (0.9, 0.9) would be in order, but row 3 is behind the last point, and insert works only
    // before an existing row; append covers the end.
    QTest::newRow("insert at the end") << "insert" << 3 << 0.9 << 0.9 << false;
    QTest::newRow("remove middle") << "remove" << 1 << 0.0 << 0.0 << true;
    QTest::newRow("remove bad row") << "remove" << 5 << 0.0 << 0.0 << false;
}

void TestCurseModel::plainOperationsRefuse()
{
    QFETCH(QString, op);
    QFETCH(int, index);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(bool, done);
    load(three());
    // Stays false unless the chosen call reports success. Any name other than the three compared
    // below runs remove.
    bool r = false;
    if (op == QLatin1String("append"))
        r = model()->append(x, y);
    else if (op == QLatin1String("setAt"))
        r = model()->setAt(index, x, y);
    else if (op == QLatin1String("insert"))
        r = model()->insert(index, x, y);
    else
        r = model()->remove(index);
    QCOMPARE(r, done);
    if (!done)
        QCOMPARE(model()->points(), three());
    QVERIFY(KCurseDataModel::validCurve(model()->points(), 256));
    // The count is reported apart from the list, so it must follow each change and each refusal.
    QCOMPARE(model()->currentCount(), model()->points().size());
    // removing down to two points stops there
    while (model()->remove(1)) {
    }
    // Row 1 is an inner point as long as three or more are left. With two left the call is
    // refused, and that refusal is what ends the loop.
    QCOMPARE(model()->currentCount(), 2);
}

// Each list breaks one rule of a usable curve: at least two points, strictly rising x, finite
// values, and both coordinates within 0 to 1.
void TestCurseModel::invalidStoredCurveLoadsDefault_data()
{
    QTest::addColumn<Points>("points");
    QTest::newRow("empty") << Points{};
    QTest::newRow("one point") << Points{QPointF(0.5, 0.5)};
    QTest::newRow("descending x") << Points{QPointF(0.8, 0.1), QPointF(0.2, 0.3)};
    QTest::newRow("repeated x") << Points{QPointF(0.5, 0.1), QPointF(0.5, 0.3)};
    QTest::newRow("NaN") << Points{QPointF(0.1, kNaN), QPointF(0.5, 0.3)};
    QTest::newRow("outside 0 to 1") << Points{QPointF(0.1, 0.1), QPointF(2, 0.3)};
}

void TestCurseModel::invalidStoredCurveLoadsDefault()
{
    QFETCH(Points, points);
    load(points, 2, 1);
    QCOMPARE(model()->points(), defaults());
    // The default replaces the broken list in the manager too, so model and manager do not drift
    // apart.
    QCOMPARE(manager()->currentCurseData().points, defaults());
    // none of the actions reaches outside the list
    model()->actBtnAdd();
    model()->actDelete();
    model()->actTouchAdd(0.5);
    int index = -1;
    // Either answer is accepted, but a hit must also have set the index; a hit that leaves -1
    // would send the caller to a row that does not exist.
    QVERIFY(!model()->isPtInControlPts(QPointF(0.9, 0.9), 0.05, index) || index >= 0);
    QVERIFY(KCurseDataModel::validCurve(model()->points(), 256));
}

// Points are stored as fractions from 0 to 1; the texts scale them by 100 for percent or by the
// largest value of the axis.
void TestCurseModel::valueTexts()
{
    load(defaults(), 2, 1, false);
    QCOMPARE(model()->getXValueString(0.5, true), QStringLiteral("50.00%"));
    QCOMPARE(model()->getYValueString(0.25, false), QStringLiteral("25.00"));
    model()->setIsAbsShow(true);
    model()->setMaxXValue(200);
    // 0.5 of 200 is 100.00; the unit appears only because the second argument asks for it.
    QCOMPARE(model()->getXValueString(0.5, true), QStringLiteral("100.00mm/s"));
    QCOMPARE(model()->xUnitString(), QStringLiteral("Speed(mm/s)"));
    QCOMPARE(model()->yUnitString(), QStringLiteral("Power(W)"));
    manager()->setFreqOrPower(true);
    // isAbsShow belongs to each curve, and the switch has just brought up the frequency curve, so
    // it is set again.
    model()->setIsAbsShow(true);
    model()->setMaxYValue(2000);
    QCOMPARE(model()->getYValueString(0.25, false), QStringLiteral("500.00"));
    QCOMPARE(model()->getYValueString(0.25, true), QStringLiteral("500.00Hz"));
    QCOMPARE(model()->yUnitString(), QStringLiteral("Frequency(Hz)"));
    model()->setIsAbsShow(false);
    QCOMPARE(model()->yUnitString(), QStringLiteral("Frequency(%)"));
    QCOMPARE(model()->xUnitString(), QStringLiteral("Speed(%)"));
    // Back to the power curve, which the following tests expect to be shown.
    manager()->setFreqOrPower(false);
}

void TestCurseModel::typedValues_data()
{
    QTest::addColumn<bool>("abs");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value"); // NaN: no number
    // In percent the scale of 200 plays no part: 50 / 100 = 0.5.
    QTest::newRow("percent") << false << 200.0 << "50" << 0.5;
    // As an absolute value the same text is divided by the scale: 50 / 200 = 0.25.
    QTest::newRow("absolute") << true << 200.0 << "50" << 0.25;
    QTest::newRow("blanks") << false << 200.0 << " 25 " << 0.25;
    QTest::newRow("empty") << false << 200.0 << "" << kNaN;
    QTest::newRow("letters") << false << 200.0 << "abc" << kNaN;
    QTest::newRow("inf") << false << 200.0 << "inf" << kNaN;
    // Beyond the range of a double, so there is no finite number to use.
    QTest::newRow("huge") << false << 200.0 << "1e400" << kNaN;
    // Dividing by a scale of 0 gives no position on the axis, so this counts as no number.
    QTest::newRow("scale 0") << true << 0.0 << "50" << kNaN;
}

void TestCurseModel::typedValues()
{
    QFETCH(bool, abs);
    QFETCH(double, scale);
    QFETCH(QString, text);
    QFETCH(double, value);
    load(defaults(), 2, 1, abs);
    model()->setMaxXValue(scale);
    const double got = model()->setXValueString(text);
    if (std::isnan(value))
        QVERIFY(std::isnan(got));
    else
        QCOMPARE(got, value);
    // a refused text moves nothing
    model()->actSetAt(1, got, got);
    QVERIFY(KCurseDataModel::validCurve(model()->points(), 256));
}

void TestCurseModel::scalesAndUnits()
{
    setEntry<double>(&KProcessParameterBase::laserPower, &KProcessParameterBase::setLaserPower, 1, 80);
    setEntry<double>(&KProcessParameterBase::laserDuty, &KProcessParameterBase::setLaserDuty, 1, 50);
    setEntry<double>(&KProcessParameterBase::laserFreq, &KProcessParameterBase::setLaserFreq, 1, 2000);
    setEntry<double>(&KProcessParameterBase::lineSpeed, &KProcessParameterBase::setLineSpeed, 1, 150);
    KDeviceConfig::instance()->setMaxPower(3000);
    // Laser power and duty are percentages of the device's maximum: 3000 * 0.80 * 0.50 = 1200.
    QCOMPARE(model()->maxYValue(), 1200.0);
    QCOMPARE(model()->maxXValue(), 150.0);
    manager()->setFreqOrPower(true);
    // The frequency axis takes the layer's frequency as it is, independent of the device's power.
    QCOMPARE(model()->maxYValue(), 2000.0);
    manager()->setFreqOrPower(false);
    KDeviceConfig::instance()->setMaxPower(1000);
    // 1000 * 0.80 * 0.50 = 400, without loading the curve again: the scale has to follow the
    // device setting by itself.
    QCOMPARE(model()->maxYValue(), 400.0);
    KDeviceConfig::instance()->setMaxPower(3000);
}

void TestCurseModel::hitTest()
{
    load(three());
    int index = -1;
    QVERIFY(model()->isPtInControlPts(QPointF(0.51, 0.5), 0.05, index));
    QCOMPARE(index, 1);
    QVERIFY(model()->isPtInControlPts(QPointF(0.79, 0.81), 0.05, index));
    QCOMPARE(index, 2);
    index = -1;
    // 0.35 is 0.15 away from the points at 0.2 and 0.5, beyond the reach of 0.05. The index was
    // reset first, so the next check shows that a miss does not write to it.
    QVERIFY(!model()->isPtInControlPts(QPointF(0.35, 0.35), 0.05, index));
    QCOMPARE(index, -1);
    QVERIFY(!model()->isPtInControlPts(QPointF(kNaN, 0.5), 0.05, index));
    // -1 means no height, since real ones lie within 0 to 1. It is returned left of the first
    // point, right of the last one and for NaN.
    QCOMPARE(model()->getCurseY(0.1), -1.0);
    QCOMPARE(model()->getCurseY(0.9), -1.0);
    QCOMPARE(model()->getCurseY(kNaN), -1.0);
}

void TestCurseModel::layerChangeStoresAndLoads()
{
    manager()->setLayerIndex(1);
    load(defaults(), 1);
    model()->actTouchAdd(0.4);
    // A copy, because the model's own points are replaced when the layer changes.
    const Points edited = model()->points();
    QCOMPARE(edited.size(), 3);
    // Written while layer 1 is shown, so the model can get these points only through the switch to
    // layer 3.
    manager()->curseData(3, false).points = three();
    manager()->setLayerIndex(3);
    QCOMPARE(model()->points(), three());
    QCOMPARE(manager()->curse(1, false).points, edited);
    // the frequency curve of layer 3 is its own
    manager()->setFreqOrPower(true);
    QCOMPARE(model()->points(), manager()->curse(3, true).points);
    manager()->setFreqOrPower(false);
    manager()->setLayerIndex(1);
    // The way back loads the edited curve again, so the edit survived in the manager while another
    // layer was shown.
    QCOMPARE(model()->points(), edited);
}

void TestCurseModel::decodeReloadsShownCurve()
{
    manager()->setLayerIndex(1);
    load(defaults(), 2);
    QJsonObject rec;
    // Starting from a written record keeps the other fields acceptable, and only the point arrays
    // are replaced.
    manager()->encodeOne(1, rec);
    QJsonObject power = rec.value(QStringLiteral("powerVelocity")).toObject();
    power.insert(QStringLiteral("vs"), QJsonArray{0.0, 0.5, 1.0});
    power.insert(QStringLiteral("ps"), QJsonArray{0.1, 0.4, 0.9});
    rec.insert(QStringLiteral("powerVelocity"), power);
    // There is no download() after this: the model has to notice by itself that the shown curve
    // was replaced.
    manager()->decodeOne(1, rec);
    QCOMPARE(model()->currentCount(), 3);
    QCOMPARE(model()->points().at(1), QPointF(0.5, 0.4));
}

void TestCurseModel::roles()
{
    load(three());
    QCOMPARE(model()->rowCount(), 3);
    QCOMPARE(model()->roleNames().value(Qt::UserRole + 1), QByteArray("x"));
    QCOMPARE(model()->roleNames().value(Qt::UserRole + 2), QByteArray("y"));
    QCOMPARE(model()->data(model()->index(2), Qt::UserRole + 1).toDouble(), 0.8);
    // Row 3 is one past the end and must give an empty value instead of reading outside the list.
    QVERIFY(!model()->data(model()->index(3), Qt::UserRole + 1).isValid());
    QVERIFY(!model()->data(model()->index(1), Qt::DisplayRole).isValid());
}

void TestCurseModel::randomEditsKeepCurveValid()
{
    // The fixed seed makes a run repeatable, and the step number in the failure message tells
    // which edit broke the curve.
    QRandomGenerator rng(43);
    const double specials[] = {kNaN, kInf, -kInf, 0.0, 1.0, -0.0, 1e-300, 1e300, -1.0, 2.0};
    // About one value in five comes from the specials; the others spread from -0.2 to 1.2, so they
    // also fall outside the chart on both sides.
    auto value = [&] {
        if (rng.bounded(5) == 0)
            return specials[rng.bounded(int(sizeof specials / sizeof *specials))];
        return rng.generateDouble() * 1.4 - 0.2;
    };
    load(defaults(), 2, 1);
    for (int step = 0; step < 4000; ++step) {
        const int n = model()->points().size();
        // Runs from -1 to n, so one row before and one row behind the list are tried as well.
        const int row = int(rng.bounded(n + 2)) - 1;
        switch (rng.bounded(9)) {
        case 0: model()->actSetAt(row, value(), value()); break;
        case 1: model()->actBtnAdd(); break;
        case 2: model()->actTouchAdd(value()); break;
        case 3: model()->setCurrentIndex(row); model()->actDelete(); break;
        case 4: model()->append(value(), value()); break;
        case 5: model()->insert(row, value(), value()); break;
        case 6: model()->setAt(row, value(), value()); break;
        case 7: model()->remove(row); break;
        // Clearing is kept rare, one in 50 of these turns, so the curve has time to grow between
        // resets. The shape is drawn from -1 to 2, where -1 is no valid one.
        default:
            if (rng.bounded(50) == 0)
                model()->actClear();
            else
                model()->setShowType(int(rng.bounded(4)) - 1);
        }
        QVERIFY2(KCurseDataModel::validCurve(model()->points(), 256), qPrintable(QString::number(step)));
        QCOMPARE(model()->currentCount(), model()->points().size());
        // Checked after each step, so the plain operations too must bring their changes to the
        // manager at once.
        QCOMPARE(manager()->currentCurseData().points, model()->points());
        QVERIFY(model()->showType() >= 0 && model()->showType() <= 2);
    }
}

QTEST_MAIN(TestCurseModel)
#include "test_cursemodel.moc"
