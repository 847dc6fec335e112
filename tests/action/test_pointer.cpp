// The editing dispatcher's pointer operations, and the select tool active
// from the dispatcher's start: a click through the view dispatcher selects.

#include "action/kactiondispatch.h"
#include "document/kdocument.h"
#include "entity/kentities.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"
#include "view/kdrawingview.h"
#include "view/kviewdispatch.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

class TestPointer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        KMessageService::setScripted({});
        KDrawingView *view = KDrawingView::instance();
        view->setWidth(400);
        view->setHeight(400);
        view->setOffset(QPointF(0, 400));
        KUserSetting::instance()->setCurrentRelativeZero(QPointF(-5000, -5000));
    }

    void selectToolFromTheStart()
    {
        KActionDispatch *actions = KActionDispatch::instance();
        QCOMPARE(KViewDispatch::instance()->currentOperation(), QStringLiteral("select"));

        KEntityHandle line = makeEntity<KEntityLine>(100, 100, 300, 100);
        line->setLayer(1, false);
        KDocument::currentDocument()->addEntity(line, false);
        KViewDispatch *d = KViewDispatch::instance();
        const QPointF end = KDrawingView::instance()->worldToScreen(QPointF(298, 102));
        QCOMPARE(actions->getSnapPoint(end), KDrawingView::instance()->worldToScreen(QPointF(300, 100)));
        QCOMPARE(actions->getSnapPointSelected(end), end); // nothing selected yet

        const QPointF on = KDrawingView::instance()->worldToScreen(QPointF(200, 101));
        d->mouseMove(on, false);
        d->mousePress(on, Qt::LeftButton);
        d->mouseRelease(on);
        QVERIFY(line->isSelected());
        QCOMPARE(actions->getNearestPoint(on + QPointF(0, 2)).y(), KDrawingView::instance()->worldToScreen(QPointF(0, 100)).y());
        actions->select(on + QPointF(0, 150), on + QPointF(0, 150));
        QVERIFY(!line->isSelected());
        KDocument::currentDocument()->clear(false);
    }

    // Clicking from one entity to another, or inverting the selection, keeps
    // one selected; the summary still has to describe the entity now selected.
    void summaryFollowsASwappedSelection()
    {
        KActionDispatch *actions = KActionDispatch::instance();
        KUserSetting::instance()->setLanguageType(0);
        KDocument *doc = KDocument::currentDocument();
        KEntityHandle shortLine = makeEntity<KEntityLine>(100, 100, 130, 100);
        KEntityHandle longLine = makeEntity<KEntityLine>(100, 200, 300, 200);
        for (const KEntityHandle &e : {shortLine, longLine}) {
            e->setLayer(1, false);
            QVERIFY(doc->addEntity(e, false));
        }
        KDrawingView *view = KDrawingView::instance();
        view->recount();
        const QPointF onShort = view->worldToScreen(QPointF(115, 100));
        const QPointF onLong = view->worldToScreen(QPointF(200, 200));
        actions->select(onShort, onShort);
        QTRY_COMPARE(actions->selectEntitysInfo(), QStringLiteral("尺寸:(30.00, 0.00) 选中:1 全部:2 长度:30.00mm "));
        actions->select(onLong, onLong);
        QVERIFY(longLine->isSelected() && !shortLine->isSelected());
        QTRY_COMPARE(actions->selectEntitysInfo(), QStringLiteral("尺寸:(200.00, 0.00) 选中:1 全部:2 长度:200.00mm "));
        // The selection commands swap it too: one selected before and after.
        actions->selectInverted();
        QVERIFY(shortLine->isSelected() && !longLine->isSelected());
        QTRY_COMPARE(actions->selectEntitysInfo(), QStringLiteral("尺寸:(30.00, 0.00) 选中:1 全部:2 长度:30.00mm "));
        actions->selectOpened();
        QTRY_COMPARE(actions->selectEntitysInfo(), QStringLiteral("尺寸:(200.00, 100.00) 选中:2 全部:2 长度:230.00mm "));
        doc->clear(false);
    }
};

QTEST_MAIN(TestPointer)
#include "test_pointer.moc"
