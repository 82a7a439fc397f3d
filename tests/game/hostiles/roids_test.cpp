// Asteroids: creation from the random generator, breaking by size, the hit box against shots
// and the ship, and the level-cleared rule.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game_state.h"

using namespace hostiles_test;

namespace {

class Roids : public ::testing::Test {
protected:
    void SetUp() override { FreshGame(); }
};

// An asteroid at rest at (x, y) that does not turn.
ObjRecord *MakeRoid(int32_t sides, int32_t x, int32_t y, uint8_t colour = 1)
{
    CreateRoid({x, y}, {0, 0}, sides, colour, 0, 0, 0);
    ObjRecord *r = RoidList.npHead;
    r->nSpin = 0;
    return r;
}

std::vector<const ObjRecord *> Roids_()
{
    std::vector<const ObjRecord *> out;
    for (const ObjRecord *r = RoidList.npHead; r != nullptr; r = r->npNext)
        out.push_back(r);
    return out;
}

TEST_F(Roids, CreateRoidDrawsSpinThenEachCornerAngleFirst)
{
    const uint32_t seed = 777;
    FreshGame(seed);
    Replay replay{seed};
    CreateRoid({100, -200}, {3, 4}, 5, 10, 300, 40, 2);
    ASSERT_EQ(Count(RoidList), 1);
    const ObjRecord &r = *RoidList.npHead;
    EXPECT_EQ(r.nSpin, 2 + replay(11) - 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(r.Pts[i].nAngle, 256 * i / 5 + replay(30)) << i;
        EXPECT_EQ(r.Pts[i].nRadius, 420 + replay(80)) << i;
    }
    EXPECT_EQ(dwSeed, replay.seed); // no further draws
    EXPECT_EQ(r.Pts[5].nAngle, r.Pts[0].nAngle);
    EXPECT_EQ(r.Pts[5].nRadius, r.Pts[0].nRadius);
    EXPECT_EQ(r.byPts, 6);
    EXPECT_EQ(r.nCount, 500);
    EXPECT_EQ(r.nMass, 640);
    EXPECT_EQ(r.byColor, 10);
    EXPECT_EQ(r.nDir, 300); // stored whole; heading 44 steers
    EXPECT_EQ(r.nX, 100);
    EXPECT_EQ(r.nY, -200);
    EXPECT_EQ(r.nDx, 3 + 40 * nCos[44] / 16384);
    EXPECT_EQ(r.nDy, 4 + 40 * nSin[44] / 16384);
    EXPECT_EQ(nBadGuys, 1);
}

TEST_F(Roids, CreateRoidRefusesOutlinesThatDoNotFitARecord)
{
    const int32_t free = Count(FreeList);
    for (int32_t sides : {0, 8, -1, 100})
        CreateRoid({0, 0}, {0, 0}, sides, 1, 0, 30, 0);
    EXPECT_EQ(Count(FreeList), free);
    EXPECT_EQ(nBadGuys, 0);
    EXPECT_EQ(dwSeed, 12345u);
}

// Every size, over many seeds: the score, the pieces allowed for that size (and every one of
// them seen), their motion, and the count of hostiles.
TEST_F(Roids, BreakingSplitsBySize)
{
    const std::map<int32_t, std::set<std::string>> allowed = {
        {3, {"explodes"}},
        {4, {"explodes", "1x3"}},
        {5, {"1x4", "2x3"}},
        {6, {"1x5", "2x4", "3x3"}},
        {7, {"2x5", "3x4", "4x3"}},
    };
    for (const auto &[sides, outcomes] : allowed) {
        std::set<std::string> seen;
        for (uint32_t n = 1; n <= 80; ++n) {
            FreshGame(n * 2654435761u); // seeds far apart: neighbours give alike high bits

            nLevel = 3;
            ObjRecord *roid = MakeRoid(sides, 1000, -2000, 10);
            roid->nDx = 7;
            roid->nDy = -3;
            roid->nSpin = 3;
            roid->nDir = 20;
            ObjRecord *shot = PlaceShot(1000, -2000, 64);
            BreakRoid(roid, shot);

            EXPECT_EQ(lScore, 100 * sides);
            EXPECT_EQ(shot->nCount, 1);
            const auto pieces = Roids_();
            EXPECT_EQ(nBadGuys, static_cast<int32_t>(pieces.size()));
            std::string outcome = "explodes";
            if (!pieces.empty())
                outcome = std::to_string(pieces.size()) + "x" + std::to_string(pieces[0]->byPts - 1);
            EXPECT_TRUE(outcomes.count(outcome)) << sides << " sides: " << outcome;
            seen.insert(outcome);

            for (const ObjRecord *p : pieces) {
                EXPECT_EQ(p->byPts, pieces[0]->byPts);
                EXPECT_EQ(p->byColor, 10);
                if (pieces.size() == 1) {
                    // Within 150 of the old position, its velocity plus 8 along the shot's heading.
                    EXPECT_LE(std::abs(p->nX - 1000), 150);
                    EXPECT_LE(std::abs(p->nY + 2000), 150);
                    EXPECT_EQ(p->nDx, 7);
                    EXPECT_EQ(p->nDy, -3 + 8 * 16383 / 16384);
                    EXPECT_GE(p->nSpin, 3 - 5);
                    EXPECT_LE(p->nSpin, 3 + 5);
                } else {
                    // Speed p * spin^2 + 16 plus up to 4 * level - 1 on top of the parent's.
                    const int32_t base = static_cast<int32_t>(pieces.size()) * 9 + 16;
                    const double speed = std::hypot(p->nDx - 7, p->nDy + 3);
                    EXPECT_GE(speed, base - 1.5);
                    EXPECT_LE(speed, base + 4 * 3 - 1 + 1.5);
                    EXPECT_LE(std::abs(p->nX - 1000), 300);
                    EXPECT_LE(std::abs(p->nY + 2000), 300);
                    EXPECT_GE(p->nSpin, 1 - 5);
                    EXPECT_LE(p->nSpin, 1 + 5);
                }
            }
            // An asteroid that explodes leaves debris one colour up; one that shatters only sparks.
            int32_t fragments = 0;
            for (const ObjRecord *f = FlameList.npHead; f != nullptr; f = f->npNext) {
                if (f->byPts == 2) {
                    ++fragments;
                    EXPECT_EQ(f->byColor, 11);
                }
            }
            if (!pieces.empty()) {
                EXPECT_EQ(fragments, 0);
            }
            EXPECT_EQ(Count(FlameList) - fragments, 6); // the sparks
        }
        EXPECT_EQ(seen, outcomes) << sides << " sides";
    }
}

TEST_F(Roids, ShotBoxIsClosedBelowAndOpenAbove)
{
    struct Case {
        int32_t dx, dy;
        bool hit;
    };
    const int32_t w = 300; // a 3-sided asteroid
    const Case cases[] = {
        {-w, 0, true},  {w - 1, 0, true}, {w, 0, false},      {-w - 1, 0, false},
        {0, -w, true},  {0, w - 1, true}, {0, w, false},      {0, -w - 1, false},
        {-w, -w, true}, {w, w, false},    {w - 1, w - 1, true},
    };
    for (const Case &c : cases) {
        FreshGame();
        MakeRoid(3, 0, 3000);
        ObjRecord *shot = PlaceShot(c.dx, 3000 + c.dy);
        DrawRoids();
        EXPECT_EQ(Count(RoidList) == 0, c.hit) << c.dx << "," << c.dy;
        EXPECT_EQ(shot->nCount, c.hit ? 1 : 16) << c.dx << "," << c.dy;
        EXPECT_EQ(lScore, c.hit ? 300 : 0);
    }
}

TEST_F(Roids, AsteroidsAreTestedAtTheirNewPosition)
{
    ObjRecord *roid = MakeRoid(3, -600, 3000);
    roid->nDx = 500;
    PlaceShot(0, 3000); // outside the box before the move, inside after it
    DrawRoids();
    EXPECT_EQ(Count(RoidList), 0);
    EXPECT_EQ(lScore, 300);
}

TEST_F(Roids, OneShotPerAsteroidButAShotCanBreakTwo)
{
    MakeRoid(3, 0, 3000);
    ObjRecord *older = PlaceShot(10, 3000);
    ObjRecord *newer = PlaceShot(-10, 3000); // first on ShotList
    DrawRoids();
    EXPECT_EQ(newer->nCount, 1);
    EXPECT_EQ(older->nCount, 16);

    FreshGame();
    MakeRoid(3, 0, 3000);
    MakeRoid(3, 100, 3000);
    ObjRecord *shot = PlaceShot(50, 3000);
    DrawRoids();
    EXPECT_EQ(Count(RoidList), 0);
    EXPECT_EQ(lScore, 600);
    EXPECT_EQ(shot->nCount, 1);
}

TEST_F(Roids, RammingWhileShieldedDoesNotBreakItButShotsStillCount)
{
    nSafe = 5;
    ObjRecord *roid = MakeRoid(7, 0, 0);
    DrawRoids();
    EXPECT_EQ(Count(RoidList), 1);
    EXPECT_EQ(roid->nCount, 700);
    EXPECT_EQ(npPlayer->nCount, 3);
    EXPECT_EQ(bRestart, 0);

    PlaceShot(0, 0);
    DrawRoids();
    EXPECT_EQ(lScore, 700);
    EXPECT_EQ(npPlayer->nCount, 3);
    EXPECT_GE(Count(RoidList), 2);
}

TEST_F(Roids, RammingWithLivesLeftKnocksTheShipOutAndBreaksTheAsteroid)
{
    MakeRoid(7, 0, 0);
    MakeRoid(3, 5000, 5000); // another hostile is left
    DrawRoids();
    EXPECT_EQ(npPlayer->nCount, -2); // the two lives left, stored negative
    EXPECT_EQ(npPlayer->byColor, 3);
    EXPECT_EQ(lScore, 700);
    EXPECT_EQ(bRestart, 1);
    EXPECT_EQ(Spell(150), "GETREADY");
    EXPECT_EQ(nBadGuys, Count(RoidList));
}

TEST_F(Roids, RammingTheLastHostileShowsTheNextLevel)
{
    MakeRoid(3, 0, 0);
    DrawRoids();
    EXPECT_EQ(npPlayer->nCount, -2);
    EXPECT_EQ(nBadGuys, 0);
    EXPECT_EQ(Spell(150), "LEVEL2");
}

TEST_F(Roids, RammingWithTheLastLifeEndsTheGameAndLeavesTheAsteroid)
{
    npPlayer->nCount = 1;
    npPlayer->nDx = 0;
    ObjRecord *roid = MakeRoid(7, 0, 0);
    roid->nDx = 30; // after its move it still covers the ship
    DrawRoids();
    EXPECT_EQ(npPlayer->nCount, 0);
    EXPECT_EQ(bRestart, 1);
    EXPECT_EQ(Spell(200), "GAMEOVER");
    ASSERT_EQ(Count(RoidList), 1);
    // The momentum exchange: masses 896 and 256, the asteroid at 30, the ship at rest.
    EXPECT_EQ(roid->nDx, 30 + (-30 * 256) / 1152);
    EXPECT_EQ(lScore, 0);

    FreshGame();
    npPlayer->nCount = 1;
    MakeRoid(7, 0, 0);
    PlaceShot(0, 0);
    DrawRoids();
    EXPECT_EQ(npPlayer->nCount, 0);
    EXPECT_EQ(lScore, 700); // broken by the shot in the same frame
}

TEST_F(Roids, TheLastHostileShowsTheLevelBeforeItExplodes)
{
    MakeRoid(3, 0, 3000);
    PlaceShot(0, 3000);
    LeaveFree(6); // exactly the letters of "LEVEL 2": the explosion comes after them
    DrawRoids();
    EXPECT_EQ(nBadGuys, 0);
    EXPECT_EQ(bRestart, 1);
    EXPECT_EQ(Spell(150), "LEVEL2");
    EXPECT_EQ(Count(FlameList), 0);

    FreshGame();
    MakeRoid(7, 0, 3000);
    PlaceShot(0, 3000);
    DrawRoids();
    EXPECT_GT(nBadGuys, 0); // its pieces live on
    EXPECT_EQ(bRestart, 0);
    EXPECT_EQ(LetterList.npHead, nullptr);
}

TEST_F(Roids, PiecesFillOnlyTheFreeRecords)
{
    ObjRecord *roid = MakeRoid(7, 0, 3000);
    LeaveFree(1);
    BreakRoid(roid, nullptr); // 2 to 4 pieces wanted, one record free
    EXPECT_EQ(Count(RoidList), 1);
    EXPECT_EQ(nBadGuys, 1);
    EXPECT_EQ(Count(FreeList), 1); // the broken asteroid's own record, the sparks found none
}

} // namespace

