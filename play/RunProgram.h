// Running a program built with the SDK as a process of its own: `quastron-play --run`.
#pragma once

#include "play/Options.h"

namespace quastron::play {

// The names of the environment variables through which the launcher hands its options to
// the program's own copy of the launcher (see HostedMain.cpp), and the pipe on which the
// program says it has that copy.
inline constexpr const char* kHostedArgCount = "QUASTRON_PLAY_ARGC";
inline constexpr const char* kHostedArgPrefix = "QUASTRON_PLAY_ARG";  // ARG1, ARG2, ...
inline constexpr const char* kHostedReadyFd = "QUASTRON_PLAY_READY_FD";

// Starts o.runProgram with o.runArgs, handing it o.forwarded, waits for it and returns
// what the launcher's status should be: the program's own exit status; 128 + the signal
// for a program that was killed (after a line saying so); 127 or 126 when it cannot be
// started; 1 when it ran without the emulated console (not built with the SDK).
int runProgramProcess(const Options& o);

}  // namespace quastron::play
