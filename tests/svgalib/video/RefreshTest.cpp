// The screen refreshed while a program waits for its next frame, read off the emulated tube:
// every refresh shows a whole frame the program drew, never the lines of one it is still
// drawing, and a wait lasts exactly one refresh period.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "console/Console.h"
#include "console/Tube.h"
#include "vecsvga.h"
#include "vectrexInterface.h"
#include "vga.h"

namespace {

using quastron::console::Console;
using quastron::console::Refresh;
using quastron::console::Segment;
using quastron::console::Tick;

constexpr Tick kPastOneRefresh = quastron::console::ticksOfCycles(30000 + 1000);
constexpr double kPeriodCycles = 30000.0;

// The vertical lines a frame draws, one per screen column given, from y 100 to y 380.
void drawColumns(const std::vector<int>& columns) {
    for (int x : columns) vga_drawline(x, 100, x, 380);
}

// The columns a refresh lit, in beam units, sorted: one per vertical lit line.
std::vector<double> litColumns(const Refresh& r) {
    std::vector<double> xs;
    for (const Segment& s : r.lines())
        if (std::fabs(s.x1 - s.x0) < 300.0 && std::fabs(s.y1 - s.y0) > 10000.0) xs.push_back((s.x0 + s.x1) / 2.0);
    std::sort(xs.begin(), xs.end());
    return xs;
}

// Where the layer puts a screen column at sizes 1.0: the whole screen spans +-32 767 units.
double beamX(int column) { return column / 640.0 * 65535.0 - 32767.0; }

void expectShows(const Refresh& r, const std::vector<int>& columns) {
    const std::vector<double> xs = litColumns(r);
    ASSERT_EQ(xs.size(), columns.size()) << "refresh " << r.number;
    for (std::size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], beamX(columns[i]), 700.0) << "refresh " << r.number;
}

class Refreshing : public ::testing::Test {
protected:
    Console& console = Console::instance();

    void SetUp() override {
        console.configure(Console::Settings{});
        svgalib_initialised = 0;
        ASSERT_EQ(vga_init(), 0);
        vga_setmode(G640x480x256);
        vga_setcolor(15);
    }
    const Refresh& shown() {
        console.sync();
        return console.tube().lastRefresh();
    }
};

TEST_F(Refreshing, EveryRefreshShowsTheLastWholeFrame) {
    drawColumns({100, 200});
    ASSERT_EQ(__vecsvga_refresh(), 1);
    expectShows(shown(), {100, 200});
    EXPECT_EQ(__vecsvga_wholeframes, 1);

    // Waiting on without drawing: the same picture, refresh after refresh, one period each.
    for (int i = 0; i < 3; ++i) {
        const std::uint64_t before = console.tube().refreshCount();
        ASSERT_EQ(__vecsvga_refresh(), 1);
        const Refresh& r = shown();
        EXPECT_EQ(console.tube().refreshCount(), before + 1);
        expectShows(r, {100, 200});
        EXPECT_NEAR(quastron::console::cyclesOf(r.end - r.start), kPeriodCycles, 60.0);
    }

    // The next frame is being drawn when the period runs out: the drawing call's refresh
    // check shows the last whole frame again and leaves the new lines queued.
    drawColumns({400, 500});
    console.advance(kPastOneRefresh);
    const std::uint64_t before = console.tube().refreshCount();
    drawColumns({600});
    EXPECT_EQ(console.tube().refreshCount(), before + 1) << "the check refreshed the screen";
    expectShows(shown(), {100, 200});
    EXPECT_EQ(pipelineCounter, 3);

    // The wait after it shows the new frame whole.
    ASSERT_EQ(__vecsvga_refresh(), 1);
    expectShows(shown(), {400, 500, 600});
    EXPECT_EQ(pipelineCounter, 0);
}

// Before the program's first wait, a refresh check builds what is queued, as always; the
// first wait then builds too, so there is a list to show again.
TEST_F(Refreshing, UntilTheFirstWaitTheCheckBuildsTheQueue) {
    EXPECT_EQ(__vecsvga_wholeframes, 0);
    v_WaitRecal();  // a whole period ahead
    drawColumns({100});
    console.advance(kPastOneRefresh);
    drawColumns({300});
    expectShows(shown(), {100});
    ASSERT_EQ(__vecsvga_refresh(), 1);
    expectShows(shown(), {300});
}

TEST(RefreshUnstarted, BeforeTheStartNothingHappens) {
    Console& console = Console::instance();
    console.configure(Console::Settings{});
    svgalib_initialised = 0;
    console.traceGpio(true);
    EXPECT_EQ(__vecsvga_refresh(), 0);
    EXPECT_TRUE(console.gpioTrace().empty());
    console.traceGpio(false);
}

}  // namespace
