/*
 * Switches a window to full screen and back in one of two ways, depending on whether a window
 * manager is running. windowManaged looks for one on an X display, and setFullscreen then either
 * asks SDL or resizes the window itself. The object remembers the way taken and the window's
 * former place, so that leaving undoes what entering did.
 */
#include "play/WindowPlacement.h"

#include <SDL_syswm.h>

#include <algorithm>

#ifdef QUASTRON_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace quastron::play {

bool windowManaged(SDL_Window* window) {
#ifdef QUASTRON_HAVE_X11
    SDL_SysWMinfo info;
    // SDL reads the version from the struct before filling it, so this must come first.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return true;
    }
    // A window manager that follows the common conventions names its own window in this
    // property of the root window.
    Display* display = info.info.x11.display;
    // True asks only for an atom that already exists: when no client has ever named it, the root
    // window cannot have the property.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) {
        return false;
    }
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const int got = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                       &format, &items, &after, &data);
    const bool managed = got == Success && type == XA_WINDOW && items == 1;
    if (data != nullptr) {
        XFree(data);
    }
    return managed;
#else
    (void)window;
    return true;
#endif
}

void WindowPlacement::setFullscreen(bool on) {
    if (on == fullscreen_) {
        return;
    }
    if (on) {
        // Saved before anything is changed, for the way back.
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
        // Decided at each entry and kept until the exit, so a window manager started meanwhile
        // does not change how the window is put back.
        covering_ = !windowManaged(window_);
        if (covering_) {
            SDL_Rect display{};
            // SDL gives a negative index when it cannot tell the display; the first one is taken
            // then. If this fails, fullscreen_ stays false and the next call tries again.
            if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &display) != 0) {
                return;
            }
            SDL_SetWindowBordered(window_, SDL_FALSE);
            SDL_SetWindowPosition(window_, display.x, display.y);
            SDL_SetWindowSize(window_, display.w, display.h);
            SDL_RaiseWindow(window_);
        } else if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
            return;
        }
    } else if (covering_) {
        SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
        SDL_SetWindowBordered(window_, SDL_TRUE);
    } else {
        SDL_SetWindowFullscreen(window_, 0);
    }
    fullscreen_ = on;
}

}  // namespace quastron::play
