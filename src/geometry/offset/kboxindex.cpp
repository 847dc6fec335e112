#include "kboxindex.h"

#include "kbulgegeometry.h"

#include <cmath>
#include <stdexcept>
#include <utility>

KBoxIndex::KBoxIndex(std::uint64_t count) : itemCount(count)
{
    // No items: an empty index whose queries find nothing (the level loop
    // below would never reach a single root). More items than the arrays can
    // address is refused as a too-long vector is.
    if (count == 0) {
        levelCount = 0;
        return;
    }
    if (count > MaxItems)
        throw std::length_error("KBoxIndex: too many items");
    std::uint64_t n = count;
    levelCount = 0;
    levelBounds[levelCount++] = 4 * n;
    nodeCount = n;
    do {
        // Single precision, as the node counts of every index are computed.
        n = static_cast<std::uint64_t>(std::ceil(static_cast<float>(n) * 0.0625f));
        nodeCount += n;
        levelBounds[levelCount++] = 4 * nodeCount;
    } while (n != 1);
    boxes.reset(new double[4 * nodeCount]);
    indices.reset(new std::uint64_t[nodeCount]);
}

namespace {

// The cell of a centre along one axis: floor((centre - origin) * 65535 /
// extent), clamped to [0, 65535]. The scaled value's floor exceeds 0 exactly
// when the value reaches 1, and below 65535 truncation is the floor of a
// positive value; a value that is not a number falls to 0.
inline std::uint32_t gridCell(double scaled)
{
    if (!(scaled >= 1.0))
        return 0;
    if (scaled >= 65535.0)
        return 65535;
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(scaled));
}

#ifdef __SSE2__
// hilbertIndex of four cells at once, the same steps on four 32-bit lanes.
void hilbertIndex4(const std::uint32_t *xs, const std::uint32_t *ys, std::uint32_t *out)
{
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(xs));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i *>(ys));
    const __m128i ffff = _mm_set1_epi32(0xFFFF);
#define XOR _mm_xor_si128
#define AND _mm_and_si128
#define OR _mm_or_si128
#define SR(v, n) _mm_srli_epi32(v, n)
#define SL(v, n) _mm_slli_epi32(v, n)
    __m128i a = XOR(x, y);
    __m128i b = XOR(ffff, a);
    __m128i c = XOR(ffff, OR(x, y));
    __m128i d = AND(x, XOR(y, ffff));
    __m128i A = OR(a, SR(b, 1));
    __m128i B = XOR(SR(a, 1), a);
    __m128i C = XOR(XOR(SR(c, 1), AND(b, SR(d, 1))), c);
    __m128i D = XOR(XOR(AND(a, SR(c, 1)), SR(d, 1)), d);
    a = A; b = B; c = C; d = D;
    A = XOR(AND(a, SR(a, 2)), AND(b, SR(b, 2)));
    B = XOR(AND(a, SR(b, 2)), AND(b, SR(XOR(a, b), 2)));
    C = XOR(C, XOR(AND(a, SR(c, 2)), AND(b, SR(d, 2))));
    D = XOR(D, XOR(AND(b, SR(c, 2)), AND(XOR(a, b), SR(d, 2))));
    a = A; b = B; c = C; d = D;
    A = XOR(AND(a, SR(a, 4)), AND(b, SR(b, 4)));
    B = XOR(AND(a, SR(b, 4)), AND(b, SR(XOR(a, b), 4)));
    C = XOR(C, XOR(AND(a, SR(c, 4)), AND(b, SR(d, 4))));
    D = XOR(D, XOR(AND(b, SR(c, 4)), AND(XOR(a, b), SR(d, 4))));
    a = A; b = B; c = C; d = D;
    C = XOR(C, XOR(AND(a, SR(c, 8)), AND(b, SR(d, 8))));
    D = XOR(D, XOR(AND(b, SR(c, 8)), AND(XOR(a, b), SR(d, 8))));
    a = XOR(C, SR(C, 1));
    b = XOR(D, SR(D, 1));
    __m128i i0 = XOR(x, y);
    __m128i i1 = OR(b, XOR(ffff, OR(i0, a)));
    auto interleave = [](__m128i v) {
        v = AND(OR(v, SL(v, 8)), _mm_set1_epi32(0x00FF00FF));
        v = AND(OR(v, SL(v, 4)), _mm_set1_epi32(0x0F0F0F0F));
        v = AND(OR(v, SL(v, 2)), _mm_set1_epi32(0x33333333));
        v = AND(OR(v, SL(v, 1)), _mm_set1_epi32(0x55555555));
        return v;
    };
    i0 = interleave(i0);
    i1 = interleave(i1);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), OR(SL(i1, 1), i0));
}
#undef XOR
#undef AND
#undef OR
#undef SR
#undef SL
#endif

