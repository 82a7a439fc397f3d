/* Bouncing lines: the two ends of a line fly about the screen and bounce off its edges,
 * leaving a trail of the last few positions in fading colours. One picture per refresh,
 * paced by vga_waitretrace. Space (button 4) ends it; so does a number of frames given as
 * its argument. */
#include <stdio.h>
#include <stdlib.h>
#include <vga.h>
#include <vgakeyboard.h>

#define TRAIL 12

struct end { int x, y, dx, dy; };

static void move(struct end *e, int w, int h)
{
    e->x += e->dx;
    e->y += e->dy;
    if (e->x < 0 || e->x >= w) { e->dx = -e->dx; e->x += 2 * e->dx; }
    if (e->y < 0 || e->y >= h) { e->dy = -e->dy; e->y += 2 * e->dy; }
}

int main(int argc, char **argv)
{
    struct end a = {100, 50, 7, 5}, b = {400, 300, -4, 6};
    int trail[TRAIL][4] = {{0}};  /* the shift below reads rows not drawn yet */
    long frames = argc > 1 ? atol(argv[1]) : -1;
    long frame;
    int w, h, i, n = 0;

    if (vga_init() != 0) {
        fprintf(stderr, "bounce: no screen\n");
        return 1;
    }
    vga_setmode(G640x480x16);
    keyboard_init();
    w = vga_getxdim();
    h = vga_getydim();
    for (frame = 0; frames < 0 || frame < frames; frame++) {
        move(&a, w, h);
        move(&b, w, h);
        for (i = TRAIL - 1; i > 0; i--) {
            trail[i][0] = trail[i - 1][0]; trail[i][1] = trail[i - 1][1];
            trail[i][2] = trail[i - 1][2]; trail[i][3] = trail[i - 1][3];
        }
        trail[0][0] = a.x; trail[0][1] = a.y; trail[0][2] = b.x; trail[0][3] = b.y;
        if (n < TRAIL) n++;
        for (i = n - 1; i >= 0; i--) {
            /* the newest line brightest, older ones dimmer */
            vga_setcolor(i == 0 ? 15 : (i < 4 ? 11 : 8));
            vga_drawline(trail[i][0], trail[i][1], trail[i][2], trail[i][3]);
        }
        vga_waitretrace();
        keyboard_update();
        if (keyboard_keypressed(SCANCODE_SPACE))
            break;
    }
    keyboard_close();
    vga_setmode(TEXT);
    printf("bounce: %ld frames\n", frame);
    return 0;
}
