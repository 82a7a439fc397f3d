// Vector text (the stroke font queued or drawn at once) and raster text (the shift register
// lighting the beam along seven sweeps).
#include <cstdlib>
#include <cstring>
#include <map>

#include "ServicesFixture.h"

namespace servicestest {
namespace {

// The stroke font as its table gives it: D = draw, M = move, each (dy, dx).
const std::map<char, const char*> kStrokeTable = {
    {'A', "D(60,0) D(30,0) D(30,30) D(-30,30) D(-30,0) D(0,-60) M(0,60) D(-60,0) M(0,30)"},
    {'B', "D(120,0) D(0,30) D(-15,30) D(-15,0) D(-15,-15) M(0,-45) D(0,45) D(-30,15) D(-15,0) D(-30,-30) D(0,-30) M(0,90)"},
    {'C', "M(120,60) D(0,-60) D(-120,0) D(0,60) M(0,30)"},
    {'D', "D(120,0) D(0,30) D(-45,30) D(-30,0) D(-45,-30) D(0,-30) M(0,90)"},
    {'E', "M(120,60) D(0,-60) D(-45,0) M(0,60) D(0,-60) D(-75,0) D(0,60) M(0,30)"},
    {'F', "D(75,0) D(0,60) M(0,-60) D(45,0) D(0,60) M(-120,30)"},
    {'G', "M(105,60) D(15,0) D(0,-60) D(-120,0) D(0,60) D(75,0) D(0,-30) M(-75,60)"},
    {'H', "D(120,0) M(-45,0) D(0,60) M(45,0) D(-120,0) M(0,30)"},
    {'I', "D(0,60) M(0,-30) D(120,0) M(0,-30) D(0,60) M(-120,30)"},
    {'J', "M(30,0) D(-30,15) D(0,45) D(120,0) D(0,-30) M(-120,60)"},
    {'K', "D(120,0) M(-45,0) D(45,60) M(-45,-60) D(-75,60) M(0,30)"},
    {'L', "M(120,0) D(-120,0) D(0,60) M(0,30)"},
    {'M', "D(120,0) D(-45,30) D(45,30) D(-120,0) M(0,30)"},
    {'N', "D(120,0) D(-120,60) D(120,0) M(-120,30)"},
    {'O', "M(0,0) D(120,0) D(0,60) D(-120,0) D(0,-60) M(0,90)"},
    {'P', "D(120,0) D(0,60) D(-45,0) D(0,-60) M(-75,90)"},
    {'Q', "M(0,30) D(0,-30) D(120,0) D(0,60) D(-90,0) D(-30,-30) M(30,0) D(-30,30) M(0,30)"},
    {'R', "D(120,0) D(0,60) D(-45,0) D(0,-60) D(-75,60) M(0,30)"},
    {'S', "M(120,60) D(0,-60) D(-45,0) D(0,60) D(-75,0) D(0,-60) M(0,90)"},
    {'T', "M(0,30) D(120,0) M(0,-30) D(0,60) M(-120,30)"},
    {'U', "M(120,0) D(-120,0) D(0,60) D(120,0) M(-120,30)"},
    {'V', "M(120,0) D(-120,30) D(120,30) M(-120,30)"},
    {'W', "M(120,0) D(-120,0) D(45,30) D(-45,30) D(120,0) M(-120,30)"},
    {'X', "D(120,60) M(0,-60) D(-120,60) M(0,30)"},
    {'Y', "M(120,0) D(-45,30) D(45,30) M(-45,-30) D(-75,0) M(0,60)"},
    {'Z', "M(120,0) D(0,60) D(-120,-60) D(0,60) M(0,30)"},
    {'0', "D(120,0) D(0,60) D(-120,0) D(0,-60) M(0,90)"},
    {'1', "M(120,45) D(-120,0) M(0,45)"},
    {'2', "M(120,0) D(0,60) D(-45,0) D(0,-60) D(-75,0) D(0,60) M(0,30)"},
    {'3', "M(120,0) D(0,60) D(-45,0) D(0,-60) M(0,60) D(-75,0) D(0,-60) M(0,90)"},
    {'4', "M(0,60) D(120,0) M(0,-60) D(-45,0) D(0,60) M(-75,30)"},
    {'5', "D(0,60) D(75,0) D(0,-60) D(45,0) D(0,60) M(-120,30)"},
    {'6', "D(120,0) D(0,60) M(-45,-60) D(0,60) D(-75,0) D(0,-60) M(0,90)"},
    {'7', "M(0,60) D(120,0) D(0,-60) M(-120,90)"},
    {'8', "D(120,0) D(0,60) D(-120,0) D(0,-60) M(75,0) D(0,60) M(-75,30)"},
    {'9', "M(75,60) D(0,-60) D(45,0) D(0,60) D(-120,0) M(0,30)"},
    {' ', "M(0,90)"},
    {'!', "D(0,30) D(30,0) D(0,-30) D(-30,0) M(45,15) D(75,0) M(-120,60)"},
    {'.', "D(0,30) D(30,0) D(0,-30) D(-30,0) M(0,90)"},
    {'<', "M(30,15) D(30,-15) D(30,15) M(-30,45) D(0,-60) M(-60,90)"},
    {'>', "M(60,0) D(0,60) D(30,-15) M(-60,0) D(30,15) M(-60,30)"},
};

struct Stroke {
    bool draw;
    int dy, dx;
    bool operator==(const Stroke&) const = default;
};

// Reads "D(dy,dx) M(dy,dx) ..." as written in the table.
std::vector<Stroke> parse(const char* text) {
    std::vector<Stroke> out;
    for (const char* p = text; *p != '\0';) {
        if (*p != 'D' && *p != 'M') {
            ++p;
            continue;
        }
        Stroke s{*p == 'D', 0, 0};
        char* end = nullptr;
        s.dy = static_cast<int>(std::strtol(p + 2, &end, 10));
        s.dx = static_cast<int>(std::strtol(end + 1, &end, 10));
        out.push_back(s);
        p = end + 1;
    }
    return out;
}

std::vector<Stroke> listOf(const int8_t* list) {
    std::vector<Stroke> out;
    for (const int8_t* e = list; e[0] <= 0; e += 3) {
        EXPECT_TRUE(e[0] == 0 || e[0] == -1);
        out.push_back({e[0] != 0, e[1], e[2]});
    }
    return out;
}

struct Line {
    std::int32_t x0, y0, x1, y1;
    bool operator==(const Line&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Line& l) {
    return o << "(" << l.x0 << "," << l.y0 << ")-(" << l.x1 << "," << l.y1 << ")";
}

std::vector<Line> queued() {
    std::vector<Line> out;
    for (int i = 0; i < pipelineCounter; ++i) out.push_back({pb[i].x0, pb[i].y0, pb[i].x1, pb[i].y1});
    return out;
}

class TextTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        console().clearLogs();
    }
};

TEST(StrokeFont, EveryShapeIsAsItsTableAndTheRestShareTheSpace) {
    for (int code = 32; code <= 90; ++code) {
        SCOPED_TRACE(static_cast<char>(code));
        const auto found = kStrokeTable.find(static_cast<char>(code));
        const char* expected = found == kStrokeTable.end() ? "M(0,90)" : found->second;
        EXPECT_EQ(listOf(ABC[code - 32]), parse(expected));
        if (found == kStrokeTable.end()) {
            EXPECT_EQ(ABC[code - 32], ABC[0]);
        }
    }
}

TEST(RasterFont, RowsHoldTheGivenGlyphs) {
    auto glyph = [](char c) {
        std::vector<int> rows;
        for (int r = 0; r < V_RASTER_ROWS; ++r) rows.push_back(rasterlines[r][c - 32]);
        return rows;
    };
    EXPECT_EQ(glyph('A'), (std::vector<int>{0x20, 0x50, 0x88, 0x88, 0xF8, 0x88, 0x88}));
    EXPECT_EQ(glyph('0'), (std::vector<int>{0x30, 0x48, 0x48, 0x48, 0x48, 0x48, 0x30}));
    EXPECT_EQ(glyph('!'), (std::vector<int>{0x20, 0x70, 0x70, 0x20, 0x00, 0x00, 0x20}));
    EXPECT_EQ(glyph(' '), std::vector<int>(7, 0));
    EXPECT_EQ(glyph(110), std::vector<int>(7, 0xFF));
    EXPECT_EQ(glyph(111), std::vector<int>(7, 0xFE));
    // The printable characters stay in their 5-pixel cell and each has a pixel lit.
    for (int c = 33; c <= 95; ++c) {
        int lit = 0;
        for (int r = 0; r < V_RASTER_ROWS; ++r) {
            EXPECT_EQ(rasterlines[r][c - 32] & 0x07, 0) << c;
            lit |= rasterlines[r][c - 32];
        }
        EXPECT_NE(lit, 0) << c;
    }
}

TEST_F(TextTest, AQueuedZeroIsFourStrokesAndMovesThePen) {
    v_printString(0, 0, "00", 5, 60);
    const std::vector<Line> zero = {{0, 0, 0, 900}, {0, 900, 450, 900}, {450, 900, 450, 0}, {450, 0, 0, 0}};
    auto lines = queued();
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(std::vector(lines.begin(), lines.begin() + 4), zero);
    // The pen ends 90 x 7.5 to the right.
    EXPECT_EQ(lines[4], (Line{675, 0, 675, 900}));
    EXPECT_EQ(pb[0].brightness, 60);
    EXPECT_EQ(pb[0].flags, 0);
    EXPECT_TRUE(console().log.empty());  // queuing touches no register
}

TEST_F(TextTest, SpacesAndExclamationMarksAdvanceThePenAndHintsAreCarried) {
    // Size 4: factor 6, so every position is exact. A space queues nothing.
    v_printString(10, -20, " ", 4, 80);
    EXPECT_EQ(pipelineCounter, 0);
    commonHints = 0xC00;
    v_printString(10, -20, " 0", 4, 80);
    ASSERT_EQ(pipelineCounter, 4);
    EXPECT_EQ(pb[0].x0, 1280 + 540);
    EXPECT_EQ(pb[0].y0, -2560);
    EXPECT_EQ(pb[0].flags, 0xC00);
    commonHints = 0;
    handlePipeline();
    v_printString(0, 0, "!0", 4, 80);
    // "!" has 5 strokes; the "0" after it starts 75 x 6 to the right.
    ASSERT_EQ(pipelineCounter, 9);
    EXPECT_EQ(pb[5].x0, 450);
    EXPECT_EQ(pb[5].y0, 0);
    // Lower case is drawn as capitals, anything else outside the font as a space.
    handlePipeline();
    v_printString(0, 0, "o\x7f" "0", 4, 80);
    ASSERT_EQ(pipelineCounter, 8);
    EXPECT_EQ(pb[4].x0, 2 * 540);
}

TEST_F(TextTest, AVeryLongTextFillsTheQueueAndItsPenStaysOnItsSide) {
    static char text[100002];
    std::memset(text, '8', sizeof text - 1);
    v_printString(127, 127, text, 255, 80);
    // The builder keeps four items for the pipeline window's frame.
    EXPECT_EQ(pipelineCounter, PIPELINE_BASE_ITEMS - 4);
    EXPECT_EQ(pb[0].y0, 127 * 128);
    handlePipeline();

    // 100000 spaces move the pen beyond 32 bits: it stops at the edge, it does not wrap.
    std::memset(text, ' ', sizeof text - 2);
    text[sizeof text - 2] = '8';
    v_printString(127, 127, text, 255, 80);
    ASSERT_EQ(pipelineCounter, 5);  // the strokes of "8"
    for (int i = 0; i < pipelineCounter; ++i) {
        EXPECT_GT(pb[i].x0, 127 * 128) << i;
        EXPECT_GT(pb[i].x1, 127 * 128) << i;
    }
}

TEST_F(TextTest, LeftAndRightAreDrawnAsArrowsBetweenTheWords) {
    v_printString(0, 0, "<>", 4, 80);
    // "<": a head of two strokes pointing left and a shaft; ">": a shaft and a head pointing right.
    EXPECT_EQ(queued(), (std::vector<Line>{{90, 180, 0, 360},
                                           {0, 360, 90, 540},
                                           {360, 360, 0, 360},
                                           {540, 360, 900, 360},
                                           {900, 360, 810, 540},
                                           {810, 180, 900, 360}}));
    handlePipeline();
    v_printString(-50, 50, "LEFT <> RIGHT!", 5, 80);
    int strokes = 0;
    for (char c : std::string("LEFT <> RIGHT!"))
        for (const auto& s : parse(kStrokeTable.at(c))) strokes += s.draw;
    EXPECT_EQ(pipelineCounter, strokes);
}

// One ramp as the beam sees it: the rates loaded before timer 1 starts, the ramp length,
// and whether the beam is on.
struct Ramp {
    int y, x, length;
    bool on;
    bool operator==(const Ramp&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Ramp& r) {
    return o << "{" << r.y << "," << r.x << "," << r.length << (r.on ? ",on}" : ",off}");
}

std::vector<Ramp> ramps() {
    std::vector<Ramp> out;
    int orb = 0, y = 0, x = 0, t1lo = 0;
    bool on = false;
    for (const auto& a : console().log) {
        if (!a.write) continue;
        switch (a.reg) {
            case ORB: orb = a.value; break;
            case ORA:
                if ((orb & 0x07) == 0) y = static_cast<std::int8_t>(a.value);
                else if (orb & 0x01) x = static_cast<std::int8_t>(a.value);
                break;
            case PCR: on = a.value == 0xEE; break;
            case T1CL: t1lo = a.value; break;
            case T1CH: out.push_back({y, x, t1lo | (a.value << 8), on}); break;
            default: break;
        }
    }
    return out;
}

TEST_F(TextTest, WithThePipelineOffTextIsDrawnAtOnceFromTheStrokeLists) {
    usePipeline = 0;
    v_printString(20, -10, "0", 5, 70);
    EXPECT_EQ(pipelineCounter, 0);
    EXPECT_EQ(currentZSH, 70);
    // A move at scale 127 to the position, then the list's entries as rates at scale 5.
    EXPECT_EQ(ramps(), (std::vector<Ramp>{{-10, 20, 127, false},
                                          {120, 0, 5, true},
                                          {0, 60, 5, true},
                                          {-120, 0, 5, true},
                                          {0, -60, 5, true},
                                          {0, 90, 5, false}}));
    // Zeroed before and after.
    const auto pcr = console().written(PCR);
    ASSERT_FALSE(pcr.empty());
    EXPECT_EQ(pcr.front(), 0xCC);
    EXPECT_EQ(pcr.back(), 0xCC);
}

TEST_F(TextTest, RasterHiShiftsItsRowsOutAlongSevenSweeps) {
    int result = 0;
    result = v_printStringRaster(-20, 30, "HI", 40, -7, 0);
    EXPECT_EQ(result, 1577);
    std::vector<int> sr;
    for (auto v : console().written(SR)) sr.push_back(v);
    std::vector<int> expected;
    for (int r = 0; r < 7; ++r) {
        expected.push_back(rasterlines[r]['H' - 32]);
        expected.push_back(rasterlines[r]['I' - 32]);
    }
    expected.push_back(0);
    EXPECT_EQ(sr, expected);
    // Each sweep: the shift register takes the blank line, the ramp runs from ORB, then timer 1
    // gets the ramp back.
    EXPECT_EQ(console().written(ACR), (std::vector<std::uint8_t>{0x18, 0x80, 0x18, 0x80, 0x18, 0x80, 0x18, 0x80,
                                                                 0x18, 0x80, 0x18, 0x80, 0x18, 0x80}));
    // Near the centre: doubled position at scale 63; the rows are 7 apart, moved with twice
    // the offset at scale 10.
    std::vector<Ramp> moves = ramps();
    ASSERT_EQ(moves.size(), 13u);
    for (int r = 0; r < 7; ++r) {
        const Ramp& to = moves[r == 0 ? 0 : 2 * r - 1];
        EXPECT_EQ(to, (Ramp{60, -40, 63, false})) << r;
        if (r > 0) {
            EXPECT_EQ(moves[2 * r], (Ramp{-14 * r, 0, 10, false})) << r;
        }
    }
    EXPECT_EQ(pipelineCounter, 0);
}

TEST_F(TextTest, RasterTextStopsAtTheEndByteOrTheTextsEnd) {
    struct Case {
        const char* text;
        char end;
        int chars;
    };
    const Case cases[] = {{"HI!", '!', 2}, {"HI", 'X', 2}, {"", 0, 1}, {"A", 'A', 1}, {"AB", 0, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        console().clearLogs();
        EXPECT_EQ(v_printStringRaster(-100, 0, c.text, 40, -7, c.end), 1109 + 234 * c.chars);
        EXPECT_EQ(console().written(SR).size(), static_cast<std::size_t>(7 * c.chars + 1));
    }
    // A code outside the raster font is a blank character.
    console().clearLogs();
    EXPECT_EQ(v_printStringRaster(-100, 0, "\x7f\x01", 40, -7, 0), 1109 + 2 * 234);
    EXPECT_EQ(console().written(SR), std::vector<std::uint8_t>(15, 0));
    // Far from the centre: scale 127 and the same small steps (7 x 7 <= 63); a larger step
    // moves with the offset itself at scale 19.
    console().clearLogs();
    v_printStringRaster(-100, 0, "A", 40, -10, 0);
    std::vector<Ramp> moves = ramps();
    ASSERT_EQ(moves.size(), 13u);
    EXPECT_EQ(moves[0], (Ramp{0, -100, 127, false}));
    EXPECT_EQ(moves[2], (Ramp{-10, 0, 19, false}));
    EXPECT_EQ(moves[12], (Ramp{-60, 0, 19, false}));
}

TEST_F(TextTest, RasterTextHereSweepsBackForAsLongAsItSweptOut) {
    v_printStringRaster_here("AB", 40, -7, 0);
    EXPECT_EQ(console().written(SR).size(), 14u);
    // ORB 0x01 starts a sweep, 0x81 ends it: out, back, row step, seven times.
    std::vector<double> on, off;
    std::vector<int> speeds;
    int lastOra = 0;
    for (const auto& a : console().log) {
        if (!a.write) continue;
        if (a.reg == ORA) lastOra = static_cast<std::int8_t>(a.value);
        if (a.reg == ORB && a.value == 0x01) {
            on.push_back(a.cycle);
            speeds.push_back(lastOra);
        }
        if (a.reg == ORB && a.value == 0x81 && on.size() > off.size()) off.push_back(a.cycle);
    }
    ASSERT_EQ(on.size(), 21u);
    ASSERT_EQ(off.size(), 21u);
    for (int r = 0; r < 7; ++r) {
        const double out = off[3 * r] - on[3 * r], back = off[3 * r + 1] - on[3 * r + 1];
        EXPECT_EQ(speeds[3 * r], 40);
        EXPECT_EQ(speeds[3 * r + 1], -40);
        EXPECT_EQ(speeds[3 * r + 2], 0);
        EXPECT_NEAR(back, out, 3.0) << r;
    }
    EXPECT_EQ(console().written(ACR), (std::vector<std::uint8_t>{0x18, 0x80}));
}

}  // namespace
}  // namespace servicestest
