/* The VIA bus link: one 6522 register read or write per call, over the Pi's GPIO pins
 * and the interface board on the console's cartridge port; waits for VIA interrupts;
 * brings the link up at start.
 *
 * Addresses are 16-bit console addresses; the VIA's sixteen registers sit at
 * 0xD000-0xD00F and repeat every sixteen addresses. An address with bit 13 or bit 11 set,
 * or with neither select (bit 12, or bits 15 and 14 together), is refused: nothing is
 * touched, reads give 0.
 *
 * No wait has a time-out: a board that never answers, or a console that never
 * interrupts, keeps the caller polling for ever. Single-threaded; not re-entrant. */
#ifndef QUASTRON_VIABUS_H
#define QUASTRON_VIABUS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Opens the bus. 0: the bcm2835 library could not start; -1: the interface board is
 * not there (its presence line reads high); 1: ready. Mode 1 also sets up the VIA and
 * clears the sound chip's registers 14 down to 1. */
int vectrexinit(unsigned char mode);
/* Closes the bcm2835 library; its result (1). */
int vectrexclose(void);

/* One register read; 0 for a refused address. */
unsigned char vectrexread(uint16_t address);
/* One register write. */
void vectrexwrite(uint16_t address, uint8_t data);

/* The two halves of a read: _begin starts the cycle (1) or refuses the address (0);
 * _end waits for it and gives the byte. No other cycle between them. */
int vectrexread_begin(uint16_t address);
unsigned char vectrexread_end(void);

/* The two halves of a write: _begin starts it (1) or refuses (0). _end with wait non-zero
 * waits for the handshake; with 0 it looks once. Either way it returns the pins to rest
 * and gives 1 if the cycle had completed, else 0. */
int vectrexwrite_begin(uint16_t address, uint8_t data);
int vectrexwrite_end(int wait);

/* As above, with the request on the deferred line: the board runs the cycle when the
 * VIA's interrupt line is active. Their ends are the plain _end calls. */
unsigned char vectrexread_on_irq(uint16_t address);
int vectrexread_begin_on_irq(uint16_t address);
void vectrexwrite_on_irq(uint16_t address, uint8_t data);
int vectrexwrite_begin_on_irq(uint16_t address, uint8_t data);

/* Waits for a VIA interrupt: bit 0-6 the IFR flag awaited (the flags of the other enabled
 * sources are cleared while waiting), 7 any interrupt. */
void vectrexinterrupt(uint8_t bit);
/* The same wait in two halves. _end with wait non-zero waits as vectrexinterrupt does;
 * with 0 it looks at the interrupt line once. It gives 1 if the line was active at its
 * last look, else 0. */
void vectrexinterrupt_begin(void);
int vectrexinterrupt_end(uint8_t bit, int wait);

#ifdef __cplusplus
}
#endif

#endif
