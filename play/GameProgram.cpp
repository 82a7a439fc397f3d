// The game as one of the launcher's programs: its main, compiled under another name for
// the launcher (the launcher has the process's main).
#include "play/Launch.h"
#include "vectrex/vectrexInterface.h"

int quastron_game_main();

extern "C" int quastron_program_game_main(void) {
    // The game reads its settings from settings/default in the working directory. Where there
    // is none, it reads the shipped settings, whose sizes fit the svgalib screen onto the face
    // of the console (a console's own calibration starts from the same values).
    v_settingsFallback = QUASTRON_FITTED_SETTINGS_DIR;
    return quastron_game_main();
}
