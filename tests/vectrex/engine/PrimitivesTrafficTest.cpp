// The direct path, the beam primitives and the move and draw calls, as VIA traffic.
#include <gtest/gtest.h>

#include <climits>

#include "TrafficFixture.h"

using namespace enginetest;

namespace {

using Primitives = Traffic;

TEST_F(Primitives, QueuingTouchesNoRegister) {
    for (int i = 0; i < 50; ++i) v_directDraw32(i * 100, 0, i * 100, 5000, 80);
    EXPECT_TRUE(log().empty());
}

TEST_F(Primitives, BrightnessAlreadyHeldCostsNoBusCycle) {
    v_setBrightness(77);
    EXPECT_EQ(writes(), (std::vector<Write>{{ORA, 77}, {ORB, 0x04}, {ORB, 0x01}}));
    EXPECT_NEAR(cyclesBetween(1, 2), afterWait(8 + 1), kSpinTolerance);  // settle plus isCranky
    clearLog();
    v_setBrightness(77);
    EXPECT_TRUE(log().empty());
}

TEST_F(Primitives, MoveToTheCentreIsAShortRampWithZeroRates) {
    v_directMove32(0, 0);
    EXPECT_EQ(writes(), (std::vector<Write>{{PCR, 0xCC}, {PCR, 0xCE}, {ORB, 0x00}, {ORA, 0}, {ORB, 0x01},
                                            {T1CL, 5}, {T1CH, 0}}));
    EXPECT_EQ(currentScale, 5);
    EXPECT_EQ(consecutiveDraws, 0);
}

TEST_F(Primitives, DirectLineNearTheBeamStartsWhereTheBeamIs) {
    usePipeline = 0;
    v_directDraw32(0, 0, 1000, 0, 90);
    const std::size_t firstLine = log().size();
    v_directDraw32(1080, 0, 2000, 500, 90);  // 80 from the beam: no move of its own
    std::size_t ramps = 0;
    for (std::size_t i = firstLine; i < log().size(); ++i) ramps += log()[i].write && log()[i].reg == T1CH;
    EXPECT_EQ(ramps, 1u);
    EXPECT_EQ(currentCursorX, 2000);
    EXPECT_EQ(consecutiveDraws, 2);
}

TEST_F(Primitives, DirectLineFarAwayReZeroesAndMovesFromTheCentre) {
    usePipeline = 0;
    v_directDraw32(0, 0, 1000, 0, 90);
    const std::size_t second = log().size();
    v_directDraw32(-9000, 300, -8000, 300, 90);
    const auto w = writes(second);
    ASSERT_GE(w.size(), 2u);
    EXPECT_EQ(w[0], (Write{PCR, 0xCE}));  // brightness unchanged: no Z load first
    EXPECT_EQ(w[1], (Write{PCR, 0xCC}));
    // The move covers the whole start position: 90 cycles from the centre.
    EXPECT_EQ(std::count(w.begin(), w.end(), Write{T1CL, 90}), 1);
    EXPECT_EQ(consecutiveDraws, 1);
}

TEST_F(Primitives, DirectLineAfterAMoveUsesItsOwnLength) {
    // A move of 90 cycles, then a line of 10: timer 1's low byte must be rewritten.
    usePipeline = 0;
    v_directDraw32(-9000, 300, -8000, 300, 90);
    EXPECT_EQ(countWrites(Write{T1CL, 90}), 1);
    EXPECT_EQ(countWrites(Write{T1CL, 10}), 1);
}

TEST_F(Primitives, DirectLineAfterTheCursorRanAwayReZeroes) {
    usePipeline = 0;
    currentCursorX = INT32_MAX - 10;
    currentCursorY = -INT32_MAX + 10;
    v_directDeltaDraw32(30000, -30000, 90);  // the cursor stops at the end of the range
    EXPECT_EQ(currentCursorX, INT32_MAX);
    EXPECT_EQ(currentCursorY, -INT32_MAX);
    v_directDraw32(-100, 0, 100, 0, 90);
    EXPECT_EQ(countWrites({PCR, 0xCC}), 1);
    EXPECT_EQ(currentCursorX, 100);
    EXPECT_EQ(currentCursorY, 0);
}

TEST_F(Primitives, OptimizationOffReZeroesEveryDirectLine) {
    usePipeline = 0;
    optimizationON = 0;
    v_directDraw32(0, 0, 1000, 0, 90);
    v_directDraw32(1000, 0, 2000, 0, 90);
    EXPECT_EQ(countWrites(Write{PCR, 0xCC}), 2);
}

TEST_F(Primitives, DeltaDrawWithTheBrightnessHeldStartsWithTheYLoad) {
    v_setBrightness(60);
    clearLog();
    v_directDeltaDraw32(500, 500, 60);
    ASSERT_FALSE(writes().empty());
    EXPECT_EQ(writes()[0], (Write{ORB, 0x00}));
    const auto w = writes();
    const auto on = std::find(w.begin(), w.end(), Write{PCR, 0xEE});
    const auto start = std::find(w.begin(), w.end(), Write{T1CH, 0});
    EXPECT_LT(on, start);  // this call switches the beam on before the ramp
    EXPECT_EQ(w.back(), (Write{PCR, 0xCE}));
    EXPECT_EQ(currentCursorX, 500);
}

TEST_F(Primitives, VectorListsDwellBeforeAMoveOrTheEnd) {
    v_setScale(20);
    const std::int8_t list[] = {-1, 10, 10, -1, 0, 10, 0, 10, 0, 1, 0, 0};
    v_Draw_VLp(list);
    // Three ramps; the beam is on for the two draws.
    EXPECT_EQ(countWrites(Write{T1CH, 0}), 3);
    EXPECT_EQ(countWrites(Write{PCR, 0xEE}), 2);
    // Draw then draw: blanked DELAY_AFTER_T1_END_VALUE after the ramp; draw then move: 5 more.
    std::vector<double> offAfterEnd;
    for (std::size_t i = 0; i < log().size(); ++i)
        if (log()[i].write && log()[i].reg == PCR && log()[i].value == 0xCE) {
            std::size_t seen = i;
            while (!(log()[seen].reg == IFR && !log()[seen].write)) --seen;
            offAfterEnd.push_back(cyclesBetween(seen, i));
        }
    ASSERT_EQ(offAfterEnd.size(), 3u);
    EXPECT_NEAR(offAfterEnd[0], afterWait(20), kSpinTolerance);
    EXPECT_NEAR(offAfterEnd[1], afterWait(25), kSpinTolerance);
    EXPECT_NEAR(offAfterEnd[2], afterWait(25), kSpinTolerance);
}

TEST_F(Primitives, VectorListFirstEntryIsAlwaysDrawn) {
    v_setScale(20);
    const std::int8_t list[] = {1, 30, 30, 1, 0, 0};
    v_Draw_VLp(list);
    EXPECT_EQ(countWrites(Write{T1CH, 0}), 1);
    EXPECT_EQ(countWrites(Write{PCR, 0xEE}), 1);
}

TEST_F(Primitives, CornerExcursionRunsFullRatesBothWaysFromTheCentre) {
    v_deflok();
    const auto w = writes();
    EXPECT_EQ(std::count(w.begin(), w.end(), Write{PCR, 0xCC}), 3);
    EXPECT_EQ(std::count(w.begin(), w.end(), Write{ORA, 0x7F}), 2);
    EXPECT_EQ(std::count(w.begin(), w.end(), Write{ORA, 0x81}), 2);
    EXPECT_EQ(std::count(w.begin(), w.end(), Write{T1CH, 0}), 2);
    EXPECT_EQ(w.back(), (Write{PCR, 0xCC}));
    EXPECT_EQ(currentScale, 255);
}

TEST_F(Primitives, IntegratorOffsetsWithAndWithoutDriftCompensation) {
    struct Case { std::uint8_t calibration; bool compensate; std::vector<Write> expected; };
    const std::vector<Write> common{{ORB, 0x81}, {ORA, 0}, {ORB, 0x80}};
    const Case cases[] = {
        {0, true, {{ORB, 0x02}, {ORB, 0x01}}},
        {12, true, {{ORB, 0x82}, {ORA, 12}, {ORA, 0xFF}, {ORB, 0x83}}},
        {12, false, {{ORB, 0x02}, {ORB, 0x01}}},
    };
    for (const Case& c : cases) {
        clearLog();
        calibrationValue = c.calibration;
        currentPortA = 5;
        if (c.compensate) v_resetIntegratorOffsets();
        else v_resetIntegratorOffsets0();
        std::vector<Write> expected = common;
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(writes(), expected) << int(c.calibration) << " " << c.compensate;
        EXPECT_EQ(currentPortA, 256);
    }
}

TEST_F(Primitives, RefreshRateBecomesTheSwappedTimerCount) {
    struct Case { int hz, expected; };
    for (const Case c : {Case{50, 0x3075}, {100, 0x983A}, {25, 0x60EA}}) {
        v_setRefresh(c.hz);
        EXPECT_EQ(Vec_Rfrsh, c.expected) << c.hz;
    }
    // Refused, the count left as it was: a rate of 0 or below (it divides the clock), a
    // period beyond timer 2's 16 bits (22 Hz: 68181 cycles), one below the 1500 cycles the
    // frame boundary needs (1001 Hz), and the ends of the int range.
    for (const int hz : {0, -50, 22, 1, 1001, INT_MAX, INT_MIN}) {
        v_setRefresh(hz);
        EXPECT_EQ(Vec_Rfrsh, 0x60EA) << hz;
    }
    v_setRefresh(23);  // 65217 cycles: the longest period timer 2 holds at a whole rate
    EXPECT_EQ(Vec_Rfrsh, 0xC1FE);
    v_setRefresh(1000);  // 1500 cycles
    EXPECT_EQ(Vec_Rfrsh, 0xDC05);
}

}  // namespace
