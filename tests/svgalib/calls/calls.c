/* Every svgalib call the layer adds, called from C as a program calls it, with the results
 * svgalib documents (and, where the vector screen differs, the ones vga.h and vgagl.h give).
 * Each failed check prints a line; the result is the number of failures.
 *
 * It draws one picture per phase and ends each with vga_waitretrace; calls_phase tells the
 * test driving the controller (and looking at the tube) which phase it is in. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <vga.h>
#include <vgagl.h>
#include <vgakeyboard.h>
#include <vgamouse.h>

#include "phases.h"

volatile int calls_phase = PHASE_START;

static int failures;

#define CHECK(cond)                                                         \
    do {                                                                    \
        if (!(cond)) {                                                      \
            printf("calls.c:%d: check failed: %s\n", __LINE__, #cond);      \
            failures++;                                                     \
        }                                                                   \
    } while (0)
#define CHECK_INT(got, want)                                                \
    do {                                                                    \
        long g_ = (long)(got), w_ = (long)(want);                           \
        if (g_ != w_) {                                                     \
            printf("calls.c:%d: %s is %ld, not %ld\n", __LINE__, #got, g_, w_); \
            failures++;                                                     \
        }                                                                   \
    } while (0)
#define CHECK_STR(got, want) CHECK(strcmp((got), (want)) == 0)

static void picture(int phase)
{
    calls_phase = phase;
    vga_waitretrace();
}

static int events[8][2];
static int nevents;
static void on_key(int scancode, int press)
{
    if (nevents < 8) {
        events[nevents][0] = scancode;
        events[nevents][1] = press;
    }
    nevents++;
}

static int mouse_dx, mouse_dy, mouse_button;
static void on_mouse(int button, int dx, int dy, int dz, int drx, int dry, int drz)
{
    (void)dz, (void)drx, (void)dry, (void)drz;
    mouse_button = button;
    mouse_dx = dx;
    mouse_dy = dy;
}

/* Given for leaving the console and coming back: the program never leaves it. */
static int left_console;
static void leave_console(void)
{
    left_console++;
}

static void modes(void)
{
    vga_modeinfo *info;

    CHECK_INT(vga_setmode(G640x480x256), 0);
    CHECK_INT(vga_getxdim(), 640);
    CHECK_INT(vga_getydim(), 480);
    CHECK_INT(vga_getcolors(), 256);
    CHECK_INT(vga_getcurrentmode(), G640x480x256);
    CHECK_INT(vga_lastmodenumber(), GLASTMODE);
    CHECK_STR(vga_getmodename(G640x480x256), "G640x480x256");
    CHECK_STR(vga_getmodename(TEXT), "TEXT");
    CHECK_STR(vga_getmodename(G320x240x16M32), "G320x240x16M32");
    CHECK_STR(vga_getmodename(G320x240x256V), "G320x240x256V");
    CHECK_STR(vga_getmodename(G1024x768x64K), "G1024x768x64K");
    CHECK_STR(vga_getmodename(GLASTMODE + 1), "");
    CHECK_INT(vga_getmodenumber("G640x480x256"), G640x480x256);
    CHECK_INT(vga_getmodenumber("g640x480x16"), G640x480x16);
    CHECK_INT(vga_getmodenumber("G320x400x256V"), G320x400x256V);
    CHECK_INT(vga_getmodenumber("10"), 10);
    CHECK_INT(vga_getmodenumber("145"), -1);
    CHECK_INT(vga_getmodenumber("G641x480x256"), -1);
    setenv("SVGALIB_DEFAULT_MODE", "G800x600x256", 1);
    CHECK_INT(vga_getdefaultmode(), G800x600x256);
    unsetenv("SVGALIB_DEFAULT_MODE");
    CHECK_INT(vga_getdefaultmode(), -1);

    info = vga_getmodeinfo(G640x480x256);
    CHECK(info != NULL);
    if (info) {
        CHECK_INT(info->width, 640);
        CHECK_INT(info->height, 480);
        CHECK_INT(info->bytesperpixel, 1);
        CHECK_INT(info->colors, 256);
        CHECK_INT(info->linewidth, 640);
        CHECK_INT(info->maxpixels, 640 * 480);
        CHECK_INT(info->flags & EXT_INFO_AVAILABLE, 0);
    }
    info = vga_getmodeinfo(G800x600x16M32);
    CHECK(info != NULL && info->bytesperpixel == 4 && info->colors == 16777216 && info->linewidth == 3200);
    CHECK(vga_getmodeinfo(GLASTMODE + 1) == NULL);
    CHECK(vga_getmodeinfo(-1) == NULL);

    /* a mode without a record is refused with svgalib's -1 */
    CHECK_INT(vga_setmode(GLASTMODE + 1), -1);
    CHECK_INT(vga_getxdim(), 0);
    CHECK_INT(vga_setmode(G640x480x256), 0);
}

