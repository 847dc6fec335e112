// Commands started while a long command lets the event loop run: a save, an
// open, a new drawing or an edit asked for by a timer (or a shortcut, or a
// queued call) in the middle of opening a large job is refused and changes
// nothing; the open completes and afterwards the same commands work.

#include "action/kactiondispatch.h"
#include "document/kdocument.h"
#include "document/kjobfile.h"
#include "entity/kentities.h"
#include "settings/klongcommand.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"
#include "view/kdrawingview.h"
#include "view/kviewdispatch.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using S = KMessageService;

namespace {

// A file that cannot be opened gives an empty array, just as an empty file does, so the caller
// first has to know that the save succeeded.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestLongCommandAction : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Both are borrowed from the dispatcher singleton in initTestCase and are not deleted here;
    // the rows share one document, so each row has to clear it first.
    KActionDispatch *d = nullptr;
    KDocument *doc = nullptr;

    QString writeJob(const QString &name, int lines)
    {
        KDocument scratch;
        for (int i = 0; i < lines; ++i)
            scratch.addEntity(makeEntity<KEntityLine>(0, i * 10, 100, i * 10), false);
        const QString path = m_dir.filePath(name);
        return scratch.writeJobFile(path) ? path : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir::setCurrent(m_dir.path()));
        S::setScripted({});
        KDrawingView *view = KDrawingView::instance();
        view->setWidth(400);
        view->setHeight(400);
        // Offset and factor are fixed so that worldToScreen gives the canvas row the same click
        // positions on each run.
        view->setOffset(QPointF(0, 400));
        view->setFactor(1.0);
        d = KActionDispatch::instance();
        doc = d->document();
        QVERIFY(doc);
        // As the program does: job reading reports through the main view.
        jobProgressReporter() = {[](double total) { emit KDrawingView::instance()->notifyStartProgress(total); },
                                 [](double value) { emit KDrawingView::instance()->notifyUpdateProgress(value); },
                                 [] { emit KDrawingView::instance()->notifyEndProgress(); }};
    }

    void commandsDuringAnOpen_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("save") << "save";
        QTest::newRow("open") << "open";
        QTest::newRow("new") << "new";
        QTest::newRow("edit") << "edit";
        QTest::newRow("undo") << "undo";
        QTest::newRow("drawing on the canvas") << "canvas";
        QTest::newRow("entity from another thread") << "arrives";
    }
    void commandsDuringAnOpen()
    {
        QFETCH(QString, command);
        // The job must be large enough for the timer to fire during the open. 4000 also differs
        // from the 2 lines of the operator's drawing and the 3 of other.vxc, so the entity count
        // tells which drawing is loaded.
        const int big = 4000;
        const QString bigJob = writeJob("big.vxc", big);
        const QString other = writeJob("other.vxc", 3);
        QVERIFY(!bigJob.isEmpty() && !other.isEmpty());

        // The operator's drawing, saved.
        doc->clear(false);
        d->clear();
        doc->addEntity(makeEntity<KEntityLine>(0, 0, 5, 5), false);
        doc->addEntity(makeEntity<KEntityLine>(0, 0, 5, 6), false);
        const QString mine = m_dir.filePath("mine.vxc");
        QVERIFY(d->saveFile(mine));
        const QByteArray saved = fileBytes(mine);
        S::clearAsked();

        QSignalSpy info(KDrawingView::instance(), &KDrawingView::notifyDrawInfo);
        QList<bool> results;
        int tries = 0;
        QTimer poke;
        // With interval 0 the timer fires as soon as an event loop runs, which between start and
        // stop happens inside openFile.
        poke.setInterval(0);
        connect(&poke, &QTimer::timeout, this, [&] {
            // Acts while the progress flag is up and at most three times; later timeouts fall
            // through, so the open is not flooded with commands.
            if (!d->isEnableActionProgress() || tries >= 3)
                return;
            ++tries;
            if (command == "save") {
                results << d->saveFile(mine);
            } else if (command == "open") {
                results << d->openFile(other);
            } else if (command == "new") {
                d->newFile();
            } else if (command == "edit") {
                // An erase that got through would take entities away from the 4000 expected below.
                d->selectAll();
                d->eraseSelected();
            } else if (command == "arrives") {
                // As a worker thread hands it over: a queued call.
                if (tries == 1)
                    QMetaObject::invokeMethod(
                        d, [this] { d->slotAddEntity(new KEntityLine(-5, -5, -1, -1), false); },
                        Qt::QueuedConnection);
            } else if (command == "undo") {
                d->undo();
            } else {
                KViewDispatch *canvas = KViewDispatch::instance();
                canvas->clearCachePoints();
                canvas->setCurrentOperation(QStringLiteral("drawRect"));
                // The two clicks are opposite corners of a rectangle, each sent as move, press,
                // release; a rectangle that got through would raise the entity count.
                for (const QPointF &world : {QPointF(0, 0), QPointF(40, 20)}) {
                    const QPointF at = KDrawingView::instance()->worldToScreen(world);
                    canvas->mouseMove(at, false);
                    canvas->mousePress(at, Qt::LeftButton);
                    canvas->mouseRelease(at);
                }
            }
        });
        poke.start();
        QVERIFY(d->openFile(bigJob));
        poke.stop();
        // The canvas row chose drawRect, and the dispatcher is shared, so the tool is put back
        // before the next row.
        KViewDispatch::instance()->setCurrentOperation(QStringLiteral("select"));

        // Without one try the checks below would hold with nothing attempted. Rows whose command
        // returns no value leave results empty and rely on the file, the count and the message.
        QVERIFY2(tries > 0, "the open did not let the event loop run");
        for (bool r : results)
            QVERIFY(!r);
        QCOMPARE(fileBytes(mine), saved); // nothing written over the operator's file
        QCOMPARE(doc->entityCount(), big);
        QCOMPARE(d->currentfileName(), bigJob);
        if (command == "arrives") {
            // Held while the open ran, added once it had ended.
            QTRY_COMPARE(doc->entityCount(), big + 1);
            // Each comparison adds 0 or 1, so the sum also catches an entity that was added twice.
            int arrived = 0;
            for (const KEntityHandle &e : doc->entities())
                arrived += e->params().mid(0, 4) == QList<double>{-5, -5, -1, -1};
            QCOMPARE(arrived, 1);
            // A held entity is not a refused command, and the drawing now has 4001 entities, so
            // the message and the reload count of 4000 do not apply to this row.
            return;
        }
        bool told = false;
        // The open may send other information too, so one matching message among them is enough.
        for (const QList<QVariant> &signal : info)
            told = told || signal.at(0).toString().contains(QStringLiteral("正在执行其他操作"));
        QVERIFY(told);
        QVERIFY(!KLongCommand::isRunning());

        // Afterwards the same command works: a save writes the whole drawing.
        QVERIFY(d->saveFile(mine));
        // Reading into a second document checks the file and not the memory: 4000 entities instead
        // of the first 2 show that mine.vxc was rewritten.
        KDocument check;
        QVERIFY(check.readJobFile(mine, true, false));
        QCOMPARE(check.entityCount(), big);
    }
};

QTEST_MAIN(TestLongCommandAction)
#include "test_longcommand.moc"
