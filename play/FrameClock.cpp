// The game's 50 ms frame clock as the launcher runs it. The linker sends the program's
// calls of start_timer and wait_for_timer here (--wrap); in real time they go on to the
// program's own clock (SIGALRM from the interval timer), in virtual time (the recorder) a
// frame tick comes every 50 ms of console time, so a recording is exact and as fast as
// the host can run it; while the game waits for it, the screen is refreshed as in real time.
// Either way the launcher gets its tick between two frames.
#include <cstdint>

#include "console/Console.h"
#include "game/quastron.h"
#include "play/Launch.h"

extern "C" {
void __real_start_timer(void);
void __real_wait_for_timer(void);
void __wrap_start_timer(void);
void __wrap_wait_for_timer(void);
}

namespace {

constexpr quastron::console::Tick kFramePeriod = 50000 * quastron::console::kTicksPerMicro;  // 20 frames a second

quastron::console::Tick firstTick = 0;
std::uint64_t ticksTaken = 0;

}  // namespace

extern "C" void __wrap_start_timer(void) {
    if (!quastron::play::consoleInVirtualTime()) {
        __real_start_timer();
        return;
    }
    firstTick = quastron::console::Console::instance().now();
    ticksTaken = 0;
}

extern "C" void __wrap_wait_for_timer(void) {
    if (!quastron::play::consoleInVirtualTime()) {
        __real_wait_for_timer();
    } else {
        // Ticks come at firstTick + k periods. If one came since the last was taken, it is
        // taken at once (the flag records only that one came). Until then the game refreshes
        // the screen, as its own wait does, and a tick that falls due during a refresh is
        // taken when that refresh ends; without a screen to refresh, time passes to the tick.
        quastron::console::Console& c = quastron::console::Console::instance();
        for (;;) {
            const std::uint64_t due = (c.now() - firstTick) / kFramePeriod;
            if (due > ticksTaken) {
                ticksTaken = due;
                break;
            }
            const quastron::console::Tick before = c.now();
            if (graphics_refresh() == 0 || c.now() == before) {
                ++ticksTaken;
                c.advance(firstTick + ticksTaken * kFramePeriod - c.now());
                break;
            }
        }
    }
    quastron::play::programFrameTick();
}
