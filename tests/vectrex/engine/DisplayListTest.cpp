// Queuing and the display list builder: what v_directDraw32 puts in the queue and which
// elements handlePipeline makes of it.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "EngineState.h"

using namespace enginetest;

namespace {

class DisplayList : public ::testing::Test {
protected:
    void SetUp() override { resetEngine(); }
    void TearDown() override { resetEngine(); }

    static std::vector<PipelineDisplayItem> build() {
        handlePipeline();
        return builtList();
    }
};

TEST_F(DisplayList, OrientationTurnsThePictureInQuarterTurns) {
    struct Case { int orientation; std::int32_t x, y; };
    // (100, 0) -> (0, 100) as queued for each orientation; outside 0-3 nothing turns.
    for (const Case c : {Case{0, 100, 0}, {1, 0, -100}, {2, -100, 0}, {3, 0, 100}, {4, 100, 0}, {-1, 100, 0}}) {
        orientation = c.orientation;
        v_directDraw32(0, 0, 100, 0, 64);
        EXPECT_EQ(pb[0].x1, c.x) << "orientation " << c.orientation;
        EXPECT_EQ(pb[0].y1, c.y) << "orientation " << c.orientation;
        handlePipeline();
    }
}

TEST_F(DisplayList, SizeAndOffsetGiveEngineCoordinates) {
    sizeX = 0.5f;
    sizeY = 2.0f;
    offsetX = 300;
    offsetY = -40;
    v_directDraw32(-1001, 7, 1000, -7, 64);
    EXPECT_EQ(pb[0].x0, 300 + -500);  // 300 - 500.5, truncated toward zero
    EXPECT_EQ(pb[0].y0, -40 + 14);
    EXPECT_EQ(pb[0].x1, 300 + 500);
    EXPECT_EQ(pb[0].y1, -40 - 14);
}

TEST_F(DisplayList, EmptyQueueGivesOnlyTheEndElement) {
    const auto list = build();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].type, PL_END);
    EXPECT_EQ(list[0].flags, 0);
    EXPECT_EQ(pipelineFilled, 0);
}

TEST_F(DisplayList, OneLineFromTheCentre) {
    v_directDraw32(0, 0, 10000, -300, 200);
    const auto list = build();
    ASSERT_EQ(typesOf(list), (std::vector<int>{PL_INTENSITY, PL_DRAW, PL_END}));
    EXPECT_EQ(list[0].intensity, 200);
    EXPECT_EQ(list[0].flags, PL_Z_DAC);
    const PipelineDisplayItem& line = list[1];
    EXPECT_EQ(line.scale, 100);
    EXPECT_EQ(line.xRate, 98);
    EXPECT_EQ(line.yRate, -2);
    EXPECT_EQ(line.flags, PL_AFTER_ZERO | PL_Y_LOAD | PL_Y_SELECT | PL_Y_DAC | PL_X_DAC | PL_BEAM_ON);
    EXPECT_EQ(line.base, &pb[0]);
    EXPECT_EQ(list[2].flags, PL_WAIT_BEFORE | PL_RAMP_BEFORE | PL_BLANK_BEFORE);
    EXPECT_EQ(pipelineFilled, 1);
    EXPECT_EQ(pipelineCounter, 0);
    EXPECT_EQ(cpb, &pb[0]);
}

TEST_F(DisplayList, NearStartGetsAMoveFarStartAZeroFirst) {
    struct Case { std::int32_t gap; std::vector<int> second; };
    const Case cases[] = {
        {50, {PL_MOVE, PL_DRAW}},             // within 100: no zero
        {3000, {PL_MOVE, PL_DRAW}},           // within resetToZeroDifMax: a move
        {5000, {PL_ZERO, PL_MOVE, PL_DRAW}},  // beyond: back to the centre first
    };
    for (const Case& c : cases) {
        v_directDraw32(0, 0, 1000, 0, 100);
        v_directDraw32(1000 + c.gap, 0, 1000 + c.gap, 800, 100);
        const auto list = build();
        std::vector<int> expected{PL_INTENSITY, PL_DRAW};
        expected.insert(expected.end(), c.second.begin(), c.second.end());
        expected.push_back(PL_END);
        EXPECT_EQ(typesOf(list), expected) << "gap " << c.gap;
    }
}

