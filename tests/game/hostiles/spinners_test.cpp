// Spinners: hit points and their colours, scoring by shots, ramming, and homing on the ship.
#include <gtest/gtest.h>

#include "game_state.h"

using namespace hostiles_test;

namespace {

class Spinners : public ::testing::Test {
protected:
    void SetUp() override { FreshGame(); }
};

// A spinner created on the given level with the given hit points, at (x, y), at rest.
ObjRecord *MakeSpinner(int32_t hitPoints, int32_t x, int32_t y)
{
    CreateSpinner();
    ObjRecord *s = SpinnerList.npHead;
    s->nX = x;
    s->nY = y;
    s->nDx = s->nDy = 0;
    s->nCount = hitPoints;
    s->byColor = static_cast<uint8_t>(15 - hitPoints);
    return s;
}

TEST_F(Spinners, OnLevelOneAShotDestroysOneForFiveHundred)
{
    CreateSpinner();
    ObjRecord *s = SpinnerList.npHead;
    EXPECT_EQ(s->nCount, 1);
    EXPECT_EQ(s->byColor, 14);
    EXPECT_EQ(s->nMass, 96);
    PlaceShot(s->nX, s->nY);
    DrawSpinners();
    EXPECT_EQ(lScore, 500);
    EXPECT_EQ(SpinnerList.npHead, nullptr);
    EXPECT_EQ(nBadGuys, 0);
    EXPECT_EQ(Spell(150), "LEVEL2");
    // Its debris is in colour 15.
    EXPECT_GT(Fragments(), 0);
    EXPECT_EQ(FragmentsOfColour(15), Fragments());
}

TEST_F(Spinners, EachHitScoresByTheHitPointsBeforeIt)
{
    ObjRecord *s = MakeSpinner(2, 2000, 3000);
    MakeSpinner(1, -5000, 5000); // keeps the level going
    PlaceShot(2000, 3000);
    DrawSpinners();
    EXPECT_EQ(lScore, 1000);
    EXPECT_EQ(s->nCount, 1);
    EXPECT_EQ(s->byColor, 14);
    EXPECT_EQ(Sparks(), 6);
    EXPECT_EQ(nBadGuys, 2);

    ShotList = ObjList{};
    PlaceShot(s->nX, s->nY);
    DrawSpinners();
    EXPECT_EQ(lScore, 1500);
    EXPECT_EQ(Count(SpinnerList), 1);
    EXPECT_EQ(nBadGuys, 1);
}

TEST_F(Spinners, RammingCostsAHitPointEvenWhenShielded)
{
    nSafe = 10;
    MakeSpinner(1, 0, 0);
    MakeSpinner(1, -5000, 5000);
    DrawSpinners();
    EXPECT_EQ(Count(SpinnerList), 1); // it exploded
    EXPECT_EQ(npPlayer->nCount, 3);   // without harming the ship
    EXPECT_EQ(npPlayer->nDx, 0);
    EXPECT_EQ(lScore, 0);

    FreshGame();
    ObjRecord *s = MakeSpinner(3, 0, 0);
    s->nDx = 40;
    DrawSpinners();
    EXPECT_EQ(npPlayer->nCount, 2); // rammed: the momentum exchange moves the ship
    EXPECT_NE(npPlayer->nDx, 0);
    EXPECT_EQ(s->nCount, 2);
    EXPECT_EQ(s->byColor, 13);
    EXPECT_EQ(Sparks(), 6); // the ship's, not the spinner's
    EXPECT_EQ(lScore, 0);
}

TEST_F(Spinners, ASpinnerTouchingTheShipIsNotShotInThatFrame)
{
    nSafe = 10;
    ObjRecord *s = MakeSpinner(3, 0, 0);
    ObjRecord *shot = PlaceShot(0, 0);
    DrawSpinners();
    EXPECT_EQ(shot->nCount, 16);
    EXPECT_EQ(s->nCount, 2);
    EXPECT_EQ(lScore, 0);
}

TEST_F(Spinners, ColourShowsHitPointsAndStaysVisible)
{
    struct Case {
        int32_t hitPoints, colour;
    };
    // From 14 hit points on 15 - hit points would be the erasing colour 0 and then leave the
    // palette: such spinners keep colour 1.
    const Case cases[] = {{1, 14}, {2, 13}, {13, 2}, {14, 1}, {15, 1}, {40, 1}};
    for (const Case &c : cases) {
        FreshGame();
        nSafe = 10;
        ObjRecord *s = MakeSpinner(c.hitPoints + 1, 0, 0);
        DrawSpinners(); // a ram takes one hit point
        EXPECT_EQ(s->nCount, c.hitPoints);
        EXPECT_EQ(s->byColor, c.colour) << c.hitPoints;
    }
    // Created tough on a high level.
    for (uint32_t seed = 1; seed < 40; ++seed) {
        FreshGame(seed * 2654435761u);
        nLevel = 60;
        CreateSpinner();
        const ObjRecord &s = *SpinnerList.npHead;
        EXPECT_GE(s.byColor, 1);
        EXPECT_LE(s.byColor, 14);
        EXPECT_EQ(s.byColor, s.nCount >= 14 ? 1 : 15 - s.nCount);
    }
}

TEST_F(Spinners, HomingPullsTowardTheShip)
{
    struct Case {
        int32_t x, dx; // the spinner's x and x speed; the ship is at 0
        int32_t newDx;
    };
    const Case cases[] = {
        {1000, 0, -15},    // -1000 halved down to -15
        {-1000, 0, 15},
        {16, 0, -16},      // within 16: the full distance
        {-17, 0, 8},       // 17 halves to 8
        {5000, -256, -256 - 9 + 16}, // -5000 halves to -9; the speed loses a sixteenth
        {0, 100, 100 - 6},
    };
    for (const Case &c : cases) {
        FreshGame();
        ObjRecord *s = MakeSpinner(1, c.x, 3000);
        s->nDx = c.dx;
        npPlayer->nY = 3000 - 6000; // well clear on y; the y pull is not looked at here
        DrawSpinners();
        EXPECT_EQ(s->nDx, c.newDx) << c.x << " " << c.dx;
        EXPECT_EQ(s->nX, c.x + c.newDx);
    }
}

} // namespace
