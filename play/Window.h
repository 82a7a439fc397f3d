// The window front end: the tube in its portrait shape at any window size, drawn by the
// graphics stack (lines with their brightness, a glow, the phosphor), keys and gamepads for
// the controllers (rebindable in keys.conf), pause, full screen, screenshots and a help
// overlay, and the sound chip through the host's audio.
#pragma once

#include <string>

#include "play/Options.h"
#include "play/Session.h"

namespace quastron::play {

class AudioRing;

// True when a display is named (DISPLAY or WAYLAND_DISPLAY).
bool windowAvailable();

// Whether SDL can show a window a person sees. False, with the reason in `why`, when no
// display is named, or SDL can offer only a video driver that shows nothing (offscreen,
// dummy), as when the named display's server is gone.
bool windowVisible(std::string& why);

// Runs until the window is closed or the quit key is pressed; returns the exit status.
// `audio` (may be null) supplies the console's sound.
int runWindow(Session& session, const Options& options, AudioRing* audio);

}  // namespace quastron::play
