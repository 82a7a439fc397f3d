// The raw keyboard calls reading the emulated controllers: which scancodes the buttons and
// the stick set, when the table changes, and what waiting for a change does to the screen.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "console/Console.h"
#include "console/ViaPins.h"
#include "vecsvga.h"
#include "vectrexInterface.h"
#include "vga.h"
#include "vgakeyboard.h"

namespace {

using quastron::console::Console;

constexpr int kStickFull = 127;  // well past the digital read's thresholds at +-64

// The controllers as a player holds them: buttons 1-4 of each pad as bits 0-3, stick of pad 1.
struct Hold {
    std::uint8_t pad1 = 0, pad2 = 0;
    int x = 0, y = 0;  // -1, 0, +1: left/down, centre, right/up
};

void hold(const Hold& h) {
    auto& pads = Console::instance().controllers();
    for (int b = 0; b < 4; ++b) {
        pads.setButton(0, b, (h.pad1 >> b) & 1);
        pads.setButton(1, b, (h.pad2 >> b) & 1);
    }
    pads.setStick(0, static_cast<std::int8_t>(h.x * kStickFull), static_cast<std::int8_t>(h.y * kStickFull));
}

// The interface library reads the controller once per display frame: end the frame so that
// the next update reads it afresh.
void nextFrame() { v_WaitRecal(); }

std::set<int> keysDown() {
    const char* table = keyboard_getstate();
    std::set<int> down;
    for (int s = 0; s < VGAKEYBOARD_KEYS; ++s) {
        EXPECT_TRUE(table[s] == 0 || table[s] == 1) << "scancode " << s;
        if (table[s]) down.insert(s);
    }
    return down;
}

class Keyboard : public ::testing::Test {
protected:
    Console& console = Console::instance();

    void SetUp() override {
        console.configure(Console::Settings{});
        svgalib_initialised = 0;
        ASSERT_EQ(keyboard_init(), 0);  // the keyboard alone opens the connection too
        settle({});
    }
    void TearDown() override { console.traceGpio(false); }

    // Holds h from the next frame on and lets the layer see it.
    int settle(const Hold& h) {
        hold(h);
        nextFrame();
        return keyboard_update();
    }
};

TEST_F(Keyboard, ButtonsOfBothControllersAndTheStickSetTheirKeys) {
    const struct {
        const char* what;
        Hold hold;
        std::set<int> down;
    } cases[] = {
        {"button 4 of controller 2 alone", {0, 0x08, 0, 0}, {SCANCODE_SPACE}},
        {"button 1 of controller 1", {0x01, 0, 0, 0}, {SCANCODE_F1}},
        {"button 2 of controller 2", {0, 0x02, 0, 0}, {SCANCODE_S}},
        {"buttons 1 and 3 of one, 2 of the other", {0x05, 0x02, 0, 0}, {SCANCODE_F1, SCANCODE_TAB, SCANCODE_S}},
        {"the same button on both", {0x04, 0x04, 0, 0}, {SCANCODE_TAB}},
        {"stick up", {0, 0, 0, 1}, {SCANCODE_CURSORBLOCKUP}},
        {"stick left", {0, 0, -1, 0}, {SCANCODE_CURSORBLOCKLEFT}},
        {"stick to the upper left", {0, 0, -1, 1}, {SCANCODE_CURSORBLOCKUP, SCANCODE_CURSORBLOCKLEFT}},
        {"stick to the lower right", {0, 0, 1, -1}, {SCANCODE_CURSORBLOCKDOWN, SCANCODE_CURSORBLOCKRIGHT}},
        {"everything at once", {0x0F, 0x0F, 1, 1},
         {SCANCODE_F1, SCANCODE_S, SCANCODE_TAB, SCANCODE_SPACE, SCANCODE_CURSORBLOCKUP, SCANCODE_CURSORBLOCKRIGHT}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(settle(c.hold), 1);
        EXPECT_EQ(keysDown(), c.down);
        for (int s : c.down) EXPECT_EQ(keyboard_keypressed(s), 1);
        EXPECT_EQ(keyboard_keypressed(SCANCODE_ESCAPE), 0);
        settle({});
        EXPECT_TRUE(keysDown().empty());
    }
}

// A held key stays down in the table while updates see no change; further updates in the
// same frame read nothing from the console.
TEST_F(Keyboard, AHeldKeyStaysDownWhileNothingChanges) {
    EXPECT_EQ(settle({0, 0, -1, 0}), 1);
    for (int frame = 0; frame < 3; ++frame) {
        nextFrame();
        EXPECT_EQ(keyboard_update(), 0);
        console.traceGpio(true);
        EXPECT_EQ(keyboard_update(), 0);
        EXPECT_TRUE(console.gpioTrace().empty());
        console.traceGpio(false);
        EXPECT_EQ(keysDown(), std::set<int>{SCANCODE_CURSORBLOCKLEFT});
    }
}

// keyboard_clearstate lifts the controller's keys only; the held stick, seen unchanged by
// the next update, does not bring its key back.
TEST_F(Keyboard, ClearstateLiftsTheControllersKeysUntilTheNextChange) {
    EXPECT_EQ(settle({0, 0x01, -1, 0}), 1);
    char* table = keyboard_getstate();
    table[200] = 1;  // an entry the controller never writes
    keyboard_clearstate();
    EXPECT_EQ(keysDown(), std::set<int>{200});
    table[200] = 0;

    nextFrame();
    EXPECT_EQ(keyboard_update(), 0);
    EXPECT_TRUE(keysDown().empty());

    EXPECT_EQ(settle({0, 0x01, 0, 0}), 1);
    EXPECT_EQ(keysDown(), std::set<int>{SCANCODE_F1});
}

// The keypad's diagonals (7, 9, 1, 3) are never set by the controller but are cleared with
// the twelve keys it owns: by every update that sees a change, and by keyboard_clearstate.
// Entries beside them stay as the caller left them.
TEST_F(Keyboard, TheKeypadDiagonalsAreClearedWithTheControllersKeys) {
    constexpr int kDiagonals[] = {71, 73, 79, 81};
    char* table = keyboard_getstate();
    const auto setDiagonalsAndNeighbours = [&] {
        for (const int s : kDiagonals) table[s] = 1;
        table[72] = table[80] = 1;  // keypad 8 and 2: not the controller's
    };
    setDiagonalsAndNeighbours();
    nextFrame();
    EXPECT_EQ(keyboard_update(), 0);  // nothing changed: the table is left alone
    EXPECT_EQ(keysDown(), (std::set<int>{71, 72, 73, 79, 80, 81}));

    EXPECT_EQ(settle({0, 0, 1, 1}), 1);  // a change: the table is rebuilt
    EXPECT_EQ(keysDown(), (std::set<int>{72, 80, SCANCODE_CURSORBLOCKUP, SCANCODE_CURSORBLOCKRIGHT}));

    setDiagonalsAndNeighbours();
    keyboard_clearstate();
    EXPECT_EQ(keysDown(), (std::set<int>{72, 80}));
    table[72] = table[80] = 0;
}

TEST_F(Keyboard, ScancodesOutOfRangeAreReportedAndReadUp) {
    settle({0x0F, 0x0F, -1, 1});
    const struct {
        int scancode;
        int result;
        const char* printed;
    } cases[] = {
        {512, 0, "svgalib: keyboard scancode out of range (512).\n"},
        {-1, 0, "svgalib: keyboard scancode out of range (-1).\n"},
        {INT_MIN, 0, "svgalib: keyboard scancode out of range (-2147483648).\n"},
        {511, 0, ""},
        {SCANCODE_ESCAPE, 0, ""},
        {SCANCODE_SPACE, 1, ""},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.scancode);
        testing::internal::CaptureStdout();
        EXPECT_EQ(keyboard_keypressed(c.scancode), c.result);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
    }
}

// A player watching the screen: presses a button once the console has started a given
// number of refreshes, and notes for each refresh whether the beam was switched on in it.
class Player : public quastron::console::PinListener {
public:
    Player(int pressAfter, int pad, int button) : pressAfter_(pressAfter), pad_(pad), button_(button) {}

