#include "analysis/Filter.h"

#include "data/Messfeld.h"
#include "modules/BasisDefs.h"
#include "modules/TextLookup.h"
#include "platform/FiniteStatistics.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <utility>
#include <array>
#include <vector>

namespace {

const char* const kFormulas[] = {
    "M0/Maskenfeldanzahl",
    "M0/Summe Wichtungen",
    "M0/A",
    "sqrt(A*M0\xB2+B*M90\xB2)",
    "Median(M0)/A",
    "P(x,y)-Median(M0)/A",
    "abs(Median(M0)-Mittelwert(M0))",
    "A*|Korr(M0)|+B*|Korr(M90)|",
};
const char* const kRingOption = "gleich Nachbarwert";

// Correlation of a cross sum with its two square sums: 1 when both are 0
// (nothing varies), 0 when only one is.
double Correlation(double cross, double valueSquares, double weightSquares)
{
    if (valueSquares > 0 && weightSquares > 0) {
        // The product of the square sums leaves the reals long before
        // either sum does: their roots apart then.
        const double product = valueSquares * weightSquares;
        if (std::isfinite(product) && product >= DBL_MIN)
            return cross / std::sqrt(product);
        return cross / (std::sqrt(valueSquares) * std::sqrt(weightSquares));
    }
    return valueSquares + weightSquares == 0 ? 1.0 : 0.0;
}

// A product that is exactly what it should be: a normal real, or 0 where
// a factor is 0 (not where it fell below the reals).
bool WholeProduct(double product, double x, double y)
{
    return product == 0 ? x == 0 || y == 0 : std::isfinite(product) && std::fabs(product) >= DBL_MIN;
}

// sqrt(a m0^2 + b m90^2), or 0 where that is not above 0. Each term is
// kept as a mantissa and a power of two, so that no product or square on
// the way leaves the normal reals: a tiny A or B, or sums near either end
// of the range, still give the root of the terms' exact sum within its
// last places.
double GradientRoot(double a, double m0, double b, double m90)
{
    const double plain0 = a * m0;
    const double plain90 = b * m90;
    const double term0 = plain0 * m0;
    const double term90 = plain90 * m90;
    const double radicand = term0 + term90;
    const bool plainHolds = WholeProduct(plain0, a, m0) && WholeProduct(term0, plain0, m0)
                            && WholeProduct(plain90, b, m90) && WholeProduct(term90, plain90, m90)
                            && std::isfinite(radicand);
    if (plainHolds || !std::isfinite(a) || !std::isfinite(b) || !std::isfinite(m0) || !std::isfinite(m90))
        return radicand > 0 ? std::sqrt(radicand) : 0.0;
    struct Term {
        double mantissa = 0;
        int exponent = 0;
    };
    auto split = [](double factor, double sum) {
        int factorExponent = 0, sumExponent = 0;
        const double f = std::frexp(factor, &factorExponent);
        const double s = std::frexp(sum, &sumExponent);
        // |f s s| lies in [1/8, 1): no rounding below the reals.
        return Term{f * s * s, factorExponent + 2 * sumExponent};
    };
    const Term t0 = split(a, m0);
    const Term t90 = split(b, m90);
    if (t0.mantissa == 0 && t90.mantissa == 0)
        return 0.0;
    int top = t0.mantissa == 0 ? t90.exponent : t90.mantissa == 0 ? t0.exponent : std::max(t0.exponent, t90.exponent);
    auto at = [top](const Term& t) { return t.mantissa == 0 ? 0.0 : std::ldexp(t.mantissa, t.exponent - top); };
    double sum = at(t0) + at(t90);
    if (!(sum > 0))
        return 0.0;
    // An even power of two takes its root exactly.
    if (top % 2 != 0) {
        sum *= 2;
        --top;
    }
    return std::ldexp(std::sqrt(sum), top / 2);
}

// Median sets of up to this many values are sorted by a sorting network,
// larger ones by selection.
constexpr int kNetworkMedianLimit = 64;

// The compare-exchange pairs (lower, upper) of Batcher's odd-even merge
// sort of 64 values, keeping for each count n only the pairs inside the
// first n places: with the places beyond n thought to hold +infinity every
// pair that reaches past n leaves both values where they are, so these
// pairs alone sort n values. A network sorts without data-dependent
// branches, far faster than a selection on the small sets of a mask.
const std::vector<std::pair<int, int>>& MedianNetworkPairs(int count)
{
    static const std::vector<std::vector<std::pair<int, int>>> byCount = [] {
        std::vector<std::pair<int, int>> all;
        const int n = kNetworkMedianLimit;
        for (int p = 1; p < n; p += p)
            for (int k = p; k >= 1; k /= 2)
                for (int j = k % p; j <= n - 1 - k; j += 2 * k)
                    for (int i = 0; i <= std::min(k - 1, n - j - k - 1); ++i)
                        if ((i + j) / (p * 2) == (i + j + k) / (p * 2))
                            all.emplace_back(i + j, i + j + k);
        std::vector<std::vector<std::pair<int, int>>> tables(static_cast<size_t>(n) + 1);
        for (int c = 0; c <= n; ++c)
            for (const auto& pair : all)
                if (pair.second < c)
                    tables[static_cast<size_t>(c)].push_back(pair);
        return tables;
    }();
    return byCount[static_cast<size_t>(count)];
}

// The pairs of MedianNetworkPairs(count) that lead to the middle place(s):
// a pair whose places are read by no later pair and are no middle place
// changes nothing that is looked at, so leaving it out keeps the middle
// values exactly.
const std::vector<std::pair<int, int>>& MedianSelectionPairs(int count)
{
    static const std::vector<std::vector<std::pair<int, int>>> byCount = [] {
        std::vector<std::vector<std::pair<int, int>>> tables(static_cast<size_t>(kNetworkMedianLimit) + 1);
        for (int c = 1; c <= kNetworkMedianLimit; ++c) {
            const auto& all = MedianNetworkPairs(c);
            std::vector<bool> read(static_cast<size_t>(c), false);
            read[static_cast<size_t>(c / 2)] = true;
            if (c % 2 == 0)
                read[static_cast<size_t>(c / 2 - 1)] = true;
            auto& kept = tables[static_cast<size_t>(c)];
            for (auto pair = all.rbegin(); pair != all.rend(); ++pair) {
                const auto lower = static_cast<size_t>(pair->first);
                const auto upper = static_cast<size_t>(pair->second);
                if (read[lower] || read[upper]) {
                    read[lower] = true;
                    read[upper] = true;
                    kept.push_back(*pair);
                }
            }
            std::reverse(kept.begin(), kept.end());
        }
        return tables;
    }();
    return byCount[static_cast<size_t>(count)];
}

// Cells of a column sorted together by MedianColumn.
constexpr int kMedianBlock = 64;

// Two doubles side by side, as any x86-64 computes them at once.
using Lanes2 = double __attribute__((vector_size(2 * sizeof(double))));

// out[k] = values[k] / divisor, two cells at a time: the quotients are the
// same as one by one.
// Whether any of values[0 .. n - 1] is infinite or NaN, two at a time where
// any x86-64 can.
bool AnyNotFinite(const double* values, int n)
{
    int k = 0;
    bool found = false;
#if defined(__x86_64__)
    const __m128d largest = _mm_set1_pd(DBL_MAX), sign = _mm_set1_pd(-0.0);
    __m128d beyond = _mm_setzero_pd();
    for (; k + 2 <= n; k += 2)
        // Not at most the largest real: infinite, or NaN (unordered).
        beyond = _mm_or_pd(beyond, _mm_cmpnle_pd(_mm_andnot_pd(sign, _mm_loadu_pd(values + k)), largest));
    found = _mm_movemask_pd(beyond) != 0;
#endif
    for (; k < n; ++k)
        found = found || !std::isfinite(values[k]);
    return found;
}

void DivideCells(const double* values, double divisor, double* out, int n)
{
    int k = 0;
    for (; k + 2 <= n; k += 2) {
        Lanes2 v;
        std::memcpy(&v, values + k, sizeof v);
        v /= divisor;
        std::memcpy(out + k, &v, sizeof v);
    }
    for (; k < n; ++k)
        out[k] = values[k] / divisor;
}

// The network over a block: rows holds the window place by place, each
// place kMedianBlock cells long, so every pair runs over a block of cells
// at once in vector registers. std::min and std::max keep the operand
// order of the one-window sort, so the results are the same bit for bit.
void SortBlock(const std::pair<int, int>* pairs, size_t count, double* rows)
{
    for (size_t q = 0; q < count; ++q) {
        double* __restrict lower = rows + static_cast<ptrdiff_t>(pairs[q].first) * kMedianBlock;
        double* __restrict upper = rows + static_cast<ptrdiff_t>(pairs[q].second) * kMedianBlock;
        for (int k = 0; k < kMedianBlock; ++k) {
            const double a = lower[k];
            const double b = upper[k];
            lower[k] = std::min(a, b);
            upper[k] = std::max(a, b);
        }
    }
}

// The network of MedianSelectionPairs built at compile time for one window
// size, so that a whole window of a few lanes stays in registers and every
// pair is one vector minimum and maximum.
template <int Count>
struct MedianNetwork {
    std::array<std::pair<int, int>, 600> pairs{};
    int size = 0;
    constexpr MedianNetwork()
    {
        std::array<std::pair<int, int>, 600> all{};
        int n = 0;
        const int limit = kNetworkMedianLimit;
        for (int p = 1; p < limit; p += p)
            for (int k = p; k >= 1; k /= 2)
                for (int j = k % p; j <= limit - 1 - k; j += 2 * k)
                    for (int i = 0; i <= std::min(k - 1, limit - j - k - 1); ++i)
                        if ((i + j) / (p * 2) == (i + j + k) / (p * 2) && i + j + k < Count)
                            all[static_cast<size_t>(n++)] = {i + j, i + j + k};
        std::array<bool, kNetworkMedianLimit> read{};
        read[Count / 2] = true;
        if (Count % 2 == 0)
            read[Count / 2 - 1] = true;
        std::array<std::pair<int, int>, 600> kept{};
        for (int q = n - 1; q >= 0; --q) {
            const auto [lower, upper] = all[static_cast<size_t>(q)];
            if (read[static_cast<size_t>(lower)] || read[static_cast<size_t>(upper)]) {
                read[static_cast<size_t>(lower)] = true;
                read[static_cast<size_t>(upper)] = true;
                kept[static_cast<size_t>(size++)] = {lower, upper};
            }
        }
        for (int q = 0; q < size; ++q)
            pairs[static_cast<size_t>(q)] = kept[static_cast<size_t>(size - 1 - q)];
    }
};

template <int Count>
inline constexpr MedianNetwork<Count> kMedianNetwork{};

// Compare-exchange pairs (smaller to the first place, larger to the second).
using PlacePair = std::pair<int, int>;
// Sorts five places.
constexpr PlacePair kSortFive[] = {{0, 1}, {3, 4}, {2, 4}, {2, 3}, {0, 3}, {0, 2}, {1, 4}, {1, 3}, {1, 2}};
// Batcher's odd-even merge of sorted places 0 .. 4 with sorted places 5 .. 9,
// the padding of both to eight left out; place k of the merged order ends at
// kMergedFives[k].
constexpr PlacePair kMergeFives[] = {{0, 5}, {4, 9}, {4, 5}, {2, 7}, {2, 4}, {7, 5}, {1, 6},
                                     {3, 8}, {3, 6}, {1, 2}, {3, 4}, {6, 7}, {8, 5}};
constexpr int kMergedFives[] = {0, 1, 2, 3, 4, 6, 7, 8, 5, 9};
// The same merge of sorted places 0 .. 9 with sorted places 10 .. 19, only
// the pairs that lead to the merged places 7 .. 12, which end at
// kMiddleOfTens[k - 7].
constexpr PlacePair kMergeTens[] = {{0, 10}, {8, 18}, {8, 10}, {4, 14}, {4, 8},  {14, 10}, {2, 12},
                                    {6, 16}, {6, 12}, {6, 8},  {12, 14}, {1, 11}, {9, 19}, {9, 11},
                                    {5, 15}, {5, 9},  {15, 11}, {3, 13}, {7, 17}, {7, 13}, {7, 9},
                                    {13, 15}, {7, 8}, {9, 12}, {13, 14}};
constexpr int kMiddleOfTens[] = {7, 8, 9, 12, 13, 14};

template <typename V, size_t N>
[[gnu::always_inline]] inline void Exchange(V* places, const PlacePair (&pairs)[N])
{
#pragma GCC unroll 64
    for (size_t q = 0; q < N; ++q) {
        const V a = places[pairs[q].first];
        const V b = places[pairs[q].second];
        places[pairs[q].first] = b < a ? b : a;
        places[pairs[q].second] = b > a ? b : a;
    }
}

template <typename V>
constexpr int kLanesOf = static_cast<int>(sizeof(V) / sizeof(double));

// The helpers take and give their vectors by reference: a vector wider
// than the plain x86-64's registers passed by value would change the
// calling convention outside the copy of its width.

// The even and the odd lanes of a followed by those of b.
template <typename V, size_t... I>
[[gnu::always_inline]] inline void SplitLanes(const V& a, const V& b, V& even, V& odd, std::index_sequence<I...>)
{
    even = __builtin_shufflevector(a, b, (2 * I)...);
    odd = __builtin_shufflevector(a, b, (2 * I + 1)...);
}

// The lanes of a and b taken in turn: the first halves into first, the
// second halves into second.
template <typename V, size_t... I>
[[gnu::always_inline]] inline void JoinLanes(const V& a, const V& b, V& first, V& second, std::index_sequence<I...>)
{
    first = __builtin_shufflevector(a, b, ((I % 2 ? kLanesOf<V> : 0) + I / 2)...);
    second = __builtin_shufflevector(a, b, ((I % 2 ? kLanesOf<V> : 0) + kLanesOf<V> / 2 + I / 2)...);
}

template <typename V>
[[gnu::always_inline]] inline void LoadLanes(V& v, const double* from)
{
    std::memcpy(&v, from, sizeof(V));
}

template <typename V>
[[gnu::always_inline]] inline void StoreLanes(double* to, const V& v)
{
    std::memcpy(to, &v, sizeof(V));
}

// The middle of a window from the shared places 7 .. 12 and its own sorted
// fifth row, row[c][m] its c-th smallest.
template <typename V>
[[gnu::always_inline]] inline void WindowMiddle(const V (&shared)[6], const double (&row)[5][kMedianBlock / 2 + 2],
                                                int m, V& middle)
{
    middle = shared[5];
#pragma GCC unroll 16
    for (int k = 0; k < 5; ++k) {
        V b;
        LoadLanes(b, row[4 - k] + m);
        const V larger = b > shared[k] ? b : shared[k];
        middle = larger < middle ? larger : middle;
    }
}

// Two sorted lists of n places each (list[k] + at holds the k-th smallest
// of each lane) merged by the pairs: the first list goes into places
// 0 .. n - 1, the second into n .. 2n - 1.
template <typename V, int TwiceN, typename Lists, size_t P>
[[gnu::always_inline]] inline void MergeLists(V (&places)[TwiceN], const Lists& first, int firstAt, const Lists& second,
                                              int secondAt, const PlacePair (&pairs)[P])
{
    constexpr int n = TwiceN / 2;
#pragma GCC unroll 16
    for (int k = 0; k < n; ++k) {
        LoadLanes(places[k], first[k] + firstAt);
        LoadLanes(places[n + k], second[k] + secondAt);
    }
    Exchange(places, pairs);
}

// The medians of the windows of kLaneCount cells one below the other:
// columns[i] points at the top of the first window in its mask column. The
// cells go side by side, one per lane, as many as a vector V holds, so
// that a window of them stays in registers; every pair of the network is
// one vector minimum and maximum. b < a ? b : a and b > a ? b : a are the
// processor's own minimum and maximum, and std::min(a, b) and
// std::max(a, b) with their operand order, NaNs and signed zeros included,
// so the lanes give the window's own values bit for bit.
constexpr int kLaneCount = 8;
template <typename V, int Width, int Height>
[[gnu::always_inline]] inline void MedianLanes(const double* const* columns, double* medians)
{
    constexpr int count = Width * Height;
    static_assert(count % 2 == 1, "the middle of an odd count is one place");
    constexpr const MedianNetwork<count>& network = kMedianNetwork<count>;
    for (int step = 0; step < kLaneCount; step += kLanesOf<V>) {
        V places[count];
        for (int j = 0; j < Height; ++j)
            for (int i = 0; i < Width; ++i)
                LoadLanes(places[j * Width + i], columns[i] + step + j);
#pragma GCC unroll 1024
        for (int q = 0; q < network.size; ++q) {
            const auto [lower, upper] = network.pairs[static_cast<size_t>(q)];
            const V a = places[lower];
            const V b = places[upper];
            places[lower] = b < a ? b : a;
            places[upper] = b > a ? b : a;
        }
        StoreLanes(medians + step, places[count / 2]);
    }
}

// The 5 x 5 windows a block at a time by sorted rows shared between windows.
// Each row of five cells (one from each mask column) is sorted once; the two
// windows starting at rows 2p and 2p + 1 share rows 2p + 1 .. 2p + 4, which
// are two merged pairs of rows, and every merged pair (rows 2m + 1, 2m + 2)
// serves the windows of two such pairs. Of the twenty shared values only the
// places 7 .. 12 in order can be a window's middle (the fifth row adds five
// values), so only they are selected; the middle of each window then follows
// from its own fifth row B as the smallest of max(S[7], B[4]), max(S[8], B[3]),
// max(S[9], B[2]), max(S[10], B[1]), max(S[11], B[0]) and S[12]. That is
// about a fifth of the minima and maxima of the window's own network, on
// few enough values to stay in the registers of any x86-64.
//
// Every step takes the smaller or the larger of two values, so each window
// gets a value that compares equal to the one its own network gives; values
// that compare equal have the same bits except for 0 and -0, and NaN
// compares with nothing. A block with a NaN (found by its sum, which also
// turns +inf beside -inf into NaN), or with a middle of 0 beside a -0 among
// its values, is left to the window's own network (returns false).
template <typename V>
[[gnu::always_inline]] inline bool MedianBlock5x5(const double* const* columns, double* medians)
{
    constexpr int lanes = kLanesOf<V>;
    constexpr auto half = std::make_index_sequence<static_cast<size_t>(lanes)>();
    constexpr int pairs = kMedianBlock / 2;
    // Rows 2m and 2m + 1 for m up to pairs + 1, each sorted; even[c][m] is
    // the c-th smallest of row 2m.
    constexpr int rowPairs = pairs + 2;
    static_assert(pairs % lanes == 0 && rowPairs >= lanes, "the block's pairs fill whole vectors");
    alignas(64) double even[5][rowPairs], odd[5][rowPairs];
    V sum{};
    // Vectors of lanes over the places; the last one ends at the last
    // place, overlapping the one before where the lanes do not fit.
    for (int first = 0; first < rowPairs; first += lanes) {
        const int m = std::min(first, rowPairs - lanes);
        V e[5], o[5];
#pragma GCC unroll 16
        for (int i = 0; i < 5; ++i) {
            V upper, lower;
            LoadLanes(upper, columns[i] + 2 * m);
            LoadLanes(lower, columns[i] + 2 * m + lanes);
            SplitLanes(upper, lower, e[i], o[i], half);
        }
        sum += ((e[0] + e[1]) + (e[2] + e[3])) + ((e[4] + o[0]) + (o[1] + o[2])) + (o[3] + o[4]);
        Exchange(e, kSortFive);
        Exchange(o, kSortFive);
#pragma GCC unroll 16
        for (int c = 0; c < 5; ++c) {
            StoreLanes(even[c] + m, e[c]);
            StoreLanes(odd[c] + m, o[c]);
        }
    }
#pragma GCC unroll 16
    for (int k = 0; k < lanes; ++k)
        if (std::isnan(sum[k]))
            return false;
    // merged[k][m]: the k-th smallest of rows 2m + 1 and 2m + 2.
    alignas(64) double merged[10][pairs + 1];
    for (int first = 0; first < pairs + 1; first += lanes) {
        const int m = std::min(first, pairs + 1 - lanes);
        V v[10];
        MergeLists(v, odd, m, even, m + 1, kMergeFives);
#pragma GCC unroll 16
        for (int k = 0; k < 10; ++k)
            StoreLanes(merged[k] + m, v[kMergedFives[k]]);
    }
    decltype(V{} == V{}) zeros{};
    for (int p = 0; p < pairs; p += lanes) {
        V v[20];
        MergeLists(v, merged, p, merged, p + 1, kMergeTens);
        V s[6];
#pragma GCC unroll 16
        for (int k = 0; k < 6; ++k)
            s[k] = v[kMiddleOfTens[k]];
        V upper, lower, first, second;
        WindowMiddle(s, even, p, upper);
        WindowMiddle(s, odd, p + 2, lower);
        zeros |= (upper == 0) | (lower == 0);
        JoinLanes(upper, lower, first, second, half);
        StoreLanes(medians + 2 * p, first);
        StoreLanes(medians + 2 * p + lanes, second);
    }
    // A middle of 0 may be -0 in the window's own network.
    bool zero = false;
#pragma GCC unroll 16
    for (int k = 0; k < lanes; ++k)
        zero = zero || zeros[k] != 0;
    if (zero)
        for (int i = 0; i < 5; ++i)
            for (int r = 0; r < kMedianBlock + 4; ++r)
                if (columns[i][r] == 0 && std::signbit(columns[i][r]))
                    return false;
    return true;
}

// Each vector width gets its own copy, chosen once by what the processor
// offers: AVX-512 (8 lanes, 32 registers), AVX2 (4 lanes, 16 registers) and
// any x86-64 (SSE2, 2 lanes); elsewhere one copy of two lanes, as the
// compiler makes them. The copies go through the compiler's own vectors:
// inside a function of their width every minimum and maximum is one
// instruction, and the intrinsics' header of GCC 12 warns of undefined
// registers for AVX-512.
using MedianLanesCall = void (*)(const double* const*, double*);
using MedianBlockCall = bool (*)(const double* const*, double*);
struct MedianCopy {
    const char* name;
    MedianLanesCall lanes3x3;
    MedianBlockCall block5x5;
};

void PlainLanes3x3(const double* const* columns, double* medians)
{
    MedianLanes<Lanes2, 3, 3>(columns, medians);
}
bool PlainBlock5x5(const double* const* columns, double* medians)
{
    return MedianBlock5x5<Lanes2>(columns, medians);
}

#if defined(__x86_64__)
using Lanes4 = double __attribute__((vector_size(4 * sizeof(double))));
[[gnu::target("avx2")]] void Avx2Lanes3x3(const double* const* columns, double* medians)
{
    MedianLanes<Lanes4, 3, 3>(columns, medians);
}
[[gnu::target("avx2")]] bool Avx2Block5x5(const double* const* columns, double* medians)
{
    return MedianBlock5x5<Lanes4>(columns, medians);
}

using Lanes8 = double __attribute__((vector_size(8 * sizeof(double))));
[[gnu::target("avx512f")]] void Avx512Lanes3x3(const double* const* columns, double* medians)
{
    MedianLanes<Lanes8, 3, 3>(columns, medians);
}
[[gnu::target("avx512f")]] bool Avx512Block5x5(const double* const* columns, double* medians)
{
    return MedianBlock5x5<Lanes8>(columns, medians);
}
#endif

// The copies, widest first; the last runs on any processor.
const std::vector<MedianCopy>& AllMedianCopies()
{
    static const std::vector<MedianCopy> copies = [] {
        std::vector<MedianCopy> all;
#if defined(__x86_64__)
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx512f"))
            all.push_back({"avx512f", Avx512Lanes3x3, Avx512Block5x5});
        if (__builtin_cpu_supports("avx2"))
            all.push_back({"avx2", Avx2Lanes3x3, Avx2Block5x5});
        all.push_back({"x86-64", PlainLanes3x3, PlainBlock5x5});
#else
        all.push_back({"plain", PlainLanes3x3, PlainBlock5x5});
#endif
        return all;
    }();
    return copies;
}

std::atomic<const MedianCopy*> gMedianCopy{nullptr};

const MedianCopy& CurrentMedianCopy()
{
    const MedianCopy* copy = gMedianCopy.load(std::memory_order_relaxed);
    return copy ? *copy : AllMedianCopies().front();
}

// The weight of cell (a, b) of a square mask of width cells, the mask
// turned by a quarter.
double TurnedWeight(const double* weights, int width, int a, int b)
{
    return weights[(width - 1 - a) * width + b];
}

} // namespace

