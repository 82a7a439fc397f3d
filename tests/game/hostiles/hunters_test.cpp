// Hunters and their shots: hit points and scores, ramming, flight under thrust and drag, fire
// control, and the shots' life and contact with the ship.
#include <gtest/gtest.h>

#include "game_state.h"

using namespace hostiles_test;

namespace {

class Hunters : public ::testing::Test {
protected:
    void SetUp() override
    {
        FreshGame();
        npPlayer->nX = 6000; // clear of the hunters unless a test moves it
        npPlayer->nY = 6000;
    }
};

// A hunter with the given hit points at (x, y), at rest, heading 0, not about to fire.
ObjRecord *MakeHunter(int32_t hitPoints, int32_t x, int32_t y)
{
    CreateHunter();
    ObjRecord *h = HunterList.npHead;
    h->nX = x;
    h->nY = y;
    h->nDx = h->nDy = 0;
    h->nDir = 0;
    h->nCount = hitPoints;
    h->nDelay = 1000;
    return h;
}

TEST_F(Hunters, ShotsScoreByTheHitPointsBeforeEachHit)
{
    ObjRecord *h = MakeHunter(3, 0, 0);
    MakeHunter(1, -5000, -5000); // keeps the level going
    struct Step {
        int32_t score, hitPoints, colour, sparks;
    };
    // Wounds show sparks; the last hit's explosion shows its own.
    const Step steps[] = {{3000, 2, 13, 6}, {5000, 1, 12, 12}, {6000, 0, 0, 18}};
    for (const Step &step : steps) {
        ShotList = ObjList{};
        PlaceShot(h->nX, h->nY);
        DrawHunters();
        EXPECT_EQ(lScore, step.score);
        EXPECT_EQ(Sparks(), step.sparks);
        if (step.hitPoints > 0) {
            EXPECT_EQ(h->nCount, step.hitPoints);
            EXPECT_EQ(h->byColor, step.colour);
        }
    }
    EXPECT_EQ(Count(HunterList), 1);
    EXPECT_EQ(nBadGuys, 1);
    // The destroyed hunter's debris is in colour 13.
    EXPECT_GT(Fragments(), 0);
    EXPECT_EQ(FragmentsOfColour(13), Fragments());
}

TEST_F(Hunters, RammingCostsAHitPointWithoutSparks)
{
    nSafe = 10;
    npPlayer->nX = npPlayer->nY = 0;
    ObjRecord *h = MakeHunter(3, 0, 0);
    ObjRecord *shot = PlaceShot(0, 0);
    DrawHunters();
    EXPECT_EQ(h->nCount, 2);
    EXPECT_EQ(h->byColor, 13);
    EXPECT_EQ(Sparks(), 0);
    EXPECT_EQ(shot->nCount, 16); // not shot while it touches the ship
    h->nX = h->nY = 0;
    DrawHunters();
    EXPECT_EQ(h->nCount, 1);
    EXPECT_EQ(h->byColor, 12);
    EXPECT_EQ(lScore, 0);
    EXPECT_EQ(npPlayer->nCount, 3);
}

TEST_F(Hunters, ThrustAndDragInOneFrame)
{
    struct Case {
        int32_t dir, dx, dy, newDx, newDy;
    };
    const Case cases[] = {
        {0, 0, 0, 8, 0},                // thrust 16384 / 2048; drag of 8 / 16 is 0
        {0, 100, 0, 102, 0},            // 108 - 108 / 16
        {64, 0, 0, 0, 7},               // nSin[64] is 16383: 7 after truncation
        {0, 120, 0, 120, 0},            // full thrust levels off at 120
        {128, -50, 30, -54, 29},        // -16383 / 2048 is -7: -57 + 3; 30 - 1
        {32, 0, 0, 5, 5},               // 11585 / 2048
    };
    for (const Case &c : cases) {
        SetUp();
        ObjRecord *h = MakeHunter(1, 0, 0);
        h->nDir = c.dir;
        h->nDx = c.dx;
        h->nDy = c.dy;
        DrawHunters();
        EXPECT_EQ(h->nDx, c.newDx) << c.dir << " " << c.dx;
        EXPECT_EQ(h->nDy, c.newDy) << c.dir << " " << c.dy;
        EXPECT_EQ(h->nX, c.newDx);
        EXPECT_EQ(h->nY, c.newDy);
    }
}

TEST_F(Hunters, FiringRedrawsTheDelayAndTheTurnThenShootsFromTheOldPosition)
{
    nLevel = 3;
    ObjRecord *h = MakeHunter(1, 1000, 2000);
    h->nDir = 64;
    h->nDx = 10;
    h->nDelay = 1;
    Replay replay{dwSeed};
    DrawHunters();
    const int32_t delay = replay(10), spin = replay(11) - 5;
    const int32_t spread = replay(5) - 2;
    const int32_t shotSpin = replay(2) == 1 ? 10 : -10;
    const int32_t life = replay(8);
    EXPECT_EQ(dwSeed, replay.seed);
    EXPECT_EQ(h->nDelay, delay);
    EXPECT_EQ(h->nSpin, spin);
    EXPECT_EQ(h->nDir, 64 + spin);
    ASSERT_EQ(Count(HunterShotList), 1);
    const ObjRecord &s = *HunterShotList.npHead;
    EXPECT_EQ(s.nX, 1000);
    EXPECT_EQ(s.nY, 2000);
    EXPECT_EQ(s.nDir, 64 + spread);
    EXPECT_EQ(s.nSpin, shotSpin);
    EXPECT_EQ(s.nCount, 16 + life);
    EXPECT_EQ(s.byColor, 7);
    EXPECT_EQ(s.nMass, 8);
    // The hunter's velocity after this frame's thrust and drag (10 -> 10, 0 -> 7), plus the
    // shot's own speed of 216 + its life.
    EXPECT_EQ(s.nDx, 10 + (216 + life) * nCos[(64 + spread) & 255] / 16384);
    EXPECT_EQ(s.nDy, 7 + (216 + life) * nSin[(64 + spread) & 255] / 16384);
}

TEST_F(Hunters, AHunterDestroyedAsItsDelayRunsOutDoesNotFire)
{
    ObjRecord *h = MakeHunter(1, 0, 0);
    h->nDelay = 1;
    MakeHunter(1, -5000, -5000);
    PlaceShot(0, 0);
    DrawHunters();
    EXPECT_EQ(Count(HunterList), 1);
    EXPECT_EQ(HunterShotList.npHead, nullptr);
}

TEST_F(Hunters, AShotLivesItsFramesAndDimsForTheLastSeven)
{
    ObjRecord *h = MakeHunter(1, 0, 0);
    FireHunterShot(h);
    ObjRecord *s = HunterShotList.npHead;
    const int32_t life = s->nCount;
    ASSERT_GE(life, 16);
    ASSERT_LE(life, 23);
    int32_t frames = 0, dark = 0;
    while (HunterShotList.npHead != nullptr) {
        DrawHunterShots();
        if (HunterShotList.npHead != nullptr) {
            ++frames;
            dark += s->byColor == 6;
        }
        ASSERT_LT(frames, 30);
    }
    EXPECT_EQ(frames, life - 1); // moved and drawn until its count runs out
    EXPECT_EQ(dark, 7);          // counts 7 down to 1
    EXPECT_EQ(FreeList.npHead, s);
}

TEST_F(Hunters, AShotReachingTheShipIsSpent)
{
    struct Case {
        int32_t safe, lives;
        int32_t livesAfter;
    };
    const Case cases[] = {{0, 3, 2}, {5, 3, 3}, {0, -2, -2}, {0, 0, 0}};
    for (const Case &c : cases) {
        SetUp();
        npPlayer->nX = npPlayer->nY = 0;
        npPlayer->nCount = c.lives;
        nSafe = c.safe;
        ObjRecord *h = MakeHunter(1, 5000, 0);
        FireHunterShot(h);
        ObjRecord *s = HunterShotList.npHead;
        s->nX = 200; // the ship on the low edges of the shot's box
        s->nY = 200;
        DrawHunterShots();
        EXPECT_EQ(HunterShotList.npHead, nullptr);
        EXPECT_EQ(npPlayer->nCount, c.livesAfter) << c.safe << " " << c.lives;
        EXPECT_EQ(FreeList.npHead, s);
    }
}

} // namespace
