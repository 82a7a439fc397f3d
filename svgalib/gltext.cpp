// vgagl's text on the vector screen. With gl_font8x8 (the default) each character is drawn
// in strokes from the console's vector font, scaled to the font's cell; with a bitmap font
// of the program's own, each lit run of a character's rows is drawn as a line.
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "mode.h"
#include "vecsvga.h"
#include "vectrexInterface.h"
#include "vga.h"
#include "vgagl.h"

namespace {

using namespace quastron::svgalib;

// gl_font8x8 names the stroke font; its bytes are not read.
unsigned char strokeFont[8] = {};

// The stroke font's cell: 120 units high, characters 60 wide, the pen moved 90 on.
constexpr double kGlyphHeight = 120.0;
constexpr double kAdvance = 90.0;
constexpr int kFirstCode = 32;
constexpr int8_t kDraw = -1;

int fontWidth = 8, fontHeight = 8;
const unsigned char* font = strokeFont;
int foreground = -1;  // -1: the current mode's white
int writeMode = WRITEMODE_OVERWRITE | FONT_EXPANDED;

bool lineInCell(double ax, double ay, double bx, double by) {
    int x1 = static_cast<int>(std::lround(ax)), y1 = static_cast<int>(std::lround(ay));
    int x2 = static_cast<int>(std::lround(bx)), y2 = static_cast<int>(std::lround(by));
    if (!clipLine(x1, y1, x2, y2)) return false;
    screenLine(x1, y1, x2, y2);
    return true;
}

// The character's strokes, from the bottom left of the cell at (x, y + fontHeight - 1).
void strokeCharacter(int x, int y, unsigned char ch) {
    const int code = std::toupper(ch);
    if (code < kFirstCode || code >= kFirstCode + V_STROKE_GLYPHS) return;
    const int8_t* list = ABC[code - kFirstCode];
    // The pen's advance spans the cell's width, the glyph's height the cell's height.
    const double sx = fontWidth / kAdvance;
    const double sy = (fontHeight - 1) / kGlyphHeight;
    double penX = x, penY = y + fontHeight - 1;
    for (; list[0] <= 0; list += 3) {
        const double nx = penX + list[2] * sx;
        const double ny = penY - list[1] * sy;
        if (list[0] == kDraw) lineInCell(penX, penY, nx, ny);
        penX = nx, penY = ny;
    }
}

// A bitmap character: FONT_COMPRESSED packs each row in bytes (leftmost pixel in bit 7),
// FONT_EXPANDED gives a byte per pixel (0 dark, else lit).
void bitmapCharacter(int x, int y, unsigned char ch) {
    const int rowBytes = (fontWidth + 7) / 8;
    const bool compressed = writeMode & FONT_COMPRESSED;
    const long glyph = static_cast<long>(ch) * (compressed ? rowBytes * fontHeight : fontWidth * fontHeight);
    for (int row = 0; row < fontHeight; ++row) {
        int start = -1;
        for (int col = 0; col <= fontWidth; ++col) {
            bool lit = false;
            if (col < fontWidth) {
                lit = compressed ? (font[glyph + row * rowBytes + col / 8] >> (7 - col % 8)) & 1
                                 : font[glyph + static_cast<long>(row) * fontWidth + col] != 0;
            }
            if (lit && start < 0) start = col;
            if (!lit && start >= 0) {
                lineInCell(x + start, y + row, x + col - 1, y + row);
                start = -1;
            }
        }
    }
}

}  // namespace

extern "C" {

unsigned char* gl_font8x8 = strokeFont;

void gl_setfont(int fw, int fh, void* f) {
    fontWidth = fw > 0 ? fw : 8;
    fontHeight = fh > 0 ? fh : 8;
    font = f ? static_cast<const unsigned char*>(f) : strokeFont;
}

void gl_setfontcolors(int /*bg*/, int fg) { foreground = fg; }

void gl_setwritemode(int wm) { writeMode = wm; }

void gl_writen(int x, int y, int n, char* s) {
    if (s == nullptr) return;
    beamintensity = brightnessOf(foreground < 0 ? vga_white() : foreground);
    for (int i = 0; i < n && s[i] != '\0'; ++i) {
        const auto ch = static_cast<unsigned char>(s[i]);
        if (font == strokeFont) {
            strokeCharacter(x + i * fontWidth, y, ch);
        } else {
            bitmapCharacter(x + i * fontWidth, y, ch);
        }
    }
}

void gl_write(int x, int y, char* s) {
    if (s) gl_writen(x, y, static_cast<int>(std::strlen(s)), s);
}

int gl_printf(int x, int y, const char* fmt, ...) {
    char text[512];
    va_list args;
    va_start(args, fmt);
    const int n = std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    if (n < 0) return n;
    int row = y;
    for (char* line = text; line != nullptr;) {
        char* next = std::strchr(line, '\n');
        if (next) *next++ = '\0';
        gl_write(x, row, line);
        row += fontHeight;
        line = next;
    }
    return n;
}

}
