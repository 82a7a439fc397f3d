// The whole program on the emulated console: start-up as the program does it, frames run one
// by one with the console's clock moved on by the frame period, the picture read off the tube.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "console/Console.h"
#include "console/Tube.h"
#include "console/TubeImage.h"
#include "game/quastron.h"
#include "vecsvga.h"

namespace {

using quastron::console::Console;
using quastron::console::Refresh;
using quastron::console::Segment;
using quastron::console::Tick;

constexpr Tick kFramePeriod = 50 * 1000 * 1000 * quastron::console::kTicksPerNs;  // 50 ms

// Where a world point lands in beam units: the adapter's screen mapping (the pen of MoveTo),
// then the svgalib layer's scaling.
struct BeamPt {
    double x, y;
};
BeamPt OnBeam(const WorldPt &p) {
    MoveTo(p.nX, p.nY);
    return {static_cast<double>(__vecsvga_scalexcoordinate(current_x)),
            static_cast<double>(__vecsvga_scaleycoordinate(current_y))};
}

// One outline as the game drew it in a frame.
struct Drawn {
    std::string what;
    uint8_t brightness;
    std::vector<BeamPt> points;
};

std::vector<Drawn> Outlines(const char *what, const ObjList &list) {
    std::vector<Drawn> out;
    for (const ObjRecord *r = list.npHead; r != nullptr; r = r->npNext) {
        if (r->nCount <= 0 || r->byPts < 2) continue;
        Drawn d{what, intensityPal[r->byColor & 15], {}};
        for (int k = 0; k < r->byPts; ++k) d.points.push_back(OnBeam(r->Old[k]));
        out.push_back(d);
    }
    return out;
}

// The console is powered up and opened once per process, as the program does it: the svgalib
// layer starts the console connection only once.
class Program : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The library looks for its settings in the working directory: a fresh empty one.
        dir_ = std::filesystem::temp_directory_path() /
               ("quastron-program-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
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
        for (int pad = 0; pad < 2; ++pad) {
            for (int button = 0; button < 4; ++button)
                Console::instance().controllers().setButton(pad, button, false);
            Console::instance().controllers().setStick(pad, 0, 0);
        }
    }

    // The game's start-up after the display's, with a fixed seed instead of the clock's.
    static void StartGame(uint32_t seed) {
        InitQuastron();
        dwSeed = seed;
        bRestart = 0;
        RestartQuastron();
    }
    // One tick of the frame clock, then the frame.
    static void NextFrame() {
        Console::instance().advance(kFramePeriod);
        ASSERT_EQ(RunFrame(), 0);
    }
    static const Refresh &LastRefresh() {
        Console::instance().sync();
        return Console::instance().tube().lastRefresh();
    }
    static void SavePicture(const Refresh &refresh, const std::string &name) {
        const char *out = std::getenv("QUASTRON_TEST_OUTPUT");
        if (out == nullptr) return;
        std::filesystem::create_directories(out);
        quastron::console::TubeImage image(480, 600);
        image.draw(refresh, quastron::console::frameFor(refresh, quastron::console::Framing::Drawn));
        image.writePng(std::string(out) + "/" + name);
    }

    static inline std::filesystem::path dir_, home_;
    static inline int32_t palette_[48];
    static inline int32_t opened_ = -1;
};

// Distance from a point to the nearest end of a lit line of the given brightness.
double Nearest(const Refresh &refresh, BeamPt p, uint8_t brightness) {
    double best = 1e12;
    for (const Segment &s : refresh.segments) {
        if (s.brightness != brightness) continue;
        best = std::min({best, std::hypot(s.x0 - p.x, s.y0 - p.y), std::hypot(s.x1 - p.x, s.y1 - p.y)});
    }
    return best;
}

