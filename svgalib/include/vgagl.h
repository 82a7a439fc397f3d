/* The vgagl drawing calls of svgalib on the Vectrex vector screen.
 *
 * gl_line and gl_setpixel draw at once in the given colour, which then stays the current
 * colour of vga_drawline and vga_drawpixel. There are no off-screen contexts: the context
 * calls only check the mode number, and copying, clearing, clipping and palette calls are
 * accepted and do nothing (the vector screen is redrawn from the queued lines every refresh). */
#ifndef VGAGL_H
#define VGAGL_H

#ifdef __cplusplus
extern "C" {
#endif

/* A graphics context as programs declare and pass it; this layer never reads it. */
typedef struct GraphicsContext {
    int modetype;
    int modeflags;
    int flippage;
    int width;
    int height;
    int bytesperpixel;
    int bitsperpixel;
    int bytewidth;
    char *vbuf;
    int clip;
    int clipx1;
    int clipy1;
    int clipx2;
    int clipy2;
} GraphicsContext;

void gl_setpixel(int x, int y, int c);
void gl_line(int x1, int y1, int x2, int y2, int c);
/* 0 if the mode number has a record in the mode table, else 1. */
int gl_setcontextvga(int m);
int gl_setcontextvgavirtual(int m);
void gl_copyscreen(GraphicsContext *gc);
void gl_clearscreen(int c);
void gl_enableclipping(void);
void gl_setpalettecolor(int c, int r, int g, int b);

#ifdef __cplusplus
}
#endif

#endif
