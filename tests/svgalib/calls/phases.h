/* The phases of calls.c, shared with the test that drives the controller and reads the tube. */
#ifndef CALLS_PHASES_H
#define CALLS_PHASES_H

enum {
    PHASE_START,
    PHASE_GETCH,     /* wants button 2 of controller 1 */
    PHASE_GETKEY,    /* wants the stick to the right */
    PHASE_IDLE,      /* wants nothing held */
    PHASE_HANDLER,   /* wants button 4 pressed and released */
    PHASE_MOUSE,     /* wants the stick to the right and button 1 */
    PHASE_KEYS_DONE,
    PHASE_FILLBOX,
    PHASE_CIRCLE,
    PHASE_CLIPPED,
    PHASE_SCAN,
    PHASE_TEXT,
    PHASE_CLEARED,
    PHASE_AGAIN,
    PHASE_EMPTY,
    PHASE_PUTBOX,
    PHASE_RGB,
    PHASE_DONE,
    PHASE_COUNT
};

extern volatile int calls_phase;

#endif
