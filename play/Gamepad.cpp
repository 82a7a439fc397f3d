/*
 * Keeps at most one SDL game controller open and merges its state into a PadState that may already
 * hold other input. onEvent follows devices as they come and go, while addTo polls the open pad:
 * its buttons are combined with those already held, but a stick that is already pushed is left
 * alone.
 */
#include "play/Gamepad.h"

#include <algorithm>

namespace quastron::play {

void Gamepad::openFirst() {
    for (int i = 0; pad_ == nullptr && i < SDL_NumJoysticks(); ++i) {
        if (SDL_IsGameController(i)) {
            // A device that fails to open leaves pad_ null, so the loop tries the next one.
            pad_ = SDL_GameControllerOpen(i);
        }
    }
}

void Gamepad::close() {
    if (pad_ != nullptr) {
        SDL_GameControllerClose(pad_);
        pad_ = nullptr;
    }
}

bool Gamepad::onEvent(const SDL_Event& e) {
    if (e.type == SDL_CONTROLLERDEVICEADDED) {
        openFirst();
        return true;
    }
    if (e.type == SDL_CONTROLLERDEVICEREMOVED) {
        // A removal event carries an instance id, not a device index, so it is compared with the
        // open pad's own id.
        if (pad_ != nullptr && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad_)) == e.cdevice.which) {
            close();
            openFirst();  // another one still plugged in takes over
        }
        return true;
    }
    return false;
}

void Gamepad::addTo(PadState& p, const KeyBindings& bindings) const {
    if (pad_ == nullptr) {
        return;
    }
    HeldKeys held;
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
        const auto button = static_cast<SDL_GameControllerButton>(b);
        const Action a = bindings.forButton(button);
        if (a.kind == Action::Kind::Pad && SDL_GameControllerGetButton(pad_, button)) {
            held.set(a.pad, true);
        }
    }
    const PadState buttons = held.pads();
    for (int n = 0; n < 2; ++n) {
        p.buttons[n] |= buttons.buttons[n];
        if (p.stickX[n] == 0 && p.stickY[n] == 0) {
            p.stickX[n] = buttons.stickX[n];
            p.stickY[n] = buttons.stickY[n];
        }
    }
    if (p.stickX[0] == 0 && p.stickY[0] == 0) {
        // SDL's axes run -32768..32767 with y downwards; the console's stick y is up.
        const int x = SDL_GameControllerGetAxis(pad_, SDL_CONTROLLER_AXIS_LEFTX) / 256;
        // Adding 1 before negating keeps the result in range: -32768 gives 32767 / 256 = 127, and
        // 32767 gives -32768 / 256 = -128.
        const int y = -(SDL_GameControllerGetAxis(pad_, SDL_CONTROLLER_AXIS_LEFTY) + 1) / 256;
        p.stickX[0] = static_cast<std::int8_t>(std::clamp(x, -128, 127));
        p.stickY[0] = static_cast<std::int8_t>(std::clamp(y, -128, 127));
    }
}

}  // namespace quastron::play
