// The adapter: world to screen mapping, polylines, keys, start-up and the status line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "game_fixture.h"

namespace {

using display_double::Call;
using display_double::Op;
using ::testing::ElementsAre;

class Adapter : public ::testing::Test {
protected:
    // The pen in current_x and current_y is not reset here, so a test that reads it must move or
    // set it first.
    void SetUp() override { display_double::Reset(); }
};

// The expected values fit a centre of (320, 248) and 232 pixels per 8192 world units, with y
// turned upside down. For 8492 that gives 240.5, cut to 240, so x becomes 560, and y for -8492
// becomes 488. At -35 the offset is 0.99 and drops to 0; at -36 it is 1.02 and moves one pixel.
TEST_F(Adapter, WorldPointsMapOntoTheScreenTruncating) {
    struct Case { int32_t x, y, sx, sy; };
    for (Case c : {Case{0, 0, 320, 248}, Case{8492, -8492, 560, 488}, Case{-8492, 8492, 80, 8},
                   Case{-1, 1, 320, 248}, Case{-35, 35, 320, 248}, Case{-36, -36, 319, 249}}) {
        display_double::Reset();
        MoveTo(c.x, c.y);
        EXPECT_EQ(current_x, c.sx) << c.x;
        EXPECT_EQ(current_y, c.sy) << c.y;
        SetPixel(c.x, c.y, 4);
        EXPECT_THAT(display_double::state.calls,
                    ElementsAre(Call{Op::SetColor, 4}, Call{Op::Pixel, c.sx, c.sy, 4}));
    }
}

TEST_F(Adapter, PolylineDrawsOneSegmentPerPointAfterTheFirst) {
    const WorldPt one[1] = {{100, 100}};
    // A value that (100, 100) does not map to, so a pen moved by the single-point call would show.
    current_x = 7;
    Polyline(one, 1);
    EXPECT_TRUE(display_double::state.calls.empty());
    EXPECT_EQ(current_x, 7) << "a single point does not move the pen";

    const WorldPt same[2] = {{0, 0}, {0, 0}};
    // Equal points are not skipped: they still give one segment, of zero length.
    Polyline(same, 2);
    EXPECT_THAT(display_double::state.calls, ElementsAre(Call{Op::Line, 320, 248, 320, 248}));

    display_double::Reset();
    const WorldPt three[3] = {{0, 0}, {8192, 0}, {8192, 8192}};
    Polyline(three, 3);
    EXPECT_THAT(display_double::state.calls,
                ElementsAre(Call{Op::Line, 320, 248, 552, 248}, Call{Op::Line, 552, 248, 552, 16}));
    EXPECT_EQ(current_x, 552);
    EXPECT_EQ(current_y, 16);

    display_double::Reset();
    LineTo(0, 0);  // from where the polyline left the pen
    // drawline passes screen coordinates straight through, while LineTo maps its world point
    // first.
    drawline(1, 2, 3, 4);
    EXPECT_THAT(display_double::state.calls,
                ElementsAre(Call{Op::Line, 552, 16, 320, 248}, Call{Op::Line, 1, 2, 3, 4}));
}

TEST_F(Adapter, KeyNumbersTestTheirScancodes) {
    const int scancodes[9] = {59, 15, 31, 105, 106, 108, 103, 57, 1};
    for (int key = 0; key < 9; ++key) {
        // One key is held per round, so the inner loop shows both that it answers to its own
        // scancode and that no other number does; -1 and 9 lie just outside the table.
        game_test::Hold({scancodes[key]});
        for (int other = -1; other <= 9; ++other)
            EXPECT_EQ(IsKeyDown(other) != 0, other == key) << "key " << other << " with "
                                                           << scancodes[key] << " held";
    }
    // With the whole table held, a 0 can come only from the range check on the key number.
    display_double::state.keys.fill(1);
    EXPECT_EQ(IsKeyDown(9), 0);
    EXPECT_EQ(IsKeyDown(-1), 0);
}

TEST_F(Adapter, StartUpPicksTheModeScalesThePaletteAndReportsTheController) {
    int32_t palette[48];
    // graphics_init scales the palette in place, so it gets a copy and palrgb stays unscaled for
    // the second start.
    std::memcpy(palette, palrgb, sizeof palette);
    // The keyboard's failure becomes the return value, yet the mode and palette calls have already
    // been made by then.
    display_double::state.keyboard_init_answer = -1;
    EXPECT_EQ(graphics_init(0, 0, palette), -1);
    ASSERT_EQ(display_double::Calls(Op::SetMode).size(), 1u);
    EXPECT_EQ(display_double::Calls(Op::SetMode)[0].a, 10);
    EXPECT_EQ(palette[3], 32);  // colour 1: 128 >> 2
    EXPECT_EQ(palette[9], 63);  // colour 3: 255 >> 2
    EXPECT_EQ(palette[10], 63);
    const auto palvec = display_double::Calls(Op::SetPalvec);
    ASSERT_EQ(palvec.size(), 1u);
    EXPECT_EQ(palvec[0].a, 0);
    EXPECT_EQ(palvec[0].b, 16);
    EXPECT_EQ(palvec[0].values, std::vector<int>(palette, palette + 48));
    EXPECT_EQ(display_double::state.calls.front().op, Op::Init);
    EXPECT_EQ(display_double::state.calls.back().op, Op::KeyInit);

    display_double::Reset();
    display_double::state.hasmode_answer = 0;  // no 256-colour mode: the 16-colour one
    std::memcpy(palette, palrgb, sizeof palette);
    // Reset also put the keyboard answer back to 0, which is why this start succeeds.
    EXPECT_EQ(graphics_init(0, 0, palette), 0);
    EXPECT_EQ(display_double::Calls(Op::SetMode)[0].a, 4);

    display_double::Reset();
    graphics_exit();
    EXPECT_THAT(display_double::state.calls, ElementsAre(Call{Op::KeyClose}, Call{Op::SetMode, 0}));
}

TEST_F(Adapter, StatusLineFormat) {
    // Fields have a least width and grow past it: level 105 takes three digits and score 12345678
    // takes eight. The capped line is 32 characters long.
    struct Case { int32_t level, score, lives, shields, bombs; const char *line; };
    for (Case c : {
             Case{1, 0, 3, 3, 3, "LEV 01  0000000   L3 S3 B3"},
             Case{1, 1250, 3, 2, 0, "LEV 01  0001250   L3 S2 B0"},
             Case{0, 0, 3, 3, 3, "LEV 00  0000000   L3 S3 B3"},
             Case{12, 12345678, 4, 1, 9, "LEV 12  12345678   L4 S1 B9"},  // 27 characters
             Case{105, 250000, 12, 3, 3, "LEV 105  0250000   L12 S3 B3"},
             // Counters too wide for the line stop at the most their field shows.
             Case{2000000000, 2000000000, 2000000000, 2000000000, 2000000000,
                  "LEV 999  999999999   L99 S99 B99"},
         }) {
        display_double::Reset();
        score_graphics(c.level, c.score, c.lives, c.shields, c.bombs);
        EXPECT_STREQ(scoreLine, c.line);
        EXPECT_THAT(display_double::state.calls,
                    ElementsAre(Call{Op::Text, -127, 127, 5, 60, c.line}));
    }
}

}  // namespace
