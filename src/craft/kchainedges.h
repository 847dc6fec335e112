#ifndef KCHAINEDGES_H
#define KCHAINEDGES_H

// The edges of an entity's edge chain, read like a vector of KEdge.
//
// Most chains are a handful of lines and arcs, held as edges. The chain of a
// sampled curve (spline, ellipse) is a long run of chords, each one a line
// from the point where the last one ended, with the same flags: it is held
// as its points instead (16 bytes a chord instead of a 48-byte edge), and
// every read makes the edge afresh, bit for bit the one the chord run was
// built from. A moved copy of such a run keeps the points it was built from
// with the moves applied in order, so that each edge it gives is exactly the
// moved edge (its end points moved by each shift in turn, its length kept);
// past a few moves the copy is held as edges again.
//
// Reads give edges by value (a const KEdge, so that writing to one is a
// compile error, not a lost change). Where a vector is wanted, the edges
// convert to one (a copy).

#include "geometry/kedge.h"

#include <QPointF>
#include <QVector>
#include <QtGlobal>

#include <cstddef>
#include <iterator>
#include <vector>

class KChainEdges
{
public:
    class const_iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = KEdge;
        using difference_type = std::ptrdiff_t;
        using reference = const KEdge;
        struct pointer
        {
            KEdge edge;
            const KEdge *operator->() const { return &edge; }
        };

        const_iterator() = default;
        const_iterator(const KChainEdges *edges, std::ptrdiff_t index) : m_edges(edges), m_index(index) {}

        reference operator*() const { return (*m_edges)[std::size_t(m_index)]; }
        pointer operator->() const { return pointer{**this}; }
        reference operator[](difference_type n) const { return (*m_edges)[std::size_t(m_index + n)]; }

        const_iterator &operator++() { ++m_index; return *this; }
        const_iterator operator++(int) { const_iterator t = *this; ++m_index; return t; }
        const_iterator &operator--() { --m_index; return *this; }
        const_iterator operator--(int) { const_iterator t = *this; --m_index; return t; }
        const_iterator &operator+=(difference_type n) { m_index += n; return *this; }
        const_iterator &operator-=(difference_type n) { m_index -= n; return *this; }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator &a, const const_iterator &b) { return a.m_index - b.m_index; }
        friend bool operator==(const const_iterator &a, const const_iterator &b) { return a.m_index == b.m_index; }
        friend bool operator!=(const const_iterator &a, const const_iterator &b) { return a.m_index != b.m_index; }
        friend bool operator<(const const_iterator &a, const const_iterator &b) { return a.m_index < b.m_index; }
        friend bool operator>(const const_iterator &a, const const_iterator &b) { return a.m_index > b.m_index; }
        friend bool operator<=(const const_iterator &a, const const_iterator &b) { return a.m_index <= b.m_index; }
        friend bool operator>=(const const_iterator &a, const const_iterator &b) { return a.m_index >= b.m_index; }

    private:
        const KChainEdges *m_edges = nullptr;
        std::ptrdiff_t m_index = 0;
    };
    using iterator = const_iterator;
    using value_type = KEdge;
    using size_type = std::size_t;

    // Moves a chord run keeps as points; the next move holds it as edges.
    static constexpr int MaxShifts = 4;

    KChainEdges() = default;
    KChainEdges(const std::vector<KEdge> &edges) { assign(edges.begin(), edges.end()); }
    KChainEdges(const KChainEdges &o);
    KChainEdges(KChainEdges &&o) noexcept;
    KChainEdges &operator=(const KChainEdges &o);
    KChainEdges &operator=(KChainEdges &&o) noexcept;
    KChainEdges &operator=(const std::vector<KEdge> &edges);
    ~KChainEdges() { release(); }

    // ---- reading -----------------------------------------------------------------
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const KEdge operator[](std::size_t i) const
    {
        return isRun() ? runEdge(i) : static_cast<const KEdge *>(m_block)[i];
    }
    const KEdge at(std::size_t i) const;
    const KEdge front() const { return (*this)[0]; }
    const KEdge back() const { return (*this)[m_size - 1]; }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, std::ptrdiff_t(m_size)); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    // A copy of the edges as a vector.
    std::vector<KEdge> toVector() const;
    operator std::vector<KEdge>() const { return toVector(); }

    // Whether the edges are held as a chord run's points.
    bool isRun() const { return m_capacity == RunTag; }
    // The edges held as edges, size() of them; nullptr for a chord run.
    const KEdge *edgeArray() const { return isRun() ? nullptr : static_cast<const KEdge *>(m_block); }
    // Heap bytes the edges hold (without the allocator's own overhead).
    std::size_t heapBytes() const;

    // ---- writing (held as edges from then on) ------------------------------------------
    void clear() { release(); }
    void reserve(std::size_t n);
    void push_back(const KEdge &edge);
    template <typename It>
    void assign(It first, It last)
    {
        release();
        for (; first != last; ++first)
            push_back(*first);
    }
    void shrink_to_fit();

    // The chords between consecutive points, as KEdge::makeLine makes them,
    // leaving out those shorter than shortest (a chord that is not a number
    // too): held as the points when none is left out, as edges otherwise.
    // Returns the chords as edges too, for the caller to measure them
    // without making them again.
    std::vector<KEdge> assignChords(const QVector<QPointF> &points, double shortest);

    // Every edge moved by (dx, dy) as KEdge::translated moves it.
    KChainEdges translated(double dx, double dy) const;

    bool operator==(const KChainEdges &o) const;
    bool operator!=(const KChainEdges &o) const { return !(*this == o); }
    friend bool operator==(const KChainEdges &a, const std::vector<KEdge> &b) { return a.equals(b); }
    friend bool operator==(const std::vector<KEdge> &a, const KChainEdges &b) { return b.equals(a); }
    friend bool operator!=(const KChainEdges &a, const std::vector<KEdge> &b) { return !a.equals(b); }
    friend bool operator!=(const std::vector<KEdge> &a, const KChainEdges &b) { return !b.equals(a); }

private:
    // The block of a chord run: this header, the shifts in the order they
    // were applied, then the points the run was built from.
    struct Run
    {
        quint32 pointCount;
        quint16 flags;
        quint16 shiftCount;
        const QPointF *shifts() const { return reinterpret_cast<const QPointF *>(this + 1); }
        QPointF *shifts() { return reinterpret_cast<QPointF *>(this + 1); }
        const QPointF *points() const { return shifts() + shiftCount; }
        QPointF *points() { return shifts() + shiftCount; }
    };
    static_assert(sizeof(Run) == 8, "the run's header keeps its points 8-byte aligned");
    static constexpr quint32 RunTag = 0xFFFFFFFFu;

    const Run *run() const { return static_cast<const Run *>(m_block); }
    static Run *allocateRun(quint32 pointCount, quint16 shiftCount);
    const KEdge runEdge(std::size_t i) const;
    void release();
    void grow(std::size_t n);
    bool equals(const std::vector<KEdge> &o) const;

    // Edges: an array of m_capacity edges, m_size in use. A chord run
    // (m_capacity RunTag): a Run block of m_size + 1 points.
    void *m_block = nullptr;
    quint32 m_size = 0;
    quint32 m_capacity = 0;
};

#endif // KCHAINEDGES_H
