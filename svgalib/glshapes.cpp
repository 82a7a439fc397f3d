// vgagl's shapes on the vector screen, each in the colour it is given (which stays the
// current colour, as with gl_line) and clipped when clipping is on. See vgagl.h for how
// filled boxes and circles are drawn and why.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "mode.h"
#include "vecsvga.h"
#include "vga.h"
#include "vgagl.h"

namespace {

using namespace quastron::svgalib;

constexpr int kMostHatchLines = 16;  // between the top and bottom edges of a filled box
constexpr int kFewestSides = 8;
constexpr int kMostSides = 48;

void useColour(int c) { beamintensity = brightnessOf(c); }

void clippedLine(int x1, int y1, int x2, int y2) {
    if (clipLine(x1, y1, x2, y2)) screenLine(x1, y1, x2, y2);
}

}  // namespace

extern "C" {

void gl_line(int x1, int y1, int x2, int y2, int c) {
    useColour(c);
    clippedLine(x1, y1, x2, y2);
}

void gl_setpixel(int x, int y, int c) {
    useColour(c);
    if (clipPoint(x, y)) screenPixel(x, y);
}

void gl_hline(int x1, int y, int x2, int c) { gl_line(x1, y, x2, y, c); }

void gl_circle(int x, int y, int r, int c) {
    useColour(c);
    if (r <= 0) {
        if (clipPoint(x, y)) screenPixel(x, y);
        return;
    }
    const int sides = std::clamp(kFewestSides + r / 4, kFewestSides, kMostSides);
    int px = x + r, py = y;
    for (int i = 1; i <= sides; ++i) {
        const double a = 2.0 * M_PI * i / sides;
        const int nx = x + static_cast<int>(std::lround(r * std::cos(a)));
        const int ny = y - static_cast<int>(std::lround(r * std::sin(a)));
        clippedLine(px, py, nx, ny);
        px = nx, py = ny;
    }
}

// The outline, and hatching rows between its top and bottom edges: every second row for a
// small box, evenly spread at most kMostHatchLines for a larger one. With clipping on, the
// box is first cut to the window, as a raster fill would be: what shows is the filled part,
// closed along the window's edge.
void gl_fillbox(int x, int y, int w, int h, int c) {
    if (w <= 0 || h <= 0) return;
    useColour(c);
    int x2 = x + w - 1, y2 = y + h - 1;
    if (__clip) {
        x = std::max(x, __clipx1);
        y = std::max(y, __clipy1);
        x2 = std::min(x2, __clipx2);
        y2 = std::min(y2, __clipy2);
        if (x > x2 || y > y2) return;
        w = x2 - x + 1;
        h = y2 - y + 1;
    }
    if (h == 1 || w == 1) {
        clippedLine(x, y, x2, y2);
        return;
    }
    clippedLine(x, y, x2, y);
    clippedLine(x2, y, x2, y2);
    clippedLine(x2, y2, x, y2);
    clippedLine(x, y2, x, y);
    const int inner = h - 2;  // rows between the top and bottom edges
    const int lines = std::min(kMostHatchLines, inner / 2);
    for (int i = 1; i <= lines; ++i) {
        const int row = y + static_cast<int>(static_cast<long>(i) * (h - 1) / (lines + 1));
        clippedLine(x, row, x2, row);
    }
}

int gl_getpixel(int /*x*/, int /*y*/) { return -1; }

void gl_clearscreen(int /*c*/) {}

void gl_putbox(int x, int y, int w, int h, void* b) {
    if (b == nullptr || w <= 0 || h <= 0) return;
    const int bpp = pixelBytes();
    const auto* pixels = static_cast<const unsigned char*>(b);
    for (int row = 0; row < h; ++row) {
        int from = 0, to = w;  // the part of the row inside the clipping window
        if (__clip) {
            if (y + row < __clipy1 || y + row > __clipy2) continue;
            from = std::max(0, __clipx1 - x);
            to = std::min(w, __clipx2 - x + 1);
        }
        if (from < to) {
            screenPixels(pixels + (static_cast<long>(row) * w + from) * bpp, x + from, y + row, to - from);
        }
    }
}

void gl_getbox(int /*x*/, int /*y*/, int /*w*/, int /*h*/, void* /*b*/) {}
void gl_copybox(int, int, int, int, int, int) {}
void gl_copyboxtocontext(int, int, int, int, GraphicsContext*, int, int) {}
void gl_copyboxfromcontext(GraphicsContext*, int, int, int, int, int, int) {}
void gl_copyscreen(GraphicsContext* /*gc*/) {}

}
