// Colours on the vector screen: a colour number becomes a beam brightness. The brightness
// table gives the 16 colour numbers theirs; an RGB colour (the true-colour modes'
// pixel values, vga_setrgbcolor, the EGA colours, the RGB cube of gl_setrgbpalette) gives
// its luminance. The palette itself is kept so that programs read back what they set, but
// it does not change the brightness of a colour number: a program sets its palette once for
// a raster screen, and the console's brightness table suits the vector screen better.
#include <array>
#include <cstdint>
#include <cstdlib>

#include "mode.h"
#include "vecsvga.h"
#include "vga.h"
#include "vgagl.h"

namespace quastron::svgalib {

bool rgbPalette = false;

namespace {

constexpr int kPaletteSize = 256;
struct Rgb {
    int r, g, b;  // 6 bits each, as the VGA's palette holds them
};
// The EGA's sixteen colours (the VGA's power-up palette for them), in 8-bit components.
constexpr std::array<std::array<int, 3>, 16> kEga = {{{0, 0, 0},       {0, 0, 170},    {0, 170, 0},
                                                      {0, 170, 170},   {170, 0, 0},    {170, 0, 170},
                                                      {170, 85, 0},    {170, 170, 170}, {85, 85, 85},
                                                      {85, 85, 255},   {85, 255, 85},  {85, 255, 255},
                                                      {255, 85, 85},   {255, 85, 255}, {255, 255, 85},
                                                      {255, 255, 255}}};
constexpr std::uint8_t kBrightest = 127;  // the DAC's largest positive value

std::array<Rgb, kPaletteSize> startingPalette() {
    std::array<Rgb, kPaletteSize> p{};
    for (std::size_t i = 0; i < kEga.size(); ++i) p[i] = {kEga[i][0] >> 2, kEga[i][1] >> 2, kEga[i][2] >> 2};
    return p;
}
std::array<Rgb, kPaletteSize> palette = startingPalette();

int colours() {
    const info* m = modeRecord(vgamode);
    return m ? m->colors : 16;
}

int scale(int value, int max) { return value * 255 / max; }

}  // namespace

std::uint8_t brightnessOfRgb(int red, int green, int blue) {
    const auto clamp8 = [](int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); };
    const int luminance = (299 * clamp8(red) + 587 * clamp8(green) + 114 * clamp8(blue)) / 1000;
    if (luminance == 0) return 0;
    const int b = (luminance * kBrightest + 127) / 255;
    return static_cast<std::uint8_t>(b < 1 ? 1 : b);  // a colour that is not black is seen
}

std::uint8_t brightnessOf(int colour) {
    const unsigned c = static_cast<unsigned>(colour);
    switch (colours()) {
    case 32768:  // 5-5-5
        return brightnessOfRgb(scale((c >> 10) & 31, 31), scale((c >> 5) & 31, 31), scale(c & 31, 31));
    case 65536:  // 5-6-5
        return brightnessOfRgb(scale((c >> 11) & 31, 31), scale((c >> 5) & 63, 63), scale(c & 31, 31));
    case 16777216:
        return brightnessOfRgb((c >> 16) & 255, (c >> 8) & 255, c & 255);
    case 256:
        if (rgbPalette) return brightnessOfRgb(scale((c >> 5) & 7, 7), scale((c >> 2) & 7, 7), scale(c & 3, 3));
        [[fallthrough]];
    default:
        // The table has 16 entries; like the 16-colour modes, colour numbers use their low four bits.
        return intensityPal[c & 15];
    }
}

}  // namespace quastron::svgalib

using namespace quastron::svgalib;

extern "C" {

int vga_setpalette(int index, int red, int green, int blue) {
    if (index >= 0 && index < kPaletteSize) palette[static_cast<std::size_t>(index)] = {red & 63, green & 63, blue & 63};
    return 0;
}

int vga_getpalette(int index, int* red, int* green, int* blue) {
    const Rgb p = (index >= 0 && index < kPaletteSize) ? palette[static_cast<std::size_t>(index)] : Rgb{};
    if (red) *red = p.r;
    if (green) *green = p.g;
    if (blue) *blue = p.b;
    return 0;
}

int vga_setpalvec(int start, int num, int* pal) {
    for (int i = 0; pal != nullptr && i < num; ++i) vga_setpalette(start + i, pal[3 * i], pal[3 * i + 1], pal[3 * i + 2]);
    return num;
}

int vga_getpalvec(int start, int num, int* pal) {
    for (int i = 0; pal != nullptr && i < num; ++i) vga_getpalette(start + i, &pal[3 * i], &pal[3 * i + 1], &pal[3 * i + 2]);
    return num;
}

int vga_setrgbcolor(int red, int green, int blue) {
    vgacolor = (red & 255) << 16 | (green & 255) << 8 | (blue & 255);
    beamintensity = brightnessOfRgb(red, green, blue);
    return 0;
}

int vga_setegacolor(int colour) {
    const auto& c = kEga[static_cast<std::size_t>(colour & 15)];
    vgacolor = colour & 15;
    beamintensity = brightnessOfRgb(c[0], c[1], c[2]);
    return 0;
}

int vga_white(void) {
    switch (colours()) {
    case 2: return 1;
    case 16: return 15;
    case 32768: return 32767;
    case 65536: return 65535;
    case 16777216: return 16777215;
    default: return 255;
    }
}

void gl_setpalettecolor(int c, int r, int g, int b) { vga_setpalette(c, r, g, b); }

void gl_setrgbpalette(void) {
    for (int c = 0; c < kPaletteSize; ++c) {
        vga_setpalette(c, ((c >> 5) & 7) * 63 / 7, ((c >> 2) & 7) * 63 / 7, (c & 3) * 63 / 3);
    }
    rgbPalette = true;
}

// A true-colour mode's pixel value; in the 256-colour modes after gl_setrgbpalette the RGB
// cube's entry; else the colour number whose brightness is nearest the colour's luminance.
int gl_rgbcolor(int r, int g, int b) {
    switch (colours()) {
    case 32768: return ((r >> 3) & 31) << 10 | ((g >> 3) & 31) << 5 | ((b >> 3) & 31);
    case 65536: return ((r >> 3) & 31) << 11 | ((g >> 2) & 63) << 5 | ((b >> 3) & 31);
    case 16777216: return (r & 255) << 16 | (g & 255) << 8 | (b & 255);
    default: break;
    }
    if (colours() == 256 && rgbPalette) return ((r >> 5) & 7) << 5 | ((g >> 5) & 7) << 2 | ((b >> 6) & 3);
    const int want = brightnessOfRgb(r, g, b);
    if (want == 0) return 0;
    int best = 1;
    for (int c = 2; c < 16; ++c) {
        if (std::abs(intensityPal[c] - want) < std::abs(intensityPal[best] - want)) best = c;
    }
    return best;
}

void gl_setpixelrgb(int x, int y, int r, int g, int b) {
    beamintensity = brightnessOfRgb(r, g, b);
    screenPixel(x, y);
}

}
