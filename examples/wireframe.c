/* A turning wireframe: a cube spins in the middle of the screen under a title and a frame
 * counter written with gl_printf, inside a box drawn with the vgagl calls. The stick tilts
 * the cube; space (button 4) ends it, and so does a number of frames given as its argument. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <vga.h>
#include <vgagl.h>
#include <vgakeyboard.h>

static const double corner[8][3] = {
    {-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
    {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1},
};
static const int edge[12][2] = {
    {0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7},
};

int main(int argc, char **argv)
{
    long frames = argc > 1 ? atol(argv[1]) : -1;
    long frame;
    double turn = 0, tilt = 0.4;
    int sx[8], sy[8], i;

    if (vga_init() != 0)
        return 1;
    vga_setmode(G640x480x256);
    gl_setcontextvga(G640x480x256);
    gl_setfont(16, 16, gl_font8x8);
    gl_setfontcolors(0, 14);
    keyboard_init();

    for (frame = 0; frames < 0 || frame < frames; frame++) {
        double ct = cos(turn), st = sin(turn), cl = cos(tilt), sl = sin(tilt);
        for (i = 0; i < 8; i++) {
            double x = corner[i][0] * ct - corner[i][2] * st;
            double z = corner[i][0] * st + corner[i][2] * ct;
            double y = corner[i][1] * cl - z * sl;
            double depth = 4 + corner[i][1] * sl + z * cl;
            sx[i] = WIDTH / 2 + (int)(x * 300 / depth);
            sy[i] = HEIGHT / 2 + 20 - (int)(y * 300 / depth);
        }
        gl_setclippingwindow(20, 60, WIDTH - 21, HEIGHT - 21);
        for (i = 0; i < 12; i++)
            gl_line(sx[edge[i][0]], sy[edge[i][0]], sx[edge[i][1]], sy[edge[i][1]], 13);
        gl_disableclipping();
        gl_fillbox(20, 60, 4, HEIGHT - 80, 6);
        gl_line(20, 60, WIDTH - 21, 60, 3);
        gl_line(20, HEIGHT - 21, WIDTH - 21, HEIGHT - 21, 3);
        gl_printf(WIDTH / 2 - 8 * 16 / 2, 16, "WIREFRAME");
        gl_setfont(8, 8, gl_font8x8);
        gl_printf(WIDTH - 21 - 8 * 11, HEIGHT - 16, "FRAME %5ld", frame);
        gl_setfont(16, 16, gl_font8x8);

        vga_waitretrace();
        keyboard_update();
        if (keyboard_keypressed(SCANCODE_SPACE))
            break;
        turn += 0.05;
        if (keyboard_keypressed(SCANCODE_CURSORBLOCKUP)) tilt += 0.05;
        if (keyboard_keypressed(SCANCODE_CURSORBLOCKDOWN)) tilt -= 0.05;
    }
    keyboard_close();
    vga_setmode(TEXT);
    return 0;
}
