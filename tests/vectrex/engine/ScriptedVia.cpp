/*
 * Answers the engine's bus, delay and timer calls from one simulated clock. The C functions at the
 * end forward to a single shared instance, in which register accesses, spins and System Timer
 * reads all push `now` forward. Timer expiry is not an event: it is worked out from `now` when IFR
 * is read. State persists between tests until reset().
 */
#include "ScriptedVia.h"

#include <sys/mman.h>

#include <cmath>

#include "bcm2835.h"

namespace enginetest {

namespace {
constexpr std::uint8_t kT1CL = 4, kT1CH = 5, kT2CL = 8, kT2CH = 9, kIFR = 13;
constexpr std::uint8_t kFlagT1 = 0x40, kFlagT2 = 0x20;
// Its contents are never read; it only gives bcm2835_st a valid base for working out word indexes.
volatile uint32_t timerBlock[8];
}  // namespace

ScriptedVia& scriptedVia() {
    static ScriptedVia via;
    return via;
}

void ScriptedVia::reset() {
    *this = ScriptedVia{};
    regs[2] = 0x9F;  // DDRB and DDRA as the start-up leaves them
    regs[3] = 0xFF;
    // Undoes a test that set the pointer to MAP_FAILED.
    bcm2835_st = timerBlock;
}

std::uint8_t ScriptedVia::read(std::uint8_t reg) {
    reg &= 15;
    std::uint8_t v = regs[reg];
    if (reg == kIFR) {
        v = ifrExtra;
        if (t1Running && now >= t1End) v |= kFlagT1;
        if (t2Running && now >= t2End) v |= kFlagT2;
        if (v) v |= 0x80;
    }
    // Logged before the clock moves, so the cycle marks the start of the access.
    log.push_back({reg, v, false, cycles()});
    now += accessTicks;
    return v;
}

void ScriptedVia::write(std::uint8_t reg, std::uint8_t value) {
    reg &= 15;
    log.push_back({reg, value, true, cycles()});
    regs[reg] = value;
    if (reg == kT1CH) {
        // The count starts with the write: latch low byte from T1CL, high byte this value.
        const std::uint64_t count = (std::uint64_t{value} << 8) | regs[kT1CL];
        // With 100 in T1CL and 0 here, the end lies 100 * 2000 = 200000 ticks ahead.
        t1End = now + count * kTicksPerCycle;
        t1Running = true;
    } else if (reg == kT2CH) {
        const std::uint64_t count = (std::uint64_t{value} << 8) | regs[kT2CL];
        t2End = now + count * kTicksPerCycle;
        t2Running = true;
    } else if (reg == kIFR) {
        // Writing a 1 bit clears that flag by stopping its timer, even one still counting.
        if (value & kFlagT1) t1Running = false;
        if (value & kFlagT2) t2Running = false;
    }
    now += accessTicks;
}

void ScriptedVia::spin(std::uint32_t passes) {
    // 0.232 passes per nanosecond, three ticks per nanosecond.
    now += static_cast<std::uint64_t>(std::llround(passes / 0.232 * 3.0));
}

std::uint32_t ScriptedVia::systemTimer(int word) {
    // The read's own cost comes first, so the result can already be a microsecond later.
    now += timerReadTicks;
    const std::uint64_t us = now / 3000;
    return word == 1 ? static_cast<std::uint32_t>(us) : static_cast<std::uint32_t>(us >> 32);
}

}  // namespace enginetest

using enginetest::scriptedVia;

// The calls the engine makes, answered by the scripted VIA.
extern "C" {
unsigned char vectrexread(uint16_t address) { return scriptedVia().read(address & 15); }
void vectrexwrite(uint16_t address, uint8_t data) { scriptedVia().write(address & 15, data); }
void emu_spin(uint32_t passes) { scriptedVia().spin(passes); }
void emu_polling(int) {}

volatile uint32_t* bcm2835_gpio = reinterpret_cast<volatile uint32_t*>(MAP_FAILED);
volatile uint32_t* bcm2835_st = enginetest::timerBlock;

uint32_t bcm2835_peri_read(volatile uint32_t* paddr) {
    // An unmapped timer reads 0 and takes no time.
    if (bcm2835_st == reinterpret_cast<volatile uint32_t*>(MAP_FAILED)) return 0;
    return scriptedVia().systemTimer(static_cast<int>(paddr - bcm2835_st));
}
}
