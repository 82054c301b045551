// Picture routines working directly on rows of 24-bit pixels. Every rectangle is clipped to the
// pictures it touches before a single byte is read or written.
#include "skin/picture_ops.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace talvaron {
namespace {

std::uint8_t* PixelAt(Bitmap& b, int x, int y) { return b.Row(y) + static_cast<std::size_t>(x) * 3; }
const std::uint8_t* PixelAt(const Bitmap& b, int x, int y) { return b.Row(y) + static_cast<std::size_t>(x) * 3; }

bool SameColor(const std::uint8_t* p, Color c) { return p[0] == BlueOf(c) && p[1] == GreenOf(c) && p[2] == RedOf(c); }

// One source pixel's share of a destination pixel along one axis, of 1 << 14.
struct FixedTap {
    int index;
    std::int32_t weight;
};

// The taps of every destination pixel in [first, last) along one axis, in one array: pixel d's are
// taps[begin[d - first]] up to taps[begin[d - first + 1]], none for a pixel with no usable source.
struct AxisPlan {
    std::vector<std::size_t> begin;
    std::vector<FixedTap> taps;
    bool Empty(std::size_t i) const { return begin[i] == begin[i + 1]; }
    const FixedTap* From(std::size_t i) const { return taps.data() + begin[i]; }
    const FixedTap* To(std::size_t i) const { return taps.data() + begin[i + 1]; }
};

// The plan for a destination run of dstLen pixels showing the source run [srcStart, srcStart +
// srcLen): area averaging where it shrinks, interpolation between the two nearest pixel centres
// where it grows. Only source pixels inside [validLo, validHi) are used; the weights of a pixel are
// normalised and rounded to 14 bits that add up to exactly one (the largest takes the rest).
struct AxisRun {
    std::int64_t dstStart, dstLen, srcStart, srcLen;
};
AxisPlan PlanAxis(const AxisRun& run, int first, int last, int validLo, int validHi) {
    const std::int64_t dstStart = run.dstStart, dstLen = run.dstLen, srcStart = run.srcStart, srcLen = run.srcLen;
    struct Tap {
        int index;
        double weight;
    };
    AxisPlan plan;
    plan.begin.reserve(static_cast<std::size_t>(std::max(0, last - first)) + 1);
    plan.begin.push_back(0);
    std::vector<Tap> t;
    const double scale = static_cast<double>(srcLen) / static_cast<double>(dstLen);
    for (int d = first; d < last; ++d) {
        t.clear();
        const double i = static_cast<double>(d - dstStart);
        if (srcLen > dstLen) {  // shrinking: average the covered area
            const double a = static_cast<double>(srcStart) + i * scale, b = a + scale;
            const std::int64_t lo = std::max<std::int64_t>(static_cast<std::int64_t>(std::floor(a)), validLo);
            const std::int64_t hi = std::min<std::int64_t>(static_cast<std::int64_t>(std::ceil(b)), validHi);
            for (std::int64_t j = lo; j < hi; ++j) {
                const double w = std::min(b, static_cast<double>(j + 1)) - std::max(a, static_cast<double>(j));
                if (w > 1e-9) t.push_back({static_cast<int>(j), w});
            }
        } else {  // growing or equal: interpolate between the two nearest pixel centres
            double pos = static_cast<double>(srcStart) + (i + 0.5) * scale - 0.5;
            pos = std::clamp(pos, static_cast<double>(srcStart), static_cast<double>(srcStart + srcLen - 1));
            const std::int64_t j0 = static_cast<std::int64_t>(std::floor(pos));
            const double f = pos - static_cast<double>(j0);
            const Tap candidates[2] = {{static_cast<int>(j0), 1.0 - f}, {static_cast<int>(j0 + 1), f}};
            for (const Tap& c : candidates) {
                if (c.weight > 1e-9 && c.index >= validLo && c.index < validHi) t.push_back(c);
            }
        }
        if (!t.empty()) {
            double sum = 0;
            for (const Tap& c : t) sum += c.weight;
            const std::size_t start = plan.taps.size();
            std::size_t largest = start;
            std::int32_t total = 0;
            for (const Tap& c : t) {
                const auto w = static_cast<std::int32_t>(std::lround(c.weight / sum * (1 << 14)));
                if (w <= 0) continue;
                if (plan.taps.size() == start || w > plan.taps[largest].weight) largest = plan.taps.size();
                plan.taps.push_back({c.index, w});
                total += w;
            }
            if (plan.taps.size() == start) plan.taps.push_back({t.front().index, 0});
            plan.taps[largest].weight += (1 << 14) - total;
        }
        plan.begin.push_back(plan.taps.size());
    }
    return plan;
}

// Every weight of the plan a whole number of quarters (4096 of 1 << 14).
bool QuarterWeights(const AxisPlan& plan) {
    for (const FixedTap& tap : plan.taps)
        if (tap.weight & 4095) return false;
    return true;
}

// out[k] = (r0 a[k] + r1 b[k] + 8) >> 4 for sums of quarters a, b (at most 4 * 255 each) and
// r0 + r1 = 4: at most 255, in 16 bits throughout.
void BlendQuarterRows(std::uint8_t* out, const std::uint16_t* a, const std::uint16_t* b, std::int32_t r0,
                      std::int32_t r1, std::size_t n) {
    std::size_t k = 0;
#if defined(__SSE2__)
    const __m128i m0 = _mm_set1_epi16(static_cast<short>(r0)), m1 = _mm_set1_epi16(static_cast<short>(r1));
    const __m128i eight = _mm_set1_epi16(8);
    auto eightValues = [&](std::size_t at) {
        const __m128i x = _mm_mullo_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + at)), m0);
        const __m128i y = _mm_mullo_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + at)), m1);
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, y), eight), 4);
    };
    for (; k + 16 <= n; k += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(eightValues(k), eightValues(k + 8)));
