/*
 * Simulates a VIA, a sound chip, controllers and the System Timer in virtual time: `now` advances
 * only through accesses, spins and timer reads, so measured timings repeat exactly. The C
 * functions at the end route the tested code's calls to one shared console. A VIA access first
 * applies a due reset, is logged with its start cycle, then costs a fixed time.
 */
#include "TestConsole.h"

#include <sys/mman.h>

#include <cmath>

#include "bcm2835.h"

namespace servicestest {

namespace {
constexpr std::uint8_t kFlagT1 = 0x40, kFlagT2 = 0x20, kFlagAny = 0x80;
constexpr std::uint8_t kBC1 = 0x08, kBDIR = 0x10, kMuxOff = 0x01, kComparator = 0x20;
volatile uint32_t timerBlock[8];
}  // namespace

TestConsole& console() {
    static TestConsole c;
    return c;
}

// Tests may set the timer base to MAP_FAILED, so it is restored along with the console's state.
void TestConsole::powerUp() {
    *this = TestConsole{};
    bcm2835_st = timerBlock;
}

void TestConsole::pressReset() {
    // The reset line clears every VIA register; the timers stop.
    for (auto& r : regs) r = 0;
    t1Running = t2Running = false;
    // Disarmed so that the reset fires once; otherwise every later access would clear the
    // registers again.
    resetAt = UINT64_MAX;
}

void TestConsole::catchUp() {
    if (now >= resetAt) pressReset();
}

// Expects the new port value in `regs` already. ORB 0x99 latches the register number from port A,
// 0x91 stores port A in that register, and 0x81 does neither.
void TestConsole::busControl() {
    const std::uint8_t orb = regs[ORB];
    const bool bc1 = orb & kBC1, bdir = orb & kBDIR;
    if (bdir && bc1) psgLatch = regs[ORA] & 0x0F;
    else if (bdir) {
        psg[psgLatch] = regs[ORA];
        psgWrites.push_back({psgLatch, regs[ORA]});
    }
    // With the multiplexer on, the selected potentiometer reaches the comparator and its
    // input capacitor holds the value once the multiplexer is off again.
    if ((orb & kMuxOff) == 0) comparatorInput = stick[(orb >> 1) & 3];
}

std::uint8_t TestConsole::read(std::uint8_t reg) {
    catchUp();
    reg &= 15;
    std::uint8_t v = regs[reg];
    switch (reg) {
        // The flags are derived from the deadlines, so reading clears nothing and an expired timer
        // stays flagged until it is restarted or reset.
        case IFR:
            v = 0;
            if (t1Running && now >= t1End) v |= kFlagT1;
            if (t2Running && now >= t2End) v |= kFlagT2;
            if (v) v |= kFlagAny;
            break;
        case ORA:
        case ORA_NH: {
            const bool chipDrives = (regs[ORB] & (kBC1 | kBDIR)) == kBC1;
            const std::uint8_t bus = !chipDrives ? 0xFF : (psgLatch == 14 ? static_cast<std::uint8_t>(~buttonsHeld) : psg[psgLatch]);
            // Output bits read back the port's own value, input bits the bus: with DDRA 0 and
            // buttons 0x05 held, register 14 gives 0xFA.
            v = static_cast<std::uint8_t>((regs[ORA] & regs[DDRA]) | (bus & ~regs[DDRA]));
            break;
        }
        case ORB: {
            // PB5: the held potentiometer value at or above the DAC.
            const bool high = comparatorInput >= static_cast<std::int8_t>(regs[ORA]);
            const std::uint8_t inputs = high ? kComparator : 0;
            v = static_cast<std::uint8_t>((regs[ORB] & regs[DDRB]) | (inputs & ~regs[DDRB]));
            break;
        }
        default: break;
    }
    log.push_back({reg, v, false, cycles()});
    now += kAccessTicks;
    return v;
}

void TestConsole::write(std::uint8_t reg, std::uint8_t value) {
    catchUp();
    reg &= 15;
    log.push_back({reg, value, true, cycles()});
    regs[reg] = value;
    // The high byte starts the timer, so the low byte must be loaded first: 127, then 0, expires
    // 254000 ticks after this access begins.
    if (reg == T1CH) {
        const std::uint64_t count = (std::uint64_t{value} << 8) | regs[T1CL];
        t1End = now + count * kTicksPerCycle;
        t1Running = true;
    } else if (reg == T2CH) {
        const std::uint64_t count = (std::uint64_t{value} << 8) | regs[T2CL];
        t2End = now + count * kTicksPerCycle;
        t2Running = true;
    } else if (reg == ORB || reg == ORA) {
        busControl();
    }
    now += kAccessTicks;
}

void TestConsole::spin(std::uint32_t passes) {
    // 0.232 passes per nanosecond, three ticks per nanosecond.
    now += static_cast<std::uint64_t>(std::llround(passes / 0.232 * 3.0));
}

// Each read costs 0.1 us, so a loop polling for a later time does reach it.
std::uint32_t TestConsole::systemTimer(int word) {
    now += 300;
    const std::uint64_t us = now / 3000;
    return word == 1 ? static_cast<std::uint32_t>(us) : static_cast<std::uint32_t>(us >> 32);
}

std::vector<std::uint8_t> TestConsole::written(std::uint8_t reg) const {
    std::vector<std::uint8_t> out;
    for (const auto& a : log)
        if (a.write && a.reg == reg) out.push_back(a.value);
    return out;
}

void TestConsole::clearLogs() {
    log.clear();
    psgWrites.clear();
}

}  // namespace servicestest

using servicestest::console;

// The bus link, the spin and the System Timer, answered by the test console.
extern "C" {
unsigned char vectrexread(uint16_t address) { return console().read(static_cast<std::uint8_t>(address & 15)); }
void vectrexwrite(uint16_t address, uint8_t data) { console().write(static_cast<std::uint8_t>(address & 15), data); }
void emu_spin(uint32_t passes) { console().spin(passes); }
void emu_polling(int) {}

volatile uint32_t* bcm2835_gpio = reinterpret_cast<volatile uint32_t*>(MAP_FAILED);
volatile uint32_t* bcm2835_st = servicestest::timerBlock;

// The pointer only yields a word index and is not dereferenced. An unmapped timer reads 0 and no
// time passes.
uint32_t bcm2835_peri_read(volatile uint32_t* paddr) {
    if (!console().systemTimerMapped || bcm2835_st == reinterpret_cast<volatile uint32_t*>(MAP_FAILED)) return 0;
    return console().systemTimer(static_cast<int>(paddr - bcm2835_st));
}
}
