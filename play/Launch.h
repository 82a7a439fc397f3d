// What the launcher offers the program it runs, on the program's thread.
#pragma once

#include "play/InputScript.h"

namespace quastron::play {

// Between two frames of the program (outside any console call): the controllers take
// what the front end or the input script holds, a pending reset is pressed, the recorder
// ends the run when its span is over. Returns the controller state now.
PadState programFrameTick();

// True when the console runs in virtual time (the recorder): then the program's frame
// clock counts console time instead of the host's.
bool consoleInVirtualTime();

// Before a program that starts the interface library runs (on its thread): where the working
// directory has no settings/default, the library reads the shipped settings, which fit the
// svgalib screen onto the face.
void useShippedSettingsWhereNone();

// A program the launcher can run: its entry point, called on a thread of its own.
struct Program {
    const char* name;
    int (*main)();
    const char* about;
};

// Parses the launcher's options and runs the program they name (one linked in, or with
// --run a program of its own) until it ends; the launcher's exit status.
int launch(int argc, char** argv);

// In a program built with the SDK: that program, run by its own copy of the launcher.
Program hostedProgram();

}  // namespace quastron::play

// The demo program: draws through the console's VIA until the game is linked in.
extern "C" int quastron_demo_main(void);
