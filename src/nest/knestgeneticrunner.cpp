/*
 * Runs the genetic driver in the background and brings its generations back to the manager. start
 * builds the input from the manager's lists and settings and hands a copy of the strategy to a
 * pool task. That task touches neither the runner nor the manager: each generation and the end of
 * the run are queued to the application object's thread, where publish and setRunning do their
 * work. Stopping only sets a flag that the task shares.
 */
#include "knestgeneticrunner.h"

#include "knestgenetic.h"
#include "knestgeometry.h"
#include "knestmanager.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent>

using namespace DeepNest;

KNestGeneticRunner::KNestGeneticRunner(QObject *parent)
    : QObject(parent)
{
}

KNestGeneticRunner::~KNestGeneticRunner()
{
    // The destructor does not wait for the task. The task holds its own share of the flag, so the
    // flag outlives the runner.
    if (m_stop)
        __atomic_store_n(m_stop.get(), true, __ATOMIC_RELAXED);
}

KNestGeneticRunner *KNestGeneticRunner::instance()
{
    static KNestGeneticRunner runner;
    return &runner;
}

void KNestGeneticRunner::setRunning(bool running)
{
    if (m_running == running)
        return;
    m_running = running;
    emit isRunningChanged();
}

bool KNestGeneticRunner::start()
{
    if (m_running)
        return false;
    KNestManager *m = KNestManager::instance();
    // The block is filled before the input is built, because every part and sheet record keeps a
    // pointer to it.
    m->nestParamBlock.partSpacing = m->partSpacing();
    m->nestParamBlock.sheetSpacing = m->sheetSpacing();
    m->nestParamBlock.curveTol = m->curveTol();
    m->nestParamBlock.rotateCount = m->rotateCount();
    m->nestParamBlock.placeSquazeType = m->placeSquazeType();
    m->nestParamBlock.complexPartUseHull = m->complexPartUseHull();
    const auto input = m->buildDeepNestInput(&m->nestParamBlock);
    if (input.first.isEmpty() || input.second.isEmpty()) {
        KNest::logNestInfo(tr("排样：数据为空，无法测试"));
        return false;
    }
    // publish and applyPopulation later lay the populations out on these same sheets.
    m->orgParts = input.first;
    m->orgSheets = input.second;
    KNestStrategy_DeepNest base = m->strategy;
    base.parts = input.first;
    base.sheets = input.second;
    base.positions.clear();
    base.placedParts.clear();
    base.fitness = 0;
    // A new cache, so that no polygon from an earlier input or spacing enters this run.
    base.nfpCache.reset(new DeepNestNfpCache);
    KNestGeneticSettings settings;
    settings.populationCount = m->populationCount();
    settings.mutationRate = m->mutationRate();
    settings.threadCount = m->threadCount();
    settings.rotateCount = m->rotateCount();
    settings.generations = generations;
    m_stop = std::make_shared<bool>(false);
    m_iteration = 0;
    emit iterationChanged();
    setRunning(true);
    const std::shared_ptr<bool> stop = m_stop;
    // Becomes null when the runner is destroyed; the queued calls test it before using the runner.
    QPointer<KNestGeneticRunner> self(this);
    QtConcurrent::run(QThreadPool::globalInstance(), [self, stop, base, settings]() {
        QString outcome;
        try {
            KNestGeneticDriver driver(base, settings);
            driver.run(stop.get(), [self](int g, const QList<KNestStrategy_DeepNest> &pop) {
                QMetaObject::invokeMethod(
                    qApp, [self, g, pop]() {
                        if (self)
                            self->publish(g, pop);
                    },
                    Qt::QueuedConnection);
            });
        } catch (const QString &text) {
            outcome = text;
        }
        // Queued after all generations from the same thread, so finished is emitted once the last
        // one has been published.
        QMetaObject::invokeMethod(
            qApp, [self, outcome]() {
                if (!outcome.isEmpty())
                    KNest::logNestInfo(outcome);
                if (self) {
                    self->setRunning(false);
                    emit self->finished();
                }
            },
            Qt::QueuedConnection);
    });
    return true;
}

void KNestGeneticRunner::stop()
{
    if (m_stop)
        __atomic_store_n(m_stop.get(), true, __ATOMIC_RELAXED);
}

void KNestGeneticRunner::publish(int generation, const QList<KNestStrategy_DeepNest> &population)
{
    KNestManager *m = KNestManager::instance();
    m->populations = population;
    m_list.clear();
    const int total = m->orgParts.size();
    for (int i = 0; i < population.size(); ++i) {
        const KNestStrategy_DeepNest &s = population[i];
        QVariantMap e;
        e.insert(QStringLiteral("number"), i + 1);
        e.insert(QStringLiteral("fitness"), s.fitness);
        e.insert(QStringLiteral("placed"), s.placedParts.size());
        e.insert(QStringLiteral("total"), total);
        // With 8 of 10 parts placed this is 0.8; the test avoids a division by zero.
        e.insert(QStringLiteral("progress"), total > 0 ? double(s.placedParts.size()) / total : 0.0);
        const QList<GeneticResultSheet> sheets = geneticResultSheets(m->orgSheets, s.positions, s.placedParts);
        // Only the first used sheet is shown as the preview.
        e.insert(QStringLiteral("image"), sheets.isEmpty() ? QString() : sheets.first().image);
        m_list.append(e);
    }
    // Generations count from 0 in the driver, so the first one published shows as 1.
    m_iteration = generation + 1;
    emit iterationChanged();
    emit populationListChanged();
}
