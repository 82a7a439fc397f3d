// Console time. The emulated console counts time in ticks of a third of a nanosecond, so
// that both VIA cycles (1.5 MHz: 666 2/3 ns) and the nanosecond-based spin delays of the
// interface library are whole numbers of ticks and a run in virtual time is exact.
#pragma once

#include <cstdint>

namespace quastron::console {

using Tick = std::uint64_t;

inline constexpr Tick kTicksPerNs = 3;
inline constexpr Tick kTicksPerCycle = 2000;  // one VIA cycle at 1.5 MHz
inline constexpr Tick kTicksPerMicro = 3000;  // one System Timer count at 1 MHz

constexpr std::uint64_t cyclesOf(Tick t) { return t / kTicksPerCycle; }
constexpr Tick ticksOfCycles(std::uint64_t cycles) { return cycles * kTicksPerCycle; }

}  // namespace quastron::console
