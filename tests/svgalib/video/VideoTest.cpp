// The video and vgagl calls driving the interface library on the emulated console: what they
// queue, which bus cycles they cost, and when they end the console's frame.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "console/Console.h"
#include "vecsvga.h"
#include "vectrexInterface.h"
#include "vga.h"
#include "vgagl.h"
#include "vgakeyboard.h"

namespace {

using quastron::console::Console;
using quastron::console::Tick;

constexpr std::uint8_t kIfr = 0x0D;
constexpr std::uint8_t kT2CH = 0x09;
constexpr std::uint8_t kIfrTimer2 = 0x20;
// The refresh period is 30 000 VIA cycles (20 ms); a little more and timer 2 has run out.
constexpr Tick kPastOneRefresh = quastron::console::ticksOfCycles(30000 + 1000);

// A console at power-up with the layer started in mode 10 and a fresh refresh period ahead.
class Video : public ::testing::Test {
protected:
    Console& console = Console::instance();

    void SetUp() override {
        console.configure(Console::Settings{});
        svgalib_initialised = 0;
        ASSERT_EQ(vga_init(), 0);
        vga_setmode(G640x480x256);
        v_WaitRecal();  // right after a frame boundary: timer 2 has a whole period to go
    }
    void TearDown() override {
        console.traceGpio(false);
        console.traceVia(false);
    }

