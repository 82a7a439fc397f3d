// The Pi's delay loop and its calibration, shared by Spin.cpp and SpinCalibration.cpp.
#pragma once

#include <cstdint>

namespace vectrex::engine {

// Exactly `passes` turns of the two-instruction loop, unscaled.
void spinLoop(std::uint32_t passes);

// The factor (16.16) every spin's pass count is multiplied by. The first call measures the
// loop against the System Timer; later calls return what it found.
std::uint32_t spinLoopScale();

}  // namespace vectrex::engine