std::vector<std::string> MedianCopies()
{
    std::vector<std::string> names;
    for (const MedianCopy& copy : AllMedianCopies())
        names.emplace_back(copy.name);
    return names;
}

std::string MedianCopyName()
{
    return CurrentMedianCopy().name;
}

bool ChooseMedianCopy(const std::string& name)
{
    for (const MedianCopy& copy : AllMedianCopies())
        if (name == copy.name) {
            gMedianCopy.store(&copy, std::memory_order_relaxed);
            return true;
        }
    return false;
}

std::string FilterRealText(double value)
{
    return FormatFloat("0.0E+0000", value);
}

bool ReadFilterReal(const std::string& text, double& value)
{
    return TryStrToFloatAnySep(text, value);
}

CFilter::CFilter()
{
    RingCodes.fill(-1);
    for (const char* formula : kFormulas)
        formulas_.Add(formula);
    ringOptions_.Add(kRingOption);
    Weights.assign(1, 1.0);
}

CFilter::CFilter(int formulaListTextId, int ringOptionListTextId)
{
    RingCodes.fill(-1);
    SplitString(GetText(formulaListTextId), '#', formulas_);
    SplitString(GetText(ringOptionListTextId), '#', ringOptions_);
    Weights.assign(1, 1.0);
}

