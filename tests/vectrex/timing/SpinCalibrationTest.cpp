// The delay loop's calibration: from one timed run of the loop to the factor every spin's
// pass count is scaled by, and what a cycle wait then lasts on processors of other speeds.
#include <gtest/gtest.h>

#include <cstdint>

#include "EngineMath.h"
#include "SpinCalibration.h"

using namespace vectrex::engine;

namespace {

constexpr std::uint32_t kPasses = 1u << 18;  // what the Pi platform times

// Microseconds kPasses take on a loop of `passesPerNs`, as the 1 MHz timer counts them.
std::uint32_t timedUs(double passesPerNs) { return static_cast<std::uint32_t>(kPasses / passesPerNs / 1000.0); }

double scaleOf(std::uint32_t s) { return s / 65536.0; }

}  // namespace

TEST(SpinScale, RatesNearTheFormulaKeepItUnchanged) {
    // 262144 passes take 1130 us at 0.232 passes/ns; within 10 % either way the formula stays.
    for (const std::uint32_t us : {1130u, 1129u, 1131u, 1028u, 1255u}) {
        EXPECT_EQ(spinScale(kPasses, us), kSpinScaleOne) << us << " us";
    }
    // Just outside the band the loop is scaled.
    EXPECT_NE(spinScale(kPasses, 1026u), kSpinScaleOne);
    EXPECT_NE(spinScale(kPasses, 1258u), kSpinScaleOne);
}

TEST(SpinScale, FasterAndSlowerLoopsAreScaledByTheirRate) {
    struct Case { std::uint32_t us; double scale; };
    const Case cases[] = {
        {565, 2.0},    // twice the formula's speed: twice the passes
        {187, 6.042},  // a fast board, about 1.4 passes per ns
        {2260, 0.5},   // half the speed: half the passes
        {791, 1.428},  // the same processor at 1 GHz instead of 700 MHz
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(scaleOf(spinScale(kPasses, c.us)), c.scale, 0.001) << c.us << " us";
    }
}

TEST(SpinScale, NoMeasurementOrAnUnbelievableOneIsBounded) {
    EXPECT_EQ(spinScale(kPasses, 0), kSpinScaleOne);  // the timer never moved
    EXPECT_EQ(spinScale(0, 1000), kSpinScaleOne);
    EXPECT_EQ(spinScale(kPasses, 1), kSpinScaleOne * kSpinScaleLimit);
    EXPECT_EQ(spinScale(kPasses, 0xFFFFFFFFu), kSpinScaleOne / kSpinScaleLimit);
}

TEST(ScaledPasses, RoundsKeepsAtLeastOnePassAndSaturates) {
    struct Case { std::uint32_t passes, scale, expected; };
    const Case cases[] = {
        {433, kSpinScaleOne, 433},            // the formula unchanged
        {0, 2 * kSpinScaleOne, 0},            // nothing asked, nothing spun
        {433, 2 * kSpinScaleOne, 866},
        {433, kSpinScaleOne / 2, 217},        // 216.5 rounds up
        {1, kSpinScaleOne / 16, 1},           // a spin asked for still turns once
        {0xFFFFFFFFu, 16 * kSpinScaleOne, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scaledPasses(c.passes, c.scale), c.expected) << c.passes << " x " << c.scale;
    }
}

TEST(SpinCalibration, CycleWaitsLastAbout940NsPerCycleOnEveryProcessor) {
    // A loop of each speed is timed as the Pi platform times it; every cycle wait the engine
    // asks for, from 1 to a 65535-cycle ramp, then lasts n x 940 ns within the tolerance band
    // (plus the formula's own 1 % and the timer's 1 us step).
    for (const double rate : {0.116, 0.232, 0.245, 0.33, 0.7, 1.4, 3.0}) {
        const std::uint32_t s = spinScale(kPasses, timedUs(rate));
        for (const std::uint32_t n : {2u, 8u, 40u, 1000u, 30000u, 65535u}) {
            const double ns = scaledPasses(spinPasses(cycleNs(n)), s) / rate;
            EXPECT_NEAR(ns / (940.0 * n), 1.0, 0.12) << rate << " passes/ns, " << n << " cycles";
        }
    }
}
