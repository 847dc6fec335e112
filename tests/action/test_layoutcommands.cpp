// Alignment, rectangular arrays and the sheet fill of the dispatcher: where
// the copies land, their serpentine order and numbering, the pitch from the
// craft box, the in-place question, one undo step for each, and counts,
// spacings and sheet sizes that are no usable numbers refused at once.

#include "actiontesthelpers.h"

#include "action/kactiondispatch.h"
#include "document/kdocument.h"
#include "entity/kentities.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"

#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

using namespace ActionTest;
using S = KMessageService;

namespace {

// Goes round from the lower-left corner and repeats the first vertex at the end, which closes the
// outline. With positive w and h, the extents are x..x+w and y..y+h, and the tests compare against
// these exactly.
KEntityHandle rect(double x, double y, double w, double h)
{
    return makeEntity<KEntityPolyline>(QList<KBulgeVertex>{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}});
}

// Puts the entity on layer 1, because cornersInOrder() skips layer 0. The tests rely on this
// adding no undo step: they expect act()->count() to be 1 after a single command and 0 after a
// refused one.
KEntityHandle add(const KEntityHandle &e, bool selected = true, int order = 1)
{
    e->setLayer(1, true);
    e->order = order;
    e->setState(KEntity::SelectedState, selected);
    doc()->addEntity(e, false);
    return e;
}

// Empties the undo stack as well as the drawing, since the tests compare absolute step counts and
// read the step at index 0.
void reset()
{
    doc()->clear(false);
    act()->clear();
}

// Lower-left corners of the entities in cut order (layer 0 left out).
QList<QPointF> cornersInOrder()
{
    KEntityList list = doc()->entities();
    // A stable sort, so entities that share an order number stay in document order and the result
    // is repeatable.
    std::stable_sort(list.begin(), list.end(),
                     [](const KEntityHandle &a, const KEntityHandle &b) { return a->order < b->order; });
    QList<QPointF> out;
    for (const KEntityHandle &e : list)
        if (e->layer() != 0)
            out << QPointF(e->minX, e->minY);
    return out;
}

// Extents of every entity, layer 0 included, sorted by x and then y. Comparisons therefore don't
// depend on the order in which a command or an undo leaves the entities in the document.
QList<QRectF> boxes()
{
    QList<QRectF> out;
    for (const KEntityHandle &e : doc()->entities())
        out << e->extentsRect();
    std::sort(out.begin(), out.end(), [](const QRectF &a, const QRectF &b) {
        return a.x() != b.x() ? a.x() < b.x() : a.y() < b.y();
    });
    return out;
}

} // namespace