int CFilter::RingCount() const
{
    return std::max(maskWidth_, maskHeight_) / 2;
}

bool CFilter::FromText(const std::string& text)
{
    TStringList tokens;
    SplitString(text, ' ', tokens);
    if (tokens.Count() < 7)
        return false;

    name_ = tokens[0];
    if (!TryStrToInt(tokens[0], nameTextId_) || nameTextId_ < 0)
        nameTextId_ = -1;
    if (nameTextId_ >= 0)
        name_ = GetText(nameTextId_);

    int width = 0, height = 0, kind = 0, paramCount = 0;
    if (!TryStrToInt(tokens[1], width) || width < 1)
        return false;
    if (!TryStrToInt(tokens[2], height) || height < 1)
        return false;
    if (!TryStrToInt(tokens[3], kind) || kind < 0 || kind > formulas_.Count() - 1)
        return false;
    if (!TryStrToInt(tokens[4], paramCount) || paramCount < 0 || paramCount > MaxParams)
        return false;
    // Ten ring codes are kept: masks above 21 cells in either direction
    // would need more.
    const int rings = std::max(width, height) / 2;
    if (rings > MaxRings)
        return false;
    const int cells = width * height;
    if (tokens.Count() != 5 + paramCount + rings + cells)
        return false;

    int next = 5;
    std::array<double, MaxParams> params = Params;
    for (int i = 0; i < paramCount; ++i)
        if (!ReadFilterReal(tokens[next++], params[static_cast<size_t>(i)]))
            return false;
    std::array<int, MaxRings> codes;
    codes.fill(-1);
    for (int i = 0; i < rings; ++i) {
        int code = 0;
        if (!TryStrToInt(tokens[next++], code) || code == -1 || code > ringOptions_.Count())
            return false;
        codes[static_cast<size_t>(i)] = code;
    }
    std::vector<double> weights(static_cast<size_t>(cells));
    for (double& weight : weights)
        if (!ReadFilterReal(tokens[next++], weight))
            return false;

    maskWidth_ = width;
    halfWidth_ = width / 2;
    maskHeight_ = height;
    halfHeight_ = height / 2;
    kind_ = kind;
    paramCount_ = paramCount;
    Params = params;
    RingCodes = codes;
    Weights = std::move(weights);
    return true;
}

