/*
 * Maps typed characters to controller inputs through a fixed table, and turns the set of held keys
 * into the button bits and stick positions of both controllers.
 */
#include "play/Keys.h"

namespace quastron::play {

namespace {

struct CharBinding {
    char c;
    PadKeyBinding binding;
};

constexpr CharBinding kCharBindings[] = {
    {'a', {0, PadKey::Button1}}, {'s', {0, PadKey::Button2}}, {'d', {0, PadKey::Button3}},
    {'f', {0, PadKey::Button4}}, {'1', {1, PadKey::Button1}}, {'2', {1, PadKey::Button2}},
    {'3', {1, PadKey::Button3}}, {'4', {1, PadKey::Button4}}, {'i', {1, PadKey::Up}},
    {'k', {1, PadKey::Down}},    {'j', {1, PadKey::Left}},    {'l', {1, PadKey::Right}},
};

constexpr std::int8_t kStickFull = 127;
// One further from zero than kStickFull: these are the two ends of a signed byte.
constexpr std::int8_t kStickFullNegative = -128;

std::int8_t axis(bool plus, bool minus) {
    // Equal flags mean that neither or both directions are held, and the stick rests at the
    // centre.
    if (plus == minus) {
        return 0;
    }
    return plus ? kStickFull : kStickFullNegative;
}

}  // namespace

std::optional<PadKeyBinding> bindingOfChar(char c) {
    if (c >= 'A' && c <= 'Z') {
        c = static_cast<char>(c - 'A' + 'a');
    }
    for (const CharBinding& b : kCharBindings) {
        if (b.c == c) {
            return b.binding;
        }
    }
    return std::nullopt;
}

PadState HeldKeys::pads() const {
    PadState p;
    for (int pad = 0; pad < 2; ++pad) {
        const auto& h = held[pad];
        // Button1 to Button4 are PadKey values 0 to 3, so b serves as both key index and bit
        // number: Button3 sets 1 << 2, which is 4.
        for (int b = 0; b < 4; ++b) {
            if (h[b]) {
                p.buttons[pad] |= static_cast<std::uint8_t>(1u << b);
            }
        }
        p.stickX[pad] = axis(h[static_cast<int>(PadKey::Right)], h[static_cast<int>(PadKey::Left)]);
        p.stickY[pad] = axis(h[static_cast<int>(PadKey::Up)], h[static_cast<int>(PadKey::Down)]);
    }
    return p;
}

}  // namespace quastron::play