// Sorts the keys by their upper 32 bits (the Hilbert value), stably: LSD radix
// with byte digits, skipping digits that all keys share. The counts of all
// four digits are taken in one pass over the keys.
void radixSortHighWords(std::uint64_t *&keys, std::uint64_t *&spare, std::size_t n)
{
    std::size_t counts[4][256] = {};
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t k = keys[i];
        ++counts[0][(k >> 32) & 0xFFu];
        ++counts[1][(k >> 40) & 0xFFu];
        ++counts[2][(k >> 48) & 0xFFu];
        ++counts[3][k >> 56];
    }
    for (int digit = 0; digit < 4; ++digit) {
        const int shift = 32 + 8 * digit;
        std::size_t *c = counts[digit];
        if (c[(keys[0] >> shift) & 0xFFu] == n)
            continue;
        std::size_t sum = 0;
        for (int d = 0; d < 256; ++d) {
            const std::size_t here = c[d];
            c[d] = sum;
            sum += here;
        }
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint64_t k = keys[i];
            spare[c[(k >> shift) & 0xFFu]++] = k;
        }
        std::swap(keys, spare);
    }
}

// Up to this many items the keys are put in order by insertion, which costs
// less than clearing and summing the radix sort's tables.
constexpr std::uint64_t kFewKeys = 64;

// Up to this many items the scratch lists of finish stay with the thread.
constexpr std::uint64_t kKeptItems = 65536;

// Up to this many items finish gathers the boxes in place from a copy.
constexpr std::uint64_t kCopiedItems = 256;

} // namespace

void KBoxIndex::finish()
{
    if (itemCount == 0 || position != 4 * itemCount)
        return; // empty, or not filled: stays without a tree, queries find nothing
    double *b = boxes.get();
    if (itemCount <= NodeSize) {
        indices[position / 4] = 0;
        b[position] = minX;
        b[position + 1] = minY;
        b[position + 2] = maxX;
        b[position + 3] = maxY;
        position += 4;
        return;
    }

    // One scale for both axes: the grid cells stay square, so that runs of 16
    // items along the curve stay compact in the plane also for long, thin
    // extents (a strip of 50 x 5000 mm scaled per axis would pack items far
    // apart along the strip into one node).
    const double extent = std::max(maxX - minX, maxY - minY);
    // Items in Hilbert order. The order sortItems gives (buckets of 16 in
    // order, each bucket as it falls) is reached here by a full radix sort of
    // (value, item) keys, which costs a fraction of the quicksort that moves
    // the boxes along; the boxes are then gathered once into a new array.
    // The keys, and below the leaf boxes as they were added, in lists kept
    // per thread (every offset builds indices); a large index's room is not
    // kept.
    thread_local std::vector<std::uint64_t> keyStore;
    thread_local std::vector<double> added;
    struct Scratch
    {
        ~Scratch()
        {
            if (keyStore.capacity() > 2 * kKeptItems) {
                std::vector<std::uint64_t>().swap(keyStore);
                std::vector<double>().swap(added);
            }
        }
    } scratch;
    // The counts in locals: the stores below go through pointers the
    // compiler cannot tell from this index's own fields.
    const std::uint64_t count = itemCount;
    const double originX = minX, originY = minY;
    keyStore.resize(2 * count);
    std::uint64_t *keys = keyStore.data();
    std::uint64_t *spare = keys + count;
    if (extent > 0.0) {
        const double scale = 65535.0 / extent;
        auto cellX = [&](std::uint64_t i) { return gridCell(((b[4 * i] + b[4 * i + 2]) / 2.0 - originX) * scale); };
        auto cellY = [&](std::uint64_t i) { return gridCell(((b[4 * i + 1] + b[4 * i + 3]) / 2.0 - originY) * scale); };
        std::uint64_t i = 0;
#ifdef __SSE2__
        for (; i + 4 <= count; i += 4) {
            std::uint32_t xs[4], ys[4], values[4];
            for (int k = 0; k < 4; ++k) {
                xs[k] = cellX(i + std::uint64_t(k));
                ys[k] = cellY(i + std::uint64_t(k));
            }
            hilbertIndex4(xs, ys, values);
            for (int k = 0; k < 4; ++k)
                keys[i + std::uint64_t(k)] = (std::uint64_t(values[k]) << 32) | (i + std::uint64_t(k));
        }
#endif
        for (; i < count; ++i)
            keys[i] = (std::uint64_t(hilbertIndex(cellX(i), cellY(i))) << 32) | i;
    } else {
        // All centres in one cell (or an extent that is not a number).
        const std::uint64_t value = hilbertIndex(0, 0);
        for (std::uint64_t i = 0; i < count; ++i)
            keys[i] = (value << 32) | i;
    }
    if (count <= kFewKeys) {
        // A few keys: sorting them whole (value, then item) is the stable
        // order by value, without the radix sort's count tables.
        for (std::uint64_t i = 1; i < count; ++i) {
            const std::uint64_t k = keys[i];
            std::uint64_t j = i;
            for (; j > 0 && keys[j - 1] > k; --j)
                keys[j] = keys[j - 1];
            keys[j] = k;
        }
    } else {
        radixSortHighWords(keys, spare, count);
    }
    // The boxes in that order: a small index gathers them in place from a
    // copy kept per thread, a larger one into a new array.
    std::unique_ptr<double[]> sorted;
    const double *given = b;
    if (count <= kCopiedItems) {
        added.assign(b, b + 4 * count);
        given = added.data();
    } else {
        sorted.reset(new double[4 * nodeCount]);
    }
    double *to = sorted ? sorted.get() : b;
    std::uint64_t *order = indices.get();
    for (std::uint64_t k = 0; k < count; ++k) {
        const std::uint64_t from = keys[k] & 0xFFFFFFFFu;
        order[k] = from;
        const double *src = given + 4 * from;
        to[4 * k] = src[0];
        to[4 * k + 1] = src[1];
        to[4 * k + 2] = src[2];
        to[4 * k + 3] = src[3];
    }
    if (sorted) {
        boxes = std::move(sorted);
        b = boxes.get();
    }

    buildLevels();
}

