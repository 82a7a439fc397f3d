// The vector letter font: a stroke font over 13 grid points, and the two ways of laying out a
// message as a line of letter objects. The letters themselves are made by CreateLetter, which
// the program linking this module provides.
#include "game/arith.h"
#include "game/quastron.h"

#include <cstring>

// Grid points a to m: three columns and five rows around the letter's centre at scale 256. The
// corner points sit at radius 572 (about 256 * sqrt(5)), so that they land 257 units to the side.
extern "C" const PolarPt LetterPart[13] = {
    {83, 572},  // a: top left
    {64, 512},  // b: top centre
    {45, 572},  // c: top right
    {96, 362},  // d: upper quarter, left
    {32, 362},  // e: upper quarter, right
    {128, 256}, // f: middle left
    {0, 0},     // g: centre
    {0, 256},   // h: middle right
    {160, 362}, // i: lower quarter, left
    {224, 362}, // j: lower quarter, right
    {173, 572}, // k: bottom left
    {192, 512}, // l: bottom centre
    {211, 572}, // m: bottom right
};

extern "C" const char *const LetterDesc[26] = {
    "kdbemhf",  "kabegjlk", "cbflm",   "kabejlk",  "cafgfkm", "cafgfk", "bdiljhg",
    "kafhcm",   "bl",       "cjli",    "akcgm",    "akm",     "kagcm",  "kamc",
    "bdiljeb",  "kabegf",   "mlidbejl", "kabegfgm", "ebdjli", "lbac",   "ailjc",
    "alc",      "akgmc",    "amgkc",   "aglgc",    "ackm",
};

extern "C" const char *const NumberDesc[10] = {
    "cakmck", "dbl", "abekm", "abegjlk", "mcfh", "cbfgjlk", "bdiljgi", "acgl", "bdjlieb", "ljebdge",
};

namespace {

// Lays the text out centred on x, last character first, so that the first character ends at the
// head of LetterList. Characters without a path keep their place. spin_apart makes the letters
// fly apart from the middle and turn, opposite halves opposite ways.
void LayOut(const char *text, int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t colour,
            int32_t size, bool spin_apart)
{
    using quastron::Add32;
    using quastron::Mul32;
    using quastron::Sub32;
    // Positions and sizes are the caller's: the sums wrap as the rest of the game's
    // arithmetic does.
    const int32_t n = static_cast<int32_t>(std::strlen(text));
    const int32_t half = size / 2;
    const int32_t step = Add32(size, half);
    const int32_t middle = n / 2;
    int32_t cx = Add32(x, Mul32(n - 1, step) / 2);
    for (int32_t j = n - 1; j >= 0; --j, cx = Sub32(cx, step)) {
        ObjRecord *r = CreateLetter(text[j], half);
        if (r == nullptr)
            continue;
        r->nX = cx;
        r->nY = y;
        r->nDx = dx;
        r->nDy = dy;
        r->byColor = static_cast<uint8_t>(colour);
        if (spin_apart) {
            r->nDx = Add32(dx, 32 * (j - middle));
            r->nSpin = 2 * (middle - j);
        }
    }
}

} // namespace

extern "C" void PrintLetters(const char *text, int32_t x, int32_t y, int32_t dx, int32_t dy,
                             int32_t colour, int32_t size)
{
    LayOut(text, x, y, dx, dy, colour, size, false);
}

extern "C" void SpinLetters(const char *text, int32_t x, int32_t y, int32_t dx, int32_t dy,
                            int32_t colour, int32_t size)
{
    LayOut(text, x, y, dx, dy, colour, size, true);
}
