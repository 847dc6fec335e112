// Curves edited in the curve editor reach the card: a layer's power and
// frequency curves changed through the editing model (moved, added and
// removed points, another interpolation) are the tables a cut job sends to
// the simulated card, and only for the curves the layer has switched on.
#include "cutjobfixture.h"

#include "process/kcursedatamodel.h"
#include "process/kcurseview.h"

#include <QtTest>

using namespace cutjob;

class TestCurveEdit : public QObject
{
    Q_OBJECT
    MccSimClient m_sim;

    // The card's log lines that are curve tables of the layer.
    QStringList sentTables(int layer)
    {
        QStringList out;
        const QString head = QStringLiteral("G20T%1F").arg(layer);
        for (const QString &line : m_sim.commandLog())
            for (const QString &part : line.split(QLatin1Char('|')))
                if (part.contains(head))
                    out << part.mid(part.indexOf(head));
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString()));
        QVERIFY(startMachine(m_sim, 20));
        KCurseManager::instance()->init();
        KCurseDataModel::instance()->init();
        KCurseView::instance()->init();
        setLineSpeed(100, 2);
        setLayerEntry<double>(&KProcessParameterBase::laserFreq, &KProcessParameterBase::setLaserFreq, 2, 4000.0);
        setLayerEntry<double>(&KProcessParameterBase::laserDuty, &KProcessParameterBase::setLaserDuty, 2, 50.0);
    }

    void editedTablesAreSent_data()
    {
        QTest::addColumn<bool>("power");
        QTest::addColumn<bool>("freq");
        QTest::newRow("power curve") << true << false;
        QTest::newRow("both curves") << true << true;
        QTest::newRow("none") << false << false;
    }
    void editedTablesAreSent()
    {
        QFETCH(bool, power);
        QFETCH(bool, freq);
        KCurseManager *m = KCurseManager::instance();
        KCurseDataModel *model = KCurseDataModel::instance();
        m->setLayerIndex(2);
        // The power curve: the first point to the origin, a point added at
        // 0.5 by a double click, linear interpolation.
        m->setFreqOrPower(false);
        model->actClear();
        model->setShowType(1);
        model->upload();
        QVERIFY(model->actSetAt(0, 0.0, 0.1));
        QVERIFY(model->actSetAt(1, 1.0, 0.9));
        model->actTouchAdd(0.5);
        QCOMPARE(model->currentCount(), 3);
        QVERIFY(model->actSetAt(1, 0.5, 0.3));
        // The frequency curve: steps, a point added by the button and removed again.
        m->setFreqOrPower(true);
        model->actClear();
        model->setShowType(0);
        model->upload();
        model->setCurrentIndex(0);
        model->actBtnAdd();
        QCOMPARE(model->currentCount(), 3);
        model->actDelete();
        QCOMPARE(model->currentCount(), 2);
        QVERIFY(model->actSetAt(1, 0.8, 0.6));
        m->setFreqOrPower(false);

        setLayerEntry<bool>(&KProcessParameterBase::isEnablePowerCurse, &KProcessParameterBase::setIsEnablePowerCurse,
                            2, power);
        setLayerEntry<bool>(&KProcessParameterBase::isEnableFreqCurse, &KProcessParameterBase::setIsEnableFreqCurse, 2,
                            freq);
        placeJob({square(10, 10, 20, 2)});
        KCuttingProcess expect;
        expect.setSnapshot(KProcessParameter::instance()->snapshot(), m->snapshot());
        const QStringList powerTable = expect.powerCurseCommands(2);
        const QStringList freqTable = expect.freqCurseCommands(2);
        // the edits are in the tables: 10 % of the duty at speed 0, 30 % at 50 mm/s
        QVERIFY(powerTable.first().contains(QLatin1String("D0V0.00P5.00")));
        QVERIFY(powerTable.join(QString()).contains(QLatin1String("V50.00P15.00")));
        QVERIFY(freqTable.last().contains(QLatin1String("V100.00F2400.00>")));

        m_sim.clearLog();
        QCOMPARE(runCutJob(), QString());
        const QStringList sent = sentTables(2);
        QStringList wanted;
        if (power)
            wanted += powerTable;
        if (power && freq)
            wanted += freqTable;
        if (freq && !power)
            wanted += freqTable;
        for (const QString &t : wanted)
            QVERIFY2(sent.contains(t), qPrintable(t.left(80)));
        if (!power)
            for (const QString &t : powerTable)
                QVERIFY(!sent.contains(t));
        if (!freq)
            for (const QString &t : freqTable)
                QVERIFY(!sent.contains(t));
        QCOMPARE(m_sim.unknownCommands(), QStringList());
        checkSafeEnd(m_sim);
    }
};

QTEST_MAIN(TestCurveEdit)
#include "test_curveedit.moc"
