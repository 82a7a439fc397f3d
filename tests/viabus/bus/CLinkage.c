/* A C program using every call of the bus link: the names must have C linkage and the
 * header must be C. Against the emulated console it also checks a few results. */
#include <stdio.h>

#include "viabus/viabus.h"

static int failures = 0;

static void expect(int ok, const char *what) {
    if (!ok) {
        printf("failed: %s\n", what);
        ++failures;
    }
}

int main(void) {
    expect(vectrexinit(1) == 1, "vectrexinit(1) opens the bus");
    vectrexwrite(0xD001, 0x5A);
    expect(vectrexread(0xD001) == 0x5A, "port A reads back what was written");
    expect(vectrexread(0xE000) == 0, "a refused address reads 0");
    expect(vectrexwrite_begin(0xD001, 0x33) == 1, "a write starts");
    expect(vectrexwrite_end(1) == 1, "and completes");
    expect(vectrexread_begin(0xD001) == 1, "a read starts");
    expect(vectrexread_end() == 0x33, "and gives the byte");
    vectrexwrite(0xD00E, 0xA0); /* timer 2's interrupt on; it was started by vectrexinit */
    vectrexinterrupt(5);
    vectrexinterrupt_begin();
    expect(vectrexinterrupt_end(7, 0) == 1, "the interrupt line is active after timer 2 ran out");
    vectrexwrite_on_irq(0xD001, 0x44);
    expect(vectrexread_on_irq(0xD001) == 0x44, "deferred cycles run while the interrupt is active");
    expect(vectrexwrite_begin_on_irq(0xD001, 0x45) == 1 && vectrexwrite_end(1) == 1, "deferred write halves");
    expect(vectrexread_begin_on_irq(0xD001) == 1 && vectrexread_end() == 0x45, "deferred read halves");
    expect(vectrexclose() == 1, "vectrexclose gives 1");
    return failures == 0 ? 0 : 1;
}