static void colours(void)
{
    int r, g, b, pal[9], back[9], i;

    CHECK_INT(vga_setpalette(5, 10, 20, 30), 0);
    vga_getpalette(5, &r, &g, &b);
    CHECK(r == 10 && g == 20 && b == 30);
    for (i = 0; i < 9; i++)
        pal[i] = i * 7;
    CHECK_INT(vga_setpalvec(20, 3, pal), 3);
    CHECK_INT(vga_getpalvec(20, 3, back), 3);
    CHECK(memcmp(pal, back, sizeof pal) == 0);
    /* the EGA's white at power-up */
    vga_getpalette(15, &r, &g, &b);
    CHECK(r == 63 && g == 63 && b == 63);

    struct { int mode, white; } whites[] = {
        {G640x480x2, 1}, {G640x480x16, 15}, {G640x480x256, 255},
        {G640x480x32K, 32767}, {G640x480x64K, 65535}, {G640x480x16M, 16777215},
    };
    for (i = 0; i < (int)(sizeof whites / sizeof whites[0]); i++) {
        vga_setmode(whites[i].mode);
        CHECK_INT(vga_white(), whites[i].white);
    }
    vga_setmode(G640x480x16M);
    CHECK_INT(gl_rgbcolor(1, 2, 3), 0x010203);
    vga_setmode(G640x480x32K);
    CHECK_INT(gl_rgbcolor(255, 0, 0), 0x7C00);
    vga_setmode(G640x480x64K);
    CHECK_INT(gl_rgbcolor(0, 255, 0), 0x07E0);
    vga_setmode(G640x480x256);
    CHECK_INT(gl_rgbcolor(0, 0, 0), 0);
    CHECK_INT(gl_rgbcolor(255, 255, 255), 13); /* the brightest colour of the table */
    gl_setrgbpalette();
    CHECK_INT(gl_rgbcolor(255, 255, 255), 255);
    CHECK_INT(gl_rgbcolor(255, 0, 0), 0xE0);
    vga_setmode(G640x480x256); /* back to the brightness table */
    CHECK_INT(vga_setrgbcolor(255, 255, 255), 0);
    CHECK_INT(vga_setegacolor(14), 0);
    CHECK_INT(vga_setcolor(15), 0);

    CHECK_INT(vga_getpixel(10, 10), -1);
    CHECK_INT(gl_getpixel(10, 10), -1);
}

static void contexts(void)
{
    GraphicsContext saved, *gc;

    CHECK_INT(gl_setcontextvga(GLASTMODE + 1), 1);
    CHECK_INT(gl_setcontextvga(G640x480x256), 0);
    CHECK(WIDTH == 640 && HEIGHT == 480 && BYTESPERPIXEL == 1 && COLORS == 256 && BITSPERPIXEL == 8);
    CHECK(BYTEWIDTH == 640 && VBUF != NULL && MODETYPE == CONTEXT_LINEAR);
    gl_getcontext(&saved);
    CHECK_INT(gl_setcontextvgavirtual(G320x200x256), 0);
    CHECK(WIDTH == 320 && HEIGHT == 200 && MODETYPE == CONTEXT_VIRTUAL && VBUF != NULL);
    memset(VBUF, 7, (size_t)(BYTEWIDTH * HEIGHT)); /* its memory is real */
    gl_copyscreen(&saved);
    gl_setcontext(&saved);
    CHECK(WIDTH == 640 && MODETYPE == CONTEXT_LINEAR);
    gc = gl_allocatecontext();
    CHECK(gc != NULL);
    gl_getcontext(gc);
    CHECK(gc->width == 640 && gc->height == 480);
    gl_freecontext(gc);
    {
        static unsigned char memory[100 * 50];
        gl_setcontextvirtual(100, 50, 1, 8, memory);
        CHECK(WIDTH == 100 && HEIGHT == 50 && VBUF == (char *)memory && MODETYPE == CONTEXT_VIRTUAL);
        gl_clearscreen(0);
        gl_copyboxtocontext(0, 0, 10, 10, &saved, 5, 5);
        gl_copyboxfromcontext(&saved, 0, 0, 10, 10, 5, 5);
        gl_setcontext(&saved);
    }
    gl_setcontextvga(G640x480x16);
    CHECK(COLORS == 16 && MODETYPE == CONTEXT_PLANAR16);
    gl_setcontextvga(G640x480x256);
    gl_enableclipping();
    CHECK(__clip == 1 && __clipx1 == 0 && __clipy1 == 0 && __clipx2 == 639 && __clipy2 == 479);
    gl_disableclipping();
    CHECK(__clip == 0);
}

