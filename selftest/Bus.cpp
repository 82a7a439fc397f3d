#include "selftest/Bus.h"

#include <bcm2835.h>
#include <sys/mman.h>  // MAP_FAILED: an unmapped block's pointer

#include <cstdio>

#include "viabus/viabus.h"

namespace selftest {

namespace {

constexpr std::uint8_t kHandshake = 24;  // from the board: low while a cycle runs
constexpr std::uint32_t kAllLowButRead = 0xFFFFDFFFu;  // GPCLR0: the pins' rest, pin 13 high
constexpr std::uint16_t kViaBase = 0xD000;
// Without a running System Timer a poll counts as this much of a microsecond's budget: a
// GPIO register read takes 50-100 ns on a BCM2835, so a wait lasts one to two budgets.
constexpr std::uint64_t kPollsPerMicro = 16;

BusState state;

bool timerMapped() { return bcm2835_st != MAP_FAILED && bcm2835_st != nullptr; }

void fail(const char* what, unsigned reg) {
    state.dead = true;
    std::snprintf(state.failedText, sizeof state.failedText, "%s %s", what, regName(reg));
    state.failedAt = state.failedText;
}

// Polls the handshake's event flag (armed by the _begin call) until it is set or time is up.
bool awaitHandshake() {
    Deadline deadline(kCycleTimeoutMicros);
    while (!bcm2835_gpio_eds(kHandshake)) {
        if (deadline.passed()) return false;
    }
    return true;
}

// After a cycle that never completed: the detect off and the pins at rest, as an _end would.
void abandon() {
    bcm2835_gpio_clr_ren(kHandshake);
    bcm2835_peri_write(bcm2835_gpio + BCM2835_GPCLR0 / 4, kAllLowButRead);
}

}  // namespace

Deadline::Deadline(std::uint32_t micros)
    : micros_(micros), start_(selftest::micros()), pollCap_(micros * kPollsPerMicro), timed_(timerMapped()) {}

bool Deadline::passed() {
    // The timer is read every 16th poll only, so that a poll costs about what the bus
    // link's own does.
    constexpr std::uint64_t kTimerEvery = 16;
    ++polls_;
    // Generous when the timer runs (it decides), exact in polls when it does not.
    if (polls_ > (timed_ ? 4 * pollCap_ : pollCap_)) return true;
    return timed_ && polls_ % kTimerEvery == 0 && static_cast<std::uint32_t>(selftest::micros() - start_) >= micros_;
}

bool systemTimerMapped() { return timerMapped(); }

std::uint32_t micros() { return timerMapped() ? bcm2835_peri_read(bcm2835_st + BCM2835_ST_CLO / 4) : 0; }

const char* regName(unsigned reg) {
    static constexpr const char* kNames[16] = {"ORB", "ORA", "DDRB", "DDRA", "T1CL", "T1CH", "T1LL", "T1LH",
                                               "T2CL", "T2CH", "SR", "ACR", "PCR", "IFR", "IER", "ORA (no handshake)"};
    return kNames[reg & 0xF];
}

const BusState& busState() { return state; }
void busRevive() { state = BusState{}; }

bool write(Reg reg, std::uint8_t value) {
    if (state.dead) return false;
    vectrexwrite_begin(static_cast<std::uint16_t>(kViaBase + reg), value);
    const bool answered = awaitHandshake();
    // Finds the flag set (or not) and puts the pins to rest; the edge detect stays armed, as
    // the bus link leaves it after a write it did not wait for.
    vectrexwrite_end(0);
    if (!answered) {
        bcm2835_gpio_clr_ren(kHandshake);
        fail("a write of", reg);
        return false;
    }
    ++state.goodCycles;
    return true;
}

bool read(Reg reg, std::uint8_t& value) {
    if (state.dead) return false;
    // The bus link's read first waits for the board to be ready (handshake high); a board
    // that holds the line low would keep it there, so that is looked at here first.
    Deadline ready(kCycleTimeoutMicros);
    while (!bcm2835_gpio_lev(kHandshake)) {
        if (ready.passed()) {
            fail("a read (the handshake stayed low) of", reg);
            return false;
        }
    }
    vectrexread_begin(static_cast<std::uint16_t>(kViaBase + reg));
    if (!awaitHandshake()) {
        abandon();
        fail("a read of", reg);
        return false;
    }
    value = vectrexread_end();
    ++state.goodCycles;
    return true;
}

bool settle(unsigned n) {
    std::uint8_t ignored = 0;
    for (unsigned i = 0; i < n; ++i) {
        if (!read(IFR, ignored)) return false;
    }
    return true;
}

bool waitCycles(std::uint16_t cycles) {
    constexpr std::uint8_t kTimer2 = 0x20;
    if (!write(T2CL, static_cast<std::uint8_t>(cycles & 0xFF)) || !write(T2CH, static_cast<std::uint8_t>(cycles >> 8)))
        return false;
    // A 1.5 MHz VIA counts 65535 cycles in 44 ms; a slow crystal or a slow Pi gets room.
    Deadline deadline(200'000);
    for (std::uint8_t ifr = 0;;) {
        if (!read(IFR, ifr)) return false;
        if (ifr & kTimer2) return true;
        if (deadline.passed()) return false;
    }
}

}  // namespace selftest
