// The svgalib raw keyboard on the Vectrex controller: the buttons of both controllers and
// the digital direction of joystick 1 become key states indexed by scancode.
#include <array>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "vecsvga.h"
#include "vectrexInterface.h"
#include "vgakeyboard.h"

namespace {

enum Scancode : std::uint16_t {
    kTab = SCANCODE_TAB,
    kS = SCANCODE_S,
    kSpace = SCANCODE_SPACE,
    kF1 = SCANCODE_F1,
    kUpLeft = SCANCODE_CURSORUPLEFT,
    kUpRight = SCANCODE_CURSORUPRIGHT,
    kDownLeft = SCANCODE_CURSORDOWNLEFT,
    kDownRight = SCANCODE_CURSORDOWNRIGHT,
    kUp = SCANCODE_CURSORBLOCKUP,
    kLeft = SCANCODE_CURSORBLOCKLEFT,
    kRight = SCANCODE_CURSORBLOCKRIGHT,
    kDown = SCANCODE_CURSORBLOCKDOWN,
};

// Buttons 1 to 4 of a controller, in the order of their bits in the button byte.
constexpr std::array<Scancode, 4> kButtonKeys = {kF1, kS, kTab, kSpace};
// Every entry the controller ever writes; the diagonals are only cleared.
constexpr std::array<Scancode, 12> kControllerKeys = {kF1,     kS,       kTab,       kSpace, kUp,  kDown,
                                                      kLeft,   kRight,   kUpLeft,    kUpRight,
                                                      kDownLeft, kDownRight};

std::array<std::uint8_t, VGAKEYBOARD_KEYS> state{};

// What the controller reads as: the button byte (bits 0-3 controller 1, 4-7 controller 2)
// and the digital stick directions (-1, 0, +1; y = +1 is up).
struct Controls {
    std::uint8_t buttons;
    std::int8_t x;
    std::int8_t y;
    bool operator==(const Controls&) const = default;
};

Controls lastRead() { return {currentButtonState, currentJoy1X, currentJoy1Y}; }

// At most one hardware read of each kind per display frame; later calls get the stored values.
void readController() {
    v_readJoystick1Digital();
    v_readButtons();
}

__keyboard_handler handler = nullptr;  // nullptr: the default, which keeps the table

// The key states the controller stands for, for a handler of the program's own.
std::array<std::uint8_t, VGAKEYBOARD_KEYS> keysOf(const Controls& c) {
    std::array<std::uint8_t, VGAKEYBOARD_KEYS> keys{};
    const unsigned either = (c.buttons | (c.buttons >> 4)) & 0x0Fu;
    for (unsigned b = 0; b < kButtonKeys.size(); ++b)
        if (either & (1u << b)) keys[kButtonKeys[b]] = 1;
    if (c.y == 1) keys[kUp] = 1;
    else if (c.y == -1) keys[kDown] = 1;
    if (c.x == -1) keys[kLeft] = 1;
    else if (c.x == 1) keys[kRight] = 1;
    return keys;
}

void tellHandler(const Controls& before, const Controls& now) {
    const auto was = keysOf(before);
    const auto is = keysOf(now);
    for (Scancode s : kControllerKeys) {
        if (was[s] != is[s]) handler(s, is[s] ? KEY_EVENTPRESS : KEY_EVENTRELEASE);
    }
}

// The twelve entries the controller writes, as it stands now; no others.
void rebuild(const Controls& c) {
    const auto keys = keysOf(c);
    for (Scancode s : kControllerKeys) state[s] = keys[s];
}

// The controller went from `before` to `now`: the program's handler hears of each key that
// changed, or else the table is rebuilt.
void keysChanged(const Controls& before, const Controls& now) {
    if (handler) {
        tellHandler(before, now);
    } else {
        rebuild(now);
    }
}

}  // namespace

extern "C" {

int keyboard_init(void) { return __vecsvga_startup(); }

void keyboard_close(void) {}

char* keyboard_getstate(void) { return reinterpret_cast<char*>(state.data()); }

void keyboard_clearstate(void) {
    for (Scancode s : kControllerKeys) state[s] = 0;
}

// Before the connection is open there is no controller to read: nothing changes.
int keyboard_update(void) {
    if (!svgalib_initialised) return 0;
    const Controls before = lastRead();
    readController();
    const Controls now = lastRead();
    if (now == before) return 0;
    keysChanged(before, now);
    return 1;
}

// Each frame end shows the picture and allows fresh reads in the next frame. The first one
// builds the display list from what the program queued; nothing is queued while waiting, so
// the later ones show that list again instead of building an empty one, and the picture
// stays on the screen for as long as the wait lasts. In the calibration screen every frame
// end builds, because the screen's own overlay is made in the build.
void keyboard_waitforupdate(void) {
    if (!svgalib_initialised) return;
    const Controls before = lastRead();
    readController();
    bool built = false;
    while (lastRead() == before) {
        if (built && !inCalibration) {
            v_WaitRecal_buffered(0);
        } else {
            v_WaitRecal();
            built = true;
        }
        readController();
    }
    keysChanged(before, lastRead());
}

int keyboard_init_return_fd(void) {
    static int fd = -1;
    if (keyboard_init() != 0) return -1;
    if (fd < 0) fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    return fd;
}

void keyboard_seteventhandler(__keyboard_handler h) { handler = h; }
void keyboard_setdefaulteventhandler(void) { handler = nullptr; }

void keyboard_translatekeys(int /*mask*/) {}

int keyboard_keypressed(int scancode) {
    if (scancode < 0 || scancode >= VGAKEYBOARD_KEYS) {
        std::printf("svgalib: keyboard scancode out of range (%d).\n", scancode);
        return 0;
    }
    return state[static_cast<std::size_t>(scancode)];
}

}
