// The spin delays and the System Timer calls on the scripted VIA, whose clock a test can
// place anywhere (next to a rollover of the low word) and whose timer it can unmap.
#include <gtest/gtest.h>

#include <sys/mman.h>

#include "TrafficFixture.h"
#include "bcm2835.h"

using namespace enginetest;

namespace {

using Timing = Traffic;

TEST_F(Timing, SpinDelaysTakeTheirTime) {
    const double t0 = scriptedVia().cycles();
    v_delayCycles(100);
    EXPECT_NEAR(scriptedVia().cycles() - t0, waitCycles(100), 0.5);
    const double t1 = scriptedVia().cycles();
    v_delayCycles(0);
    v_delayCycles(-7);
    delayNano(16);
    EXPECT_EQ(scriptedVia().cycles(), t1);
    delayNano(6667);
    EXPECT_NEAR(scriptedVia().cycles() - t1, 10.0, 0.1);
}

TEST_F(Timing, MarkWaitAcrossTheLowWordRollover) {
    // Sixteen microseconds before CLO rolls over.
    scriptedVia().now = ((std::uint64_t{1} << 32) - 16) * 3000;
    setMarkStart();
    EXPECT_EQ(markStartHi, 0u);
    EXPECT_EQ(markStartLo, 0xFFFFFFFFu - 14);  // aligned to the next microsecond
    waitMarkEnd(32);
    const std::uint64_t us = scriptedVia().now / 3000;
    EXPECT_EQ(us >> 32, 1u);
    EXPECT_GE(static_cast<std::uint32_t>(us), 17u);
    EXPECT_LE(static_cast<std::uint32_t>(us), 18u);
}

TEST_F(Timing, MeasureTimeRunsTimerOneForAHundredCycles) {
    measureTime();
    EXPECT_EQ(writes(), (std::vector<Write>{{T1CL, 100}, {T1CH, 0}}));
    const std::size_t start = find(T1CH, 0);
    EXPECT_GE(log().back().cycle - log()[start].cycle, 100.0);
    EXPECT_LT(log().back().cycle - log()[start].cycle, 100.0 + accessCycles() + 0.01);
}

TEST_F(Timing, UnmappedSystemTimerIsReportedOnceAndReadsZero) {
    bcm2835_st = reinterpret_cast<volatile uint32_t*>(MAP_FAILED);
    errdone = 0;
    testing::internal::CaptureStdout();
    setMarkStart();
    const unsigned us = v_micros();
    const unsigned ms = v_millis();
    waitMarkEnd(1000000);  // returns at once
    measureTime();         // still runs timer 1
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Read system time failed - try running with SUDO \r\n");
    EXPECT_EQ(us, 0u);
    EXPECT_EQ(ms, 0u);
    EXPECT_EQ(writes(), (std::vector<Write>{{T1CL, 100}, {T1CH, 0}}));
    errdone = 0;
}

}  // namespace
