/* Preloaded into the game for the cross-architecture comparison: the calendar clock, which
 * seeds the game's random generator, reads the same second on every run. */
#include <time.h>

time_t time(time_t *t) {
    const time_t fixed = 1766400000; /* any second will do, as long as both runs share it */
    if (t) *t = fixed;
    return fixed;
}
