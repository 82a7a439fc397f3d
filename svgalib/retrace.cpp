// The picture's pace on the vector screen. A vector screen shows a line only while the beam
// draws it, so the picture is what was drawn since the last frame boundary, replayed once a
// refresh (timer 2's period, 20 ms). vga_waitretrace is the frame boundary: it replays the
// lines drawn since the last one and returns when the next refresh begins, so a program
// that draws a picture and waits for the retrace shows each of its pictures for one refresh.
// A program that waits again without drawing keeps its last picture on the screen, and from
// its first wait on, a refresh that falls due while it draws shows its last whole picture.
#include <cstdint>

#include "mode.h"
#include "vecsvga.h"
#include "vectrexInterface.h"
#include "vga.h"

namespace {

// Set by vga_clear: the next boundary shows what was drawn after it, even if that is nothing.
bool pictureCleared = false;

}  // namespace

namespace quastron::svgalib {

void boundaryIfDue() {
    if (svgalib_initialised && refreshPeriodOver()) frameBoundary();
}

// One refresh of the screen (__vecsvga_refresh): the picture drawn since the last one, or the
// last one again. After vga_clear with nothing drawn since, an empty picture; in the
// calibration screen always a new build, since the screen's overlay is made there.
void frameBoundary() {
    if (!svgalib_initialised) return;
    if ((pictureCleared && pipelineCounter == 0) || inCalibration) {
        __vecsvga_wholeframes = 1;
        v_WaitRecal_buffered(1);
    } else {
        __vecsvga_refresh();
    }
    pictureCleared = false;
}

}  // namespace quastron::svgalib

extern "C" {

void vga_waitretrace(void) { quastron::svgalib::frameBoundary(); }

// A new picture: the lines drawn since the last boundary are forgotten.
int vga_clear(void) {
    if (svgalib_initialised) {
        pipelineCounter = 0;
        cpb = pb;
        cpb->flags = 0;
        pictureCleared = true;
    }
    return 0;
}

// The beam has no memory to keep a picture in while the screen is dark, and a blank screen
// is what a program gets by not drawing: accepted, the screen stays on.
int vga_screenoff(void) { return 0; }
int vga_screenon(void) { return 0; }

// The program is the console's only user: it always runs, and the screen is always its own,
// so a function given with VGA_GOTOBACK or VGA_COMEFROMBACK has no moment to be called in.
void vga_runinbackground(int /*stat*/, ...) {}
int vga_runinbackground_version(void) { return 1; }

}
