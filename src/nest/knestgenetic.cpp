/*
 * Breeds part orders and rotation angles for the genetic nesting strategy. The first generation is
 * the given order with all genes zero plus mutated copies of it; evaluate then runs one strategy
 * copy per individual on a thread pool. Results are ranked by fitness, lower being better. The
 * best individual passes on unchanged, and the others come from crossing two rank-weighted parents
 * and mutating the child. Random numbers are drawn only on the calling thread, outside the
 * evaluations, so thread timing cannot alter their sequence.
 */
#include "knestgenetic.h"

#include <QRunnable>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

using namespace DeepNest;

KNestGeneticSettings KNestGeneticDriver::sanitized(const KNestGeneticSettings& s)
{
    KNestGeneticSettings o = s;
    o.populationCount = std::clamp(s.populationCount, 1, 1000);
    o.threadCount = std::clamp(s.threadCount, 1, 64);
    o.generations = std::clamp(s.generations, 1, 10000);
    o.rotateCount = std::clamp(s.rotateCount, 0, 360);
    // std::clamp would let NaN through, as every comparison with it is false, so the finite test
    // comes first. Infinity takes the default too, not a bound.
    o.mutationRate = std::isfinite(s.mutationRate) ? std::clamp(s.mutationRate, 0.0, 1.0) : KNestGeneticSettings().mutationRate;
    return o;
}

KNestGeneticDriver::KNestGeneticDriver(const KNestStrategy_DeepNest& base, const KNestGeneticSettings& settings)
    : m_base(base), m_settings(sanitized(settings)), m_state(quint64(settings.seed) * 0x9E3779B97F4A7C15ULL + 1)
{
}

// A small generator of our own (SplitMix64), so the sequence is the same
// with every standard library.
quint32 KNestGeneticDriver::nextRandom()
{
    quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return quint32((z ^ (z >> 31)) >> 32);
}

double KNestGeneticDriver::uniform()
{
    // Dividing by 2^32 keeps the result below 1, so uniform() < rate never holds at rate 0 and
    // always holds at rate 1.
    return double(nextRandom()) / 4294967296.0;
}

double KNestGeneticDriver::randomGene()
{
    if (m_settings.rotateCount <= 0)
        return 0.0;
    // Whole degrees: a rotateCount of 4 gives step 90 and genes 0, 90, 180 or 270; 7 gives step 51
    // and at most 306.
    const int step = 360 / m_settings.rotateCount;
    return double(step * int(nextRandom() % quint32(m_settings.rotateCount)));
}

KNestStrategy_DeepNest KNestGeneticDriver::candidate(const Individual& ind) const
{
    KNestStrategy_DeepNest s = m_base;
    s.parts.clear();
    for (int i = 0; i < ind.order.size(); ++i) {
        // genes[i] is the angle of the part order[i], so both lists must always be reordered
        // together.
        KNestComponment c = m_base.parts[ind.order[i]];
        c.rotationGene = ind.genes[i];
        s.parts.append(c);
    }
    return s;
}

KNestGeneticDriver::Individual KNestGeneticDriver::mutated(const Individual& ind)
{
    Individual m = ind;
    const double rate = m_settings.mutationRate;
    for (int i = 0; i < m.order.size(); ++i) {
        // A swapped part can be carried further by the next swap: at rate 1 the order 0, 1, 2
        // becomes 1, 0, 2 and then 1, 2, 0.
        if (i + 1 < m.order.size() && uniform() < rate) {
            std::swap(m.order[i], m.order[i + 1]);
            std::swap(m.genes[i], m.genes[i + 1]);
        }
        if (uniform() < rate)
            m.genes[i] = randomGene();
    }
    return m;
}

KNestGeneticDriver::Individual KNestGeneticDriver::crossover(const Individual& a, const Individual& b)
{
    // The head of a, then the rest in b's order.
    const int n = a.order.size();
    // With 5 parts the cut is 1 to 4, so both parents contribute. Orders 0 1 2 3 and 3 1 0 2 with
    // cut 2 give 0 1 3 2; taken keeps each part in the child exactly once.
    const int cut = n > 1 ? 1 + int(nextRandom() % quint32(n - 1)) : n;
    Individual c;
    QVector<bool> taken(n, false);
    for (int i = 0; i < cut; ++i) {
        c.order.append(a.order[i]);
        c.genes.append(a.genes[i]);
        taken[a.order[i]] = true;
    }
    for (int i = 0; i < n; ++i)
        if (!taken[b.order[i]]) {
            c.order.append(b.order[i]);
            c.genes.append(b.genes[i]);
        }
    return c;
}

