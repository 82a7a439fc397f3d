// Bonuses: what each kind gives when the ship collects it, the offer running down, and bonuses
// shot or touched by a ship out of play.
#include <gtest/gtest.h>

#include "game_state.h"

using namespace hostiles_test;

namespace {

class Bonuses : public ::testing::Test {
protected:
    void SetUp() override { FreshGame(); }
};

// A bonus of the given kind at (x, y), at rest.
ObjRecord *MakeBonus(int32_t kind, int32_t x, int32_t y)
{
    CreateBonus();
    ObjRecord *b = BonusList.npHead;
    b->nX = x;
    b->nY = y;
    b->nDx = b->nDy = 0;
    b->nCount = kind;
    b->byColor = static_cast<uint8_t>(2 * kind + 3);
    b->nDelay = 100;
    return b;
}

TEST_F(Bonuses, EachKindGivesItsOfferAndShowsItsText)
{
    struct Case {
        int32_t kind, level;
        const char *text; // as the letters show it
        int32_t length;   // of the text printed, blanks included
        int32_t score, shields, bombs, lives, safe, shipColour;
    };
    const Case cases[] = {
        {1, 3, "3000", 4, 3000, 3, 3, 3, 25, 3},
        {1, 0, "500", 3, 500, 3, 3, 3, 25, 3},
        {2, 3, "EXTRASHIELD", 12, 0, 4, 3, 3, 15, 7}, // nSafe lowered from 25 to 15
        {3, 3, "EXTRABOMB", 10, 0, 3, 4, 3, 25, 3},
        {4, 3, "EXTRALIFE", 10, 0, 3, 3, 4, 25, 3},
    };
    for (const Case &c : cases) {
        FreshGame();
        nLevel = c.level;
        nSafe = 25; // just after a restart: bonuses are collected all the same
        npPlayer->nX = 1000;
        npPlayer->nY = 2000;
        MakeBonus(c.kind, 1000 - 149, 2000 + 150); // the ship just inside the box's edges
        DrawBonuses();
        EXPECT_EQ(BonusList.npHead, nullptr) << c.kind;
        EXPECT_EQ(Spell(75), c.text) << c.kind;
        EXPECT_EQ(lScore, c.score) << c.kind;
        EXPECT_EQ(nShield, c.shields) << c.kind;
        EXPECT_EQ(nBomb, c.bombs) << c.kind;
        EXPECT_EQ(npPlayer->nCount, c.lives) << c.kind;
        EXPECT_EQ(nSafe, c.safe) << c.kind;
        EXPECT_EQ(npPlayer->byColor, c.shipColour) << c.kind;
        EXPECT_EQ(nBadGuys, 0);
        EXPECT_EQ(bRestart, 0); // a bonus is no hostile: no level is cleared
        // The text starts 400 units below the ship and drifts down, centred on its x.
        const ObjRecord *first = LetterList.npHead;
        const int32_t n = c.length;
        EXPECT_EQ(first->nX, 1000 + ((n - 1) * 225) / 2 - (n - 1) * 225) << c.kind;
        EXPECT_EQ(first->nY, 2000 - 400);
        EXPECT_EQ(first->nDy, -50);
        EXPECT_EQ(first->byColor, 7);
    }
}

TEST_F(Bonuses, AShipOutOfPlayGetsNothing)
{
    for (int32_t lives : {0, -2}) {
        FreshGame();
        npPlayer->nCount = lives;
        MakeBonus(4, 0, 0);
        DrawBonuses();
        EXPECT_EQ(BonusList.npHead, nullptr);
        EXPECT_EQ(npPlayer->nCount, lives);
        EXPECT_EQ(LetterList.npHead, nullptr);
        EXPECT_GT(Count(FlameList), 0); // it still explodes
    }
}

TEST_F(Bonuses, AShotDestroysItForNothing)
{
    MakeBonus(1, 3000, 3000);
    ObjRecord *older = PlaceShot(3000, 3000);
    ObjRecord *newer = PlaceShot(3001, 3000);
    DrawBonuses();
    EXPECT_EQ(BonusList.npHead, nullptr);
    EXPECT_EQ(newer->nCount, 1);
    EXPECT_EQ(older->nCount, 16);
    EXPECT_EQ(lScore, 0);
    EXPECT_EQ(LetterList.npHead, nullptr);

    // Touching the ship, a bonus is not tested against shots.
    FreshGame();
    MakeBonus(3, 0, 0);
    ObjRecord *shot = PlaceShot(0, 0);
    DrawBonuses();
    EXPECT_EQ(shot->nCount, 16);
    EXPECT_EQ(nBomb, 4);
}

TEST_F(Bonuses, TheOfferRunsDownAKindAtATimeThenExplodes)
{
    ObjRecord *b = MakeBonus(4, 3000, 3000);
    b->nDelay = 1;
    Replay replay{dwSeed};
    DrawBonuses();
    EXPECT_EQ(b->nCount, 3);
    EXPECT_EQ(b->byColor, 9);
    EXPECT_EQ(b->nDelay, 64 + replay(128));

    // Left alone, it steps through 7 and 5, then explodes in colour 3 without giving anything.
    nBadGuys = 0; // no new bonus comes meanwhile
    int32_t frames = 1;
    while (BonusList.npHead != nullptr) {
        b->nX = b->nY = 3000; // kept away from the ship it homes on
        DrawBonuses();
        ++frames;
        if (BonusList.npHead != nullptr) {
            const int32_t kind = b->nCount;
            EXPECT_EQ(b->byColor, 2 * kind + 3);
        }
        ASSERT_LE(frames, 3 * 191 + 1);
    }
    EXPECT_GT(frames, 3 * 64);
    EXPECT_GT(Fragments(), 0);
    EXPECT_EQ(FragmentsOfColour(3), Fragments());
    EXPECT_EQ(lScore, 0);
    EXPECT_EQ(npPlayer->nCount, 3);
}

TEST_F(Bonuses, BonusesHomeOnTheShip)
{
    npPlayer->nX = 0;
    npPlayer->nY = 0;
    ObjRecord *b = MakeBonus(1, 2000, -3000);
    b->nDelay = 10000;
    DrawBonuses();
    EXPECT_EQ(b->nDx, -15); // -2000 halved down to -15
    EXPECT_EQ(b->nDy, 11);  // 3000 halved down to 11
    for (int frame = 0; frame < 400 && BonusList.npHead != nullptr; ++frame)
        DrawBonuses();
    EXPECT_EQ(BonusList.npHead, nullptr); // it reached the ship
    EXPECT_EQ(lScore, 1000);
}

} // namespace
