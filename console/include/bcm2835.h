/* Stand-in for the bcm2835 peripheral library, for machines without a Raspberry Pi.
 *
 * The same calls and globals as the system library that a Pi links, with the same types,
 * so the bus code compiles unchanged against either. Behind them sits the emulated
 * console: accesses to the GPIO block and the System Timer reach the emulated interface
 * board and clock instead of hardware registers.
 *
 * Register words are addressed through the block pointers, as on the Pi:
 *   bcm2835_peri_write(bcm2835_gpio + BCM2835_GPSET0 / 4, word);
 * Only bcm2835_peri_read/bcm2835_peri_write and the pin calls below reach the console;
 * a plain load or store through the pointers touches a shadow copy only.
 */
#ifndef QUASTRON_STANDIN_BCM2835_H
#define QUASTRON_STANDIN_BCM2835_H

#include <stdint.h>
#include <sys/mman.h> /* MAP_FAILED: the value of an unmapped block pointer */

#ifdef __cplusplus
extern "C" {
#endif

#define HIGH 0x1
#define LOW 0x0

/* Byte offsets of the GPIO registers within the GPIO block. */
#define BCM2835_GPFSEL0 0x0000
#define BCM2835_GPFSEL1 0x0004
#define BCM2835_GPFSEL2 0x0008
#define BCM2835_GPSET0 0x001c
#define BCM2835_GPCLR0 0x0028
#define BCM2835_GPLEV0 0x0034
#define BCM2835_GPEDS0 0x0040
#define BCM2835_GPREN0 0x004c
#define BCM2835_GPFEN0 0x0058
#define BCM2835_GPHEN0 0x0064
#define BCM2835_GPLEN0 0x0070
#define BCM2835_GPAREN0 0x007c
#define BCM2835_GPAFEN0 0x0088
#define BCM2835_GPPUD 0x0094
#define BCM2835_GPPUDCLK0 0x0098

/* Byte offsets of the System Timer registers within its block. */
#define BCM2835_ST_CS 0x0000
#define BCM2835_ST_CLO 0x0004
#define BCM2835_ST_CHI 0x0008

/* Pull resistor modes for bcm2835_gpio_set_pud. */
typedef enum {
    BCM2835_GPIO_PUD_OFF = 0x00,
    BCM2835_GPIO_PUD_DOWN = 0x01,
    BCM2835_GPIO_PUD_UP = 0x02
} bcm2835PUDControl;

/* Base of the GPIO register block and of the System Timer block; MAP_FAILED until mapped. */
extern volatile uint32_t *bcm2835_gpio;
extern volatile uint32_t *bcm2835_st;

int bcm2835_init(void);
int bcm2835_close(void);

uint32_t bcm2835_peri_read(volatile uint32_t *paddr);
void bcm2835_peri_write(volatile uint32_t *paddr, uint32_t value);

void bcm2835_gpio_set(uint8_t pin);
void bcm2835_gpio_clr(uint8_t pin);
uint8_t bcm2835_gpio_lev(uint8_t pin);
uint8_t bcm2835_gpio_eds(uint8_t pin);
void bcm2835_gpio_set_eds(uint8_t pin);
void bcm2835_gpio_ren(uint8_t pin);
void bcm2835_gpio_clr_ren(uint8_t pin);
void bcm2835_gpio_hen(uint8_t pin);
void bcm2835_gpio_clr_hen(uint8_t pin);
void bcm2835_gpio_set_pud(uint8_t pin, uint8_t pud);

#ifdef __cplusplus
}
#endif

#endif
