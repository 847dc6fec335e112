/*
 * Stores a chain's edges in one heap block that takes either of two forms: a plain array of KEdge,
 * or a compact run of shared points plus the list of moves applied to them. m_capacity tells the
 * forms apart, holding RunTag for a run. assignChords creates runs and translated extends them,
 * while readers rebuild each edge on demand through runEdge. Calls that need room for single edges
 * go through grow, which turns a run into an array for good.
 */
#include "kchainedges.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <type_traits>

// Blocks are filled with memcpy and freed without running destructors, which is valid only for
// trivially copyable types.
static_assert(std::is_trivially_copyable<KEdge>::value, "edges are copied as bytes");
static_assert(std::is_trivially_copyable<QPointF>::value, "points are copied as bytes");

namespace {

// Largest edge count a chain holds (its count is 32 bits, one value marks a run).
constexpr std::size_t kMaxEdges = 0xFFFFFFF0u;

} // namespace

// The assignment releases the old block first, so the members must already hold the empty state
// here.
KChainEdges::KChainEdges(const KChainEdges &o)
{
    *this = o;
}

KChainEdges::KChainEdges(KChainEdges &&o) noexcept : m_block(o.m_block), m_size(o.m_size), m_capacity(o.m_capacity)
{
    o.m_block = nullptr;
    o.m_size = 0;
    o.m_capacity = 0;
}

KChainEdges &KChainEdges::operator=(const KChainEdges &o)
{
    // Without this check release() would free the very block about to be copied.
    if (this == &o)
        return *this;
    release();
    if (o.m_size == 0)
        return *this;
    if (o.isRun()) {
        const Run *from = o.run();
        Run *to = allocateRun(from->pointCount, from->shiftCount);
        to->flags = from->flags;
        // The points follow directly after the shifts, so one copy takes both.
        std::memcpy(static_cast<void *>(to->shifts()), from->shifts(),
                    sizeof(QPointF) * (std::size_t(from->shiftCount) + from->pointCount));
        m_block = to;
        m_size = o.m_size;
        m_capacity = RunTag;
    } else {
        grow(o.m_size);
        std::memcpy(m_block, o.m_block, sizeof(KEdge) * o.m_size);
        m_size = o.m_size;
    }
    return *this;
}

KChainEdges &KChainEdges::operator=(KChainEdges &&o) noexcept
{
    if (this != &o) {
        release();
        m_block = o.m_block;
        m_size = o.m_size;
        m_capacity = o.m_capacity;
        o.m_block = nullptr;
        o.m_size = 0;
        o.m_capacity = 0;
    }
    return *this;
}

KChainEdges &KChainEdges::operator=(const std::vector<KEdge> &edges)
{
    assign(edges.begin(), edges.end());
    return *this;
}

void KChainEdges::release()
{
    ::operator delete(m_block);
    m_block = nullptr;
    m_size = 0;
    m_capacity = 0;
}

// Returns a block the caller owns, with its shifts and points still unset; the caller must fill
// them and set m_size and m_capacity itself.
KChainEdges::Run *KChainEdges::allocateRun(quint32 pointCount, quint16 shiftCount)
{
    void *block = ::operator new(sizeof(Run) + sizeof(QPointF) * (std::size_t(shiftCount) + pointCount));
    Run *r = static_cast<Run *>(block);
    r->pointCount = pointCount;
    r->flags = 0;
    r->shiftCount = shiftCount;
    return r;
}


// Needs i < m_size; points[i + 1] then exists, because a run holds one point more than it has
// edges.
const KEdge KChainEdges::runEdge(std::size_t i) const
{
    const Run *r = run();
    const QPointF *points = r->points();
    // The chord as it was built, then moved the way each move moved it.
    KEdge e = KEdge::makeLine(points[i], points[i + 1]);
    e.setFlags(r->flags);
    const QPointF *s = r->shifts();
    // The moves are replayed one by one, not summed, because rounding depends on the order: 0.1
    // moved by 0.2 and then 0.3 gives 0.6000000000000001, but moved by 0.5 it gives 0.6. A run
    // thus yields the same values as edges moved each time.
    for (int k = 0; k < r->shiftCount; ++k)
        e = e.translated(s[k].x(), s[k].y());
    return e;
}

// Returns a value, not a reference, since a run has no stored KEdge to refer to.
const KEdge KChainEdges::at(std::size_t i) const
{
    if (i >= m_size)
        throw std::out_of_range("KChainEdges::at");
    return (*this)[i];
}

std::vector<KEdge> KChainEdges::toVector() const
{
    if (!isRun()) {
        const KEdge *e = static_cast<const KEdge *>(m_block);
        return std::vector<KEdge>(e, e + m_size);
    }
    std::vector<KEdge> out;
    out.reserve(m_size);
    for (std::size_t i = 0; i < m_size; ++i)
        out.push_back(runEdge(i));
    return out;
}

std::size_t KChainEdges::heapBytes() const
{
    if (!m_block)
        return 0;
    if (isRun())
        return sizeof(Run) + sizeof(QPointF) * (std::size_t(run()->shiftCount) + run()->pointCount);
    return sizeof(KEdge) * m_capacity;
}

