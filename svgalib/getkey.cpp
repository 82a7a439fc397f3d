// vga_getkey and vga_getch on the controller: the keys the keyboard calls see (buttons of
// either controller, joystick 1) as the bytes a Linux console sends for them. A key gives its
// bytes once when it goes down; a sequence is handed out one byte per call.
#include <array>
#include <cstdint>
#include <string_view>

#include "mode.h"
#include "vecsvga.h"
#include "vectrexInterface.h"
#include "vga.h"

namespace {

struct Key {
    std::string_view bytes;
};
// Buttons 1-4 (F1, S, Tab, Space as the keyboard calls have them), then up, down, right, left.
constexpr std::array<Key, 8> kKeys = {{{"\033[[A"}, {"s"}, {"\t"}, {" "}, {"\033[A"}, {"\033[B"}, {"\033[C"}, {"\033[D"}}};

unsigned down = 0;  // the keys down at the last look, one bit each in kKeys order
std::array<char, 64> pending{};
std::size_t head = 0, count = 0;

unsigned keysNow() {
    const unsigned buttons = (currentButtonState | (currentButtonState >> 4)) & 0x0Fu;
    unsigned keys = buttons;
    if (currentJoy1Y == 1) keys |= 1u << 4;
    if (currentJoy1Y == -1) keys |= 1u << 5;
    if (currentJoy1X == 1) keys |= 1u << 6;
    if (currentJoy1X == -1) keys |= 1u << 7;
    return keys;
}

void queue(std::string_view bytes) {
    for (char c : bytes) {
        if (count == pending.size()) return;  // a program that never reads loses the newest
        pending[(head + count++) % pending.size()] = c;
    }
}

}  // namespace

extern "C" {

int vga_getkey(void) {
    if (!svgalib_initialised) return 0;
    if (count == 0) {
        quastron::svgalib::boundaryIfDue();
        v_readJoystick1Digital();
        v_readButtons();
        const unsigned now = keysNow();
        for (std::size_t k = 0; k < kKeys.size(); ++k) {
            if ((now & ~down) & (1u << k)) queue(kKeys[k].bytes);
        }
        down = now;
    }
    if (count == 0) return 0;
    const char c = pending[head];
    head = (head + 1) % pending.size();
    --count;
    return static_cast<unsigned char>(c);
}

int vga_getch(void) {
    if (!svgalib_initialised) return 0;
    for (;;) {
        if (const int c = vga_getkey()) return c;
        vga_waitretrace();
    }
}

}
