// The engine's arithmetic: spin passes, ramp lengths, rates and the clipping cut.
#include <gtest/gtest.h>

#include <climits>

#include "EngineMath.h"

using namespace vectrex::engine;

TEST(SpinPasses, CycleWaitsGiveTheCalibratedPassCounts) {
    struct Case { std::uint32_t cycles, passes; };
    for (const Case c : {Case{2, 433}, {4, 870}, {5, 1088}, {6, 1307}, {8, 1744}, {0, 0}}) {
        EXPECT_EQ(spinPasses(cycleNs(c.cycles)), c.passes) << c.cycles << " cycles";
    }
}

TEST(SpinPasses, ShortSpinsAndTheFixedFractions) {
    EXPECT_EQ(spinPasses(0), 0u);
    EXPECT_EQ(spinPasses(16), 0u);
    EXPECT_EQ(spinPasses(17), 1u);  // q is 0 but a spin asked for still turns once
    EXPECT_EQ(spinPasses(238), 51u);  // a quarter cycle
    EXPECT_EQ(spinPasses(120), 22u);  // an eighth
    EXPECT_EQ(cycleNs(5'000'000), 0xFFFFFFFFu);  // saturates instead of wrapping to a short wait
}

TEST(SpinPasses, StayNearTheLoopSpeedOverTheWholeRange) {
    // 0.232 passes per ns within 1 % from ten microseconds to the longest wait the engine asks
    // for (a 65535-cycle ramp), and never decreasing with a longer spin.
    std::uint32_t previous = 0;
    for (std::uint32_t ns = 10000; ns < 62'000'000; ns = ns * 5 / 4) {
        const double ratio = spinPasses(ns) / (0.232 * ns);
        EXPECT_NEAR(ratio, 1.0, 0.01) << ns << " ns";
        EXPECT_GE(spinPasses(ns), previous);
        previous = spinPasses(ns);
    }
}

TEST(RampArithmetic, LengthsAndRatesForTypicalDistances) {
    struct Case { std::int32_t dx, dy; std::uint16_t length; std::int32_t xRate, yRate; };
    const Case cases[] = {
        {0, 0, 5, 0, 0},             // nothing to travel: the shortest ramp that settles
        {10000, -300, 100, 98, -2},
        {-450, 0, 5, -64, 0},        // -450 / (5 + 2)
        {499, 499, 5, 71, 71},
        {501, 0, 6, 62, 0},          // rounded up
        {65534, -65534, 656, 99, -99},
    };
    for (const Case& c : cases) {
        const std::uint16_t len = rampLength(c.dx, c.dy, 100);
        EXPECT_EQ(len, c.length) << c.dx << "," << c.dy;
        EXPECT_EQ(rampRate(c.dx, len, 2), c.xRate) << c.dx << "," << c.dy;
        EXPECT_EQ(rampRate(c.dy, len, 2), c.yRate) << c.dx << "," << c.dy;
    }
    EXPECT_EQ(dacByte(-64), 0xC0);
    EXPECT_EQ(dacByte(127), 0x7F);
}

TEST(RampArithmetic, ExtremeDistancesNeverWrap) {
    // The longest ramp timer 1 can count is 0xFFFF cycles; a longer one stops there, and the
    // rates stay inside the DAC with their signs, so the line points where it should.
    struct Case { std::int64_t dx, dy; int strength; std::uint16_t length; std::int32_t xRate, yRate; };
    const Case cases[] = {
        {std::int64_t{INT32_MIN}, 0, 100, 0xFFFF, -127, 0},
        {0, INT32_MAX, 100, 0xFFFF, 0, 127},
        {std::int64_t{INT32_MAX} - INT32_MIN, -(std::int64_t{INT32_MAX} - INT32_MIN), 10, 0xFFFF, 127, -127},
        {655350, 0, 10, 0xFFFF, 9, 0},        // exactly the longest ramp at the weakest strength
        {655351, -655351, 10, 0xFFFF, 9, -9},  // one unit more: held at the longest
        {65534, -1000, 10, 6554, 9, 0},
        {1000, 0, 0, 0xFFFF, 0, 0},            // no strength: the longest ramp, no division by 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy << " at " << c.strength);
        const std::uint16_t len = rampLength(c.dx, c.dy, c.strength);
        EXPECT_EQ(len, c.length);
        EXPECT_EQ(rampRate(c.dx, len, 2), c.xRate);
        EXPECT_EQ(rampRate(c.dy, len, 2), c.yRate);
    }
}

