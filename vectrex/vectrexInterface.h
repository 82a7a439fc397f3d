/* The Vectrex interface library: the vector display engine and the console services.
 * The one public header for programs that link the library (C or C++). */
#ifndef VECTREX_INTERFACE_H
#define VECTREX_INTERFACE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ======================================================================================
 * Vector display engine: timing, beam primitives, clipping, draw requests and the base
 * pipeline, the display list and its replay, the frame boundary, move and draw primitives.
 * ====================================================================================== */

/* ---- Timing: calibrated spin delays and System Timer marks ------------------------------- */

extern uint32_t markStartHi;    /* System Timer CHI at the last mark */
extern uint32_t markStartLo;    /* System Timer CLO at the last mark */
extern int errdone;             /* 1 once a timer call found the System Timer unmapped */
extern int cycleEquivalent;     /* nanoseconds per VIA cycle for waitCycleMarkEnd (666) */

void delayNano(uint32_t ns);           /* spin about ns nanoseconds */
void v_delayCycles(int n);             /* spin about n VIA cycles (n x 940 ns); n <= 0 waits nothing */
void v_delayCyclesQuarter(void);       /* 51 passes */
void v_delayCyclesEighth(void);        /* 22 passes */

void setMarkStart(void);
void waitMarkEnd(uint32_t us);
void waitMarkEndMark(uint32_t us);
void waitCycleMarkEnd(uint32_t cycles);
int waitFullMicro(void);
unsigned v_micros(void);
unsigned v_millis(void);
void measureTime(void);

/* ---- Beam state, tuning and primitives ---------------------------------------------------- */

extern int16_t currentPortA;    /* last byte written to ORA; 256 = unknown */
extern int16_t currentYSH;      /* last value in the Y sample-and-hold; 256 = unknown */
extern int16_t currentZSH;      /* last brightness in the Z sample-and-hold; 256 = unknown */
extern uint16_t currentScale;   /* ramp length being set up or last run, in VIA cycles */
extern uint16_t lastScale;      /* currentScale before its last change */
extern int32_t currentCursorX;  /* beam position relative to the zero point */
extern int32_t currentCursorY;
extern int16_t consecutiveDraws; /* ramps since the integrators were last zeroed */

extern int MAX_USED_STRENGTH;            /* largest rate aimed at (100) */
extern uint16_t SCALE_STRENGTH_DIF;      /* added to the ramp length before dividing for the rates (2) */
extern int DELAY_ZERO_VALUE;             /* cycles the integrators are held at zero (40) */
extern int DELAY_AFTER_T1_END_VALUE;     /* cycles after a ramp ends (20) */
extern int8_t isCranky;                  /* extra cycles after every Y or Z load (1) */
extern int MAX_CONSECUTIVE_DRAWS;        /* direct drawing re-zeroes after more ramps (65) */
extern int resetToZeroDifMax;            /* queued drawing re-zeroes for a larger jump (4000) */
extern int beamOffBetweenConsecutiveDraws; /* queued drawing blanks between joined lines (1) */
extern int optimizationON;               /* 0 re-zeroes before every line (1) */
extern int usePipeline;                  /* 1 queues lines, 0 draws them at once (1) */
extern int orientation;                  /* picture rotation in quarter turns (0) */
extern int16_t offsetX;                  /* added to absolute positions after sizing (0) */
extern int16_t offsetY;
extern float sizeX;                      /* multiply positions and distances (1.0) */
extern float sizeY;
extern uint8_t calibrationValue;         /* drift compensation for the offset channel (0) */
extern int Vec_Rfrsh;                    /* refresh timer count, bytes swapped (0x3075 = 30000) */

void v_setBrightness(uint8_t brightness);
void v_setScale(uint16_t scale);
void v_zeroWait(void);
void v_resetIntegratorOffsets(void);
void v_resetIntegratorOffsets0(void);
void v_deflok(void);
void v_setRefresh(int hz);

/* ---- Draw requests and the base pipeline --------------------------------------------------- */

enum {
    PIPELINE_BASE_ITEMS = 3000,      /* capacity of the queue pb */
    PIPELINE_DISPLAY_ITEMS = 3000    /* capacity of each display array P0, P1 */
};

