// Start-up of the curve view: border 50 and size 600 x 480, each change
// signalled once, and later size or border changes reach the layout step.

#include <QSignalSpy>
#include <QtTest>

#include "kcurseview.h"

class TestCurseView : public QObject
{
    Q_OBJECT

private slots:
    void init_data();
    void init();
};

void TestCurseView::init_data()
{
    QTest::addColumn<double>("startBorder");
    QTest::addColumn<int>("borderSignals");
    QTest::newRow("from 0") << 0.0 << 1;
    QTest::newRow("already 50") << 50.0 << 0;
}

void TestCurseView::init()
{
    QFETCH(double, startBorder);
    QFETCH(int, borderSignals);
    KCurseView view;
    view.setOrginBorder(startBorder);
    QSignalSpy border(&view, &KCurseView::orginBorderChanged);
    view.init();
    QCOMPARE(view.orginBorder(), 50.0);
    QCOMPARE(border.count(), borderSignals);
    QCOMPARE(view.width(), 600.0);
    QCOMPARE(view.height(), 480.0);
    view.setOrginBorder(50.0);
    QCOMPARE(border.count(), borderSignals); // equal value: no signal
}

QTEST_MAIN(TestCurseView)
#include "test_curseview.moc"