static void keys_and_mouse(void)
{
    int c, fd, x0;

    CHECK_INT(SCANCODE_ESCAPE, 1);
    CHECK_INT(SCANCODE_Q, 16);
    CHECK_INT(SCANCODE_ENTER, 28);
    CHECK_INT(SCANCODE_A, 30);
    CHECK_INT(SCANCODE_Z, 44);
    CHECK_INT(SCANCODE_F10, 68);
    CHECK_INT(SCANCODE_F12, 88);
    CHECK_INT(SCANCODE_KEYPADENTER, 96);
    CHECK_INT(SCANCODE_CURSORBLOCKDOWN, 108);
    CHECK_INT(SCANCODE_REMOVE, 111);

    fd = keyboard_init_return_fd();
    CHECK(fd >= 0);
    keyboard_translatekeys(TRANSLATE_CURSORKEYS);

    /* button 2 down: vga_getch waits for it and reads 's' */
    calls_phase = PHASE_GETCH;
    c = vga_getch();
    CHECK_INT(c, 's');
    /* stick to the right: the cursor key's three bytes, then nothing */
    calls_phase = PHASE_GETKEY;
    while ((c = vga_getkey()) == 0)
        vga_waitretrace();
    CHECK_INT(c, 27);
    CHECK_INT(vga_getkey(), '[');
    CHECK_INT(vga_getkey(), 'C');
    CHECK_INT(vga_getkey(), 0);
    /* the stick let go again before the handler goes in */
    calls_phase = PHASE_IDLE;
    do {
        vga_waitretrace();
        keyboard_update();
    } while (keyboard_keypressed(SCANCODE_CURSORBLOCKRIGHT));

    /* a handler of its own sees button 4 go down and up; the table stays as it was */
    keyboard_seteventhandler(on_key);
    calls_phase = PHASE_HANDLER;
    while (nevents < 2)
        if (!keyboard_update())
            vga_waitretrace();
    CHECK_INT(nevents, 2);
    CHECK(events[0][0] == SCANCODE_SPACE && events[0][1] == KEY_EVENTPRESS);
    CHECK(events[1][0] == SCANCODE_SPACE && events[1][1] == KEY_EVENTRELEASE);
    CHECK_INT(keyboard_keypressed(SCANCODE_SPACE), 0);
    keyboard_setdefaulteventhandler();

    /* the stick as the mouse: it starts in the middle, moves right and stops at the edge */
    CHECK_INT(mouse_init("/dev/mouse", MOUSE_PS2, MOUSE_DEFAULTSAMPLERATE), 0);
    CHECK(mouse_getx() == 320 && mouse_gety() == 240 && mouse_getbutton() == 0);
    mouse_setxrange(0, 399);
    mouse_setyrange(0, 299);
    CHECK(mouse_getx() == 320 && mouse_gety() == 240);
    mouse_setposition(1000, -5);
    CHECK(mouse_getx() == 399 && mouse_gety() == 0);
    mouse_setposition(100, 100);
    calls_phase = PHASE_MOUSE;
    x0 = mouse_getx();
    while (mouse_getx() == x0) /* the stick's reading settles over a few frames */
        mouse_waitforupdate();
    CHECK(mouse_getx() > x0 && mouse_getx() <= x0 + 16);
    CHECK_INT(mouse_gety(), 100);
    CHECK_INT(mouse_getbutton(), MOUSE_LEFTBUTTON);
    while (mouse_getx() < 399) {
        mouse_update();
        vga_waitretrace();
    }
    CHECK_INT(mouse_getx(), 399);
    /* a scale of 2 halves the movement; with wrapping the pointer comes round to the left */
    mouse_setxrange(0, 639);
    mouse_setscale(2);
    mouse_update();
    CHECK(mouse_getx() > 399 && mouse_getx() <= 399 + 8);
    mouse_setscale(1);
    mouse_setwrap(MOUSE_WRAPX);
    mouse_setposition(639, 100);
    vga_waitretrace();
    mouse_update();
    CHECK(mouse_getx() >= 0 && mouse_getx() < 16);
    mouse_setwrap(MOUSE_NOWRAP);
    /* a handler of its own gets the movement and the buttons; the pointer stays */
    mouse_seteventhandler(on_mouse);
    x0 = mouse_getx();
    vga_waitretrace();
    CHECK_INT(mouse_update(), 1);
    CHECK(mouse_dx > 0 && mouse_dy == 0 && mouse_button == MOUSE_LEFTBUTTON);
    CHECK_INT(mouse_getx(), x0);
    mouse_setdefaulteventhandler();
    mouse_close();
    CHECK_INT(mouse_update(), 0);
    /* with mouse support on, the mouse works again without mouse_init */
    vga_setmousesupport(1);
    x0 = mouse_getx();
    vga_waitretrace();
    CHECK_INT(mouse_update(), 1);
    CHECK(mouse_getx() > x0);
    calls_phase = PHASE_KEYS_DONE;
}

