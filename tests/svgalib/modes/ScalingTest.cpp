// Screen coordinates of the current mode mapped onto vector coordinates.
#include <gtest/gtest.h>

#include <climits>

#include "vecsvga.h"
#include "vga.h"

namespace {

class Scaling : public ::testing::Test {
protected:
    void TearDown() override { vga_setmode(TEXT); }
};

TEST_F(Scaling, ScreenPointsOfSeveralModes) {
    const struct {
        int mode, x, y, vx, vy;
    } cases[] = {
        // 640x480: the corners, the centre, truncation of a fraction
        {G640x480x256, 0, 0, -32767, 32767},
        {G640x480x256, 640, 480, 32768, -32768},
        {G640x480x256, 320, 240, 0, 0},
        {G640x480x16, 1, 1, -32665, 32631},  // 102.398 -> 102, 136.53 -> 136
        // negative coordinates truncate towards zero, not downwards
        {G640x480x256, -1, -1, -32869, 32903},
        // the text mode scales its columns and rows
        {TEXT, 40, 25, 0, -32768},
        {G320x200x256, 160, 100, 0, 0},
        {G1024x768x256, 1024, 768, 32768, -32768},
        // single precision: x / W rounds to a float first, so these land one unit further
        // than exact arithmetic would put them (98814 and 32831, -33023)
        {G640x480x256, 1285, 0, 98815, 32767},
        {G1024x768x256, 1025, 771, 32832, -33024},
    };
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " (" << c.x << ", " << c.y << ")");
        vga_setmode(c.mode);
        EXPECT_EQ(__vecsvga_scalexcoordinate(c.x), c.vx);
        EXPECT_EQ(__vecsvga_scaleycoordinate(c.y), c.vy);
    }
}

// Far outside the screen the vector coordinate saturates instead of overflowing.
TEST_F(Scaling, FarOffScreenSaturates) {
    vga_setmode(G640x480x256);
    EXPECT_EQ(__vecsvga_scalexcoordinate(INT_MAX), INT_MAX);
    EXPECT_EQ(__vecsvga_scalexcoordinate(INT_MIN), INT_MIN);
    EXPECT_EQ(__vecsvga_scaleycoordinate(INT_MAX), INT_MIN);
    EXPECT_EQ(__vecsvga_scaleycoordinate(INT_MIN), INT_MAX);
}

// vga_setmode takes any number; a mode without a record maps everything onto the centre.
TEST_F(Scaling, ModeWithoutRecordMapsToTheCentre) {
    for (int mode : {145, -1}) {
        // Kept, and reported as svgalib reports a mode it cannot set.
        EXPECT_EQ(vga_setmode(mode), -1);
        EXPECT_EQ(vgamode, mode);
        EXPECT_EQ(__vecsvga_scalexcoordinate(640), 0);
        EXPECT_EQ(__vecsvga_scaleycoordinate(0), 0);
    }
}

}  // namespace
