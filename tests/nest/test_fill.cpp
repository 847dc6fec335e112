// The fill commands of the array menu: a rectangle filled with copies of the
// selected part (straight and with the rotation search), the selected closed
// contours filled with the part list's parts; one undo step each, the
// spacings kept, the refusals (texts, invalid selections, spacings that
// leave no sheet, sizes that are no numbers or too large) changing nothing,
// a cancelled fill changing nothing, and a second fill refused while one runs.

#include "action/actiontesthelpers.h"

#include "entity/kentities.h"
#include "nest/knestdispatch.h"
#include "nest/knestmodel.h"
#include "settings/kusersetting.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace ActionTest;

namespace {

// Text of the Qt messages logged since the last init(), which is where the tests look for the
// outcome a fill reports.
QStringList g_log;
QtMessageHandler g_previous = nullptr;

// Stores each message, then hands it on to the handler that was installed before, so normal test
// output still appears. The null check covers a message that arrives before initTestCase() has
// stored that handler.
void collect(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    g_log << text;
    if (g_previous)
        g_previous(type, context, text);
}

// The first corner is repeated as the fifth vertex, which closes the outline; the fills treat
// these rectangles as contours.
KEntityHandle rect(double x, double y, double w, double h)
{
    return makeEntity<KEntityPolyline>(QList<KBulgeVertex>{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}});
}

// Puts an entity straight into the document. This must not leave an undo step behind, because the
// tests compare act()->count() with 0 or 1 after calling it. The default layer 1 keeps parts apart
// from the sheet frame, which the tests expect on layer 0.
KEntityHandle add(const KEntityHandle &e, bool selected = true, int layer = 1)
{
    e->setLayer(layer, true);
    e->setState(KEntity::SelectedState, selected);
    doc()->addEntity(e, false);
    return e;
}

// These values live in a settings singleton that init() does not reset, so a test that skips this
// call would run with the sizes of the one before it.
void setFill(double w, double h, double spacing, double border, bool deleteSelf)
{
    KUserSetting *s = KUserSetting::instance();
    s->setFullOfPlaceWidth(w);
    s->setFullOfPlaceHeight(h);
    s->setFullOfPlaceSpacing(spacing);
    s->setFullOfPlaceBorder(border);
    s->setFullOfPlaceIsDelSelf(deleteSelf);
}

KEntityList onLayer(int layer)
{
    KEntityList out;
    for (const KEntityHandle &e : doc()->entities())
        if (e->layer() == layer)
            out << e;
    return out;
}

// Matches a substring of any logged line. An empty text would match whatever is in the log, so
// callers with no expected message have to skip the check.
bool logged(const QString &text)
{
    for (const QString &l : g_log)
        if (l.contains(text))
            return true;
    return false;
}

// Smallest gap between two boxes and between a box and the frame's inside.
void gaps(const KEntityList &parts, const QRectF &frame, double *between, double *border)
{
    *between = 1e300;
    *border = 1e300;
    // Works on bounding boxes. With no parts both results stay at 1e300, and with one part the gap
    // between parts does, so a caller must check the count first or the spacing checks pass
    // without testing anything.
    for (int i = 0; i < parts.size(); ++i) {
        const QRectF a = parts[i]->extentsRect();
        *border = std::min({*border, a.left() - frame.left(), frame.right() - a.right(), a.top() - frame.top(),
                            frame.bottom() - a.bottom()});
        for (int j = i + 1; j < parts.size(); ++j) {
            const QRectF b = parts[j]->extentsRect();
            // A negative value means the boxes overlap on that axis. Two boxes are apart as soon
            // as one axis separates them, hence the larger of the two: x 10..20 and x 30..40 in
            // the same row give dx 10 and dy -10, so the gap is 10. If both are negative, the
            // boxes really overlap.
            const double dx = std::max(b.left() - a.right(), a.left() - b.right());
            const double dy = std::max(b.top() - a.bottom(), a.top() - b.bottom());
            *between = std::min(*between, std::max(dx, dy));
        }
    }
}

} // namespace

