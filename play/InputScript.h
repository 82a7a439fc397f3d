// Timed controller input for unattended runs: a small text format, one event a line.
//
//   # a comment; blank lines are ignored
//   0.5s   press 1 4        controller 1, button 4 down
//   700ms  release 1 4
//   1s     tap 2 1 150ms    controller 2, button 1 down for 150 ms (100 ms if not given)
//   1.2s   stick 1 127 0    controller 1's stick full right (x, y from -128 to 127, y up)
//   3s     reset            the console's reset button
//
// Times are console time since power-up, in s or ms (decimals allowed).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quastron::play {

// What the player holds: button bits per controller (bit 0 = button 1, set = down) and
// the sticks' positions.
struct PadState {
    std::array<std::uint8_t, 2> buttons{};
    std::array<std::int8_t, 2> stickX{};
    std::array<std::int8_t, 2> stickY{};
    bool operator==(const PadState&) const = default;
};

struct InputEvent {
    enum class Kind : std::uint8_t { Press, Release, Stick, Reset };
    std::uint64_t atMicros = 0;
    Kind kind = Kind::Press;
    int pad = 0;     // 0 or 1
    int button = 0;  // 0-3
    std::int8_t x = 0, y = 0;
    bool operator==(const InputEvent&) const = default;
};

// The events in time order (events at the same time keep the script's order), or nothing
// with `error` saying which line is wrong and why. A script that is valid but probably not
// what was meant adds to `warnings`, each naming its line: an event earlier than the line
// before it (it is still played in time order), and an event at or after `endMicros`,
// which a run of that length never reaches.
std::optional<std::vector<InputEvent>> parseInputScript(std::string_view text, std::string& error,
                                                        std::vector<std::string>* warnings = nullptr,
                                                        std::uint64_t endMicros = UINT64_MAX);

// Plays a script against console time.
class InputPlayer {
public:
    explicit InputPlayer(std::vector<InputEvent> events) : events_(std::move(events)) {}
    // Applies every event due by `micros` to `pads`; true when a reset was among them.
    bool advanceTo(std::uint64_t micros, PadState& pads);
    bool finished() const { return next_ >= events_.size(); }

private:
    std::vector<InputEvent> events_;
    std::size_t next_ = 0;
};

}  // namespace quastron::play
