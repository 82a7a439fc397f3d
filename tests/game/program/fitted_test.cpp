// The game with the shipped settings on the emulated console: the sizes that fit the svgalib
// screen onto the console's face keep every line of the game on the face, with square pixels.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "console/Console.h"
#include "console/Tube.h"
#include "console/TubeImage.h"
#include "game/quastron.h"
#include "vecsvga.h"
#include "vectrex/vectrexInterface.h"
#include "vga.h"

namespace {

using quastron::console::Console;
using quastron::console::kFaceFrame;
using quastron::console::Refresh;
using quastron::console::Segment;
using quastron::console::Tick;

constexpr Tick kFramePeriod = 50 * 1000 * 1000 * quastron::console::kTicksPerNs;  // 50 ms

// The console opened once per process, as the program does, in a working directory whose
// settings/default is the shipped file.
class Fitted : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = std::filesystem::temp_directory_path() / ("quastron-fitted-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_ / "settings");
        std::filesystem::copy_file(std::filesystem::path(QUASTRON_FITTED_SETTINGS_DIR) / "default",
                                   dir_ / "settings" / "default");
        home_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        Console::instance().configure({});
        std::memcpy(palette_, palrgb, sizeof palette_);
        opened_ = graphics_init(0, 0, palette_);
        start_sound();
    }
    static void TearDownTestSuite() {
        std::filesystem::current_path(home_);
        std::filesystem::remove_all(dir_);
    }
    void SetUp() override {
        ASSERT_EQ(opened_, 0);
        ASSERT_EQ(sizeX, 0.5f) << "the shipped settings were loaded";
        ASSERT_EQ(sizeY, 0.375f);
    }

    // One refresh, long after the last: timer 2 has run out, so it builds what was drawn since
    // the last one, replays it and returns at once.
    static const Refresh& refreshNow() {
        Console::instance().advance(kFramePeriod);
        EXPECT_EQ(__vecsvga_refresh(), 1);
        Console::instance().sync();
        return Console::instance().tube().lastRefresh();
    }

    static inline std::filesystem::path dir_, home_;
    static inline int32_t palette_[48];
    static inline int32_t opened_ = -1;
};

struct Extent {
    double left = 1e12, right = -1e12, bottom = 1e12, top = -1e12;
    void add(double x, double y) {
        left = std::min(left, x);
        right = std::max(right, x);
        bottom = std::min(bottom, y);
        top = std::max(top, y);
    }
    double width() const { return right - left; }
    double height() const { return top - bottom; }
};

Extent extentOf(const Refresh& r) {
    Extent e;
    for (const Segment& s : r.segments) {
        e.add(s.x0, s.y0);
        e.add(s.x1, s.y1);
    }
    return e;
}

// A circle of 200 screen pixels across, drawn through the svgalib layer as 72 chords.
void drawCircle() {
    vga_setcolor(15);
    constexpr int kChords = 72;
    constexpr double kRadius = 100.0;
    auto at = [&](int k, double (*f)(double)) {
        return static_cast<int>(std::lround(kRadius * f(2.0 * M_PI * k / kChords)));
    };
    for (int k = 0; k < kChords; ++k)
        vga_drawline(320 + at(k, std::cos), 240 - at(k, std::sin), 320 + at(k + 1, std::cos), 240 - at(k + 1, std::sin));
}

TEST_F(Fitted, ACircleDrawnThroughTheSvgalibLayerIsRoundOnTheTube) {
    refreshNow();
    drawCircle();
    const Extent round = extentOf(refreshNow());
    ASSERT_GT(round.width(), 5000.0);
    EXPECT_NEAR(round.height() / round.width(), 1.0, 0.02) << round.width() << " x " << round.height();

    // At the sizes of the defaults the same circle is a third taller than wide.
    sizeX = sizeY = 1.0f;
    drawCircle();
    const Extent tall = extentOf(refreshNow());
    sizeX = 0.5f;
    sizeY = 0.375f;
    EXPECT_NEAR(tall.height() / tall.width(), 640.0 / 480.0, 0.03);
}

// 30 s of the game, the ship steered round the field by a pilot that turns, thrusts, fires,
// shields and bombs: every lit segment of every frame lies on the face.
TEST_F(Fitted, EveryLineOfThirtySecondsOfTheGameLiesOnTheFace) {
    InitQuastron();
    dwSeed = 20261223;
    bRestart = 0;
    RestartQuastron();
    refreshNow();
    auto& pads = Console::instance().controllers();
    Extent all;
    std::size_t segments = 0;
    constexpr int kFrames = 30 * 20;
    for (int frame = 0; frame < kFrames; ++frame) {
        // The stick round the compass every two seconds, thrust held in every other turn,
        // fire on every fourth frame, a shield and a bomb now and then.
        const int phase = frame / 40 % 4;
        pads.setStick(0, phase == 0 ? 127 : (phase == 2 ? -127 : 0), frame / 80 % 2 == 0 ? -127 : 0);
        pads.setButton(0, 3, frame % 4 == 0);
        pads.setButton(0, 2, frame % 150 == 75);
        pads.setButton(0, 1, frame % 200 == 120);
        ASSERT_EQ(RunFrame(), 0);
        const Refresh& r = refreshNow();
        ASSERT_FALSE(r.segments.empty()) << "frame " << frame;
        for (const Segment& s : r.segments) {
            all.add(s.x0, s.y0);
            all.add(s.x1, s.y1);
            const bool onFace = std::max(std::fabs(s.x0), std::fabs(s.x1)) <= kFaceFrame.right &&
                                std::max(std::fabs(s.y0), std::fabs(s.y1)) <= kFaceFrame.top;
            EXPECT_TRUE(onFace) << "frame " << frame << ": segment (" << s.x0 << ", " << s.y0 << ") - (" << s.x1
                                << ", " << s.y1 << ") off the face";
            if (!onFace) return;
        }
        segments += r.segments.size();
    }
    EXPECT_GT(segments, static_cast<std::size_t>(kFrames) * 50);
    // The game uses the face: its field spans most of the fitted screen's width.
    EXPECT_GT(all.width(), 0.8 * (kFaceFrame.right - kFaceFrame.left)) << all.left << " .. " << all.right;
}

}  // namespace