namespace {

// A large asteroid breaking: its random draws, exactly in their order (the count of pieces,
// then for each piece its offsets, heading jitter and extra speed, then the piece's own spin
// and corners as CreateRoid draws them), and every field of every piece that follows.
TEST_F(Roids, ALargeAsteroidBreaksWithItsDrawsInExactlyTheirOrder)
{
    for (const uint32_t seed : {11u, 2024u, 99991u, 123456789u}) {
        SCOPED_TRACE(seed);
        FreshGame(seed);
        nLevel = 3;
        ObjRecord *roid = MakeRoid(7, 1000, -2000, 10);
        roid->nDx = 7;
        roid->nDy = -3;
        roid->nSpin = 3;
        roid->nDir = 20;
        Replay replay{dwSeed};
        BreakRoid(roid, nullptr);

        const int32_t p = 2 + replay(3);
        const int32_t sides = 7 - p;
        const int32_t base = p * 3 * 3 + 16;
        struct Piece {
            int32_t x, y, dx, dy, dir, spin;
            std::vector<std::pair<int32_t, int32_t>> corners;
        };
        std::vector<Piece> expected;
        for (int32_t i = 0; i < p; ++i) {
            const int32_t dx = replay(601) - 300;
            const int32_t dy = replay(601) - 300;
            const int32_t j = replay(32);
            const int32_t e = replay(4 * nLevel);
            const int32_t dir = (256 * i) / p + 20 + j;
            Piece piece{1000 + dx, -2000 + dy, 0, 0, dir, 3 / 2 + replay(11) - 5, {}};
            for (int32_t k = 0; k < sides; ++k) {
                const int32_t angle = (256 * k) / sides + replay(30);
                piece.corners.emplace_back(angle, 100 * sides - 80 + replay(80));
            }
            piece.dx = 7 + (base + e) * nCos[dir & 255] / 16384;
            piece.dy = -3 + (base + e) * nSin[dir & 255] / 16384;
            expected.insert(expected.begin(), piece);  // each piece goes to the head of the list
        }
        const auto pieces = Roids_();
        ASSERT_EQ(pieces.size(), expected.size());
        for (std::size_t n = 0; n < pieces.size(); ++n) {
            SCOPED_TRACE(n);
            const ObjRecord &r = *pieces[n];
            const Piece &e = expected[n];
            EXPECT_EQ(r.nX, e.x);
            EXPECT_EQ(r.nY, e.y);
            EXPECT_EQ(r.nDx, e.dx);
            EXPECT_EQ(r.nDy, e.dy);
            EXPECT_EQ(r.nDir, e.dir);
            EXPECT_EQ(r.nSpin, e.spin);
            ASSERT_EQ(r.byPts, sides + 1);
            for (int32_t k = 0; k < sides; ++k) {
                EXPECT_EQ(r.Pts[k].nAngle, e.corners[static_cast<std::size_t>(k)].first) << k;
                EXPECT_EQ(r.Pts[k].nRadius, e.corners[static_cast<std::size_t>(k)].second) << k;
            }
        }
    }
}

} // namespace
