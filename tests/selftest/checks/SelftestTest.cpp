// quastron-selftest run against the emulated console, healthy and with each fault a real
// board can have: it must name the fault (the line, the register), end with status 1, and
// never wait for ever (the console's halt tick would stop it with an exception).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "console/Console.h"
#include "selftest/Pattern.h"
#include "selftest/selftest.h"

namespace {

using quastron::console::Console;
using quastron::console::kTicksPerMicro;

struct Report {
    int status = -1;
    std::string output;
    std::vector<std::string> results;  // the PASS and FAIL lines

    std::string lineOf(const std::string& check) const {
        for (const std::string& l : results)
            if (l.find("  " + check + ":") != std::string::npos) return l;
        return "(no line for " + check + ")";
    }
    bool passed(const std::string& check) const { return lineOf(check).rfind("PASS", 0) == 0; }
};

// The longest a whole run may take in console time; far beyond a healthy run's few seconds.
constexpr quastron::console::Tick kHangGuard = 120ull * 1000 * 1000 * kTicksPerMicro;

Report runSelftest(Console::Settings settings, double controllerSeconds = 0.2, double patternSeconds = 0.1) {
    settings.haltAt = kHangGuard;
    Console::instance().configure(settings);
    quastron_selftest_options o = quastron_selftest_defaults();
    o.controllerSeconds = controllerSeconds;
    o.patternSeconds = patternSeconds;
    o.toneSeconds = 0.04;
    Report r;
    testing::internal::CaptureStdout();
    r.status = quastron_selftest_run(&o);
    r.output = testing::internal::GetCapturedStdout();
    std::istringstream in(r.output);
    for (std::string l; std::getline(in, l);) {
        // What the line begins with on a terminal: the text after its last carriage return.
        if (const auto cr = l.rfind('\r'); cr != std::string::npos) l.erase(0, cr + 1);
        if (l.rfind("PASS  ", 0) == 0 || l.rfind("FAIL  ", 0) == 0) r.results.push_back(l);
    }
    return r;
}

constexpr const char* kChecks[] = {
    "GPIO and System Timer", "presence (pin 27)", "handshake (pin 24)", "data lines D0-D7 (pins 16-23)",
    "address lines A0-A3 (pins 7-10)", "VIA clock", "interrupt line (pin 26)", "sound chip", "controller 1",
    "bus cycle cost", "test pattern"};

TEST(Selftest, AHealthyConsolePassesEveryCheckInOrder) {
    const Report r = runSelftest({});
    EXPECT_EQ(r.status, 0) << r.output;
    ASSERT_EQ(r.results.size(), std::size(kChecks)) << r.output;
    for (std::size_t i = 0; i < std::size(kChecks); ++i) {
        EXPECT_EQ(r.results[i].rfind(std::string("PASS  ") + kChecks[i] + ":", 0), 0u) << r.results[i];
    }
    EXPECT_NE(r.lineOf("VIA clock").find("1.500 MHz"), std::string::npos) << r.output;
    // The emulated Pi's bus costs what the bus link's figures say: 2 us a read, 1.33 a write.
    EXPECT_NE(r.lineOf("bus cycle cost").find("us per read"), std::string::npos);
    EXPECT_NE(r.output.find("11 of 11 checks passed"), std::string::npos);
}

// One fault each: the check that must name it, what it must say, and the checks before it
// that must still pass.
struct FaultCase {
    const char* name;
    void (*apply)(Console::Settings&);
    const char* check;
    const char* says;
};
class SelftestFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(SelftestFault, NamesTheFaultAndEndsWithStatusOne) {
    const FaultCase& f = GetParam();
    Console::Settings settings;
    f.apply(settings);
    const Report r = runSelftest(settings);
    EXPECT_EQ(r.status, 1) << r.output;
    // Every check still has its line.
    EXPECT_EQ(r.results.size(), std::size(kChecks)) << r.output;
    const std::string l = r.lineOf(f.check);
    EXPECT_EQ(l.rfind("FAIL", 0), 0u) << r.output;
    EXPECT_NE(l.find(f.says), std::string::npos) << l;
    // The checks before the failing one are not blamed.
    for (const char* check : kChecks) {
        if (std::string(check) == f.check) break;
        EXPECT_TRUE(r.passed(check)) << r.lineOf(check);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SelftestFault,
    ::testing::Values(
        FaultCase{"NotRoot", [](Console::Settings& s) { s.systemTimerMapped = false; }, "GPIO and System Timer",
                  "run as root"},
        FaultCase{"NoPeripherals", [](Console::Settings& s) { s.initSucceeds = false; }, "GPIO and System Timer",
                  "could not be mapped"},
        FaultCase{"BoardAbsent", [](Console::Settings& s) { s.boardPresent = false; }, "presence (pin 27)",
                  "not plugged in"},
        FaultCase{"BoardNeverAnswers", [](Console::Settings& s) { s.boardAnswers = false; }, "handshake (pin 24)",
                  "no answer to a read of IFR"},
        FaultCase{"D3StuckHigh", [](Console::Settings& s) { s.boardFaults.dataStuckHigh = 0x08; },
                  "data lines D0-D7 (pins 16-23)", "D3 (pin 19) stuck high"},
        FaultCase{"D6StuckLow", [](Console::Settings& s) { s.boardFaults.dataStuckLow = 0x40; },
                  "data lines D0-D7 (pins 16-23)", "D6 (pin 22) stuck low or open"},
        FaultCase{"D0HighD7Low",
                  [](Console::Settings& s) {
                      s.boardFaults.dataStuckHigh = 0x01;
                      s.boardFaults.dataStuckLow = 0x80;
                  },
                  "data lines D0-D7 (pins 16-23)", "D0 (pin 16) stuck high; D7 (pin 23) stuck low or open"},
        FaultCase{"A0A1Swapped",
                  [](Console::Settings& s) { s.boardFaults.swapAddressA = 0, s.boardFaults.swapAddressB = 1; },
                  "address lines A0-A3 (pins 7-10)", "A0 (pin 7) and A1 (pin 8) swapped"},
        FaultCase{"A0A2Swapped",
                  [](Console::Settings& s) { s.boardFaults.swapAddressA = 0, s.boardFaults.swapAddressB = 2; },
                  "address lines A0-A3 (pins 7-10)", "A0 (pin 7) and A2 (pin 9) swapped"},
        FaultCase{"A0A3Swapped",
                  [](Console::Settings& s) { s.boardFaults.swapAddressA = 0, s.boardFaults.swapAddressB = 3; },
                  "address lines A0-A3 (pins 7-10)", "A0 (pin 7) and A3 (pin 10) swapped"},
        FaultCase{"A1A2Swapped",
                  [](Console::Settings& s) { s.boardFaults.swapAddressA = 1, s.boardFaults.swapAddressB = 2; },
                  "address lines A0-A3 (pins 7-10)", "A1 (pin 8) and A2 (pin 9) swapped"},
        FaultCase{"A1A3Swapped",
                  [](Console::Settings& s) { s.boardFaults.swapAddressA = 1, s.boardFaults.swapAddressB = 3; },
                  "address lines A0-A3 (pins 7-10)", "A1 (pin 8) and A3 (pin 10) swapped"},
        FaultCase{"A2A3Swapped",
                  [](Console::Settings& s) { s.boardFaults.swapAddressA = 2, s.boardFaults.swapAddressB = 3; },
                  "address lines A0-A3 (pins 7-10)", "A2 (pin 9) and A3 (pin 10) swapped"},
        // The handshake check's read is cycle 1; the data lines' test dies at its 40th cycle.
        FaultCase{"BoardDiesDuringTheDataLines", [](Console::Settings& s) { s.boardFaults.answersFor = 40; },
                  "data lines D0-D7 (pins 16-23)", "stopped answering after 40 good cycles, at a"},
        FaultCase{"ClockTwentyPercentFast", [](Console::Settings& s) { s.clockFactor = 1.2; }, "VIA clock",
                  "1.800 MHz"},
        FaultCase{"ClockSlow", [](Console::Settings& s) { s.clockFactor = 0.5; }, "VIA clock", "0.750 MHz"},
        FaultCase{"InterruptNotWired", [](Console::Settings& s) { s.boardFaults.irqWired = false; },
                  "interrupt line (pin 26)", "pin 26 never rose"}),
    [](const auto& info) { return std::string(info.param.name); });

// A board that dies late, whatever the check: the run still ends, every later check says it
// was not run, and the status is 1.
TEST(Selftest, ABoardThatDiesLateStopsEveryLaterCheckWithoutAWait) {
    for (std::uint64_t n : {300u, 2000u, 20000u}) {
        Console::Settings s;
        s.boardFaults.answersFor = n;
        const Report r = runSelftest(s);
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_EQ(r.results.size(), std::size(kChecks)) << r.output;
        EXPECT_NE(r.output.find("stopped answering after " + std::to_string(n) + " good cycles"), std::string::npos)
            << r.output;
        EXPECT_TRUE(r.passed("handshake (pin 24)")) << r.output;
    }
}

TEST(Selftest, TheControllerShowsWhatIsHeld) {
    Console::Settings s;
    s.haltAt = kHangGuard;
    Console::instance().configure(s);
    Console::instance().controllers().setButton(0, 0, true);
    Console::instance().controllers().setButton(0, 2, true);
    Console::instance().controllers().setStick(0, 100, -60);
    quastron_selftest_options o = quastron_selftest_defaults();
    o.controllerSeconds = 0.1;
    o.patternSeconds = 0;
    o.toneSeconds = 0;
    testing::internal::CaptureStdout();
    // configure() is not called again: the held buttons stay held.
    const int status = quastron_selftest_run(&o);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("buttons 1 . 3 ."), std::string::npos) << out;
    EXPECT_NE(out.find("buttons seen pressed: 1-3-"), std::string::npos) << out;
}

// The test tone as the console's audio output carries it: a square wave of 1.5 MHz /
// (16 x 187) = 501 Hz for the time asked, then silence.
TEST(Selftest, TheToneIsHeardForTheTimeAsked) {
    Console::Settings s;
    s.haltAt = kHangGuard;
    Console& c = Console::instance();
    c.configure(s);
    quastron_selftest_options o = quastron_selftest_defaults();
    o.controllerSeconds = 0;
    o.patternSeconds = 0;
    o.toneSeconds = 0.3;
    testing::internal::CaptureStdout();
    const int status = quastron_selftest_run(&o);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(status, 0) << out;
    c.sync();
    const std::vector<std::int16_t> audio = c.sound().drainAll();
    ASSERT_EQ(c.sound().state().dropped, 0u);
    const auto [low, high] = std::minmax_element(audio.begin(), audio.end());
    ASSERT_GT(*high - *low, 1000) << "no tone";
    const double middle = (*low + *high) / 2.0;
    std::vector<std::size_t> rising;
    for (std::size_t i = 1; i < audio.size(); ++i)
        if (audio[i - 1] < middle && audio[i] >= middle) rising.push_back(i);
    ASSERT_GE(rising.size(), 2u);
    const double rate = c.sound().settings().sampleRate;
    const double span = static_cast<double>(rising.back() - rising.front()) / rate;
    const double hz = static_cast<double>(rising.size() - 1) / span;
    EXPECT_NEAR(hz, 1.5e6 / (16 * 187), 5);
    EXPECT_NEAR(span, 0.3, 0.03);
    // And switched off again: channel A's amplitude 0, every tone and noise off in the mixer.
    const auto& regs = c.ay().state().regs;
    EXPECT_EQ(regs[8], 0);
    EXPECT_EQ(regs[7] & 0x3F, 0x3F);
}

// The test pattern on the tube: the border on the face's edges, the cross, the circle of 32
// sides, and eight lines of rising brightness.
TEST(Selftest, ThePatternIsOnTheTube) {
    using namespace selftest;
    const Report r = runSelftest({}, 0, 0.1);
    ASSERT_EQ(r.status, 0) << r.output;
    Console& c = Console::instance();
    const auto refresh = c.tube().lastRefresh();
    const auto lines = refresh.lines();
    const auto near = [](double a, double b) { return std::abs(a - b) < 400; };
    int border = 0, circle = 0;
    std::vector<int> steps;
    for (const auto& s : lines) {
        const bool horizontalEdge = near(s.y0, s.y1) && (near(std::abs(s.y0), kBorderY)) && near(std::abs(s.x0), kBorderX) &&
                                    near(std::abs(s.x1), kBorderX);
        const bool verticalEdge = near(s.x0, s.x1) && near(std::abs(s.x0), kBorderX) && near(std::abs(s.y0), kBorderY) &&
                                  near(std::abs(s.y1), kBorderY);
        if (horizontalEdge || verticalEdge) ++border;
        if (near(std::hypot(s.x0, s.y0), kCircleRadius) && near(std::hypot(s.x1, s.y1), kCircleRadius)) ++circle;
        if (near(s.y0, kStepsY) && near(s.y1, kStepsY) && near(s.length(), kStepWidth)) steps.push_back(s.brightness);
    }
    EXPECT_EQ(border, 4);
    EXPECT_EQ(circle, kCircleSides);
    ASSERT_EQ(steps.size(), static_cast<std::size_t>(kSteps));
    for (std::size_t i = 1; i < steps.size(); ++i) EXPECT_GT(steps[i], steps[i - 1]);
}

}  // namespace