    static const PipelineBaseItem& lastQueued() { return pb[pipelineCounter - 1]; }
};

struct Queued {
    std::int32_t x0, y0, x1, y1, brightness;
};

void expectQueued(const PipelineBaseItem& item, Queued q) {
    EXPECT_EQ(item.x0, q.x0);
    EXPECT_EQ(item.y0, q.y0);
    EXPECT_EQ(item.x1, q.x1);
    EXPECT_EQ(item.y1, q.y1);
    EXPECT_EQ(item.brightness, q.brightness);
}

TEST_F(Video, EachCallQueuesOneScaledLine) {
    const struct {
        const char* what;
        std::function<void()> call;
        Queued queued;
    } cases[] = {
        {"the whole screen, corner to corner", [] { vga_drawline(0, 0, 640, 480); }, {-32767, 32767, 32768, -32768, 100}},
        {"a pixel is one unit to the right", [] { vga_drawpixel(320, 240); }, {0, 0, 1, 0, 100}},
        {"gl_line brings its colour", [] { gl_line(0, 480, 640, 0, 13); }, {-32767, -32768, 32768, 32767, 110}},
        {"and the colour stays", [] { vga_drawline(320, 0, 320, 480); }, {0, 32767, 0, -32768, 110}},
        {"gl_setpixel brings its colour", [] { gl_setpixel(640, 0, 5); }, {32768, 32767, 32769, 32767, 60}},
        {"vga_setcolor, then a pixel", [] { vga_setcolor(9); vga_drawpixel(0, 480); }, {-32767, -32768, -32766, -32768, 90}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = pipelineCounter;
        c.call();
        ASSERT_EQ(pipelineCounter, before + 1);
        expectQueued(lastQueued(), c.queued);
    }
    EXPECT_EQ(beamintensity, 90);
}

TEST_F(Video, ColourNumbersBeyondThePaletteUseTheirLowFourBits) {
    const struct {
        int colour;
        std::uint8_t brightness;
    } cases[] = {{13, 110}, {0, 0}, {16, 0}, {29, 110}, {255, 100}, {-1, 100}};
    for (auto c : cases) {
        SCOPED_TRACE(c.colour);
        EXPECT_EQ(vga_setcolor(c.colour), 0);
        EXPECT_EQ(beamintensity, c.brightness);
        gl_line(0, 0, 1, 1, c.colour);
        EXPECT_EQ(beamintensity, c.brightness);
    }
}

// Every colour queues its line at the brightness the palette gives it; colour 0 queues none.
TEST_F(Video, EachColourDrawsAtItsPaletteBrightness) {
    constexpr std::int32_t kBrightness[16] = {0, 75, 85, 90, 85, 60, 50, 60, 55, 90, 85, 100, 70, 110, 85, 100};
    for (int colour = 0; colour < 16; ++colour) {
        SCOPED_TRACE(colour);
        const int before = pipelineCounter;
        gl_line(100, 100, 200, 150, colour);
        if (colour == 0) {
            EXPECT_EQ(pipelineCounter, before);
            continue;
        }
        ASSERT_EQ(pipelineCounter, before + 1);
        EXPECT_EQ(lastQueued().brightness, kBrightness[colour]);
    }
}

// A visible line costs exactly one bus cycle: the read of the interrupt flags.
TEST_F(Video, AVisibleLineReadsTheInterruptFlagsOnly) {
    console.traceVia(true);
    vga_drawline(10, 10, 20, 20);
    ASSERT_EQ(console.viaTrace().size(), 1u);
    EXPECT_EQ(console.viaTrace()[0].reg, kIfr);
    EXPECT_FALSE(console.viaTrace()[0].write);
}

// Nothing to draw means no bus cycle at all and nothing queued.
TEST_F(Video, InvisibleDrawingTouchesNoBus) {
    const struct {
        const char* what;
        std::function<void()> prepare;
        std::function<void()> draw;
    } cases[] = {
        {"colour 0 with vga_setcolor", [] { vga_setcolor(0); },
         [] { vga_drawline(0, 0, 640, 480); vga_drawpixel(5, 5); }},
        {"colour 0 with the gl calls", [] { vga_setcolor(3); },
         [] { gl_line(0, 0, 640, 480, 0); gl_setpixel(5, 5, 0); }},
        {"a mode without a record", [] { vga_setcolor(3); vga_setmode(145); },
         [] { vga_drawline(0, 0, 640, 480); gl_setpixel(5, 5, 3); }},
        {"before the connection is open", [] { vga_setmode(G640x480x256); vga_setcolor(3); svgalib_initialised = 0; },
         [] { vga_drawline(0, 0, 640, 480); vga_drawpixel(5, 5); __vecsvga_recalcheck(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        const int before = pipelineCounter;
        console.traceGpio(true);
        c.draw();
        EXPECT_TRUE(console.gpioTrace().empty());
        EXPECT_EQ(pipelineCounter, before);
        console.traceGpio(false);
    }
    EXPECT_EQ(gl_setcontextvga(145), 1);
}

// The refresh check ends the frame only once timer 2 has run out: then the lines queued so
// far are built into the display list and shown, timer 2 is restarted, and the new line
// opens the next frame's queue.
int timer2Restarts(const std::vector<Console::ViaAccess>& trace) {
    int n = 0;
    for (const auto& access : trace) n += access.write && access.reg == kT2CH;
    return n;
}

TEST_F(Video, RefreshCheckEndsTheFrameOnlyWhenTimer2HasRunOut) {
    console.traceVia(true);
    vga_drawline(0, 0, 640, 480);
    vga_drawline(640, 0, 0, 480);
    __vecsvga_recalcheck();
    ASSERT_EQ(console.viaTrace().size(), 3u);
    for (const auto& access : console.viaTrace()) {
        EXPECT_EQ(access.reg, kIfr);
        EXPECT_FALSE(access.value & kIfrTimer2);
    }
    EXPECT_EQ(pipelineCounter, 2);

    console.advance(kPastOneRefresh);
    console.traceVia(true);
    pipelineFilled = 0;
    vga_drawline(320, 0, 320, 480);
    const auto& trace = console.viaTrace();
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.front().reg, kIfr);
    EXPECT_TRUE(trace.front().value & kIfrTimer2);
    EXPECT_EQ(timer2Restarts(trace), 1);
    EXPECT_EQ(pipelineFilled, 1);  // the two lines went into the list that was shown
    ASSERT_EQ(pipelineCounter, 1);
    expectQueued(pb[0], {0, 32767, 0, -32768, 100});

    // The explicit check alone does the same.
    console.advance(kPastOneRefresh);
    console.traceVia(true);
    __vecsvga_recalcheck();
    EXPECT_EQ(timer2Restarts(console.viaTrace()), 1);
    EXPECT_EQ(pipelineCounter, 0);
}

TEST_F(Video, ASecondStartTouchesNoBusButRestoresTheColourDefaults) {
    vga_setcolor(5);
    vgacolor = 7;
    vgabackgroundcolor = 3;
    console.traceGpio(true);
    EXPECT_EQ(vga_init(), 0);
    EXPECT_EQ(keyboard_init(), 0);
    EXPECT_TRUE(console.gpioTrace().empty());
    EXPECT_EQ(beamintensity, 100);
    EXPECT_EQ(vgacolor, 255);
    EXPECT_EQ(vgabackgroundcolor, 0);
    EXPECT_EQ(svgalib_initialised, 1);
}

TEST(VideoStartup, AFailedConnectionIsReportedAndTriedAgainNextTime) {
    Console& console = Console::instance();
    const struct {
        const char* what;
        void (*spoil)(Console::Settings&);
    } cases[] = {
        {"the GPIO bus cannot be opened", [](Console::Settings& s) { s.initSucceeds = false; }},
        {"no interface board", [](Console::Settings& s) { s.boardPresent = false; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto start : {vga_init, keyboard_init}) {
            Console::Settings spoilt;
            c.spoil(spoilt);
            console.configure(spoilt);
            svgalib_initialised = 0;
            beamintensity = 7;
            console.traceVia(true);
            testing::internal::CaptureStdout();
            EXPECT_EQ(start(), -1);
            // The bus link reports its own start-up first; the layer adds its one line.
            EXPECT_THAT(testing::internal::GetCapturedStdout(), testing::EndsWith("Could Not Initialise Vectrex Connection\n"));
            EXPECT_TRUE(console.viaTrace().empty());
            EXPECT_EQ(svgalib_initialised, 0);
            EXPECT_EQ(beamintensity, 7);

            console.configure(Console::Settings{});
            EXPECT_EQ(start(), 0);
            EXPECT_EQ(svgalib_initialised, 1);
            console.traceVia(false);
        }
    }
}

}  // namespace
