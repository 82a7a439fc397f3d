// The C test pattern program run on the emulated console: what it leaves on the tube, and
// the key it reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include "console/Console.h"
#include "console/Tube.h"
#include "console/TubeImage.h"

extern "C" int pattern_main(void);

namespace {

using quastron::console::Console;
using quastron::console::Refresh;
using quastron::console::Segment;

struct Pt {
    double x, y;
};

struct Line {
    Pt a, b;
    std::uint8_t brightness;
};

// The pattern in vector coordinates: the 640x480 screen spans -32767..32768 across and
// 32767..-32768 downwards, so the frame an eighth of the screen in lies at +-24576.
constexpr double kIn = 24576;
const Line kLines[] = {
    {{-kIn, kIn}, {kIn, kIn}, 90},     // the frame in colour 3
    {{kIn, kIn}, {kIn, -kIn}, 90},
    {{kIn, -kIn}, {-kIn, -kIn}, 90},
    {{-kIn, -kIn}, {-kIn, kIn}, 90},
    {{-kIn, kIn}, {kIn, -kIn}, 110},   // the diagonals in colour 13
    {{kIn, kIn}, {-kIn, -kIn}, 110},
    {{-4096, 28672}, {4096, 28672}, 50},  // the bar above in colour 6
};
// The pixels, in colour 11, one in each corner of the frame.
const Pt kDots[] = {{-kIn, kIn}, {kIn, kIn}, {kIn, -kIn}, {-kIn, -kIn}};
constexpr std::uint8_t kDotBrightness = 100;

// How far the engine's ramps may fall short of a point: rates are truncated and kept just
// below the maximum, up to about 2 % of the screen for a move from the centre and a line.
constexpr double kTolerance = 1500;

double distance(Pt p, Pt a, Pt b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

bool along(const Segment& s, const Line& l) {
    return s.brightness == l.brightness && distance({s.x0, s.y0}, l.a, l.b) <= kTolerance &&
           distance({s.x1, s.y1}, l.a, l.b) <= kTolerance;
}

// The first refresh that showed anything: the player presses the fire button (button 4 of
// controller 1) once the picture is on the screen.
class Watcher {
public:
    explicit Watcher(Console& console) : console_(console) {
        console_.tube().setRefreshObserver([this](const Refresh& r) {
            ++refreshes;
            if (!shown && !r.segments.empty()) {
                shown = r;
                console_.controllers().setButton(0, 3, true);
            }
        });
    }
    ~Watcher() { console_.tube().setRefreshObserver(nullptr); }

    std::optional<Refresh> shown;
    int refreshes = 0;

private:
    Console& console_;
};

TEST(CProgram, DrawsItsPatternOnTheTubeAndReadsTheFireButton) {
    Console& console = Console::instance();
    console.configure(Console::Settings{});
    Watcher watcher(console);

    EXPECT_EQ(pattern_main(), 0);  // 0: the key it saw was the space bar

    ASSERT_TRUE(watcher.shown.has_value());
    const Refresh& picture = *watcher.shown;
    const std::vector<Segment> lines = picture.lines();
    const std::vector<Segment> dots = picture.dots();

    // Every line of the pattern is there, once, in its colour's brightness...
    for (const Line& l : kLines) {
        double lit = 0;
        for (const Segment& s : lines)
            if (along(s, l)) lit += s.length();
        const double length = std::hypot(l.b.x - l.a.x, l.b.y - l.a.y);
        EXPECT_GT(lit, 0.9 * length) << "line from (" << l.a.x << ", " << l.a.y << ")";
        EXPECT_LT(lit, 1.1 * length) << "line from (" << l.a.x << ", " << l.a.y << ")";
    }
    // ...and nothing else: not the line in colour 0 across the middle.
    for (const Segment& s : lines) {
        EXPECT_TRUE(std::any_of(std::begin(kLines), std::end(kLines), [&](const Line& l) { return along(s, l); }))
            << "stray line (" << s.x0 << ", " << s.y0 << ") - (" << s.x1 << ", " << s.y1 << ") at "
            << int{s.brightness};
    }
    // The pixels are points in the corners, in the colour that stays set after gl_setpixel.
    for (const Pt& p : kDots) {
        EXPECT_TRUE(std::any_of(dots.begin(), dots.end(), [&](const Segment& d) {
            return d.brightness == kDotBrightness && std::hypot(d.x0 - p.x, d.y0 - p.y) <= kTolerance;
        })) << "no dot at (" << p.x << ", " << p.y << ")";
    }
    // Other points are where the beam stood lit on the pattern's own lines (their ends).
    for (const Segment& d : dots) {
        EXPECT_TRUE(std::any_of(std::begin(kLines), std::end(kLines),
                                [&](const Line& l) { return distance({d.x0, d.y0}, l.a, l.b) <= kTolerance; }))
            << "stray dot at (" << d.x0 << ", " << d.y0 << ")";
    }

    const char* dir = std::getenv("QUASTRON_TEST_OUTPUT");
    const std::filesystem::path out = std::filesystem::path(dir ? dir : ".") / "svgalib-pattern.png";
    std::filesystem::create_directories(out.parent_path());
    EXPECT_TRUE(quastron::console::writeSnapshot(picture, out.string()));
}

}  // namespace