/* Base item flags. */
enum {
    PL_BASE_FORCE_ZERO = 0x0001,     /* re-zero before this line */
    PL_BASE_FORCE_NO_ZERO = 0x0002,  /* never re-zero before this line */
    PL_BASE_HIDDEN = 0x0080,         /* not displayed (clipped away) */
    PL_BASE_CLIP_ACCEPTED = 0x0100,  /* kept by keep-inside clipping */
    PL_BASE_NO_CLIP = 0x0400,        /* exempt from pipeline clipping */
    PL_BASE_FIRST = 0x0800           /* ordered before all other requests */
};

typedef struct PipelineBaseItem {
    int32_t y0;
    int32_t x0;
    int32_t y1;
    int32_t x1;
    int32_t brightness;
    int32_t flags;
    char label[80];
    struct PipelineBaseItem *next;
    struct PipelineBaseItem *prev;
} PipelineBaseItem;

#ifdef __cplusplus
#define VECTREX_LAYOUT_CHECK static_assert
#else
#define VECTREX_LAYOUT_CHECK _Static_assert
#endif

VECTREX_LAYOUT_CHECK(offsetof(PipelineBaseItem, y0) == 0 && offsetof(PipelineBaseItem, x0) == 4 &&
                         offsetof(PipelineBaseItem, y1) == 8 && offsetof(PipelineBaseItem, x1) == 12,
                     "line ends first, y before x");
VECTREX_LAYOUT_CHECK(offsetof(PipelineBaseItem, brightness) == 16 &&
                         offsetof(PipelineBaseItem, flags) == 20 && offsetof(PipelineBaseItem, label) == 24,
                     "brightness, flags and label follow the ends");
VECTREX_LAYOUT_CHECK(offsetof(PipelineBaseItem, next) == 104 &&
                         offsetof(PipelineBaseItem, prev) == 104 + sizeof(void *) &&
                         sizeof(PipelineBaseItem) == 104 + 2 * sizeof(void *),
                     "the two chain links close the item");

extern PipelineBaseItem pb[PIPELINE_BASE_ITEMS];
extern PipelineBaseItem *cpb;    /* next free item: &pb[pipelineCounter] */
extern int pipelineCounter;      /* queued items */
extern int pipelineFilled;       /* 1 once a frame was built from a non-empty queue */
extern int commonHints;          /* ORed into the flags of every queued request */
extern int myDebug;              /* 1 prints the engine's trace lines */
extern int pipelineDropped;      /* lines of the frame last built that did not fit: refused when
                                    queued (queue or display list full) or left out when built
                                    (pieces of the pipeline window); counted, never printed */

void v_directDraw32(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t brightness);
void v_directDraw32Hinted(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t brightness,
                          int32_t hints);
void v_directDraw32HintedDebug(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t brightness,
                               int32_t hints, const char *label);
int handlePipeline(void);

/* ---- Line clipping ------------------------------------------------------------------------- */

extern int setCustomClippEnabled;
extern int customClipxMin;
extern int customClipyMin;
extern int customClipxMax;
extern int customClipyMax;
extern int clipActive;           /* pipeline window on (0) */
extern int clipMode;             /* 0 keep inside, 1 keep outside (1), other: no pipeline clipping */
extern int clipminX;             /* pipeline window in engine coordinates (-10000, 0, 10000, 15000) */
extern int clipminY;
extern int clipmaxX;
extern int clipmaxY;

void setCustomClipping(int enabled, int xmin, int ymin, int xmax, int ymax);
int compute_outcode(int x, int y, int xmin, int ymin, int xmax, int ymax);
void cohen_sutherlandCustom(int32_t *x0, int32_t *y0, int32_t *x1, int32_t *y1, int xmin, int ymin,
                            int xmax, int ymax);
void cohen_sutherland(PipelineBaseItem *item, int xmin, int ymin, int xmax, int ymax);
void reverse_cohen_sutherland(PipelineBaseItem *item, int xmin, int ymin, int xmax, int ymax);

/* ---- The display list and its replay ------------------------------------------------------- */