#endif
    for (; k < n; ++k) out[k] = static_cast<std::uint8_t>((r0 * a[k] + r1 * b[k] + 8) >> 4);
}

// out[k] = (w0 a[k] + w1 b[k] + 2^21) >> 22 for w0 + w1 = 1 << 14 and a, b at most 255 << 8:
// at most 255. The 32-bit products are put together from the 16-bit halves SSE2 multiplies.
void BlendTapRows(std::uint8_t* out, const std::uint16_t* a, const std::uint16_t* b, std::int32_t w0, std::int32_t w1,
                  std::size_t n) {
    std::size_t k = 0;
#if defined(__SSE2__)
    const __m128i m0 = _mm_set1_epi16(static_cast<short>(w0)), m1 = _mm_set1_epi16(static_cast<short>(w1));
    const __m128i half = _mm_set1_epi32(1 << 21);
    auto eightValues = [&](std::size_t at) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + at));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + at));
        const __m128i xl = _mm_mullo_epi16(x, m0), xh = _mm_mulhi_epu16(x, m0);
        const __m128i yl = _mm_mullo_epi16(y, m1), yh = _mm_mulhi_epu16(y, m1);
        const __m128i low = _mm_add_epi32(_mm_add_epi32(_mm_unpacklo_epi16(xl, xh), _mm_unpacklo_epi16(yl, yh)), half);
        const __m128i high = _mm_add_epi32(_mm_add_epi32(_mm_unpackhi_epi16(xl, xh), _mm_unpackhi_epi16(yl, yh)), half);
        return _mm_packs_epi32(_mm_srli_epi32(low, 22), _mm_srli_epi32(high, 22));
    };
    for (; k + 16 <= n; k += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(eightValues(k), eightValues(k + 8)));
#endif
    for (; k < n; ++k)
        out[k] = static_cast<std::uint8_t>(std::min<std::int32_t>(255, (w0 * a[k] + w1 * b[k] + (1 << 21)) >> 22));
}

}  // namespace

PixelRect ClipRect(const PixelRect& r, int width, int height) {
    PixelRect c{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, width), std::min(r.bottom, height)};
    if (c.IsEmpty()) return {};
    return c;
}

