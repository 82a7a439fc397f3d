/* The svgalib raw keyboard calls on the Vectrex controller.
 *
 * Once per keyboard_update the four buttons of both controllers and the digital direction of
 * joystick 1 are read and turned into key states indexed by scancode:
 *   button 1 -> F1, button 2 -> S, button 3 -> Tab, button 4 -> Space (either controller);
 *   stick up, down, left, right -> the cursor block keys.
 * The four diagonal keypad keys are only ever cleared, and every other scancode reads up. */
#ifndef VGAKEYBOARD_H
#define VGAKEYBOARD_H

#ifdef __cplusplus
extern "C" {
#endif

#define SCANCODE_ESCAPE           1 /* never down: the controller has no such key */
#define SCANCODE_TAB             15
#define SCANCODE_S               31
#define SCANCODE_SPACE           57
#define SCANCODE_F1              59
#define SCANCODE_KEYPAD7         71
#define SCANCODE_CURSORUPLEFT    71
#define SCANCODE_KEYPAD9         73
#define SCANCODE_CURSORUPRIGHT   73
#define SCANCODE_KEYPAD1         79
#define SCANCODE_CURSORDOWNLEFT  79
#define SCANCODE_KEYPAD3         81
#define SCANCODE_CURSORDOWNRIGHT 81
#define SCANCODE_CURSORBLOCKUP   103
#define SCANCODE_CURSORBLOCKLEFT 105
#define SCANCODE_CURSORBLOCKRIGHT 106
#define SCANCODE_CURSORBLOCKDOWN 108

#define VGAKEYBOARD_KEYS 512 /* entries of the key state table, one per scancode */

/* Masks of keyboard_translatekeys (accepted and ignored). */
#define TRANSLATE_CURSORKEYS   1
#define TRANSLATE_DIAGONAL     2
#define TRANSLATE_KEYPADENTER  4
#define DONT_CATCH_CTRLC       8

/* Opens the connection to the console if vga_init has not. 0, or -1 on failure. */
int keyboard_init(void);
void keyboard_close(void);
/* The table of VGAKEYBOARD_KEYS key states (1 down, 0 up), for reading. */
char *keyboard_getstate(void);
void keyboard_clearstate(void);
/* Reads the controller: 1 if anything changed and the table was rebuilt, else 0. */
int keyboard_update(void);
/* Keeps the screen refreshed, frame by frame, until the controller changes. */
void keyboard_waitforupdate(void);
void keyboard_translatekeys(int mask);
/* 1 if the key is down, 0 if up or the scancode lies outside 0 to VGAKEYBOARD_KEYS - 1. */
int keyboard_keypressed(int scancode);

#ifdef __cplusplus
}
#endif

#endif
