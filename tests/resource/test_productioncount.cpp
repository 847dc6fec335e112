// The production-count page "加工计数管理" opened from the main window: its
// fields write the cutter's plan, count and automatic pause; confirmed with
// "禁止再继续加工" it raises the warning "设定的加工次数已达到" while the count
// has reached the plan and clears it otherwise; with another choice it leaves
// the warning alone. With VARNEX_SHOT_DIR set, a picture of the screen (the
// main window and the page) is left there.

#include "app/kcontextobjects.h"
#include "cutting/kcutter.h"
#include "device/kwarningmanager.h"
#include "settings/kmessageservice.h"

#include "qmlfind.h"
#include "testwait.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {
const QString kReached = QStringLiteral("设定的加工次数已达到");

void click(QObject *root, const char *name)
{
    QObject *b = findNamed(root, QString::fromLatin1(name));
    QVERIFY2(b, name);
    QVERIFY(QMetaObject::invokeMethod(b, "clicked"));
}

void enter(QObject *root, const char *name, const QString &text)
{
    QObject *f = findNamed(root, QString::fromLatin1(name));
    QVERIFY2(f, name);
    f->setProperty("text", text);
    QVERIFY(QMetaObject::invokeMethod(f, "accepted"));
}

void choose(QObject *root, const char *name, int index)
{
    QObject *c = findNamed(root, QString::fromLatin1(name));
    QVERIFY2(c, name);
    c->setProperty("currentIndex", index);
    QVERIFY(QMetaObject::invokeMethod(c, "activated", Q_ARG(int, index)));
}

// The warning forbids the laser (nothing else stands in this test).
bool reached()
{
    return !KWarningManager::instance()->allowAction(KWarningManager::Laser, false);
}
} // namespace

class TestProductionCount : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        KMessageService::setScripted({});
        m_engine = std::make_unique<QQmlEngine>();
        registerQmlTypes();
        publishContextObjects(m_engine->rootContext(), QDir::currentPath());
        QQmlComponent main(m_engine.get(), QUrl(QStringLiteral("qrc:/main.qml")));
        m_root.reset(main.create());
        QVERIFY2(m_root, qPrintable(main.errorString()));
        m_win = qobject_cast<QQuickWindow *>(m_root.get());
        QVERIFY(m_win);
        m_win->resize(1366, 768);
        m_win->setPosition(0, 0);
        m_win->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_win, 5000));
        KWarningManager::instance()->init();
        KWarningManager::instance()->setWarning(kReached, false);
        QVERIFY(!reached());
    }
    void cleanupTestCase()
    {
        m_root.reset();
        m_engine.reset();
    }

    void fieldsWriteTheCutter_data();
    void fieldsWriteTheCutter();
    void confirmChecksThePlan();

private:
    QQuickWindow *page()
    {
        QVariant item;
        QMetaObject::invokeMethod(m_win, "dialog", Q_RETURN_ARG(QVariant, item),
                                  Q_ARG(QVariant, QStringLiteral("doublePlatform/ProductionCountDialog")));
        auto *w = qobject_cast<QQuickWindow *>(item.value<QObject *>());
        if (w) {
            QMetaObject::invokeMethod(w, "openWindow");
            w->show();
        }
        return w;
    }
    void shot(const QString &name)
    {
        const QString dir = qEnvironmentVariable("VARNEX_SHOT_DIR");
        if (dir.isEmpty())
            return;
        QTest::qWait(300);
        const QImage image = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        if (image.isNull() || !image.save(QDir(dir).filePath(name + QStringLiteral(".png"))))
            qWarning() << "no picture of" << name;
    }

    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_root;
    QQuickWindow *m_win = nullptr;
};

// The planned count takes whole numbers of at least 0; anything else leaves
// the stored count and shows it again.
void TestProductionCount::fieldsWriteTheCutter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("stored");
    QTest::newRow("a count") << "12" << 12;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("negative") << "-3" << 5;
    QTest::newRow("fraction") << "2.5" << 5;
    QTest::newRow("not a number") << "abc" << 5;
    QTest::newRow("empty") << "" << 0; // an empty entry reads as 0
    QTest::newRow("huge") << "1e30" << 5;
    QTest::newRow("infinite") << "Infinity" << 5;
}

void TestProductionCount::fieldsWriteTheCutter()
{
    QFETCH(QString, text);
    QFETCH(int, stored);
    KCutter *cutter = KCutter::instance();
    cutter->setPlanCutCount(5);
    QQuickWindow *w = page();
    QVERIFY(w);
    QCOMPARE(w->title(), QStringLiteral("加工计数管理"));
    enter(w, "planCount", text);
    QCOMPARE(cutter->planCutCount(), stored);
    QCOMPARE(findNamed(w, QStringLiteral("planCount"))->property("text").toString(), QString::number(stored));
}

void TestProductionCount::confirmChecksThePlan()
{
    KCutter *cutter = KCutter::instance();
    QQuickWindow *w = page();
    QVERIFY(w);
    enter(w, "planCount", QStringLiteral("3"));
    enter(w, "currentCount", QStringLiteral("3"));
    QCOMPARE(cutter->currentCutCount(), 3);
    choose(w, "planType", 2);
    QCOMPARE(cutter->cutFinashPlanType(), 2);
    choose(w, "pauseType", 3);
    QCOMPARE(cutter->outofCutTimeAutoPauseType(), 3);
    shot(QStringLiteral("production-count"));
    QSignalSpy lines(KWarningManager::instance(), &KWarningManager::warningLine);
    click(w, "okButton");
    QVERIFY(waitFor([] { return reached(); }, 5000));
    // one line in the warning list for the reached plan, not one per check
    QTest::qWait(1000);
    int planLines = 0;
    for (const QList<QVariant> &line : lines)
        planLines += line.value(0).toString() == kReached ? 1 : 0;
    QVERIFY2(planLines == 1, qPrintable(QString::number(planLines)));
    // cleared by the check once the count is below the plan again
    cutter->setCurrentCutCount(0);
    QVERIFY(waitFor([] { return !reached(); }, 5000));
    cutter->setCurrentCutCount(3);
    QVERIFY(waitFor([] { return reached(); }, 5000));
    // "清零" and another choice: the check stops and leaves the warning alone
    w = page();
    click(w, "resetCount");
    QCOMPARE(cutter->currentCutCount(), 0);
    choose(w, "planType", 0);
    KWarningManager::instance()->setWarning(kReached, true);
    click(w, "okButton");
    QTest::qWait(600);
    QVERIFY(reached());
    KWarningManager::instance()->setWarning(kReached, false);
}

QTEST_MAIN(TestProductionCount)
#include "test_productioncount.moc"
