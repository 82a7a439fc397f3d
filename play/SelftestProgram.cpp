// The self-test as a program of the launcher: between two samples of the controller and two
// refreshes of the test pattern the front end's (or the input script's) controller reaches
// the console, as between two frames of the game.
#include "play/Launch.h"
#include "selftest/selftest.h"

extern "C" int quastron_program_selftest_main(void) {
    quastron_selftest_between_frames = [] { quastron::play::programFrameTick(); };
    return quastron_selftest_main();
}