std::string CFilter::ToText() const
{
    std::string text = GetName();
    for (int number : {maskWidth_, maskHeight_, kind_, paramCount_})
        text += " " + IntToStr(number);
    for (int i = 0; i < paramCount_; ++i)
        text += " " + FilterRealText(Params[static_cast<size_t>(i)]);
    for (int i = 0; i < RingCount() && i < MaxRings; ++i)
        text += " " + IntToStr(RingCodes[static_cast<size_t>(i)]);
    for (int i = 0; i < maskWidth_ * maskHeight_; ++i)
        text += " " + FilterRealText(Weight(i));
    return text;
}

std::string CFilter::GetName() const
{
    return nameTextId_ == -1 ? name_ : GetText(nameTextId_);
}

bool CFilter::SetName(const std::string& name)
{
    if (name.empty() || name == name_)
        return false;
    name_ = name;
    nameTextId_ = -1;
    return true;
}

bool CFilter::SetKind(int kind)
{
    if (kind < 0 || kind >= formulas_.Count())
        return false;
    kind_ = kind;
    switch (kind) {
    case 0:
    case 1:
    case 6:
        paramCount_ = 0;
        break;
    case 2:
    case 4:
    case 5:
        paramCount_ = 1;
        Params[0] = 1;
        break;
    case 3:
    case 7:
        paramCount_ = 2;
        Params[0] = 1;
        Params[1] = 1;
        break;
    default:
        break;
    }
    return true;
}

