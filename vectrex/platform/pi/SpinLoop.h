// The Pi's delay loop and its calibration, shared by Spin.cpp and SpinCalibration.cpp.
#pragma once

#include <cstdint>

namespace vectrex::engine {

// Exactly `passes` turns of the two-instruction loop, unscaled.
void spinLoop(std::uint32_t passes);

// Times the loop against the System Timer and returns the factor (16.16) that keeps the pass
// formula's waits; the formula's own factor when the timer is unmapped or never steps.
std::uint32_t measureSpinScale();

// The factor (16.16) every spin's pass count is multiplied by. The first call measures the
// loop against the System Timer; later calls return what it found.
std::uint32_t spinLoopScale();

}  // namespace vectrex::engine
