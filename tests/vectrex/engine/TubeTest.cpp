// Lines drawn through the engine, read off the emulated console's tube.
//
// Tolerance. The engine aims at rates of at most MAX_USED_STRENGTH (100) per cycle: a ramp
// of distance d gets the length L = ceil(max|d| / 100) and the rates d / (L + 2), truncated.
// The beam therefore covers trunc(d / (L + 2)) * L, which falls short of d by up to
// 2|d| / (L + 2) (the +2 that keeps the rates below the maximum) plus L (the truncation
// of the rate). A point reached through several ramps (a move from the centre, then a line)
// carries the sum of their shortfalls; the ideal beam adds nothing. The lit part of a line
// also starts a little after its ramp: the beam is switched on by the bus write after the
// one that starts timer 1, so the first |rate| units per VIA cycle of that write are dark.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "EngineState.h"
#include "Scenes.h"
#include "console/Console.h"
#include "console/Tube.h"
#include "console/TubeImage.h"
#include "viabus/viabus.h"

using namespace enginetest;
using quastron::console::Console;
using quastron::console::Segment;

namespace {

struct Pt {
    double x, y;
};

// Shortfall bound of one ramp of distance (dx, dy), per axis.
double rampTolerance(std::int64_t dx, std::int64_t dy) {
    const std::int64_t m = std::max(std::llabs(dx), std::llabs(dy));
    const std::int64_t len = std::max<std::int64_t>(5, (m + 99) / 100);
    return 2.0 * static_cast<double>(m) / static_cast<double>(len + 2) + static_cast<double>(len) + 1.0;
}

class OnTube : public ::testing::Test {
protected:
    static Console& console() { return Console::instance(); }

    void SetUp() override { start({}); }

    void start(const Console::Settings& settings) {
        console().configure(settings);
        vectrexinit(1);
        // As the library's start-up does: timer 1 drives RAMP, the shift register is off, so
        // CB2 (the blank line) follows the PCR.
        vectrexwrite(0xD00B, 0x80);
        resetEngine();
        // The state every frame starts in: offsets at 0, integrators held at the centre.
        v_resetIntegratorOffsets0();
        v_zeroWait();
        // One bus write in VIA cycles, for the dark start of a line.
        const auto t0 = console().now();
        vectrexwrite(0xD000, 0x01);
        writeCycles_ = static_cast<double>(console().now() - t0) / quastron::console::kTicksPerCycle;
        console().sync();
        already_ = console().tube().currentRefresh().segments.size();
    }
    void TearDown() override { resetEngine(); }

    // Lit segments since SetUp (or the last call).
    std::vector<Segment> drawn() {
        console().sync();
        const auto& all = console().tube().currentRefresh().segments;
        std::vector<Segment> out(all.begin() + static_cast<long>(already_), all.end());
        already_ = all.size();
        return out;
    }
    static std::vector<Segment> moving(const std::vector<Segment>& s) {
        std::vector<Segment> out;
        for (const auto& seg : s)
            if (!seg.isDot()) out.push_back(seg);
        return out;
    }
    static std::vector<Segment> dotsOf(const std::vector<Segment>& s) {
        std::vector<Segment> out;
        for (const auto& seg : s)
            if (seg.isDot()) out.push_back(seg);
        return out;
    }
    static void frame() {
        handlePipeline();
        displayPipeline();
    }
    // The dark start of a line: |rate| per cycle for the write that switches the beam on.
    double lag(std::int64_t dx, std::int64_t dy) const {
        const std::int64_t m = std::max(std::llabs(dx), std::llabs(dy));
        const std::int64_t len = std::max<std::int64_t>(5, (m + 99) / 100);
        return (static_cast<double>(m) / static_cast<double>(len + 2)) * (writeCycles_ + 1.0);
    }

