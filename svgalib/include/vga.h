/* The svgalib video calls on the Vectrex vector screen.
 *
 * Programs written for svgalib include this header unchanged and link the vecsvga,
 * intensitypalette and joykeys modules with the Vectrex interface library instead of svgalib.
 * Lines and pixels are drawn in screen coordinates of the current mode (x to the right,
 * y downwards, origin at the top left) and become lines on the vector screen; a colour
 * number selects a beam brightness. Calls without a meaning on a vector screen are accepted
 * and do nothing. */
#ifndef VGA_H
#define VGA_H

#ifdef __cplusplus
extern "C" {
#endif

/* Mode numbers: TEXT and G<width>x<height>x<colours>, where 32K, 64K and 16M are 15, 16 and
 * 24 bits per pixel, 16M32 24 bits in 4 bytes, and a trailing V marks the second mode of the
 * same size and colours. Every number from 0 to GLASTMODE has a record in the mode table. */
#define TEXT               0
#define G320x200x16        1
#define G640x200x16        2
#define G640x350x16        3
#define G640x480x16        4
#define G320x200x256       5
#define G320x240x256       6
#define G320x400x256       7
#define G360x480x256       8
#define G640x480x2         9
#define G640x480x256       10
#define G800x600x256       11
#define G1024x768x256      12
#define G1280x1024x256     13
#define G320x200x32K       14
#define G320x200x64K       15
#define G320x200x16M       16
#define G640x480x32K       17
#define G640x480x64K       18
#define G640x480x16M       19
#define G800x600x32K       20
#define G800x600x64K       21
#define G800x600x16M       22
#define G1024x768x32K      23
#define G1024x768x64K      24
#define G1024x768x16M      25
#define G1280x1024x32K     26
#define G1280x1024x64K     27
#define G1280x1024x16M     28
#define G800x600x16        29
#define G1024x768x16       30
#define G1280x1024x16      31
#define G720x348x2         32
#define G320x200x16M32     33
#define G640x480x16M32     34
#define G800x600x16M32     35
#define G1024x768x16M32    36
#define G1280x1024x16M32   37
#define G1152x864x16       38
#define G1152x864x256      39
#define G1152x864x32K      40
#define G1152x864x64K      41
#define G1152x864x16M      42
#define G1152x864x16M32    43
#define G1600x1200x16      44
#define G1600x1200x256     45
#define G1600x1200x32K     46
#define G1600x1200x64K     47
#define G1600x1200x16M     48
#define G1600x1200x16M32   49
#define G320x240x256V      50
#define G320x240x32K       51
#define G320x240x64K       52
#define G320x240x16M       53
#define G320x240x16M32     54
#define G400x300x256       55
#define G400x300x32K       56
#define G400x300x64K       57
#define G400x300x16M       58
#define G400x300x16M32     59
#define G512x384x256       60
#define G512x384x32K       61
#define G512x384x64K       62
#define G512x384x16M       63
#define G512x384x16M32     64
#define G960x720x256       65
#define G960x720x32K       66
#define G960x720x64K       67
#define G960x720x16M       68
#define G960x720x16M32     69
#define G1920x1440x256     70
#define G1920x1440x32K     71
#define G1920x1440x64K     72
#define G1920x1440x16M     73
#define G1920x1440x16M32   74
#define G320x400x256V      75
#define G320x400x32K       76
#define G320x400x64K       77
#define G320x400x16M       78
#define G320x400x16M32     79
#define G640x400x256       80
#define G640x400x32K       81
#define G640x400x64K       82
#define G640x400x16M       83
#define G640x400x16M32     84
#define G320x480x256       85
#define G320x480x32K       86
#define G320x480x64K       87
#define G320x480x16M       88
#define G320x480x16M32     89
#define G720x540x256       90
#define G720x540x32K       91
#define G720x540x64K       92
#define G720x540x16M       93
#define G720x540x16M32     94
#define G848x480x256       95
#define G848x480x32K       96
#define G848x480x64K       97
#define G848x480x16M       98
#define G848x480x16M32     99
#define G1072x600x256      100
#define G1072x600x32K      101
#define G1072x600x64K      102
#define G1072x600x16M      103
#define G1072x600x16M32    104
#define G1280x720x256      105
#define G1280x720x32K      106
#define G1280x720x64K      107
#define G1280x720x16M      108
#define G1280x720x16M32    109
#define G1360x768x256      110
#define G1360x768x32K      111
#define G1360x768x64K      112
#define G1360x768x16M      113
#define G1360x768x16M32    114
#define G1800x1012x256     115
#define G1800x1012x32K     116
#define G1800x1012x64K     117
#define G1800x1012x16M     118
#define G1800x1012x16M32   119
#define G1920x1080x256     120
#define G1920x1080x32K     121
#define G1920x1080x64K     122
#define G1920x1080x16M     123
#define G1920x1080x16M32   124
#define G2048x1152x256     125
#define G2048x1152x32K     126
#define G2048x1152x64K     127
#define G2048x1152x16M     128
#define G2048x1152x16M32   129
#define G2048x1536x256     130
#define G2048x1536x32K     131
#define G2048x1536x64K     132
#define G2048x1536x16M     133
#define G2048x1536x16M32   134
#define G512x480x256       135
#define G512x480x32K       136
#define G512x480x64K       137
#define G512x480x16M       138
#define G512x480x16M32     139
#define G400x600x256       140
#define G400x600x32K       141
#define G400x600x64K       142
#define G400x600x16M       143
#define G400x600x16M32     144
#define GLASTMODE          144

/* What vga_getmodeinfo reports about a mode. */
typedef struct {
    int width;
    int height;
    int bytesperpixel;     /* 0 for the planar and text modes */
    int colors;
    int linewidth;         /* bytes per scan line */
    int maxlogicalwidth;
    int startaddressrange; /* 0: no display start to move */
    int maxpixels;         /* width x height */
    int haveblit;          /* 0: no accelerator */
    int flags;             /* 0: none of the flags below */
    /* Extended fields, valid only with EXT_INFO_AVAILABLE (never set here). */
    int chiptype;
    int memory;
    int linewidth_unit;
    char *linear_aperture;
    int aperture_size;
    void (*set_aperture_page)(int page);
    void *extensions;
} vga_modeinfo;

/* vga_modeinfo flags. */
#define HAVE_RWPAGE        1
#define IS_INTERLACED      2
#define IS_MODEX           4
#define IS_DYNAMICMODE     8
#define CAPABLE_LINEAR     16
#define IS_LINEAR          32
#define EXT_INFO_AVAILABLE 64
#define RGB_MISORDERED     128
#define HAVE_EXT_SET       256

/* Opens the connection to the console and starts the interface library on the first call;
 * sets the default colour. 0, or -1 when the console cannot be reached. */
int vga_init(void);
void vga_disabledriverreport(void);
/* 1 if the mode number has a record in the mode table, else 0. */
int vga_hasmode(int mode);
/* Selects the screen size that coordinates are scaled from: 0, or -1 for a number without
 * a record (nothing is drawn in it). */
int vga_setmode(int mode);
int vga_getcurrentmode(void);
/* The mode SVGALIB_DEFAULT_MODE names (a name or a number), or -1. */
int vga_getdefaultmode(void);
int vga_lastmodenumber(void);            /* GLASTMODE */
int vga_getmodenumber(const char *name); /* "G640x480x256", "TEXT" or "10"; -1 if none */
char *vga_getmodename(int mode);         /* "" for a number without a record */
vga_modeinfo *vga_getmodeinfo(int mode); /* NULL for a number without a record */
/* The current mode's width, height and colours (0 in a mode without a record). */
int vga_getxdim(void);
int vga_getydim(void);
int vga_getcolors(void);

/* Colours. A colour number selects a beam brightness: in modes of up to 256 colours from the
 * console's 16-entry table (other numbers use their low four bits; colour 0 draws nothing),
 * in the 32K, 64K and 16M modes from the pixel value's luminance. The palette is kept and
 * read back, but does not change the brightness of a colour number. */
int vga_setcolor(int color);
int vga_setrgbcolor(int red, int green, int blue); /* 0-255 each: the colour's luminance */
int vga_setegacolor(int color);                    /* EGA colour 0-15: its luminance */
int vga_white(void);                               /* the current mode's white */
int vga_setpalette(int index, int red, int green, int blue); /* 0-63 each; always 0 */
int vga_getpalette(int index, int *red, int *green, int *blue);
int vga_setpalvec(int start, int num, int *pal);   /* num entries of three; returns num */
int vga_getpalvec(int start, int num, int *pal);

/* Drawing, in screen coordinates of the current mode. */
int vga_drawline(int x1, int y1, int x2, int y2);
int vga_drawpixel(int x, int y);
/* A scan line (the mode's width of pixels) or a segment of one, one byte a pixel up to 256
 * colours, else the mode's bytes per pixel: each run of lit pixels of one colour is drawn
 * as one line; pixels of colour 0 stay dark. Always 0. */
int vga_drawscanline(int line, unsigned char *colors);
int vga_drawscansegment(unsigned char *colors, int x, int y, int length);
/* -1: a vector screen has no pixel memory to read back. */
int vga_getpixel(int x, int y);
/* Starts a new picture: what was drawn since the last retrace is not shown. Always 0. */
int vga_clear(void);
/* The frame boundary: shows what was drawn since the last one (or, if nothing was, the last
 * picture again) and returns when the next refresh (20 ms) begins. One picture a refresh. */
void vga_waitretrace(void);
/* Accepted: the beam has no memory to keep a picture in while the screen is dark. 0. */
int vga_screenoff(void);
int vga_screenon(void);

/* Keys from the controller, as the console's terminal would give them: button 2 's',
 * button 3 Tab, button 4 space, button 1 F1 ("\033[[A") and the stick the cursor keys
 * ("\033[A" up, "\033[B" down, "\033[C" right, "\033[D" left), one byte per call.
 * vga_getkey does not wait (0: no key); vga_getch waits, keeping the picture on the screen. */
int vga_getkey(void);
int vga_getch(void);

/* With mouse support on, the mouse (the stick, vgamouse.h) works without mouse_init.
 * Running in the background is accepted: the program always runs. So are the calls that
 * name a function of the program's own for leaving its console and coming back,
 * vga_runinbackground(VGA_GOTOBACK, fn) and vga_runinbackground(VGA_COMEFROMBACK, fn): the
 * console is the program's alone, so it never leaves it and fn is never called. */
#define VGA_GOTOBACK     -1
#define VGA_COMEFROMBACK -2
void vga_setmousesupport(int stat);
void vga_runinbackground(int stat, ...);
int vga_runinbackground_version(void);

#ifdef __cplusplus
}
#endif

#endif