TEST(ClipCut, VerticalAndHorizontalCrossingsAreExact) {
    const Window w{-10000, 0, 10000, 15000};
    Segment v{1234, -500, 1234, 20000};
    ASSERT_TRUE(clipSegment(v, w));
    EXPECT_EQ(v, (Segment{1234, 0, 1234, 15000}));
    Segment h{-20000, 5000, 20000, 5000};
    ASSERT_TRUE(clipSegment(h, w));
    EXPECT_EQ(h, (Segment{-10000, 5000, 10000, 5000}));
}

TEST(ClipCut, DiagonalCutTruncatesTowardZero) {
    const Window w{-100, -100, 100, 100};
    Segment s{0, 0, 300, 200};  // leaves through the right edge at y = 200 * 100 / 300 = 66.67
    ASSERT_TRUE(clipSegment(s, w));
    EXPECT_EQ(s, (Segment{0, 0, 100, 66}));
    Segment n{0, 0, -300, -200};
    ASSERT_TRUE(clipSegment(n, w));
    EXPECT_EQ(n, (Segment{0, 0, -100, -66}));
}

TEST(ClipCut, EndsAtTheFarCornersOfTheIntRangeAreCutWithoutOverflow) {
    // (x1 - x0) * (edge - y0) is far beyond 32 bits here.
    const Window w{-1000, -1000, 1000, 1000};
    Segment s{-INT32_MAX, -INT32_MAX, INT32_MAX, INT32_MAX};
    ASSERT_TRUE(clipSegment(s, w));
    EXPECT_EQ(s, (Segment{-1000, -1000, 1000, 1000}));
    Segment outside{INT32_MIN, 5000, INT32_MAX, 5000};
    EXPECT_FALSE(clipSegment(outside, w));
}

TEST(ClipCut, AProductBeyond64BitsGivesTheExactCut) {
    // Ends at opposite corners of the 32-bit range: the differences take 33 bits and the
    // product (x1 - x0) * (edge - y0) of the cut up to 64 bits unsigned, beyond a signed 64-bit
    // number near the far edge (a 64-bit product wraps there and the cut lands elsewhere).
    struct Case { const char* what; Window w; Segment s, cut; };
    const Case cases[] = {
        // Product just below 2^63: x0 + (2^32 - 12346) * (2^31 + 1000) / (2^32 - 1) = -5173.
        {"edge near the middle", {INT32_MIN, INT32_MIN, INT32_MAX, 1000},
         {INT32_MIN, INT32_MIN, INT32_MAX - 12345, INT32_MAX}, {INT32_MIN, INT32_MIN, -5173, 1000}},
        // Product about 2^64: x0 + (2^32 - 1) * (2^32 - 2) / (2^32 - 1), where a 64-bit product
        // gives a point one unit short.
        {"upper edge near the top", {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX - 1},
         {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN, INT32_MAX - 1, INT32_MAX - 1}},
        {"right edge near the end", {INT32_MIN, INT32_MIN, INT32_MAX - 1, INT32_MAX},
         {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN, INT32_MAX - 1, INT32_MAX - 1}},
    };
    for (const Case& c : cases) {
        Segment s = c.s;
        ASSERT_TRUE(clipSegment(s, c.w)) << c.what;
        EXPECT_EQ(s, c.cut) << c.what;
    }
}

TEST(ClipCut, MulDivIsExactAcrossThe128BitProduct) {
    struct Case { std::int64_t a, b, c, q; };
    const Case cases[] = {
        {4294967295, 4294967293, 7, 2635249150932811776},
        {-4294967295, 4294967293, 7, -2635249150932811776},
        {8589934597, -8589934599, 8589934601, -8589934595},
        {std::int64_t{1} << 62, 4, 8, std::int64_t{1} << 61},
        {-7, 3, 2, -10},  // truncates toward zero
        {7, -3, -2, 10},
    };
    for (const Case& c : cases) EXPECT_EQ(mulDiv(c.a, c.b, c.c), c.q) << c.a << " * " << c.b << " / " << c.c;
}

TEST(SaturatedTruncation, KeepsTheRangeSymmetric) {
    EXPECT_EQ(truncateSaturated(1.9f), 1);
    EXPECT_EQ(truncateSaturated(-1.9f), -1);
    EXPECT_EQ(truncateSaturated(1e12f), INT32_MAX);
    EXPECT_EQ(truncateSaturated(-1e12f), -INT32_MAX);
    EXPECT_EQ(truncateSaturated(__builtin_nanf("")), 0);
}