void CopyPictureArea(Bitmap& dst, const Bitmap& src, const Area& area) {
    const int dx = area.toX, dy = area.toY, sx = area.fromX, sy = area.fromY, w = area.width, h = area.height;
    if (dst.Empty() || src.Empty() || w <= 0 || h <= 0) return;
    std::int64_t x0 = dx, y0 = dy, x1 = sx, y1 = sy, cw = w, ch = h;
    // Move the start into both pictures, then cut the size to what both still hold.
    const std::int64_t skipX = std::max({std::int64_t{0}, -x0, -x1});
    const std::int64_t skipY = std::max({std::int64_t{0}, -y0, -y1});
    x0 += skipX, x1 += skipX, cw -= skipX;
    y0 += skipY, y1 += skipY, ch -= skipY;
    cw = std::min({cw, dst.width - x0, src.width - x1});
    ch = std::min({ch, dst.height - y0, src.height - y1});
    if (cw <= 0 || ch <= 0) return;
    const std::size_t bytes = static_cast<std::size_t>(cw) * 3;
    // Within one picture, go against the direction of the move so no row is overwritten unread.
    const bool upwards = &dst == &src && y0 > y1;
    for (std::int64_t k = 0; k < ch; ++k) {
        const std::int64_t i = upwards ? ch - 1 - k : k;
        std::memmove(PixelAt(dst, static_cast<int>(x0), static_cast<int>(y0 + i)),
                     PixelAt(src, static_cast<int>(x1), static_cast<int>(y1 + i)), bytes);
    }
}

void CopyPictureRect(Bitmap& dst, const Bitmap& src, const PixelRect& rect) {
    if (rect.IsEmpty()) return;
    const std::int64_t w = std::int64_t{rect.right} - rect.left, h = std::int64_t{rect.bottom} - rect.top;
    CopyPictureArea(dst, src,
                    {.toX = rect.left,
                     .toY = rect.top,
                     .fromX = rect.left,
                     .fromY = rect.top,
                     .width = static_cast<int>(std::min<std::int64_t>(w, 1 << 30)),
                     .height = static_cast<int>(std::min<std::int64_t>(h, 1 << 30))});
}

void CopyColorKeyed(Bitmap& dst, const PixelRect& rect, const Bitmap& src, const Bitmap* mask, Color key) {
    const PixelRect r = ClipRect(rect, dst.width, dst.height);
    if (r.IsEmpty() || src.Empty()) return;
    const bool sameSize = src.width == dst.width && src.height == dst.height;
    for (int y = r.top; y < r.bottom; ++y) {
        // Offsets from the rectangle's corner, in 64 bits: the corner may lie far outside.
        const std::int64_t oy = std::int64_t{y} - rect.top;
        const std::int64_t sy = sameSize ? y : oy;
        if (sy < 0 || sy >= src.height) continue;
        if (mask != nullptr && (oy >= mask->height || mask->Empty())) continue;
        std::uint8_t* out = PixelAt(dst, r.left, y);
        for (int x = r.left; x < r.right; ++x, out += 3) {
            const std::int64_t ox = std::int64_t{x} - rect.left;
            const std::int64_t sx = sameSize ? x : ox;
            if (sx < 0 || sx >= src.width) continue;
            const std::uint8_t* in = PixelAt(src, static_cast<int>(sx), static_cast<int>(sy));
            const std::uint8_t* keyPixel = in;
            if (mask != nullptr) {
                if (ox >= mask->width) continue;
                keyPixel = PixelAt(*mask, static_cast<int>(ox), static_cast<int>(oy));
            }
            if (!SameColor(keyPixel, key)) std::memcpy(out, in, 3);
        }
    }
}

bool MakeBlankPicture(int width, int height, Bitmap& out) {
    out = Bitmap();
    if (width <= 0 || height <= 0) return false;
    out.Resize(width, height);
    return true;
}

bool StretchCopy(Bitmap& dst, const PixelRect& dstRect, const Bitmap& src, const PixelRect& srcRect) {
    return StretchCopy(dst, dstRect, src, srcRect, {0, 0, dst.width, dst.height});
}