// Qt Test runs init() before each test and again before each data row, so every case starts with
// an empty document, undo stack, log and part list. The slots ending in _data supply the rows for
// the test of the same name.
class TestFill : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        prepareTestView();
        g_previous = qInstallMessageHandler(collect);
    }
    void init()
    {
        KMessageService::setScripted({});
        doc()->clear(false);
        act()->clear();
        g_log.clear();
        KNestModel::instance(KNestModel::Componment)->removeAll();
    }

    void straightFillKeepsSpacings();
    void fillRefusals_data();
    void fillRefusals();
    void deleteSelfOnlyWhenSomethingFits_data();
    void deleteSelfOnlyWhenSomethingFits();
    void rotationFillStaysInside();
    void cancelChangesNothing();
    void secondFillRefusedWhileRunning();
    void customFillReplacesClosedContours();
    void customFillRefusals_data();
    void customFillRefusals();
};

void TestFill::straightFillKeepsSpacings()
{
    // A 102 x 52 sheet, border 10, spacing 10 and a 10 x 10 square: columns at
    // x 10, 30, 50, 70 and rows at y 10, 30 (a sheet with no slack at all may
    // lose its last row: the free region keeps no position of no width).
    setFill(102, 52, 10, 10, false);
    const KEntityHandle square = add(rect(200, 200, 10, 10));
    KNestDispatch d;
    d.fullOfPlace(false);
    QCOMPARE(act()->count(), 1);
    QVERIFY(logged(QStringLiteral("共布满8个")));
    const KEntityList frame = onLayer(0);
    QCOMPARE(frame.size(), 1);
    QCOMPARE(frame.first()->extentsRect(), QRectF(0, 0, 102, 52));
    // Copies land on the layer of their source, so the source itself has to be taken out before
    // counting.
    KEntityList copies = onLayer(1);
    QVERIFY(copies.removeOne(square));
    QCOMPARE(copies.size(), 8);
    double between, border;
    gaps(copies, QRectF(0, 0, 102, 52), &between, &border);
    QVERIFY2(between >= 10 - 1e-6 && border >= 10 - 1e-6, qPrintable(QStringLiteral("%1 %2").arg(between).arg(border)));
    for (const KEntityHandle &c : copies)
        QCOMPARE(c->extentsRect().size(), QSizeF(10, 10));
    act()->undo();
    QCOMPARE(doc()->entities().size(), 1);
    act()->redo();
    // The square, its eight copies and the frame make 10; undo above left only the square, so one
    // step covers the frame and the copies together.
    QCOMPARE(doc()->entities().size(), 10);
}

void TestFill::fillRefusals_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("expected");
    QTest::newRow("default size 0 x 0") << "defaults" << "布满失败：";
    QTest::newRow("text in the selection") << "text" << "";
    QTest::newRow("two separate contours") << "two" << "布满图形不合法";
    QTest::newRow("contour in a hole's hole") << "nested" << "布满图形不合法";
    QTest::newRow("width not a number") << "nanWidth" << "布满失败：";
    QTest::newRow("infinite spacing") << "infSpacing" << "布满失败：";
    // With no spacing, 1e9 / 10 gives 1e8 squares along each side, or 1e16 copies, so this has to
    // be refused before any laying starts.
    QTest::newRow("huge sheet") << "huge" << "布满失败：";
    QTest::newRow("nothing selected") << "none" << "";
}

void TestFill::fillRefusals()
{
    QFETCH(QString, what);
    QFETCH(QString, expected);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Deleting the source is switched on, so a refusal that still removed the selection would show
    // up in the entity count below.
    setFill(100, 50, 10, 10, true);
    if (what == "defaults")
        setFill(0, 0, 10, 10, true);
    else if (what == "nanWidth")
        setFill(nan, 50, 10, 10, true);
    else if (what == "infSpacing")
        setFill(100, 50, std::numeric_limits<double>::infinity(), 10, true);
    else if (what == "huge")
        setFill(1e9, 1e9, 0, 0, true);
    if (what == "two") {
        add(rect(0, 0, 10, 10));
        add(rect(20, 0, 10, 10));
    } else if (what == "nested") {
        // Three levels deep: 0..30 holds 5..25, which holds 10..15. An outline with a plain hole
        // would stop at the second level.
        add(rect(0, 0, 30, 30));
        add(rect(5, 5, 20, 20));
        add(rect(10, 10, 5, 5));
    } else if (what == "text") {
        add(rect(0, 0, 10, 10));
        add(makeEntity<KEntityText>(QStringLiteral("A"), QStringLiteral("Sans"), 0, 0.0, 0.0, 5.0, 1.0, 0.0));
    } else if (what != "none") {
        // The size and spacing rows get one valid square, so the settings alone can cause the
        // refusal.
        add(rect(0, 0, 10, 10));
    }
    const int before = doc()->entities().size();
    KNestDispatch d;
    // Both variants run on the same input, as the straight fill and the rotation search must
    // refuse alike.
    d.fullOfPlace(false);
    d.fullOfPlace(true);
    QCOMPARE(act()->count(), 0);
    QCOMPARE(doc()->entities().size(), before);
    if (!expected.isEmpty())
        QVERIFY2(logged(expected), qPrintable(g_log.join('\n')));
    // This refusal is asked through the message service and not looked up in the log, which is why
    // its expected column is empty.
    if (what == "text")
    {
        QStringList texts;
        for (const KMessageService::Request &r : KMessageService::asked())
            texts << r.text;
        QVERIFY2(texts.join(' ').contains(QStringLiteral("布满不支持TEXT类型,请转换为曲线")), qPrintable(texts.join(' ')));
    }
}

