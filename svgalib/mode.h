// Private to the svgalib modules: mode records and the coordinate mapping.
#pragma once

#include <cstdint>

#include "vecsvga.h"

namespace quastron::svgalib {

// The table record of a mode number, or nullptr when the table has none.
const info* modeRecord(std::int32_t mode);

// Screen coordinates of mode m as vector coordinates: the left edge is -32767, the right
// edge +32768; the top edge +32767 and the bottom edge -32768 (the vector y axis points up).
// Coordinates far outside the screen saturate at the int32 limits.
std::int32_t vectorX(const info& m, std::int32_t x);
std::int32_t vectorY(const info& m, std::int32_t y);

// One vector unit to the right (a pixel's end point), saturating.
std::int32_t nextUnit(std::int32_t v);

// The beam brightness of a colour number in the current mode: in modes of up to 256
// colours the brightness table (its low four bits; after gl_setrgbpalette the colour's
// red-green-blue cube entry), in the 32K, 64K and 16M modes the pixel value's luminance.
std::uint8_t brightnessOf(int colour);
// The brightness of a colour's luminance (8-bit components): 0 for black, up to 127.
std::uint8_t brightnessOfRgb(int red, int green, int blue);
// Set by gl_setrgbpalette: 256-colour numbers are red-green-blue cube entries (3-3-2 bits).
extern bool rgbPalette;

// The frame boundary of vga_waitretrace, and the same when the refresh period is over
// (for calls that poll without drawing, so that their program's picture stays up and the
// controller is read afresh).
void frameBoundary();
void boundaryIfDue();
// Timer 2 has run out (the VIA's IFR, read on the bus): the refresh period is over.
bool refreshPeriodOver();

// A line or a pixel in screen coordinates of the current mode, in the current brightness
// (beamintensity): the refresh check, then one queued line. Nothing when the brightness is
// 0, before the start or in a mode without a record.
void screenLine(int x1, int y1, int x2, int y2);
void screenPixel(int x, int y);
// n pixels of one colour from (x, y) to the right: a pixel, or one line over the run.
void screenRun(int x, int y, int n);
// Pixels of `count` colours from (x, y) to the right, in the current mode's pixel format
// (one byte a pixel up to 256 colours, else 2, 3 or 4 bytes): each lit run becomes a line,
// pixels of colour 0 stay dark. The current brightness is left as the last pixel's.
void screenPixels(const unsigned char* colours, int x, int y, int count);
// Bytes a pixel takes in such a row: 1 up to 256 colours, else the mode's bytes per pixel.
int pixelBytes();

// The gl_ calls' clipping, when it is on: false if nothing of the line or point is inside
// the window; a line is cut to the window.
bool clipLine(int& x1, int& y1, int& x2, int& y2);
bool clipPoint(int x, int y);

}  // namespace quastron::svgalib
