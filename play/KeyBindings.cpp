/*
 * Keeps a table from SDL keys and gamepad buttons to actions and lets a text file change it. The
 * constructor fills in the defaults through bindKey and bindButton; loadKeysConf then reads the
 * file and hands its text to apply, which parses it line by line and writes through the same two
 * functions, so a later binding replaces an earlier one. forKey and forButton look up what an
 * input does, and keysFor goes the other way, from an action to its keys. actionOfName and
 * nameOfAction share the name tables, so what one writes the other can read.
 */
#include "play/KeyBindings.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace quastron::play {

namespace {

using Kind = Action::Kind;

// The bare word "pad" never matches in either direction: actionOfName skips it, since a controller
// action also needs a number and an input, and nameOfAction has already returned for that kind.
constexpr std::array<std::pair<std::string_view, Kind>, 8> kActionNames = {{
    {"nothing", Kind::Nothing},
    {"reset", Kind::Reset},
    {"quit", Kind::Quit},
    {"pause", Kind::Pause},
    {"fullscreen", Kind::Fullscreen},
    {"screenshot", Kind::Screenshot},
    {"help", Kind::Help},
    {"pad", Kind::Pad},
}};

// Indexed by PadKey's value, so the order must match the enum: "left" at index 6 is PadKey::Left.
// actionOfName casts the index to a PadKey and nameOfAction casts it back.
constexpr std::array<std::string_view, kPadKeys> kPadKeyNames = {"button 1", "button 2", "button 3", "button 4",
                                                                 "up",       "down",     "left",     "right"};

Action pad(int n, PadKey k) { return Action{Kind::Pad, {n, k}}; }
Action act(Kind k) { return Action{k, {}}; }

// '\r' counts as blank, so lines ending in CRLF parse like those ending in LF. The result is a
// view into s and must not outlive it.
std::string_view trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// Runs of blanks become one space, so "pad  1   up" reads as "pad 1 up".
std::string squeezed(std::string_view s) {
    std::string out;
    for (char c : trimmed(s)) {
        const bool blank = c == ' ' || c == '\t';
        if (blank && !out.empty() && out.back() == ' ') {
            continue;
        }
        out += blank ? ' ' : c;
    }
    return out;
}

}  // namespace

std::optional<Action> actionOfName(std::string_view name) {
    const std::string n = squeezed(name);
    // The size test must come before n[4] and n[5] are read; the prefix "pad 1 " alone is 6
    // characters. For "pad 2 left", '2' - '1' gives controller index 1, and "left" is found at
    // index 6.
    if (n.rfind("pad ", 0) == 0 && n.size() > 6 && (n[4] == '1' || n[4] == '2') && n[5] == ' ') {
        const std::string_view what = std::string_view(n).substr(6);
        for (int k = 0; k < kPadKeys; ++k) {
            if (what == kPadKeyNames[static_cast<std::size_t>(k)]) {
                return pad(n[4] - '1', static_cast<PadKey>(k));
            }
        }
        return std::nullopt;
    }
    for (const auto& [text, kind] : kActionNames) {
        if (kind != Kind::Pad && n == text) {
            return act(kind);
        }
    }
    return std::nullopt;
}

std::string nameOfAction(const Action& a) {
    if (a.kind == Kind::Pad) {
        // Controllers count from 0 in the code and from 1 in the text. The key indexes the table
        // unchecked, so it must be one of the eight PadKey values.
        return "pad " + std::to_string(a.pad.pad + 1) + " " +
               std::string(kPadKeyNames[static_cast<std::size_t>(a.pad.key)]);
    }
    for (const auto& [text, kind] : kActionNames) {
        if (kind == a.kind) {
            return std::string(text);
        }
    }
    return "nothing";
}

KeyBindings::KeyBindings() {
    // The order here is the order in which keysFor lists keys: for reset, R comes before F5.
    const std::pair<SDL_Keycode, Action> defaults[] = {
        {SDLK_a, pad(0, PadKey::Button1)},   {SDLK_s, pad(0, PadKey::Button2)},   {SDLK_d, pad(0, PadKey::Button3)},
        {SDLK_f, pad(0, PadKey::Button4)},   {SDLK_UP, pad(0, PadKey::Up)},       {SDLK_DOWN, pad(0, PadKey::Down)},
        {SDLK_LEFT, pad(0, PadKey::Left)},   {SDLK_RIGHT, pad(0, PadKey::Right)}, {SDLK_1, pad(1, PadKey::Button1)},
        {SDLK_2, pad(1, PadKey::Button2)},   {SDLK_3, pad(1, PadKey::Button3)},   {SDLK_4, pad(1, PadKey::Button4)},
        {SDLK_i, pad(1, PadKey::Up)},        {SDLK_k, pad(1, PadKey::Down)},      {SDLK_j, pad(1, PadKey::Left)},
        {SDLK_l, pad(1, PadKey::Right)},     {SDLK_r, act(Kind::Reset)},          {SDLK_F5, act(Kind::Reset)},
        {SDLK_ESCAPE, act(Kind::Quit)},      {SDLK_p, act(Kind::Pause)},          {SDLK_PAUSE, act(Kind::Pause)},
        {SDLK_F11, act(Kind::Fullscreen)},   {SDLK_F12, act(Kind::Screenshot)},   {SDLK_F1, act(Kind::Help)},
    };
    for (const auto& [key, action] : defaults) {
        bindKey(key, action);
    }
    bindButton(SDL_CONTROLLER_BUTTON_A, pad(0, PadKey::Button1));
    bindButton(SDL_CONTROLLER_BUTTON_B, pad(0, PadKey::Button2));
    bindButton(SDL_CONTROLLER_BUTTON_X, pad(0, PadKey::Button3));
    bindButton(SDL_CONTROLLER_BUTTON_Y, pad(0, PadKey::Button4));
    bindButton(SDL_CONTROLLER_BUTTON_DPAD_UP, pad(0, PadKey::Up));
    bindButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN, pad(0, PadKey::Down));
    bindButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, pad(0, PadKey::Left));
    bindButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, pad(0, PadKey::Right));
    bindButton(SDL_CONTROLLER_BUTTON_START, act(Kind::Pause));
}

