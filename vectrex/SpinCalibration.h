// Calibrating the delay loop against the System Timer.
//
// The pass formula of the spin delays (EngineMath.h) assumes the loop runs 0.232 passes per
// nanosecond, which is the BCM2835 at its usual clock. The newer Pi processors (and a BCM2835
// clocked differently) run it faster or slower, so at start-up the Pi platform times a known
// number of passes against the 1 MHz System Timer and scales every spin by the measured rate.
// These are the pure parts of that: the scale from one measurement, and its use on a count.
#pragma once

#include <cstdint>

namespace vectrex::engine {

// A scale is a 16.16 fixed-point factor applied to every pass count.
inline constexpr std::uint32_t kSpinScaleOne = 1u << 16;

// The loop speed the pass formula was made for, in passes per microsecond (0.232 per ns).
inline constexpr std::uint32_t kFormulaPassesPerUs = 232;

// Measured rates within this share of the formula's (in 1/100) keep the formula as it is: the
// System Timer's 1 us steps and a slightly different clock are not worth a change.
inline constexpr std::uint32_t kSpinTolerancePercent = 10;

// A measurement this far from the formula in either direction (a timer that stalls, a loop the
// processor did not run) is not believed; the factor is limited to it.
inline constexpr std::uint32_t kSpinScaleLimit = 16;

// The scale that makes `passes` turns, measured to take `elapsedUs` microseconds, last as long
// as the formula says. No usable measurement (nothing timed) leaves the formula unchanged.
constexpr std::uint32_t spinScale(std::uint32_t passes, std::uint32_t elapsedUs) {
    if (passes == 0 || elapsedUs == 0) return kSpinScaleOne;
    const std::uint64_t formulaPasses = std::uint64_t{elapsedUs} * kFormulaPassesPerUs;
    // Inside the tolerance: |passes - formulaPasses| <= tolerance * formulaPasses.
    const std::uint64_t diff = passes > formulaPasses ? passes - formulaPasses : formulaPasses - passes;
    if (diff * 100 <= formulaPasses * kSpinTolerancePercent) return kSpinScaleOne;
    std::uint64_t scale = ((std::uint64_t{passes} << 16) + formulaPasses / 2) / formulaPasses;
    if (scale > std::uint64_t{kSpinScaleOne} * kSpinScaleLimit) scale = std::uint64_t{kSpinScaleOne} * kSpinScaleLimit;
    if (scale < kSpinScaleOne / kSpinScaleLimit) scale = kSpinScaleOne / kSpinScaleLimit;
    return static_cast<std::uint32_t>(scale);
}

// A pass count of the formula on a loop running at `scale` times its speed, rounded to the
// nearest pass; a spin that turns at all still turns at least once.
constexpr std::uint32_t scaledPasses(std::uint32_t passes, std::uint32_t scale) {
    if (scale == kSpinScaleOne || passes == 0) return passes;
    const std::uint64_t scaled = (std::uint64_t{passes} * scale + (kSpinScaleOne / 2)) >> 16;
    if (scaled == 0) return 1;
    return scaled > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(scaled);
}

}  // namespace vectrex::engine
