// Gamepads for the window: the first one found drives what its bindings say (controller 1
// by default, its left stick controller 1's stick), and one plugged in while playing is
// taken up at once; when it goes, the next one attached takes its place.
#pragma once

#include <SDL.h>

#include "play/KeyBindings.h"

namespace quastron::play {

class Gamepad {
public:
    Gamepad() = default;
    ~Gamepad() { close(); }
    Gamepad(const Gamepad&) = delete;
    Gamepad& operator=(const Gamepad&) = delete;

    // Opens the first game controller attached, if none is open.
    void openFirst();
    // Device events: plugged in, pulled out. Returns true when the event was one of them.
    bool onEvent(const SDL_Event& e);
    bool open() const { return pad_ != nullptr; }
    // Adds the pad's held buttons (those bound to a controller input) and its left stick
    // (controller 1's, unless keys already push it) to `p`. Buttons bound to a window
    // action act on their SDL_CONTROLLERBUTTONDOWN event instead.
    void addTo(PadState& p, const KeyBindings& bindings) const;

private:
    void close();
    SDL_GameController* pad_ = nullptr;
};

}  // namespace quastron::play
