// The current mode and the mapping of its screen coordinates onto vector coordinates.
#include "mode.h"

#include <cstdint>
#include <limits>

#include "vga.h"

extern "C" {
std::int32_t vgamode = 0;
}

namespace quastron::svgalib {
namespace {

// The whole screen spans 65535 vector units on each axis, centred on the zero point.
constexpr float kFullScale = 65535.0f;
constexpr std::int64_t kHalfScale = 32767;

std::int32_t saturate(std::int64_t v) {
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(v < lo ? lo : (v > hi ? hi : v));
}

// T(c / size * 65535) in single precision, truncated towards zero. For any int32 coordinate
// the product stays below 2^47, so the conversion to 64 bits is exact and defined.
std::int64_t scaled(std::int32_t c, std::int32_t size) {
    const float product = static_cast<float>(c) / static_cast<float>(size) * kFullScale;
    return static_cast<std::int64_t>(product);
}

}  // namespace

const info* modeRecord(std::int32_t mode) {
    if (mode < 0 || mode >= VECSVGA_MODE_COUNT) return nullptr;
    return &__svgalib_infotable[mode];
}

std::int32_t vectorX(const info& m, std::int32_t x) { return saturate(scaled(x, m.xdim) - kHalfScale); }
std::int32_t vectorY(const info& m, std::int32_t y) { return saturate(kHalfScale - scaled(y, m.ydim)); }
std::int32_t nextUnit(std::int32_t v) { return saturate(std::int64_t{v} + 1); }

}  // namespace quastron::svgalib

using namespace quastron::svgalib;

extern "C" {

int vga_hasmode(int mode) { return modeRecord(mode) ? 1 : 0; }

// A number without a record is kept too (nothing is drawn in it), and reported with -1.
// A new mode starts with the usual palette: colour numbers are the brightness table's.
int vga_setmode(int mode) {
    vgamode = mode;
    rgbPalette = false;
    return modeRecord(mode) ? 0 : -1;
}

// A mode without a record has no screen to map from: its coordinates all land on the
// zero point, and the drawing calls draw nothing in it.
std::int32_t __vecsvga_scalexcoordinate(std::int32_t x) {
    const info* m = modeRecord(vgamode);
    return m ? vectorX(*m, x) : 0;
}

std::int32_t __vecsvga_scaleycoordinate(std::int32_t y) {
    const info* m = modeRecord(vgamode);
    return m ? vectorY(*m, y) : 0;
}

}
