// The console services end to end on the emulated console's tube: the calibration overlay
// driven with the emulated controller, the drift screen straightening a line on a drifting
// beam, and raster text read back off the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>

#include "TestSupport.h"
#include "console/Console.h"
#include "console/Tube.h"
#include "vectrexInterface.h"
#include "viabus/viabus.h"

namespace servicestest {
namespace {

namespace fs = std::filesystem;
using quastron::console::Console;
using quastron::console::Segment;

Console& emulated() { return Console::instance(); }

// The program's own picture: one horizontal line below the calibration window.
constexpr std::int32_t kLineY = -5000;
constexpr std::uint8_t kLineBrightness = 100;
constexpr std::uint8_t kTextBrightness = 80;  // the calibration texts

struct Box {
    double x0, y0, x1, y1;
    bool holds(const Segment& s) const {
        return std::min(s.x0, s.x1) >= x0 && std::max(s.x0, s.x1) <= x1 && std::min(s.y0, s.y1) >= y0 &&
               std::max(s.y0, s.y1) <= y1;
    }
};

int litIn(const std::vector<Segment>& segments, const Box& box, std::uint8_t brightness) {
    int n = 0;
    for (const auto& s : segments) n += s.brightness == brightness && box.holds(s);
    return n;
}

// Raster text off the tube: the lit runs of each sweep (rows top to bottom) as pixel
// centres, a pixel being the commonest run length; matched against the font at any
// character pitch (the pitch is not a whole number of pixels), within a third of a pixel.
bool showsText(const std::vector<Segment>& segments, std::uint8_t brightness, const char* text) {
    std::map<long, std::vector<const Segment*>, std::greater<>> rows;
    std::map<long, int> lengths;
    for (const auto& s : segments) {
        if (s.brightness != brightness || std::fabs(s.y1 - s.y0) > 1.0 || s.x1 <= s.x0) continue;
        rows[std::lround(s.y0 / 10.0)].push_back(&s);
        ++lengths[std::lround(s.x1 - s.x0)];
    }
    if (rows.size() != V_RASTER_ROWS || lengths.empty()) return false;
    const double w = static_cast<double>(
        std::max_element(lengths.begin(), lengths.end(), [](auto& a, auto& b) { return a.second < b.second; })->first);
    // The last pixel of a sweep may be cut short where the ramp ends.
    std::vector<std::vector<double>> seen;
    double minX = 1e18;
    for (const auto& [y, runs] : rows) {
        std::vector<double> centres;
        for (const Segment* s : runs) {
            const long n = std::max(1L, std::lround((s->x1 - s->x0) / w));
            for (long i = 0; i < n; ++i) centres.push_back(s->x0 + (static_cast<double>(i) + 0.5) * w);
            minX = std::min(minX, s->x0 + 0.5 * w);
        }
        std::sort(centres.begin(), centres.end());
        seen.push_back(centres);
    }
    const std::size_t len = std::char_traits<char>::length(text);
    for (double pitch = 8 * w; pitch <= 64 * w; pitch += w / 8) {
        std::vector<std::vector<double>> expected(V_RASTER_ROWS);
        double first = 1e18;
        for (int r = 0; r < V_RASTER_ROWS; ++r)
            for (std::size_t k = 0; k < len; ++k)
                for (int b = 0; b < 8; ++b)
                    if (rasterlines[r][text[k] - 32] & (0x80 >> b)) {
                        expected[r].push_back(static_cast<double>(k) * pitch + b * w);
                        first = std::min(first, expected[r].back());
                    }
        bool same = true;
        for (int r = 0; r < V_RASTER_ROWS && same; ++r) {
            same = expected[r].size() == seen[r].size();
            for (std::size_t i = 0; same && i < seen[r].size(); ++i)
                same = std::fabs(expected[r][i] - first + minX - seen[r][i]) < w / 3;
        }
        if (same) return true;
    }
    return false;
}

class OnTube : public ::testing::Test {
protected:
    void SetUp() override { start({}); }
    void start(const Console::Settings& settings) {
        // The directory of a start before goes first: made while it is still there, the new
        // one would take it as the one to go back to, and once the old one went, the case
        // would run on in the test binary's own directory, shared with the cases beside it.
        workdir.reset();
        workdir = std::make_unique<TemporaryWorkingDirectory>();
        fs::create_directory("settings");
        emulated().configure(settings);
        int opened = 0;
        outputOf([&] { opened = vectrexinit(1); });
        ASSERT_EQ(opened, 1);
        errdone = 0;
        outputOf([] { v_init(); });
    }
    void TearDown() override { workdir.reset(); }