double CFilter::Weight(int index) const
{
    return index >= 0 && index < static_cast<int>(Weights.size()) ? Weights[static_cast<size_t>(index)] : 0.0;
}

bool CFilter::PadBorders(int x0, int y0, int x1, int y1, double** grid)
{
    // A corner takes the mean of its three neighbours toward the data that
    // hold a value; with none it holds no value either. Equal neighbours
    // give their value itself, which their sum over the count need not
    // round back to ((0.1 + 0.1 + 0.1) / 3 is not 0.1): a field of one
    // value stays one value.
    auto corner = [grid](int cx, int cy, int ax, int ay, int bx, int by, int dx, int dy) {
        FiniteSum sum;
        bool equal = true;
        double first = 0;
        for (double v : {grid[ax][ay], grid[bx][by], grid[dx][dy]})
            if (IsDefinedValue(v)) {
                if (sum.Count() == 0)
                    first = v;
                equal = equal && v == first;
                sum.Add(v);
            }
        grid[cx][cy] = sum.Count() == 0 ? MF_NO_VALUE : equal ? first : sum.Mean();
    };
    for (int i = 0; i < MaxRings && RingCodes[static_cast<size_t>(i)] >= 0; ++i) {
        if (RingCodes[static_cast<size_t>(i)] == 0) {
            for (int x = x0 - i; x <= x1 + i; ++x) {
                grid[x][y0 - 1 - i] = grid[x][y0 - i];
                grid[x][y1 + 1 + i] = grid[x][y1 + i];
            }
            for (int y = y0 - i; y <= y1 + i; ++y) {
                grid[x0 - 1 - i][y] = grid[x0 - i][y];
                grid[x1 + 1 + i][y] = grid[x1 + i][y];
            }
        }
        corner(x0 - 1 - i, y0 - 1 - i, x0 - i, y0 - i, x0 - 1 - i, y0 - i, x0 - i, y0 - 1 - i);
        corner(x1 + 1 + i, y0 - 1 - i, x1 + i, y0 - i, x1 + 1 + i, y0 - i, x1 + i, y0 - 1 - i);
        corner(x1 + 1 + i, y1 + 1 + i, x1 + i, y1 + i, x1 + 1 + i, y1 + i, x1 + i, y1 + 1 + i);
        corner(x0 - 1 - i, y1 + 1 + i, x0 - i, y1 + i, x0 - 1 - i, y1 + i, x0 - i, y1 + 1 + i);
    }
    return true;
}

double CFilter::Median()
{
    const size_t n = medianSet_.size();
    if (n <= static_cast<size_t>(kNetworkMedianLimit)) {
        double* set = medianSet_.data();
        for (const auto& [lower, upper] : MedianNetworkPairs(static_cast<int>(n))) {
            const double a = set[lower];
            const double b = set[upper];
            set[lower] = std::min(a, b);
            set[upper] = std::max(a, b);
        }
        return n % 2 ? set[n / 2] : FiniteMidpoint(set[n / 2 - 1], set[n / 2]);
    }
    // Selecting the middle element is enough; the set need not be sorted
    // whole. For an even count the lower middle is the largest of the part
    // before the upper one.
    const auto middle = medianSet_.begin() + static_cast<std::ptrdiff_t>(medianSet_.size() / 2);
    std::nth_element(medianSet_.begin(), middle, medianSet_.end());
    if (medianSet_.size() % 2)
        return *middle;
    return FiniteMidpoint(*std::max_element(medianSet_.begin(), middle), *middle);
}

