// Left drags on the drawing canvas of the window, with part of a nested
// sheet selected and the work origin on the sheet's corner: a drag that
// starts on empty canvas, or on the work origin away from the selection,
// draws a selection window and edits nothing; a drag that starts on a
// selected part moves the selection as one undo step.

#include "action/kactiondispatch.h"
#include "app/kcontextobjects.h"
#include "document/kdocument.h"
#include "entity/kentities.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"
#include "view/kdrawingview.h"
#include "view/kviewdispatch.h"

#include "qmlfind.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

namespace {

constexpr int kColumns = 20;
constexpr int kRows = 10;

// Plates of 40 x 20 mm, 2 mm apart, the first with its corner on the origin.
KEntityList sheet()
{
    KEntityList out;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            const double x = c * 42.0, y = r * 22.0;
            KEntityHandle e = makeEntity<KEntityPolyline>(
                QList<KBulgeVertex>{{x, y}, {x + 40, y}, {x + 40, y + 20}, {x, y + 20}, {x, y}});
            e->setLayer(1, true);
            e->order = r * kColumns + c + 1;
            out.append(e);
        }
    return out;
}

// The plates of the right half are selected.
bool selectedAtStart(int index)
{
    return index % kColumns >= kColumns / 2;
}

} // namespace

class TestCanvasDrag : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        KMessageService::setScripted({});
        // The canvas edits through the main dispatcher, as the program's start wires it.
        KActionDispatch::connectCanvasEditing();
        m_engine = std::make_unique<QQmlEngine>();
        registerQmlTypes();
        publishContextObjects(m_engine->rootContext(), QDir::currentPath());
        QQmlComponent main(m_engine.get(), QUrl(QStringLiteral("qrc:/main.qml")));
        m_root.reset(main.create());
        QVERIFY2(m_root, qPrintable(main.errorString()));
        m_win = qobject_cast<QQuickWindow *>(m_root.get());
        QVERIFY(m_win);
        // The window shows itself maximized; the headless screen is small.
        m_win->showNormal();
        m_win->setGeometry(0, 0, 1400, 900);
        QVERIFY(QTest::qWaitForWindowExposed(m_win, 5000));
        m_mouse = qobject_cast<QQuickItem *>(findNamed(m_win, QStringLiteral("viewMouse")));
        QVERIFY(m_mouse);
        QTRY_VERIFY(m_mouse->width() > 400 && m_mouse->height() > 200);
    }
    void cleanupTestCase()
    {
        KDocument::currentDocument()->clear(false);
        KActionDispatch::instance()->clear();
        m_root.reset();
        m_engine.reset();
    }

    void leftDrag_data();
    void leftDrag();

private:
    QPoint at(const QPointF &world) const
    {
        return m_mouse->mapToScene(KDrawingView::instance()->worldToScreen(world)).toPoint();
    }

    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_root;
    QQuickWindow *m_win = nullptr;
    QQuickItem *m_mouse = nullptr;
};

void TestCanvasDrag::leftDrag_data()
{
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<bool>("moves");
    // Below the sheet, to the right and up over its second column.
    QTest::newRow("empty canvas") << QPointF(41, -25) << QPointF(85, 45) << false;
    // On the origin, the corner of the first plate (not selected).
    QTest::newRow("work origin") << QPointF(0, 0) << QPointF(85, 45) << false;
    // On the corner of a selected plate.
    QTest::newRow("selected plate") << QPointF(10 * 42.0, 0) << QPointF(10 * 42.0 + 100, -60) << true;
}

void TestCanvasDrag::leftDrag()
{
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    QFETCH(bool, moves);
    KUserSetting *s = KUserSetting::instance();
    s->setIsUseAdminMode(false);
    s->setDisableDragEntity(false);
    s->setCurrentRelativeZero(QPointF(0, 0));
    KDocument *doc = KDocument::currentDocument();
    doc->clear(false);
    KActionDispatch::instance()->clear();
    const KEntityList plates = sheet();
    for (int i = 0; i < plates.size(); ++i)
        plates.at(i)->setState(KEntity::SelectedState, selectedAtStart(i));
    doc->addEntities(plates, false);
    KViewDispatch::instance()->setCurrentOperation(QStringLiteral("select"));
    KViewDispatch::instance()->clearCachePoints();
    KDrawingView::instance()->fitAll();
    QTest::qWait(50);
    const int steps = KActionDispatch::instance()->count();

    // The pointer comes to the press point as an operator's would.
    QTest::mouseMove(m_win, at(from) + QPoint(6, 6));
    QTest::mouseMove(m_win, at(from));
    QTRY_COMPARE(KViewDispatch::instance()->currentMousePos(), m_mouse->mapFromScene(at(from)));
    QTest::mousePress(m_win, Qt::LeftButton, Qt::NoModifier, at(from));
    for (int k = 1; k <= 8; ++k)
        QTest::mouseMove(m_win, at(from + (to - from) * (k / 8.0)));
    if (!moves) {
        // The selection window is up while the button is held.
        QCOMPARE(KViewDispatch::instance()->currentOperation(), QStringLiteral("select"));
        QCOMPARE(KViewDispatch::instance()->cachePoints().size(), 2);
    } else {
        QCOMPARE(KViewDispatch::instance()->currentOperation(), QStringLiteral("drag"));
    }
    QTest::mouseRelease(m_win, Qt::LeftButton, Qt::NoModifier, at(to));
    QCOMPARE(KViewDispatch::instance()->currentOperation(), QStringLiteral("select"));
    QVERIFY(KViewDispatch::instance()->cachePoints().isEmpty());

    const KEntityList now = doc->entities();
    QCOMPARE(now.size(), plates.size());
    if (!moves) {
        QCOMPARE(KActionDispatch::instance()->count(), steps);
        // Nothing moved; the window from the press to the release, grown by
        // 5 pixels, selected the plates wholly inside it and nothing else.
        const KDrawingView *view = KDrawingView::instance();
        const QPointF a = view->screenToWorld(m_mouse->mapFromScene(at(from)));
        const QPointF b = view->screenToWorld(m_mouse->mapFromScene(at(to)));
        const double r = 5.0 / view->factor();
        const QRectF window = QRectF(a, b).normalized().adjusted(-r, -r, r, r);
        int inside = 0;
        for (const KEntityHandle &e : now) {
            QVERIFY2(plates.contains(e), "an entity was replaced");
            const bool inWindow = window.contains(e->extentsRect());
            inside += inWindow;
            QCOMPARE(e->isSelected(), inWindow);
        }
        QVERIFY(inside >= 2);
    } else {
        QCOMPARE(KActionDispatch::instance()->count(), steps + 1);
        // The selected half moved by the drag; the rest stayed.
        double leftmost = 1e300;
        int unmoved = 0;
        for (const KEntityHandle &e : now) {
            if (plates.contains(e))
                ++unmoved;
            else
                leftmost = std::min(leftmost, e->minX);
        }
        QCOMPARE(unmoved, plates.size() / 2);
        QVERIFY2(leftmost > 10 * 42.0 + 50, qPrintable(QString::number(leftmost)));
        KActionDispatch::instance()->undo();
        QCOMPARE(doc->entities().size(), plates.size());
        for (const KEntityHandle &e : doc->entities())
            QVERIFY(plates.contains(e));
    }
}

QTEST_MAIN(TestCanvasDrag)
#include "test_canvasdrag.moc"