bool StretchCopy(Bitmap& dst, const PixelRect& dstRect, const Bitmap& src, const PixelRect& srcRect,
                 const PixelRect& clip) {
    if (dst.Empty() || src.Empty() || dstRect.IsEmpty() || srcRect.IsEmpty()) return false;
    PixelRect visible = ClipRect(dstRect, dst.width, dst.height);
    visible = {std::max(visible.left, clip.left), std::max(visible.top, clip.top), std::min(visible.right, clip.right),
               std::min(visible.bottom, clip.bottom)};
    const PixelRect readable = ClipRect(srcRect, src.width, src.height);
    if (visible.IsEmpty() || readable.IsEmpty()) return true;  // nothing to show, nothing wrong
    const std::int64_t dw = std::int64_t{dstRect.right} - dstRect.left, dh = std::int64_t{dstRect.bottom} - dstRect.top;
    const std::int64_t sw = std::int64_t{srcRect.right} - srcRect.left, sh = std::int64_t{srcRect.bottom} - srcRect.top;
    const AxisPlan columns =
        PlanAxis({dstRect.left, dw, srcRect.left, sw}, visible.left, visible.right, readable.left, readable.right);
    const AxisPlan rows = PlanAxis({dstRect.top, dh, srcRect.top, sh}, visible.top, visible.bottom, readable.top, readable.bottom);
    int rowLo = readable.bottom, rowHi = readable.top;
    for (const FixedTap& tap : rows.taps) rowLo = std::min(rowLo, tap.index), rowHi = std::max(rowHi, tap.index + 1);
    if (rowLo >= rowHi) return true;
    // Fixed point: weights of 14 bits that sum to exactly one, the horizontal pass kept with 8 bits
    // of fraction in 16-bit values, so that the vertical pass, which runs along whole rows, is
    // integer arithmetic the compiler vectorises.
    const std::size_t vw = static_cast<std::size_t>(visible.Width());
    const std::size_t span = vw * 3;
    // The horizontal pass of the source rows the current output row needs, in a ring of as many
    // rows as one output row takes at most: the taps move down monotonically, so each source row
    // is resampled once and the buffer stays small.
    std::size_t ring = 1;
    for (std::size_t i = 0; i + 1 < rows.begin.size(); ++i)
        if (!rows.Empty(i)) ring = std::max(ring, static_cast<std::size_t>((rows.To(i) - 1)->index - rows.From(i)->index + 1));
    std::vector<std::uint16_t> across(ring * span);
    int doneLo = 0, doneHi = 0;  // the source rows the ring holds
    auto acrossRow = [&](int y) { return across.data() + static_cast<std::size_t>(y - rowLo) % ring * span; };
    // Growing (the pictures of a screen above 96 dpi): at most two taps a pixel on both axes. The
    // same sums in straight lines, two rows at a time without an accumulator or a loop over taps;
    // the result is the same to the bit.
    const auto atMostTwoTaps = [](const AxisPlan& plan) {
        for (std::size_t i = 0; i + 1 < plan.begin.size(); ++i)
            if (plan.begin[i + 1] - plan.begin[i] > 2) return false;
        return true;
    };
    bool everyColumn = true;
    for (std::size_t i = 0; i < vw && everyColumn; ++i) everyColumn = !columns.Empty(i);
    if (everyColumn && atMostTwoTaps(columns) && atMostTwoTaps(rows)) {
        struct Pair {
            std::uint32_t at0, at1;  // byte offsets in the source row
            std::int32_t w0, w1;
        };
        std::vector<Pair> pairs(vw);
        for (std::size_t i = 0; i < vw; ++i) {
            const FixedTap* t = columns.From(i);
            const bool two = columns.To(i) - t == 2;
            pairs[i] = {static_cast<std::uint32_t>(t[0].index) * 3, static_cast<std::uint32_t>(t[two ? 1 : 0].index) * 3,
                        t[0].weight, two ? t[1].weight : 0};
        }
        // Weights in quarters (exactly twice the size, or the same size: 96 to 192 dpi and back):
        // with w = 4096 q the sums above are exact multiples, (w0 a + w1 b + 32) >> 6 is
        // 64 (q0 a + q1 b) and the vertical (v0 A + v1 B + 2^21) >> 22 is (r0 X + r1 Y + 8) >> 4
        // of those q-sums X, Y. The same pixels in 16-bit lanes, eight at a time.
        const bool quarters = QuarterWeights(columns) && QuarterWeights(rows);
        if (quarters)
            for (Pair& p : pairs) p.w0 >>= 12, p.w1 >>= 12;
        // Doubled columns come in twos around one source pixel j: 3 s[j] + s[j - 1], then
        // 3 s[j] + s[j + 1], the readable edge pixel standing in beyond it. When the pairs are
        // exactly that, each source pixel is read once for its two.
        const int lo = readable.left, hi = readable.right - 1;
        auto neighbour = [&](int c, bool after) { return std::clamp(after ? c + 1 : c - 1, lo, hi); };
        auto doubledFrom = [&](int firstCentre, bool odd) {
            for (std::size_t i = 0; i < vw; ++i) {
                const std::size_t k = i + (odd ? 1 : 0);
                const int c = firstCentre + static_cast<int>(k / 2), n = neighbour(c, k % 2 == 1);
                const Pair& p = pairs[i];
                const auto at = [](int index) { return static_cast<std::uint32_t>(index) * 3; };
                const bool same = n == c ? p.at0 == at(c) && p.w0 == 4 && p.w1 == 0
                                         : (p.at0 == at(c) && p.w0 == 3 && p.at1 == at(n) && p.w1 == 1) ||
                                               (p.at0 == at(n) && p.w0 == 1 && p.at1 == at(c) && p.w1 == 3);
                if (!same) return false;
            }
            return true;
        };
        const int firstCentre = quarters ? static_cast<int>((pairs[0].w0 >= 3 ? pairs[0].at0 : pairs[0].at1) / 3) : 0;
        const bool doubledEven = quarters && doubledFrom(firstCentre, false);
        const bool doubled = doubledEven || (quarters && doubledFrom(firstCentre, true));
        auto doubleRow = [&](const std::uint8_t* row, std::uint16_t* out) {
            std::size_t i = 0;
            int c = firstCentre;
            auto one = [&](int from, int n) {
                for (int ch = 0; ch < 3; ++ch) out[i * 3 + ch] = static_cast<std::uint16_t>(3 * row[from * 3 + ch] + row[n * 3 + ch]);
            };
            if (!doubledEven) one(c, neighbour(c, true)), i = 1, ++c;
            for (; i + 2 <= vw; i += 2, ++c) {
                const std::uint8_t* m = row + c * 3;
                const std::uint8_t* l = row + neighbour(c, false) * 3;
                const std::uint8_t* r = row + neighbour(c, true) * 3;
                for (int ch = 0; ch < 3; ++ch) {
                    const int t = 3 * m[ch];
                    out[i * 3 + ch] = static_cast<std::uint16_t>(t + l[ch]);
                    out[i * 3 + 3 + ch] = static_cast<std::uint16_t>(t + r[ch]);
                }
            }
            if (i < vw) one(c, neighbour(c, false));
        };
        auto resamplePairs = [&](int y) {
            std::uint16_t* out = acrossRow(y);
            const std::uint8_t* row = src.Row(y);
            if (doubled) {
                doubleRow(row, out);
                return;
            }
            if (quarters) {
                for (std::size_t i = 0; i < vw; ++i, out += 3) {
                    const Pair& p = pairs[i];
                    const std::uint8_t* a = row + p.at0;
                    const std::uint8_t* b = row + p.at1;
                    for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint16_t>(p.w0 * a[c] + p.w1 * b[c]);
                }
                return;
            }
            for (std::size_t i = 0; i < vw; ++i, out += 3) {
                const Pair& p = pairs[i];
                const std::uint8_t* a = row + p.at0;
                const std::uint8_t* b = row + p.at1;
                for (int c = 0; c < 3; ++c)
                    out[c] = static_cast<std::uint16_t>((p.w0 * a[c] + p.w1 * b[c] + (1 << 5)) >> 6);
            }
        };
        for (int y = visible.top; y < visible.bottom; ++y) {
            const std::size_t r = static_cast<std::size_t>(y - visible.top);
            if (rows.Empty(r)) continue;
            const FixedTap* t = rows.From(r);
            const bool two = rows.To(r) - t == 2;
            const int first = t[0].index, last = t[two ? 1 : 0].index + 1;
            if (first >= doneHi || first < doneLo) doneLo = doneHi = first;
            doneLo = first;
            for (; doneHi < last; ++doneHi) resamplePairs(doneHi);
            const std::uint16_t* a = acrossRow(t[0].index);
            const std::uint16_t* b = acrossRow(t[two ? 1 : 0].index);
            const std::int32_t w0 = t[0].weight, w1 = two ? t[1].weight : 0;
            std::uint8_t* out = PixelAt(dst, visible.left, y);
            if (quarters) {
                BlendQuarterRows(out, a, b, w0 >> 12, w1 >> 12, span);
                continue;
            }
            BlendTapRows(out, a, b, w0, w1, span);
        }
        return true;
    }
    auto resampleRow = [&](int y) {
        std::uint16_t* out = acrossRow(y);
        const std::uint8_t* row = src.Row(y);
        for (std::size_t i = 0; i < vw; ++i, out += 3) {
            std::int32_t sum[3] = {0, 0, 0};
            for (const FixedTap* tap = columns.From(i); tap != columns.To(i); ++tap) {
                const std::uint8_t* p = row + static_cast<std::size_t>(tap->index) * 3;
                sum[0] += tap->weight * p[0];
                sum[1] += tap->weight * p[1];
                sum[2] += tap->weight * p[2];
            }
            for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint16_t>((sum[c] + (1 << 5)) >> 6);
        }
    };
    std::vector<std::int32_t> acc(span);
    for (int y = visible.top; y < visible.bottom; ++y) {
        const std::size_t r = static_cast<std::size_t>(y - visible.top);
        if (rows.Empty(r)) continue;
        const int first = rows.From(r)->index, last = (rows.To(r) - 1)->index + 1;
        if (first >= doneHi || first < doneLo) doneLo = doneHi = first;
        doneLo = first;
        for (; doneHi < last; ++doneHi) resampleRow(doneHi);
        std::fill(acc.begin(), acc.end(), 0);
        for (const FixedTap* tap = rows.From(r); tap != rows.To(r); ++tap) {
            const std::uint16_t* from = acrossRow(tap->index);
            const std::int32_t w = tap->weight;
            std::int32_t* a = acc.data();
            for (std::size_t k = 0; k < span; ++k) a[k] += w * from[k];
        }
        std::uint8_t* out = PixelAt(dst, visible.left, y);
        for (std::size_t i = 0; i < vw; ++i, out += 3) {
            if (columns.Empty(i)) continue;
            for (int c = 0; c < 3; ++c)
                out[c] = static_cast<std::uint8_t>(std::min<std::int32_t>(255, (acc[i * 3 + c] + (1 << 21)) >> 22));
        }
    }
    return true;
}

