// The C test pattern program run on the emulated console: what it leaves on the tube, and
// the key it reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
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

// A player who presses the fire button (button 4 of controller 1) once the picture has
// been on the screen for a few refreshes; it keeps the last refresh seen before the press.
class Watcher {
public:
    static constexpr int kRefreshesBeforePress = 3;
    static constexpr std::size_t kGiveUpAfter = 20;

    explicit Watcher(Console& console) : console_(console) {
        console_.tube().setRefreshObserver([this](const Refresh& r) {
            if (pressed) return;
            litLines.push_back(r.lines().size());
            if (!r.segments.empty()) {
                ++shownFor;
                picture = r;
            }
            // A player who never sees the picture gives up and presses anyway.
            if (shownFor == kRefreshesBeforePress || litLines.size() == kGiveUpAfter) {
                pressed = true;
                console_.controllers().setButton(0, 3, true);
            }
        });
    }
    ~Watcher() { console_.tube().setRefreshObserver(nullptr); }

    Refresh picture;
    bool pressed = false;
    int shownFor = 0;
    std::vector<std::size_t> litLines;  // lines lit in each refresh up to the press

private:
    Console& console_;
};

TEST(CProgram, DrawsItsPatternOnTheTubeAndReadsTheFireButton) {
    Console& console = Console::instance();
    console.configure(Console::Settings{});
    Watcher watcher(console);

    EXPECT_EQ(pattern_main(), 0);  // 0: the key it saw was the space bar

    ASSERT_TRUE(watcher.pressed);
    ASSERT_EQ(watcher.shownFor, Watcher::kRefreshesBeforePress);
    // While the program waited for the key, every refresh showed all of its lines again.
    const auto first = std::find_if(watcher.litLines.begin(), watcher.litLines.end(),
                                    [](std::size_t n) { return n > 0; });
    ASSERT_EQ(watcher.litLines.end() - first, Watcher::kRefreshesBeforePress);
    for (auto it = first; it != watcher.litLines.end(); ++it) EXPECT_EQ(*it, *first);
    const Refresh& picture = watcher.picture;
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
