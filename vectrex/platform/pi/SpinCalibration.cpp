// Measures the delay loop against the System Timer, once, the first time a spin is asked for.
//
// That first spin comes after the bus link has run bcm2835_init (the bus itself only polls),
// so the System Timer is mapped by then if it ever will be: without root it stays unmapped and
// the pass formula is used as it stands (there is nothing to measure against, and the timer
// calls report that on their own).
#include <sys/mman.h>

#include <cstdio>

#include "SpinCalibration.h"
#include "SpinLoop.h"
#include "bcm2835.h"

namespace vectrex::engine {
namespace {

// About 1.1 ms at the formula's speed, under 0.1 ms on the fastest boards: long enough that the
// timer's 1 us step is a small error, short enough to go unnoticed at start-up.
constexpr std::uint32_t kCalibrationPasses = 1u << 18;
// Being interrupted only lengthens a run, so the shortest of a few is the loop's own time.
constexpr int kCalibrationRuns = 3;
// Reads of CLO allowed while waiting for its next step (it steps every microsecond; a mapping
// that never moves must not hang the start-up).
constexpr std::uint32_t kTickWaitReads = 10'000'000;

std::uint32_t scale = 0;  // 0: not measured yet

bool systemTimerMapped() {
    return bcm2835_st != nullptr && bcm2835_st != reinterpret_cast<volatile uint32_t*>(MAP_FAILED);
}

std::uint32_t clo() { return bcm2835_peri_read(bcm2835_st + BCM2835_ST_CLO / 4); }

// Microseconds that kCalibrationPasses take, started on a timer step; 0 if the timer stands.
std::uint32_t timeOneRun() {
    const std::uint32_t c0 = clo();
    std::uint32_t start = c0;
    for (std::uint32_t i = 0; i < kTickWaitReads && start == c0; ++i) start = clo();
    if (start == c0) return 0;
    spinLoop(kCalibrationPasses);
    return clo() - start;
}

}  // namespace

std::uint32_t measureSpinScale() {
    if (!systemTimerMapped()) return kSpinScaleOne;
    std::uint32_t shortest = 0;
    for (int run = 0; run < kCalibrationRuns; ++run) {
        const std::uint32_t us = timeOneRun();
        if (us == 0) break;  // the timer stands: nothing to measure by
        if (shortest == 0 || us < shortest) shortest = us;
    }
    const std::uint32_t s = spinScale(kCalibrationPasses, shortest);
    if (s != kSpinScaleOne) {
        std::printf("Delay loop: %u passes in %u us, spins scaled by %u/65536\r\n", kCalibrationPasses, shortest,
                    s);
    }
    return s;
}

std::uint32_t spinLoopScale() {
    if (scale == 0) scale = measureSpinScale();
    return scale;
}

}  // namespace vectrex::engine