TEST_F(DisplayList, MoveAfterZeroCoversTheWholeStartPosition) {
    v_directDraw32(0, 0, 1000, 0, 100);
    v_directDraw32(9000, 2000, 9000, 3000, 100);
    const auto list = build();
    ASSERT_EQ(typesOf(list), (std::vector<int>{PL_INTENSITY, PL_DRAW, PL_ZERO, PL_MOVE, PL_DRAW, PL_END}));
    const auto& zero = list[2];
    EXPECT_EQ(zero.scale, 40);
    EXPECT_EQ(zero.flags, PL_WAIT_BEFORE | PL_RAMP_BEFORE | PL_BLANK_BEFORE);
    const auto& move = list[3];
    EXPECT_EQ(move.flags & (PL_WAIT_BEFORE | PL_AFTER_ZERO | PL_BEAM_ON), PL_WAIT_BEFORE | PL_AFTER_ZERO);
    EXPECT_EQ(move.wait, 40);
    EXPECT_EQ(move.scale, 90);
    EXPECT_EQ(move.xRate, 9000 / 92);
    EXPECT_EQ(move.yRate, 2000 / 92);
}

TEST_F(DisplayList, JoinedLinesKeepTheBeamOnOnlyWhenAsked) {
    struct Case { int beamOff; std::int32_t secondFlagsBeam; };
    for (const Case c : {Case{1, PL_BEAM_ON | PL_BLANK_BEFORE}, Case{0, 0}}) {
        beamOffBetweenConsecutiveDraws = c.beamOff;
        v_directDraw32(0, 0, 1000, 0, 100);
        v_directDraw32(1000, 0, 1000, 1000, 100);
        const auto list = build();
        ASSERT_EQ(typesOf(list), (std::vector<int>{PL_INTENSITY, PL_DRAW, PL_DRAW, PL_END})) << c.beamOff;
        EXPECT_EQ(list[2].flags & (PL_BEAM_ON | PL_BLANK_BEFORE), c.secondFlagsBeam) << c.beamOff;
    }
}

TEST_F(DisplayList, OrderIsFirstHintedThenLinesThenDots) {
    v_directDraw32(500, 500, 500, 500, 100);                      // a dot
    v_directDraw32(0, 0, 1000, 0, 100);                           // a line
    v_directDraw32Hinted(-2000, 0, -2000, 900, 100, PL_BASE_FIRST); // ordered first
    v_directDraw32(1000, 0, 1000, 1000, 100);                     // a line
    handlePipeline();
    std::vector<PipelineBaseItem*> order;
    for (const auto& e : builtList())
        if (e.type == PL_DRAW) order.push_back(e.base);
    EXPECT_EQ(order, (std::vector<PipelineBaseItem*>{&pb[2], &pb[1], &pb[3]}));
    const auto types = typesOf(builtList());
    EXPECT_EQ(types[types.size() - 2], PL_DOT);
    // The chain the builder walked: hinted, lines, dot.
    EXPECT_EQ(pb[2].next, &pb[1]);
    EXPECT_EQ(pb[1].next, &pb[3]);
    EXPECT_EQ(pb[3].next, &pb[0]);
    EXPECT_EQ(pb[0].prev, &pb[3]);
    EXPECT_EQ(pb[0].next, nullptr);
}

TEST_F(DisplayList, DotAfterItsMove) {
    v_directDraw32(300, 200, 300, 200, 120);
    const auto list = build();
    ASSERT_EQ(typesOf(list), (std::vector<int>{PL_INTENSITY, PL_MOVE, PL_DOT, PL_END}));
    EXPECT_EQ(list[2].flags, PL_WAIT_BEFORE | PL_RAMP_BEFORE | PL_BEAM_ON);
    EXPECT_EQ(list[2].scale, 5);
    EXPECT_EQ(list[3].flags, PL_WAIT_BEFORE | PL_BLANK_BEFORE);
    EXPECT_EQ(list[3].wait, 5);  // the dot's lit time
}

TEST_F(DisplayList, OptimizationOffZeroesBeforeEveryLine) {
    optimizationON = 0;
    v_directDraw32(0, 0, 1000, 0, 100);
    v_directDraw32(1000, 0, 1000, 1000, 100);  // joined, still re-zeroed
    EXPECT_EQ(pb[0].flags & PL_BASE_FORCE_ZERO, PL_BASE_FORCE_ZERO);
    EXPECT_EQ(pb[1].flags & PL_BASE_FORCE_ZERO, PL_BASE_FORCE_ZERO);
    EXPECT_EQ(typesOf(build()),
              (std::vector<int>{PL_INTENSITY, PL_ZERO, PL_DRAW, PL_ZERO, PL_MOVE, PL_DRAW, PL_END}));
}

TEST_F(DisplayList, HintsDecideTheZero) {
    v_directDraw32(0, 0, 1000, 0, 100);
    v_directDraw32Hinted(9000, 0, 9000, 500, 100, PL_BASE_FORCE_NO_ZERO);  // far, but no zero
    v_directDraw32Hinted(9000, 500, 9000, 900, 100, PL_BASE_FORCE_ZERO);   // joined, but zeroed
    EXPECT_EQ(typesOf(build()),
              (std::vector<int>{PL_INTENSITY, PL_DRAW, PL_MOVE, PL_DRAW, PL_ZERO, PL_MOVE, PL_DRAW, PL_END}));
}