// The tests share one document, one dispatcher and the KUserSetting singleton. init() resets the
// first two but not the settings, so a test has to set the stored values its command depends on.
// Each _data slot supplies the rows for the slot of the same name.
class TestLayoutCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepareTestView(); }

    // Qt Test runs this before every data row as well as every plain test, so no row sees entities
    // or undo steps from the one before. The empty script is the default; a test that expects a
    // question sets its own answers afterwards.
    void init()
    {
        S::setScripted({});
        reset();
    }

    // Two squares: 10 x 10 at (0, 0) and 2 x 2 at (20, 20).
    void align_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QRectF>("big");
        QTest::addColumn<QRectF>("small");
        QTest::newRow("left") << "alignToLeft" << QRectF(0, 0, 10, 10) << QRectF(0, 20, 2, 2);
        // The common right edge is 20 + 2 = 22, so the big square moves to x = 22 - 10 = 12 and
        // the small one stays. The top row works the same way in y.
        QTest::newRow("right") << "alignToRight" << QRectF(12, 0, 10, 10) << QRectF(20, 20, 2, 2);
        QTest::newRow("top") << "alignToTop" << QRectF(0, 12, 10, 10) << QRectF(20, 20, 2, 2);
        QTest::newRow("bottom") << "alignToBottom" << QRectF(0, 0, 10, 10) << QRectF(20, 0, 2, 2);
        // Changes y only: the joint box runs from 0 to 22 with its middle at 11, which gives 11 -
        // 5 = 6 for the big square and 11 - 1 = 10 for the small one. The vertical row does this
        // in x, and the centre row in both.
        QTest::newRow("horizontal") << "alignToHorizontal" << QRectF(0, 6, 10, 10) << QRectF(20, 10, 2, 2);
        QTest::newRow("vertical") << "alignToVertical" << QRectF(6, 0, 10, 10) << QRectF(10, 20, 2, 2);
        QTest::newRow("centre") << "alignToCenter" << QRectF(6, 6, 10, 10) << QRectF(10, 10, 2, 2);
    }
    void align()
    {
        QFETCH(QString, slot);
        QFETCH(QRectF, big);
        QFETCH(QRectF, small);
        add(rect(0, 0, 10, 10));
        add(rect(20, 20, 2, 2));
        // The call goes by name through the meta-object, so it returns false if the dispatcher has
        // no invokable method of that name. The same string is expected below as the text of the
        // undo step.
        QVERIFY(QMetaObject::invokeMethod(act(), slot.toLatin1()));
        QList<QRectF> expected{big, small};
        // Must use the same ordering as boxes(), or equal sets of boxes could compare as
        // different.
        std::sort(expected.begin(), expected.end(), [](const QRectF &a, const QRectF &b) {
            return a.x() != b.x() ? a.x() < b.x() : a.y() < b.y();
        });
        QCOMPARE(boxes(), expected);
        QCOMPARE(act()->count(), 1);
        QCOMPARE(act()->text(0), slot);
        act()->undo();
        QCOMPARE(boxes(), (QList<QRectF>{QRectF(0, 0, 10, 10), QRectF(20, 20, 2, 2)}));
    }

    void alignNothingSelected()
    {
        add(rect(0, 0, 10, 10), false);
        act()->alignToLeft();
        QCOMPARE(act()->count(), 0);
        // one entity: stays, but the step is there
        doc()->entities().first()->setState(KEntity::SelectedState, true);
        act()->alignToLeft();
        QCOMPARE(act()->count(), 1);
        QCOMPARE(boxes(), QList<QRectF>{QRectF(0, 0, 10, 10)});
    }

    // regularArray(3, 2, 5, 5, gap, right, up) of a 10 x 10 part: x 0, 15, 30
    // in the first row and 30, 15, 0 in the second (y 15), numbered so.
    void arraySerpentine()
    {
        add(rect(0, 0, 10, 10), true, 1);
        // An unselected bystander: it raises the entity count to 2, from which the numbering
        // starts, and its order 0 puts it first in the expected list.
        add(rect(500, 500, 1, 1), false, 0);
        act()->regularArray(3, 2, 5, 5, 0, 1, 0);
        // the copies are numbered from the entity count before the command (2)
        const QList<QPointF> expected{{500, 500}, {0, 0}, {15, 0}, {30, 0}, {30, 15}, {15, 15}, {0, 15}};
        QCOMPARE(cornersInOrder(), expected);
        int lowest = std::numeric_limits<int>::max();
        // The limit of 400 leaves out the bystander at x = 500. A lowest order of 2 also shows
        // that nothing in the array still carries the part's original order 1.
        for (const KEntityHandle &e : doc()->entities())
            if (e->minX < 400)
                lowest = std::min(lowest, e->order);
        QCOMPARE(lowest, 2);
        QCOMPARE(act()->text(0), QStringLiteral("矩形阵列"));
        QVERIFY(KUserSetting::instance()->isChangeEntitysReSort());
        act()->undo();
        QCOMPARE(boxes(), (QList<QRectF>{QRectF(0, 0, 10, 10), QRectF(500, 500, 1, 1)}));
    }

    void arrayDirectionsAndOffset_data()
    {
        QTest::addColumn<int>("spanType");
        QTest::addColumn<int>("colDir");
        QTest::addColumn<int>("rowDir");
        QTest::addColumn<QList<QPointF>>("corners");
        // With a gap, the pitch is part size plus spacing: 10 + 2 = 12 across and 10 + 3 = 13
        // down, both negative here because of the directions.
        QTest::newRow("gap, left, down") << 0 << 0 << 1 << QList<QPointF>{{0, 0}, {-12, 0}, {-12, -13}, {0, -13}};
        // As an offset, the spacing is itself the pitch, so the copies lie only 2 and 3 apart and
        // overlap the 10 x 10 part.
        QTest::newRow("offset, right, up") << 1 << 1 << 0 << QList<QPointF>{{0, 0}, {2, 0}, {2, 3}, {0, 3}};
    }
    void arrayDirectionsAndOffset()
    {
        QFETCH(int, spanType);
        QFETCH(int, colDir);
        QFETCH(int, rowDir);
        QFETCH(QList<QPointF>, corners);
        add(rect(0, 0, 10, 10));
        act()->regularArray(2, 2, 2, 3, spanType, colDir, rowDir);
        QCOMPARE(cornersInOrder(), corners);
    }

    // Offsets as pitch with both stored spacings 0: the in-place question.
    void arrayInPlaceQuestion_data()
    {
        QTest::addColumn<int>("spanType");
        QTest::addColumn<double>("storedDis");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<int>("entities");
        QTest::newRow("offset, spacings 0, no") << 1 << 0.0 << int(S::No) << true << 1;
        QTest::newRow("offset, spacings 0, yes") << 1 << 0.0 << int(S::Yes) << true << 4;
        // One stored spacing other than 0 is enough to suppress the question, even though the
        // spacings passed to the command are 0. The scripted No then goes unused and all 2 x 2 = 4
        // entities appear.
        QTest::newRow("offset, spacing set") << 1 << 5.0 << int(S::No) << false << 4;
        QTest::newRow("gap never asks") << 0 << 0.0 << int(S::No) << false << 4;
    }
    void arrayInPlaceQuestion()
    {
        QFETCH(int, spanType);
        QFETCH(double, storedDis);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(int, entities);
        KUserSetting::instance()->setRegularArrayRowDis(storedDis);
        KUserSetting::instance()->setRegularArrayColumnDis(0);
        S::setScripted({answer});
        add(rect(0, 0, 10, 10));
        act()->regularArray(2, 2, 0, 0, spanType, 1, 0);
        QCOMPARE(!S::asked().isEmpty(), asked);
        if (asked) {
            QCOMPARE(S::asked().first().text, QStringLiteral("确定要在原地进行阵列复刻吗?"));
            QCOMPARE(S::asked().first().title, QStringLiteral("Varnex"));
        }
        QCOMPARE(doc()->entities().size(), entities);
    }

    // Counts and spacings no dialog would pass: refused at once, nothing made.
    void arrayBadInput_data()
    {
        QTest::addColumn<int>("cols");
        QTest::addColumn<int>("rows");
        QTest::addColumn<double>("colSpan");
        QTest::addColumn<double>("rowSpan");
        QTest::newRow("no columns") << 0 << 2 << 5.0 << 5.0;
        QTest::newRow("negative rows") << 2 << -3 << 5.0 << 5.0;
        // The product is 10^10, more than a 32-bit int can hold, so a limit on the number of
        // copies can't rely on multiplying the counts as int.
        QTest::newRow("huge counts") << 100000 << 100000 << 5.0 << 5.0;
        QTest::newRow("int max") << std::numeric_limits<int>::max() << std::numeric_limits<int>::max() << 5.0 << 5.0;
        QTest::newRow("nan span") << 2 << 2 << kNaN << 5.0;
        QTest::newRow("inf span") << 2 << 2 << 5.0 << -kInf;
        // 1e300 is a finite number, so a test for NaN and infinity alone would let it through.
        QTest::newRow("span past the drawing range") << 100 << 2 << 1e300 << 5.0;
    }
    void arrayBadInput()
    {
        QFETCH(int, cols);
        QFETCH(int, rows);
        QFETCH(double, colSpan);
        QFETCH(double, rowSpan);
        add(rect(0, 0, 10, 10));
        act()->regularArray(cols, rows, colSpan, rowSpan, 0, 1, 0);
        QCOMPARE(doc()->entities().size(), 1);
        QCOMPARE(act()->count(), 0);
    }

    // The fill of a W x H sheet by the craft box pitch.
    void fill_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("copies");
        // 30 wide, spacing 5: floor(100 / 35) = 2; the rest 30 is not above 30
        QTest::newRow("two columns") << 100.0 << 31.0 << 2;
        // 101: the rest 31 > 30 takes a third copy
        QTest::newRow("three columns") << 101.0 << 31.0 << 3;
        // The height follows the same rule: the pitch is 20 + 5 = 25, floor(56 / 25) = 2 and the
        // rest 6 is not above 20, so 2 columns x 2 rows make 4. A height of 31 gives one row.
        QTest::newRow("two rows") << 100.0 << 56.0 << 4;
        QTest::newRow("nothing fits") << 29.0 << 31.0 << 0;
    }
    void fill()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(int, copies);
        KUserSetting *s = KUserSetting::instance();
        s->setFullOfPlaceWidth(width);
        s->setFullOfPlaceHeight(height);
        s->setFullOfPlaceSpacing(5);
        s->setFullOfPlaceBorder(0);
        s->setFullOfPlaceIsDelSelf(false);
        s->setCurrentSortType(99); // a type without a routine: the order the fill made
        // Lies outside every sheet in the table, so it can't be mistaken for a copy, and order 0
        // sorts it ahead of them.
        const KEntityHandle part = add(rect(200, 200, 30, 20), true, 0);
        act()->fullOfPlace();
        // When nothing fits, not even the sheet outline is added and no undo step is left.
        if (copies == 0) {
            QCOMPARE(doc()->entities().size(), 1);
            QCOMPARE(act()->count(), 0);
            return;
        }
        // the part stays, deselected; the copies and the sheet outline are selected
        QVERIFY(doc()->entities().contains(part));
        QVERIFY(!part->isSelected());
        // The copies plus the part itself and the outline of the sheet.
        QCOMPARE(doc()->entities().size(), copies + 2);
        int outlines = 0;
        for (const KEntityHandle &e : doc()->entities()) {
            if (e == part)
                continue;
            QVERIFY(e->isSelected());
            // Layer 0 marks the sheet outline, which is why cornersInOrder() below returns only
            // the part and its copies.
            if (e->layer() == 0) {
                ++outlines;
                QCOMPARE(e->extentsRect(), QRectF(0, 0, width, height));
            }
        }
        QCOMPARE(outlines, 1);
        const QList<QPointF> corners = cornersInOrder();
        QCOMPARE(corners.first(), QPointF(200, 200)); // the part, numbered before
        QCOMPARE(corners.at(1), QPointF(0, 0));
        if (copies == 4) // serpentine: the second row runs back
            QCOMPARE(corners.mid(1), (QList<QPointF>{{0, 0}, {35, 0}, {35, 25}, {0, 25}}));
        QCOMPARE(act()->text(0), QStringLiteral("填满阵列"));
        act()->undo();
        QCOMPARE(doc()->entities().size(), 1);
    }

    void fillReplacesThePartWhenAsked()
    {
        KUserSetting *s = KUserSetting::instance();
        s->setFullOfPlaceWidth(100);
        s->setFullOfPlaceHeight(31);
        s->setFullOfPlaceSpacing(5);
        s->setFullOfPlaceBorder(0);
        s->setFullOfPlaceIsDelSelf(true);
        const KEntityHandle part = add(rect(200, 200, 30, 20));
        act()->fullOfPlace();
        QVERIFY(!doc()->entities().contains(part));
        // Two copies, as in the "two columns" row, plus the outline; the part is gone.
        QCOMPARE(doc()->entities().size(), 3);
        act()->undo();
        QCOMPARE(doc()->entities(), KEntityList{part});
        // The setting outlives this test, and fillBadInput() doesn't set it itself.
        s->setFullOfPlaceIsDelSelf(false);
    }

    void fillBadInput_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("spacing");
        QTest::addColumn<double>("border");
        QTest::newRow("nan width") << kNaN << 100.0 << 5.0 << 0.0;
        QTest::newRow("inf height") << 100.0 << kInf << 5.0 << 0.0;
        QTest::newRow("huge sheet") << 1e300 << 1e300 << 5.0 << 0.0;
        // About 2.9 million columns by 4 million rows at a pitch of 35 x 25; the sizes are
        // ordinary finite numbers, so only the number of copies rules them out.
        QTest::newRow("millions of copies") << 1e8 << 1e8 << 5.0 << 0.0;
        // The pitch would be 30 - 40 = -10 across and 20 - 40 = -20 up, so dividing the sheet by
        // it gives no usable count.
        QTest::newRow("spacing eats the part") << 100.0 << 100.0 << -40.0 << 0.0;
        QTest::newRow("nan border") << 100.0 << 100.0 << 5.0 << kNaN;
        // Taken off both sides, the border leaves 100 - 120 = -20. Taken off one side only, it
        // would leave 40, where the 30 x 20 part still fits.
        QTest::newRow("border past the sheet") << 100.0 << 100.0 << 5.0 << 60.0;
        QTest::newRow("negative sheet") << -100.0 << -100.0 << 5.0 << 0.0;
    }
    void fillBadInput()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(double, spacing);
        QFETCH(double, border);
        KUserSetting *s = KUserSetting::instance();
        s->setFullOfPlaceWidth(width);
        s->setFullOfPlaceHeight(height);
        s->setFullOfPlaceSpacing(spacing);
        s->setFullOfPlaceBorder(border);
        add(rect(0, 0, 30, 20));
        // A refusal must leave the drawing with the part alone, without outline or copies, and the
        // undo stack empty.
        act()->fullOfPlace();
        QCOMPARE(doc()->entities().size(), 1);
        QCOMPARE(act()->count(), 0);
    }
};

// Supplies main() with the application object and runs the slots. The moc file is included after
// it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestLayoutCommands)
#include "test_layoutcommands.moc"
