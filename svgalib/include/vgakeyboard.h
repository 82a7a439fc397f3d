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

/* The PC keyboard's scancodes (set 1; the extended keys as the Linux console numbers them).
 * Only the keys the controller stands for ever read down: F1, S, Tab, Space and the cursor
 * block; the keypad's diagonal keys are only ever cleared. */
#define SCANCODE_ESCAPE           1
#define SCANCODE_1                2
#define SCANCODE_2                3
#define SCANCODE_3                4
#define SCANCODE_4                5
#define SCANCODE_5                6
#define SCANCODE_6                7
#define SCANCODE_7                8
#define SCANCODE_8                9
#define SCANCODE_9                10
#define SCANCODE_0                11
#define SCANCODE_MINUS            12
#define SCANCODE_EQUAL            13
#define SCANCODE_BACKSPACE        14
#define SCANCODE_TAB              15
#define SCANCODE_Q                16
#define SCANCODE_W                17
#define SCANCODE_E                18
#define SCANCODE_R                19
#define SCANCODE_T                20
#define SCANCODE_Y                21
#define SCANCODE_U                22
#define SCANCODE_I                23
#define SCANCODE_O                24
#define SCANCODE_P                25
#define SCANCODE_BRACKET_LEFT     26
#define SCANCODE_BRACKET_RIGHT    27
#define SCANCODE_ENTER            28
#define SCANCODE_LEFTCONTROL      29
#define SCANCODE_A                30
#define SCANCODE_S                31
#define SCANCODE_D                32
#define SCANCODE_F                33
#define SCANCODE_G                34
#define SCANCODE_H                35
#define SCANCODE_J                36
#define SCANCODE_K                37
#define SCANCODE_L                38
#define SCANCODE_SEMICOLON        39
#define SCANCODE_APOSTROPHE       40
#define SCANCODE_GRAVE            41
#define SCANCODE_LEFTSHIFT        42
#define SCANCODE_BACKSLASH        43
#define SCANCODE_Z                44
#define SCANCODE_X                45
#define SCANCODE_C                46
#define SCANCODE_V                47
#define SCANCODE_B                48
#define SCANCODE_N                49
#define SCANCODE_M                50
#define SCANCODE_COMMA            51
#define SCANCODE_PERIOD           52
#define SCANCODE_SLASH            53
#define SCANCODE_RIGHTSHIFT       54
#define SCANCODE_KEYPADMULTIPLY   55
#define SCANCODE_LEFTALT          56
#define SCANCODE_SPACE            57
#define SCANCODE_CAPSLOCK         58
#define SCANCODE_F1               59
#define SCANCODE_F2               60
#define SCANCODE_F3               61
#define SCANCODE_F4               62
#define SCANCODE_F5               63
#define SCANCODE_F6               64
#define SCANCODE_F7               65
#define SCANCODE_F8               66
#define SCANCODE_F9               67
#define SCANCODE_F10              68
#define SCANCODE_NUMLOCK          69
#define SCANCODE_SCROLLLOCK       70
#define SCANCODE_KEYPAD7          71
#define SCANCODE_CURSORUPLEFT     71
#define SCANCODE_KEYPAD8          72
#define SCANCODE_CURSORUP         72
#define SCANCODE_KEYPAD9          73
#define SCANCODE_CURSORUPRIGHT    73
#define SCANCODE_KEYPADMINUS      74
#define SCANCODE_KEYPAD4          75
#define SCANCODE_CURSORLEFT       75
#define SCANCODE_KEYPAD5          76
#define SCANCODE_KEYPAD6          77
#define SCANCODE_CURSORRIGHT      77
#define SCANCODE_KEYPADPLUS       78
#define SCANCODE_KEYPAD1          79
#define SCANCODE_CURSORDOWNLEFT   79
#define SCANCODE_KEYPAD2          80
#define SCANCODE_CURSORDOWN       80
#define SCANCODE_KEYPAD3          81
#define SCANCODE_CURSORDOWNRIGHT  81
#define SCANCODE_KEYPAD0          82
#define SCANCODE_KEYPADPERIOD     83
#define SCANCODE_LESS             86
#define SCANCODE_F11              87
#define SCANCODE_F12              88
#define SCANCODE_KEYPADENTER      96
#define SCANCODE_RIGHTCONTROL     97
#define SCANCODE_CONTROL          97
#define SCANCODE_KEYPADDIVIDE     98
#define SCANCODE_PRINTSCREEN      99
#define SCANCODE_RIGHTALT         100
#define SCANCODE_BREAK            101 /* Break, as Ctrl-Pause */
#define SCANCODE_HOME             102
#define SCANCODE_CURSORBLOCKUP    103
#define SCANCODE_PAGEUP           104
#define SCANCODE_CURSORBLOCKLEFT  105
#define SCANCODE_CURSORBLOCKRIGHT 106
#define SCANCODE_END              107
#define SCANCODE_CURSORBLOCKDOWN  108
#define SCANCODE_PAGEDOWN         109
#define SCANCODE_INSERT           110
#define SCANCODE_REMOVE           111
#define SCANCODE_BREAK_ALTERNATIVE 119 /* Pause */
#define SCANCODE_LEFTWIN          125
#define SCANCODE_RIGHTWIN         126

#define NR_KEYS 128 /* the scancodes above lie below this */

/* keyboard_seteventhandler: the handler's press argument. */
#define KEY_EVENTRELEASE 0
#define KEY_EVENTPRESS   1

typedef void (*__keyboard_handler)(int scancode, int press);

#define VGAKEYBOARD_KEYS 512 /* entries of the key state table, one per scancode */

/* Masks of keyboard_translatekeys (accepted and ignored). */
#define TRANSLATE_CURSORKEYS   1
#define TRANSLATE_DIAGONAL     2
#define TRANSLATE_KEYPADENTER  4
#define DONT_CATCH_CTRLC       8

/* Opens the connection to the console if vga_init has not. 0, or -1 on failure. */
int keyboard_init(void);
/* As keyboard_init; the descriptor to wait on before keyboard_update, or -1 on failure. The
 * keys come from the controller, which has no descriptor of its own: this one (on /dev/null)
 * is always ready, so a program that waits on it goes on to keyboard_update at once. */
int keyboard_init_return_fd(void);
/* A handler of its own is called by keyboard_update for each key that goes down or up
 * (KEY_EVENTPRESS, KEY_EVENTRELEASE), and the state table is then left alone; the default
 * handler keeps the table. */
void keyboard_seteventhandler(__keyboard_handler handler);
void keyboard_setdefaulteventhandler(void);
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
