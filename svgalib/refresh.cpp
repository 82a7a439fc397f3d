// The screen kept refreshed while a program waits.
//
// A vector screen shows a line only while the beam passes over it, so the console's own
// programs redraw every refresh period (20 ms), whatever the pace of their game logic. A
// program that draws fewer frames than that calls __vecsvga_refresh while it waits for its
// next frame: each call is one refresh of the console, and returns when the refresh period
// has run out and restarted. The first call after the program drew shows what it drew since
// the last refresh; later calls show that picture again, whole, until it draws the next one.
//
// From a program's first such call on, it draws whole frames: a refresh that falls due while
// it is still drawing (noticed by the refresh check of a drawing call) shows its last whole
// frame again and leaves the lines drawn so far queued, so no refresh shows half a frame.
#include <cstdint>

#include "vecsvga.h"
#include "vectrexInterface.h"

extern "C" {
std::uint8_t __vecsvga_wholeframes = 0;
}

namespace {

// A refresh shows the frame the program drew since the last one when it drew any line (the
// queue holds it), and the last built list again otherwise. Until the program's first wait
// no list need exist yet, so the first refresh of a started layer builds one in any case.
bool newFrameQueued() { return !__vecsvga_wholeframes || pipelineCounter != 0; }

}  // namespace

extern "C" {

int __vecsvga_refresh(void) {
    if (!svgalib_initialised) return 0;
    const int build = newFrameQueued() ? 1 : 0;
    __vecsvga_wholeframes = 1;
    // The boundary replays first, then waits for timer 2 and restarts it: called before the
    // period runs out, the replay falls at the start of the refresh and the period stays 20 ms.
    v_WaitRecal_buffered(build);
    return 1;
}

}  // extern "C"
