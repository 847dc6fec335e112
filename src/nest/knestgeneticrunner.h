#pragma once

// Our start of a genetic nesting from the debug window: the part and sheet
// lists become the genetic strategy's input, our genetic driver breeds it on
// the thread pool with the manager's population count, mutation rate, thread
// count and rotation count, and every finished generation becomes the
// manager's population list, shown in the debug window, where a population
// can be applied to the result list or taken as the debug strategy.

#include "knestdeepnest.h"

#include <QObject>
#include <QVariantList>

#include <memory>

class KNestGeneticRunner : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)
    Q_PROPERTY(int iteration READ iteration NOTIFY iterationChanged)
    Q_PROPERTY(QVariantList populationList READ populationList NOTIFY populationListChanged)
public:
    explicit KNestGeneticRunner(QObject *parent = nullptr);
    ~KNestGeneticRunner() override;

    static KNestGeneticRunner *instance();

    // Generations of one run.
    static constexpr int generations = 10;

    bool isRunning() const { return m_running; }
    int iteration() const { return m_iteration; }
    QVariantList populationList() const { return m_list; }

public slots:
    // False when nothing was started (already running, or no parts or sheets).
    bool start();
    void stop();

signals:
    void isRunningChanged();
    void iterationChanged();
    void populationListChanged();
    void finished();

private:
    void publish(int generation, const QList<KNestStrategy_DeepNest> &population);
    void setRunning(bool running);

    bool m_running = false;
    int m_iteration = 0;
    QVariantList m_list;
    std::shared_ptr<bool> m_stop;
};