double CFilter::ApplyAt(int x, int y, double** grid)
{
    const double own = grid[x][y];
    if (!IsDefinedValue(own))
        return own;
    const int cells = maskWidth_ * maskHeight_;
    double* columns[2 * MaxRings + 1];
    for (int i = 0; i < maskWidth_; ++i)
        columns[i] = grid[x - halfWidth_ + i] + (y - halfHeight_);
    // The weights read straight when there is one for every mask cell.
    const double* weights = Weights.data();
    if (static_cast<int>(Weights.size()) < cells) {
        weightScratch_.assign(static_cast<size_t>(cells), 0.0);
        std::copy(Weights.begin(), Weights.end(), weightScratch_.begin());
        weights = weightScratch_.data();
    }
    bool leftRange = false;
    double value = Formula(columns, weights, weights, leftRange);
    if (leftRange || !std::isfinite(value))
        value = Rescaled(columns, weights, value);
    return kind_ == 6 ? std::trunc(std::fabs(value)) : value;
}

double CFilter::Rescaled(double* const* columns, const double* weights, double plain)
{
    const int width = maskWidth_;
    const int height = maskHeight_;
    const int cells = width * height;
    // Only a window of finite values and weights under finite parameters
    // can have a finite answer that the plain sums missed.
    bool finite = std::isfinite(Params[0]) && std::isfinite(Params[1]);
    // The scale comes from the values that count: under a weight of 0 (in
    // both turns of the mask for the gradient) a value adds no term to the
    // sums, so a large one there must not push the small terms below the
    // reals; the correlation reads every value.
    const bool square = width == height;
    auto counts = [&](int i, int j) {
        if (kind_ == 7)
            return true;
        return weights[j * width + i] != 0 || (kind_ == 3 && square && TurnedWeight(weights, width, i, j) != 0);
    };
    // The weights' scale likewise comes from the weights of cells that
    // hold a value: a large weight over a gap must not push the products
    // that make the sums below the reals. Only the sum of all weights
    // (M0 over the sum of weights) reads every weight; it takes a scale of
    // its own.
    double largestValue = 0, largestWeight = 0, largestOfAll = 0;
    for (int i = 0; i < width; ++i)
        for (int j = 0; j < height; ++j)
            if (IsDefinedValue(columns[i][j])) {
                largestWeight = std::max(largestWeight, std::fabs(weights[j * width + i]));
                // The gradient's turned sum weighs values by the turned
                // mask; the correlation's turned weights only enter its
                // cross sum, while its square sum reads the mask as it is.
                if (kind_ == 3 && square)
                    largestWeight = std::max(largestWeight, std::fabs(TurnedWeight(weights, width, i, j)));
                if (counts(i, j)) {
                    finite = finite && std::isfinite(columns[i][j]);
                    largestValue = std::max(largestValue, std::fabs(columns[i][j]));
                }
            }
    bool negativeWeight = false;
    for (int k = 0; k < cells; ++k) {
        finite = finite && std::isfinite(weights[k]);
        largestOfAll = std::max(largestOfAll, std::fabs(weights[k]));
        negativeWeight = negativeWeight || weights[k] < 0;
    }
    if (!finite || largestValue == 0)
        return plain;
    // Answers that are the cell's own value or nothing come out of the plain
    // sums as they are.
    const double a = Params[0];
    const bool quotientOfA = kind_ == 2 || kind_ == 4 || kind_ == 5;
    if (quotientOfA && a == 0)
        return plain;
    // Values below 2^-32 and weights below 1, scaled by powers of two, so
    // that no sum of a mask of up to 21 x 21 cells nor the square sums under
    // the largest A and B leave the range; the scaling is exact apart from
    // values far below the largest, which only matter where the plain sums
    // stay in the range.
    int valueExponent = 0, weightExponent = 0;
    std::frexp(largestValue, &valueExponent);
    std::frexp(largestWeight, &weightExponent);
    const int valueShift = -valueExponent - 32;
    const int weightShift = -weightExponent;
    scaled_.resize(static_cast<size_t>(2 * cells));
    double* scaledColumns[2 * MaxRings + 1];
    for (int i = 0; i < width; ++i) {
        scaledColumns[i] = scaled_.data() + static_cast<ptrdiff_t>(i) * height;
        for (int j = 0; j < height; ++j) {
            const double v = columns[i][j];
            scaledColumns[i][j] = !IsDefinedValue(v) ? v : counts(i, j) ? std::ldexp(v, valueShift) : 0.0;
        }
    }
    double* scaledWeights = scaled_.data() + cells;
    for (int k = 0; k < cells; ++k)
        scaledWeights[k] = std::ldexp(weights[k], weightShift);
    // A divisor A as its mantissa, its exponent set apart, so that neither
    // a huge nor a tiny A takes the quotient out of the normal reals.
    int parameterShift = 0;
    if (quotientOfA)
        Params[0] = std::frexp(a, &parameterShift);
    if (kind_ == 1) {
        // The sum of the valued cells' products over the sum of all
        // weights, each at its own scale. Weights adding up to 0 leave the
        // cell its own value.
        int allExponent = 0;
        std::frexp(largestOfAll, &allExponent);
        double products = 0, weightSum = 0;
        for (int i = 0; i < width; ++i)
            for (int j = 0; j < height; ++j)
                if (IsDefinedValue(scaledColumns[i][j]))
                    products += scaledWeights[j * width + i] * scaledColumns[i][j];
        for (int k = 0; k < cells; ++k)
            weightSum += std::ldexp(weights[k], -allExponent);
        WeightSum = std::ldexp(weightSum, allExponent);
        if (weightSum == 0)
            return columns[halfWidth_][halfHeight_];
        // Under weights of which none is negative the quotient is a mean of
        // the values, which the rounding of the scaled sums must not carry
        // past the largest of them (nor, at the top of the range, to
        // infinity).
        int productsExponent = 0, sumExponent = 0;
        const double quotient = std::frexp(products, &productsExponent) / std::frexp(weightSum, &sumExponent);
        const double mean =
            std::ldexp(quotient, productsExponent - sumExponent - valueShift - weightShift - allExponent);
        return negativeWeight ? mean : std::clamp(mean, -largestValue, largestValue);
    }
    // The median keeps choosing its cells by their own weights.
    bool leftRange = false;
    const double value = Formula(scaledColumns, scaledWeights, weights, leftRange);
    Params[0] = a;
    WeightSum = std::ldexp(WeightSum, -weightShift);
    const bool ownValue = (kind_ == 4 || kind_ == 5) && medianSet_.empty();
    switch (kind_) {
    case 0:
    case 3:
        // Sums of weighted values.
        return std::ldexp(value, -valueShift - weightShift);
    case 2:
        return std::ldexp(value, -valueShift - weightShift - parameterShift);
    case 4:
        return ownValue ? plain : std::ldexp(value, -valueShift - parameterShift);
    case 5: {
        if (ownValue)
            return plain;
        // The median over A apart from the cell's own value; where the
        // quotient passes the largest real, the halves' difference doubled.
        int shift = 0;
        const double mantissa = std::frexp(a, &shift);
        const double own = columns[halfWidth_][halfHeight_];
        const double quotient = Median() / mantissa;
        const double difference = own - std::ldexp(quotient, -valueShift - shift);
        if (std::isfinite(difference))
            return difference;
        return 2 * (own / 2 - std::ldexp(quotient, -valueShift - shift - 1));
    }
    case 7:
        // A correlation does not change with the scale.
        return value;
    default:
        // Values over weights, or values alone.
        return std::ldexp(value, -valueShift);
    }
}

