// Multi-file processing on the simulated machine: an input set at the
// simulated card goes high, the input watcher sees the edge, and the row
// bound to that input opens its job as the main drawing, selects its
// coordinate system, switches the "drawing loaded" output on and, when the
// operator enabled it, starts the cut (the cut is on the card's trace). A
// file that is missing, a table that is switched off and a low edge are
// refused with their message, and the output stays off.

#include "action/kactiondispatch.h"
#include "app/kiowiring.h"
#include "cutting/cutjobfixture.h"
#include "cutting/kcutterdispatch.h"
#include "device/kwarningmanager.h"
#include "device/kwarningmonitor.h"
#include "plc/kmutifileconfig.h"
#include "settings/kmessageservice.h"

#include <QMutex>
#include <QTemporaryDir>
#include <QTest>

using namespace cutjob;

namespace {

const int kIn = 4;
const int kDoneOut = 9;

KUserSetting *settings() { return KUserSetting::instance(); }
KMutiFileConfig *table() { return KMutiFileConfig::instance(); }
bool outputOn(int n) { return KMotionManager::instance()->getOutputState() & (1u << n); }

// The info lines of the log, seen from any thread, passed on to the test's
// own handler.
QMutex g_linesMutex;
QStringList g_lines;
QtMessageHandler g_previous = nullptr;
void recordLine(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtInfoMsg) {
        QMutexLocker lock(&g_linesMutex);
        g_lines << text;
    }
    g_previous(type, context, text);
}
int linesSaying(const QString &text)
{
    QMutexLocker lock(&g_linesMutex);
    return g_lines.count(text);
}

} // namespace

class TestMutiFileInput : public QObject
{
    Q_OBJECT

    MccSimClient m_sim;
    QTemporaryDir m_dir;
    QString m_job;

