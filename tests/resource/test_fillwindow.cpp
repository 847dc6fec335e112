// The fills and the genetic run from the window: the array menu's "布满"
// opens its dialog, whose fields write their settings, and its OK fills the
// rectangle in one undo step; "异形布满" fills a selected contour with the
// part list's parts; the debug window's genetic start lists populations that
// can be applied to the result list. With VARNEX_SHOT_DIR set, pictures of
// the window and the dialogs are left there.

#include "action/kactiondispatch.h"
#include "app/kcontextobjects.h"
#include "document/kdocument.h"
#include "entity/kentities.h"
#include "nest/knestgeneticrunner.h"
#include "nest/knestmanager.h"
#include "nest/knestmodel.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"
#include "view/kdrawingview.h"

#include "qmlfind.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

namespace {

// The first vertex is repeated at the end, so the ring is closed by its own coordinates: rect(300,
// 300, 20, 10) runs through (320, 300), (320, 310) and (300, 310) back to (300, 300).
KEntityHandle rect(double x, double y, double w, double h)
{
    return makeEntity<KEntityPolyline>(QList<KBulgeVertex>{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}});
}

// A picture that cannot be grabbed or written only logs a warning, so pictures do not decide a
// test's result. The short wait lets pending changes reach the window before it is grabbed.
void shot(QQuickWindow *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("VARNEX_SHOT_DIR");
    if (dir.isEmpty() || !w)
        return;
    QTest::qWait(100);
    const QImage image = w->grabWindow();
    if (image.isNull() || !image.save(QDir(dir).filePath(name + QStringLiteral(".png"))))
        qWarning() << "no picture of" << name;
}

void setField(QObject *dialog, const char *edit, const QString &text)
{
    QObject *e = findNamed(dialog, QString::fromLatin1(edit));
    QVERIFY2(e, edit);
    e->setProperty("text", text);
}

// Emits the signal directly instead of pressing the mouse, so this does not show that the button
// is enabled, visible or within reach.
void click(QObject *root, const char *name)
{
    QObject *b = findNamed(root, QString::fromLatin1(name));
    QVERIFY2(b, name);
    QVERIFY(QMetaObject::invokeMethod(b, "clicked"));
}

} // namespace

class TestFillWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        KMessageService::setScripted({});
        m_engine = std::make_unique<QQmlEngine>();
        registerQmlTypes();
        // The types and context objects have to be in place before main.qml is created, because
        // its bindings look them up by name while it loads.
        publishContextObjects(m_engine->rootContext(), QDir::currentPath());
        QQmlComponent main(m_engine.get(), QUrl(QStringLiteral("qrc:/main.qml")));
        m_root.reset(main.create());
        QVERIFY2(m_root, qPrintable(main.errorString()));
        m_win = qobject_cast<QQuickWindow *>(m_root.get());
        QVERIFY(m_win);
        m_win->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_win, 5000));
    }
    void cleanupTestCase()
    {
        // The window tree goes before the engine that created it. m_win points into that tree and
        // is not valid after this line.
        m_root.reset();
        m_engine.reset();
    }
    void init()
    {
        // The document, the undo stack and the nest models are singletons that outlive a test.
        // Emptying them here is what lets the tests compare absolute counts, such as one undo step
        // or twelve parts.
        KDocument::currentDocument()->clear(false);
        KActionDispatch::instance()->clear();
        for (int k : {0, 1, 2})
            KNestModel::instance(k)->removeAll();
    }

    void fillFromTheArrayMenu();
    void customFillFromTheArrayMenu();
    void geneticRunFromTheDebugWindow();

