// The svgalib mouse on the Vectrex controller: joystick 1 moves the pointer, the buttons of
// controller 1 are the mouse's buttons.
#include <array>
#include <cstdint>
#include <cstdlib>

#include "mode.h"
#include "vecsvga.h"
#include "vectrexInterface.h"
#include "vga.h"
#include "vgamouse.h"

namespace {

// The stick's position reads about -128 to 127; within the dead zone it counts as centred
// (a pot rarely rests exactly on its centre), and a full push moves 16 counts an update.
constexpr int kDeadZone = 16;
constexpr int kCountsPerFullPush = 16;
constexpr int kFullPush = 128;
// Buttons 1-4 of controller 1 as mouse buttons.
constexpr std::array<int, 4> kButtons = {MOUSE_LEFTBUTTON, MOUSE_RIGHTBUTTON, MOUSE_MIDDLEBUTTON,
                                         MOUSE_FOURTHBUTTON};

struct Range {
    int lo, hi;
};

__mouse_handler handler = nullptr;  // nullptr: the default, which moves the pointer
int x = 0, y = 0;
Range xRange{0, 0}, yRange{0, 0};
int scale = 1;
int wrap = MOUSE_NOWRAP;
int buttons = 0;
bool started = false;       // mouse_init, or vga_setmousesupport(1) with vga_init
bool onScreen = false;      // the range and position have been set up

int counts(int stick) {
    if (std::abs(stick) < kDeadZone) return 0;
    return stick * kCountsPerFullPush / kFullPush;
}

int place(int v, Range r, bool wraps) {
    if (r.hi < r.lo) return v;
    if (wraps) {
        const int span = r.hi - r.lo + 1;
        return r.lo + (((v - r.lo) % span) + span) % span;
    }
    return v < r.lo ? r.lo : (v > r.hi ? r.hi : v);
}

void defaultHandler(int button, int dx, int dy, int, int, int, int) {
    buttons = button;
    x = place(x + dx / scale, xRange, wrap & MOUSE_WRAPX);
    y = place(y + dy / scale, yRange, wrap & MOUSE_WRAPY);
}

// The pointer's range is the current mode's screen, the pointer in its centre (640 x 480 in
// the text mode or a mode without a record: no graphics screen yet).
void startOnScreen() {
    const bool graphics = vga_getcurrentmode() != TEXT && vga_getxdim() > 0;
    const int w = graphics ? vga_getxdim() : 640;
    const int h = graphics ? vga_getydim() : 480;
    xRange = {0, w - 1};
    yRange = {0, h - 1};
    x = w / 2;
    y = h / 2;
    scale = 1;
    wrap = MOUSE_NOWRAP;
    buttons = 0;
    onScreen = true;
}

}  // namespace

extern "C" {

int mouse_init(char* /*dev*/, int /*type*/, int /*samplerate*/) {
    if (__vecsvga_startup() != 0) return -1;
    startOnScreen();
    started = true;
    return 0;
}

void mouse_close(void) { started = false; }

int mouse_update(void) {
    if (!started || !svgalib_initialised) return 0;
    if (!onScreen) startOnScreen();
    v_readJoystick1Analog();
    v_readButtons();
    // Screen y grows downwards, the stick's y upwards.
    const int dx = counts(currentJoy1X);
    const int dy = -counts(currentJoy1Y);
    int now = 0;
    for (unsigned b = 0; b < kButtons.size(); ++b) {
        if (currentButtonState & (1u << b)) now |= kButtons[b];
    }
    if (dx == 0 && dy == 0 && now == buttons) return 0;
    if (handler) {
        buttons = now;
        handler(now, dx, dy, 0, 0, 0, 0);
    } else {
        defaultHandler(now, dx, dy, 0, 0, 0, 0);
    }
    return 1;
}

void mouse_waitforupdate(void) {
    while (started && svgalib_initialised && !mouse_update()) vga_waitretrace();
}

void mouse_seteventhandler(__mouse_handler h) { handler = h; }
void mouse_setdefaulteventhandler(void) { handler = nullptr; }

void mouse_setposition(int nx, int ny) {
    if (!onScreen) startOnScreen();
    x = place(nx, xRange, false);
    y = place(ny, yRange, false);
}

void mouse_setxrange(int x1, int x2) {
    if (!onScreen) startOnScreen();
    xRange = {x1, x2};
    x = place(x, xRange, false);
}

void mouse_setyrange(int y1, int y2) {
    if (!onScreen) startOnScreen();
    yRange = {y1, y2};
    y = place(y, yRange, false);
}

void mouse_setscale(int s) { scale = s > 0 ? s : 1; }
void mouse_setwrap(int state) { wrap = state; }
int mouse_getx(void) { return x; }
int mouse_gety(void) { return y; }
int mouse_getbutton(void) { return buttons; }

// With mouse support, the mouse is there as soon as the screen is: no mouse_init needed.
void vga_setmousesupport(int stat) {
    if (stat) started = true;
}

}
