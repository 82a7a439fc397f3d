// The window front end: the tube in its portrait shape at any window size, with the
// beam's brightness, a glow around the lines and a short phosphor persistence, keys and a
// gamepad for the controllers, and the sound chip through the host's audio.
#pragma once

#include "play/Options.h"
#include "play/Session.h"

namespace quastron::play {

class AudioRing;

// True when a window can be opened here (a display is reachable).
bool windowAvailable();

// Runs until the window is closed or Escape is pressed; returns the exit status.
// `audio` (may be null) supplies the console's sound.
int runWindow(Session& session, const Options& options, AudioRing* audio);

}  // namespace quastron::play