TEST_F(DisplayList, RateFlagsFollowWhatTheDacAndTheYHoldAlready) {
    v_directDraw32(0, 0, 0, 1000, 100);        // Y 9 (1000/107), X 0
    v_directDraw32(0, 1000, 1000, 1000, 100);  // Y drops to 0: the longer settle
    v_directDraw32(1000, 1000, 2000, 1000, 100);  // same rates again: nothing to load
    const auto list = build();
    ASSERT_EQ(typesOf(list), (std::vector<int>{PL_INTENSITY, PL_DRAW, PL_DRAW, PL_DRAW, PL_END}));
    EXPECT_EQ(list[1].flags & (PL_Y_LOAD | PL_Y_DAC | PL_X_DAC | PL_Y_TO_ZERO), PL_Y_LOAD | PL_Y_DAC | PL_X_DAC);
    EXPECT_EQ(list[2].flags & (PL_Y_LOAD | PL_Y_DAC | PL_X_DAC | PL_Y_TO_ZERO),
              PL_Y_LOAD | PL_Y_DAC | PL_Y_TO_ZERO | PL_X_DAC);
    EXPECT_EQ(list[3].flags & (PL_Y_LOAD | PL_Y_DAC | PL_X_DAC | PL_Y_TO_ZERO), 0);
    EXPECT_EQ(list[3].flags & PL_SAME_LOW_BYTE, PL_SAME_LOW_BYTE);  // 10 cycles again
}

TEST_F(DisplayList, BrightnessIsClampedToTheDacRange) {
    v_directDraw32(0, 0, 100, 0, -20);
    v_directDraw32(0, 0, 100, 0, 900);
    EXPECT_EQ(pb[0].brightness, 0);
    EXPECT_EQ(pb[1].brightness, 255);
}

TEST_F(DisplayList, LabelsAreCutTo79Characters) {
    char longLabel[200];
    std::memset(longLabel, 'a', sizeof longLabel - 1);
    longLabel[sizeof longLabel - 1] = '\0';
    v_directDraw32HintedDebug(0, 0, 100, 0, 64, 0, longLabel);
    v_directDraw32HintedDebug(0, 0, 100, 0, 64, 0, "ship");
    v_directDraw32(0, 0, 100, 0, 64);
    EXPECT_EQ(std::strlen(pb[0].label), 79u);
    EXPECT_STREQ(pb[1].label, "ship");
    EXPECT_STREQ(pb[2].label, "");
}

TEST_F(DisplayList, RefusedHintedLineLeavesNoHintForTheNext) {
    setCustomClipping(1, -100, -100, 100, 100);
    v_directDraw32Hinted(500, 500, 600, 600, 64, PL_BASE_HIDDEN);  // wholly outside: refused
    v_directDraw32(0, 0, 50, 0, 64);
    EXPECT_EQ(pipelineCounter, 1);
    EXPECT_EQ(pb[0].flags, 0);
}

// Lines far outside the screen are cut to a guard box in engine coordinates, so lengths and
// rates stay in range whatever was passed.
TEST_F(DisplayList, LinesFarOutsideAreCutToTheGuardBox) {
    struct Case { std::int32_t x0, y0, x1, y1; bool queued; };
    const Case cases[] = {
        {INT32_MIN, 0, INT32_MAX, 0, true},           // across the screen: the middle is kept
        {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MAX, false},  // wholly outside: dropped
        {0, 0, 2000000000, 1000000000, true},
    };
    for (const Case& c : cases) {
        v_directDraw32(c.x0, c.y0, c.x1, c.y1, 80);
        EXPECT_EQ(pipelineCounter, c.queued ? 1 : 0);
        for (const auto& e : build()) {
            if (e.type != PL_MOVE && e.type != PL_DRAW) continue;
            EXPECT_LE(std::abs(e.xRate), 100);
            EXPECT_LE(std::abs(e.yRate), 100);
            EXPECT_GE(e.scale, 5);
        }
    }
    sizeX = 1e30f;  // a size factor that takes every position out of the int range
    v_directDraw32(-5, 0, 5, 0, 80);
    ASSERT_EQ(pipelineCounter, 1);
    EXPECT_EQ(pb[0].x0, -(1 << 17));
    EXPECT_EQ(pb[0].x1, 1 << 17);
}

