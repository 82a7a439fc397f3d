// The display engine's arithmetic as pure functions: spin passes, ramp lengths and rates,
// outcodes and the Cohen-Sutherland cut. The engine's sources and its tests share them.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <limits>

namespace vectrex::engine {

// Loop passes for a spin of about ns nanoseconds: the delay loop runs about 0.232 passes per
// nanosecond on the target processor; the shifts approximate that factor without a multiply.
// A spin of 16 ns or less does nothing (the call overhead already takes that long).
constexpr std::uint32_t spinPasses(std::uint32_t ns) {
    if (ns <= 16) return 0;
    const std::uint32_t x = ns - 17;
    const std::uint32_t q = (x >> 2) + (x >> 7) - (x >> 5) - (x >> 9);
    return q == 0 ? 1 : q + (x >> 7);
}

// A VIA cycle is 666 ns; 940 ns per cycle leaves a margin for the bus access that follows.
// Waits beyond the 32-bit nanosecond range (over 4.5 million cycles) stop at its end.
constexpr std::uint32_t cycleNs(std::uint32_t cycles) {
    const std::uint64_t ns = 940ull * cycles + 3u;
    return ns > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(ns);
}

// Ramp length in VIA cycles for a distance: the longer axis divided by the largest rate,
// rounded up, at least 5 cycles (shorter ramps do not settle). Timer 1 counts 16 bits: a
// distance that needs more stops at the longest ramp instead of wrapping to a short one (the
// rates then reach their limit below, and the line comes out short but pointing its way).
// The distances are taken in 64 bits: the difference of two 32-bit ends needs 33.
constexpr std::uint16_t rampLength(std::int64_t dx, std::int64_t dy, int maxStrength) {
    const std::uint64_t ax = dx < 0 ? 0 - static_cast<std::uint64_t>(dx) : static_cast<std::uint64_t>(dx);
    const std::uint64_t ay = dy < 0 ? 0 - static_cast<std::uint64_t>(dy) : static_cast<std::uint64_t>(dy);
    const std::uint64_t m = ax > ay ? ax : ay;
    if (maxStrength <= 0) return 0xFFFFu;
    const auto strength = static_cast<std::uint64_t>(maxStrength);
    const std::uint64_t scale = m / strength + (m % strength != 0 ? 1 : 0);
    if (scale > 0xFFFFu) return 0xFFFFu;
    return scale <= 5 ? std::uint16_t{5} : static_cast<std::uint16_t>(scale);
}

// Rate (DAC value) that covers distance d in a ramp of `scale` cycles; `dif` lengthens the
// divisor so the rate stays below the largest one aimed at. Truncates toward zero. A rate
// beyond the signed 8-bit DAC (only a distance longer than the longest ramp gives one) is
// held at its limit: its low byte would point the beam elsewhere.
constexpr std::int32_t kMaxRate = 127;
constexpr std::int32_t rampRate(std::int64_t d, std::uint16_t scale, std::uint16_t dif) {
    const std::int64_t div = std::int64_t{scale} + std::int64_t{dif};
    if (div == 0) return 0;
    const std::int64_t r = d / div;
    return static_cast<std::int32_t>(r > kMaxRate ? kMaxRate : (r < -kMaxRate ? -kMaxRate : r));
}

// The low byte of a rate as it goes to the DAC.
constexpr std::uint8_t dacByte(std::int32_t rate) { return static_cast<std::uint8_t>(rate & 0xFF); }

// Outcode bits of a point against a window; a point on an edge is inside.
enum Outcode : int { Above = 1, Below = 2, Right = 4, Left = 8 };

constexpr int outcode(std::int64_t x, std::int64_t y, std::int64_t xmin, std::int64_t ymin,
                      std::int64_t xmax, std::int64_t ymax) {
    int c = 0;
    if (y > ymax) c |= Above;
    else if (y < ymin) c |= Below;
    if (x > xmax) c |= Right;
    else if (x < xmin) c |= Left;
    return c;
}

struct Segment {
    std::int32_t x0, y0, x1, y1;
    bool operator==(const Segment&) const = default;
};

struct Window {
    std::int32_t xmin, ymin, xmax, ymax;
};

// a * b / c truncated toward zero, exact for any 64-bit a and b whose quotient fits 64 bits:
// the product is formed in 128 bits (two 64-bit halves, the same code on 32- and 64-bit
// processors) and divided by shift and subtract.
constexpr std::int64_t mulDiv(std::int64_t a, std::int64_t b, std::int64_t c) {
    if (c == 0) return 0;
    const bool negative = ((a < 0) != (b < 0)) != (c < 0);
    const auto magnitude = [](std::int64_t v) {
        return v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    };
    const std::uint64_t ua = magnitude(a), ub = magnitude(b), uc = magnitude(c);
    const std::uint64_t a0 = ua & 0xFFFFFFFFu, a1 = ua >> 32, b0 = ub & 0xFFFFFFFFu, b1 = ub >> 32;
    const std::uint64_t low = a0 * b0, mid1 = a1 * b0, mid2 = a0 * b1;
    const std::uint64_t midSum = (low >> 32) + (mid1 & 0xFFFFFFFFu) + (mid2 & 0xFFFFFFFFu);
    const std::uint64_t lo = (low & 0xFFFFFFFFu) | (midSum << 32);
    const std::uint64_t hi = a1 * b1 + (mid1 >> 32) + (mid2 >> 32) + (midSum >> 32);
    std::uint64_t q = 0, r = 0;
    for (int bit = 127; bit >= 0; --bit) {
        const bool carry = (r >> 63) != 0;
        r = (r << 1) | (((bit >= 64 ? hi >> (bit - 64) : lo >> bit)) & 1u);
        q <<= 1;
        if (carry || r >= uc) {
            r -= uc;
            q |= 1u;
        }
    }
    return negative ? -static_cast<std::int64_t>(q) : static_cast<std::int64_t>(q);
}

// Where the segment crosses the window edge named by the first set bit of `code` (tested in
// the order above, below, right, left). The ends may lie anywhere in the 32-bit range: their
// differences take 33 bits and the product of two of them up to 66, so the cut is taken with
// mulDiv. It lies between the ends, so it fits 32 bits again.
constexpr void cutPoint(const Segment& s, int code, const Window& w, std::int32_t& x, std::int32_t& y) {
    const std::int64_t x0 = s.x0, y0 = s.y0, x1 = s.x1, y1 = s.y1;
    if (code & (Above | Below)) {
        const std::int64_t edge = (code & Above) ? w.ymax : w.ymin;
        x = static_cast<std::int32_t>(x0 + mulDiv(x1 - x0, edge - y0, y1 - y0));
        y = static_cast<std::int32_t>(edge);
    } else {
        const std::int64_t edge = (code & Right) ? w.xmax : w.xmin;
        y = static_cast<std::int32_t>(y0 + mulDiv(y1 - y0, edge - x0, x1 - x0));
        x = static_cast<std::int32_t>(edge);
    }
}

// One Cohen-Sutherland run. `onCut(end, before, after)` is told every cut: which end moved,
// the segment before and after the cut. Returns true when what remains lies inside (then `s`
// holds it), false when it lies wholly on one outer side (then `s` holds that remainder).
template <typename OnCut>
constexpr bool clipSegment(Segment& s, const Window& w, OnCut&& onCut) {
    // Each cut puts one end exactly on an edge and clears that bit for good, so at most four
    // cuts per end happen; the bound only guards against a window with min above max.
    for (int guard = 0; guard < 16; ++guard) {
        const int c0 = outcode(s.x0, s.y0, w.xmin, w.ymin, w.xmax, w.ymax);
        const int c1 = outcode(s.x1, s.y1, w.xmin, w.ymin, w.xmax, w.ymax);
        if ((c0 | c1) == 0) return true;
        if (c0 & c1) return false;
        const int end = c0 ? 0 : 1;
        const Segment before = s;
        std::int32_t x = 0, y = 0;
        cutPoint(s, end == 0 ? c0 : c1, w, x, y);
        if (end == 0) { s.x0 = x; s.y0 = y; } else { s.x1 = x; s.y1 = y; }
        onCut(end, before, s);
    }
    return false;
}

constexpr bool clipSegment(Segment& s, const Window& w) {
    return clipSegment(s, w, [](int, const Segment&, const Segment&) {});
}

// Float to int32 truncating toward zero, saturating instead of overflowing (a position far
// outside the screen times a size factor can leave the 32-bit range). The range is kept
// symmetric so that a rotation may negate the result.
inline std::int32_t truncateSaturated(float v) {
    if (!(v == v)) return 0;  // NaN from a NaN size factor: the centre
    if (v >= 2147483520.0f) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483520.0f) return -std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(v);
}

}  // namespace vectrex::engine
