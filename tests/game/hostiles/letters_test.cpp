// Letters of on-screen messages: the font tables, one letter's record, the layout of a line of
// letters, their lifetime, and the messages of the level cycle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_state.h"

using namespace hostiles_test;

namespace {

// Each test gets its own reset, so records and letters from an earlier test cannot leak into its
// counts.
class Letters : public ::testing::Test {
protected:
    void SetUp() override { FreshGame(); }
};

// New letters go to the head and a line is made from its last character, so walking from the head
// gives reading order: index 0 is the leftmost letter. The pointers refer to the live records, not
// to copies.
std::vector<const ObjRecord *> LettersFromHead()
{
    std::vector<const ObjRecord *> out;
    for (const ObjRecord *r = LetterList.npHead; r != nullptr; r = r->npNext)
        out.push_back(r);
    return out;
}

TEST_F(Letters, GridPointsLieOnThreeColumnsAndFiveRows)
{
    struct Row {
        char name;
        int32_t x, y;
    };
    // These are the values integer arithmetic really gives, not ideal multiples of 256. Table
    // rounding and truncation make a column vary slightly by row: the right one is 257 at c, 255
    // at e and 256 at h.
    const Row grid[] = {{'a', -257, 510}, {'b', 0, 511},    {'c', 257, 510},  {'d', -255, 255},
                        {'e', 255, 255},  {'f', -255, 0},   {'g', 0, 0},      {'h', 256, 0},
                        {'i', -255, -255}, {'j', 255, -255}, {'k', -257, -510}, {'l', 0, -511},
                        {'m', 257, -510}};
    for (const Row &row : grid) {
        const PolarPt &p = LetterPart[row.name - 'a'];
        EXPECT_EQ(p.nRadius * nCos[p.nAngle & 255] / 16384, row.x) << row.name;
        EXPECT_EQ(p.nRadius * nSin[p.nAngle & 255] / 16384, row.y) << row.name;
    }
}

TEST_F(Letters, EveryPathFitsARecordAndNamesOnlyGridPoints)
{
    std::vector<std::string> paths(LetterDesc, LetterDesc + 26);
    paths.insert(paths.end(), NumberDesc, NumberDesc + 10);
    for (const std::string &path : paths) {
        EXPECT_GE(path.size(), 1u) << path;
        // A longer path would not fit in a record's Pts, and a character outside a to m would
        // index LetterPart beyond the thirteen points checked above.
        EXPECT_LE(path.size(), static_cast<size_t>(OBJ_MAX_PTS)) << path;
        for (char c : path)
            EXPECT_TRUE(c >= 'a' && c <= 'm') << path;
    }
    EXPECT_STREQ(LetterDesc['Q' - 'A'], "mlidbejl");
    EXPECT_STREQ(NumberDesc[9], "ljebdge");
}

TEST_F(Letters, CreateLetterScalesThePathAndSetsTheLetterFields)
{
    // Size 300 makes letters of scale 150: radii 572 -> 335, 512 -> 300, 362 -> 212, 256 -> 150.
    ObjRecord *r = CreateLetter('A', 150);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(LetterList.npHead, r);
    const std::string path = "kdbemhf";
    ASSERT_EQ(r->byPts, path.size());
    const int32_t radius[] = {335, 212, 300, 212, 335, 150, 150}; // k d b e m h f
    for (size_t k = 0; k < path.size(); ++k) {
        // Only the radius is scaled; the angle is taken from the font unchanged.
        EXPECT_EQ(r->Pts[k].nAngle, LetterPart[path[k] - 'a'].nAngle);
        EXPECT_EQ(r->Pts[k].nRadius, radius[k]);
    }
    EXPECT_EQ(r->nCount, 40);
    EXPECT_EQ(r->nMass, 1);
    EXPECT_EQ(r->nDir, 0);
    EXPECT_EQ(r->nSpin, 0);
    // A letter starts in colour 3, and PrintLetters or SpinLetters then gives it the colour of its
    // line.
    EXPECT_EQ(r->byColor, 3);
}

TEST_F(Letters, CharactersWithoutAPathMakeNoLetterAndUseNoRecord)
{
    const int32_t free = Count(FreeList);
    // Four of these are the direct neighbours of the letter ranges: @ and [ around A to Z, the
    // backquote and { around a to z. A range test that is off by one would show up here.
    for (char ch : {' ', '-', '!', '@', '[', '`', '{', '\0'})
        EXPECT_EQ(CreateLetter(ch, 100), nullptr) << int(ch);
    EXPECT_EQ(Count(FreeList), free);

    // The full stop is the single grid point l, straight down at angle 192, with radius 512 * 100
    // / 256 = 200.
    ObjRecord *dot = CreateLetter('.', 100);
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(dot->byPts, 1);
    EXPECT_EQ(dot->Pts[0].nAngle, 192);
    EXPECT_EQ(dot->Pts[0].nRadius, 200);

    // Lower case uses the capital's path, so it reads back as Q, ahead of the older dot because it
    // was added at the head.
    ObjRecord *lower = CreateLetter('q', 100);
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(Spell(100), "Q.");
    EXPECT_EQ(CreateLetter('x', 100)->byPts, 5);
    EXPECT_EQ(CreateLetter('7', 100)->byPts, 4);
}

TEST_F(Letters, PrintLettersCentresTheLineAndKeepsTheGapOfASpace)
{
    PrintLetters("EXTRA LIFE", 0, 0, 0, -50, 7, 150);
    // half 75, step 225: the last E at (9 * 225) / 2 = 1012, the first at 1012 - 9 * 225.
    EXPECT_EQ(Spell(75), "EXTRALIFE");
    const auto letters = LettersFromHead();
    ASSERT_EQ(letters.size(), 9u);
    const int32_t column[] = {0, 1, 2, 3, 4, 6, 7, 8, 9}; // the space keeps its place
    for (size_t i = 0; i < letters.size(); ++i) {
        // Places are counted back from the last letter. Half of 2025 is truncated to 1012, so the
        // first letter lands at 1012 - 2025 = -1013 and the line sits half a unit left of centre.
        EXPECT_EQ(letters[i]->nX, -1013 + 225 * column[i]) << i;
        EXPECT_EQ(letters[i]->nY, 0);
        EXPECT_EQ(letters[i]->nDx, 0);
        EXPECT_EQ(letters[i]->nDy, -50);
        EXPECT_EQ(letters[i]->byColor, 7);
        EXPECT_EQ(letters[i]->nSpin, 0);
    }
}

TEST_F(Letters, SpinLettersSpreadsAndTurnsFromTheMiddle)
{
    struct Case {
        const char *text;
        std::vector<int32_t> dx, spin; // per letter from the first
    };
    // The middle is the length halved, and a letter at index i gets dx + 32 * (i - middle) and
    // spin 2 * (middle - i). ABCD has middle 2, so A gets 10 - 64 and spin 4, while C keeps the
    // plain dx and does not turn. GAME OVER has middle 4, which is the space.
    const Case cases[] = {
        {"ABCD", {-64 + 10, -32 + 10, 0 + 10, 32 + 10}, {4, 2, 0, -2}},
        // The space in the middle makes no letter; the outer ones move at 128 and turn by 8.
        {"GAME OVER", {-128 + 10, -96 + 10, -64 + 10, -32 + 10, 32 + 10, 64 + 10, 96 + 10, 128 + 10},
         {8, 6, 4, 2, -2, -4, -6, -8}},
    };
    for (const Case &c : cases) {
        FreshGame();
        SpinLetters(c.text, 0, 100, 10, -5, 5, 400);
        const auto letters = LettersFromHead();
        ASSERT_EQ(letters.size(), c.dx.size()) << c.text;
        for (size_t i = 0; i < letters.size(); ++i) {
            EXPECT_EQ(letters[i]->nDx, c.dx[i]) << c.text << " letter " << i;
            EXPECT_EQ(letters[i]->nSpin, c.spin[i]) << c.text << " letter " << i;
            EXPECT_EQ(letters[i]->nDy, -5);
            EXPECT_EQ(letters[i]->nY, 100);
            EXPECT_EQ(letters[i]->byColor, 5);
        }
    }
}

TEST_F(Letters, APoolRunningOutDropsTheStartOfTheText)
{
    // Three records for eight characters, so five letters cannot be made.
    LeaveFree(3);
    PrintLetters("QUASTRON", 0, -4246, 0, 150, 11, 800);
    // Letters are made from the last character: only R, O and N find records, in their places.
    EXPECT_EQ(Spell(400), "RON");
    const auto letters = LettersFromHead();
    ASSERT_EQ(letters.size(), 3u);
    // The places come from the full eight characters, not from the three that were made: N at
    // 4200, O at 3000 and R at 1800.
    EXPECT_EQ(letters[2]->nX, (7 * 1200) / 2);
    EXPECT_EQ(letters[1]->nX, (7 * 1200) / 2 - 1200);
    EXPECT_EQ(letters[0]->nX, (7 * 1200) / 2 - 2400);
}

TEST_F(Letters, ALetterLivesFortyPassesAndDimsForTheLastThree)
{
    PrintLetters("A", 100, 200, 30, -20, 9, 300);
    ObjRecord *a = LetterList.npHead;
    std::vector<int> colours;
    for (int pass = 1; pass <= 40; ++pass) {
        DrawLetters();
        // Checked on the 40th pass too, so the letter still moves in the pass that frees it.
        // Reading it afterwards works because a freed record only changes lists.
        EXPECT_EQ(a->nX, 100 + 30 * pass);
        EXPECT_EQ(a->nY, 200 - 20 * pass);
        // After pass p the count is 40 - p. Passes 37 to 39 leave 3, 2 and 1, the dim ones, and
        // pass 40 leaves 0, which adds no colour.
        if (a->nCount > 0)
            colours.push_back(a->byColor);
    }
    // Drawn in 39 passes: 36 in blue 9, then 3 in dark blue 8; the 40th pass only erases it.
    std::vector<int> expected(36, 9);
    expected.insert(expected.end(), 3, 8);
    EXPECT_EQ(colours, expected);
    EXPECT_EQ(LetterList.npHead, nullptr);
    EXPECT_EQ(FreeList.npHead, a);
}

// The messages of the level cycle are lines of letter objects with their own colour, size and
// motion.
TEST_F(Letters, RestartMessagesAreLettersOfTheirKind)
{
    struct Case {
        int32_t kind;
        int32_t level;
        const char *shown;
        int32_t scale, colour;
        bool spinning;
        int32_t firstX; // the line is centred on x 0
    };
    // The message shows nLevel + 1, and level 11 covers a number of two digits. The step is three
    // times the scale and the space counts towards the width although Spell skips it: LEVEL 12 has
    // 8 characters, so its first letter is at -(7 * 450) / 2 = -1575.
    const Case cases[] = {
        {0, 4, "GAMEOVER", 200, 5, true, -2400},
        {1, 4, "GETREADY", 150, 9, false, -1800},
        {2, 4, "LEVEL5", 150, 9, false, -1350},
        {2, 11, "LEVEL12", 150, 9, false, -1575},
    };
    for (const Case &c : cases) {
        FreshGame();
        nLevel = c.level;
        SetRestart(c.kind);
        EXPECT_EQ(Spell(c.scale), c.shown) << c.kind;
        EXPECT_EQ(bRestart, 1);
        ASSERT_NE(LetterList.npHead, nullptr);
        // The head is the first character, as it was made last.
        EXPECT_EQ(LetterList.npHead->nX, c.firstX) << c.shown;
        bool anySpin = false;
        for (const ObjRecord *r : LettersFromHead()) {
            EXPECT_EQ(r->byColor, c.colour);
            EXPECT_EQ(r->nY, 0);
            anySpin = anySpin || r->nSpin != 0;
        }
        EXPECT_EQ(anySpin, c.spinning) << c.shown;
    }
}

} // namespace
