// Stands in for the svgalib video and keyboard calls and the console's text call: records what
// the game's adapter asks of them and answers key tests from a table the test sets.
#ifndef QUASTRON_TESTS_GAME_DISPLAY_DOUBLE_H
#define QUASTRON_TESTS_GAME_DISPLAY_DOUBLE_H

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace display_double {

enum class Op { Init, HasMode, SetMode, SetPalvec, SetColor, Line, Pixel, KeyInit, KeyUpdate,
                KeyClose, Text };

struct Call {
    Call(Op op_, int a_ = 0, int b_ = 0, int c_ = 0, int d_ = 0, std::string text_ = {})
        : op(op_), a(a_), b(b_), c(c_), d(d_), text(std::move(text_)) {}
    Op op;
    int a, b, c, d;
    std::string text;        // Text: the printed string
    std::vector<int> values; // SetPalvec: the palette as passed
    bool operator==(const Call &) const = default;
};

struct State {
    bool recording = true;          // keep every call in `calls`
    std::vector<Call> calls;
    std::array<int, 512> keys{};    // scancode -> 1 while held
    int hasmode_answer = 1;         // what vga_hasmode reports
    int keyboard_init_answer = 0;
    int colour = 0;                 // last vga_setcolor
    int colours_out_of_range = 0;   // vga_setcolor calls outside 0-15
    long lines = 0;                 // vga_drawline calls
    long lit_lines = 0;             // of them, drawn in a colour other than 0
    std::string last_text;          // last status line printed
    long texts = 0;
};

extern State state;

// For readable failures.
void PrintTo(const Call &call, std::ostream *os);

// Forget every call and release every key.
void Reset();

// The calls of one kind, in order.
std::vector<Call> Calls(Op op);

}  // namespace display_double

#endif
