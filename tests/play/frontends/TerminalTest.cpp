/*
 * Checks the terminal front end's parts without a terminal: bytes go through TerminalKeys to
 * become presses, KeyHolder turns timed presses into a pad state, HeldKeys combines keys that are
 * down together, and terminalFrame builds the text to print. Times are passed in as values, so no
 * test sleeps.
 */
#include <gtest/gtest.h>

#include "play/Terminal.h"

namespace quastron::play {
namespace {

using Action = TerminalKeys::Action;

std::vector<std::pair<Action, PadKeyBinding>> flat(const std::vector<TerminalKeys::Press>& presses) {
    std::vector<std::pair<Action, PadKeyBinding>> out;
    for (const auto& p : presses) {
        out.emplace_back(p.action, p.binding);
    }
    return out;
}

// The presses must match in number and order. Pad and key are compared for Action::Pad alone, as
// Reset and Quit are written with an empty binding.
bool same(const std::vector<TerminalKeys::Press>& got, std::initializer_list<std::pair<Action, PadKeyBinding>> want) {
    const auto g = flat(got);
    if (g.size() != want.size()) {
        return false;
    }
    std::size_t i = 0;
    for (const auto& w : want) {
        if (g[i].first != w.first ||
            (w.first == Action::Pad && (g[i].second.pad != w.second.pad || g[i].second.key != w.second.key))) {
            return false;
        }
        ++i;
    }
    return true;
}

TEST(TerminalKeys, DecodesLettersArrowsAndControlKeys) {
    TerminalKeys keys;
    EXPECT_TRUE(same(keys.feed("aS"), {{Action::Pad, {0, PadKey::Button1}}, {Action::Pad, {0, PadKey::Button2}}}));
    // Terminals send arrows as ESC [ or ESC O depending on their cursor key mode, so both forms
    // must decode.
    EXPECT_TRUE(same(keys.feed("\x1b[A\x1bOD"), {{Action::Pad, {0, PadKey::Up}}, {Action::Pad, {0, PadKey::Left}}}));
    EXPECT_TRUE(same(keys.feed("\x1b[1;5C"), {{Action::Pad, {0, PadKey::Right}}}));  // with Ctrl held
    EXPECT_TRUE(same(keys.feed("4jRq"), {{Action::Pad, {1, PadKey::Button4}}, {Action::Pad, {1, PadKey::Left}},
                                         {Action::Reset, {}}, {Action::Quit, {}}}));
    EXPECT_TRUE(same(keys.feed("x\x1b[5~"), {}));  // unbound keys are ignored
}

TEST(TerminalKeys, EscapeSequenceSplitBetweenReadsIsCompleted) {
    TerminalKeys keys;
    // The same decoder gets all three reads. The "d" comes out at once while the ESC is kept; "["
    // still completes nothing, and "B" then makes it Down.
    EXPECT_TRUE(same(keys.feed("d\x1b"), {{Action::Pad, {0, PadKey::Button3}}}));
    EXPECT_TRUE(same(keys.feed("["), {}));
    EXPECT_TRUE(same(keys.feed("Bf"), {{Action::Pad, {0, PadKey::Down}}, {Action::Pad, {0, PadKey::Button4}}}));
}

TEST(KeyHolder, PressHoldsItsKeyForAWhileAndRepeatsExtendIt) {
    using namespace std::chrono;
    KeyHolder holder{milliseconds(250)};
    const auto t0 = steady_clock::time_point{} + seconds(100);
    holder.press({0, PadKey::Button2}, t0);
    holder.press({0, PadKey::Up}, t0);
    holder.press({1, PadKey::Left}, t0 + milliseconds(100));
    // With a hold of 250 ms, the keys pressed at t0 are down at 249 and up at exactly 250. Pad 1's
    // Left, pressed at 100, lasts until 350.
    PadState p = holder.padsAt(t0 + milliseconds(249));
    EXPECT_EQ(p.buttons[0], 0x02);
    EXPECT_EQ(p.stickY[0], 127);
    EXPECT_EQ(p.stickX[1], -128);
    p = holder.padsAt(t0 + milliseconds(250));
    EXPECT_EQ(p.buttons[0], 0x00);
    EXPECT_EQ(p.stickY[0], 0);
    EXPECT_EQ(p.stickX[1], -128);
    // The hold counts from the time given with the press: 240 + 250 = 490, so the button is still
    // down at 480.
    holder.press({0, PadKey::Button2}, t0 + milliseconds(240));  // auto-repeat
    EXPECT_EQ(holder.padsAt(t0 + milliseconds(480)).buttons[0], 0x02);
}

TEST(HeldKeys, OppositeDirectionsCancel) {
    HeldKeys h;
    h.set({0, PadKey::Left}, true);
    h.set({0, PadKey::Right}, true);
    h.set({0, PadKey::Down}, true);
    EXPECT_EQ(h.pads().stickX[0], 0);
    EXPECT_EQ(h.pads().stickY[0], -128);
}

TEST(TerminalFrame, StatusLineIsCutToTheWidth) {
    // The last line ends without a line break, which on a terminal's bottom row would scroll the
    // picture up.
    const std::string f = terminalFrame({"ab", "cd"}, "0123456789", 4);
    EXPECT_EQ(f, "\x1b[Hab\r\ncd\r\n\x1b[7m0123\x1b[0m\x1b[K");
}

}  // namespace
}  // namespace quastron::play