    // One frame of a program: its line, its button read, the frame boundary. Returns what
    // the boundary showed (the refresh it completed).
    static std::vector<Segment> frame() {
        v_directDraw32(-20000, kLineY, 20000, kLineY, kLineBrightness);
        v_readButtons();
        v_WaitRecal();
        emulated().sync();
        return emulated().tube().lastRefresh().segments;
    }
    static void hold(int button, bool down) { emulated().controllers().setButton(0, button, down); }
    static void stick(std::int8_t x, std::int8_t y) { emulated().controllers().setStick(0, x, y); }
    // Runs frames until `done` holds (at most `limit`).
    template <typename Done>
    static bool framesUntil(Done done, int limit = 200) {
        for (int i = 0; i < limit; ++i) {
            frame();
            if (done()) return true;
        }
        return false;
    }
    static void pushAndRelease(std::int8_t y) {
        const int before = selectedCalibrationMenu;
        stick(0, y);
        ASSERT_TRUE(framesUntil([&] { return selectedCalibrationMenu != before; }, 20));
        stick(0, 0);
        ASSERT_TRUE(framesUntil([] { return selectionCalibrationMade == 0; }, 20));
    }
    // The program's line: its tilt (rise over its length), from the longest lit segment
    // with its brightness.
    static double tiltOfLine(const std::vector<Segment>& segments) {
        const Segment* best = nullptr;
        for (const auto& s : segments)
            if (s.brightness == kLineBrightness && (!best || s.length() > best->length())) best = &s;
        return best ? best->y1 - best->y0 : 1e9;
    }
    std::unique_ptr<TemporaryWorkingDirectory> workdir;
};

// Where the texts are: the title at (-50, 100) with size 10, the menu entries from (-40, 20)
// to (-40, 80) with size 4, the cursor at x -60; 128 units a screen step, 1.5 font units a
// size step, with a margin for the ramps' shortfall.
const Box kTitle{-50 * 128 - 300, 100 * 128 - 300, -50 * 128 + 11 * 90 * 15 + 300, 100 * 128 + 120 * 15 + 300};
const Box kMenu{-40 * 128 - 300, 20 * 128 - 300, -40 * 128 + 8 * 90 * 6 + 300, 80 * 128 + 120 * 6 + 300};
Box cursorAt(int entry) {
    const double y = (10 * entry + 20) * 128;
    return {-60 * 128 - 300, y - 300, -60 * 128 + 90 * 7.5 + 300, y + 120 * 7.5 + 300};
}

TEST_F(OnTube, ButtonsOneAndTwoOpenTheOverlayAndTheStickDrivesItToASavedValue) {
    auto shown = frame();
    EXPECT_EQ(litIn(shown, kTitle, kTextBrightness), 0);
    EXPECT_NEAR(tiltOfLine(shown), 0.0, 50.0);

    hold(0, true);
    hold(1, true);
    frame();  // the boundary sees buttons 1 and 2
    hold(0, false);
    hold(1, false);
    ASSERT_EQ(inCalibration, 1);
    shown = frame();
    EXPECT_GT(litIn(shown, kTitle, kTextBrightness), 20);  // "CALIBRATION"
    EXPECT_GT(litIn(shown, kMenu, kTextBrightness), 30);   // the seven entries
    EXPECT_GE(litIn(shown, cursorAt(0), kTextBrightness), 3);
    EXPECT_NEAR(tiltOfLine(shown), 0.0, 50.0);  // the program's picture goes on underneath

    // Up three entries to SMS; the cursor follows on the tube.
    for (int i = 0; i < 3; ++i) pushAndRelease(127);
    ASSERT_EQ(selectedCalibrationMenu, V_CAL_SMS);
    shown = frame();
    EXPECT_GE(litIn(shown, cursorAt(3), kTextBrightness), 3);
    EXPECT_EQ(litIn(shown, cursorAt(0), kTextBrightness), 0);

    // Button 4 opens SMS; the stick right raises MAX_USED_STRENGTH; button 3 goes back.
    hold(3, true);
    frame();
    hold(3, false);
    ASSERT_EQ(calibrationStep, V_CAL_SMS);
    stick(127, 0);
    ASSERT_TRUE(framesUntil([] { return MAX_USED_STRENGTH >= 104; }));
    stick(0, 0);
    framesUntil([] { return internalJoy1X == 0; });
    const int reached = MAX_USED_STRENGTH;
    EXPECT_GT(reached, 100);
    hold(2, true);
    frame();
    hold(2, false);
    ASSERT_EQ(calibrationStep, V_CAL_MENU);

    // Down to DONE and button 4: the file holds the new value, the overlay is gone.
    for (int i = 0; i < 3; ++i) pushAndRelease(-128);
    ASSERT_EQ(selectedCalibrationMenu, 0);
    hold(3, true);
    const std::string out = outputOf([] { frame(); });
    hold(3, false);
    EXPECT_EQ(out, "Saving settings for: default!\r\n");
    EXPECT_EQ(inCalibration, 0);
    const auto saved = readFile("settings/default");
    ASSERT_EQ(saved.size(), 1024u);
    EXPECT_EQ(saved[32], reached);
    shown = frame();
    EXPECT_EQ(litIn(shown, kTitle, kTextBrightness), 0);
}

// A drifting beam: every ramp of a line bends it away from where it should go.
Console::Settings driftingBeam() {
    Console::Settings drifting;
    drifting.beam.driftX = 3.0;
    drifting.beam.driftY = 3.0;
    return drifting;
}

TEST_F(OnTube, OnADriftingBeamTheDriftScreenSetsAndSavesTheCompensation) {
    start(driftingBeam());
    const double bent = tiltOfLine(frame());
    EXPECT_GT(std::fabs(bent), 600.0);  // 3 units a cycle over a 400-cycle line

    hold(0, true);
    hold(1, true);
    frame();
    hold(0, false);
    hold(1, false);
    for (int i = 0; i < 6; ++i) pushAndRelease(127);
    ASSERT_EQ(selectedCalibrationMenu, V_CAL_DRIFT);
    hold(3, true);
    frame();
    hold(3, false);
    ASSERT_EQ(calibrationStep, V_CAL_DRIFT);
    EXPECT_GT(litIn(emulated().tube().lastRefresh().segments, kTitle, kTextBrightness), 20);

    // Full right steps the value up; button 1 resets it; left steps down through 0 to 255.
    stick(127, 0);
    ASSERT_TRUE(framesUntil([] { return calibrationValue >= 3; }));
    stick(0, 0);
    framesUntil([] { return internalJoy1X == 0; });
    const int reached = calibrationValue;
    EXPECT_GE(reached, 3);
    hold(0, true);
    frame();
    hold(0, false);
    EXPECT_EQ(calibrationValue, 0);
    stick(-128, 0);
    ASSERT_TRUE(framesUntil([] { return calibrationValue != 0; }));
    stick(0, 0);
    framesUntil([] { return internalJoy1X == 0; });
    EXPECT_GE(calibrationValue, 250);
    hold(0, true);
    frame();
    hold(0, false);
    stick(127, 0);
    ASSERT_TRUE(framesUntil([] { return calibrationValue >= 3; }));
    stick(0, 0);
    framesUntil([] { return internalJoy1X == 0; });
    const int kept = calibrationValue;

    // Button 3 back to the menu, down to DONE: saved with the drift compensation.
    hold(2, true);
    frame();
    hold(2, false);
    for (int i = 0; i < 6; ++i) pushAndRelease(-128);
    hold(3, true);
    outputOf([] { frame(); });
    hold(3, false);
    EXPECT_EQ(inCalibration, 0);
    EXPECT_EQ(readFile("settings/default").at(12), kept);
}

// The compensation is loaded into the integrators' offset reference at every offset reset:
// the reference takes calibrationValue, then the DAC goes to 0xFF before the multiplexer
// lets go of the reference (at the pins, after the bus writes: 11 cycles at the value, then
// 5 at -1). A reference that took its input at once would keep the -1 whatever the DRIFT
// screen sets; a real one charges through the multiplexer over a few cycles and keeps part
// of the value. Here the holds charge with a time constant of 2 cycles (1.3 us, a nanofarad
// or so through a kilohm or so; the engine's 12-cycle Y and Z loads are 6 of them), and the
// beam drifts 3 units a cycle on both axes (2% of the DAC's full scale). The 5 cycles at -1
// leave e^-2.5 = 8% of the value: each step of the DRIFT screen moves the reference by 0.08
// units a cycle, about 33 units of rise on the 400-cycle line, and about 48 steps null it.
TEST_F(OnTube, TheValueTheDriftScreenReachesStraightensTheLine) {
    Console::Settings settings = driftingBeam();
    settings.beam.holdChargeCycles = 2.0;
    start(settings);
    const double bent = tiltOfLine(frame());
    ASSERT_GT(std::fabs(bent), 600.0);
    hold(0, true);
    hold(1, true);
    frame();
    hold(0, false);
    hold(1, false);
    for (int i = 0; i < 6; ++i) pushAndRelease(127);
    hold(3, true);
    frame();
    hold(3, false);
    ASSERT_EQ(calibrationStep, V_CAL_DRIFT);
    // The user holds the stick right, watching the line, and lets go when it looks straight
    // (a rise of under 5% of the bent one); the screen takes a step or so more before the
    // stick is seen back at rest.
    stick(127, 0);
    ASSERT_TRUE(framesUntil(
        [&] { return std::fabs(tiltOfLine(emulated().tube().lastRefresh().segments)) < 0.05 * std::fabs(bent); }));
    stick(0, 0);
    framesUntil([] { return internalJoy1X == 0; });
    const int reached = calibrationValue;
    EXPECT_GT(reached, 0);
    EXPECT_LT(reached, 128);  // a positive compensation
    EXPECT_LT(std::fabs(tiltOfLine(frame())), 0.1 * std::fabs(bent));
    // The value stays in force after the overlay: the program's line is still straight.
    hold(2, true);
    frame();
    hold(2, false);
    for (int i = 0; i < 6; ++i) pushAndRelease(-128);
    hold(3, true);
    outputOf([] { frame(); });
    hold(3, false);
    ASSERT_EQ(inCalibration, 0);
    EXPECT_EQ(calibrationValue, reached);
    EXPECT_LT(std::fabs(tiltOfLine(frame())), 0.1 * std::fabs(bent));
}

TEST_F(OnTube, WithThePipelineOffAZeroIsDrawnAtOnceAsItsFourStrokes) {
    v_WaitRecal();
    usePipeline = 0;
    v_printString(0, 0, "0", 5, 70);
    v_WaitRecal();
    emulated().sync();
    std::vector<Segment> lit;
    for (const auto& s : emulated().tube().lastRefresh().lines())
        if (s.brightness == 70) lit.push_back(s);
    // The entries are rates: timer 1 holds the ramp line for its count plus one and a half
    // cycles, so at scale 5 the font's 120 x 60 cell is 780 x 390 units, drawn up, right,
    // down, left.
    ASSERT_EQ(lit.size(), 4u);
    const double ends[4][4] = {{0, 0, 0, 780}, {0, 780, 390, 780}, {390, 780, 390, 0}, {390, 0, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(lit[i].x0, ends[i][0], 20.0);
        EXPECT_NEAR(lit[i].y0, ends[i][1], 20.0);
        EXPECT_NEAR(lit[i].x1, ends[i][2], 20.0);
        EXPECT_NEAR(lit[i].y1, ends[i][3], 20.0);
    }
}

TEST_F(OnTube, HiCanBeReadBackOffTheTube) {
    v_WaitRecal();
    v_setBrightness(64);
    EXPECT_EQ(v_printStringRaster(-20, 30, "HI", 40, -7, 0), 1577);
    v_WaitRecal();
    emulated().sync();
    const auto& shown = emulated().tube().lastRefresh().segments;
    EXPECT_TRUE(showsText(shown, 64, "HI"));
    EXPECT_FALSE(showsText(shown, 64, "IH"));
}

TEST_F(OnTube, TheErrorScreensTextIsLit) {
    const ChildResult r = runInChild([] {
        std::atexit([] {
            emulated().sync();
            const auto& shown = emulated().tube().lastRefresh().segments;
            std::vector<Segment> error, message;
            for (const auto& s : shown) (s.y0 > 5000 ? error : message).push_back(s);
            std::printf("[ERROR %d][message %d]", showsText(error, 64, "ERROR") ? 1 : 0,
                        showsText(message, 64, "NO DISK") ? 1 : 0);
        });
        // Two frames shown, then all four buttons.
        emulated().resetButton();
        outputOf([] { v_init(); });
        int frames = 0;
        emulated().tube().setRefreshObserver([&frames](const quastron::console::Refresh&) {
            if (++frames == 3)
                for (int b = 0; b < 4; ++b) emulated().controllers().setButton(0, b, true);
        });
        v_error("NO DISK");
    });
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Vectrex/Zarnix bailing out - error:\r\n\tNO DISK\r\n"), std::string::npos);
    EXPECT_NE(r.out.find("[ERROR 1][message 1]"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace servicestest