void KBoxIndex::finishInInsertionOrder()
{
    if (itemCount == 0 || position != 4 * itemCount)
        return; // empty, or not filled: stays without a tree, queries find nothing
    if (itemCount <= NodeSize) {
        double *b = boxes.get();
        indices[position / 4] = 0;
        b[position] = minX;
        b[position + 1] = minY;
        b[position + 2] = maxX;
        b[position + 3] = maxY;
        position += 4;
        return;
    }
    buildLevels();
}

void KBoxIndex::buildLevels()
{
    double *b = boxes.get();
    std::uint64_t read = 0;
    for (std::uint64_t level = 0; level + 1 < levelCount; ++level) {
        const std::uint64_t end = levelBounds[level];
        while (read < end) {
            const std::uint64_t first = read;
            double x0 = b[read], y0 = b[read + 1], x1 = b[read + 2], y1 = b[read + 3];
            read += 4;
            for (std::uint64_t k = 1; k < NodeSize && read < end; ++k, read += 4) {
                x0 = std::min(x0, b[read]);
                y0 = std::min(y0, b[read + 1]);
                x1 = std::max(x1, b[read + 2]);
                y1 = std::max(y1, b[read + 3]);
            }
            indices[position / 4] = first;
            b[position] = x0;
            b[position + 1] = y0;
            b[position + 2] = x1;
            b[position + 3] = y1;
            position += 4;
        }
    }
}

void KBoxIndex::sortItems(std::uint32_t *values, double *boxes, std::uint64_t *indices, std::uint64_t left,
                          std::uint64_t right)
{
    while (left / NodeSize < right / NodeSize) {
        const std::uint32_t pivot = values[(left + right) / 2];
        std::int64_t i = static_cast<std::int64_t>(left) - 1;
        std::int64_t j = static_cast<std::int64_t>(right) + 1;
        for (;;) {
            do {
                ++i;
            } while (values[i] < pivot);
            do {
                --j;
            } while (values[j] > pivot);
            if (i >= j)
                break;
            std::swap(values[i], values[j]);
            std::swap(indices[i], indices[j]);
            double *bi = boxes + 4 * i;
            double *bj = boxes + 4 * j;
            std::swap(bi[0], bj[0]);
            std::swap(bi[1], bj[1]);
            std::swap(bi[2], bj[2]);
            std::swap(bi[3], bj[3]);
        }
        sortItems(values, boxes, indices, left, static_cast<std::uint64_t>(j));
        left = static_cast<std::uint64_t>(j) + 1;
    }
}

void hilbertBucketSort(std::uint32_t *values, double *boxes, std::uint64_t *indices, std::uint64_t left,
                       std::uint64_t right)
{
    KBoxIndex::sortItems(values, boxes, indices, left, right);
}

