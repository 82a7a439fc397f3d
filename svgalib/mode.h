// Private to the svgalib modules: mode records and the coordinate mapping.
#pragma once

#include <cstdint>

#include "vecsvga.h"

namespace quastron::svgalib {

// The table record of a mode number, or nullptr when the table has none.
const info* modeRecord(std::int32_t mode);

// Screen coordinates of mode m as vector coordinates: the left edge is -32767, the right
// edge +32768; the top edge +32767 and the bottom edge -32768 (the vector y axis points up).
// Coordinates far outside the screen saturate at the int32 limits.
std::int32_t vectorX(const info& m, std::int32_t x);
std::int32_t vectorY(const info& m, std::int32_t y);

// One vector unit to the right (a pixel's end point), saturating.
std::int32_t nextUnit(std::int32_t v);

}  // namespace quastron::svgalib
