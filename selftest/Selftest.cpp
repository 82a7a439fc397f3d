// The checks, in the order a board is brought up: each needs the ones before it. A check
// whose groundwork failed still prints its line (FAIL, "not run" and why), so the report
// always has every line and the exit status says whether all passed.
#include "selftest/selftest.h"

#include <bcm2835.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "selftest/Bus.h"
#include "selftest/Pattern.h"
#include "selftest/Wiring.h"
#include "viabus/viabus.h"

// Runs a board through its checks, printing one PASS or FAIL line for each and returning a status
// for the whole run. quastron_selftest_run resets the shared state, calls the checks in a fixed
// order and hands each the results it depends on. The checks drive the VIA through the bounded
// read and write calls, so a silent board ends as a failed line instead of a hang. Two pieces of
// state outlive a single check: the report's counters with its wiring flag, and the bus's dead
// flag, which is looked at again before each later check. This hook may stay null; otherwise it
// runs before each controller sample and once per pattern refresh.
void (*quastron_selftest_between_frames)(void) = nullptr;

namespace selftest {

namespace {

constexpr std::uint8_t kIrqPin = 26;
// Must be the same pin as the handshake constant in Bus.cpp, because checkHandshake looks at the
// level directly before it lets read() poll the same line.
constexpr std::uint8_t kHandshakePin = 24;

// Port B's sound-chip lines (BC1 PB3, BDIR PB4) with the multiplexer off and RAMP held.
constexpr std::uint8_t kOrbPsgLatch = 0x99;
// Only BDIR (0x10) is high here, and only BC1 (0x08) in the read value below. The latch value
// raises both and the idle value neither. Bits 0x80 and 0x01 are set in all four, which keeps RAMP
// held and the multiplexer off.
constexpr std::uint8_t kOrbPsgWrite = 0x91;
constexpr std::uint8_t kOrbPsgRead = 0x89;
constexpr std::uint8_t kOrbPsgIdle = 0x81;
// The joystick multiplexer: PB0 low enables it, PB1-2 select the pot (0 X, 1 Y of pad 1).
constexpr std::uint8_t kOrbJoyX = 0x80, kOrbJoyY = 0x82;
// PB5, read back through ORB: set while the pot's voltage is above the DAC's.
constexpr std::uint8_t kPbComparator = 0x20;
constexpr std::uint8_t kIfrTimer2 = 0x20;
// Bit 7 of IFR is set while a flag is up whose interrupt is also enabled in IER, so it tells
// whether the VIA itself is asking for an interrupt.
constexpr std::uint8_t kIfrAny = 0x80;

constexpr double kViaMhz = 1.5;
constexpr double kViaTolerance = 0.02;  // a crystal is far closer; this leaves room for the Pi
constexpr std::uint16_t kClockCycles = 30000;
constexpr unsigned kCostCycles = 1000;

struct Report {
    unsigned checks = 0;
    unsigned passed = 0;
    // A data or address line at fault garbles every cycle after it: what fails later may
    // follow from it, and the line says so.
    bool wiringFault = false;
};
Report report;

// Declared apart from its definition because GCC takes the format attribute in this position only
// on a declaration. With it the compiler checks the arguments from the fourth on against the
// format.
void line(bool pass, const char* check, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Counts and prints one result. Every path through a check must call this exactly once, directly
// or through busLost, or the totals and the exit status go wrong. The flush makes each result
// visible before the next, possibly slow, check begins.
void line(bool pass, const char* check, const char* format, ...) {
    ++report.checks;
    if (pass) ++report.passed;
    std::printf("%s  %s: ", pass ? "PASS" : "FAIL", check);
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    if (!pass && report.wiringFault) std::printf(" (this may follow from the wiring fault above)");
    std::printf("\n");
    std::fflush(stdout);
}

// What a check that needs the bus says once the board stopped answering.
void busLost(const char* check) {
    // The bus stays dead once a cycle has timed out and later calls return before touching the
    // state, so the count and the text still describe the first failure, even when a later check
    // reports it.
    const BusState& s = busState();
    line(false, check, "the board stopped answering after %llu good cycles, at %s: check the handshake (pin 24), "
                       "the request line (pin 25) and the board's power",
         static_cast<unsigned long long>(s.goodCycles), s.failedAt ? s.failedAt : "a cycle");
}

// Selects a sound-chip register, then stores a value in it. Port A must hold the byte before the
// control lines strobe it, and the lines return to idle between the two steps so that the value is
// not taken for a register number. The chain stops at the first cycle that fails.
bool psgWrite(std::uint8_t reg, std::uint8_t value) {
    return write(ORA, reg) && write(ORB, kOrbPsgLatch) && write(ORB, kOrbPsgIdle) && write(ORA, value) &&
           write(ORB, kOrbPsgWrite) && write(ORB, kOrbPsgIdle);
}

bool psgRead(std::uint8_t reg, std::uint8_t& value) {
    // Port A is turned to input before the chip is told to drive it, so the VIA and the chip do
    // not drive the same lines. It becomes an output again only after the chip is idle; the other
    // routines here count on DDRA being 0xFF.
    return write(ORA, reg) && write(ORB, kOrbPsgLatch) && write(ORB, kOrbPsgIdle) && write(DDRA, 0x00) &&
           write(ORB, kOrbPsgRead) && settle(2) && read(ORA, value) && write(ORB, kOrbPsgIdle) && write(DDRA, 0xFF);
}

// Successive approximation of one pot against the DAC, through the comparator on PB5.
bool stick(std::uint8_t select, int& position) {
    // The pot is sampled while the multiplexer is on, then compared with the multiplexer off
    // and the select kept.
    if (!write(ORA, 0) || !write(ORB, select) || !settle(30) || !write(ORB, select | 0x01)) return false;
    // Offset binary (0x80 is the DAC's 0), one bit a step from the top.
    std::uint8_t value = 0;
    // Eight trials, from 0x80 down to 0x01. With a pot just above +64, the trials at 0 and +64
    // keep their bits, giving 0xC0; those at +96, +80, +72, +68, +66 and +65 are all too high and
    // leave theirs clear.
    for (std::uint8_t t = 0x80; t != 0; t >>= 1) {
        std::uint8_t orb = 0;
        const auto trial = static_cast<std::uint8_t>((value | t) ^ 0x80);  // as the DAC's signed step
        if (!write(ORA, trial) || !settle(2) || !read(ORB, orb)) return false;
        if (orb & kPbComparator) value |= t;  // the pot is above the trial value
    }
    // Flipping the top bit turns offset binary into a signed position: 0x00 becomes -128, 0x80
    // becomes 0, 0xC0 becomes +64 and 0xFF becomes +127.
    position = static_cast<std::int8_t>(value ^ 0x80);
    return true;
}

// ---- the checks; each returns whether the ones after it can run

struct Start {
    // Zero means the GPIO block is not mapped, negative that the presence pin reads high, and
    // positive that the board was detected.
    int init = 0;  // vectrexinit's result
    bool timer = false;
};

// Must run before the other checks, since they use the mapped GPIO block. The early returns leave
// timer false, which is what makes the timed checks report "not run".
Start checkMapping() {
    Start s;
    s.init = vectrexinit(0);  // the pins only: the VIA is not touched before the board answers
    if (s.init == 0) {
        line(false, "GPIO and System Timer", "the GPIO block could not be mapped: run as root on a Raspberry Pi");
        return s;
    }
    if (!systemTimerMapped()) {
        line(false, "GPIO and System Timer", "the GPIO block is mapped but the System Timer is not: run as root "
                                             "(sudo); the timed checks below are left out");
        return s;
    }
    const std::uint32_t t0 = micros();
    Deadline deadline(50'000);
    // A mapped timer that stands still cannot end this wait by time. The deadline's poll count
    // does it instead, after 4 x 50000 x 16 = 3.2 million polls.
    while (micros() == t0 && !deadline.passed()) {
    }
    s.timer = micros() != t0;
    if (s.timer)
        line(true, "GPIO and System Timer", "both mapped, the timer counts");
    else
        line(false, "GPIO and System Timer", "the System Timer does not count: is this a BCM2835-family Pi?");
    return s;
}

bool checkPresence(const Start& s) {
    if (s.init == 0) {
        line(false, "presence (pin 27)", "not run: no GPIO block");
        return false;
    }
    if (s.init < 0) {
        line(false, "presence (pin 27)", "reads high: the board is not plugged in or not powered; check the cable, "
                                         "and pin 27 to the board's ground");
        return false;
    }
    line(true, "presence (pin 27)", "low, the board is there");
    return true;
}

bool checkHandshake(bool present, bool timer) {
    const char* check = "handshake (pin 24)";
    if (!present) {
        line(false, check, "not run: no board");
        return false;
    }
    // A low level may only be a cycle still finishing, so the line gets one full cycle timeout to
    // rise before it counts as stuck. Testing it here gives a stuck line its own message, apart
    // from a board that is ready but does not answer.
    if (!bcm2835_gpio_lev(kHandshakePin)) {
        Deadline deadline(kCycleTimeoutMicros);
        while (!bcm2835_gpio_lev(kHandshakePin) && !deadline.passed()) {
        }
        if (!bcm2835_gpio_lev(kHandshakePin)) {
            line(false, check, "low at rest: the board is busy or the line is shorted to ground; check pin 24");
            return false;
        }
    }
    // Without a mapped timer this is 0 and goes unused. Otherwise the time printed covers the
    // whole read() call, including its wait for the handshake to be high.
    const std::uint32_t t0 = micros();
    std::uint8_t ifr = 0;
    if (!read(IFR, ifr)) {
        line(false, check, "no answer to a read of IFR within %u us: check the handshake (pin 24), the request line "
                           "(pin 25), read/write (pin 13) and the board's clock from the cartridge port",
             kCycleTimeoutMicros);
        return false;
    }
    if (timer)
        line(true, check, "a read of IFR answered in %u us", static_cast<unsigned>(micros() - t0));
    else
        line(true, check, "a read of IFR answered");
    return true;
}

// Returns whether the board still answers, not whether the lines are good: a wrong pattern prints
// FAIL but returns true, so the later checks still run. Only a lost bus, or none to begin with,
// gives false.
bool checkDataLines(bool bus, std::uint8_t& goodBits) {
    const char* check = "data lines D0-D7 (pins 16-23)";
    goodBits = 0xFF;
    if (!bus) {
        line(false, check, "not run: the board does not answer");
        return false;
    }
    // Each value is read back straight after its write, one row per register and one column per
    // pattern, so that the verdict can compare the same data line across different registers.
    std::array<std::array<std::uint8_t, kDataPatterns>, kDataRegisters> back{};
    for (unsigned r = 0; r < kDataRegisters; ++r) {
        const auto reg = static_cast<Reg>(kDataRegisterList[r]);
        for (unsigned p = 0; p < kDataPatterns; ++p) {
            if (!write(reg, kDataPatternList[p]) || !read(reg, back[r][p])) {
                busLost(check);
                return false;
            }
        }
    }
    // PCR is one of the registers the patterns go through, so its zero and blank outputs were left
    // in an arbitrary state. The result is not tested here; the caller looks at the dead flag
    // after this check.
    write(PCR, 0xCC);  // the beam zeroed and blanked again
    const DataVerdict v = judgeData(back);
    // The complement of the faulty lines: a fault mask of 0x08 gives 0xF7. The address check gets
    // this mask so that it can judge by the remaining bits.
    goodBits = static_cast<std::uint8_t>(~v.faulty());
    if (!v.pass()) {
        char what[320];
        describeData(v, what, sizeof what);
        line(false, check, "%s", what);
        // Set after the line is printed, so the note about an earlier wiring fault appears only on
        // the failures that follow this one.
        report.wiringFault = true;
        return true;
    }
    line(true, check, "%u patterns written and read back in DDRA, T1LL, T1LH and PCR", kDataPatterns);
    return true;
}

bool checkAddressLines(bool bus, std::uint8_t goodBits) {
    const char* check = "address lines A0-A3 (pins 7-10)";
    if (!bus) {
        line(false, check, "not run: the board does not answer");
        return false;
    }
    // Indexed by step of the sequence; only the read steps fill their entry, and the write steps
    // leave it 0.
    std::array<std::uint8_t, kAddressOps> values{};
    for (unsigned i = 0; i < kAddressOps; ++i) {
        const AddressOp& op = kAddressSequence[i];
        const bool ok = op.write ? write(static_cast<Reg>(op.reg), op.value) : read(static_cast<Reg>(op.reg), values[i]);
        if (!ok) {
            busLost(check);
            return false;
        }
    }
    // The sequence also uses IER. A write with bit 7 clear disables the interrupts whose bits are
    // set, so 0x7F turns all of them off.
    write(IER, 0x7F);
    const AddressVerdict v = judgeAddress(values, goodBits);
    if (!v.pass) {
        char what[320];
        describeAddress(v, what, sizeof what);
        line(false, check, "%s", what);
        report.wiringFault = true;
        return true;
    }
    line(true, check, "every register reached: DDRA, DDRB, T1LL, T1LH, ACR, PCR, IER and the latches through T1CL, "
                      "T1CH%s", goodBits == 0xFF ? "" : " (on the data lines that work)");
    return true;
}

void checkViaClock(bool bus, bool timer) {
    const char* check = "VIA clock";
    if (!bus || !timer) {
        line(false, check, "not run: %s", bus ? "needs the System Timer (run as root)" : "the board does not answer");
        return;
    }
    std::uint8_t ifr = 0, ignored = 0;
    // Reading T2CL clears an old timer 2 flag, which would otherwise end the wait at once. The low
    // byte of 30000 (0x30) goes first, because the write of the high byte (0x75) is what loads and
    // starts the timer; the clock is read right after it.
    bool ok = write(IER, 0x7F) && read(T2CL, ignored) && write(T2CL, kClockCycles & 0xFF) &&
              write(T2CH, kClockCycles >> 8);
    const std::uint32_t t0 = micros();
    Deadline deadline(200'000);
    while (ok && !(ifr & kIfrTimer2)) {
        ok = read(IFR, ifr);
        if (deadline.passed()) break;
    }
    // Taken before any printing, so the output does not count. The unsigned difference below stays
    // right even if the 32-bit microsecond counter wraps during the run.
    const std::uint32_t t1 = micros();
    if (!ok) {
        busLost(check);
        return;
    }
    if (!(ifr & kIfrTimer2)) {
        line(false, check, "timer 2 never ran out (IFR 0x%02X after 200 ms): check the console's clock reaching the "
                           "VIA (its phase 2 input)", ifr);
        return;
    }
    // The lower bound of 1 avoids a division by zero when both readings are equal. At 1.5 MHz the
    // 30000 cycles take 20000 us; the 2 % tolerance accepts 1.47 to 1.53 MHz, or roughly 19608 to
    // 20408 us.
    const double us = std::max(1.0, static_cast<double>(t1 - t0));
    const double mhz = kClockCycles / us;
    const bool pass = std::fabs(mhz / kViaMhz - 1.0) <= kViaTolerance;
    if (pass)
        line(true, check, "%.3f MHz (timer 2 ran %u cycles in %.0f us)", mhz, kClockCycles, us);
    else
        line(false, check, "%.3f MHz (timer 2 ran %u cycles in %.0f us), %.1f MHz expected: check the console's "
                           "crystal, or that the Pi's System Timer runs at 1 MHz",
             mhz, kClockCycles, us, kViaMhz);
}

void checkInterruptLine(bool bus) {
    const char* check = "interrupt line (pin 26)";
    if (!bus) {
        line(false, check, "not run: the board does not answer");
        return;
    }
    std::uint8_t ifr = 0;
    // Disables all interrupts and clears the pending flags first, so that a high pin at this point
    // cannot come from the VIA. The read of T2CL serves only to clear timer 2's flag, and ifr is
    // just a place to put the value.
    bool ok = write(IER, 0x7F) && write(IFR, 0x7F) && read(T2CL, ifr);
    if (ok && bcm2835_gpio_lev(kIrqPin)) {
        write(IER, 0x7F);
        line(false, check, "high while no interrupt is enabled: check pin 26 for a short to 3.3 V");
        return;
    }
    // Bit 7 set makes this write enable rather than disable, and 0x20 picks timer 2. A count of
    // 200 runs out after about 133 us at 1.5 MHz, far inside the 20 ms limit below.
    ok = ok && write(IER, 0xA0) && write(T2CL, 200) && write(T2CH, 0);
    vectrexinterrupt_begin();
    bool seen = false;
    Deadline deadline(20'000);
    while (ok && !seen && !deadline.passed()) seen = vectrexinterrupt_end(7, 0) != 0;
    bcm2835_gpio_clr_hen(kIrqPin);
    // IFR has to be read before the flag is cleared. It is what separates a VIA that interrupts
    // over a broken wire from a timer that never ran out.
    ok = ok && read(IFR, ifr);
    std::uint8_t ignored = 0;
    ok = ok && read(T2CL, ignored) && settle(2);  // clears the timer's flag
    // Sampled while timer 2's interrupt is still enabled, so a low level shows that clearing the
    // flag released the line. After the write to IER below, disabling alone could have done it.
    const bool fell = !bcm2835_gpio_lev(kIrqPin);
    ok = ok && write(IER, 0x7F);
    if (!ok) {
        busLost(check);
    } else if (!seen && (ifr & kIfrAny)) {
        line(false, check, "the VIA interrupts (IFR 0x%02X) but pin 26 never rose: check the wire from the cartridge "
                           "port's IRQ to pin 26", ifr);
    } else if (!seen) {
        line(false, check, "timer 2's interrupt never came (IFR 0x%02X): check the VIA's clock", ifr);
    } else if (!fell) {
        line(false, check, "pin 26 stays high after the interrupt was cleared: check it for a short to 3.3 V");
    } else {
        line(true, check, "rose with timer 2's interrupt and fell when it was cleared");
    }
}

void checkSoundChip(bool bus, double toneSeconds) {
    const char* check = "sound chip";
    if (!bus) {
        line(false, check, "not run: the board does not answer");
        return;
    }
    // Channel B's fine tone period keeps all 8 bits, its coarse one 4.
    struct Probe {
        std::uint8_t reg, value, mask;
    };
    // The two values for each register are opposites within its mask, so each implemented bit has
    // to hold both a 0 and a 1. One stuck at either level fails one of the pair.
    constexpr std::array<Probe, 4> kProbes = {{{2, 0x55, 0xFF}, {2, 0xAA, 0xFF}, {3, 0x0A, 0x0F}, {3, 0x05, 0x0F}}};
    for (const Probe& p : kProbes) {
        std::uint8_t back = 0;
        if (!psgWrite(p.reg, p.value) || !psgRead(p.reg, back)) {
            busLost(check);
            return;
        }
        if ((back & p.mask) != p.value) {
            // Puts the probed register back to 0. The result does not matter, as the check fails
            // either way.
            psgWrite(p.reg, 0);
            line(false, check, "register %u read 0x%02X after 0x%02X was written: check the sound chip's bus on "
                               "port A and its control lines BC1 (PB3) and BDIR (PB4)",
                 p.reg, back, p.value);
            return;
        }
    }
    // About 500 Hz on channel A: 1.5 MHz / (16 x 187).
    bool ok = psgWrite(2, 0) && psgWrite(3, 0) && psgWrite(0, 187) && psgWrite(1, 0) && psgWrite(7, 0x3E) &&
              psgWrite(8, 12);
    // Timer 2 holds 16 bits, about 44 ms at most, so the tone is timed in slices of 30000 cycles,
    // 20 ms each. A length of 0 or less skips the wait, and a lost bus ends it early.
    for (double left = toneSeconds; ok && left > 0; left -= 0.02) ok = waitCycles(30000);
    ok = ok && psgWrite(8, 0) && psgWrite(7, 0x3F);
    if (!ok) {
        busLost(check);
        return;
    }
    line(true, check, "registers answer through port A; a 500 Hz tone played for %g s", toneSeconds);
}

// Passes whenever the bus holds out, because the program cannot know what was pressed; the values
// are printed for the person at the controls to judge.
void checkController(bool bus, double seconds) {
    const char* check = "controller 1";
    if (!bus) {
        line(false, check, "not run: the board does not answer");
        return;
    }
    if (seconds <= 0) {
        line(true, check, "not shown (asked for 0 s)");
        return;
    }
    const unsigned samples = static_cast<unsigned>(std::lround(seconds * 20));  // 20 a second
    std::uint8_t pressed = 0;
    // Each range starts inside out, so the first sample sets both of its ends.
    int minX = 127, maxX = -128, minY = 127, maxY = -128;
    std::printf("      controller 1 for %g s: press the buttons, move the stick\n", seconds);
    bool ok = true;
    for (unsigned n = 0; n < samples && ok; ++n) {
        if (quastron_selftest_between_frames) quastron_selftest_between_frames();
        std::uint8_t lines = 0xFF;
        int x = 0, y = 0;
        // The two waits add up to 75000 cycles, 50 ms at 1.5 MHz, which gives the 20 samples a
        // second assumed above. They are split because one wait takes at most 65535 cycles.
        ok = psgRead(14, lines) && stick(kOrbJoyX, x) && stick(kOrbJoyY, y) && waitCycles(30000) &&
             waitCycles(45000);
        if (!ok) break;
        const std::uint8_t buttons = static_cast<std::uint8_t>(~lines & 0x0F);  // a pressed button reads 0
        pressed |= buttons;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
        // The carriage return rewrites the same terminal line for each sample. As no newline
        // follows, the output has to be flushed by hand.
        std::printf("\r      buttons %c %c %c %c   stick x %+4d y %+4d ", buttons & 1 ? '1' : '.', buttons & 2 ? '2' : '.',
                    buttons & 4 ? '3' : '.', buttons & 8 ? '4' : '.', x, y);
        std::fflush(stdout);
    }
    std::printf("\n");
    if (!ok) {
        busLost(check);
        return;
    }
    line(true, check, "buttons seen pressed: %c%c%c%c; stick x %+d to %+d, y %+d to %+d (judge them against what you did)",
         pressed & 1 ? '1' : '-', pressed & 2 ? '2' : '-', pressed & 4 ? '3' : '-', pressed & 8 ? '4' : '-', minX, maxX,
         minY, maxY);
}

// Measures only: no limit is applied, so the check passes if all cycles are answered. Elapsed
// microseconds over 1000 cycles give the cost of one, so 2500 us prints as 2.50, loop and deadline
// handling included.
void checkBusCost(bool bus, bool timer) {
    const char* check = "bus cycle cost";
    if (!bus || !timer) {
        line(false, check, "not run: %s", bus ? "needs the System Timer (run as root)" : "the board does not answer");
        return;
    }
    std::uint8_t ignored = 0;
    bool ok = true;
    const std::uint32_t t0 = micros();
    for (unsigned n = 0; n < kCostCycles && ok; ++n) ok = read(IFR, ignored);
    const std::uint32_t t1 = micros();
    // psgRead leaves DDRA at 0xFF, so writing that value again times the bus without changing the
    // port.
    for (unsigned n = 0; n < kCostCycles && ok; ++n) ok = write(DDRA, 0xFF);
    const std::uint32_t t2 = micros();
    if (!ok) {
        busLost(check);
        return;
    }
    line(true, check, "%.2f us per read, %.2f us per write (%u of each)", static_cast<double>(t1 - t0) / kCostCycles,
         static_cast<double>(t2 - t1) / kCostCycles, kCostCycles);
}

void checkPattern(bool bus, double seconds) {
    const char* check = "test pattern";
    if (!bus) {
        line(false, check, "not run: the board does not answer");
        return;
    }
    // drawPattern paces itself at 30000 VIA cycles, 20 ms, per refresh, hence 50 a second: the
    // default 10 s becomes 500 refreshes.
    const unsigned refreshes = static_cast<unsigned>(std::lround(seconds * 50));
    std::printf("      test pattern for %g s: the border on the face's edges, a centre cross, a round circle, "
                "8 brightness steps\n", seconds);
    std::fflush(stdout);
    if (!drawPattern(refreshes, quastron_selftest_between_frames)) {
        busLost(check);
        return;
    }
    line(true, check, "shown for %u refreshes; adjust size and position in the game's calibration screen until the "
                      "border meets the face's edges", refreshes);
}

// The refresh timer and the VIA as the bus link's own set-up leaves them, for whatever runs next.
void restoreVia() {
    // The results are ignored, since nothing could be done about a failure here; once one write
    // times out, the rest return at once.
    write(DDRB, 0x9F);
    write(DDRA, 0xFF);
    write(ACR, 0x98);
    write(PCR, 0xCC);
    write(T2CL, 30000 & 0xFF);
    // The high byte goes last because this write starts timer 2, with the full 30000 cycles.
    write(T2CH, 30000 >> 8);
}

}  // namespace

}  // namespace selftest

extern "C" {

struct quastron_selftest_options quastron_selftest_defaults(void) { return {5.0, 10.0, 0.3}; }

int quastron_selftest_run(const struct quastron_selftest_options *options) {
    using namespace selftest;
    // Both this report and the bus state are static, so a second run in the same process would
    // otherwise begin with old counts or a dead bus.
    report = Report{};
    busRevive();
    const quastron_selftest_options o = options ? *options : quastron_selftest_defaults();
    const Start start = checkMapping();
    const bool present = checkPresence(start);
    bool bus = checkHandshake(present, start.timer);
    std::uint8_t goodBits = 0xFF;
    // The dead flag is tested besides the result because the check ends with a write whose result
    // it ignores. From the clock check on, bus stays as it is and only the flag can turn later
    // checks off.
    bus = checkDataLines(bus, goodBits) && !busState().dead;
    bus = checkAddressLines(bus, goodBits) && !busState().dead;
    checkViaClock(bus && !busState().dead, start.timer);
    checkInterruptLine(bus && !busState().dead);
    checkSoundChip(bus && !busState().dead, o.toneSeconds);
    checkController(bus && !busState().dead, o.controllerSeconds);
    checkBusCost(bus && !busState().dead, start.timer);
    checkPattern(bus && !busState().dead, o.patternSeconds);
    if (bus && !busState().dead) restoreVia();
    // A negative result also needs closing: the GPIO block was mapped, and only the board was
    // absent.
    if (start.init != 0) vectrexclose();
    std::printf("%u of %u checks passed\n", report.passed, report.checks);
    std::fflush(stdout);
    // Zero only if every line passed. Checks that were not run count as failures, so a partly
    // tested board gives 1.
    return report.passed == report.checks ? 0 : 1;
}

int quastron_selftest_main(void) {
    const quastron_selftest_options o = quastron_selftest_defaults();
    return quastron_selftest_run(&o);
}

}  // extern "C"