std::uint32_t hilbertIndex(std::uint32_t x, std::uint32_t y)
{
    // Branch-free Hilbert index: the curve's state per bit level is carried in
    // four masks (a, b, c, d) that are combined in doubling steps, then the
    // transformed x and y bits are interleaved.
    std::uint32_t a = x ^ y;
    std::uint32_t b = 0xFFFFu ^ a;
    std::uint32_t c = 0xFFFFu ^ (x | y);
    std::uint32_t d = x & (y ^ 0xFFFFu);

    std::uint32_t A = a | (b >> 1);
    std::uint32_t B = (a >> 1) ^ a;
    std::uint32_t C = ((c >> 1) ^ (b & (d >> 1))) ^ c;
    std::uint32_t D = ((a & (c >> 1)) ^ (d >> 1)) ^ d;

    a = A;
    b = B;
    c = C;
    d = D;
    A = (a & (a >> 2)) ^ (b & (b >> 2));
    B = (a & (b >> 2)) ^ (b & ((a ^ b) >> 2));
    C ^= (a & (c >> 2)) ^ (b & (d >> 2));
    D ^= (b & (c >> 2)) ^ ((a ^ b) & (d >> 2));

    a = A;
    b = B;
    c = C;
    d = D;
    A = (a & (a >> 4)) ^ (b & (b >> 4));
    B = (a & (b >> 4)) ^ (b & ((a ^ b) >> 4));
    C ^= (a & (c >> 4)) ^ (b & (d >> 4));
    D ^= (b & (c >> 4)) ^ ((a ^ b) & (d >> 4));

    a = A;
    b = B;
    c = C;
    d = D;
    C ^= (a & (c >> 8)) ^ (b & (d >> 8));
    D ^= (b & (c >> 8)) ^ ((a ^ b) & (d >> 8));

    a = C ^ (C >> 1);
    b = D ^ (D >> 1);

    std::uint32_t i0 = x ^ y;
    std::uint32_t i1 = b | (0xFFFFu ^ (i0 | a));

    auto interleave = [](std::uint32_t v) {
        v = (v | (v << 8)) & 0x00FF00FFu;
        v = (v | (v << 4)) & 0x0F0F0F0Fu;
        v = (v | (v << 2)) & 0x33333333u;
        v = (v | (v << 1)) & 0x55555555u;
        return v;
    };
    i0 = interleave(i0);
    i1 = interleave(i1);
    return (i1 << 1) | i0;
}

KBoxIndex buildSegmentBoxIndex(const KBulgePolyline &polyline)
{
    const std::size_t n = polyline.size();
    const std::size_t count = polyline.segmentCount();
    if (count == 0)
        return KBoxIndex(0);
    KBoxIndex index(count);
    const KBulgeVertex *v = polyline.vertices.data();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const KSegmentBounds bb = bulgeSegmentBounds(v[i], v[i + 1]);
        index.add(bb.minX, bb.minY, bb.maxX, bb.maxY);
    }
    if (polyline.closed) {
        const KSegmentBounds bb = bulgeSegmentBounds(v[n - 1], v[0]);
        index.add(bb.minX, bb.minY, bb.maxX, bb.maxY);
    }
    index.finish();
    return index;
}

KBoxIndex buildSegmentBoxIndexForNearQueries(const KBulgePolyline &polyline)
{
    const std::size_t n = polyline.size();
    const std::size_t count = polyline.segmentCount();
    if (count == 0)
        return KBoxIndex(0);
    KBoxIndex index(count);
    const KBulgeVertex *v = polyline.vertices.data();
    double sides = 0.0;
    auto add = [&](const KBulgeVertex &a, const KBulgeVertex &b) {
        const KSegmentBounds bb = bulgeSegmentBounds(a, b);
        index.add(bb.minX, bb.minY, bb.maxX, bb.maxY);
        sides += (bb.maxX - bb.minX) + (bb.maxY - bb.minY);
    };
    for (std::size_t i = 0; i + 1 < n; ++i)
        add(v[i], v[i + 1]);
    if (polyline.closed)
        add(v[n - 1], v[0]);
    // Sixteen segments in a row (a leaf group) that span a small part of
    // the whole keep together as they stand; segments that jump across it
    // are ordered along the Hilbert curve (a box that is not a number too).
    const double extent = std::max(index.maxX - index.minX, index.maxY - index.minY);
    const double meanSide = sides / double(2 * count);
    if (16.0 * meanSide <= extent)
        index.finishInInsertionOrder();
    else
        index.finish();
    return index;
}