void TestFill::deleteSelfOnlyWhenSomethingFits_data()
{
    QTest::addColumn<double>("size");
    QTest::addColumn<int>("copies");
    // Columns start at x 10, 30, 50, 70 and rows at y 10, 30, which gives 4 x 2 = 8.
    QTest::newRow("fits") << 10.0 << 8;
    QTest::newRow("fits nowhere") << 200.0 << 0;
}

void TestFill::deleteSelfOnlyWhenSomethingFits()
{
    QFETCH(double, size);
    QFETCH(int, copies);
    setFill(100, 50, 10, 10, true);
    const KEntityHandle part = add(rect(300, 300, size, size));
    KNestDispatch d;
    d.fullOfPlace(false);
    // The step exists even when nothing fits, because the frame is still added.
    QCOMPARE(act()->count(), 1);
    QVERIFY(logged(QStringLiteral("共布满%1个").arg(copies)));
    QCOMPARE(doc()->entities().contains(part), copies == 0);
    QCOMPARE(onLayer(0).size(), 1);
    // With no copies, the one entity on layer 1 is the kept source; otherwise the source is gone
    // and only copies remain.
    QCOMPARE(onLayer(1).size(), copies == 0 ? 1 : copies);
    act()->undo();
    QCOMPARE(doc()->entities(), KEntityList({part}));
}

void TestFill::rotationFillStaysInside()
{
    // A 30 x 10 bar on a 100 x 50 sheet: the search may turn and pair it.
    setFill(100, 50, 4, 5, false);
    // Unturned, the bar fits at x 5 and 39 (a third would end at 103, past 95) and at y 5, 19 and
    // 33, so a plain grid holds 6.
    const KEntityHandle bar = add(rect(200, 200, 30, 10), true, 3);
    KNestDispatch d;
    d.fullOfPlace(true);
    QCOMPARE(act()->count(), 1);
    KEntityList copies = onLayer(3);
    copies.removeOne(bar);
    // As many as the straight fill lays (two rows of three) at least.
    QVERIFY(copies.size() >= 6);
    for (const KEntityHandle &c : copies) {
        const QRectF r = c->extentsRect();
        QVERIFY2(r.left() >= 5 - 1e-6 && r.right() <= 95 + 1e-6 && r.top() >= 5 - 1e-6 && r.bottom() <= 45 + 1e-6,
                 qPrintable(QStringLiteral("%1 %2 %3 %4").arg(r.left()).arg(r.top()).arg(r.right()).arg(r.bottom())));
    }
}

void TestFill::cancelChangesNothing()
{
    setFill(3000, 1500, 2, 2, true);
    add(makeEntity<KEntityCircle>(500.0, 500.0, 3.0, 0.0, false));
    KNestDispatch d;
    // The timer is queued before the blocking call and fires once the fill processes events.
    // Clearing the progress flag is what cancels the fill; a fill that never let events through
    // would run to its end and fail the test.
    QTimer::singleShot(0, [] { act()->setIsProcessDialogShow(false); });
    d.fullOfPlace(true);
    QCOMPARE(act()->count(), 0);
    // Deleting the source is on, so the circle still being there shows that cancelling also skips
    // the deletion.
    QCOMPARE(doc()->entities().size(), 1);
    QVERIFY(logged(QStringLiteral("布满已取消")));
    QVERIFY(!d.isBusy());
    QVERIFY(!act()->isProcessDialogShow());
}

