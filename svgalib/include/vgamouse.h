/* The svgalib mouse calls on the Vectrex controller.
 *
 * Joystick 1 is the mouse: pushed, it moves the pointer, faster the further it is pushed
 * (up to 16 counts per update at full deflection, none within a small dead zone in the
 * centre), divided by the scale of mouse_setscale. Buttons 1 to 4 of controller 1 are the
 * left, right, middle and fourth buttons. The pointer starts in the centre of the current
 * mode's screen and stays within it unless another range is set. The controller is read at
 * most once per display frame (the refresh of vga_waitretrace). */
#ifndef VGAMOUSE_H
#define VGAMOUSE_H

#ifdef __cplusplus
extern "C" {
#endif

#define MOUSE_MICROSOFT      0
#define MOUSE_MOUSESYSTEMS   1
#define MOUSE_MMSERIES       2
#define MOUSE_LOGITECH       3
#define MOUSE_BUSMOUSE       4
#define MOUSE_PS2            5
#define MOUSE_LOGIMAN        6
#define MOUSE_GPM            7
#define MOUSE_SPACEBALL      8
#define MOUSE_NONE           9
#define MOUSE_INTELLIMOUSE   10
#define MOUSE_IMPS2          11
#define MOUSE_PNP            12
#define MOUSE_WACOM_GRAPHIRE 13
#define MOUSE_DRMOUSE4DS     14
#define MOUSE_EXPPS2         15
#define MOUSE_TYPE_MASK      0xffff
#define MOUSE_CHG_DTR        0x80000000
#define MOUSE_DTR_HIGH       0x40000000
#define MOUSE_CHG_RTS        0x20000000
#define MOUSE_RTS_HIGH       0x10000000
#define MOUSE_DEFAULTSAMPLERATE 150
#define DEFAULT_MOUSE        MOUSE_MICROSOFT

/* Buttons, as mouse_getbutton and an event handler report them. */
#define MOUSE_RIGHTBUTTON    1
#define MOUSE_MIDDLEBUTTON   2
#define MOUSE_LEFTBUTTON     4
#define MOUSE_FOURTHBUTTON   8
#define MOUSE_FIFTHBUTTON    16
#define MOUSE_SIXTHBUTTON    32
#define MOUSE_RESETBUTTON    64

/* mouse_setwrap */
#define MOUSE_NOWRAP         0
#define MOUSE_WRAPX          1
#define MOUSE_WRAPY          2
#define MOUSE_WRAPZ          4
#define MOUSE_WRAP           7

typedef void (*__mouse_handler)(int button, int dx, int dy, int dz, int drx, int dry, int drz);

/* Opens the console connection if vga_init has not (dev, type and samplerate are accepted:
 * the controller is the mouse). 0, or -1 when the console cannot be reached. */
int mouse_init(char *dev, int type, int samplerate);
void mouse_close(void);
/* Reads the controller: 1 if the pointer moved or a button changed (the handler was called),
 * else 0. */
int mouse_update(void);
/* Keeps the screen refreshed, frame by frame, until the mouse changes. */
void mouse_waitforupdate(void);
void mouse_seteventhandler(__mouse_handler handler);
void mouse_setdefaulteventhandler(void);
void mouse_setposition(int x, int y);
void mouse_setxrange(int x1, int x2);
void mouse_setyrange(int y1, int y2);
void mouse_setscale(int s); /* movement is divided by s (1 and up) */
void mouse_setwrap(int state);
int mouse_getx(void);
int mouse_gety(void);
int mouse_getbutton(void);

#ifdef __cplusplus
}
#endif

#endif
