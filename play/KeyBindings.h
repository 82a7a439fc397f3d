// The window's keys and gamepad buttons: what each one does, the defaults, and the
// player's own bindings from keys.conf.
//
// keys.conf ($XDG_CONFIG_HOME/quastron/keys.conf, else ~/.config/quastron/keys.conf) holds
// one binding a line; '#' starts a comment, blank lines are skipped, and a line replaces
// what the defaults or an earlier line gave that key or button:
//
//     key Space = pad 1 button 4        # SDL's key names: A, Space, Left Ctrl, Keypad 8, F5
//     key W = pad 1 up                  # a stick direction: up, down, left, right
//     key A = nothing                   # unbind a default
//     key Pause = pause                 # window actions: quit pause fullscreen screenshot help reset
//     gamepad x = pad 1 button 1        # SDL's button names: a b x y back start leftshoulder dpup ...
//
// Controllers are "pad 1" and "pad 2", buttons 1 to 4.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "play/Keys.h"

namespace quastron::play {

struct Action {
    enum class Kind : std::uint8_t { Nothing, Pad, Reset, Quit, Pause, Fullscreen, Screenshot, Help };
    Kind kind = Kind::Nothing;
    PadKeyBinding pad{0, PadKey::Button1};  // for Kind::Pad
    bool operator==(const Action& o) const {
        return kind == o.kind && (kind != Kind::Pad || (pad.pad == o.pad.pad && pad.key == o.pad.key));
    }
};

// "pad 1 button 4", "pad 2 left", "pause", "nothing", ...; nullopt for anything else.
std::optional<Action> actionOfName(std::string_view name);
// The name keys.conf uses for `a`.
std::string nameOfAction(const Action& a);

class KeyBindings {
public:
    // The defaults: controller 1 on A S D F and the arrows, controller 2 on 1 2 3 4 and
    // I J K L, R reset, Esc quit, P pause, F11 and Alt+Enter full screen, F12 screenshot,
    // F1 help; a gamepad's A B X Y are controller 1's buttons 1-4, its pad the stick,
    // Start pauses.
    KeyBindings();

    Action forKey(SDL_Keycode key) const;
    Action forButton(SDL_GameControllerButton button) const;
    // The keys bound to `a`, by SDL's names, in the order they were bound.
    std::vector<std::string> keysFor(const Action& a) const;

    void bindKey(SDL_Keycode key, const Action& a);
    void bindButton(SDL_GameControllerButton button, const Action& a);

    // Reads keys.conf text: each good line binds, each bad one adds "LINE: why" to `errors`.
    void apply(std::string_view text, std::vector<std::string>& errors);

private:
    struct KeyEntry {
        SDL_Keycode key;
        Action action;
    };
    std::vector<KeyEntry> keys_;
    Action buttons_[SDL_CONTROLLER_BUTTON_MAX]{};
};

// Where keys.conf lives: $XDG_CONFIG_HOME/quastron/keys.conf, or ~/.config/quastron/keys.conf;
// empty when neither variable is set.
std::string keysConfPath();

// Reads `path` into `bindings` when it exists; returns the lines to report (each names the
// file and the line), a file that cannot be read among them.
std::vector<std::string> loadKeysConf(const std::string& path, KeyBindings& bindings);

}  // namespace quastron::play
