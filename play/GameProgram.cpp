// The game as one of the launcher's programs: its main, compiled under another name for
// the launcher (the launcher has the process's main).
#include "play/Launch.h"

int quastron_game_main();

extern "C" int quastron_program_game_main(void) {
    quastron::play::useShippedSettingsWhereNone();
    return quastron_game_main();
}