// The pipeline window's frame is drawn as queued, never clipped: with its corners at the ends
// of the 32-bit range each side is a distance of 2^32 - 1, which takes the longest ramp and
// the largest rates along the side, pointing its way (a wrapped length or rate would turn
// it), and the move to its first corner too.
TEST_F(DisplayList, APipelineWindowAtTheEndsOfTheRangeDrawsItsFramePointingItsWay) {
    clipActive = 1;
    clipminX = INT32_MIN;
    clipminY = INT32_MIN;
    clipmaxX = INT32_MAX;
    clipmaxY = INT32_MAX;
    const auto list = build();
    struct Side { std::int32_t xRate, yRate; };
    const Side sides[] = {{0, 127}, {127, 0}, {0, -127}, {-127, 0}};  // up, right, down, left
    std::vector<const PipelineDisplayItem*> lines;
    for (const auto& e : list)
        if (e.type == PL_DRAW) lines.push_back(&e);
    ASSERT_EQ(lines.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i]->scale, 0xFFFF);
        EXPECT_EQ(lines[i]->xRate, sides[i].xRate);
        EXPECT_EQ(lines[i]->yRate, sides[i].yRate);
    }
    for (const auto& e : list) {
        if (e.type != PL_MOVE) continue;
        EXPECT_EQ(e.scale, 0xFFFF);
        EXPECT_EQ(e.xRate, -127);  // to the lower left corner
        EXPECT_EQ(e.yRate, -127);
    }
}

// Capacity: every scene asks for more than the display array holds.
TEST_F(DisplayList, FullQueueRefusesLinesAndNeverOverrunsTheList) {
    struct Scene { const char* name; int lines; int (*line)(int i, std::int32_t* xy); int perLine; };
    const Scene scenes[] = {
        {"joined polyline", 3500, [](int i, std::int32_t* xy) {
             xy[0] = (i % 2) * 1000; xy[1] = i; xy[2] = ((i + 1) % 2) * 1000; xy[3] = i + 1; return 100; }, 1},
        {"separate lines near each other", 3000, [](int i, std::int32_t* xy) {
             xy[0] = 0; xy[1] = (i % 50) * 300; xy[2] = 1000; xy[3] = (i % 50) * 300; return 100; }, 2},
        {"far apart, brightness changing", 3000, [](int i, std::int32_t* xy) {
             xy[0] = (i % 2) ? 9000 : -9000; xy[1] = 100; xy[2] = xy[0]; xy[3] = 900; return 60 + i % 2; }, 4},
    };
    for (const Scene& s : scenes) {
        int accepted = 0;
        for (int i = 0; i < s.lines; ++i) {
            std::int32_t xy[4];
            const int before = pipelineCounter;
            const int brightness = s.line(i, xy);
            v_directDraw32(xy[0], xy[1], xy[2], xy[3], brightness);
            accepted += pipelineCounter - before;
        }
        EXPECT_LE(accepted * s.perLine, PIPELINE_DISPLAY_ITEMS) << s.name;
        EXPECT_GT(accepted * s.perLine, PIPELINE_DISPLAY_ITEMS - 8) << s.name;  // the array is used up
        const auto list = build();
        int drawn = 0;
        for (const auto& e : list) drawn += e.type == PL_DRAW;
        EXPECT_EQ(drawn, accepted) << s.name << ": every queued line is built";
        EXPECT_EQ(list.back().type, PL_END) << s.name;
        EXPECT_EQ(pipelineDropped, s.lines - accepted) << s.name;
    }
}

TEST_F(DisplayList, OnceALineIsRefusedTheRestOfTheFrameIsToo) {
    // Far-apart lines use up the list; a short joined line would still fit one element.
    for (int i = 0;; ++i) {
        const int before = pipelineCounter;
        v_directDraw32((i % 2) ? 9000 : -9000, 0, (i % 2) ? 9000 : -9000, 900, 60 + i % 2);
        if (pipelineCounter == before) break;  // the first refusal: four elements did not fit
    }
    const int queued = pipelineCounter;
    const PipelineBaseItem last = pb[queued - 1];
    v_directDraw32(last.x1, last.y1, last.x1 + 50, last.y1, last.brightness);
    EXPECT_EQ(pipelineCounter, queued);
    handlePipeline();
    EXPECT_EQ(pipelineDropped, 2);
    // A new frame queues again.
    v_directDraw32(0, 0, 100, 0, 60);
    EXPECT_EQ(pipelineCounter, 1);
}

TEST_F(DisplayList, AQueueEmptiedBySetUpStartsAFreshFrame) {
    // A frame that ran out of room, then the interface set up again: the set-up empties the
    // queue without building it. The lines queued next belong to a new frame.
    for (int i = 0; i < 1000; ++i) {
        const std::int32_t x = (i % 2) ? 9000 : -9000;
        v_directDraw32(x, 0, x, 900, 60 + i % 2);
    }
    ASSERT_LT(pipelineCounter, 1000);
    pipelineCounter = 0;
    cpb = pb;
    cpb->flags = 0;
    cpb->label[0] = '\0';
    v_directDraw32(0, 0, 100, 0, 60);
    EXPECT_EQ(pipelineCounter, 1);
    handlePipeline();
    EXPECT_EQ(pipelineDropped, 0);
}

}  // namespace