static void pictures(void)
{
    unsigned char row[640];

    /* a filled box: outline and hatching */
    gl_fillbox(160, 120, 320, 240, 15);
    picture(PHASE_FILLBOX);
    gl_circle(320, 240, 100, 13);
    picture(PHASE_CIRCLE);
    /* a line across the screen, clipped to a window; vga_ lines are not clipped */
    gl_setclippingwindow(100, 100, 539, 379);
    gl_line(0, 240, 639, 240, 15);
    gl_hline(0, 200, 639, 15);
    gl_setpixel(50, 50, 15); /* outside: not drawn */
    gl_fillbox(10, 10, 50, 50, 15); /* outside: not drawn */
    /* a box across the window's right edge: the part inside, closed along that edge */
    gl_fillbox(500, 300, 100, 40, 15);
    gl_disableclipping();
    picture(PHASE_CLIPPED);
    /* a scan line with three lit runs, one of them a single pixel */
    memset(row, 0, sizeof row);
    memset(row + 10, 15, 100);
    memset(row + 200, 11, 50);
    row[400] = 3;
    vga_drawscanline(240, row);
    vga_drawscansegment(row + 10, 10, 300, 100);
    picture(PHASE_SCAN);
    /* text in strokes */
    gl_setfont(8, 8, gl_font8x8);
    gl_setfontcolors(0, 15);
    gl_setwritemode(WRITEMODE_MASKED);
    gl_write(100, 100, "HI");
    CHECK_INT(gl_printf(100, 200, "%s", "H\nI"), 3);
    gl_writen(100, 300, 1, "IH");
    picture(PHASE_TEXT);
    /* vga_clear forgets what was drawn before it */
    gl_line(0, 0, 639, 0, 15);
    CHECK_INT(vga_clear(), 0);
    gl_line(0, 479, 639, 479, 15);
    picture(PHASE_CLEARED);
    /* waiting again without drawing shows the same picture; after vga_clear, none */
    picture(PHASE_AGAIN);
    vga_clear();
    picture(PHASE_EMPTY);
    /* nothing to show while dark, nothing to run in the background: accepted */
    CHECK_INT(vga_screenoff(), 0);
    CHECK_INT(vga_screenon(), 0);
    vga_runinbackground(1);
    vga_runinbackground(VGA_GOTOBACK, leave_console);
    vga_runinbackground(VGA_COMEFROMBACK, leave_console);
    CHECK(vga_runinbackground_version() >= 1);
    gl_putbox(0, 0, 10, 1, row + 5); /* five dark pixels, then five lit: one line */
    gl_copybox(0, 0, 10, 10, 20, 20);
    gl_getbox(0, 0, 10, 1, row);
    picture(PHASE_PUTBOX);
    /* colours by luminance: RGB white, the EGA's blue, a red pixel, a true-colour green */
    vga_setrgbcolor(255, 255, 255);
    vga_drawline(0, 100, 639, 100);
    vga_setegacolor(1);
    vga_drawline(0, 200, 639, 200);
    gl_setpixelrgb(320, 300, 255, 0, 0);
    vga_setmode(G640x480x16M);
    gl_line(0, 400, 639, 400, gl_rgbcolor(0, 255, 0));
    picture(PHASE_RGB);
    vga_setmode(G640x480x256);
}

int main(void)
{
    CHECK_INT(vga_getch(), 0); /* before the start: no controller, no wait */
    CHECK_INT(vga_init(), 0);
    modes();
    colours();
    contexts();
    keys_and_mouse();
    pictures();
    CHECK_INT(left_console, 0);
    calls_phase = PHASE_DONE;
    vga_setmode(TEXT);
    return failures;
}
