// The automation editor and debug windows opened from the main window: after
// each edit, move, step-menu choice and parameter change the program holds the
// expected steps, and the stored setup gives them back. With VARNEX_SHOT_DIR
// set, pictures of both windows are left there.

#include "app/kcontextobjects.h"
#include "plc/kautoplcmanager.h"
#include "plc/kautoplcprocess.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"

#include "qmlfind.h"

#include <QDir>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

namespace {
void shot(QQuickWindow *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("VARNEX_SHOT_DIR");
    if (dir.isEmpty() || !w)
        return;
    QTest::qWait(200);
    const QImage image = w->grabWindow();
    if (image.isNull() || !image.save(QDir(dir).filePath(name + QStringLiteral(".png"))))
        qWarning() << "no picture of" << name;
}

QStringList shape(KAutoPLCProcess *p)
{
    QStringList out;
    for (const AutoPLCActionPtr &s : p->steps())
        out << s->key + QLatin1Char('@') + QString::number(s->deepth);
    return out;
}

void click(QObject *root, const char *name)
{
    QObject *b = findNamed(root, QString::fromLatin1(name));
    QVERIFY2(b, name);
    QVERIFY(QMetaObject::invokeMethod(b, "clicked"));
}
} // namespace

class TestAutoPlcWindows : public QObject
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
        m_win->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_win, 5000));
    }
    void cleanupTestCase()
    {
        m_root.reset();
        m_engine.reset();
    }

    void editorEdits();
    void debugWindow();

private:
    QQuickWindow *dialog(const QString &name)
    {
        QVariant item;
        QMetaObject::invokeMethod(m_win, "dialog", Q_RETURN_ARG(QVariant, item), Q_ARG(QVariant, name));
        return qobject_cast<QQuickWindow *>(item.value<QObject *>());
    }
    // Chooses a step kind from the step menu after or before the selected step.
    void choose(QQuickWindow *w, const char *button, const QString &key)
    {
        click(w, button);
        QObject *menu = findNamed(w, QStringLiteral("stepMenu"));
        QVERIFY(menu);
        QObject *entry = nullptr;
        const int count = menu->property("count").toInt();
        for (int i = 0; i < count && !entry; ++i) {
            QQuickItem *item = nullptr;
            QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, i));
            if (item && item->property("text").toString() == key)
                entry = item;
        }
        QVERIFY2(entry, qPrintable(key));
        QVERIFY(QMetaObject::invokeMethod(entry, "triggered"));
    }

    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_root;
    QQuickWindow *m_win = nullptr;
};

void TestAutoPlcWindows::editorEdits()
{
    KUserSetting::instance()->setCurrentPLCModel(0);
    KAutoPLCProcess *p = KAutoPLCProcess::instance();
    p->eraseAll();
    QQuickWindow *w = dialog(QStringLiteral("autoModePLC/AutoPLCDialog"));
    QVERIFY(w);
    QCOMPARE(w->width(), 850);
    QCOMPARE(w->height(), 600);
    QCOMPARE(w->title(), QStringLiteral("多Y轴PLC编辑"));
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w, 5000));

    choose(w, "addAfter", QStringLiteral("循环"));
    QCOMPARE(shape(p), QStringList{"循环@0"});
    choose(w, "addAfter", QStringLiteral("切割X1Y1"));
    QCOMPARE(shape(p), QStringList({"循环@0", "切割X1Y1@1"}));
    choose(w, "addBefore", QStringLiteral("延时"));
    QCOMPARE(shape(p), QStringList({"循环@0", "延时@1", "切割X1Y1@1"}));
    p->sync(1, QStringLiteral("{\"timeMs\": \"200\"}"));
    QCOMPARE(p->getEncode(1), AutoPLCSteps::make("延时")->encodeParam().replace("1000", "200"));
    shot(w, QStringLiteral("autoplc-editor"));

    // The stored setup gives the same program back.
    click(w, "save");
    const QStringList before = shape(p);
    p->eraseAll();
    KAutoPLCManager::instance()->manageToCurrentPLC(KAutoPLCManager::instance()->currentUsedIndex());
    QCOMPARE(shape(p), before);
    w->close();
}

void TestAutoPlcWindows::debugWindow()
{
    QQuickWindow *w = dialog(QStringLiteral("autoModePLC/AutoPLCDebugDialog"));
    QVERIFY(w);
    QCOMPARE(w->width(), 600);
    QCOMPARE(w->height(), 400);
    QCOMPARE(w->title(), QStringLiteral("调试界面"));
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w, 5000));
    shot(w, QStringLiteral("autoplc-debug"));
    // A change of the automatic mode's stop flag stops both debug runs.
    KAutoPLCProcess::instance()->setDbgIsStop(false);
    KAutoPLCProcess::slaveInstance()->setDbgIsStop(false);
    KUserSetting *s = KUserSetting::instance();
    s->setAutoModeIsStoped(!s->autoModeIsStoped());
    QVERIFY(KAutoPLCProcess::instance()->dbgIsStop());
    QVERIFY(KAutoPLCProcess::slaveInstance()->dbgIsStop());
    w->close();
}

QTEST_MAIN(TestAutoPlcWindows)
#include "test_autoplcwindows.moc"
