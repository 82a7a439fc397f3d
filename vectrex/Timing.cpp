// Spin delays and the System Timer marks.
//
// Beam waits are spins of a calibrated loop, never sleeps: they are a few microseconds and
// must not give the processor away. The System Timer (a free-running 1 MHz counter) serves
// the mark-and-wait calls; it is only mapped when the program runs as root.
#include <sys/mman.h>

#include <cstdio>

#include "EngineBus.h"
#include "EngineMath.h"
#include "bcm2835.h"

extern "C" {
uint32_t markStartHi = 0;
uint32_t markStartLo = 0;
int errdone = 0;
int cycleEquivalent = 666;
}

namespace {

using namespace vectrex::engine;

constexpr std::uint32_t kQuarterCyclePasses = 51;  // spin(238): a quarter of a VIA cycle
constexpr std::uint32_t kEighthCyclePasses = 22;   // spin(120)

// Every timer call starts here: false (after one report) when the System Timer is unmapped.
bool timerMapped() {
    if (errdone) return false;
    if (bcm2835_st == reinterpret_cast<volatile uint32_t*>(MAP_FAILED)) {
        errdone = 1;
        std::printf("Read system time failed - try running with SUDO \r\n");
        return false;
    }
    return true;
}

// Reads go through bcm2835_peri_read: one ordered, uncached access that the compiler keeps.
std::uint32_t clo() { return bcm2835_peri_read(bcm2835_st + BCM2835_ST_CLO / 4); }
std::uint32_t chi() { return bcm2835_peri_read(bcm2835_st + BCM2835_ST_CHI / 4); }

}  // namespace

extern "C" {

void delayNano(uint32_t ns) { spin(spinPasses(ns)); }

void v_delayCycles(int n) { spin(spinPasses(n > 0 ? cycleNs(static_cast<std::uint32_t>(n)) : 3u)); }

void v_delayCyclesQuarter(void) { spin(kQuarterCyclePasses); }

void v_delayCyclesEighth(void) { spin(kEighthCyclePasses); }

void setMarkStart(void) {
    if (!timerMapped()) return;
    const std::uint32_t c0 = clo();
    markStartHi = chi();
    // Align to a microsecond boundary so that a wait counts whole microseconds.
    std::uint32_t c = clo();
    while (c == c0) c = clo();
    const std::uint32_t hi = chi();
    if (hi != markStartHi) markStartHi = hi;
    markStartLo = clo();
}

void waitMarkEnd(uint32_t us) {
    if (!timerMapped()) return;
    const std::uint32_t target = markStartLo + us;
    // The low word rolls over before the target: first wait for the high word to move on.
    if (target < markStartLo) {
        while (chi() == markStartHi) {
        }
    }
    while (clo() < target) {
    }
}

void waitMarkEndMark(uint32_t us) {
    if (!timerMapped()) return;
    waitMarkEnd(us);
    markStartHi = chi();
    markStartLo = clo();
}

void waitCycleMarkEnd(uint32_t cycles) {
    if (!timerMapped()) return;
    waitMarkEnd((cycles * static_cast<std::uint32_t>(cycleEquivalent)) / 1000u);
}

int waitFullMicro(void) {
    if (!timerMapped()) return 0;
    const std::uint32_t now = clo();
    const int result = static_cast<int>(now - markStartLo) + 1;
    while (clo() == now) {
    }
    return result;
}

unsigned v_micros(void) {
    if (!timerMapped()) return 0;
    return clo();
}

unsigned v_millis(void) {
    if (!timerMapped()) return 0;
    return clo() / 1000u;
}

void measureTime(void) {
    // Timer 1 runs 100 cycles from the T1CH write; the mark is taken just before it.
    write(ViaT1CL, 100);
    v_delayCycles(4);
    setMarkStart();
    write(ViaT1CH, 0);
    awaitFlag(IfrTimer1);
}

}  // extern "C"
