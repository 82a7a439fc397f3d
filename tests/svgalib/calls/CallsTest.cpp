// The C program calling every added svgalib call (calls.c) on the emulated console: its own
// checks of the results, the controller it asks for in each phase, and its pictures on the tube.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "console/Console.h"
#include "console/Tube.h"
#include "console/TubeImage.h"

extern "C" {
#include "phases.h"
// calls.c writes this function as main, so it has to be compiled under this name to link here. It
// returns the number of failed checks.
int calls_main(void);
}

namespace {

using quastron::console::Console;
using quastron::console::Refresh;
using quastron::console::Segment;

constexpr int kStickRight = 127;
// The pads count buttons from 0, so button 4 is index 3.
enum Button { kButton1 = 0, kButton2 = 1, kButton4 = 3 };

// A player who does what each phase asks, and a camera keeping the last refresh of each phase.
class Player {
public:
    // The observer holds a pointer to this object, so a Player must stay where it was built until
    // its destructor has run.
    explicit Player(Console& console) : console_(console) {
        console_.tube().setRefreshObserver([this](const Refresh& r) { onRefresh(r); });
    }
    // The console is a shared instance that outlives the test; without this, its next refresh
    // would call into a destroyed Player.
    ~Player() { console_.tube().setRefreshObserver(nullptr); }