    void pinsChanged(const quastron::console::ViaPins& pins, quastron::console::Tick) override {
        if (pins.cb2) litNow_ = true;  // CB2 high: the beam is not blanked
    }
    void refreshStarted(quastron::console::Tick at) override {
        starts.push_back(at);
        lit.push_back(litNow_);
        litNow_ = false;
        if (static_cast<int>(starts.size()) == pressAfter_)
            Console::instance().controllers().setButton(pad_, button_, true);
    }

    std::vector<quastron::console::Tick> starts;
    std::vector<bool> lit;  // per refresh that ended at starts[i]

private:
    int pressAfter_, pad_, button_;
    bool litNow_ = false;
};

TEST_F(Keyboard, WaitingKeepsRefreshingTheScreenUntilTheControllerChanges) {
    vga_setmode(G640x480x256);
    vga_setcolor(3);
    vga_drawline(0, 0, 640, 480);
    ASSERT_EQ(pipelineCounter, 1);

    Player player(4, 1, 3);  // button 4 of controller 2, after four refreshes
    console.via().addListener(&player);
    keyboard_waitforupdate();
    console.via().removeListener(&player);

    // One frame end per refresh period while waiting, and none after the button went down.
    ASSERT_EQ(player.starts.size(), 4u);
    for (std::size_t i = 1; i < player.starts.size(); ++i)
        EXPECT_GE(player.starts[i] - player.starts[i - 1], quastron::console::ticksOfCycles(30000));
    // The queued line was built into the list by the first frame end, and every refresh
    // while waiting showed it.
    EXPECT_EQ(pipelineCounter, 0);
    EXPECT_EQ(player.lit, (std::vector<bool>{true, true, true, true}));
    EXPECT_EQ(keysDown(), std::set<int>{SCANCODE_SPACE});
    // The change has been taken in: the next update sees none.
    nextFrame();
    EXPECT_EQ(keyboard_update(), 0);
}

// Before the connection is open there is no controller to read.
TEST(KeyboardUnstarted, UpdatesTouchNoBus) {
    Console& console = Console::instance();
    console.configure(Console::Settings{});
    svgalib_initialised = 0;
    console.traceGpio(true);
    EXPECT_EQ(keyboard_update(), 0);
    keyboard_waitforupdate();
    EXPECT_TRUE(console.gpioTrace().empty());
    console.traceGpio(false);
}

}  // namespace