void ScaleNearest(Bitmap& dst, const Bitmap& src) {
    if (dst.Empty() || src.Empty()) return;
    std::vector<int> columns(static_cast<std::size_t>(dst.width));
    for (int x = 0; x < dst.width; ++x)
        columns[static_cast<std::size_t>(x)] =
            static_cast<int>((2LL * x + 1) * src.width / (2LL * dst.width));
    for (int y = 0; y < dst.height; ++y) {
        const std::uint8_t* from = src.Row(static_cast<int>((2LL * y + 1) * src.height / (2LL * dst.height)));
        std::uint8_t* to = dst.Row(y);
        for (int x = 0; x < dst.width; ++x, to += 3) std::memcpy(to, from + columns[static_cast<std::size_t>(x)] * 3, 3);
    }
}

bool BlendPictures(Bitmap& dst, const Bitmap& src, int alpha) {
    if (&dst == &src || dst.Empty() || dst.width != src.width || dst.height != src.height) return false;
    if (alpha > 255) return true;
    if (alpha <= 0) {
        dst = src;
        return true;
    }
    const unsigned a = static_cast<unsigned>(alpha), b = 256u - a;
    const std::size_t n = static_cast<std::size_t>(dst.width) * dst.height * 3;
    std::uint8_t* d = dst.pixels.data();
    const std::uint8_t* s = src.pixels.data();
    for (std::size_t i = 0; i < n; ++i) d[i] = static_cast<std::uint8_t>((a * d[i] + b * s[i]) >> 8);
    return true;
}

