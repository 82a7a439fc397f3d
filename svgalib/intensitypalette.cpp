// The beam brightness that stands for each of the 16 svgalib colours. Colour 0 is black on
// a raster screen, so it is brightness 0 here: lines in colour 0 (the game's way of erasing)
// draw nothing at all.
#include <cstdint>

#include "vecsvga.h"

extern "C" {
const std::uint8_t intensityPal[16] = {0, 75, 85, 90, 85, 60, 50, 60, 55, 90, 85, 100, 70, 110, 85, 100};
}
