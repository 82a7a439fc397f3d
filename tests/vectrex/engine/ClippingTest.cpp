// The custom window on requests and the pipeline window on the queue at build time.
#include <gtest/gtest.h>

#include "EngineState.h"

using namespace enginetest;

namespace {

struct Line {
    std::int32_t x0, y0, x1, y1;
    bool operator==(const Line&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Line& l) {
    return os << "(" << l.x0 << "," << l.y0 << ")-(" << l.x1 << "," << l.y1 << ")";
}

Line lineOf(const PipelineBaseItem& it) { return {it.x0, it.y0, it.x1, it.y1}; }

class Clipping : public ::testing::Test {
protected:
    void SetUp() override { resetEngine(); }
    void TearDown() override { resetEngine(); }

    // The lines the last build drew, in list order, from their base items.
    static std::vector<Line> drawnLines() {
        std::vector<Line> out;
        for (const auto& e : builtList())
            if (e.type == PL_DRAW) out.push_back(lineOf(*e.base));
        return out;
    }
};

TEST_F(Clipping, CustomWindowCutsInCallerCoordinatesBeforeSizing) {
    setCustomClipping(1, -1000, -1000, 1000, 1000);
    sizeX = 2.0f;
    offsetY = 50;
    v_directDraw32(-3000, 0, 500, 0, 64);
    ASSERT_EQ(pipelineCounter, 1);
    EXPECT_EQ(lineOf(pb[0]), (Line{-2000, 50, 1000, 50}));
    v_directDraw32(2000, 2000, 3000, 3000, 64);  // wholly outside: nothing queued
    EXPECT_EQ(pipelineCounter, 1);
}

TEST_F(Clipping, CustomClipOfAnInvisibleLineMarksItsStart) {
    std::int32_t x0 = 2000, y0 = 0, x1 = 3000, y1 = 10;
    cohen_sutherlandCustom(&x0, &y0, &x1, &y1, -1000, -1000, 1000, 1000);
    EXPECT_EQ(x0, 1000000);
    EXPECT_EQ(x1, 3000);  // the rest is left as it was
    std::int32_t a = 0, b = -5000, c = 0, d = 5000;  // vertical: the cut keeps x exactly
    cohen_sutherlandCustom(&a, &b, &c, &d, -1000, -1000, 1000, 1000);
    EXPECT_EQ((Line{a, b, c, d}), (Line{0, -1000, 0, 1000}));
}

TEST_F(Clipping, OutcodesOnAndAroundTheWindow) {
    struct Case { int x, y, code; };
    for (const Case c : {Case{0, 0, 0}, {10, 10, 0}, {-10, -10, 0}, {0, 11, 1}, {0, -11, 2}, {11, 0, 4},
                         {-11, 0, 8}, {11, 11, 5}, {-11, -11, 10}}) {
        EXPECT_EQ(compute_outcode(c.x, c.y, -10, -10, 10, 10), c.code) << c.x << "," << c.y;
    }
}

// Keep-outside clipping at build time (the calibration overlay's mode), default window
// (-10000, 0)-(10000, 15000). The window's frame comes first in every list.
TEST_F(Clipping, KeepOutsideReplacesEachLineByItsOutsidePieces) {
    const Line frame[] = {{-10000, 0, -10000, 15000}, {-10000, 15000, 10000, 15000},
                          {10000, 15000, 10000, 0}, {10000, 0, -10000, 0}};
    struct Case { Line in; std::vector<Line> out; };
    const Case cases[] = {
        {{-20000, 5000, 20000, 5000}, {{-20000, 5000, -10000, 5000}, {10000, 5000, 20000, 5000}}},
        {{-5000, 5000, 5000, 6000}, {}},                                  // wholly inside
        {{-5000, 20000, 5000, 21000}, {{-5000, 20000, 5000, 21000}}},     // wholly above
        {{0, 5000, 0, 30000}, {{0, 15000, 0, 30000}}},                    // out through the top
    };
    for (const Case& c : cases) {
        clipActive = 1;
        clipMode = 1;
        v_directDraw32(c.in.x0, c.in.y0, c.in.x1, c.in.y1, 70);
        handlePipeline();
        std::vector<Line> expected(std::begin(frame), std::end(frame));
        expected.insert(expected.end(), c.out.begin(), c.out.end());
        EXPECT_EQ(drawnLines(), expected) << c.in;
        // The clipped item is hidden, its pieces exempt from further clipping.
        EXPECT_EQ(pb[0].brightness, 70);
        for (int i = 5; i < 5 + static_cast<int>(c.out.size()); ++i) EXPECT_EQ(pb[i].brightness, 70);
    }
}

TEST_F(Clipping, KeepInsideCutsToTheWindowAndHidesWhatIsOutside) {
    clipActive = 1;
    clipMode = 0;
    v_directDraw32(-20000, 5000, 20000, 5000, 70);
    v_directDraw32(-5000, 20000, 5000, 21000, 70);
    handlePipeline();
    const auto lines = drawnLines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[4], (Line{-10000, 5000, 10000, 5000}));
}

TEST_F(Clipping, OverlayTextIsExemptAndOrderedFirst) {
    clipActive = 1;
    v_directDraw32(0, 0, 0, 20000, 70);  // crosses the window
    commonHints = PL_BASE_FIRST | PL_BASE_NO_CLIP;
    v_directDraw32(-500, 1000, 500, 1000, 127);  // inside, but exempt
    commonHints = 0;
    handlePipeline();
    const auto lines = drawnLines();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], (Line{-500, 1000, 500, 1000}));
    EXPECT_EQ(lines[5], (Line{0, 15000, 0, 20000}));
}

TEST_F(Clipping, OtherModesLeaveTheQueueAlone) {
    clipActive = 1;
    clipMode = 7;
    v_directDraw32(-20000, 5000, 20000, 5000, 70);
    handlePipeline();
    const auto lines = drawnLines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[4], (Line{-20000, 5000, 20000, 5000}));
}

TEST_F(Clipping, PiecesOfAFullQueueAreDroppedNotWrittenPastIt) {
    // Lines crossing the window on both sides each leave two pieces; a full queue has no room
    // for most of them.
    int queued = 0;
    for (int i = 0; i < PIPELINE_BASE_ITEMS; ++i) {
        v_directDraw32(-20000, i % 15000, 20000, i % 15000, 70 + i % 2);
        queued = pipelineCounter;
    }
    clipActive = 1;
    handlePipeline();
    const auto list = builtList();
    EXPECT_EQ(list.back().type, PL_END);
    EXPECT_LE(list.size(), static_cast<size_t>(PIPELINE_DISPLAY_ITEMS));
    EXPECT_GT(pipelineDropped, PIPELINE_BASE_ITEMS - queued);  // pieces were dropped too
}

}  // namespace
