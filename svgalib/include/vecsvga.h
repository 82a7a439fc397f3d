/* The state of the svgalib layer on the Vectrex, shared by its modules (vecsvga, joykeys,
 * intensitypalette) and open to programs and tests that want to look at it. */
#ifndef VECSVGA_H
#define VECSVGA_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One record of the mode table: the screen a mode number stands for. */
struct info {
    int32_t xdim;          /* width in pixels (text mode: columns) */
    int32_t ydim;          /* height in pixels (text mode: rows) */
    int32_t colors;        /* 2, 16, 256, 32768, 65536 or 16777216 */
    int32_t xbytes;        /* bytes per scan line */
    int32_t bytesperpixel; /* 0 for the planar and text modes */
};

#define VECSVGA_MODE_COUNT 145 /* mode numbers 0 to 144 */

extern const struct info __svgalib_infotable[VECSVGA_MODE_COUNT];

/* One beam brightness per colour number; colour 0 is 0 (nothing drawn). */
extern const uint8_t intensityPal[16];

extern uint8_t svgalib_initialised; /* 1 once the console connection and library are started */
extern int32_t vgamode;             /* current mode number: its record scales every coordinate */
extern uint8_t beamintensity;       /* brightness of every line drawn; 0 draws nothing */
extern int32_t vgacolor;            /* kept for svgalib programs; nothing reads it */
extern int32_t vgabackgroundcolor;  /* kept for svgalib programs; nothing reads it */

/* The refresh check alone: ends the frame (v_WaitRecal) if timer 2 has run out; once the
 * program waits for its refreshes, it shows the last whole frame again instead. */
void __vecsvga_recalcheck(void);
/* One refresh of the screen, for a program waiting for its next frame (or for the screen's
 * next refresh): shows the frame drawn since the last refresh, or the last one again when
 * nothing was drawn, and returns when the refresh period (timer 2) has run out and restarted.
 * From the first call on, every refresh shows a whole frame. 1, or 0 before the start (then
 * nothing happens and the call returns at once). */
int __vecsvga_refresh(void);
extern uint8_t __vecsvga_wholeframes; /* 1 once the program waits for its refreshes */
/* A screen coordinate of the current mode as a vector coordinate. */
int32_t __vecsvga_scalexcoordinate(int32_t x);
int32_t __vecsvga_scaleycoordinate(int32_t y);
/* Opens the console connection and starts the interface library unless done already:
 * 0, or -1 (after the failure line on standard output) when the console cannot be reached. */
int __vecsvga_startup(void);

#ifdef __cplusplus
}
#endif

#endif
