// The game's constant tables as the objects made from them show them, checked against the
// published tables written out here (not against the game's own arrays): the stroke font (its
// 13 grid points and the paths of the 36 characters and the full stop), the shapes of the
// ship, spinner, swarmer, hunter and bonus, and the 16-colour palette at load.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_state.h"

using namespace hostiles_test;

namespace {

struct Point {
    int32_t angle, radius;
    bool operator==(const Point &) const = default;
};

void PrintTo(const Point &p, std::ostream *os) { *os << "(" << p.angle << ", " << p.radius << ")"; }

std::vector<Point> ShapeOf(const ObjRecord &r)
{
    std::vector<Point> out;
    for (int k = 0; k < r.byPts; ++k) out.push_back({r.Pts[k].nAngle, r.Pts[k].nRadius});
    return out;
}

// The grid points a to m (angle, radius).
constexpr Point kGrid[13] = {{83, 572},  {64, 512},  {45, 572},  {96, 362},  {32, 362},
                             {128, 256}, {0, 0},     {0, 256},   {160, 362}, {224, 362},
                             {173, 572}, {192, 512}, {211, 572}};

struct Glyph {
    char ch;
    const char *path;
};
constexpr Glyph kGlyphs[] = {
    {'A', "kdbemhf"},  {'B', "kabegjlk"}, {'C', "cbflm"},    {'D', "kabejlk"},  {'E', "cafgfkm"},
    {'F', "cafgfk"},   {'G', "bdiljhg"},  {'H', "kafhcm"},   {'I', "bl"},       {'J', "cjli"},
    {'K', "akcgm"},    {'L', "akm"},      {'M', "kagcm"},    {'N', "kamc"},     {'O', "bdiljeb"},
    {'P', "kabegf"},   {'Q', "mlidbejl"}, {'R', "kabegfgm"}, {'S', "ebdjli"},   {'T', "lbac"},
    {'U', "ailjc"},    {'V', "alc"},      {'W', "akgmc"},    {'X', "amgkc"},    {'Y', "aglgc"},
    {'Z', "ackm"},     {'0', "cakmck"},   {'1', "dbl"},      {'2', "abekm"},    {'3', "abegjlk"},
    {'4', "mcfh"},     {'5', "cbfgjlk"},  {'6', "bdiljgi"},  {'7', "acgl"},     {'8', "bdjlieb"},
    {'9', "ljebdge"},  {'.', "l"},
};

TEST(Tables, EveryCharacterIsItsStrokePathOverTheGrid)
{
    for (const Glyph &g : kGlyphs) {
        for (const char ch : {g.ch, static_cast<char>(g.ch >= 'A' && g.ch <= 'Z' ? g.ch - 'A' + 'a' : g.ch)}) {
            SCOPED_TRACE(std::string(1, ch));
            FreshGame();
            // At scale 256 the radii are the grid's own; at 100 they are scaled and truncated.
            for (const int32_t scale : {256, 100}) {
                const ObjRecord *r = CreateLetter(ch, scale);
                ASSERT_NE(r, nullptr);
                std::vector<Point> expected;
                for (const char *p = g.path; *p != '\0'; ++p) {
                    const Point grid = kGrid[*p - 'a'];
                    expected.push_back({grid.angle, grid.radius * scale / 256});
                }
                EXPECT_EQ(ShapeOf(*r), expected) << "scale " << scale;
            }
        }
    }
    FreshGame();
    for (const char ch : {' ', '!', ',', '-', '?', '@', '[', '{'}) EXPECT_EQ(CreateLetter(ch, 256), nullptr) << ch;
}

TEST(Tables, TheShapesOfTheShipAndTheHostiles)
{
    FreshGame();
    EXPECT_EQ(ShapeOf(*npPlayer), (std::vector<Point>{{0, 0}, {160, 150}, {0, 250}, {96, 150}, {0, 0}}));

    CreateSpinner();
    ASSERT_NE(SpinnerList.npHead, nullptr);
    EXPECT_EQ(ShapeOf(*SpinnerList.npHead),
              (std::vector<Point>{{160, 150}, {224, 100}, {96, 100}, {32, 150}, {160, 150}}));

    // A swarmer of size 3: 10 x 3 added to every radius.
    CreateSwarmer({0, 0}, 0, 3);
    ASSERT_NE(SwarmerList.npHead, nullptr);
    EXPECT_EQ(ShapeOf(*SwarmerList.npHead), (std::vector<Point>{{0, 130}, {64, 130}, {128, 130}, {192, 130}, {0, 130}}));

    CreateHunter();
    ASSERT_NE(HunterList.npHead, nullptr);
    EXPECT_EQ(ShapeOf(*HunterList.npHead), (std::vector<Point>{{160, 150}, {0, 250}, {192, 30}, {64, 30}, {0, 250},
                                                               {96, 150}, {128, 150}, {160, 150}}));

    CreateBonus();
    ASSERT_NE(BonusList.npHead, nullptr);
    EXPECT_EQ(ShapeOf(*BonusList.npHead),
              (std::vector<Point>{{0, 150}, {102, 150}, {205, 150}, {51, 150}, {154, 150}, {0, 150}}));
}

TEST(Tables, ThePaletteAtLoad)
{
    constexpr int32_t kRgb[48] = {0,   0,   0,   128, 128, 128, 192, 192, 192, 255, 255, 255, 128, 0,   0,   255,
                                  0,   0,   0,   128, 0,   0,   255, 0,   0,   0,   128, 0,   0,   255, 128, 128,
                                  0,   255, 255, 0,   0,   128, 128, 0,   255, 255, 128, 0,   128, 255, 0,   255};
    EXPECT_EQ(std::vector<int32_t>(palrgb, palrgb + 48), std::vector<int32_t>(kRgb, kRgb + 48));
}

}  // namespace
