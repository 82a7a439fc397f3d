// The console services on the emulated console: through the bus link and the interface
// board to the VIA, the sound chip and the controllers.
#include <gtest/gtest.h>

#include <memory>

#include "TestSupport.h"
#include "console/Console.h"
#include "vectrexInterface.h"
#include "viabus/viabus.h"

namespace servicestest {
namespace {

using quastron::console::Ay38912;
using quastron::console::Console;

// One instance serves the whole process, so what a case does to it outlives the case unless
// `start` sets it up again.
Console& emulated() { return Console::instance(); }

// Each case runs the real start-up sequence against the emulated console: configure it, open the
// interface with `vectrexinit`, then program the hardware with `v_init`. The cases then drive the
// controllers and compare either the program's variables or the state of the emulated chips.
class OnConsole : public ::testing::Test {
protected:
    void SetUp() override { start({}); }
    // Runs from SetUp for each case, and a second time inside a case that needs other settings.
    // The order matters: the settings must be in place before `vectrexinit` opens the interface,
    // and `v_init` needs it open. A failed ASSERT leaves only this function, so after a call from
    // a case's body that body would still run on.
    void start(const Console::Settings& settings) {
        // The directory of a start before goes first: made while it is still there, the new
        // one would take it as the one to go back to, and once the old one went, the case
        // would run on in the test binary's own directory, shared with the cases beside it.
        workdir.reset();
        workdir = std::make_unique<TemporaryWorkingDirectory>();
        emulated().configure(settings);
        int opened = 0;
        outputOf([&] { opened = vectrexinit(1); });
        ASSERT_EQ(opened, 1);
        errdone = 0;
        outputOf([] { v_init(); });
    }
    void TearDown() override { workdir.reset(); }

