// The timer calls on the emulated console: the System Timer read through the stand-in
// library, mapped (running as root) or not.
#include <gtest/gtest.h>

#include <string>

#include "EngineState.h"
#include "console/Console.h"
#include "viabus/viabus.h"

using quastron::console::Console;

namespace {

class ConsoleTiming : public ::testing::Test {
protected:
    void start(bool timerMapped) {
        Console::Settings s;
        s.systemTimerMapped = timerMapped;
        Console::instance().configure(s);
        vectrexinit(1);
        vectrexwrite(0xD00B, 0x80);
        enginetest::resetEngine();
        errdone = 0;
    }
    void TearDown() override {
        enginetest::resetEngine();
        errdone = 0;
    }
};

TEST_F(ConsoleTiming, MicrosecondsFollowTheConsoleClock) {
    start(true);
    const unsigned before = v_micros();
    v_delayCycles(1000);  // 940 us
    const unsigned after = v_micros();
    EXPECT_NEAR(static_cast<double>(after - before), 940.0, 3.0);
    setMarkStart();
    waitMarkEnd(250);
    EXPECT_GE(v_micros() - markStartLo, 250u);
    EXPECT_LE(v_micros() - markStartLo, 252u);
    measureTime();  // timer 1 runs 100 cycles (66.7 us) from just after the mark
    EXPECT_NEAR(static_cast<double>(v_micros() - markStartLo), 100 / 1.5, 4.0);
}

TEST_F(ConsoleTiming, UnmappedTimerIsReportedOnceAndTheReplayStillDraws) {
    start(false);
    testing::internal::CaptureStdout();
    for (int i = 0; i < 3; ++i) v_directDraw32(i * 3000, 0, i * 3000, 2000, 90);
    handlePipeline();
    Console::instance().traceVia(true);
    displayPipeline();  // takes a timing mark before every ramp
    const unsigned us = v_micros();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Read system time failed - try running with SUDO \r\n");
    EXPECT_EQ(us, 0u);
    int ramps = 0;
    for (const auto& a : Console::instance().viaTrace()) ramps += a.write && a.reg == 5;
    EXPECT_EQ(ramps, 5);  // three lines and the two moves between them
}

}  // namespace
