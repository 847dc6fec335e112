#ifndef KNESTGENETIC_H
#define KNESTGENETIC_H

// Our own genetic driver around the genetic strategy: a population of
// candidates (part orders with rotation genes) is run, ranked by fitness and
// bred generation after generation. Candidates run in parallel, each on its
// own copy of the strategy; the no-fit polygons they compute are gathered
// after every generation so later candidates start with them. With the same
// input and seed the result does not depend on the number of threads.

#include "knestdeepnest.h"

#include <QList>
#include <QVector>

#include <functional>

struct KNestGeneticSettings
{
    int populationCount = 10; // 1 to 1000
    double mutationRate = 0.5; // chance per gene, 0 to 1
    int threadCount = 5;       // 1 to 64
    int rotateCount = 4;       // rotation genes are multiples of 360 / rotateCount
    int generations = 10;      // 1 to 10000
    quint32 seed = 1;
};

class KNestGeneticDriver
{
public:
    // base: the input, parts in their starting order, sheets in order of use.
    KNestGeneticDriver(const KNestStrategy_DeepNest& base, const KNestGeneticSettings& settings);

    // The settings as the driver uses them: out-of-range or non-numeric
    // values replaced by the nearest allowed one (the default for NaN).
    static KNestGeneticSettings sanitized(const KNestGeneticSettings& settings);

    // Runs the generations. After each one the population, best first, goes
    // to onGeneration (on the calling thread). A set stop flag ends the run
    // after the candidates under way: the QString "排样：计算时停止" is
    // thrown, and the population of the last finished generation stays.
    // Returns the final population, best first.
    QList<KNestStrategy_DeepNest> run(const bool* stop,
                                      const std::function<void(int, const QList<KNestStrategy_DeepNest>&)>& onGeneration = {});

    const QList<KNestStrategy_DeepNest>& population() const { return m_ranked; }

private:
    struct Individual
    {
        QVector<int> order;
        QVector<double> genes;
    };
    KNestStrategy_DeepNest candidate(const Individual& ind) const;
    QList<KNestStrategy_DeepNest> evaluate(const QList<Individual>& inds, const bool* stop, bool* stopped);
    Individual mutated(const Individual& ind);
    Individual crossover(const Individual& a, const Individual& b);
    int pickParent(int count);
    double randomGene();

    KNestStrategy_DeepNest m_base;
    KNestGeneticSettings m_settings;
    quint64 m_state;
    QList<KNestStrategy_DeepNest> m_ranked;
    QList<Individual> m_rankedIndividuals;

    quint32 nextRandom();
    double uniform();
};

#endif // KNESTGENETIC_H
