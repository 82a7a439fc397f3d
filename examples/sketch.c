/* A drawing toy: the stick moves the pen (a small cross), the left button (button 1) draws
 * while it is held, the right button (button 2) wipes the picture, and button 4 ends it.
 * A number given as its argument ends it after that many frames. */
#include <stdio.h>
#include <stdlib.h>
#include <vga.h>
#include <vgagl.h>
#include <vgamouse.h>

#define MAXPOINTS 2000

static int px[MAXPOINTS], py[MAXPOINTS];
static char joined[MAXPOINTS]; /* 1: a line from the point before */
static int points;

int main(int argc, char **argv)
{
    long frames = argc > 1 ? atol(argv[1]) : -1;
    long frame;
    int i, x, y, buttons, drawing = 0;

    if (vga_init() != 0)
        return 1;
    vga_setmode(G640x480x16);
    gl_setcontextvga(G640x480x16);
    if (mouse_init("/dev/mouse", MOUSE_PS2, MOUSE_DEFAULTSAMPLERATE) != 0)
        return 1;
    mouse_setxrange(0, WIDTH - 1);
    mouse_setyrange(0, HEIGHT - 1);
    mouse_setposition(WIDTH / 2, HEIGHT / 2);

    for (frame = 0; frames < 0 || frame < frames; frame++) {
        mouse_update();
        x = mouse_getx();
        y = mouse_gety();
        buttons = mouse_getbutton();
        if (buttons & MOUSE_FOURTHBUTTON)
            break;
        if (buttons & MOUSE_RIGHTBUTTON)
            points = 0;
        if ((buttons & MOUSE_LEFTBUTTON) && points < MAXPOINTS &&
            (!drawing || px[points - 1] != x || py[points - 1] != y)) {
            px[points] = x;
            py[points] = y;
            joined[points] = (char)drawing;
            points++;
        }
        drawing = (buttons & MOUSE_LEFTBUTTON) != 0;

        for (i = 1; i < points; i++)
            if (joined[i])
                gl_line(px[i - 1], py[i - 1], px[i], py[i], 11);
        gl_line(x - 8, y, x + 8, y, 15);
        gl_line(x, y - 8, x, y + 8, 15);
        gl_fillbox(0, 0, WIDTH, HEIGHT, 0); /* colour 0: nothing on a vector screen */
        gl_line(0, 0, WIDTH - 1, 0, 2);
        gl_line(WIDTH - 1, 0, WIDTH - 1, HEIGHT - 1, 2);
        gl_line(WIDTH - 1, HEIGHT - 1, 0, HEIGHT - 1, 2);
        gl_line(0, HEIGHT - 1, 0, 0, 2);
        vga_waitretrace();
    }
    mouse_close();
    vga_setmode(TEXT);
    printf("sketch: %d points\n", points);
    return 0;
}
