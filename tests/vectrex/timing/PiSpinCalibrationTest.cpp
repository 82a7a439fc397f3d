// The Pi's start-up calibration of the delay loop, run against a System Timer and a loop of
// the test's own: a clock in nanoseconds that the loop's passes and every timer read move on.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <array>
#include <cstdint>
#include <vector>

#include "SpinCalibration.h"
#include "SpinLoop.h"
#include "bcm2835.h"

namespace {

struct FakePi {
    double nowNs = 5'000'000'123.0;  // well past zero, mid-microsecond
    double passesPerNs = 0.232;
    double readNs = 100.0;           // one uncached peripheral read
    bool timerStands = false;
    std::vector<double> interruptions;  // added to successive loop runs, in ns
    int loopRuns = 0;
    std::array<volatile uint32_t, 7> timerBlock{};
};
FakePi pi;

}  // namespace

extern "C" {
volatile uint32_t *bcm2835_st = nullptr;

uint32_t bcm2835_peri_read(volatile uint32_t *paddr) {
    EXPECT_EQ(paddr, bcm2835_st + BCM2835_ST_CLO / 4) << "only CLO is read";
    pi.nowNs += pi.readNs;
    return pi.timerStands ? 42u : static_cast<uint32_t>(static_cast<std::uint64_t>(pi.nowNs / 1000.0));
}
}

namespace vectrex::engine {
void spinLoop(std::uint32_t passes) {
    pi.nowNs += passes / pi.passesPerNs;
    if (static_cast<std::size_t>(pi.loopRuns) < pi.interruptions.size()) pi.nowNs += pi.interruptions[pi.loopRuns];
    ++pi.loopRuns;
}
}  // namespace vectrex::engine

namespace {

using vectrex::engine::kSpinScaleOne;
using vectrex::engine::measureSpinScale;

class PiSpinCalibration : public testing::Test {
protected:
    void SetUp() override {
        pi = FakePi{};
        bcm2835_st = pi.timerBlock.data();
    }
};

double factor(std::uint32_t scale) { return scale / 65536.0; }

TEST_F(PiSpinCalibration, LoopsAreScaledByTheirSpeedAndTheFormulaKeptNearItsOwn) {
    struct Case { double passesPerNs, expected; };
    for (const Case c : {Case{0.232, 1.0}, {0.24, 1.0}, {0.331, 1.427}, {0.696, 3.0}, {0.116, 0.5}}) {
        SetUp();
        pi.passesPerNs = c.passesPerNs;
        EXPECT_NEAR(factor(measureSpinScale()), c.expected, 0.01) << c.passesPerNs << " passes/ns";
    }
}

TEST_F(PiSpinCalibration, AnInterruptedRunDoesNotCount) {
    // The process lost the processor for 2 ms in the first run and 0.5 ms in the last: the
    // undisturbed run in between is what the loop takes.
    pi.passesPerNs = 0.696;
    pi.interruptions = {2'000'000.0, 0.0, 500'000.0};
    EXPECT_NEAR(factor(measureSpinScale()), 3.0, 0.01);
    EXPECT_EQ(pi.loopRuns, 3);
}

TEST_F(PiSpinCalibration, WithoutAWorkingTimerTheFormulaStays) {
    bcm2835_st = static_cast<volatile uint32_t *>(MAP_FAILED);  // not root: the timer is not mapped
    pi.passesPerNs = 0.696;
    EXPECT_EQ(measureSpinScale(), kSpinScaleOne);
    EXPECT_EQ(pi.loopRuns, 0);

    SetUp();
    pi.timerStands = true;  // mapped but never stepping: start-up goes on, unscaled
    EXPECT_EQ(measureSpinScale(), kSpinScaleOne);
    EXPECT_EQ(pi.loopRuns, 0);
}

}  // namespace
