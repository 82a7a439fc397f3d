// What a program can ask about the modes: sizes and colours of the current one, a mode's
// record, and mode names ("G640x480x256", "TEXT") in both directions. Every mode of the
// table can be set; the vector screen draws any of them over its whole face.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "mode.h"
#include "vecsvga.h"
#include "vga.h"

namespace {

using quastron::svgalib::modeRecord;

const char* colourName(const info& m) {
    switch (m.colors) {
    case 32768: return "32K";
    case 65536: return "64K";
    case 16777216: return m.bytesperpixel == 4 ? "16M32" : "16M";
    default: return nullptr;
    }
}

// The second mode of a size and colour count carries a V (the 256-colour 320x240 and 320x400
// modes that are not planar).
bool secondOfItsKind(int mode) { return mode == G320x240x256V || mode == G320x400x256V; }

const info* currentRecord() { return modeRecord(vgamode); }

}  // namespace

extern "C" {

int vga_getxdim(void) {
    const info* m = currentRecord();
    return m ? m->xdim : 0;
}

int vga_getydim(void) {
    const info* m = currentRecord();
    return m ? m->ydim : 0;
}

int vga_getcolors(void) {
    const info* m = currentRecord();
    return m ? m->colors : 0;
}

int vga_getcurrentmode(void) { return vgamode; }

int vga_lastmodenumber(void) { return GLASTMODE; }

// The mode named by SVGALIB_DEFAULT_MODE (a name or a number), else -1: there is no
// configuration file.
int vga_getdefaultmode(void) {
    const char* name = std::getenv("SVGALIB_DEFAULT_MODE");
    if (name == nullptr) return -1;
    return vga_getmodenumber(name);
}

// One record, valid until the next call. There is no screen memory, no page to switch and no
// accelerator: startaddressrange, haveblit and flags are 0, and no extended fields are filled.
vga_modeinfo* vga_getmodeinfo(int mode) {
    static vga_modeinfo record;
    const info* m = modeRecord(mode);
    if (m == nullptr) return nullptr;
    record = vga_modeinfo{};
    record.width = m->xdim;
    record.height = m->ydim;
    record.bytesperpixel = m->bytesperpixel;
    record.colors = m->colors;
    record.linewidth = m->xbytes;
    record.maxlogicalwidth = m->xbytes;
    record.maxpixels = m->xdim * m->ydim;
    return &record;
}

// "TEXT", "G640x480x256" and so on; "" for a number without a record.
char* vga_getmodename(int mode) {
    static char name[32];
    const info* m = modeRecord(mode);
    if (m == nullptr) {
        name[0] = '\0';
    } else if (mode == TEXT) {
        std::snprintf(name, sizeof name, "TEXT");
    } else if (const char* colours = colourName(*m)) {
        std::snprintf(name, sizeof name, "G%dx%dx%s", m->xdim, m->ydim, colours);
    } else {
        std::snprintf(name, sizeof name, "G%dx%dx%d%s", m->xdim, m->ydim, m->colors, secondOfItsKind(mode) ? "V" : "");
    }
    return name;
}

// A mode's name (in any case) or its number as text; -1 when there is no such mode.
int vga_getmodenumber(const char* name) {
    if (name == nullptr) return -1;
    char* end = nullptr;
    const long number = std::strtol(name, &end, 10);
    if (end != name && *end == '\0') return number >= 0 && number <= GLASTMODE ? static_cast<int>(number) : -1;
    for (int mode = 0; mode <= GLASTMODE; ++mode) {
        if (strcasecmp(name, vga_getmodename(mode)) == 0) return mode;
    }
    return -1;
}

}