void TestFill::secondFillRefusedWhileRunning()
{
    setFill(100, 50, 4, 5, false);
    add(rect(200, 200, 30, 10));
    KNestDispatch d;
    bool seenBusy = false;
    // Runs inside the outer fullOfPlace(), while d is busy, and tries both commands. seenBusy
    // proves the timer fired during the fill, and the single undo step proves that neither nested
    // call added one.
    QTimer::singleShot(0, [&] {
        seenBusy = d.isBusy();
        d.fullOfPlace(false);
        d.fullof_custom();
    });
    d.fullOfPlace(true);
    QVERIFY(seenBusy);
    QCOMPARE(act()->count(), 1);
}

void TestFill::customFillReplacesClosedContours()
{
    setFill(0, 0, 2, 2, false);
    KNestModel *parts = KNestModel::instance(KNestModel::Componment);
    // The row asks for 3 parts. With border and spacing 2, the 100 x 50 contour has room for 8 x 4
    // squares, so the quantity sets the number placed, not the space.
    NestEelement row = KNestModel::makeNestElementFromEntities({rect(0, 0, 10, 10)}, QStringLiteral("p"), 3, true);
    QVERIFY(row.isValid);
    parts->addElement(row);
    const KEntityHandle contour = add(rect(500, 500, 100, 50), true, 1);
    const KEntityHandle line = add(makeEntity<KEntityLine>(0.0, 0.0, 10.0, 0.0), true, 1);
    KNestDispatch d;
    d.fullof_custom();
    // Unlike fullOfPlace(), this command returns while the work is still going on, so the test has
    // to keep the event loop turning until d is idle before it looks at the document.
    QVERIFY(d.isBusy());
    QTRY_VERIFY_WITH_TIMEOUT(!d.isBusy(), 60000);
    QCOMPARE(act()->count(), 1);
    // The contour entity is replaced by a new outline with the same extents on layer 0, even with
    // source deletion off. The open line was selected too but is left alone.
    QVERIFY(!doc()->entities().contains(contour));
    QVERIFY(doc()->entities().contains(line));
    QCOMPARE(onLayer(0).size(), 1);
    QCOMPARE(onLayer(0).first()->extentsRect(), QRectF(500, 500, 100, 50));
    const KEntityList placed = onLayer(2);
    QCOMPARE(placed.size(), 3);
    double between, border;
    gaps(placed, QRectF(500, 500, 100, 50), &between, &border);
    QVERIFY(between >= 2 - 1e-6 && border >= 2 - 1e-6);
    act()->undo();
    QVERIFY(doc()->entities().contains(contour));
    QCOMPARE(doc()->entities().size(), 2);
}

void TestFill::customFillRefusals_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("expected");
    QTest::newRow("only open entities") << "open" << "排样：数据为空，无法测试";
    QTest::newRow("empty part list") << "noParts" << "排样：数据为空，无法测试";
    QTest::newRow("border leaves nothing of the contour") << "vanish" << "布满失败：间距导致板材消失";
    QTest::newRow("border not a number") << "nanBorder" << "布满失败：";
}

void TestFill::customFillRefusals()
{
    QFETCH(QString, what);
    QFETCH(QString, expected);
    setFill(0, 0, 2, 2, false);
    if (what != "noParts") {
        NestEelement row = KNestModel::makeNestElementFromEntities({rect(0, 0, 10, 10)}, QStringLiteral("p"), 3, true);
        KNestModel::instance(KNestModel::Componment)->addElement(row);
    }
    if (what == "open") {
        add(makeEntity<KEntityLine>(0.0, 0.0, 10.0, 0.0));
    } else {
        add(rect(500, 500, 50, 50));
    }
    // A border of 100 on each side of a 50 x 50 contour leaves nothing to lay parts on.
    if (what == "vanish")
        setFill(0, 0, 2, 100, false);
    if (what == "nanBorder")
        setFill(0, 0, 2, std::numeric_limits<double>::quiet_NaN(), false);
    KNestDispatch d;
    d.fullof_custom();
    // A refusal is decided before the call returns, so no waiting is needed here.
    QVERIFY(!d.isBusy());
    QCOMPARE(act()->count(), 0);
    QVERIFY2(logged(expected), qPrintable(g_log.join('\n')));
}

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// below or the test would not link.
QTEST_MAIN(TestFill)
#include "test_fill.moc"
