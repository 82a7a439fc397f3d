/* The vgagl drawing calls of svgalib on the Vectrex vector screen.
 *
 * Every drawing call takes a colour, which then stays the current colour of vga_drawline
 * and vga_drawpixel. Clipping (gl_enableclipping, gl_setclippingwindow) is honoured by every
 * gl_ drawing call, as on a raster screen; vga_ calls are not clipped.
 *
 * A vector screen lights lines, not areas, and shows what was drawn since the last retrace:
 *   - gl_fillbox draws the box's outline and hatches it with horizontal lines, at most 16
 *     between top and bottom (every second row for a small box): a fill row by row would
 *     cost one line a pixel row, more than a refresh can draw for a large box. With
 *     clipping on, the box is cut to the window first, so its visible part is closed;
 *   - circles are polygons of 8 to 48 sides, finer the larger they are;
 *   - text is drawn in strokes from the console's vector font (letters, digits and common
 *     signs; lower case drawn as upper case) when the font is gl_font8x8, scaled to the
 *     font's cell; a bitmap font of the program's own has its lit runs drawn as lines;
 *   - there is no screen memory: gl_getpixel gives -1 (svgalib's answer for a pixel it cannot
 *     read), gl_getbox leaves the buffer alone, and box copies and gl_copyscreen have nothing
 *     to copy (what was drawn is on the screen already). A virtual screen (a context of the
 *     program's own) draws straight onto the screen; its memory (VBUF) is real, so programs
 *     that write to it do not fault, but what they write there is not shown. */
#ifndef VGAGL_H
#define VGAGL_H

#ifdef __cplusplus
extern "C" {
#endif

/* A graphics context: the screen drawn on, its size and pixel format, and the clipping. */
typedef struct GraphicsContext {
    unsigned char modetype;  /* CONTEXT_* */
    unsigned char modeflags;
    unsigned char dummy;
    unsigned char flippage;
    int width;
    int height;
    int bytesperpixel;
    int colors;
    int bitsperpixel;
    int bytewidth;
    char *vbuf;
    int clip;
    int clipx1;
    int clipy1;
    int clipx2;
    int clipy2;
} GraphicsContext;

#define CONTEXT_VIRTUAL  0x0
#define CONTEXT_PAGED    0x1
#define CONTEXT_LINEAR   0x2
#define CONTEXT_MODEX    0x3
#define CONTEXT_PLANAR16 0x4

#define MODEFLAG_PAGEFLIPPING_CAPABLE    0x01
#define MODEFLAG_TRIPLEBUFFERING_CAPABLE 0x02
#define MODEFLAG_PAGEFLIPPING_ENABLED    0x04
#define MODEFLAG_TRIPLEBUFFERING_ENABLED 0x08
#define MODEFLAG_FLIPPAGE_BANKALIGNED    0x10
#define MODEFLAG_32BPP_SHIFT8            0x20
#define MODEFLAG_24BPP_REVERSED          0x20

extern GraphicsContext currentcontext;

#define BYTESPERPIXEL (currentcontext.bytesperpixel)
#define BYTEWIDTH     (currentcontext.bytewidth)
#define WIDTH         (currentcontext.width)
#define HEIGHT        (currentcontext.height)
#define VBUF          (currentcontext.vbuf)
#define MODETYPE      (currentcontext.modetype)
#define MODEFLAGS     (currentcontext.modeflags)
#define BITSPERPIXEL  (currentcontext.bitsperpixel)
#define COLORS        (currentcontext.colors)
#define __clip        (currentcontext.clip)
#define __clipx1      (currentcontext.clipx1)
#define __clipy1      (currentcontext.clipy1)
#define __clipx2      (currentcontext.clipx2)
#define __clipy2      (currentcontext.clipy2)

/* Text: gl_setwritemode flags. */
#define WRITEMODE_OVERWRITE 0
#define WRITEMODE_MASKED    1
#define FONT_EXPANDED       0
#define FONT_COMPRESSED     2

/* The built-in font: the console's stroke font in an 8 x 8 cell (any cell with gl_setfont). */
extern unsigned char *gl_font8x8;

/* Contexts. 0 if the mode number has a record in the mode table (the context is then that
 * mode's screen), else 1. */
int gl_setcontextvga(int m);
int gl_setcontextvgavirtual(int m);
void gl_setcontextvirtual(int w, int h, int bpp, int bitspp, void *vbuf);
void gl_getcontext(GraphicsContext *gc);
void gl_setcontext(GraphicsContext *gc);
GraphicsContext *gl_allocatecontext(void); /* NULL when there is no memory */
void gl_freecontext(GraphicsContext *gc);

/* Drawing in colour c. */
void gl_setpixel(int x, int y, int c);
void gl_setpixelrgb(int x, int y, int r, int g, int b);
int gl_getpixel(int x, int y); /* -1: no screen memory to read */
void gl_line(int x1, int y1, int x2, int y2, int c);
void gl_hline(int x1, int y, int x2, int c);
void gl_circle(int x, int y, int r, int c);
void gl_fillbox(int x, int y, int w, int h, int c);
void gl_clearscreen(int c); /* nothing: the screen shows only what is drawn */

/* Boxes of pixels (one byte a pixel up to 256 colours, else the mode's bytes per pixel):
 * gl_putbox draws each lit run of a row as a line. */
void gl_putbox(int x, int y, int w, int h, void *b);
void gl_getbox(int x, int y, int w, int h, void *b);
void gl_copybox(int x1, int y1, int w, int h, int x2, int y2);
void gl_copyboxtocontext(int x1, int y1, int w, int h, GraphicsContext *gc, int x2, int y2);
void gl_copyboxfromcontext(GraphicsContext *gc, int x1, int y1, int w, int h, int x2, int y2);
void gl_copyscreen(GraphicsContext *gc);

/* Colours: see vga.h. gl_rgbcolor gives the colour to pass for an RGB colour (0-255 each). */
int gl_rgbcolor(int r, int g, int b);
void gl_setrgbpalette(void);
void gl_setpalettecolor(int c, int r, int g, int b);

/* Clipping of every gl_ drawing call to a window (inclusive corners). */
void gl_enableclipping(void); /* to the whole context */
void gl_setclippingwindow(int x1, int y1, int x2, int y2);
void gl_disableclipping(void);

/* Text, (x, y) the top left corner of the first character's cell. */
void gl_setfont(int fw, int fh, void *font);
void gl_setfontcolors(int bg, int fg); /* the background is not drawn: only strokes light */
void gl_setwritemode(int wm);
void gl_write(int x, int y, char *s);
void gl_writen(int x, int y, int n, char *s);
/* As printf; a newline goes on at x on the next row of cells. The characters written. */
int gl_printf(int x, int y, const char *fmt, ...);

#ifdef __cplusplus
}
#endif

#endif
