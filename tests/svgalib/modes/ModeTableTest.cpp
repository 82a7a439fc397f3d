// The mode table against svgalib's modes as programs know them, and the mode checks.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "vecsvga.h"
#include "vga.h"
#include "vgagl.h"

namespace {

struct Row {
    int mode, width, height, colors, xbytes, bpp;
};

constexpr int k32K = 32768, k64K = 65536, k16M = 16777216;

// The modes by number, written out group by group as svgalib numbers them; bytes per pixel
// and per scan line follow from the colours and the planar modes (see bytesFor below).
std::vector<Row> expectedModes() {
    std::vector<Row> rows;
    auto add = [&](int w, int h, int colors, int bpp) {
        rows.push_back({static_cast<int>(rows.size()), w, h, colors, 0, bpp});
    };
    // 0-13: the VGA modes; bytes per pixel 0 marks the text and planar ones.
    add(80, 25, 16, 0);
    add(320, 200, 16, 0);
    add(640, 200, 16, 0);
    add(640, 350, 16, 0);
    add(640, 480, 16, 0);
    add(320, 200, 256, 1);
    add(320, 240, 256, 0);
    add(320, 400, 256, 0);
    add(360, 480, 256, 0);
    add(640, 480, 2, 0);
    for (auto [w, h] : {std::pair{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}}) add(w, h, 256, 1);
    const std::pair<int, int> five[] = {{320, 200}, {640, 480}, {800, 600}, {1024, 768}, {1280, 1024}};
    for (auto [w, h] : five) {  // 14-28
        add(w, h, k32K, 2);
        add(w, h, k64K, 2);
        add(w, h, k16M, 3);
    }
    add(800, 600, 16, 0);   // 29
    add(1024, 768, 16, 0);  // 30
    add(1280, 1024, 16, 0); // 31
    add(720, 348, 2, 0);    // 32
    for (auto [w, h] : five) add(w, h, k16M, 4);  // 33-37
    for (auto [w, h] : {std::pair{1152, 864}, {1600, 1200}}) {  // 38-49
        add(w, h, 16, 0);
        add(w, h, 256, 1);
        add(w, h, k32K, 2);
        add(w, h, k64K, 2);
        add(w, h, k16M, 3);
        add(w, h, k16M, 4);
    }
    const std::pair<int, int> groups[] = {{320, 240},  {400, 300},   {512, 384},   {960, 720},  {1920, 1440},
                                          {320, 400},  {640, 400},   {320, 480},   {720, 540},  {848, 480},
                                          {1072, 600}, {1280, 720},  {1360, 768},  {1800, 1012}, {1920, 1080},
                                          {2048, 1152}, {2048, 1536}, {512, 480},  {400, 600}};
    for (auto [w, h] : groups) {  // 50-144 in fives
        add(w, h, 256, 1);
        add(w, h, k32K, 2);
        add(w, h, k64K, 2);
        add(w, h, k16M, 3);
        add(w, h, k16M, 4);
    }
    for (Row& r : rows) {
        if (r.bpp > 0) r.xbytes = r.width * r.bpp;
        else if (r.mode == 0) r.xbytes = 160;
        else if (r.colors == 256) r.xbytes = r.width / 4;  // modes 6, 7, 8
        else r.xbytes = r.width / 8;                        // 2 and 16 colours
    }
    return rows;
}

TEST(ModeTable, EveryRecordMatchesSvgalibsModeOfThatNumber) {
    const std::vector<Row> rows = expectedModes();
    ASSERT_EQ(rows.size(), static_cast<size_t>(VECSVGA_MODE_COUNT));
    for (const Row& r : rows) {
        const info& m = __svgalib_infotable[r.mode];
        SCOPED_TRACE("mode " + std::to_string(r.mode));
        EXPECT_EQ(m.xdim, r.width);
        EXPECT_EQ(m.ydim, r.height);
        EXPECT_EQ(m.colors, r.colors);
        EXPECT_EQ(m.xbytes, r.xbytes);
        EXPECT_EQ(m.bytesperpixel, r.bpp);
    }
}

// A few rows spelled out in full, so that a slip shared by the table and the expansion above
// (the planar scan lines, the text mode, the last group) still shows.
TEST(ModeTable, RowsSpelledOut) {
    const Row rows[] = {
        {TEXT, 80, 25, 16, 160, 0},          {G320x200x16, 320, 200, 16, 40, 0},
        {G640x480x16, 640, 480, 16, 80, 0},  {G320x200x256, 320, 200, 256, 320, 1},
        {G320x240x256, 320, 240, 256, 80, 0}, {G360x480x256, 360, 480, 256, 90, 0},
        {G640x480x2, 640, 480, 2, 80, 0},    {G640x480x256, 640, 480, 256, 640, 1},
        {G640x480x16M, 640, 480, k16M, 1920, 3}, {G720x348x2, 720, 348, 2, 90, 0},
        {G1280x1024x16M32, 1280, 1024, k16M, 5120, 4}, {G1152x864x16, 1152, 864, 16, 144, 0},
        {G1600x1200x16, 1600, 1200, 16, 200, 0}, {G320x240x256V, 320, 240, 256, 320, 1},
        {G320x400x256V, 320, 400, 256, 320, 1},  {G1800x1012x64K, 1800, 1012, k64K, 3600, 2},
        {G400x600x16M32, 400, 600, k16M, 1600, 4},
    };
    for (const Row& r : rows) {
        const info& m = __svgalib_infotable[r.mode];
        SCOPED_TRACE("mode " + std::to_string(r.mode));
        EXPECT_EQ((std::vector<int>{m.xdim, m.ydim, m.colors, m.xbytes, m.bytesperpixel}),
                  (std::vector<int>{r.width, r.height, r.colors, r.xbytes, r.bpp}));
    }
    EXPECT_EQ(GLASTMODE, 144);
    EXPECT_EQ(G400x600x16M32, GLASTMODE);
}

// vga_hasmode and the context calls give opposite answers: 1 and 0 for a mode with a
// record, 0 and 1 for any other number.
TEST(ModeTable, HasmodeAndContextCallsAtTheTableEdges) {
    const struct {
        int mode;
        int has;
    } cases[] = {{0, 1}, {10, 1}, {144, 1}, {145, 0}, {-1, 0}, {INT_MAX, 0}, {INT_MIN, 0}};
    for (auto c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(vga_hasmode(c.mode), c.has);
        EXPECT_EQ(gl_setcontextvga(c.mode), 1 - c.has);
        EXPECT_EQ(gl_setcontextvgavirtual(c.mode), 1 - c.has);
    }
}

}  // namespace
