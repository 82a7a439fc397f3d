// The svgalib video and vgagl calls on the vector screen. Each visible line or pixel becomes
// one draw request of the vector engine, in the brightness of the current colour; the first
// thing every visible drawing call does is the refresh check, which ends the console's frame
// when its refresh period is over, so the screen is refreshed while the program draws. For a
// program that waits for its refreshes (refresh.cpp) that check shows its last whole frame
// again instead of building the lines it is still drawing.
#include <cstdint>

#include "mode.h"
#include "vecsvga.h"
#include "vectrexInterface.h"
#include "viabus/viabus.h"
#include "vga.h"

extern "C" {
std::uint8_t beamintensity = 0;
std::int32_t vgacolor = 0;
std::int32_t vgabackgroundcolor = 0;
}

namespace {

using namespace quastron::svgalib;

constexpr std::uint16_t kViaIfr = 0xD00D;   // VIA interrupt flag register
constexpr std::uint8_t kIfrTimer2 = 0x20;   // timer 2 has run out: the refresh period is over
constexpr std::uint8_t kDefaultBrightness = 100;
constexpr std::int32_t kDefaultColor = 255;

// Where a line may be drawn at all: in a visible brightness, on an open connection (before
// the start the bus is not mapped), in a mode whose record gives the screen size.
const info* drawingMode() {
    if (beamintensity == 0 || !svgalib_initialised) return nullptr;
    return modeRecord(vgamode);
}

}  // namespace

namespace quastron::svgalib {

void screenLine(int x1, int y1, int x2, int y2) {
    const info* m = drawingMode();
    if (!m) return;
    __vecsvga_recalcheck();
    v_directDraw32(vectorX(*m, x1), vectorY(*m, y1), vectorX(*m, x2), vectorY(*m, y2), beamintensity);
}

// A pixel is a line one vector unit long, to the right of the point.
void screenPixel(int x, int y) {
    const info* m = drawingMode();
    if (!m) return;
    __vecsvga_recalcheck();
    const std::int32_t vx = vectorX(*m, x);
    const std::int32_t vy = vectorY(*m, y);
    v_directDraw32(vx, vy, nextUnit(vx), vy, beamintensity);
}

bool refreshPeriodOver() { return (vectrexread(kViaIfr) & kIfrTimer2) != 0; }

void screenRun(int x, int y, int n) {
    if (n <= 1) {
        screenPixel(x, y);
    } else {
        screenLine(x, y, x + n - 1, y);
    }
}

}  // namespace quastron::svgalib

extern "C" {

int vga_init(void) {
    if (__vecsvga_startup() != 0) return -1;
    vgabackgroundcolor = 0;
    vgacolor = kDefaultColor;
    beamintensity = kDefaultBrightness;
    return 0;
}

void vga_disabledriverreport(void) {}

int vga_setcolor(int color) {
    beamintensity = brightnessOf(color);
    return 0;
}

int vga_drawline(int x1, int y1, int x2, int y2) {
    screenLine(x1, y1, x2, y2);
    return 0;
}

int vga_drawpixel(int x, int y) {
    screenPixel(x, y);
    return 0;
}

void __vecsvga_recalcheck(void) {
    if (!svgalib_initialised) return;
    if (!refreshPeriodOver()) return;
    if (__vecsvga_wholeframes)
        v_WaitRecal_buffered(0);
    else
        v_WaitRecal();
}

}
