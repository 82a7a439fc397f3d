// The controller reads: the buttons through the sound chip's I/O port, joystick 1 through
// the comparator, once per frame each, masked while the calibration screen is open; the
// stick's smoothing; the console reset check.
#include "ServicesFixture.h"

namespace servicestest {
namespace {

class ControllerTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        ioDone = 0;
        console().clearLogs();
    }
    void nextFrame() { ioDone = 0; }
};

TEST_F(ControllerTest, ButtonsAreReadOncePerFrameThroughTheChipsIoPort) {
    console().buttonsHeld = 0x08 | 0x20;  // button 4 of controller 1, button 2 of controller 2
    EXPECT_EQ(v_readButtons(), 0x28);
    EXPECT_EQ(internalButtonState, 0x28);
    // Eight bus accesses: register 14 latched, port A turned round, read, turned back.
    std::vector<std::pair<int, int>> seen;
    for (const auto& a : console().log) seen.emplace_back(a.write ? a.reg : 100 + a.reg, a.value);
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{ORA, 0x0E}, {ORB, 0x99}, {ORB, 0x81}, {DDRA, 0x00},
                                                       {ORB, 0x89}, {100 + ORA, 0xD7}, {ORB, 0x81}, {DDRA, 0xFF}}));
    // The chip gets 6 cycles after BC1 rises before port A is read.
    EXPECT_GE(console().log[5].cycle - console().log[4].cycle, waitCycles(6));
    EXPECT_EQ(currentPortA, 256);

    console().clearLogs();
    console().buttonsHeld = 0;
    EXPECT_EQ(v_readButtons(), 0x28);
    EXPECT_TRUE(console().log.empty());
    nextFrame();
    EXPECT_EQ(v_readButtons(), 0);
}

TEST_F(ControllerTest, CalibrationHidesTheControllerFromTheProgram) {
    inCalibration = 1;
    console().buttonsHeld = 0x08;
    console().stick[0] = 127;
    console().stick[1] = -128;
    EXPECT_EQ(v_readButtons(), 0);
    EXPECT_EQ(currentButtonState, 0);
    EXPECT_EQ(internalButtonState, 0x08);
    v_readJoystick1Analog();
    EXPECT_EQ(currentJoy1X, 0);
    EXPECT_EQ(currentJoy1Y, 0);
    EXPECT_GT(internalJoy1X, 0);
    EXPECT_LT(internalJoy1Y, 0);
    v_readJoystick1Digital();
    EXPECT_EQ(currentJoy1X, 0);
}

TEST_F(ControllerTest, DigitalStickHasADeadZoneBetweenMinusAndPlus64) {
    struct Case {
        std::int8_t x, y;
        int wantX, wantY;
    };
    const Case cases[] = {
        {0, 0, 0, 0},     {127, 127, 1, 1},   {-128, -128, -1, -1}, {65, -65, 1, -1},
        {64, -64, 1, 0},  {63, 40, 0, 0},     {-63, 100, 0, 1},     {-100, 0, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int{c.x} << "," << int{c.y});
        console().stick[0] = c.x;
        console().stick[1] = c.y;
        nextFrame();
        v_readJoystick1Digital();
        EXPECT_EQ(currentJoy1X, c.wantX);
        EXPECT_EQ(currentJoy1Y, c.wantY);
        EXPECT_EQ(currentPortA, 256);
        EXPECT_EQ(currentYSH, 256);
    }
    // Once per frame: a moved stick is not seen again until the next frame.
    console().stick[0] = 127;
    console().clearLogs();
    v_readJoystick1Digital();
    EXPECT_TRUE(console().log.empty());
    EXPECT_EQ(currentJoy1X, -1);
}

TEST_F(ControllerTest, AnalogueStickHeldFullyOverIsSmoothedAsTheFiguresSay) {
    struct Run {
        std::int8_t raw;
        std::vector<int> first;
        int settled;
        int settledFrom;
    };
    const Run runs[] = {
        {127, {4, 63, 67, 95, 97, 111, 112, 119}, 126, 14},
        {-128, {-4, -64, -68, -96, -98, -112, -113, -120}, -128, 15},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(int{run.raw});
        restart();
        // At rest after start: raw 0, half-step 0, smoothed 0.
        nextFrame();
        v_readJoystick1Analog();
        EXPECT_EQ(internalJoy1X, 0);
        EXPECT_EQ(medianX1[0], 0);
        console().stick[0] = run.raw;
        std::vector<int> seen;
        for (int frame = 1; frame <= 20; ++frame) {
            nextFrame();
            v_readJoystick1Analog();
            seen.push_back(internalJoy1X);
            EXPECT_EQ(currentJoy1X, static_cast<std::int8_t>(internalJoy1X));
            EXPECT_EQ(internalJoy1Y, 0);
            for (int i = 1; i < V_JOY_HISTORY; ++i) EXPECT_EQ(medianX1[i], frame == 1 ? 0 : medianX1[1]);
        }
        EXPECT_EQ(std::vector<int>(seen.begin(), seen.begin() + 8), run.first);
        for (int frame = run.settledFrom; frame <= 20; ++frame) EXPECT_EQ(seen[frame - 1], run.settled) << frame;
        EXPECT_NE(seen[run.settledFrom - 2], run.settled);
    }
}

TEST_F(ControllerTest, AnalogueReadFindsTheStickBySuccessiveApproximation) {
    for (int pos : {-128, -77, -1, 0, 1, 45, 126, 127}) {
        SCOPED_TRACE(pos);
        console().stick[1] = static_cast<std::int8_t>(pos);
        console().clearLogs();
        nextFrame();
        const std::int32_t before = internalJoy1Y, history = medianY1[0];
        v_readJoystick1Analog();
        // Undo the smoothing to get the raw value back: h = s + ((r - s) >> 1).
        const std::int32_t half = medianY1[0];
        EXPECT_EQ(half, static_cast<std::int8_t>(before + ((pos - before) >> 1)));
        EXPECT_EQ(internalJoy1Y, (14 * history + half) / 15);
        // 38 bus accesses before the integrator offset reset.
        std::size_t n = 0;
        while (n < console().log.size() && !(console().log[n].write && console().log[n].reg == ORB &&
                                             console().log[n].value == 0x81))
            ++n;
        EXPECT_EQ(n, 38u);
    }
}

TEST_F(ControllerTest, ResetDetectionReturnsUnlessBothDataDirectionRegistersReadZero) {
    EXPECT_EQ(output([] { v_resetDetection(); }), "");
    console().regs[DDRA] = 0;
    EXPECT_EQ(output([] { v_resetDetection(); }), "");
    console().regs[DDRA] = 0xFF;
    console().regs[DDRB] = 0;
    EXPECT_EQ(output([] { v_resetDetection(); }), "");

    const ChildResult r = runInChild([] {
        console().pressReset();
        v_resetDetection();
    });
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Reset detected!\r\n");
}

}  // namespace
}  // namespace servicestest