namespace {

// The blur divides box sums by the box size. Every dividend x = w * v + S is at most 255 times its
// divisor d (v and each summed value are at most 255, and d = w + N). For d below kBlurFloatLimit
// floor(x / d) is float((x + 0.5) * float(1 / d)) truncated: x + 0.5 lies at least 0.5 / d away
// from every multiple of d, and the two roundings move the quotient (at most 256) by less than
// 2^-15 < 0.5 / d. All 2^31 dividends of every such d were checked that way. Larger divisors (only
// with huge centre weights) divide plainly.
constexpr std::uint64_t kBlurFloatLimit = 4096;

#if defined(__SSE2__)
constexpr bool kBlurVectors = true;
#else
constexpr bool kBlurVectors = false;
#endif

// The blur's working rows. The column sums of the 2r + 1 rows of a box fit 16 bits (51 * 255);
// the box sums along them need 32.
struct BlurRows {
    int width, r;
    std::size_t rowValues;
    int ringRows;
    std::vector<std::uint8_t> ring;     // the unblurred rows the column sums still need
    std::vector<std::uint16_t> down;    // column sums, between r + 1 zero pixels on either side
    std::vector<std::uint32_t> across;  // box sums of the current row (one slack pixel)
    std::vector<float> reciprocal;      // float(1 / d) per value of the current row
    std::vector<std::uint32_t> columns; // pixels counted per column of the box (cut at the edges)

