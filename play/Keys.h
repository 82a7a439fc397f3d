// Which host keys stand for which controller inputs, shared by the window and the terminal.
//
//   controller 1: buttons 1-4 on A S D F, stick on the arrow keys
//   controller 2: buttons 1-4 on 1 2 3 4, stick on I (up) K (down) J (left) L (right)
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "play/InputScript.h"

namespace quastron::play {

enum class PadKey : std::uint8_t { Button1, Button2, Button3, Button4, Up, Down, Left, Right };
inline constexpr int kPadKeys = 8;

struct PadKeyBinding {
    int pad;  // 0 or 1
    PadKey key;
};

// The binding of a printable key (either case), if it has one.
std::optional<PadKeyBinding> bindingOfChar(char c);

inline constexpr const char* kKeyHelp =
    "pad 1: A S D F buttons, arrows stick | pad 2: 1 2 3 4, I J K L | R reset";

// Keys held now, turned into what the controllers see: a stick pushed fully one way while
// its key is held (both ways at once cancel).
struct HeldKeys {
    std::array<std::array<bool, kPadKeys>, 2> held{};

    void set(const PadKeyBinding& b, bool down) { held[b.pad][static_cast<int>(b.key)] = down; }
    PadState pads() const;
};

}  // namespace quastron::play