    double writeCycles_ = 0;
    std::size_t already_ = 0;
};

#define EXPECT_POINT_NEAR(seg_x, seg_y, want_x, want_y, tol) \
    do {                                                     \
        EXPECT_NEAR(seg_x, want_x, tol);                     \
        EXPECT_NEAR(seg_y, want_y, tol);                     \
    } while (0)

struct LineCase {
    std::int32_t x0, y0, x1, y1, brightness;
};

const LineCase kLines[] = {
    {0, 0, 10000, -300, 100},
    {-12000, 8000, 9000, 8000, 127},
    {3000, -15000, 3000, 15000, 40},
    {-9000, -9000, -1000, -200, 80},
    {500, 500, 600, 450, 64},  // short: the 5-cycle minimum ramp
};

class LinesOnTube : public OnTube, public ::testing::WithParamInterface<bool> {};

TEST_P(LinesOnTube, EndWhereAskedWithTheirBrightness) {
    const bool queued = GetParam();
    for (const LineCase& c : kLines) {
        SCOPED_TRACE(::testing::Message() << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1);
        usePipeline = queued ? 1 : 0;
        currentCursorX = currentCursorY = 0;
        v_directDraw32(c.x0, c.y0, c.x1, c.y1, c.brightness);
        if (queued) frame();
        else v_zeroWait();
        const auto lines = moving(drawn());
        ASSERT_EQ(lines.size(), 1u);
        const Segment& s = lines[0];
        const double moveTol = (c.x0 == 0 && c.y0 == 0) ? 0.0 : rampTolerance(c.x0, c.y0);
        const double lineTol = rampTolerance(c.x1 - c.x0, c.y1 - c.y0);
        EXPECT_POINT_NEAR(s.x0, s.y0, c.x0, c.y0, moveTol + lag(c.x1 - c.x0, c.y1 - c.y0));
        EXPECT_POINT_NEAR(s.x1, s.y1, c.x1, c.y1, moveTol + lineTol);
        EXPECT_EQ(s.brightness, c.brightness);
    }
}

INSTANTIATE_TEST_SUITE_P(QueuedAndDirect, LinesOnTube, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Queued" : "Direct"; });

TEST_F(OnTube, ClosedPolygonCloses) {
    const double pi = 3.14159265358979323846;
    std::vector<Pt> corners;
    for (int i = 0; i < 8; ++i)
        corners.push_back({3000 + 8000 * std::cos(2 * pi * i / 8), -2000 + 8000 * std::sin(2 * pi * i / 8)});
    double tol = 0;
    for (int i = 0; i < 8; ++i) {
        const Pt a = corners[i], b = corners[(i + 1) % 8];
        const auto ax = static_cast<std::int32_t>(a.x), ay = static_cast<std::int32_t>(a.y);
        const auto bx = static_cast<std::int32_t>(b.x), by = static_cast<std::int32_t>(b.y);
        v_directDraw32(ax, ay, bx, by, 100);
        tol += rampTolerance(bx - ax, by - ay);
    }
    frame();
    const auto lines = moving(drawn());
    ASSERT_EQ(lines.size(), 8u);
    // Joined: each side starts where the one before ended, and the last ends at the first.
    for (int i = 1; i < 8; ++i) EXPECT_POINT_NEAR(lines[i].x0, lines[i].y0, lines[i - 1].x1, lines[i - 1].y1, lag(6200, 6200));
    EXPECT_POINT_NEAR(lines[7].x1, lines[7].y1, lines[0].x0, lines[0].y0, tol + lag(6200, 6200));
}

TEST_F(OnTube, DotIsADot) {
    v_directDraw32(4000, -3000, 4000, -3000, 127);
    frame();
    const auto segs = drawn();
    EXPECT_TRUE(moving(segs).empty());
    const auto dots = dotsOf(segs);
    ASSERT_EQ(dots.size(), 1u);
    EXPECT_POINT_NEAR(dots[0].x0, dots[0].y0, 4000, -3000, rampTolerance(4000, -3000));
    EXPECT_EQ(dots[0].brightness, 127);
    // Lit for the dot's 5 waits (7 VIA cycles), plus the bus write that blanks it.
    EXPECT_NEAR(dots[0].cycles, 5 * 940.0 / 666.667 + writeCycles_, writeCycles_ + 1);
}

TEST_F(OnTube, FarLineAfterAReZeroLandsFromTheCentre) {
    v_directDraw32(-14000, 10000, -6000, 10000, 100);
    v_directDraw32(6000, -12000, 14000, -12000, 100);  // far from the first: a zero first
    frame();
    const auto lines = moving(drawn());
    ASSERT_EQ(lines.size(), 2u);
    const double tol = rampTolerance(6000, -12000) + rampTolerance(8000, 0);
    EXPECT_POINT_NEAR(lines[1].x1, lines[1].y1, 14000, -12000, tol);
}

TEST_F(OnTube, JoinedLinesBlankBetweenThemOnlyWhenAsked) {
    for (const int beamOff : {1, 0}) {
        SCOPED_TRACE(beamOff);
        beamOffBetweenConsecutiveDraws = beamOff;
        v_directDraw32(-8000, 0, 0, 0, 100);
        v_directDraw32(0, 0, 0, 8000, 100);
        frame();
        const auto segs = drawn();
        ASSERT_EQ(moving(segs).size(), 2u);
        // Lit time from the first line's start to the second's end, against the time passed.
        const auto lines = moving(segs);  // kept: the references below point into it
        const Segment& first = lines[0];
        const Segment& second = lines[1];
        double lit = 0;
        for (const auto& s : segs)
            if (s.start >= first.start && s.start <= second.start) lit += s.cycles;
        const double span = static_cast<double>(second.start - first.start) / quastron::console::kTicksPerCycle +
                            second.cycles;
        if (beamOff) EXPECT_LT(lit, span - 1.0);  // dark while the second line's rates settle
        else EXPECT_NEAR(lit, span, 0.01);        // on all the way round the corner
        EXPECT_POINT_NEAR(second.x0, second.y0, first.x1, first.y1, lag(0, 8000));
    }
}

TEST_F(OnTube, OrientationTurnsThePicture) {
    struct Case { int orientation; double x, y; };
    for (const Case c : {Case{0, 9000, 3000}, {1, 3000, -9000}, {2, -9000, -3000}, {3, -3000, 9000}, {9, 9000, 3000}}) {
        SCOPED_TRACE(c.orientation);
        orientation = c.orientation;
        v_directDraw32(0, 0, 9000, 3000, 100);
        frame();
        const auto lines = moving(drawn());
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_POINT_NEAR(lines[0].x1, lines[0].y1, c.x, c.y, rampTolerance(9000, 3000));
    }
}

TEST_F(OnTube, SizeAndOffsetMoveAndScaleThePicture) {
    sizeX = 2.0f;
    sizeY = 0.5f;
    offsetX = 3000;
    offsetY = -2000;
    v_directDraw32(1000, 4000, 5000, 8000, 100);  // engine: (5000, 0) -> (13000, 2000)
    frame();
    const auto lines = moving(drawn());
    ASSERT_EQ(lines.size(), 1u);
    const double tol = rampTolerance(5000, 0) + rampTolerance(8000, 2000);
    EXPECT_POINT_NEAR(lines[0].x0, lines[0].y0, 5000, 0, rampTolerance(5000, 0) + lag(8000, 2000));
    EXPECT_POINT_NEAR(lines[0].x1, lines[0].y1, 13000, 2000, tol);
}

TEST_F(OnTube, CustomWindowShowsOnlyWhatIsInside) {
    setCustomClipping(1, -5000, -5000, 5000, 5000);
    v_directDraw32(-15000, 1000, 15000, 1000, 100);
    v_directDraw32(8000, 8000, 9000, 9000, 100);  // wholly outside
    frame();
    const auto lines = moving(drawn());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_POINT_NEAR(lines[0].x0, lines[0].y0, -5000, 1000, rampTolerance(-5000, 1000) + lag(10000, 0));
    EXPECT_POINT_NEAR(lines[0].x1, lines[0].y1, 5000, 1000, rampTolerance(-5000, 1000) + rampTolerance(10000, 0));
}

// The pipeline window (-10000, 0)-(10000, 15000), drawn as a frame of brightness 90.
TEST_F(OnTube, PipelineWindowKeepsTheInsideOrTheOutside) {
    struct Case { int mode; std::vector<std::pair<double, double>> spans; };  // x ranges lit at y 5000
    const Case cases[] = {
        {0, {{-10000, 10000}}},
        {1, {{-16000, -10000}, {10000, 16000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        clipActive = 1;
        clipMode = c.mode;
        v_directDraw32(-16000, 5000, 16000, 5000, 120);
        frame();
        std::vector<Segment> frameLines, pieces;
        for (const auto& s : moving(drawn())) (s.brightness == 90 ? frameLines : pieces).push_back(s);
        EXPECT_EQ(frameLines.size(), 4u);
        ASSERT_EQ(pieces.size(), c.spans.size());
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const double tol = rampTolerance(16000, 5000) + rampTolerance(20000, 0) + lag(6000, 0);
            EXPECT_NEAR(std::min(pieces[i].x0, pieces[i].x1), c.spans[i].first, tol);
            EXPECT_NEAR(std::max(pieces[i].x0, pieces[i].x1), c.spans[i].second, tol);
            EXPECT_NEAR(pieces[i].y0, 5000, tol);
        }
        clipActive = 0;
    }
}

TEST_F(OnTube, BadInputGivesADefinedPicture) {
    // Brightness 0 and 255 (a negative Z on the DAC) light nothing.
    v_directDraw32(0, 0, 5000, 0, 0);
    v_directDraw32(0, 0, 0, 5000, 255);
    frame();
    EXPECT_TRUE(drawn().empty());
    // A line across the whole int range is drawn through the guard box, a zero-length one
    // as a dot, and nothing else.
    v_directDraw32(INT32_MIN, 2000, INT32_MAX, 2000, 100);
    v_directDraw32(700, 700, 700, 700, 100);
    frame();
    const auto segs = drawn();
    ASSERT_EQ(moving(segs).size(), 1u);
    EXPECT_NEAR(moving(segs)[0].y0, 2000, rampTolerance(131072, 2000));
    // Dots: the dwell at the line's end, and the dot asked for.
    const auto dots = dotsOf(segs);
    ASSERT_EQ(dots.size(), 2u);
    EXPECT_POINT_NEAR(dots[1].x0, dots[1].y0, 700, 700, rampTolerance(700, 700));
}

TEST_F(OnTube, FullQueueDrawsEveryLineItKept) {
    for (int i = 0; i < 4000; ++i) v_directDraw32((i % 40) * 700 - 14000, (i / 40 % 40) * 700 - 14000,
                                                    (i % 40) * 700 - 13600, (i / 40 % 40) * 700 - 14000, 100);
    const int queued = pipelineCounter;
    frame();
    EXPECT_EQ(static_cast<int>(moving(drawn()).size()), queued);
    EXPECT_EQ(pipelineDropped, 4000 - queued);
}

// A busy game frame as the svgalib layer would queue it: every line of the list lights up
// on the tube, and a snapshot is left for a person to look at.
TEST_F(OnTube, BusyFrameDrawsEveryLineAndLeavesASnapshot) {
    const auto scene = enginebench::busyFrame();
    for (const auto& r : scene) v_directDraw32(r.x0, r.y0, r.x1, r.y1, r.brightness);
    handlePipeline();
    std::size_t lines = 0, dots = 0;
    for (const auto& e : builtList()) {
        lines += e.type == PL_DRAW;
        dots += e.type == PL_DOT;
    }
    displayPipeline();
    const auto segs = drawn();
    EXPECT_EQ(lines + dots, scene.size());
    EXPECT_EQ(moving(segs).size(), lines);
    for (const auto& s : segs) {
        // Everything inside the svgalib screen, give or take the engine's shortfall.
        EXPECT_LE(std::abs(s.x0), 33500);
        EXPECT_LE(std::abs(s.y0), 33500);
    }
    const char* dir = std::getenv("QUASTRON_TEST_OUTPUT");
    const std::filesystem::path out = std::filesystem::path(dir ? dir : ".") / "engine-busy-frame.png";
    std::filesystem::create_directories(out.parent_path());
    quastron::console::Refresh r;
    r.segments = segs;
    EXPECT_TRUE(quastron::console::writeSnapshot(r, out.string()));
}

// At the sizes of the shipped settings (the svgalib screen fitted to the face) the busy frame
// replays within 18 ms of console time, leaving room in the 20 ms refresh for the game's own
// frame work; the engine's settle, zero and ramp-end waits are the defaults, and every line
// still lights up.
TEST_F(OnTube, BusyFrameAtTheFittedSizesReplaysWithin18Milliseconds) {
    sizeX = 0.5f;
    sizeY = 0.375f;
    const auto scene = enginebench::busyFrame();
    for (const auto& r : scene) v_directDraw32(r.x0, r.y0, r.x1, r.y1, r.brightness);
    handlePipeline();
    std::size_t lines = 0;
    for (const auto& e : builtList()) lines += e.type == PL_DRAW;
    const auto start = console().now();
    displayPipeline();
    const double cycles = static_cast<double>(console().now() - start) / quastron::console::kTicksPerCycle;
    EXPECT_LE(cycles, 18.0 * 1500.0);
    EXPECT_EQ(moving(drawn()).size(), lines);
}

// With the integrators drifting, a zero is what puts the beam back where the engine
// thinks it is: a line queued far from the one before lands right after its re-zero, but
// carries the drift of everything drawn before it when the re-zero is switched off.
TEST_F(OnTube, ReZeroingKeepsIntegratorDriftFromPilingUp) {
    Console::Settings drifting;
    drifting.beam.driftX = 2.0;  // units per cycle while the integrators run
    drifting.beam.driftY = 2.0;
    double error[2] = {0, 0};
    for (const int noZero : {0, 1}) {
        start(drifting);
        resetToZeroDifMax = noZero ? 1000000 : 4000;
        // A zigzag of 20 joined lines of 50 cycles each: 1000 cycles of drift.
        for (int i = 0; i < 20; ++i) v_directDraw32(-10000 + i * 500, (i % 2) * 5000, -9500 + i * 500, ((i + 1) % 2) * 5000, 100);
        v_directDraw32(9000, -12000, 12000, -12000, 100);
        frame();
        const auto lines = moving(drawn());
        ASSERT_GE(lines.size(), 21u);
        error[noZero] = std::hypot(lines.back().x1 - 12000, lines.back().y1 + 12000);
    }
    // Re-zeroed: the shortfall of the move and the line, and their own 160 cycles of drift.
    EXPECT_LT(error[0], rampTolerance(9000, -12000) + rampTolerance(3000, 0) + 2.0 * 2 * 160);
    EXPECT_GT(error[1], error[0] + 1500);  // most of the zigzag's 2000 units on each axis
}

}  // namespace