TEST_F(Program, FirstFrameShowsTheRisingTitleSixAsteroidsAndTheStatusLine) {
    StartGame(2026);
    ASSERT_EQ(RunFrame(), 0);
    EXPECT_STREQ(scoreLine, "LEV 01  0000000   L3 S3 B3");

    // What frame 1 drew, in beam units; it is shown by the refresh that frame 2 starts.
    std::vector<Drawn> drawn = Outlines("asteroid", RoidList);
    ASSERT_EQ(drawn.size(), 6u);
    const auto letters = Outlines("letter", LetterList);
    ASSERT_EQ(letters.size(), 8u) << "QUASTRON";
    drawn.insert(drawn.end(), letters.begin(), letters.end());
    const ObjRecord *ship = npPlayer;
    Drawn shipOutline{"ship", intensityPal[ship->byColor], {}};
    for (int k = 0; k < ship->byPts; ++k) shipOutline.points.push_back(OnBeam(ship->Old[k]));
    drawn.push_back(shipOutline);

    NextFrame();
    const Refresh &picture = LastRefresh();
    SavePicture(picture, "quastron-first-frame.png");

    // Every corner of every outline is the end of a lit line of the object's brightness, within
    // what the engine's ramps may fall short by.
    constexpr double kTolerance = 700.0;
    for (const Drawn &d : drawn)
        for (const BeamPt &p : d.points)
            EXPECT_LT(Nearest(picture, p, d.brightness), kTolerance)
                << d.what << " corner at " << p.x << ", " << p.y;

    // The title below the centre, rising: its letters all lie in the lower half.
    for (const Drawn &d : letters)
        for (const BeamPt &p : d.points) EXPECT_LT(p.y, 0.0);

    // The status line: strokes of brightness 60 along the top left of the face, where nothing
    // of the game is (the ship shares the brightness, at the centre).
    int strokes = 0;
    double left = 1e9, right = -1e9;
    for (const Segment &s : picture.segments) {
        if (s.brightness != 60 || s.isDot() || std::min(s.y0, s.y1) < 14000.0) continue;
        ++strokes;
        left = std::min({left, s.x0, s.x1});
        right = std::max({right, s.x0, s.x1});
    }
    EXPECT_GT(strokes, 26 * 2) << "a few strokes for each of its characters";
    EXPECT_NEAR(left, -127 * 128, 300.0) << "starts at the top left corner";
    EXPECT_LT(right, 4000.0);
}

// The controller makes the game's keys: the four buttons fire, shield, bomb and abort, the
// stick turns and thrusts.
TEST_F(Program, ControllerSteersTheShip) {
    struct Case {
        const char *what;
        int button;      // 0-3, or -1 for the stick
        int8_t x, y;     // the stick
        bool (*done)();  // what the game shows of it
    };
    const Case cases[] = {
        {"button 4 fires", 3, 0, 0, [] { return ShotList.npHead != nullptr; }},
        {"button 3 raises a shield", 2, 0, 0, [] { return nShield == 2 && nSafe > 0; }},
        {"button 2 bombs", 1, 0, 0, [] { return nBomb == 2; }},
        {"button 1 aborts the game", 0, 0, 0, [] { return npPlayer->nCount == 0 && bRestart == 1; }},
        {"stick left turns left", -1, -127, 0, [] { return npPlayer->nDir > 64; }},
        {"stick right turns right", -1, 127, 0, [] { return npPlayer->nDir < 64; }},
        {"stick down thrusts along the nose", -1, 0, -127, [] { return npPlayer->nDy > 0; }},
        {"stick up thrusts against it", -1, 0, 127, [] { return npPlayer->nDy < 0; }},
    };
    auto &pads = Console::instance().controllers();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        StartGame(7);
        NextFrame();
        nSafe = 0;  // past the start's invulnerability, so that a shield can be raised
        EXPECT_FALSE(c.done());
        if (c.button >= 0)
            pads.setButton(0, c.button, true);
        else
            pads.setStick(0, c.x, c.y);
        NextFrame();
        NextFrame();
        pads.setButton(0, c.button < 0 ? 0 : c.button, false);
        pads.setStick(0, 0, 0);
        EXPECT_TRUE(c.done());
        NextFrame();  // let go of everything before the next case
        NextFrame();
    }
}

// Without the console the start-up reports failure, which the program takes as the end.
TEST(ProgramWithoutConsole, StartUpReportsTheFailure) {
    EXPECT_EXIT(
        {
            // In the forked child, start up as a program that has opened nothing yet.
            svgalib_initialised = 0;
            Console::Settings absent;
            absent.initSucceeds = false;
            Console::instance().configure(absent);
            int32_t palette[48];
            std::memcpy(palette, palrgb, sizeof palette);
            std::exit(graphics_init(0, 0, palette) == -1 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
