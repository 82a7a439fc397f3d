// The replay's VIA traffic and its timing in VIA cycles, on the scripted VIA.
#include <gtest/gtest.h>

#include <string>

#include "TrafficFixture.h"

using namespace enginetest;

namespace {

using Replay = Traffic;

TEST_F(Replay, EmptyListOnlyBlanksAndZeroes) {
    buildAndReplay();
    EXPECT_EQ(writes(), (std::vector<Write>{{PCR, 0xCE}, {PCR, 0xCC}}));
    EXPECT_EQ(log().size(), 2u);  // no reads either
}

// A vertical rate falling to 0 takes the longer settle: 13 waits, 11 right after a zero
// (the zero's release already took the time of its write).
TEST_F(Replay, VerticalRateDroppingToZeroSettlesLonger) {
    struct Line { std::int32_t x0, y0, x1, y1; };
    struct Case { const char* name; Line first, second; bool afterZero; double settle; };
    const Case cases[] = {
        // A dot, whose move leaves Y at 1000 / 12, then a dot level with it.
        {"move after a dot", {0, 1000, 0, 1000}, {500, 1000, 500, 1000}, false, 13},
        // A line up to (0, 1000), then one 6000 away: zero, and a move along the X axis.
        {"move after a zero", {0, 0, 0, 1000}, {6000, 0, 6000, 500}, true, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        v_directDraw32(c.first.x0, c.first.y0, c.first.x1, c.first.y1, 100);
        v_directDraw32(c.second.x0, c.second.y0, c.second.x1, c.second.y1, 100);
        buildAndReplay();
        // The second move's Y load: multiplexer off, DAC 0, offset channel, Y channel.
        const std::size_t first = find(ORB, 0x81, find(PCR, 0xEE));
        const std::vector<Write> after = writes(first);
        ASSERT_GE(after.size(), 4u);
        const std::vector<Write> yLoad(after.begin(), after.begin() + 4);
        EXPECT_EQ(yLoad, (std::vector<Write>{{ORB, 0x81}, {ORA, 0}, {ORB, 0x82}, {ORB, 0x80}}));
        const std::size_t y = find(ORB, 0x80, first);
        std::size_t settleFrom = y;
        if (c.afterZero) {
            settleFrom = y + 1;
            EXPECT_EQ(log()[settleFrom].reg, PCR);
            EXPECT_EQ(log()[settleFrom].value, 0xCE);
        }
        const std::size_t xOff = find(ORB, 0x81, settleFrom);
        EXPECT_NEAR(cyclesBetween(settleFrom, xOff), afterWait(c.settle), kSpinTolerance);
        handlePipeline();
    }
}

TEST_F(Replay, DotComesOnTwelveWaitsAfterItsMoveAndStaysFive) {
    v_directDraw32(300, 200, 300, 200, 100);
    buildAndReplay();
    const std::size_t start = find(T1CH, 0);
    const double rampEnd = log()[start].cycle + 5;  // the move is 5 cycles long
    const std::size_t seen = rampEndSeen(start);
    EXPECT_GE(log()[seen].cycle, rampEnd);
    // Polled: the read before the one that saw the flag came before it was up (the 6522
    // raises it 1.5 cycles after the count runs out; the trace counts whole cycles).
    ASSERT_GT(seen, start + 1);
    EXPECT_FALSE(log()[seen - 1].write);
    EXPECT_LT(log()[seen - 1].cycle, rampEnd + 2.5);
    const std::size_t on = find(PCR, 0xEE, start);
    EXPECT_EQ(on, seen + 1);
    EXPECT_NEAR(cyclesBetween(seen, on), afterWait(12), kSpinTolerance);
    const std::size_t off = find(PCR, 0xCE, on);
    EXPECT_EQ(off, on + 1);
    EXPECT_NEAR(cyclesBetween(on, off), afterWait(5), kSpinTolerance);
    EXPECT_EQ(writes(off), (std::vector<Write>{{PCR, 0xCE}, {PCR, 0xCE}, {PCR, 0xCC}}));
}

// Two joined lines. Blanked between them, the second line's set-up blanks the first after
// DELAY_AFTER_T1_END_VALUE - spent - 5 waits (spent 3: only the Y channel is selected, the
// DAC already holds the new vertical rate). Kept on, nothing blanks and the hand-over is
// the 8-wait settle.
TEST_F(Replay, JoinedLinesHandOverWithOrWithoutBlanking) {
    struct Case { int beamOff; bool blanks; double wait; };
    for (const Case c : {Case{1, true, 20 - 3 - 5}, Case{0, false, 8}}) {
        SCOPED_TRACE(c.beamOff);
        beamOffBetweenConsecutiveDraws = c.beamOff;
        v_directDraw32(0, 0, 1000, 0, 100);     // X rate 1000 / 12 = 83
        v_directDraw32(1000, 0, 1000, 1000, 100);  // Y rate 83 too: no DAC write for it
        buildAndReplay();
        const std::size_t firstOn = find(PCR, 0xEE);
        const std::size_t seen = rampEndSeen(firstOn);
        const std::size_t select = seen + 1;
        EXPECT_EQ(log()[select].reg, ORB);
        EXPECT_EQ(log()[select].value, 0x80);
        const std::size_t next = select + 1;
        if (c.blanks) {
            EXPECT_EQ(log()[next].reg, PCR);
            EXPECT_EQ(log()[next].value, 0xCE);
            EXPECT_NEAR(cyclesBetween(seen, next), afterWait(c.wait, 2), kSpinTolerance);
        } else {
            EXPECT_NEAR(cyclesBetween(seen, select), afterWait(c.wait), kSpinTolerance);
            EXPECT_EQ(log()[next].reg, ORB);  // straight on to the X rate
            EXPECT_EQ(countWrites(Write{PCR, 0xEE}), 1);
        }
        handlePipeline();
    }
}

// A lit line, then a move, then the next element. The move's set-up is a merged hand-over
// (the line before is lit): it blanks that line. A merge, once made, holds until a zero, so a
// line after the move takes the merged set-up too: 8 waits after the move's ramp, its Y
// channel selected (spent 3), then DELAY_AFTER_T1_END_VALUE - 3 - 5 = 12 waits before the
// blanking (longer than the 7-wait settle), and the multiplexer off at once. A dot after the
// move is not a ramp: it comes on 12 waits after the move's end.
TEST_F(Replay, AfterAMergedHandOverTheNextRampTakesTheMergedSetUp) {
    v_directDraw32(0, 0, 1000, 0, 100);  // X rate 1000 / 12 = 83
    v_directDraw32(2000, 500, 2000, 1500, 100);  // move by (1000, 500): Y 41, X 83; line Y 83
    buildAndReplay();
    const std::size_t firstOn = find(PCR, 0xEE);
    const std::size_t lineEnd = rampEndSeen(firstOn);
    // The move's set-up: Y channel, DAC 41, then the merged blanking, 20 - 7 = 13 waits after
    // the rate is in (no waiting beyond that for the 7-wait settle).
    EXPECT_EQ(writes(lineEnd + 1).front(), (Write{ORB, 0x80}));
    const std::size_t moveBlank = find(PCR, 0xCE, lineEnd);
    EXPECT_EQ(moveBlank, lineEnd + 3);
    EXPECT_EQ(log()[moveBlank - 1].value, 41);
    EXPECT_NEAR(cyclesBetween(moveBlank - 1, moveBlank), afterWait(13), kSpinTolerance);
    EXPECT_EQ(log()[moveBlank + 1].reg, ORB);
    EXPECT_EQ(log()[moveBlank + 1].value, 0x81);
    // The line after the move.
    const std::size_t moveEnd = rampEndSeen(moveBlank);
    const std::vector<Write> setUp = writes(moveEnd + 1);
    ASSERT_GE(setUp.size(), 4u);
    EXPECT_EQ(std::vector<Write>(setUp.begin(), setUp.begin() + 3),
              (std::vector<Write>{{ORB, 0x80}, {PCR, 0xCE}, {ORB, 0x81}}));
    EXPECT_NEAR(cyclesBetween(moveEnd, moveEnd + 1), afterWait(8), kSpinTolerance);
    EXPECT_NEAR(cyclesBetween(moveEnd + 1, moveEnd + 2), afterWait(12), kSpinTolerance);
    EXPECT_NEAR(cyclesBetween(moveEnd + 2, moveEnd + 3), accessCycles(), kSpinTolerance);
    const std::size_t secondOn = find(PCR, 0xEE, moveEnd);
    EXPECT_EQ(log()[secondOn - 1].reg, T1CH);
    EXPECT_EQ(countWrites(Write{PCR, 0xEE}), 2);
    handlePipeline();

    // A dot after the move.
    v_directDraw32(0, 0, 1000, 0, 100);
    v_directDraw32(2000, 500, 2000, 500, 100);
    buildAndReplay();
    const std::size_t dotMoveEnd = rampEndSeen(find(PCR, 0xCE, rampEndSeen(find(PCR, 0xEE))));
    const std::size_t dotOn = dotMoveEnd + 1;
    EXPECT_EQ(log()[dotOn].reg, PCR);
    EXPECT_EQ(log()[dotOn].value, 0xEE);
    EXPECT_NEAR(cyclesBetween(dotMoveEnd, dotOn), afterWait(12), kSpinTolerance);
}

// With the beam kept on between joined lines, a merge still in force from an earlier move
// must not blank the second of two joined lines: it would be drawn dark.
TEST_F(Replay, AMergeInForceNeverBlanksALineJoinedWithTheBeamKeptOn) {
    beamOffBetweenConsecutiveDraws = 0;
    v_directDraw32(0, 0, 1000, 0, 100);
    v_directDraw32(2000, 500, 2000, 1500, 100);  // after a move: the merge is in force
    v_directDraw32(2000, 1500, 3000, 2500, 100);  // joined, the beam kept on: Y 83 held
    buildAndReplay();
    const std::size_t secondOn = find(PCR, 0xEE, find(PCR, 0xEE) + 1);
    const std::size_t secondEnd = rampEndSeen(secondOn);
    // The third line's set-up: no Y load (spent 1), the 8-wait hand-over and the 7-wait
    // settle, the multiplexer off and the X rate, the ramp; then only the end's blanking.
    EXPECT_EQ(writes(secondEnd + 1), (std::vector<Write>{{ORB, 0x81}, {ORA, 83}, {T1CH, 0},
                                                         {PCR, 0xCE}, {PCR, 0xCE}, {PCR, 0xCC}}));
    EXPECT_NEAR(cyclesBetween(secondEnd, secondEnd + 1), afterWait(8 + 7), 2 * kSpinTolerance);
    EXPECT_EQ(countWrites(Write{PCR, 0xEE}), 2);
}

TEST_F(Replay, FirstRampAfterAZeroReleasesItAfterTheZeroDelay) {
    v_directDraw32(6000, 3000, 6000, 3100, 100);  // beyond resetToZeroDifMax from the centre
    buildAndReplay();
    const std::size_t zero = find(PCR, 0xCC);
    const std::size_t release = find(PCR, 0xCE, zero);
    // 40 waits after the zero, then the move's Y load (Y channel, rate), the release, and
    // the 5-wait settle after it.
    EXPECT_NEAR(cyclesBetween(zero, zero + 1), afterWait(40), kSpinTolerance);
    EXPECT_EQ(writes(zero + 1)[1], (Write{ORA, 3000 / 62}));
    EXPECT_EQ(release, zero + 3);
    EXPECT_NEAR(cyclesBetween(release, release + 1), afterWait(5), kSpinTolerance);
}

TEST_F(Replay, SameLowByteWritesOnlyTheHighByte) {
    v_directDraw32(0, 0, 1000, 0, 100);
    v_directDraw32(1000, 0, 2000, 0, 100);  // 10 cycles again
    buildAndReplay();
    EXPECT_EQ(countWrites(Write{T1CL, 10}), 1);
    EXPECT_EQ(countWrites(Write{T1CH, 0}), 2);
}

TEST_F(Replay, ReplayingTheSameListGivesTheSameTraffic) {
    v_directDraw32(-3000, -3000, 3000, 3000, 90);
    v_directDraw32(3000, 3000, 3000, -3000, 40);
    v_directDraw32(100, 100, 100, 100, 127);
    buildAndReplay();
    const std::vector<Write> first = writes();
    clearLog();
    displayPipeline();
    EXPECT_EQ(writes(), first);
}

TEST_F(Replay, BrowseModeShowsOneLineBrightAndPrintsItsLabelOnce) {
    browseMode = 1;
    currentBrowsline = 1;
    v_directDraw32HintedDebug(0, 0, 1000, 0, 90, 0, "hull");
    v_directDraw32HintedDebug(1000, 0, 1000, 1000, 90, 0, "nose");
    v_directDraw32HintedDebug(1000, 1000, 0, 0, 90, 0, "tail");
    handlePipeline();
    clearLog();
    testing::internal::CaptureStdout();
    displayPipeline();
    displayPipeline();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "PL DRAW nose\r\n");
    // Brightness loads: 50 for all, 127 before line 1, 50 again before line 2; the list's
    // own intensity element writes nothing.
    std::vector<std::uint8_t> zLoads;
    const auto w = writes();
    for (std::size_t i = 1; i < w.size(); ++i)
        if (w[i] == Write{ORB, 0x04} && w[i - 1].first == ORA) zLoads.push_back(w[i - 1].second);
    EXPECT_EQ(zLoads, (std::vector<std::uint8_t>{50, 127, 50, 50, 127, 50}));
    EXPECT_EQ(std::count(w.begin(), w.end(), Write{ORB, 0x84}), 0);
}

TEST_F(Replay, LeavesTheShadowsUnknownForTheDirectCalls) {
    v_directDraw32(0, 0, 1000, 0, 90);
    buildAndReplay();
    EXPECT_EQ(currentPortA, 256);
    EXPECT_EQ(currentYSH, 256);
    EXPECT_EQ(currentZSH, 256);
}

// The trace lines, including the label of the first line of the list (kept when the build
// hands the queue back for the next frame).
TEST_F(Replay, TraceLinesWithMyDebug) {
    myDebug = 1;
    testing::internal::CaptureStdout();
    v_directDraw32HintedDebug(0, 0, 1000, 0, 90, 0, "hull");
    v_directDraw32(6000, 3000, 6000, 3000, 90);
    buildAndReplay();
    const std::string out = testing::internal::GetCapturedStdout();
    myDebug = 0;
    for (const char* line : {"x0,y0,x1,y2: 0,0,1000,0\r\n", "Base pipeline has 2 items!\r\n",
                             "BASE 1: x,y: 1000,0 \r\n", "BASE 2: x,y: 830,0 :10\r\n",
                             "Display pipeline started...!\rPL Brightness  A = 5a\r\n",
                             "PL DRAW 830, 0 :10 - hull\r\n", "PL ZERO\rhandled 3 display elements...!\r\n",
                             "PL MOVE 5760, 2880 :60\r\n",
                             "PL Dot\rhandled 5 display elements...!\r\n"}) {
        EXPECT_NE(out.find(line), std::string::npos) << line;
    }
}

}  // namespace