    BlurRows(int w, int radius)
        : width(w), r(radius), rowValues(static_cast<std::size_t>(w) * 3), ringRows(2 * radius + 2),
          ring(rowValues * static_cast<std::size_t>(ringRows)),
          down((static_cast<std::size_t>(w) + 2 * static_cast<std::size_t>(radius) + 3) * 3, 0),
          across(rowValues + 4), reciprocal(rowValues), columns(static_cast<std::size_t>(w)) {
        for (int x = 0; x < width; ++x)
            columns[static_cast<std::size_t>(x)] = static_cast<std::uint32_t>(std::min(width - 1, x + r) - std::max(0, x - r) + 1);
    }
    std::uint8_t* Ring(int y) { return ring.data() + rowValues * static_cast<std::size_t>(y % ringRows); }
    std::uint16_t* Down() { return down.data() + static_cast<std::size_t>(r + 1) * 3; }
};

// down += enter - leave, either row may be missing.
void UpdateColumnSums(std::uint16_t* down, const std::uint8_t* enter, const std::uint8_t* leave, std::size_t n,
                      bool vectors) {
    std::size_t i = 0;
#if defined(__SSE2__)
    if (vectors) {
        const __m128i zero = _mm_setzero_si128();
        for (; i + 8 <= n; i += 8) {
            __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(down + i));
            if (enter) d = _mm_add_epi16(d, _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(enter + i)), zero));
            if (leave) d = _mm_sub_epi16(d, _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(leave + i)), zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(down + i), d);
        }
    }
#else
    (void)vectors;
#endif
    for (; i < n; ++i)
        down[i] = static_cast<std::uint16_t>(down[i] + (enter ? enter[i] : 0) - (leave ? leave[i] : 0));
}

// across[x] = sum of the column sums x - r .. x + r, the zero pixels standing in outside.
void SumAcross(BlurRows& b, bool vectors) {
    const std::uint16_t* leave = b.down.data();  // the pixel before the box of x = 0
    const std::uint16_t* enter = b.down.data() + static_cast<std::size_t>(2 * b.r + 1) * 3;
    std::uint32_t* out = b.across.data();
    int x = 0;
#if defined(__SSE2__)
    if (vectors) {
        // A pixel's three sums ride in one register, with a fourth lane that the next pixel's
        // store overwrites (hence the slack at the end of `across`).
        const __m128i zero = _mm_setzero_si128();
        auto pixel = [&](const std::uint16_t* p) {
            return _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
        };
        __m128i s = zero;
        for (int k = 1; k <= 2 * b.r; ++k) s = _mm_add_epi32(s, pixel(b.down.data() + static_cast<std::size_t>(k) * 3));
        for (; x < b.width; ++x, leave += 3, enter += 3, out += 3) {
            s = _mm_add_epi32(s, _mm_sub_epi32(pixel(enter), pixel(leave)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), s);
        }
        return;
    }
#endif
    std::uint32_t s0 = 0, s1 = 0, s2 = 0;
    for (int k = 1; k <= 2 * b.r; ++k) {
        const std::uint16_t* p = b.down.data() + static_cast<std::size_t>(k) * 3;
        s0 += p[0], s1 += p[1], s2 += p[2];
    }
    for (; x < b.width; ++x, leave += 3, enter += 3, out += 3) {
        s0 += enter[0], s1 += enter[1], s2 += enter[2];
        s0 -= leave[0], s1 -= leave[1], s2 -= leave[2];
        out[0] = s0, out[1] = s1, out[2] = s2;
    }
}

// row = floor((w * row + across) / d) through the reciprocals (every d below kBlurFloatLimit).
void DivideByReciprocal(std::uint8_t* row, const BlurRows& b, std::uint32_t w, bool vectors) {
    const std::uint32_t* sums = b.across.data();
    const float* reciprocal = b.reciprocal.data();
    const float weight = static_cast<float>(w);
    std::size_t i = 0;
#if defined(__SSE2__)
    if (vectors) {
        const __m128i zero = _mm_setzero_si128();
        const __m128 half = _mm_set1_ps(0.5f), weights = _mm_set1_ps(weight);
        for (; i + 16 <= b.rowValues; i += 16) {
            const __m128i own = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
            const __m128i ownLow = _mm_unpacklo_epi8(own, zero), ownHigh = _mm_unpackhi_epi8(own, zero);
            const __m128i owns[4] = {_mm_unpacklo_epi16(ownLow, zero), _mm_unpackhi_epi16(ownLow, zero),
                                     _mm_unpacklo_epi16(ownHigh, zero), _mm_unpackhi_epi16(ownHigh, zero)};
            __m128i q[4];
            for (int k = 0; k < 4; ++k) {
                __m128 x = _mm_cvtepi32_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + i + 4 * k)));
                if (w) x = _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(owns[k]), weights), x);
                x = _mm_mul_ps(_mm_add_ps(x, half), _mm_loadu_ps(reciprocal + i + 4 * k));
                q[k] = _mm_cvttps_epi32(x);
            }
            const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(q[0], q[1]), _mm_packs_epi32(q[2], q[3]));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), packed);
        }
    }
