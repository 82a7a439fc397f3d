/*
 * Replaces the video, keyboard and text functions at link time: each recorded call is appended to
 * one shared state in the order it is made. Tests set the answers and held keys in that state, run
 * the game code, then read the calls back whole or by kind. Reset restores the default answers as
 * well as clearing the calls, so it must come before a test's own settings.
 */
#include "display_double.h"

#include <vga.h>
#include <vgakeyboard.h>

#include "vectrex/vectrexInterface.h"

namespace display_double {

State state;

// Recording is switched on again too, so a run that wants it off must say so afterwards.
void Reset() { state = State{}; }

std::vector<Call> Calls(Op op) {
    std::vector<Call> out;
    for (const Call &c : state.calls)
        if (c.op == op) out.push_back(c);
    return out;
}

void PrintTo(const Call &call, std::ostream *os) {
    // Indexed by the value of Op, so the names must stay in the order of the enum.
    static const char *const names[] = {"Init",  "HasMode", "SetMode",   "SetPalvec",
                                        "SetColor", "Line",  "Pixel",    "KeyInit",
                                        "KeyUpdate", "KeyClose", "Text"};
    *os << names[static_cast<int>(call.op)] << "(" << call.a << ", " << call.b << ", " << call.c
        << ", " << call.d;
    if (!call.text.empty()) *os << ", \"" << call.text << "\"";
    *os << ")";
}

namespace {
void Record(Call c) {
    if (state.recording) state.calls.push_back(std::move(c));
}
}  // namespace

}  // namespace display_double

using display_double::Call;
using display_double::Op;
using display_double::Record;
using display_double::state;

extern "C" {

int vga_init(void) {
    Record({Op::Init});
    return 0;
}
int vga_hasmode(int mode) {
    Record({Op::HasMode, mode});
    return state.hasmode_answer;
}
int vga_setmode(int mode) {
    Record({Op::SetMode, mode});
    return 0;
}
int vga_setpalvec(int start, int num, int *pal) {
    Call c{Op::SetPalvec, start, num};
    // Copied at once, three values a colour, so later changes to the caller's palette do not alter
    // the record.
    c.values.assign(pal, pal + 3 * num);
    Record(std::move(c));
    return num;
}
int vga_setcolor(int color) {
    // Kept even when recording is off, because the lit-line count and the pixel records read it.
    state.colour = color;
    if (color < 0 || color > 15) ++state.colours_out_of_range;
    Record({Op::SetColor, color});
    return 0;
}
int vga_drawline(int x1, int y1, int x2, int y2) {
    ++state.lines;
    if (state.colour != 0) ++state.lit_lines;
    Record({Op::Line, x1, y1, x2, y2});
    return 0;
}
int vga_drawpixel(int x, int y) {
    Record({Op::Pixel, x, y, state.colour});
    return 0;
}
int keyboard_init(void) {
    Record({Op::KeyInit});
    return state.keyboard_init_answer;
}
int keyboard_update(void) {
    Record({Op::KeyUpdate});
    return 1;
}
void keyboard_close(void) { Record({Op::KeyClose}); }
// No console behind the double: there is no screen to refresh, so the frame wait sleeps.
int __vecsvga_refresh(void) { return 0; }
int keyboard_keypressed(int scancode) {
    // A scancode outside the 512-entry table reads as not held.
    if (scancode < 0 || scancode >= static_cast<int>(state.keys.size())) return 0;
    return state.keys[static_cast<size_t>(scancode)];
}

}  // extern "C"

extern "C" void v_printString(int8_t x, int8_t y, const char *text, uint8_t size, uint8_t brightness) {
    ++state.texts;
    state.last_text = text;
    Record({Op::Text, x, y, size, brightness, text});
}