double CFilter::Formula(double* const* columns, const double* weights, const double* chosen, bool& leftRange)
{
    const int width = maskWidth_;
    const int height = maskHeight_;
    const int cells = width * height;
    const bool square = width == height;
    const double own = columns[halfWidth_][halfHeight_];
    auto turned = [weights, width](int a, int b) { return TurnedWeight(weights, width, a, b); };
    const double a = Params[0];
    const double b = Params[1];

    if (kind_ == 7) {
        double valueSum = 0;
        WeightSum = 0;
        int valued = 0;
        double firstValue = 0, firstWeight = 0;
        bool sameValues = true, sameWeights = true;
        for (int i = 0; i < width; ++i)
            for (int j = 0; j < height; ++j) {
                const double v = columns[i][j];
                if (IsDefinedValue(v)) {
                    const double w = weights[j * width + i];
                    if (valued++ == 0) {
                        firstValue = v;
                        firstWeight = w;
                    }
                    sameValues = sameValues && v == firstValue;
                    sameWeights = sameWeights && w == firstWeight;
                    valueSum += v;
                    WeightSum += w;
                }
            }
        // Over a window without markers the mean of equal values is that
        // value; their sum over the count need not round back to it, and
        // the rounding's tiny deviations would make the values (or the
        // weights) seem to vary.
        const bool whole = valued == cells;
        const double valueMean = whole && sameValues ? firstValue : valueSum / cells;
        const double weightMean = whole && sameWeights ? firstWeight : WeightSum / cells;
        double cross = 0, valueSquares = 0, weightSquares = 0;
        double cross90 = 0, valueSquares90 = 0;
        double widestValue = 0, widestWeight = 0;
        for (int i = 0; i < width; ++i)
            for (int j = 0; j < height; ++j) {
                const double v = columns[i][j];
                if (!IsDefinedValue(v))
                    continue;
                const double dv = v - valueMean;
                const double dw = weights[j * width + i] - weightMean;
                widestValue = std::max(widestValue, std::fabs(dv));
                widestWeight = std::max(widestWeight, std::fabs(dw));
                cross += dv * dw;
                valueSquares += dv * dv;
                weightSquares += dw * dw;
                if (square) {
                    const double dw90 = turned(i, j) - weightMean;
                    cross90 += dv * dw90;
                    valueSquares90 += dv * dv;
                }
            }
        // Deviations whose squares fall below the normal reals lose their
        // digits (or vanish) in the square sums as surely as large ones
        // overflow them.
        auto underflows = [](double widest) { return widest > 0 && widest < 0x1p-500; };
        leftRange = !std::isfinite(valueSum + WeightSum + cross + valueSquares + weightSquares + cross90)
                    || underflows(widestValue) || underflows(widestWeight);
        const double corr0 = Correlation(cross, valueSquares, weightSquares);
        // The turned mask exists for square masks only; otherwise the
        // unturned correlation stands for it.
        const double corr90 = square ? Correlation(cross90, valueSquares90, weightSquares) : corr0;
        return std::fabs(corr0) * a + std::fabs(corr90) * b;
    }

    medianSet_.clear();
    // Only the gradient formula reads M90, only the median formulas the
    // median's set.
    const bool turnedSum = kind_ == 3;
    const bool median = kind_ == 4 || kind_ == 5 || kind_ == 6;
    double m0 = 0, m90 = 0, weightSum = 0;
    int markers = 0;
    // A product below the normal reals has lost digits, or vanished.
    bool lost = false;
    auto product = [&lost](double w, double v) {
        const double p = w * v;
        lost = lost || (std::fabs(p) < DBL_MIN && w != 0 && v != 0);
        return p;
    };
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) {
            const double v = columns[i][j];
            if (!IsDefinedValue(v)) {
                ++markers;
                continue;
            }
            const double w = weights[j * width + i];
            m0 += product(w, v);
            if (median && chosen[j * width + i] == 1.0)
                medianSet_.push_back(v);
            if (turnedSum)
                m90 = square ? m90 + product(turned(i, j), v) : m0;
            weightSum += w;
        }
    WeightSum = weightSum;
    const int valued = cells - markers;
    // Sums that left the range or products that lost their digits: the
    // answer comes from the scaled window wherever it is finite. The median
    // over A is one quotient of a cell's value (or of the midpoint of two),
    // rounded once either way.
    leftRange = kind_ != 4 && kind_ != 5
                && (lost || !std::isfinite(m0) || !std::isfinite(m90) || !std::isfinite(weightSum));

    switch (kind_) {
    case 1: {
        // The sum of all weights, valued or not.
        double sum = 0;
        for (int k = 0; k < cells; ++k)
            sum += weights[k];
        WeightSum = sum;
        // Weights that add up to 0 leave the cell its own value, whatever
        // the products did on the way.
        if (sum == 0) {
            leftRange = false;
            return own;
        }
        leftRange = leftRange || !std::isfinite(sum);
        return m0 / sum;
    }
    case 2: {
        if (a == 0)
            return own;
        const double divisor = static_cast<double>(valued) / cells * a;
        leftRange = leftRange || !std::isfinite(divisor) || std::fabs(divisor) < DBL_MIN;
        return m0 / divisor;
    }
    case 3:
        // A negative radicand has no real root: the result is 0.
        return GradientRoot(a, m0, b, m90);
    case 4:
        // Without a median or with A = 0 the cell keeps its value.
        return medianSet_.empty() || a == 0 ? own : Median() / a;
    case 5:
        return medianSet_.empty() || a == 0 ? 0.0 : own - Median() / a;
    case 6:
        // Without a median or a mean there is no difference to show.
        if (medianSet_.empty() || WeightSum == 0)
            return 0.0;
        return Median() - m0 / WeightSum;
    default:
        return valued == 0 ? MF_NO_VALUE : m0 / valued;
    }
}

void CFilter::ApplyColumn(int x, int y, int count, double** grid, double* out)
{
    const int cells = maskWidth_ * maskHeight_;
    const bool median = kind_ == 4 || kind_ == 5 || kind_ == 6;
    if (median && cells <= kNetworkMedianLimit && static_cast<int>(Weights.size()) >= cells
        && std::all_of(Weights.begin(), Weights.begin() + cells, [](double w) { return w == 1.0; })) {
        MedianColumn(x, y, count, grid, out);
        return;
    }
    for (int k = 0; k < count; ++k)
        out[k] = ApplyAt(x, y + k, grid);
}

