// Swarmers: size and hit box, division into halves down to single units, and destruction.
#include <gtest/gtest.h>

#include <map>

#include "game_state.h"

using namespace hostiles_test;

namespace {

class Swarmers : public ::testing::Test {
protected:
    void SetUp() override
    {
        FreshGame();
        npPlayer->nCount = 0; // out of play, and far from the swarm
        npPlayer->nX = 8000;
        npPlayer->nY = 8000;
    }
};

ObjRecord *MakeSwarmer(int32_t x, int32_t y, int32_t direction, int32_t size)
{
    CreateSwarmer({x, y}, direction, size);
    return SwarmerList.npHead;
}

std::map<int32_t, int32_t> SizesInPlay()
{
    std::map<int32_t, int32_t> sizes;
    for (const ObjRecord *r = SwarmerList.npHead; r != nullptr; r = r->npNext)
        if (r->nCount > 0)
            ++sizes[r->nCount];
    return sizes;
}

TEST_F(Swarmers, SizeSetsTheCornersTheHitBoxAndTheScore)
{
    struct Case {
        int32_t level, radius, halfWidth, score;
    };
    const Case cases[] = {{1, 200, 250, 250}, {5, 280, 330, 450}};
    for (const Case &c : cases) {
        for (int32_t edge : {-1, 0}) { // just inside the low side, then on the high side
            SetUp();
            nLevel = c.level;
            ObjRecord *s = MakeSwarmer(0, 0, 0, 2 * c.level + 8);
            s->nDx = s->nDy = 0;
            MakeSwarmer(-5000, 5000, 0, 1); // keeps the level going
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(s->Pts[k].nRadius, c.radius);
            EXPECT_EQ(s->Pts[4].nRadius, c.radius);
            const int32_t x = edge == -1 ? -c.halfWidth : c.halfWidth;
            ObjRecord *shot = PlaceShot(x, 0);
            DrawSwarmers();
            const bool hit = edge == -1;
            EXPECT_EQ(shot->nCount, hit ? 1 : 16) << c.level;
            EXPECT_EQ(lScore, hit ? c.score : 0) << c.level;
        }
    }
}

TEST_F(Swarmers, ASwarmerDividesIntoSingleUnits)
{
    nLevel = 1;
    ObjRecord *parent = MakeSwarmer(0, 0, 0, 10);
    parent->nDelay = 1;
    const int32_t x = parent->nX, y = parent->nY;
    const uint32_t seed = dwSeed;
    DrawSwarmers();
    // The halves start where the parent was before its move, at opposite headings, 5 and 5.
    ASSERT_EQ(Count(SwarmerList), 3);
    ObjRecord *second = SwarmerList.npHead;
    ObjRecord *first = second->npNext;
    EXPECT_EQ(first->nX, x);
    EXPECT_EQ(first->nY, y);
    EXPECT_EQ(second->nX, x);
    EXPECT_EQ(first->nCount, 5);
    EXPECT_EQ(second->nCount, 5);
    const int32_t d = Replay{seed}(256);
    EXPECT_EQ(first->nDir, d);
    EXPECT_EQ(second->nDir, d + 128);
    EXPECT_EQ(parent->nCount, 0);
    EXPECT_EQ(parent->nX, x + parent->nDx); // moved once more, only erased
    EXPECT_EQ(nBadGuys, 3);

    // One frame later the parent is gone; then the halves go on dividing until every piece is a
    // single unit: 10 of them.
    DrawSwarmers();
    EXPECT_EQ(Count(SwarmerList), 2);
    EXPECT_EQ(nBadGuys, 2);
    for (int frame = 0; frame < 4 * 128; ++frame) {
        DrawSwarmers();
        ASSERT_EQ(nBadGuys, Count(SwarmerList));
    }
    EXPECT_EQ(SizesInPlay(), (std::map<int32_t, int32_t>{{1, 10}}));
    EXPECT_EQ(Count(SwarmerList), 10);
    EXPECT_EQ(bRestart, 0);
}

TEST_F(Swarmers, HalvesPutTheLargerSecond)
{
    struct Case {
        int32_t size, first, second;
    };
    const Case cases[] = {{10, 5, 5}, {5, 2, 3}, {3, 1, 2}, {2, 1, 1}};
    for (const Case &c : cases) {
        SetUp();
        MakeSwarmer(0, 0, 0, c.size)->nDelay = 1;
        DrawSwarmers();
        ASSERT_EQ(Count(SwarmerList), 3);
        EXPECT_EQ(SwarmerList.npHead->npNext->nCount, c.first) << c.size;
        EXPECT_EQ(SwarmerList.npHead->nCount, c.second) << c.size;
    }
}

TEST_F(Swarmers, ASingleUnitNeverSplits)
{
    ObjRecord *s = MakeSwarmer(0, 0, 0, 1);
    s->nDelay = 1;
    for (int frame = 0; frame < 300; ++frame)
        DrawSwarmers();
    EXPECT_EQ(Count(SwarmerList), 1);
    EXPECT_EQ(s->nCount, 1);
    EXPECT_EQ(s->nDelay, 1);
}

TEST_F(Swarmers, TheSplitParentStillHasABoxForOneFrame)
{
    ObjRecord *parent = MakeSwarmer(0, 0, 0, 4);
    parent->nDx = parent->nDy = 0;
    parent->nDelay = 1;
    DrawSwarmers();
    ASSERT_EQ(parent->nCount, 0);
    // Move the halves off, then a shot at the edge of the parent's box of half-width 150.
    for (ObjRecord *r = SwarmerList.npHead; r != nullptr; r = r->npNext)
        if (r != parent)
            r->nX = -6000;
    ObjRecord *shot = PlaceShot(-150, 149);
    DrawSwarmers();
    EXPECT_EQ(shot->nCount, 1);
    EXPECT_EQ(lScore, 0);
    EXPECT_EQ(nBadGuys, 2);
}

TEST_F(Swarmers, RammingDestroysItAndHarmsOnlyAnUnshieldedShip)
{
    for (int32_t safe : {0, 10}) {
        SetUp();
        npPlayer->nCount = 3;
        npPlayer->nX = npPlayer->nY = 0;
        nSafe = safe;
        MakeSwarmer(0, 0, 0, 10);
        MakeSwarmer(-5000, 5000, 0, 1);
        DrawSwarmers();
        EXPECT_EQ(Count(SwarmerList), 1);
        EXPECT_EQ(npPlayer->nCount, safe == 0 ? 2 : 3);
        EXPECT_EQ(lScore, 0);
        // Its debris is in colour 7.
        EXPECT_GT(Fragments(), 0);
        EXPECT_EQ(FragmentsOfColour(7), Fragments());
    }
}

TEST_F(Swarmers, HalvesMissingForWantOfRecordsKeepTheCountExact)
{
    MakeSwarmer(0, 0, 0, 8)->nDelay = 1;
    LeaveFree(1);
    DrawSwarmers();
    EXPECT_EQ(Count(SwarmerList), 2);
    EXPECT_EQ(nBadGuys, 2);
    DrawSwarmers();
    EXPECT_EQ(Count(SwarmerList), 1);
    EXPECT_EQ(nBadGuys, 1);
}

} // namespace
