/* What the emulated console offers beyond the bcm2835 calls, for the platform seams of the
 * interface library. Only code built for the emulated platform includes this. */
#ifndef QUASTRON_EMUCONSOLE_H
#define QUASTRON_EMUCONSOLE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A calibrated spin of `passes` turns of the two-instruction delay loop. On the Pi the
 * loop runs at about 0.232 passes per nanosecond; the emulated processor takes the same
 * time: the console clock advances by it, and in real time the host waits while the console's
 * clock is too far ahead of its own. */
void emu_spin(uint32_t passes);

/* The program begins (1) or ends (0) a wait that polls the console: until it ends, every pass
 * of the wait depends on nothing but what the pass reads. The console then lets passes that
 * would repeat the one before, with nothing due to change what they read, go by at once (the
 * clock moves on by their length, as if they had been made); at the host's pace the host also
 * sleeps through the rest of a long wait. */
void emu_polling(int waiting);

#ifdef __cplusplus
}
#endif

#endif