    // The reads reach the hardware once per frame and mark that in `ioDone`; clearing it allows a
    // fresh read without going through `v_WaitRecal` and its wait.
    static void nextFrame() { ioDone = 0; }
    // Syncs first, so that the registers include the bus writes made so far.
    static const Ay38912::State& chip() {
        emulated().sync();
        return emulated().ay().state();
    }
    std::unique_ptr<TemporaryWorkingDirectory> workdir;
};

TEST_F(OnConsole, StartUpProgramsTheViaStartsTheRefreshAndSilencesTheChip) {
    emulated().sync();
    const auto& via = emulated().via().state();
    // 0x9F makes bits 5 and 6 of port B inputs and the rest outputs; bit 5 is the comparator's.
    EXPECT_EQ(via.ddrb, 0x9F);
    EXPECT_EQ(via.ddra, 0xFF);
    EXPECT_EQ(via.acr, 0x80);
    EXPECT_TRUE(via.t2Armed);
    EXPECT_EQ(via.t2Count, 30000);
    // The mixer bits are active low: 0x3F switches off tone and noise on all three channels.
    EXPECT_EQ(chip().regs[Ay38912::Mixer], 0x3F);
    EXPECT_EQ(chip().regs[Ay38912::AmplitudeC], 0);
}

TEST_F(OnConsole, ButtonsReachTheProgramThroughTheChipsIoPort) {
    struct Case {
        int pad, button;
        std::uint8_t expected;
    };
    // The expected bit is 4 x pad + button: pad 1, button 0 gives bit 4, 0x10.
    for (const Case c : {Case{0, 3, 0x08}, Case{1, 0, 0x10}, Case{0, 0, 0x01}, Case{1, 3, 0x80}}) {
        emulated().controllers().setButton(c.pad, c.button, true);
        nextFrame();
        EXPECT_EQ(v_readButtons(), c.expected);
        emulated().controllers().setButton(c.pad, c.button, false);
    }
    emulated().controllers().setButton(0, 0, true);
    emulated().controllers().setButton(0, 1, true);
    nextFrame();
    EXPECT_EQ(v_readButtons(), 0x03);
    nextFrame();
    inCalibration = 1;
    EXPECT_EQ(v_readButtons(), 0);
    EXPECT_EQ(internalButtonState, 0x03);
}

TEST_F(OnConsole, TheStickHeldFullyOverIsSmoothedAsTheFiguresSay) {
    struct Run {
        std::int8_t x;
        std::vector<int> first;
        int settled;
        int settledFrom;
    };
    // With raw r, smoothed s and the previous half-step p, a read takes h = s + ((r - s) >> 1) and
    // then s = (14p + h) / 15. For 127: h = 63 gives 63 / 15 = 4; next h = 4 + 61 = 65 gives (882
    // + 65) / 15 = 63; then h = 95 gives 1005 / 15 = 67. It stops at 126 because (127 - 126) >> 1
    // is 0, while the shift of a negative difference rounds down and so reaches -128.
    const Run runs[] = {
        {127, {4, 63, 67, 95, 97, 111, 112, 119}, 126, 14},
        {-128, {-4, -64, -68, -96, -98, -112, -113, -120}, -128, 15},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(int{run.x});
        // Clears the smoothing left by the run before; from 126, a single centred read would still
        // give 121 and not the 0 expected below.
        outputOf([] { v_init(); });
        emulated().controllers().setStick(0, 0, 0);
        nextFrame();
        v_readJoystick1Analog();
        EXPECT_EQ(internalJoy1X, 0);
        emulated().controllers().setStick(0, run.x, 0);
        std::vector<int> seen;
        for (int frame = 1; frame <= 20; ++frame) {
            nextFrame();
            v_readJoystick1Analog();
            seen.push_back(currentJoy1X);
            EXPECT_EQ(internalJoy1Y, 0);
        }
        EXPECT_EQ(std::vector<int>(seen.begin(), seen.begin() + 8), run.first);
        for (int frame = run.settledFrom; frame <= 20; ++frame) EXPECT_EQ(seen[frame - 1], run.settled) << frame;
        // Frame n is at index n - 1, so this is the frame just before the settled ones: the value
        // must not arrive early.
        EXPECT_NE(seen[run.settledFrom - 2], run.settled);
    }
}

TEST_F(OnConsole, TheDigitalStickHasItsDeadZoneOnTheComparator) {
    struct Case {
        std::int8_t x, y;
        int wantX, wantY;
    };
    // The zone is not symmetric: 64 already counts as 1, but -64 is still 0 and only -65 gives -1.
    for (const Case c : {Case{0, 0, 0, 0}, Case{127, -128, 1, -1}, Case{64, 63, 1, 0}, Case{-64, -65, 0, -1},
                         Case{-100, 100, -1, 1}}) {
        SCOPED_TRACE(testing::Message() << int{c.x} << "," << int{c.y});
        emulated().controllers().setStick(0, c.x, c.y);
        nextFrame();
        v_readJoystick1Digital();
        EXPECT_EQ(currentJoy1X, c.wantX);
        EXPECT_EQ(currentJoy1Y, c.wantY);
    }
}

TEST_F(OnConsole, TheEffectExampleAndLoopingMusicLandInTheChipsRegisters) {
    const std::uint8_t effect[] = {0x2F, 0x10, 0x00, 0x95, 0xD0, 0x20};
    v_writePSG_double_buffered(7, 0x3F);
    v_playSFXCont(effect, 0, 0);
    EXPECT_EQ(play_sfx1(), 1);
    v_doSound();
    EXPECT_EQ(chip().regs[Ay38912::ToneALow], 0x10);
    EXPECT_EQ(chip().regs[Ay38912::ToneAHigh], 0x00);
    EXPECT_EQ(chip().regs[Ay38912::AmplitudeA], 15);
    // Clearing bits 0 and 3 turns on tone and noise of channel A.
    EXPECT_EQ(chip().regs[Ay38912::Mixer], 0x3F & ~0x09);
    EXPECT_EQ(play_sfx1(), 1);
    v_doSound();
    EXPECT_EQ(chip().regs[Ay38912::AmplitudeA], 5);
    EXPECT_EQ(chip().regs[Ay38912::Mixer], 0x3F);
    // The third call meets the end of the effect: it returns 0 and clears the channel's status.
    EXPECT_EQ(play_sfx1(), 0);
    EXPECT_EQ(sfx_status_1, 0);

    // Three frames of music, looping: registers 0-13 follow frames 0, 1, 2, 0.
    std::uint8_t music[3 * 14] = {};
    // A frame is 14 bytes, one per register, so register r of frame f is at 14 * f + r. Tone 0x40
    // + f goes with amplitude f + 1, which lets the loop below check that both come from the same
    // frame.
    for (int f = 0; f < 3; ++f) {
        music[14 * f + Ay38912::ToneBLow] = static_cast<std::uint8_t>(0x40 + f);
        music[14 * f + Ay38912::AmplitudeB] = static_cast<std::uint8_t>(f + 1);
        music[14 * f + Ay38912::Mixer] = 0x3D;
    }
    v_initYM(music, 3, 1);
    std::vector<int> tones;
    for (int frame = 0; frame < 4; ++frame) {
        EXPECT_EQ(v_playYM(), 1);
        v_doSound();
        tones.push_back(chip().regs[Ay38912::ToneBLow]);
        EXPECT_EQ(chip().regs[Ay38912::AmplitudeB], tones.back() - 0x40 + 1);
    }
    EXPECT_EQ(tones, (std::vector<int>{0x40, 0x41, 0x42, 0x40}));
    EXPECT_EQ(v_readPSG(Ay38912::ToneBLow), 0x40);
}

TEST_F(OnConsole, TheFrameBoundaryWaitsForTimer2AndReArmsIt) {
    emulated().sync();
    const auto& via = emulated().via().state();
    // Copied, because `via` refers to the live state and shows the new load after the boundary.
    const std::uint64_t armedAt = via.t2LoadCycle;
    v_WaitRecal();
    emulated().sync();
    EXPECT_GE(via.t2LoadCycle, armedAt + 30000);
    EXPECT_LT(via.t2LoadCycle, armedAt + 30000 + 2000);  // the corner excursion and the offset reset
    EXPECT_EQ(via.t2Count, 30000);
    EXPECT_TRUE(via.t2Armed);
    v_setRefresh(100);
    const std::uint64_t second = via.t2LoadCycle;
    v_WaitRecal();
    emulated().sync();
    EXPECT_EQ(via.t2Count, 15000);
    // The new rate takes effect only at the re-arm: this wait still lasts the 30000 cycles already
    // running, and the count loaded after it is 1500000 / 100 = 15000.
    EXPECT_GE(via.t2LoadCycle, second + 30000);
}

TEST_F(OnConsole, TheConsolesResetAndTheFourButtonsEndTheProgram) {
    // These calls end the process, so they run in a child and the case can look at its status and
    // output.
    ChildResult r = runInChild([] {
        emulated().resetButton();
        v_WaitRecal();
    });
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Reset detected!\r\n");
    r = runInChild([] {
        emulated().resetButton();
        v_resetDetection();
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Reset detected!\r\n");

    r = runInChild([] {
        for (int b = 0; b < 4; ++b) emulated().controllers().setButton(0, b, true);
        nextFrame();
        // The boundary judges the byte last read, so without this read the held buttons would go
        // unnoticed.
        v_readButtons();
        v_WaitRecal();
    });
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
}

TEST_F(OnConsole, SamplesPlayWithoutTheSystemTimer) {
    Console::Settings settings;
    settings.systemTimerMapped = false;
    start(settings);
    const std::uint8_t samples[] = {0x20, 0x60, 0xA0, 0xE0, 0x20, 0x60, 0xA0, 0xE0};
    emulated().traceVia(true);
    const std::uint64_t before = emulated().cycle();
    const std::string out = outputOf([&] { v_playDirectSampleAll(samples, 8, 4000); });
    const std::uint64_t took = emulated().cycle() - before;
    EXPECT_EQ(out, "Read system time failed - try running with SUDO \r\n");
    std::vector<int> dac;
    for (const auto& a : emulated().viaTrace())
        if (a.write && a.reg == 1) dac.push_back(a.value);
    // Register 1 is port A, which feeds the DAC: a 0 goes out first, then the samples unchanged
    // and in order.
    EXPECT_EQ(dac, (std::vector<int>{0, 0x20, 0x60, 0xA0, 0xE0, 0x20, 0x60, 0xA0, 0xE0}));
    // 250 us a sample: 8 samples about 2 ms, 3000 cycles.
    EXPECT_GT(took, 2900u);
    EXPECT_LT(took, 3300u);
}

TEST_F(OnConsole, RasterTextGoesThroughTheShiftRegister) {
    emulated().traceVia(true);
    EXPECT_EQ(v_printStringRaster(-20, 30, "HI", 40, -7, 0), 1577);
    std::vector<int> sr;
    for (const auto& a : emulated().viaTrace())
        if (a.write && a.reg == 10) sr.push_back(a.value);
    // Seven rows of two characters make 14 bytes, and one more write ends the text. The bytes go
    // row by row across the whole string, not character by character.
    ASSERT_EQ(sr.size(), 15u);
    for (int r = 0; r < 7; ++r) {
        EXPECT_EQ(sr[2 * r], rasterlines[r]['H' - 32]);
        EXPECT_EQ(sr[2 * r + 1], rasterlines[r]['I' - 32]);
    }
    emulated().sync();
    // Back to the start-up value, with the shift register's mode bits at zero.
    EXPECT_EQ(emulated().via().state().acr, 0x80);
}

}  // namespace
}  // namespace servicestest
