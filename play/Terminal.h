// The terminal front end: the tube in Braille cells at the terminal's size, a help line
// at the bottom, keys from the terminal.
//
// Terminals report key presses but never releases, so a key counts as held for a short
// while after each press (a held key's auto-repeat keeps it held). The terminal's modes
// are restored on every way out: a normal exit, Ctrl-C and the other ending signals, and
// a crash.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "play/Keys.h"
#include "play/Options.h"
#include "play/Session.h"

namespace quastron::play {

// Turns the terminal's input bytes into key presses.
class TerminalKeys {
public:
    enum class Action : std::uint8_t { None, Pad, Reset, Quit };
    struct Press {
        Action action = Action::None;
        PadKeyBinding binding{0, PadKey::Button1};
    };
    // The presses in `bytes` (an escape sequence split between two reads is completed by
    // the next).
    std::vector<Press> feed(std::string_view bytes);

private:
    std::string pending_;
};

// Held-key timing: a press holds its key for `hold` from the time of the press.
class KeyHolder {
public:
    explicit KeyHolder(std::chrono::milliseconds hold) : hold_(hold) {}
    void press(const PadKeyBinding& b, std::chrono::steady_clock::time_point at);
    PadState padsAt(std::chrono::steady_clock::time_point at) const;

private:
    std::chrono::milliseconds hold_;
    std::array<std::array<std::chrono::steady_clock::time_point, kPadKeys>, 2> until_{};
};

// The whole screen for one picture: cursor home, the Braille rows, the help line.
std::string terminalFrame(const std::vector<std::string>& rows, const std::string& status, int columns);
// The same into `out`, which keeps its storage from one frame to the next.
void terminalFrameInto(std::string& out, const std::vector<std::string>& rows, const std::string& status, int columns);

// Puts the terminal in raw mode on the alternate screen and arranges for it to be put back
// at exit, on ending signals and on crashes; the program's standard output goes to `log`
// (nothing kept when empty). False, with the reason on standard error, when standard input
// or output is not a terminal or the log cannot be written.
bool enterTerminal(const std::string& log);
// Puts it back (safe to call from a signal handler, and more than once).
void restoreTerminal();

// Runs until the quit key; returns the exit status.
int runTerminal(Session& session, const Options& options);

}  // namespace quastron::play
