// vgagl's graphics contexts and clipping. The current context describes the screen of the
// current mode (or a virtual screen of the program's own); clipping is the one thing of it
// that changes what is drawn.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "mode.h"
#include "vecsvga.h"
#include "vga.h"
#include "vgagl.h"

extern "C" {
// Keeps the one current graphics context and clips points and lines against its window. The
// context setters fill it from a mode record or from the caller's numbers, and each starts it with
// clipping off, so a window has to be set after the context. The gl_ shape and text code then
// passes its coordinates through clipPoint and clipLine, or reads the window fields directly,
// before it draws.
GraphicsContext currentcontext = {};
}

namespace {

using quastron::svgalib::modeRecord;

// Memory for VBUF (see vgagl.h), one block for the screen and one for virtual screens: programs
// may write to it, nothing reads it, so contexts of the same kind can share it.
struct Memory {
    char* bytes = nullptr;
    std::size_t size = 0;
};
Memory screenMemory, virtualMemory;

// The block only grows: a smaller request gets the same block back. If realloc fails, the old
// block and its recorded size stay valid and null is returned.
char* memoryFor(Memory& m, std::size_t bytes) {
    if (bytes > m.size) {
        char* grown = static_cast<char*>(std::realloc(m.bytes, bytes));
        if (grown == nullptr) return nullptr;
        m.bytes = grown;
        m.size = bytes;
    }
    return m.bytes;
}

int bitsOf(const info& m) {
    switch (m.colors) {
    case 2: return 1;
    case 16: return 4;
    case 32768: return 15;
    case 65536: return 16;
    case 16777216: return 24;
    default: return 8;
    }
}

void describe(GraphicsContext& gc, int w, int h, int bpp, int bits, char* vbuf, unsigned char type) {
    // Clearing the whole struct also sets clip to 0; the window set below spans the screen but has
    // no effect until clipping is turned on.
    gc = GraphicsContext{};
    gc.modetype = type;
    gc.width = w;
    gc.height = h;
    gc.bytesperpixel = bpp;
    gc.bitsperpixel = bits;
    gc.colors = bits >= 24 ? 16777216 : 1 << bits;
    gc.bytewidth = w * (bpp > 0 ? bpp : 1);
    gc.vbuf = vbuf;
    gc.clipx2 = w - 1;
    gc.clipy2 = h - 1;
}

int setMode(int m, bool isVirtual) {
    const info* r = modeRecord(m);
    if (r == nullptr) return 1;
    // Planar and text records hold 0 bytes per pixel and are counted as one, so 640x480 in 16
    // colours asks for 307200 bytes.
    const int bpp = r->bytesperpixel > 0 ? r->bytesperpixel : 1;
    const std::size_t bytes = static_cast<std::size_t>(r->xdim) * static_cast<std::size_t>(r->ydim) * static_cast<std::size_t>(bpp);
    char* vbuf = memoryFor(isVirtual ? virtualMemory : screenMemory, bytes);
    unsigned char type = CONTEXT_LINEAR;
    if (isVirtual) type = CONTEXT_VIRTUAL;
    else if (r->colors == 16) type = CONTEXT_PLANAR16;
    describe(currentcontext, r->xdim, r->ydim, bpp, bitsOf(*r), vbuf, type);
    currentcontext.colors = r->colors;
    return 0;
}

// Outcodes of Cohen and Sutherland against the clipping window.
enum Out : unsigned { kLeft = 1, kRight = 2, kTop = 4, kBottom = 8 };

// The window's edges are inclusive, so a point on an edge gives 0. Left and right, or top and
// bottom, cannot both be set if the window's corners are in order.
unsigned outcode(double x, double y) {
    unsigned c = 0;
    if (x < currentcontext.clipx1) c |= kLeft;
    else if (x > currentcontext.clipx2) c |= kRight;
    if (y < currentcontext.clipy1) c |= kTop;
    else if (y > currentcontext.clipy2) c |= kBottom;
    return c;
}

}  // namespace

namespace quastron::svgalib {

bool clipPoint(int x, int y) { return !currentcontext.clip || outcode(x, y) == 0; }

// Moves outside ends onto the window's edges, one edge per pass. With a window of 0-319 by 0-199,
// (0,-100)-(200,100) becomes (100,0)-(200,100). On false the arguments are unchanged.
bool clipLine(int& x1, int& y1, int& x2, int& y2) {
    if (!currentcontext.clip) return true;
    double ax = x1, ay = y1, bx = x2, by = y2;
    unsigned ca = outcode(ax, ay), cb = outcode(bx, by);
    while (ca | cb) {
        // Both ends lie beyond the same edge, so nothing shows. Past this test the ends differ in
        // the coordinate being cut, which keeps the divisions below from dividing by zero.
        if (ca & cb) return false;
        const unsigned c = ca ? ca : cb;
        double x = 0, y = 0;
        if (c & kTop) {
            y = currentcontext.clipy1;
            x = ax + (bx - ax) * (y - ay) / (by - ay);
        } else if (c & kBottom) {
            y = currentcontext.clipy2;
            x = ax + (bx - ax) * (y - ay) / (by - ay);
        } else if (c & kLeft) {
            x = currentcontext.clipx1;
            y = ay + (by - ay) * (x - ax) / (bx - ax);
        } else {
            x = currentcontext.clipx2;
            y = ay + (by - ay) * (x - ax) / (bx - ax);
        }
        if (c == ca) {
            ax = x, ay = y, ca = outcode(ax, ay);
        } else {
            bx = x, by = y, cb = outcode(bx, by);
        }
    }
    // Rounding waits until here so that repeated cuts work on unrounded values.
    x1 = static_cast<int>(std::lround(ax));
    y1 = static_cast<int>(std::lround(ay));
    x2 = static_cast<int>(std::lround(bx));
    y2 = static_cast<int>(std::lround(by));
    return true;
}

}  // namespace quastron::svgalib

extern "C" {

int gl_setcontextvga(int m) { return setMode(m, false); }
int gl_setcontextvgavirtual(int m) { return setMode(m, true); }

void gl_setcontextvirtual(int w, int h, int bpp, int bitspp, void* vbuf) {
    describe(currentcontext, w, h, bpp, bitspp, static_cast<char*>(vbuf), CONTEXT_VIRTUAL);
}

void gl_getcontext(GraphicsContext* gc) {
    if (gc) *gc = currentcontext;
}

void gl_setcontext(GraphicsContext* gc) {
    // Copies the clipping state too, but only the pointer to the pixel memory.
    if (gc) currentcontext = *gc;
}

GraphicsContext* gl_allocatecontext(void) {
    return static_cast<GraphicsContext*>(std::calloc(1, sizeof(GraphicsContext)));
}

void gl_freecontext(GraphicsContext* gc) { std::free(gc); }

void gl_enableclipping(void) {
    currentcontext.clip = 1;
    currentcontext.clipx1 = 0;
    currentcontext.clipy1 = 0;
    currentcontext.clipx2 = currentcontext.width - 1;
    currentcontext.clipy2 = currentcontext.height - 1;
}

void gl_setclippingwindow(int x1, int y1, int x2, int y2) {
    currentcontext.clip = 1;
    // The corners may come in any order: x values 100 and 20 give a window from 20 to 100.
    currentcontext.clipx1 = x1 < x2 ? x1 : x2;
    currentcontext.clipy1 = y1 < y2 ? y1 : y2;
    currentcontext.clipx2 = x1 < x2 ? x2 : x1;
    currentcontext.clipy2 = y1 < y2 ? y2 : y1;
}

void gl_disableclipping(void) { currentcontext.clip = 0; }

}
