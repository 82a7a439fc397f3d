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
 * time: in virtual mode the console clock advances by it, in real time the host waits it out. */
void emu_spin(uint32_t passes);

#ifdef __cplusplus
}
#endif

#endif
