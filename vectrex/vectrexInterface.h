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

/* ---- Frame boundary ------------------------------------------------------------------------ */

extern int bufferType;           /* 0 build and show once, 1 show twice, 2 rebuild only when lines
                                    were queued, 3 no replay (0) */

void v_WaitRecal(void);                 /* one frame boundary, shaped by bufferType */
void v_WaitRecal_buffered(int build);   /* build non-zero: build a new list before showing it */

/* ---- Start-up and the settings file ---------------------------------------------------------- */

enum { V_SETTINGS_SIZE = 1024 };  /* the settings file `default` and its image */

extern unsigned char v_settingsBlob[V_SETTINGS_SIZE];
extern unsigned char *currentSettings;  /* v_settingsBlob once a load or save reached the image */
extern const char *knownName;           /* the caller's own file in the settings directory; "" = none */
/* Where settings are read from when the working directory has no settings/default: a
 * directory holding a file `default` (and the caller's file), set by the program that links
 * the library before v_init; null (at load) for none. Saves always go to settings/. */
extern const char *v_settingsFallback;
extern void *knownBlob;                 /* the caller's own data block (may be null) */
extern int32_t knownBlobSize;           /* its size in bytes; 0 = no block */
extern int timerMark;                   /* cleared at start-up */

int v_init(void);                       /* 1 when the settings were loaded, 0 when not */
int v_init_(int unused);
int v_loadSettings(const char *name, void *blob, int32_t blobSize);
int v_saveSettings(const char *name, void *blob, int32_t blobSize);
void applyLoadedSettings(void);
void prepareSaveSettings(void);
void handleVectorRequest(void);

/* ---- Controller input ------------------------------------------------------------------------ */

/* ioDone bits: what was read from the hardware in this frame. */
enum {
    V_IO_BUTTONS = 0x01,
    V_IO_JOY_DIGITAL = 0x02,
    V_IO_JOY_ANALOG = 0x04
};

enum { V_JOY_HISTORY = 15 };

extern uint8_t ioDone;
extern uint8_t currentButtonState;   /* bits 0-3 buttons 1-4 of controller 1, 4-7 controller 2;
                                        0 while inCalibration */
extern uint8_t internalButtonState;  /* the byte as read, also while inCalibration */
extern int8_t currentJoy1X;          /* -1/0/+1 (digital) or the smoothed position; 0 in calibration */
extern int8_t currentJoy1Y;
extern int8_t currentJoy2X;          /* controller 2 has no stick read: always 0 */
extern int8_t currentJoy2Y;
extern int32_t internalJoy1X;        /* smoothed analogue position, about -128 to 127 */
extern int32_t internalJoy1Y;
extern int32_t medianX1[V_JOY_HISTORY];
extern int32_t medianY1[V_JOY_HISTORY];

uint8_t v_readButtons(void);
void v_readJoystick1Digital(void);
void v_readJoystick1Analog(void);
void v_resetDetection(void);

/* ---- Sound chip ------------------------------------------------------------------------------ */

enum { V_PSG_REGISTERS = 16 };

extern int32_t psgShadow[V_PSG_REGISTERS];
extern int32_t psgDoubleBuffer[V_PSG_REGISTERS];
extern const uint8_t *ymBuffer;   /* ymLength frames of 14 register values */
extern uint16_t ymLength;
extern uint16_t ymPos;
extern int ymloop;
extern const uint8_t *sfx_pointer_1;
extern const uint8_t *sfx_pointer_2;
extern const uint8_t *sfx_pointer_3;
extern const uint8_t *sfx_pointer_1_org;
extern const uint8_t *sfx_pointer_2_org;
extern const uint8_t *sfx_pointer_3_org;
extern int sfx_status_1;          /* 0 free, 1 plays once, 2 repeats */
extern int sfx_status_2;
extern int sfx_status_3;
/* 1: every frame boundary plays one frame of each effect channel and flushes the double
 * buffer, between the replay and the wait for the refresh timer (the beam blanked and held at
 * zero), as a console game calls its sound routine once a refresh. 0 (the default): the
 * boundary leaves the chip alone and the program flushes when it likes. */
extern int sfxAtRecal;

