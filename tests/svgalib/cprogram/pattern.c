/* A plain svgalib program: draws a test pattern, shows it until a key changes, and tells by
 * its exit status whether that key was the space bar (0) or another one (1); 2 if the screen
 * cannot be opened. It knows nothing of the console it runs on. */
#include <vga.h>
#include <vgagl.h>
#include <vgakeyboard.h>

#define W 640
#define H 480

static void frame(int x1, int y1, int x2, int y2)
{
    vga_drawline(x1, y1, x2, y1);
    vga_drawline(x2, y1, x2, y2);
    vga_drawline(x2, y2, x1, y2);
    vga_drawline(x1, y2, x1, y1);
}

static void draw_pattern(void)
{
    /* the frame, an eighth of the screen in from each edge... */
    vga_setcolor(3);
    frame(W / 8, H / 8, W - W / 8, H - H / 8);
    /* ...its two diagonals through the centre, brighter... */
    gl_line(W / 8, H / 8, W - W / 8, H - H / 8, 13);
    gl_line(W - W / 8, H / 8, W / 8, H - H / 8, 13);
    /* ...a line in the background colour, which leaves nothing on the screen... */
    gl_line(0, H / 2, W, H / 2, 0);
    /* ...a short dim bar across the top edge of the frame... */
    vga_setcolor(6);
    vga_drawline(W / 2 - 40, H / 16, W / 2 + 40, H / 16);
    /* ...and a dot in each corner of the frame. */
    gl_setpixel(W / 8, H / 8, 11);
    gl_setpixel(W - W / 8, H / 8, 11);
    vga_drawpixel(W - W / 8, H - H / 8);
    vga_drawpixel(W / 8, H - H / 8);
}

int main(void)
{
    int fire;

    vga_disabledriverreport();
    if (vga_init() != 0)
        return 2;
    vga_setmode(vga_hasmode(G640x480x256) ? G640x480x256 : G640x480x16);
    if (keyboard_init() != 0)
        return 2;
    keyboard_translatekeys(TRANSLATE_CURSORKEYS);

    draw_pattern();
    keyboard_waitforupdate();
    fire = keyboard_keypressed(SCANCODE_SPACE);

    keyboard_close();
    vga_setmode(TEXT);
    return fire ? 0 : 1;
}
