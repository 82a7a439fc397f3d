// Opening the console connection, shared by vga_init and keyboard_init: whichever of them
// runs first starts the bus and the interface library, once.
#include <cstdint>
#include <cstdio>

#include "vecsvga.h"
#include "vectrexInterface.h"
#include "viabus/viabus.h"

extern "C" {

std::uint8_t svgalib_initialised = 0;

int __vecsvga_startup(void) {
    if (svgalib_initialised) return 0;
    // 1: bus ready; 0: the GPIO bus cannot be opened; -1: no interface board answers.
    if (vectrexinit(1) <= 0) {
        // Left unstarted, so that the next vga_init or keyboard_init tries again.
        std::puts("Could Not Initialise Vectrex Connection");
        return -1;
    }
    v_init();
    __vecsvga_wholeframes = 0;  // a library just started has built no list to show again
    svgalib_initialised = 1;
    return 0;
}

}
