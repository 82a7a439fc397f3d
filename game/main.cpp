// The program: open the console, set the game up, then one frame per tick of the 50 ms timer.
#include <cstdio>
#include <cstdlib>

#include "game/quastron.h"

int main() {
    if (graphics_init(0, 0, palrgb) < 0) {
        // The display layer has said why; without a console there is nothing to play on.
        std::printf("Quastron: no console to play on, giving up.\r\n");
        std::fflush(stdout);
        return EXIT_FAILURE;
    }
    start_sound();
    InitQuastron();
    RestartQuastron();  // the ship has no lives yet: this starts the first game
    std::atexit(stop_sound);
    start_timer();
    for (;;) {
        wait_for_timer();
        if (RunFrame() != 0) std::exit(EXIT_SUCCESS);
    }
}