    void setInput(bool high)
    {
        m_sim.setInput("GPRIN1", high ? (1 << kIn) : 0);
        QVERIFY(waitFor(
            [&] {
                const QString t = KMotionManager::instance()->inputAllState();
                return kIn < t.size() && t.at(kIn) == QLatin1Char(high ? '1' : '0');
            },
            5000));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString()));
        QVERIFY(m_dir.isValid());
        g_previous = qInstallMessageHandler(recordLine);
        QVERIFY(startMachine(m_sim, 1));
        setLineSpeed(40);
        KMessageService::setScripted({});
        wireMachineIO();
        KWarningManager::instance()->init();
        KWarningManager::instance()->setStartupfilterHandleWarning(false);
        KCutterDispatch::instance()->init();
        KWarningMonitor::instance()->attach();
        table()->setFileName(m_dir.filePath(QStringLiteral("mutiFileCfg.vxmfc")));
        settings()->setIoMutiFileComplete(kDoneOut);
        settings()->setIsEnableInputActions(true);
        // Workpiece coordinate system 3 has its origin at (200, 150).
        QList<double> xs, ys;
        for (int i = 0; i < 20; ++i) {
            xs << 10.0 * i;
            ys << 5.0 * i;
        }
        xs[3] = 200;
        ys[3] = 150;
        settings()->setRelativeZerosX(xs);
        settings()->setRelativeZerosY(ys);

        // The job: one 10 mm square, saved as a job file.
        placeJob({square(0, 0, 10)});
        m_job = m_dir.filePath(QStringLiteral("sheet.vxc"));
        QVERIFY(KActionDispatch::instance()->saveFile(m_job));
        QVERIFY(QFileInfo(m_job).isFile());
    }
    void cleanupTestCase()
    {
        table()->clear();
        qInstallMessageHandler(g_previous);
        KMessageService::stopScripted();
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }
    void cleanup()
    {
        setInput(false);
        table()->clear();
    }

    void edgeOpensTheBoundJob_data()
    {
        QTest::addColumn<int>("coordType");
        QTest::addColumn<bool>("toCut");
        QTest::newRow("workpiece system 3, cut after loading") << 3 << true;
        QTest::newRow("floating system, no cut") << 0 << false;
    }
    void edgeOpensTheBoundJob()
    {
        QFETCH(int, coordType);
        QFETCH(bool, toCut);
        settings()->setIsAbsolutePos(false);
        settings()->setIsUseMutiFile(true);
        settings()->setIoMutiFileCompleteToCut(toCut);
        settings()->setCsType(coordType == 0 ? 5 : 0);
        clearDocument();
        KMotionManager::instance()->setOutputPinState(kDoneOut, false);
        // Another row on another input, and the row of the input under test.
        table()->add();
        table()->setInputPins(0, kIn + 1);
        table()->setPath(0, m_dir.filePath(QStringLiteral("other.vxc")));
        table()->add();
        table()->setInputPins(1, kIn);
        table()->setPath(1, m_job);
        table()->setCoordType(1, coordType);
        m_sim.clearTraces();
        QSignalSpy ended(KCutter::instance(), &KCutter::jobEnded);

        setInput(true);
        QVERIFY(waitFor([&] { return outputOn(kDoneOut); }, 10000));
        QCOMPARE(document()->entities().size(), 1);
        QCOMPARE(KActionDispatch::instance()->currentfileName(), m_job);
        QCOMPARE(settings()->csType(), coordType);
        const QPointF zero = settings()->currentRelativeZero();
        if (coordType == 3) {
            QCOMPARE(zero, QPointF(200, 150));
        } else {
            KMotionManager *mm = KMotionManager::instance();
            QVERIFY(std::abs(zero.x() - mm->currentX()) < 0.01);
            QVERIFY(std::abs(zero.y() - mm->currentY()) < 0.01);
        }
        if (toCut) {
            QVERIFY(waitFor([&] { return ended.count() == 1; }, 120000));
            const std::vector<mccsim::Path> cuts = m_sim.laserTrace(1, 1);
            QCOMPARE(int(cuts.size()), 1);
            QVERIFY(std::abs(pathLength(cuts.front()) - 40.0) < 1.0);
            // The square is cut where the coordinate system put it: docked
            // with one corner at the system's origin.
            double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
            for (const auto &pt : cuts.front()) {
                x0 = std::min(x0, pt.x);
                x1 = std::max(x1, pt.x);
                y0 = std::min(y0, pt.y);
                y1 = std::max(y1, pt.y);
            }
            const QString box = QStringLiteral("%1..%2, %3..%4").arg(x0).arg(x1).arg(y0).arg(y1);
            QVERIFY2(std::abs(x1 - x0 - 10) < 0.1 && std::abs(y1 - y0 - 10) < 0.1, qPrintable(box));
            QVERIFY2(std::min(std::abs(x0 - 200), std::abs(x1 - 200)) < 0.1, qPrintable(box));
            QVERIFY2(std::min(std::abs(y0 - 150), std::abs(y1 - 150)) < 0.1, qPrintable(box));
        } else {
            QTest::qWait(300);
            QCOMPARE(ended.count(), 0);
            QVERIFY(m_sim.laserTrace(1, 1).empty());
        }
        QVERIFY(waitFor([&] { return !KCutter::instance()->isRunning(); }, 30000));
        checkSafeEnd(m_sim);
        settings()->setIsAbsolutePos(true);
    }

    void refusedEdge_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing file") << true << "gone.vxc" << "多文件失败：文件不存在";
        QTest::newRow("no file chosen") << true << "" << "多文件失败：文件路径未空";
        QTest::newRow("not a job or DXF file") << true << "notes.txt" << "多文件失败：文件不是作业文件或DXF文件";
        QTest::newRow("multi-file off") << false << "sheet.vxc" << "未启用多文件，io无效";
    }
    void refusedEdge()
    {
        QFETCH(bool, enabled);
        QFETCH(QString, path);
        QFETCH(QString, message);
        settings()->setIsUseMutiFile(enabled);
        settings()->setIoMutiFileCompleteToCut(true);
        if (path == QLatin1String("notes.txt")) {
            QFile f(m_dir.filePath(path));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a drawing");
        }
        placeJob({square(50, 50, 5)});
        KMotionManager::instance()->setOutputPinState(kDoneOut, !enabled);
        table()->add();
        table()->setInputPins(0, kIn);
        table()->setPath(0, path.isEmpty() ? QString() : m_dir.filePath(path));
        m_sim.clearTraces();
        QSignalSpy ended(KCutter::instance(), &KCutter::jobEnded);

        const int before = linesSaying(message);
        setInput(true);
        QVERIFY(waitFor([&] { return linesSaying(message) == before + 1; }, 10000));
        // Refused: the drawing stays, nothing is cut, and the output is off
        // (switched off when the table is on, untouched when it is off).
        QCOMPARE(document()->entities().size(), 1);
        QCOMPARE(outputOn(kDoneOut), !enabled);
        QCOMPARE(ended.count(), 0);
        QVERIFY(m_sim.laserTrace(1, 1).empty());
        QVERIFY(!KCutter::instance()->isRunning());
        // The low edge does nothing (with the table off: only its message).
        KMotionManager::instance()->setOutputPinState(kDoneOut, true);
        setInput(false);
        if (!enabled)
            QVERIFY(waitFor([&] { return linesSaying(message) == before + 2; }, 10000));
        else
            QTest::qWait(300); // nothing to wait for: the edge must change nothing
        QVERIFY(outputOn(kDoneOut));
        QCOMPARE(document()->entities().size(), 1);
        QCOMPARE(linesSaying(message), before + (enabled ? 1 : 2));
    }
};

QTEST_MAIN(TestMutiFileInput)
#include "test_mutifileinput.moc"