int KNestGeneticDriver::pickParent(int count)
{
    // Rank weighted: the better half is chosen more often.
    const double r = uniform();
    // Squaring pulls the index towards the best: with count 10, r = 0.5 gives index 2.
    return std::min(count - 1, int(std::floor(r * r * count)));
}

QList<KNestStrategy_DeepNest> KNestGeneticDriver::evaluate(const QList<Individual>& inds, const bool* stop, bool* stopped)
{
    QList<KNestStrategy_DeepNest> out;
    for (const Individual& ind : inds)
        out.append(candidate(ind));
    QVector<int> failed(out.size(), 0);
    QThreadPool pool;
    pool.setMaxThreadCount(m_settings.threadCount);
    for (int i = 0; i < out.size(); ++i) {
        // The tasks keep pointers into out and failed, so neither may grow before waitForDone
        // returns. Each task writes only its own slots and needs no lock.
        KNestStrategy_DeepNest* s = &out[i];
        int* f = &failed[i];
        pool.start(QRunnable::create([s, f, stop]() {
            DeepNestRunContext ctx;
            ctx.stop = stop;
            try {
                s->run(ctx);
            } catch (const QString& text) {
                *f = text == QStringLiteral("排样：计算时停止") ? 2 : 1;
            } catch (...) {
                *f = 1;
            }
        }));
    }
    pool.waitForDone();
    for (int i = 0; i < out.size(); ++i) {
        if (failed[i] == 2)
            *stopped = true;
        // A failed candidate stays in the list, so results still match the individuals by index,
        // but it ranks last.
        if (failed[i] == 1)
            out[i].fitness = std::numeric_limits<double>::max();
    }
    return out;
}

QList<KNestStrategy_DeepNest> KNestGeneticDriver::run(
    const bool* stop, const std::function<void(int, const QList<KNestStrategy_DeepNest>&)>& onGeneration)
{
    const int n = m_base.parts.size();
    QList<Individual> current;
    Individual first;
    for (int i = 0; i < n; ++i) {
        first.order.append(i);
        first.genes.append(0.0);
    }
    current.append(first);
    while (current.size() < m_settings.populationCount)
        current.append(mutated(first));

    for (int g = 0; g < m_settings.generations; ++g) {
        if (stop && *stop)
            throw QStringLiteral("排样：计算时停止");
        bool stopped = false;
        QList<KNestStrategy_DeepNest> results = evaluate(current, stop, &stopped);
        if (stopped)
            throw QStringLiteral("排样：计算时停止");
        // Gather the polygons of this generation for the next one.
        for (const KNestStrategy_DeepNest& r : results) {
            // Results come in the order of the individuals, not of completion, so which polygon is
            // kept for a key does not depend on timing.
            for (auto it = r.nfpCache->inner.cbegin(); it != r.nfpCache->inner.cend(); ++it)
                if (!m_base.nfpCache->inner.contains(it.key()))
                    m_base.nfpCache->inner.insert(it.key(), it.value());
            for (auto it = r.nfpCache->outer.cbegin(); it != r.nfpCache->outer.cend(); ++it)
                if (!m_base.nfpCache->outer.contains(it.key()))
                    m_base.nfpCache->outer.insert(it.key(), it.value());
        }
        QVector<int> rank(results.size());
        std::iota(rank.begin(), rank.end(), 0);
        // Indexes are sorted instead of results so that results and individuals can be reordered
        // alike; equal fitness keeps the earlier one first.
        std::stable_sort(rank.begin(), rank.end(),
                         [&](int a, int b) { return results[a].fitness < results[b].fitness; });
        m_ranked.clear();
        m_rankedIndividuals.clear();
        for (int i : rank) {
            m_ranked.append(results[i]);
            m_rankedIndividuals.append(current[i]);
        }
        if (onGeneration)
            onGeneration(g, m_ranked);
        if (g + 1 == m_settings.generations)
            break;
        QList<Individual> next;
        next.append(m_rankedIndividuals.first());
        while (next.size() < m_settings.populationCount) {
            const Individual& a = m_rankedIndividuals[pickParent(m_rankedIndividuals.size())];
            // Both picks may be the same individual; the crossover then returns it as it was and
            // only mutation changes it.
            const Individual& b = m_rankedIndividuals[pickParent(m_rankedIndividuals.size())];
            next.append(mutated(crossover(a, b)));
        }
        current = next;
    }
    return m_ranked;
}
