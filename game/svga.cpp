// The adapter between the game and the display: world coordinates onto the 640 x 480 svgalib
// screen, numbered keys onto scancodes, and the status line through the console's own text.
#include <vga.h>
#include <vgakeyboard.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include "game/arith.h"
#include "game/quastron.h"
#include "vecsvga.h"
#include "vectrex/vectrexInterface.h"

namespace {

using quastron::Mul32;

// The scancode tested by each key number (GameKey).
constexpr std::array<int, 9> kScancode = {
    SCANCODE_F1,               // abort
    SCANCODE_TAB,              // shield
    SCANCODE_S,                // bomb
    SCANCODE_CURSORBLOCKLEFT,  // turn left
    SCANCODE_CURSORBLOCKRIGHT, // turn right
    SCANCODE_CURSORBLOCKDOWN,  // thrust along the nose
    SCANCODE_CURSORBLOCKUP,    // thrust against the nose
    SCANCODE_SPACE,            // fire
    SCANCODE_ESCAPE,           // quit
};

// World +-8192 spans 232 screen pixels either side of the game's centre (320, 248).
constexpr int32_t kScreenPerWorld = 232;
constexpr int32_t kWorldUnits = 8192;
constexpr int32_t kCentreX = 320;
constexpr int32_t kCentreY = 248;

int32_t MapX(int32_t x) { return Mul32(x, kScreenPerWorld) / kWorldUnits + kCentreX; }
int32_t MapY(int32_t y) { return kCentreY - Mul32(y, kScreenPerWorld) / kWorldUnits; }

// The status line sits in the console's text space, top left, outside the world mapping.
constexpr int kStatusX = -127;
constexpr int kStatusY = 127;
constexpr int kStatusSize = 5;
constexpr int kStatusBrightness = 60;

// A counter beyond what its field can show is shown at the field's largest value, so the line
// keeps all five fields within its buffer (at most 32 characters).
int32_t Shown(int32_t value, int32_t largest) { return std::clamp<int32_t>(value, 0, largest); }

}  // namespace

extern "C" {

int32_t current_x, current_y;
char scoreLine[35];
int32_t palrgb[48] = {
    0,   0,   0,   128, 128, 128, 192, 192, 192, 255, 255, 255,  // black, grey, light grey, white
    128, 0,   0,   255, 0,   0,   0,   128, 0,   0,   255, 0,    // dark red, red, dark green, green
    0,   0,   128, 0,   0,   255, 128, 128, 0,   255, 255, 0,    // dark blue, blue, dark yellow, yellow
    0,   128, 128, 0,   255, 255, 128, 0,   128, 255, 0,   255,  // dark cyan, cyan, dark magenta, magenta
};

int32_t graphics_init(int32_t, int32_t, int32_t *palette) {
    vga_init();
    vga_setmode(vga_hasmode(G640x480x256) ? G640x480x256 : G640x480x16);
    for (int i = 0; i < 48; ++i) palette[i] >>= 2;  // 0-255 to the 0-63 of the palette registers
    vga_setpalvec(0, 16, palette);
    return keyboard_init();
}

int32_t graphics_update(void) { return keyboard_update(); }

int32_t graphics_refresh(void) { return __vecsvga_refresh(); }

void graphics_exit(void) {
    keyboard_close();
    vga_setmode(TEXT);
}

void set_colour(int32_t colour) { vga_setcolor(colour); }

void MoveTo(int32_t x, int32_t y) {
    current_x = MapX(x);
    current_y = MapY(y);
}

void LineTo(int32_t x, int32_t y) {
    const int32_t qx = MapX(x);
    const int32_t qy = MapY(y);
    vga_drawline(current_x, current_y, qx, qy);
    current_x = qx;
    current_y = qy;
}

void Polyline(const WorldPt *points, int32_t n) {
    if (n < 2) return;
    MoveTo(points[0].nX, points[0].nY);
    for (int32_t i = 1; i < n; ++i) LineTo(points[i].nX, points[i].nY);
}

void drawline(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { vga_drawline(x1, y1, x2, y2); }

void SetPixel(int32_t x, int32_t y, int32_t colour) {
    vga_setcolor(colour);
    vga_drawpixel(MapX(x), MapY(y));
}

void score_graphics(int32_t level, int32_t score, int32_t lives, int32_t shields, int32_t bombs) {
    std::snprintf(scoreLine, sizeof scoreLine, "LEV %2.2d  %7.7d   L%1.1d S%1.1d B%1.1d",
                  static_cast<int>(Shown(level, 999)), static_cast<int>(Shown(score, 999999999)),
                  static_cast<int>(Shown(lives, 99)), static_cast<int>(Shown(shields, 99)),
                  static_cast<int>(Shown(bombs, 99)));
    v_printString(kStatusX, kStatusY, scoreLine, kStatusSize, kStatusBrightness);
}

int32_t IsKeyDown(int32_t key) {
    if (key < 0 || key >= static_cast<int32_t>(kScancode.size())) return 0;
    return keyboard_keypressed(kScancode[static_cast<size_t>(key)]);
}

}  // extern "C"