private:
    QQuickWindow *dialog(const QString &name)
    {
        QVariant item;
        // Asks the main window's own QML function for the dialog. The result is null when the name
        // yields nothing or something that is not a window, so callers check it first.
        QMetaObject::invokeMethod(m_win, "dialog", Q_RETURN_ARG(QVariant, item), Q_ARG(QVariant, name));
        return qobject_cast<QQuickWindow *>(item.value<QObject *>());
    }
    void select(const KEntityHandle &e, int layer = 1)
    {
        // The entity goes straight into the document, not through an action, so the single undo
        // step counted later belongs to the fill. The view's selected count is then set by hand
        // from the document.
        e->setLayer(layer, true);
        e->setState(KEntity::SelectedState, true);
        KDocument::currentDocument()->addEntity(e, false);
        KDrawingView::instance()->setSelectedCount(KDocument::currentDocument()->selectedEntities().size());
    }
    // Opens the menu of a top-area button (created on its first opening),
    // then triggers one of its entries.
    void trigger(const char *button, const char *item)
    {
        QObject *b = findNamed(m_win, QString::fromLatin1(button));
        QVERIFY2(b, button);
        QVERIFY(QMetaObject::invokeMethod(b, "clicked"));
        QObject *i = findNamed(m_win, QString::fromLatin1(item));
        QVERIFY2(i, item);
        // Invoking "triggered" would work on a disabled entry too, so this check is what shows
        // that the menu offers the command for the current selection.
        QVERIFY(i->property("enabled").toBool());
        QVERIFY(QMetaObject::invokeMethod(i, "triggered"));
    }

    // Declared before m_root so that the engine is destroyed after it, even when cleanupTestCase()
    // has not reset them.
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_root;
    QQuickWindow *m_win = nullptr;
};

void TestFillWindow::fillFromTheArrayMenu()
{
    select(rect(300, 300, 20, 10));
    trigger("arrayButton", "menuFullOfPlace");
    QQuickWindow *d = dialog(QStringLiteral("EditFullOfPlaceDialog"));
    QVERIFY(d);
    QTRY_VERIFY(d->isVisible());
    setField(d, "widthEdit", QStringLiteral("300"));
    setField(d, "heightEdit", QStringLiteral("150"));
    setField(d, "borderEdit", QStringLiteral("5"));
    setField(d, "spacingEdit", QStringLiteral("2"));
    setField(d, "widthEdit", QStringLiteral("abc")); // no number: the setting stays
    QCOMPARE(KUserSetting::instance()->fullOfPlaceWidth(), 300.0);
    // Puts a valid width back into the field, so the OK below works with 300 and not with the
    // refused text.
    setField(d, "widthEdit", QStringLiteral("300"));
    QVERIFY(!findNamed(d, QStringLiteral("rotateBox"))->property("checked").toBool());
    shot(d, QStringLiteral("fill_dialog"));
    click(d, "okButton");
    QTRY_VERIFY(!d->isVisible());
    QCOMPARE(KActionDispatch::instance()->count(), 1);
    // A full grid would be 13 x 11 = 143 copies, from (290 + 2) / 22 and (140 + 2) / 12 rounded
    // down. The check asks only for 100, which leaves the fill some freedom in its layout.
    int copies = 0;
    for (const KEntityHandle &e : KDocument::currentDocument()->entities())
        if (e->layer() == 1)
            ++copies;
    // 300 x 150 less 5 at every edge, 22 x 12 per copy: 13 columns, 11 rows.
    QVERIFY2(copies >= 100, qPrintable(QString::number(copies)));
    KActionDispatch::instance()->selectAll();
    shot(m_win, QStringLiteral("fill_window"));
    // One undo has to take away all the copies together and leave only the source rectangle.
    KActionDispatch::instance()->undo();
    QCOMPARE(KDocument::currentDocument()->entities().size(), 1);
}