void CFilter::MedianColumn(int x, int y, int count, double** grid, double* out)
{
    const int width = maskWidth_;
    const int height = maskHeight_;
    const int cells = width * height;
    double* columns[2 * MaxRings + 1];
    for (int i = 0; i < width; ++i)
        columns[i] = grid[x - halfWidth_ + i] + (y - halfHeight_);

    // markedRows_[r]: rows among the first r of the mask's columns (from
    // the top of the first window) with a marker in any of them. A window
    // with a marker, its own cell included, goes through ApplyAt.
    const int rows = count + height - 1;
    // First whether any cell holds a marker at all (most fields have none),
    // two rows at a time where any x86-64 can; only then the marks row by row.
    bool anyMarked = false;
    int r = 0;
    for (int i = 0; i < width; ++i) {
        const double* column = columns[i];
        r = 0;
#if defined(__x86_64__)
        const __m128d none = _mm_set1_pd(MF_NO_VALUE), marked = _mm_set1_pd(MF_MARKED_NO_VALUE);
        __m128d found = _mm_setzero_pd();
        for (; r + 2 <= rows; r += 2) {
            const __m128d v = _mm_loadu_pd(column + r);
            found = _mm_or_pd(found, _mm_or_pd(_mm_cmpeq_pd(v, none), _mm_cmpeq_pd(v, marked)));
        }
        anyMarked = anyMarked || _mm_movemask_pd(found) != 0;
#endif
        for (; r < rows; ++r)
            anyMarked = anyMarked || column[r] == MF_NO_VALUE || column[r] == MF_MARKED_NO_VALUE;
    }
    if (anyMarked) {
        markedRows_.assign(static_cast<size_t>(rows) + 1, 0);
        int* marks = markedRows_.data() + 1;
        for (r = 0; r < rows; ++r) {
            int marked = 0;
            for (int i = 0; i < width; ++i)
                marked |= static_cast<int>(columns[i][r] == MF_NO_VALUE)
                          | static_cast<int>(columns[i][r] == MF_MARKED_NO_VALUE);
            marks[r] = marked + marks[r - 1];
        }
    }

    // The windows of 3 x 3 masks eight at a time in registers, those of
    // 5 x 5 masks a block at a time by shared sorted rows.
    const MedianCopy& copy = CurrentMedianCopy();
    const MedianLanesCall lanes = width == 3 && height == 3 ? copy.lanes3x3 : nullptr;
    const MedianBlockCall block5x5 = width == 5 && height == 5 ? copy.block5x5 : nullptr;
    const auto& pairs = MedianSelectionPairs(cells);
    block_.resize(static_cast<size_t>(cells + 1) * kMedianBlock);
    double* places = block_.data();
    double* sums = places + static_cast<ptrdiff_t>(cells) * kMedianBlock;
    const double a = Params[0];
    const bool oddMedian = kind_ == 4 && cells % 2 == 1;
    bool lastByBlock = false;
    for (int first = 0; first < count; first += kMedianBlock) {
        const int n = std::min(kMedianBlock, count - first);
        const double* middle = places + static_cast<ptrdiff_t>(cells / 2) * kMedianBlock;
        const double* lowerMiddle = middle - kMedianBlock;
        const bool byBlock = n == kMedianBlock && kind_ != 6;
        double* medians = places + static_cast<ptrdiff_t>(cells / 2) * kMedianBlock;
        const double* tops[2 * MaxRings + 1];
        for (int i = 0; i < width; ++i)
            tops[i] = columns[i] + first;
        bool sorted = false;
        if (byBlock && block5x5) {
            sorted = block5x5(tops, medians);
        } else if (byBlock && lanes) {
            for (int lane = 0; lane < kMedianBlock; lane += kLaneCount) {
                for (int i = 0; i < width; ++i)
                    tops[i] = columns[i] + first + lane;
                lanes(tops, medians + lane);
            }
            sorted = true;
        }
        if (!sorted) {
            // The window's cells row by row, as ApplyAt gathers them; cells
            // past the column's end hold 0 and are never used.
            for (int j = 0; j < height; ++j)
                for (int i = 0; i < width; ++i) {
                    double* place = places + static_cast<ptrdiff_t>(j * width + i) * kMedianBlock;
                    std::copy(columns[i] + first + j, columns[i] + first + j + n, place);
                    std::fill(place + n, place + kMedianBlock, 0.0);
                }
            if (kind_ == 6) {
                // The mean's sum in ApplyAt's order.
                std::fill(sums, sums + kMedianBlock, 0.0);
                for (int p = 0; p < cells; ++p)
                    for (int k = 0; k < kMedianBlock; ++k)
                        sums[k] += places[static_cast<ptrdiff_t>(p) * kMedianBlock + k];
            }
            SortBlock(pairs.data(), pairs.size(), places);
        }
        // Every cell as if its window held no marker, in plain loops over
        // the block; the windows with a marker are done again below.
        double* o = out + first;
        const double* own = columns[halfWidth_] + first + halfHeight_;
        double evenMiddle[kMedianBlock];
        if (cells % 2 == 0) {
            for (int k = 0; k < n; ++k)
                evenMiddle[k] = FiniteMidpoint(lowerMiddle[k], middle[k]);
            middle = evenMiddle;
        }
        switch (kind_) {
        case 4:
            if (a == 0)
                std::copy(own, own + n, o);
            else
                DivideCells(middle, a, o, n);
            break;
        case 5:
            if (a == 0) {
                std::fill(o, o + n, 0.0);
            } else {
                DivideCells(middle, a, o, n);
                for (int k = 0; k < n; ++k)
                    o[k] = own[k] - o[k];
            }
            break;
        default:
            for (int k = 0; k < n; ++k)
                o[k] = std::trunc(std::fabs(middle[k] - sums[k] / cells));
            break;
        }
        // A sum or middle that left the range is done again by ApplyAt too;
        // the odd median over A is one quotient, which ApplyAt rounds alike.
        if (!anyMarked && (oddMedian || !AnyNotFinite(o, n))) {
            lastByBlock = true;
            continue;
        }
        for (int k = 0; k < n; ++k) {
            const int cell = first + k;
            const bool marked = anyMarked
                                && markedRows_[static_cast<size_t>(cell + height)]
                                       != markedRows_[static_cast<size_t>(cell)];
            if (!marked && (oddMedian || std::isfinite(o[k]))) {
                lastByBlock = true;
                continue;
            }
            // ApplyAt leaves the weight sum of the cell before alone where
            // its own cell holds no value.
            if (lastByBlock)
                WeightSum = cells;
            o[k] = ApplyAt(x, y + cell, grid);
            lastByBlock = false;
        }
    }
    // The weight sum of the last cell, as ApplyAt leaves it.
    if (lastByBlock)
        WeightSum = cells;
}
