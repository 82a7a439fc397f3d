#include <gtest/gtest.h>

#include <cmath>

#include "play/Braille.h"

namespace quastron::play {
namespace {

using console::Refresh;
using console::Segment;

const std::string kBlankCell = "\u2800";

std::string cell(const std::string& row, int column) { return row.substr(static_cast<std::size_t>(column) * 3, 3); }

TEST(Braille, EachDotOfACellHasItsBit) {
    // A 2 x 4 picture, one unit a pixel: a dot on the centre of each pixel in turn.
    const std::string expected[4][2] = {{"\u2801", "\u2808"}, {"\u2802", "\u2810"}, {"\u2804", "\u2820"},
                                        {"\u2840", "\u2880"}};
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 2; ++col) {
            console::TubeImage image(2, 4);
            const double x = col + 0.5;
            const double y = 4 - (row + 0.5);
            image.drawSegment(Segment{x, y, x, y, 127, 10, 0}, console::Frame{0, 2, 0, 4});
            const auto rows = brailleRows(image, 0.5f);
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(rows[0], expected[row][col]) << row << "," << col;
        }
    }
}

TEST(Braille, VerticalLineThroughTheFaceIsAColumnOfDots) {
    Refresh r;
    r.segments.push_back(Segment{0, -20000, 0, 20000, 100, 400, 0});
    const auto rows = braillePicture(r, 20, 10, console::Framing::Face);
    ASSERT_EQ(rows.size(), 10u);
    // However dim and fast, a line the beam lit shows: Braille dots are all or nothing.
    Refresh dim;
    dim.segments.push_back(Segment{0, -20000, 0, 20000, 2, 100, 0});
    EXPECT_EQ(braillePicture(dim, 20, 10, console::Framing::Face), rows);
    for (const std::string& row : rows) {
        ASSERT_EQ(row.size(), 20u * 3);
        for (int c = 0; c < 20; ++c) {
            if (c == 9 || c == 10) {
                continue;
            }
            EXPECT_EQ(cell(row, c), kBlankCell) << "column " << c;
        }
        EXPECT_TRUE(cell(row, 9) != kBlankCell || cell(row, 10) != kBlankCell);
    }
}

}  // namespace
}  // namespace quastron::play