// Makes room for exactly n edges and never shrinks; spare room for repeated appends is push_back's
// business. A run is converted even when n is smaller than its edge count.
void KChainEdges::grow(std::size_t n)
{
    if (n > kMaxEdges)
        throw std::length_error("KChainEdges: too many edges");
    if (isRun()) {
        // Held as edges from now on.
        std::vector<KEdge> edges = toVector();
        // Releasing also clears RunTag, so the nested grow takes the plain path; m_size is 0 until
        // the edges are back.
        release();
        grow(std::max(n, edges.size()));
        if (!edges.empty())
            std::memcpy(m_block, edges.data(), sizeof(KEdge) * edges.size());
        m_size = quint32(edges.size());
        return;
    }
    if (n <= m_capacity)
        return;
    void *block = ::operator new(sizeof(KEdge) * n);
    if (m_size)
        std::memcpy(block, m_block, sizeof(KEdge) * m_size);
    ::operator delete(m_block);
    m_block = block;
    m_capacity = quint32(n);
}

void KChainEdges::reserve(std::size_t n)
{
    grow(std::max<std::size_t>(n, m_size));
}

void KChainEdges::push_back(const KEdge &edge)
{
    if (isRun() || m_size == m_capacity) {
        // An array grows 4, 8, 16 and so on. A run of 10 edges first becomes an array of 11 slots,
        // and the next append doubles that to 22.
        const std::size_t next = isRun() ? std::size_t(m_size) + 1 : std::max<std::size_t>(4, 2 * std::size_t(m_capacity));
        grow(std::max<std::size_t>(next, std::size_t(m_size) + 1));
    }
    static_cast<KEdge *>(m_block)[m_size] = edge;
    ++m_size;
}

void KChainEdges::shrink_to_fit()
{
    // A run is allocated to its exact size, so it has nothing to give back.
    if (isRun() || m_size == m_capacity)
        return;
    if (m_size == 0) {
        release();
        return;
    }
    void *block = ::operator new(sizeof(KEdge) * m_size);
    std::memcpy(block, m_block, sizeof(KEdge) * m_size);
    ::operator delete(m_block);
    m_block = block;
    m_capacity = m_size;
}

// Stores the chords between neighbouring points that are at least shortest long, and also returns
// them as plain edges. Fewer than two points leave the chain empty.
std::vector<KEdge> KChainEdges::assignChords(const QVector<QPointF> &points, double shortest)
{
    release();
    std::vector<KEdge> chords;
    if (points.size() < 2)
        return chords;
    chords.reserve(std::size_t(points.size() - 1));
    for (int i = 1; i < points.size(); ++i) {
        const KEdge edge = KEdge::makeLine(points[i - 1], points[i]);
        if (std::abs(edge.length()) >= shortest)
            chords.push_back(edge);
    }
    // A run implies a chord between every two neighbours, so one dropped chord rules it out: 5
    // points with one short chord give 3 chords, and 3 + 1 is not 5. The gap is not bridged.
    if (chords.size() + 1 != std::size_t(points.size()) || chords.size() > kMaxEdges) {
        assign(chords.begin(), chords.end());
        shrink_to_fit();
        return chords;
    }
    Run *r = allocateRun(quint32(points.size()), 0);
    std::memcpy(static_cast<void *>(r->points()), points.constData(), sizeof(QPointF) * std::size_t(points.size()));
    m_block = r;
    m_size = quint32(chords.size());
    m_capacity = RunTag;
    return chords;
}

KChainEdges KChainEdges::translated(double dx, double dy) const
{
    KChainEdges moved;
    if (m_size == 0)
        return moved;
    // The stored points stay as they are and the move is only noted, until MaxShifts moves are
    // held; after that the copy is written out as plain edges.
    if (isRun() && run()->shiftCount < MaxShifts) {
        const Run *from = run();
        Run *to = allocateRun(from->pointCount, quint16(from->shiftCount + 1));
        to->flags = from->flags;
        std::memcpy(static_cast<void *>(to->shifts()), from->shifts(), sizeof(QPointF) * from->shiftCount);
        to->shifts()[from->shiftCount] = QPointF(dx, dy);
        // Copied apart from the shifts, because the added shift moves the points further back in
        // the new block.
        std::memcpy(static_cast<void *>(to->points()), from->points(), sizeof(QPointF) * from->pointCount);
        moved.m_block = to;
        moved.m_size = m_size;
        moved.m_capacity = RunTag;
        return moved;
    }
    moved.grow(m_size);
    KEdge *out = static_cast<KEdge *>(moved.m_block);
    for (std::size_t i = 0; i < m_size; ++i)
        out[i] = (*this)[i].translated(dx, dy);
    moved.m_size = m_size;
    return moved;
}

bool KChainEdges::operator==(const KChainEdges &o) const
{
    if (m_size != o.m_size)
        return false;
    if (!isRun() && !o.isRun())
        return std::equal(static_cast<const KEdge *>(m_block), static_cast<const KEdge *>(m_block) + m_size,
                          static_cast<const KEdge *>(o.m_block));
    // With a run on either side edges are compared by value, so a run equals an array that holds
    // the same edges.
    for (std::size_t i = 0; i < m_size; ++i) {
        if ((*this)[i] != o[i])
            return false;
    }
    return true;
}

bool KChainEdges::equals(const std::vector<KEdge> &o) const
{
    if (o.size() != m_size)
        return false;
    for (std::size_t i = 0; i < m_size; ++i) {
        if ((*this)[i] != o[i])
            return false;
    }
    return true;
}