    std::array<Refresh, PHASE_COUNT> last{};
    // Tells a phase that never reached the tube from one that showed an empty picture: both leave
    // an empty entry in last.
    std::array<int, PHASE_COUNT> refreshes{};

private:
    void onRefresh(const Refresh& r) {
        // The program sets calls_phase before it waits for the retrace, so the refresh made during
        // that wait is filed under the new phase.
        const int phase = calls_phase;
        last[phase] = r;
        const int n = ++refreshes[phase];
        auto& pads = console_.controllers();
        // Everything is let go first, so a phase without a case below leaves the pad at rest.
        // PHASE_IDLE needs this: calls.c loops there until the stick's cursor key is up.
        for (int b = 0; b < 4; ++b) pads.setButton(0, b, false);
        pads.setStick(0, 0, 0);
        switch (phase) {
        // Not pressed until the phase's third refresh, so vga_getch really has to wait.
        case PHASE_GETCH: pads.setButton(0, kButton2, n > 2); break;
        case PHASE_GETKEY: pads.setStick(0, kStickRight, 0); break;
        // Down at refreshes 2 to 4 and up from the 5th: one press and one release, the two events
        // calls.c expects.
        case PHASE_HANDLER: pads.setButton(0, kButton4, n >= 2 && n < 5); break;
        case PHASE_MOUSE:
            pads.setStick(0, kStickRight, 0);
            pads.setButton(0, kButton1, true);
            break;
        default: break;
        }
    }
    Console& console_;
};

// Vector coordinates of a 640 x 480 screen point.
double vx(double x) { return x / 640.0 * 65535.0 - 32767.0; }
// Screen y grows downwards and tube y upwards: 0 gives 32767, 240 gives -0.5 and 480 gives -32768.
double vy(double y) { return 32767.0 - y / 480.0 * 65535.0; }
// 1500 units are about 15 pixels across but 11 up, so strokes closer than that cannot be told
// apart.
constexpr double kTolerance = 1500;  // how far the engine's ramps may fall short

// Give x0 as the left end; the segment itself may have been drawn in either direction.
bool horizontalAt(const Segment& s, double y, double x0, double x1) {
    return std::fabs(s.y0 - vy(y)) < kTolerance && std::fabs(s.y1 - vy(y)) < kTolerance &&
           std::fabs(std::min(s.x0, s.x1) - vx(x0)) < kTolerance && std::fabs(std::max(s.x0, s.x1) - vx(x1)) < kTolerance;
}

// y0 is the upper end on the screen, hence the larger vector y, which is why it is compared with
// the maximum.
bool verticalAt(const Segment& s, double x, double y0, double y1) {
    return std::fabs(s.x0 - vx(x)) < kTolerance && std::fabs(s.x1 - vx(x)) < kTolerance &&
           std::fabs(std::max(s.y0, s.y1) - vy(y0)) < kTolerance && std::fabs(std::min(s.y0, s.y1) - vy(y1)) < kTolerance;
}

TEST(SvgalibCalls, EveryAddedCallGivesItsDocumentedResultAndDrawsItsPicture) {
    Console& console = Console::instance();
    console.configure(Console::Settings{});
    // Must exist before calls_main runs: PHASE_GETCH would otherwise wait for a button that nobody
    // presses.
    Player player(console);

    ::testing::internal::CaptureStdout();
    const int failures = calls_main();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(failures, 0) << out;

    // Each picture is the refresh its phase ended with.
    struct Expect {
        int phase;
        std::size_t lines;
        const char* what;
    };
    // Only strokes are counted here. Single pixels arrive as dots, so the lone pixels of
    // PHASE_SCAN and PHASE_RGB are not in these numbers.
    const Expect pictures[] = {
        {PHASE_FILLBOX, 4 + 16, "a box's outline and 16 hatching lines"},
        {PHASE_CIRCLE, 8 + 100 / 4, "a circle of radius 100 as 33 sides"},
        {PHASE_CLIPPED, 2 + 4 + 16,
         "two lines cut to the window, a box cut to it (outline and hatching), a pixel and a box outside it left out"},
        {PHASE_SCAN, 3, "a scan line's two longer runs and a segment's one"},
        {PHASE_TEXT, 15, "H and I in strokes three times, and an I"},
        {PHASE_CLEARED, 1, "only the line drawn after vga_clear"},
        {PHASE_AGAIN, 1, "the same picture again"},
        {PHASE_EMPTY, 0, "nothing after vga_clear"},
        {PHASE_PUTBOX, 1, "a box's one lit run"},
        {PHASE_RGB, 3, "three lines in colours given as RGB"},
    };
    for (const Expect& e : pictures) {
        ASSERT_GT(player.refreshes[e.phase], 0) << e.what;
        EXPECT_EQ(player.last[e.phase].lines().size(), e.lines) << e.what;
    }
    for (const Segment& s : player.last[PHASE_FILLBOX].lines()) EXPECT_EQ(s.brightness, 100);  // colour 15
    for (const Segment& s : player.last[PHASE_CIRCLE].lines()) {
        EXPECT_EQ(s.brightness, 110);  // colour 13
        // every side's ends lie on the circle (100 pixels: 10240 units across, 13653 up)
        const double ex = (s.x0 - vx(320)) / (100 * 65535.0 / 640), ey = (s.y0 - vy(240)) / (100 * 65535.0 / 480);
        // Each axis was divided by the radius in its own units, which turns the ellipse in vector
        // units into a circle of radius 1; 0.12 allows 12 pixels of the 100.
        EXPECT_NEAR(std::hypot(ex, ey), 1.0, 0.12);
    }
    const auto clipped = player.last[PHASE_CLIPPED].lines();
    // Both lines were asked for from x 0 to 639 and must end at the window's 100 and 539. They lie
    // 40 pixels apart, 5461 units, so neither can be counted for the other.
    EXPECT_EQ(std::count_if(clipped.begin(), clipped.end(), [](const Segment& s) { return horizontalAt(s, 240, 100, 539); }), 1);
    EXPECT_EQ(std::count_if(clipped.begin(), clipped.end(), [](const Segment& s) { return horizontalAt(s, 200, 100, 539); }), 1);
    // The box's part inside the window (x 500 to 539) is closed along the window's edge, and
    // its top, bottom and hatching end there.
    EXPECT_EQ(std::count_if(clipped.begin(), clipped.end(), [](const Segment& s) { return verticalAt(s, 539, 300, 339); }), 1);
    EXPECT_EQ(std::count_if(clipped.begin(), clipped.end(), [](const Segment& s) { return verticalAt(s, 500, 300, 339); }), 1);
    // The 18 are the 16 hatching lines plus top and bottom. With the two sides and the two long
    // lines they make up the 22 strokes of this picture.
    EXPECT_EQ(std::count_if(clipped.begin(), clipped.end(), [](const Segment& s) {
                  return std::fabs(s.y0 - s.y1) < kTolerance && s.y0 < vy(300) + kTolerance && s.y0 > vy(339) - kTolerance &&
                         std::fabs(std::min(s.x0, s.x1) - vx(500)) < kTolerance &&
                         std::fabs(std::max(s.x0, s.x1) - vx(539)) < kTolerance;
              }), 18);
    const auto scan = player.last[PHASE_SCAN].lines();
    EXPECT_EQ(std::count_if(scan.begin(), scan.end(), [](const Segment& s) { return horizontalAt(s, 240, 10, 109); }), 1);
    EXPECT_EQ(std::count_if(scan.begin(), scan.end(), [](const Segment& s) { return horizontalAt(s, 240, 200, 249); }), 1);
    EXPECT_EQ(std::count_if(scan.begin(), scan.end(), [](const Segment& s) { return horizontalAt(s, 300, 10, 109); }), 1);
    const auto dots = player.last[PHASE_SCAN].dots();
    EXPECT_TRUE(std::any_of(dots.begin(), dots.end(), [](const Segment& d) {
        return d.brightness == 90 && std::fabs(d.x0 - vx(400)) < kTolerance && std::fabs(d.y0 - vy(240)) < kTolerance;
    })) << "the single pixel of colour 3";
    // Brightness from luminance (0-255 onto 0-127): white 127, the EGA's blue (0, 0, 170) 9,
    // red 38, green 74.
    const Refresh& rgb = player.last[PHASE_RGB];
    // Takes the first segment starting near that height, whatever its x; this is enough because
    // the picture's items are 100 pixels apart. The result -1 means none was found and matches no
    // expected brightness.
    const auto brightnessAt = [](const std::vector<Segment>& segments, double y) {
        for (const Segment& s : segments)
            if (std::fabs(s.y0 - vy(y)) < kTolerance) return int{s.brightness};
        return -1;
    };
    EXPECT_EQ(brightnessAt(rgb.lines(), 100), 127);
    EXPECT_EQ(brightnessAt(rgb.lines(), 200), 9);
    // The red item is a single pixel, so it is looked up among the dots.
    EXPECT_EQ(brightnessAt(rgb.dots(), 300), 38);
    EXPECT_EQ(brightnessAt(rgb.lines(), 400), 74);
    ASSERT_EQ(player.last[PHASE_CLEARED].lines().size(), 1u);
    // The line drawn at y 0 before vga_clear must be gone, so the one left has to be that at y
    // 479.
    EXPECT_TRUE(horizontalAt(player.last[PHASE_CLEARED].lines()[0], 479, 0, 639));

    const char* dir = std::getenv("QUASTRON_TEST_OUTPUT");
    const std::filesystem::path png = std::filesystem::path(dir ? dir : ".") / "svgalib-calls-text.png";
    std::filesystem::create_directories(png.parent_path());
    EXPECT_TRUE(quastron::console::writeSnapshot(player.last[PHASE_TEXT], png.string()));
}

}  // namespace
