/*
 * Builds the help overlay's text by looking up the keys bound to each input at the time of the
 * call. helpOverlay picks a control table by program name, turns its entries into pairs of key
 * text and meaning, appends the window's own actions, and pads the pairs into two columns. The
 * tables hold inputs, not key names.
 */
#include "play/Controls.h"

#include <algorithm>

namespace quastron::play {

namespace {

struct Control {
    std::vector<Action> inputs;  // one meaning, maybe several inputs (turn: left and right)
    // May be null; helpOverlay then shows the name of the first input, so inputs must not be
    // empty.
    const char* meaning;
};

Action padInput(PadKey k) { return Action{Action::Kind::Pad, {0, k}}; }

// The game reads controller 1's stick and either controller's buttons: button 1 is its
// abort key (F1 on a PC), 2 the bomb (S), 3 the shield (Tab), 4 fire (Space); the stick
// left and right turns, down thrusts along the nose and up against it.
std::vector<Control> gameControls() {
    return {
        {{padInput(PadKey::Left), padInput(PadKey::Right)}, "turn"},
        {{padInput(PadKey::Down)}, "thrust"},
        {{padInput(PadKey::Up)}, "thrust backwards"},
        {{padInput(PadKey::Button4)}, "fire"},
        {{padInput(PadKey::Button3)}, "shield"},
        {{padInput(PadKey::Button2)}, "bomb"},
        {{padInput(PadKey::Button1)}, "abort the game"},
    };
}

std::vector<Control> demoControls() {
    return {
        {{padInput(PadKey::Left), padInput(PadKey::Right)}, "turn the ship"},
        {{padInput(PadKey::Button1)}, "tone, brighter lines"},
    };
}

std::vector<Control> controllerInputs() {
    std::vector<Control> c;
    // The cast relies on PadKey's values running from 0 to kPadKeys - 1 without gaps.
    for (int k = 0; k < kPadKeys; ++k) {
        c.push_back({{padInput(static_cast<PadKey>(k))}, nullptr});
    }
    return c;
}

std::string keysOf(const std::vector<Action>& inputs, const KeyBindings& bindings) {
    std::string keys;
    for (const Action& a : inputs) {
        for (const std::string& k : bindings.keysFor(a)) {
            // The space goes before each key but the first, across inputs too, so two inputs with
            // one key each give two words.
            keys += (keys.empty() ? "" : " ") + k;
        }
    }
    return keys.empty() ? "(no key)" : keys;
}

}  // namespace

std::vector<std::string> helpOverlay(const std::string& program, const KeyBindings& bindings) {
    const std::vector<Control> controls = program == "quastron" ? gameControls()
                                          : program == "demo"   ? demoControls()
                                                                : controllerInputs();
    std::vector<std::pair<std::string, std::string>> rows;
    for (const Control& c : controls) {
        rows.emplace_back(keysOf(c.inputs, bindings), c.meaning ? c.meaning : nameOfAction(c.inputs.front()));
    }
    if (program == "quastron") {
        // Fixed text that does not go through the bindings, so it stays the same when keys change.
        rows.emplace_back("4 buttons", "quit the game");
    }
    const std::pair<Action::Kind, const char*> window[] = {
        {Action::Kind::Quit, "quit"},           {Action::Kind::Pause, "pause"},
        {Action::Kind::Fullscreen, "full screen"}, {Action::Kind::Screenshot, "screenshot"},
        {Action::Kind::Reset, "reset the console"}, {Action::Kind::Help, "this help"},
    };
    for (const auto& [kind, meaning] : window) {
        rows.emplace_back(keysOf({Action{kind, {}}}, bindings), meaning);
    }
    std::size_t width = 0;
    for (const auto& r : rows) {
        width = std::max(width, r.first.size());
    }
    std::vector<std::string> lines{program.empty() ? "Keys" : program + " keys", ""};
    for (const auto& [keys, meaning] : rows) {
        // With a width of 8, "Esc" gets 8 + 3 - 3 = 8 spaces and the widest entry gets 3. The
        // count cannot fall below 3, because width is the maximum over these same rows.
        lines.push_back(keys + std::string(width + 3 - keys.size(), ' ') + meaning);
    }
    return lines;
}

}  // namespace quastron::play
