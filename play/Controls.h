// What the controller's inputs do in each program the launcher runs, for the window's help
// overlay: the overlay names the keys bound to each input, so it stays right after keys.conf
// changes them.
#pragma once

#include <string>
#include <vector>

#include "play/KeyBindings.h"

namespace quastron::play {

// The overlay's lines for `program`: one per control (its keys, then what it does), then
// the window's own keys. A program without a description gets the controller's inputs.
std::vector<std::string> helpOverlay(const std::string& program, const KeyBindings& bindings);

// The window's short key line under the tube.
inline constexpr const char* kWindowKeyLine = "F1 keys | P pause | F11 full screen | F12 screenshot | Esc quit";

}  // namespace quastron::play