void v_writePSG(uint8_t reg, uint8_t value);
uint8_t v_readPSG(uint8_t reg);
void v_writePSG_buffered(uint8_t reg, uint8_t value);
uint8_t v_readPSG_buffered(uint8_t reg);
void v_writePSG_double_buffered(uint8_t reg, uint8_t value);
uint8_t v_readPSG_double_buffered(uint8_t reg);
void v_PSG_writeDoubleBuffer(void);
void v_doSound(void);
void v_noSound(void);
void v_initSound(void);
void v_initYM(const uint8_t *buffer, uint16_t frames, int loop);
int v_playYM(void);
const uint8_t *v_playSFXCont(const uint8_t *data, int channel, int loop);
void v_playSFXStop(const uint8_t *data, int channel);
int play_sfx1(void);
int play_sfx2(void);
int play_sfx3(void);
void v_playAllSFX(void);
void v_setSFXAtRecal(int on); /* sets sfxAtRecal */
void v_playDirectSampleAll(const uint8_t *samples, int count, int rate);

/* ---- Text ------------------------------------------------------------------------------------ */

enum {
    V_STROKE_GLYPHS = 59,   /* codes 32 to 90 */
    V_RASTER_ROWS = 7,
    V_RASTER_GLYPHS = 80    /* codes 32 to 111 */
};

/* Stroke font: per code 32-90 a vector list of (mode, dy, dx) entries closed by a byte 1;
 * mode -1 draws, 0 moves. */
extern const int8_t *const ABC[V_STROKE_GLYPHS];
/* The 41 shapes: A-Z, 0-9, space, "!", ".", "<", ">" in this order. */
extern const int8_t ABC_0[], ABC_1[], ABC_2[], ABC_3[], ABC_4[], ABC_5[], ABC_6[], ABC_7[], ABC_8[], ABC_9[],
    ABC_10[], ABC_11[], ABC_12[], ABC_13[], ABC_14[], ABC_15[], ABC_16[], ABC_17[], ABC_18[],
    ABC_19[], ABC_20[], ABC_21[], ABC_22[], ABC_23[], ABC_24[], ABC_25[], ABC_26[], ABC_27[],
    ABC_28[], ABC_29[], ABC_30[], ABC_31[], ABC_32[], ABC_33[], ABC_34[], ABC_35[], ABC_36[],
    ABC_37[], ABC_38[], ABC_39[], ABC_40[];
/* Raster font: seven pixel rows (top first) of 80 bytes, one per code 32-111, bit 7 leftmost. */
extern const uint8_t *const rasterlines[V_RASTER_ROWS];
extern const uint8_t rasterline1[V_RASTER_GLYPHS];
extern const uint8_t rasterline2[V_RASTER_GLYPHS];
extern const uint8_t rasterline3[V_RASTER_GLYPHS];
extern const uint8_t rasterline4[V_RASTER_GLYPHS];
extern const uint8_t rasterline5[V_RASTER_GLYPHS];
extern const uint8_t rasterline6[V_RASTER_GLYPHS];
extern const uint8_t rasterline7[V_RASTER_GLYPHS];

/* Vector text from the built-in stroke font at screen position (x, y), -128 to 127 per axis;
 * text holds codes 32 to 90 and ends with a zero byte. */
void v_printString(int8_t x, int8_t y, const char *text, uint8_t size, uint8_t brightness);
/* Raster text: seven sweeps with the shift register lighting the pixels; prints up to the
 * end byte (the first character always); returns 1109 + 234 per character printed. */
int v_printStringRaster(int8_t x, int8_t y, const char *text, uint8_t speed, int8_t rowStep,
                        char end);
void v_printStringRaster_here(const char *text, uint8_t speed, int8_t rowStep, char end);

/* ---- Calibration screen ---------------------------------------------------------------------- */

/* calibrationStep values. */
enum {
    V_CAL_MENU = 0,
    V_CAL_SSS = 1,
    V_CAL_STO = 2,
    V_CAL_SMS = 3,
    V_CAL_POSITION = 4,
    V_CAL_SIZE = 5,
    V_CAL_DRIFT = 6
};

extern int inCalibration;
extern int calibrationStep;
extern int selectedCalibrationMenu;   /* 0 DONE ... 6 DRIFT, numbered as calibrationStep */
extern int selectionCalibrationMade;
extern int valueChangeDelay;

void v_calibrate(void);
void v_calibrationMenu(void);
void v_SSSCalibration(void);
void v_STOCalibration(void);
void v_SMSCalibration(void);
void v_positionCalibration(void);
void v_sizeCalibration(void);
void v_driftCalibration(void);

/* ---- Error screen ---------------------------------------------------------------------------- */

/* Reports the message and shows it in raster text until the controller or a console reset
 * ends the program; never returns. */
void v_error(const char *message);

/* end of the console services */

#ifdef __cplusplus
}
#endif

#endif
