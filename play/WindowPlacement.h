// Full screen and back for the window, with and without a window manager. SDL's own full
// screen asks the window manager to do it; on an X server without one (a kiosk, a bare
// server, Xvfb) nothing would answer, so there the window itself is made borderless and
// laid over the whole display, and put back where it was afterwards.
#pragma once

#include <SDL.h>

namespace quastron::play {

class WindowPlacement {
public:
    explicit WindowPlacement(SDL_Window* window) : window_(window) {}

    bool fullscreen() const { return fullscreen_; }
    void setFullscreen(bool on);

private:
    SDL_Window* window_;
    bool fullscreen_ = false;
    bool covering_ = false;  // full screen by covering the display ourselves
    SDL_Rect windowed_{};    // where the window was before
};

// True when a window manager looks after `window`'s display (always, where it cannot be told).
bool windowManaged(SDL_Window* window);

}  // namespace quastron::play
