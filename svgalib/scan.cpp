// Rows of pixels on the vector screen: a scan line, or part of one, given as the colours
// of its pixels. Each run of lit pixels of one brightness is drawn as one line, so a row
// costs a line per run, not a line per pixel; pixels of colour 0 stay dark.
#include <cstdint>

#include "mode.h"
#include "vecsvga.h"
#include "vga.h"

namespace quastron::svgalib {

int pixelBytes() {
    const info* m = modeRecord(vgamode);
    if (m == nullptr || m->colors <= 256 || m->bytesperpixel <= 0) return 1;
    return m->bytesperpixel;
}

namespace {

// A pixel's value, in memory order: little-endian words, 24-bit pixels blue first.
int pixelAt(const unsigned char* p, int bytes) {
    int v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return bytes == 4 ? v & 0xFFFFFF : v;
}

}  // namespace

void screenPixels(const unsigned char* colours, int x, int y, int count) {
    if (colours == nullptr) return;
    const int bytes = pixelBytes();
    int runStart = 0;
    std::uint8_t runBrightness = 0;
    for (int i = 0; i <= count; ++i) {
        const std::uint8_t b = i < count ? brightnessOf(pixelAt(colours + static_cast<long>(i) * bytes, bytes)) : 0;
        if (b == runBrightness) continue;
        if (runBrightness != 0) {
            beamintensity = runBrightness;
            screenRun(x + runStart, y, i - runStart);
        }
        runStart = i;
        runBrightness = b;
    }
}

}  // namespace quastron::svgalib

extern "C" {

int vga_drawscanline(int line, unsigned char* colors) {
    quastron::svgalib::screenPixels(colors, 0, line, vga_getxdim());
    return 0;
}

int vga_drawscansegment(unsigned char* colors, int x, int y, int length) {
    quastron::svgalib::screenPixels(colors, x, y, length);
    return 0;
}

int vga_getpixel(int /*x*/, int /*y*/) { return -1; }

}