void TestFillWindow::customFillFromTheArrayMenu()
{
    // The row asks for 12 pieces, and the test expects exactly that many entities on layer 2. The
    // contour is selected on layer 1, so it cannot be mistaken for a part.
    NestEelement row = KNestModel::makeNestElementFromEntities(
        {makeEntity<KEntityCircle>(0.0, 0.0, 6.0, 0.0, false)}, QStringLiteral("c"), 12, true);
    QVERIFY(row.isValid);
    KNestModel::instance(KNestModel::Componment)->addElement(row);
    // An L shape with arms 40 wide: 120 x 40 plus 40 x 60 gives an area of 7200. A fill that used
    // the bounding box would not respect the missing corner.
    const KEntityHandle contour = makeEntity<KEntityPolyline>(
        QList<KBulgeVertex>{{0, 0}, {120, 0}, {120, 40}, {40, 40}, {40, 100}, {0, 100}, {0, 0}});
    select(contour);
    trigger("arrayButton", "menuCustomFullOfPlace");
    QQuickWindow *d = dialog(QStringLiteral("SpecialShapedFullOfPlaceDialog"));
    QVERIFY(d);
    QTRY_VERIFY(d->isVisible());
    setField(d, "borderEdit", QStringLiteral("2"));
    setField(d, "spacingEdit", QStringLiteral("2"));
    shot(d, QStringLiteral("customfill_dialog"));
    click(d, "okButton");
    // The fill may go on after OK returns, so its undo step serves as the sign that it has ended.
    QTRY_VERIFY_WITH_TIMEOUT(KActionDispatch::instance()->count() == 1, 60000);
    int parts = 0;
    for (const KEntityHandle &e : KDocument::currentDocument()->entities())
        if (e->layer() == 2)
            ++parts;
    QCOMPARE(parts, 12);
    QVERIFY(!KDocument::currentDocument()->entities().contains(contour));
    KActionDispatch::instance()->selectAll();
    shot(m_win, QStringLiteral("customfill_window"));
}

void TestFillWindow::geneticRunFromTheDebugWindow()
{
    // Parts 30, 40 and 50 wide and 15 high, four of each, cover 4 x 15 x 120 = 7200 of the 200 x
    // 100 sheet's 20000. One sheet is therefore enough, as the single result at the end expects.
    for (int i = 0; i < 3; ++i) {
        NestEelement row = KNestModel::makeNestElementFromEntities({rect(0, 0, 30 + 10 * i, 15)}, QStringLiteral("p"),
                                                                   4, true);
        KNestModel::instance(KNestModel::Componment)->addElement(row);
    }
    KNestModel::instance(KNestModel::Board)
        ->addElement(KNestModel::makeNestElementFromEntities({rect(0, 0, 200, 100)}, QStringLiteral("s"), 1, false));
    KNestManager::instance()->setPopulationCount(4);
    QQuickWindow *d = dialog(QStringLiteral("nest/NestDebugDialog"));
    QVERIFY(d);
    QMetaObject::invokeMethod(d, "openWindow");
    QTRY_VERIFY(d->isVisible());
    QObject *box = findNamed(d, QStringLiteral("debugGenetic"));
    QVERIFY(box);
    // Setting the property from code is followed by the signal by hand, so that the dialog's
    // handler runs. The debug type checked next shows that the choice reached the manager.
    box->setProperty("checked", true);
    QMetaObject::invokeMethod(box, "toggled");
    QCOMPARE(KNestManager::instance()->debugType(), 1);
    // The spy has to exist before the start button is clicked, or an early finish would go
    // unrecorded.
    QSignalSpy done(KNestGeneticRunner::instance(), &KNestGeneticRunner::finished);
    click(d, "geneticStart");
    QVERIFY(done.wait(120000));
    QCOMPARE(KNestGeneticRunner::instance()->populationList().size(), 4);
    QTRY_COMPARE(findNamed(d, QStringLiteral("populationList"))->property("count").toInt(), 4);
    shot(d, QStringLiteral("genetic_debug"));
    KNestManager::instance()->applyPopulation(0);
    QCOMPARE(KNestModel::instance(KNestModel::Result)->elements().size(), 1);
    // The manager is a singleton, so the debug type is put back for whatever runs after this test.
    KNestManager::instance()->setDebugType(0);
    d->close();
}

QTEST_MAIN(TestFillWindow)
#include "test_fillwindow.moc"
