// The self-test's bus: the VIA bus link's own calls, with every wait bounded.
//
// The game's bus waits for ever on a board that does not answer (the cure is the cable);
// the self-test must instead say so and go on. Each cycle starts with the bus link's
// _begin call, then this code polls the handshake's event flag itself against a deadline
// before handing over to the _end call, which then finds the cycle complete. A cycle that
// times out marks the bus dead: every later cycle fails at once, so the checks after it
// report "not run" instead of waiting again.
#pragma once

#include <cstdint>

namespace selftest {

// A time limit, counted on the System Timer when it is mapped and in polls as well, so a
// timer that does not run (or is not mapped) cannot make a wait endless.
class Deadline {
public:
    explicit Deadline(std::uint32_t micros);
    // One poll more; true once the time is up.
    bool passed();

private:
    std::uint32_t micros_;
    std::uint32_t start_;
    std::uint64_t polls_ = 0;
    std::uint64_t pollCap_;
    bool timed_;
};

// The System Timer's low word (1 MHz), or 0 when it is not mapped.
bool systemTimerMapped();
std::uint32_t micros();

// VIA registers by number (0xD000 + n).
enum Reg : std::uint8_t { ORB, ORA, DDRB, DDRA, T1CL, T1CH, T1LL, T1LH, T2CL, T2CH, SR, ACR, PCR, IFR, IER, ORA_NH };
const char* regName(unsigned reg);

struct BusState {
    bool dead = false;
    std::uint64_t goodCycles = 0;   // cycles the board answered since start
    const char* failedAt = nullptr; // "a read of IFR", when the board stopped answering
    char failedText[48] = {};
};
const BusState& busState();
void busRevive();  // forget a failure (a fresh start)

// How long the board may take over one cycle before it counts as not answering. A working
// board answers within a microsecond or two.
inline constexpr std::uint32_t kCycleTimeoutMicros = 2000;

// One bounded cycle each; false when the board did not answer (or the bus is dead).
bool write(Reg reg, std::uint8_t value);
bool read(Reg reg, std::uint8_t& value);

// Waits of the order of VIA cycles: `n` reads of IFR, each at least one VIA cycle long.
bool settle(unsigned n);
// Waits `cycles` VIA cycles on timer 2 (up to 65535); false if the bus died or the timer
// never ran out.
bool waitCycles(std::uint16_t cycles);

}  // namespace selftest