#else
    (void)vectors;
#endif
    for (; i < b.rowValues; ++i) {
        float x = static_cast<float>(sums[i]);
        if (w) x = static_cast<float>(row[i]) * weight + x;
        row[i] = static_cast<std::uint8_t>(static_cast<int>((x + 0.5f) * reciprocal[i]));
    }
}

}  // namespace

bool VectorBlurAvailable() { return kBlurVectors; }

bool BlurPicture(Bitmap& picture, int radius, int centreWeight) {
    return BlurPicture(picture, radius, centreWeight, kBlurVectors ? BlurKernel::Vector : BlurKernel::Portable);
}

bool BlurPicture(Bitmap& picture, int radius, int centreWeight, BlurKernel kernel) {
    if (picture.Empty() || radius <= 0) return false;
    const bool vectors = kernel == BlurKernel::Vector && kBlurVectors;
    const int r = std::min(radius, 25);
    const std::uint64_t w = static_cast<std::uint64_t>(std::max(centreWeight, 0));
    const int height = picture.height;
    BlurRows b(picture.width, r);
    // Column sums of the rows r above to r below the current one: each row is added when it comes
    // within r rows, still unblurred, and kept in the ring until it is subtracted again.
    auto enterRow = [&](int y, const std::uint8_t* leave) {
        std::uint8_t* kept = b.Ring(y);
        std::memcpy(kept, picture.Row(y), b.rowValues);
        UpdateColumnSums(b.Down(), kept, leave, b.rowValues, vectors);
    };
    for (int y = 0; y <= std::min(r, height - 1); ++y) enterRow(y, nullptr);
    const std::uint64_t maxColumns = static_cast<std::uint64_t>(std::min(2 * r + 1, picture.width));
    std::uint64_t reciprocalsFor = 0;  // the rowsIn the reciprocals were made for
    std::vector<float> byColumns(static_cast<std::size_t>(2 * r + 2));
    for (int y = 0; y < height; ++y) {
        const std::uint64_t rowsIn = static_cast<std::uint64_t>(std::min(height - 1, y + r) - std::max(0, y - r) + 1);
        std::uint8_t* row = picture.Row(y);
        SumAcross(b, vectors);
        if (w + rowsIn * maxColumns < kBlurFloatLimit) {
            if (rowsIn != reciprocalsFor) {
                for (std::uint64_t c = 1; c <= maxColumns; ++c)
                    byColumns[c] = 1.0f / static_cast<float>(w + rowsIn * c);
                for (int x = 0; x < b.width; ++x) {
                    float* to = b.reciprocal.data() + static_cast<std::size_t>(x) * 3;
                    to[0] = to[1] = to[2] = byColumns[b.columns[static_cast<std::size_t>(x)]];
                }
                reciprocalsFor = rowsIn;
            }
            DivideByReciprocal(row, b, static_cast<std::uint32_t>(w), vectors);
        } else {
            const std::uint32_t* sums = b.across.data();
            for (int x = 0; x < b.width; ++x, row += 3, sums += 3) {
                const std::uint64_t d = w + rowsIn * b.columns[static_cast<std::size_t>(x)];
                for (int c = 0; c < 3; ++c) row[c] = static_cast<std::uint8_t>((w * row[c] + sums[c]) / d);
            }
        }
        const int enter = y + r + 1, leave = y - r;
        const std::uint8_t* left = leave >= 0 ? b.Ring(leave) : nullptr;
        if (enter < height) {
            enterRow(enter, left);  // the slot of row enter - 2r - 2, gone a row ago
        } else if (left) {
            UpdateColumnSums(b.Down(), nullptr, left, b.rowValues, vectors);
        }
    }
    return true;
}

}  // namespace talvaron