Action KeyBindings::forKey(SDL_Keycode key) const {
    for (const KeyEntry& e : keys_) {
        if (e.key == key) {
            return e.action;
        }
    }
    // An unbound key gives Kind::Nothing, the same answer as a key bound to "nothing".
    return {};
}

Action KeyBindings::forButton(SDL_GameControllerButton button) const {
    // The range check keeps SDL_CONTROLLER_BUTTON_INVALID, which is -1, from indexing the array.
    return button >= 0 && button < SDL_CONTROLLER_BUTTON_MAX ? buttons_[button] : Action{};
}

std::vector<std::string> KeyBindings::keysFor(const Action& a) const {
    std::vector<std::string> names;
    for (const KeyEntry& e : keys_) {
        if (e.action == a) {
            names.emplace_back(SDL_GetKeyName(e.key));
        }
    }
    return names;
}

void KeyBindings::bindKey(SDL_Keycode key, const Action& a) {
    // A key has at most one entry. Rebinding keeps its place in the list, and binding it to
    // nothing leaves the entry there with that action.
    for (KeyEntry& e : keys_) {
        if (e.key == key) {
            e.action = a;
            return;
        }
    }
    keys_.push_back({key, a});
}

void KeyBindings::bindButton(SDL_GameControllerButton button, const Action& a) {
    if (button >= 0 && button < SDL_CONTROLLER_BUTTON_MAX) {
        buttons_[button] = a;
    }
}

void KeyBindings::apply(std::string_view text, std::vector<std::string>& errors) {
    std::size_t number = 0;
    // A last line without '\n' ends at text.size(), which makes start one more than the size and
    // stops the loop.
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Counted before blank and comment lines are skipped, so the number is the line's place in
        // the file.
        ++number;
        // Without a '#', find gives npos and substr keeps the whole line. A '#' cuts the line
        // wherever it stands, even inside a name.
        line = trimmed(line.substr(0, line.find('#')));
        if (line.empty()) {
            continue;
        }
        auto fail = [&](const std::string& why) {
            errors.push_back(std::to_string(number) + ": " + why + ": '" + std::string(line) + "'");
        };
        const std::size_t eq = line.find('=');
        const std::size_t space = line.find_first_of(" \t");
        // The first blank ends the leading word and the first '=' ends the name. In "key Left Ctrl
        // = pad 1 up" the blank is at 3 and the '=' at 14, which leaves "key" and "Left Ctrl".
        // "key=pause" fails, as no blank comes before the '='.
        if (eq == std::string_view::npos || space == std::string_view::npos || space > eq) {
            fail("expected 'key NAME = ACTION' or 'gamepad BUTTON = ACTION'");
            continue;
        }
        const std::string_view what = line.substr(0, space);
        const std::string name = squeezed(line.substr(space, eq - space));
        const std::string actionText = squeezed(line.substr(eq + 1));
        const std::optional<Action> action = actionOfName(actionText);
        // The action is checked before the key or button, so a line with both wrong reports the
        // action alone.
        if (!action) {
            fail("no action '" + actionText + "' (pad 1|2 button 1-4, pad 1|2 up|down|left|right, reset, quit, pause, "
                 "fullscreen, screenshot, help, nothing)");
            continue;
        }
        if (what == "key") {
            const SDL_Keycode key = SDL_GetKeyFromName(name.c_str());
            if (key == SDLK_UNKNOWN) {
                fail("no key named '" + name + "'");
                continue;
            }
            bindKey(key, *action);
        } else if (what == "gamepad") {
            const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(name.c_str());
            if (button == SDL_CONTROLLER_BUTTON_INVALID) {
                fail("no gamepad button named '" + name + "'");
                continue;
            }
            bindButton(button, *action);
        } else {
            fail("a line starts with 'key' or 'gamepad', not '" + std::string(what) + "'");
        }
    }
}

std::string keysConfPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative or empty XDG_CONFIG_HOME is passed over in favour of HOME.
    if (config != nullptr && *config == '/') {
        return std::string(config) + "/quastron/keys.conf";
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') {
        return std::string(home) + "/.config/quastron/keys.conf";
    }
    // loadKeysConf takes an empty path as nothing to read, so the defaults stay.
    return {};
}

std::vector<std::string> loadKeysConf(const std::string& path, KeyBindings& bindings) {
    std::vector<std::string> report;
    if (path.empty()) {
        return report;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // Having no keys.conf is the ordinary case and is not reported; other failures to open it
        // are.
        if (errno != ENOENT) {
            report.push_back(path + ": cannot read: " + std::strerror(errno));
        }
        return report;
    }
    std::ostringstream s;
    // An empty file sets the stream's fail bit here, but str() still returns an empty text, and
    // apply then changes nothing.
    s << in.rdbuf();
    std::vector<std::string> errors;
    bindings.apply(s.str(), errors);
    for (const std::string& e : errors) {
        // The errors already begin with their line number, so this gives "PATH:3: no key named
        // ...".
        report.push_back(path + ":" + e);
    }
    return report;
}

}  // namespace quastron::play