/* Display element types. */
enum {
    PL_ZERO = 0,
    PL_END = 1,
    PL_MOVE = 2,
    PL_DRAW = 3,
    PL_DOT = 4,
    PL_INTENSITY = 5
};

/* Display element flags. */
enum {
    PL_AFTER_ZERO = 0x0001,      /* first ramp after a zero: release the zero, shorter settle */
    PL_Y_LOAD = 0x0002,          /* load the Y sample-and-hold */
    PL_Y_DAC = 0x0004,           /* write the vertical rate to ORA */
    PL_X_DAC = 0x0008,           /* write the horizontal rate to ORA */
    PL_BEAM_ON = 0x0010,         /* switch the beam on */
    PL_BLANK_BEFORE = 0x0020,    /* the element before left the beam on */
    PL_Z_DAC = 0x0040,           /* write the brightness to ORA */
    PL_WAIT_BEFORE = 0x0200,     /* the element before needs a wait */
    PL_Y_SELECT = 0x0400,        /* select the Y channel before loading */
    PL_RAMP_BEFORE = 0x2000,     /* that wait is the end of a ramp */
    PL_Y_TO_ZERO = 0x4000,       /* vertical rate drops to 0: longer settle */
    PL_SAME_LOW_BYTE = 0x8000    /* write only T1CH */
};

typedef struct PipelineDisplayItem {
    int32_t type;
    int32_t flags;
    int32_t yRate;
    int32_t xRate;
    int32_t intensity;
    int32_t scale;
    int32_t wait;
    PipelineBaseItem *base;
} PipelineDisplayItem;

VECTREX_LAYOUT_CHECK(offsetof(PipelineDisplayItem, type) == 0 && offsetof(PipelineDisplayItem, flags) == 4 &&
                         offsetof(PipelineDisplayItem, yRate) == 8 &&
                         offsetof(PipelineDisplayItem, xRate) == 12 &&
                         offsetof(PipelineDisplayItem, intensity) == 16 &&
                         offsetof(PipelineDisplayItem, scale) == 20 && offsetof(PipelineDisplayItem, wait) == 24,
                     "seven 32-bit fields in order");
VECTREX_LAYOUT_CHECK(offsetof(PipelineDisplayItem, base) == (28 + sizeof(void *) - 1) / sizeof(void *) * sizeof(void *) &&
                         sizeof(PipelineDisplayItem) == offsetof(PipelineDisplayItem, base) + sizeof(void *),
                     "the base item link closes the element");

extern PipelineDisplayItem P0[PIPELINE_DISPLAY_ITEMS];
extern PipelineDisplayItem P1[PIPELINE_DISPLAY_ITEMS];
extern PipelineDisplayItem *_P[2];
extern int pipelineAlt;          /* _P[pipelineAlt] is built next, _P[1 - pipelineAlt] is shown */
extern PipelineDisplayItem *pl;  /* the array being built */
extern int browseMode;
extern int currentBrowsline;
extern int currentDisplayedBrowseLine;

void displayPipeline(void);

/* ---- Move and draw primitives -------------------------------------------------------------- */

void v_directMove32(int32_t x, int32_t y);
void v_directDeltaMove32start(int32_t dx, int32_t dy);
void v_directDeltaMove32start_nosizing(int32_t dx, int32_t dy);
void v_directDeltaMoveEnd(void);
void v_directDeltaDraw32(int32_t dx, int32_t dy, uint8_t brightness);
void v_moveToImmediate8(int8_t x, int8_t y);
void v_drawToImmediate8(int8_t x, int8_t y);
void v_Draw_VLp(const int8_t *list);

/* end of the vector display engine */


/* ======================================================================================
 * Console services: start-up and the settings file, controller input, the sound chip,
 * text output, the calibration screen and the error screen.
 * ====================================================================================== */

/* Vector text from the built-in stroke font at screen position (x, y), -128 to 127 per axis;
 * text holds codes 32 to 90 and ends with a zero byte. */
void v_printString(int8_t x, int8_t y, const char *text, uint8_t size, uint8_t brightness);

/* end of the console services */

#ifdef __cplusplus
}
#endif

#endif
