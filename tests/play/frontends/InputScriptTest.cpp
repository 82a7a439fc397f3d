/*
 * Follows input scripts from text to controller state. parseInputScript turns lines into events
 * sorted by time in microseconds, or fails with a message, and can also collect warnings about
 * valid but doubtful scripts. InputPlayer then applies those events to a PadState as the clock
 * advances. Scripts number controllers and buttons from 1, while events and pads count from 0.
 */
#include <gtest/gtest.h>

#include "play/InputScript.h"

namespace quastron::play {
namespace {

using Kind = InputEvent::Kind;

TEST(InputScript, ParsesEveryEventKindInTimeOrder) {
    std::string error;
    const auto events = parseInputScript(
        "# opening\n"
        "\n"
        "1.5s stick 1 127 -128   # full right, full down\n"
        "0.5s press 1 4\n"
        "700ms\trelease 1 4\r\n"
        "1s tap 2 1 150ms\n"
        "1s tap 1 2\n"
        "3s reset",
        error);
    ASSERT_TRUE(events) << error;
    // "press 1 4" becomes controller 0, button 3. A tap expands into a press and a release: 150 ms
    // after 1 s gives 1150000, and without a duration the release follows 100 ms later, at
    // 1100000. The two presses at 1 s keep their script order.
    const std::vector<InputEvent> expected = {
        {500000, Kind::Press, 0, 3, 0, 0},      {700000, Kind::Release, 0, 3, 0, 0},
        {1000000, Kind::Press, 1, 0, 0, 0},     {1000000, Kind::Press, 0, 1, 0, 0},
        {1100000, Kind::Release, 0, 1, 0, 0},   {1150000, Kind::Release, 1, 0, 0, 0},
        {1500000, Kind::Stick, 0, 0, 127, -128}, {3000000, Kind::Reset, 0, 0, 0, 0},
    };
    EXPECT_EQ(*events, expected);
}

TEST(InputScript, RejectsBadLinesSayingWhichAndWhy) {
    struct Case {
        const char* script;
        const char* says;
    };
    // Each expected text is only a fragment searched for in the message, so wording around it can
    // change freely.
    const Case cases[] = {
        {"press 1 1", "line 1: a time"},
        {"1s reset\n2s", "line 2: an event must follow"},
        {"\n\n1s jump 1", "line 3: unknown event 'jump'"},
        {"1s press 3 1", "controller must be 1 or 2"},
        {"1s press 1 5", "button 1 to 4"},
        {"1s press 1", "takes a controller"},
        {"1s stick 1 128 0", "from -128 to 127"},
        {"1s stick 1 0", "stick takes"},
        {"1s tap 1 1 soon", "duration"},
        {"-1s reset", "a time"},
        {"1x reset", "a time"},
        {"1s reset now", "reset takes nothing"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parseInputScript(c.script, error)) << c.script;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.script << " -> " << error;
    }
}

// Valid scripts that are probably not what was meant: each warning names its line.
TEST(InputScript, WarnsOfEventsOutOfOrderAndBeyondTheEnd) {
    struct Case {
        const char* script;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {"0.5s press 1 4\n1s tap 1 1\n2s reset", {}},
        {"1s press 1 4   # a tap's own release does not count\n1s tap 1 1 2s\n1.5s release 1 4", {}},
        {"# first\n2s press 1 4\n\n1.5s release 1 4",
         {"line 4: the event at 1.5 s comes before line 2's at 2 s; events are played in time order"}},
        {"1s press 1 1\n3.5s reset", {"line 2: the event at 3.5 s is not reached: the run ends at 3 s"}},
        // An event at the very end is not reached either: the run ends before it tells.
        {"1s press 1 1\n3s reset\n#\n4s stick 1 0 0\n3100ms release 1 1",
         {"line 5: the event at 3.1 s comes before line 4's at 4 s; events are played in time order",
          "line 2: this and 2 more lines' events, from 3 s on, are not reached: the run ends at 3 s"}},
    };
    for (const Case& c : cases) {
        std::string error;
        std::vector<std::string> warnings;
        const auto events = parseInputScript(c.script, error, &warnings, 3000000);
        ASSERT_TRUE(events) << c.script << ": " << error;
        EXPECT_EQ(warnings, c.warnings) << c.script;
    }
    // Out of order, the events still play in time order.
    std::string error;
    const auto events = parseInputScript("2s press 1 4\n1.5s release 1 4", error);
    ASSERT_TRUE(events);
    EXPECT_EQ(events->front().atMicros, 1500000u);
}

TEST(InputScript, PlayerAppliesEventsAsTimePasses) {
    std::string error;
    auto events = parseInputScript("0.1s press 1 1\n0.1s press 2 4\n0.2s stick 1 -50 60\n0.3s release 1 1\n0.4s reset", error);
    ASSERT_TRUE(events);
    InputPlayer player(*events);
    PadState pads;
    // One microsecond before the first events, so nothing may change yet.
    EXPECT_FALSE(player.advanceTo(99999, pads));
    EXPECT_EQ(pads, PadState{});
    // One call catches up on everything due, including the event at exactly 200000.
    EXPECT_FALSE(player.advanceTo(200000, pads));
    // Buttons are a bit mask: button 1 is bit 0 (0x01), button 4 is bit 3 (0x08).
    EXPECT_EQ(pads.buttons[0], 0x01);
    EXPECT_EQ(pads.buttons[1], 0x08);
    EXPECT_EQ(pads.stickX[0], -50);
    EXPECT_EQ(pads.stickY[0], 60);
    EXPECT_FALSE(player.advanceTo(300000, pads));
    EXPECT_EQ(pads.buttons[0], 0x00);
    EXPECT_FALSE(player.finished());
    // The reset shows up as the return value, not in the pads. It was due at 0.4 s and is still
    // reported by this late call.
    EXPECT_TRUE(player.advanceTo(1000000, pads));
    EXPECT_TRUE(player.finished());
    EXPECT_FALSE(player.advanceTo(2000000, pads));  // a reset is pressed once
}

}  // namespace
}  // namespace quastron::play
