// Ramming, sparks, explosions, clearing a list of hostiles, and the extra lives.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>
#include <utility>

#include "game/arith.h"
#include "game_fixture.h"

namespace {

using game_test::Game;
using game_test::Length;
using game_test::Place;

class Collisions : public Game {
protected:
    // ResetGlobals leaves nSafe at 0, so a ram counts at once. Lives and colour start equal
    // because a hit lowers both by one.
    void SetUp() override {
        Game::SetUp();
        npPlayer->nCount = 3;
        npPlayer->byColor = 3;
    }
};

TEST_F(Collisions, RammingExchangesMomentumByMass) {
    ObjRecord *h = Place(RoidList, 0, 0);
    h->nMass = 128;
    h->nDx = 30;
    h->nSpin = 10;
    ASSERT_EQ(HitPlayer(h), 1);
    EXPECT_EQ(h->nDx, 10);         // 30 + (-30 * 256 / 384)
    EXPECT_EQ(npPlayer->nDx, 10);  // 0 - (-30 * 128 / 384)
    // Spin is shared out by the same masses: 2560 / 384 is cut to 6, and the ship gets 0 - 1280 /
    // 384 = -3, turning the other way.
    EXPECT_EQ(h->nSpin, 4);        // 10 - 10 * 256 / 384
    EXPECT_EQ(npPlayer->nSpin, -3);
    EXPECT_EQ(npPlayer->nCount, 2);
    EXPECT_EQ(npPlayer->byColor, 2);
    EXPECT_EQ(Length(FlameList), 6) << "sparks from the ship";
    EXPECT_EQ(bRestart, 0);

    // Negative differences truncate towards zero as well.
    h->nDx = -31;
    h->nDy = 7;
    // The first ram left the ship moving at 10; clearing it makes the velocity differences exactly
    // 31 and -7. The ship then gets -(31 * 128 / 384) = -10 in x and 7 * 128 / 384 = 2 in y.
    npPlayer->nDx = 0;
    npPlayer->nDy = 0;
    h->nSpin = npPlayer->nSpin = 0;
    ASSERT_EQ(HitPlayer(h), 1);
    EXPECT_EQ(h->nDx, -11);  // -31 + 31 * 256 / 384 = -31 + 20
    EXPECT_EQ(npPlayer->nDx, -10);
    EXPECT_EQ(h->nDy, 3);  // 7 + (-7 * 256 / 384) = 7 - 4
    EXPECT_EQ(npPlayer->nDy, 2);
}

// A velocity or heading that ran away to the edge of 32 bits wraps as the machine's arithmetic
// does (the sanitizer build stops on an overflow here).
TEST_F(Collisions, RunawayVelocityAndHeadingWrapOnImpactAndExplosion) {
    ObjRecord *h = Place(RoidList, 0, 0);
    h->nMass = 128;
    h->nDx = -10;
    npPlayer->nDx = INT32_MAX - 5;
    ASSERT_EQ(HitPlayer(h), 1);
    const int32_t ex = quastron::Sub32(INT32_MAX - 5, -10);  // wraps to INT32_MIN + 4
    // Multiplying INT32_MIN + 4 by 256 wraps to 1024 and by 128 to 512, so the hostile ends at -10
    // + 2 = -8 and the ship at INT32_MAX - 6.
    EXPECT_EQ(h->nDx, quastron::Add32(-10, quastron::Mul32(ex, 256) / 384));
    EXPECT_EQ(npPlayer->nDx, quastron::Sub32(INT32_MAX - 5, quastron::Mul32(ex, 128) / 384));

    ObjRecord *r = Place(RoidList, 0, 0);
    r->byPts = 2;
    r->Pts[0] = PolarPt{0, 100};
    r->Pts[1] = PolarPt{128, 100};
    r->nDir = INT32_MAX;
    r->nCount = 0;
    while (FlameList.npHead != nullptr) AddHead(&FreeList, RemHead(&FlameList));
    const uint32_t seed = 4242;
    dwSeed = seed;
    Explode(r);
    std::vector<ObjRecord *> made = game_test::Records(FlameList);
    std::reverse(made.begin(), made.end());
    // Starting again from the same seed makes arand repeat the draws Explode took, provided they
    // are asked for in the same order. The list was reversed because new flames go to the head.
    dwSeed = seed;
    size_t next = 0;
    for (int32_t i = 0; i < 2; ++i) {
        if (arand(2) != 0) continue;
        ASSERT_LT(next, made.size());
        // The heading is kept whole, not reduced to 0-255, so point 1 wraps: 128 + INT32_MAX
        // becomes INT32_MIN + 127 before the random part is added.
        const int32_t d = quastron::Add32(quastron::Add32(i * 128, INT32_MAX), arand(32));
        EXPECT_EQ(made[next++]->nDir, d);
        // Spin and life are drawn only to keep the sequence in step for the next point.
        arand(31);
        arand(16);
    }
}

TEST_F(Collisions, RammingIgnoredWhileSafeOrOutOfPlay) {
    ObjRecord *h = Place(RoidList, 0, 0);
    h->nDx = 30;
    // Either condition alone is enough to ignore the ram: safe time left, or a life count of zero
    // or below.
    for (auto [safe, lives] : {std::pair{5, 3}, std::pair{0, 0}, std::pair{0, -2}}) {
        nSafe = safe;
        npPlayer->nCount = lives;
        EXPECT_EQ(HitPlayer(h), 0);
        EXPECT_EQ(h->nDx, 30);
        EXPECT_EQ(npPlayer->nCount, lives);
        EXPECT_EQ(Length(FlameList), 0);
    }
}

TEST_F(Collisions, LastLifeLostExplodesTheShipAndEndsTheGame) {
    ObjRecord *h = Place(RoidList, 0, 0);
    h->nMass = 128;
    h->nDx = 30;
    npPlayer->nCount = 1;
    // The fatal hit also returns 0, so a caller cannot take 0 to mean that nothing happened:
    // velocities, lives and the restart state have all changed.
    EXPECT_EQ(HitPlayer(h), 0);
    EXPECT_EQ(h->nDx, 10) << "the hostile keeps the exchanged velocity";
    EXPECT_EQ(npPlayer->nCount, 0);
    EXPECT_EQ(npPlayer->byColor, 3);
    // Six sparks are certain, but each edge becomes a fragment only on a one-in-two draw, so just
    // a lower bound holds.
    EXPECT_GE(Length(FlameList), 6);
    EXPECT_EQ(bRestart, 1);
    EXPECT_EQ(restart_timer_count, 100);
    // "GAME OVER": eight letters flying apart in colour 5.
    ASSERT_EQ(Length(LetterList), 8);
    EXPECT_EQ(LetterList.npHead->byColor, 5);
    EXPECT_EQ(LetterList.npHead->nDx, -128);
    EXPECT_EQ(LetterList.npHead->nSpin, 8);
}

TEST_F(Collisions, SparksTakeWhatThePoolHas) {
    ObjRecord *r = Place(RoidList, 100, -100);
    r->nDir = 10;
    r->nDx = 3;
    dwSeed = 5;
    Hit(r);
    const auto sparks = game_test::Records(FlameList);
    ASSERT_EQ(sparks.size(), 6u);
    dwSeed = 5;
    // Headings are spread evenly as k * 256 / 6, cut down: k = 1 gives 42 and k = 5 gives 213.
    const int32_t offsets[6] = {0, 42, 85, 128, 170, 213};
    for (int k = 0; k < 6; ++k) {
        const ObjRecord *s = sparks[5 - k];  // the first spark made is last on the list
        const int32_t n = 10 + arand(8);
        EXPECT_EQ(s->nCount, n);
        EXPECT_EQ(s->nDir, 10 + offsets[k]);
        // Life runs from 10 to 17 and speed is 50 less the life, so a spark with life 10 flies at
        // 40 and one with life 17 at 33, on top of the record's own velocity.
        EXPECT_EQ(s->nDx, 3 + (50 - n) * nCos[s->nDir & 255] / 16384);
        EXPECT_EQ(s->nX, 100);
        EXPECT_EQ(s->byColor, 11);
        EXPECT_EQ(s->byPts, 1);
    }

    while (Length(FreeList) > 2) RemHead(&FreeList);
    // Two records are left, so this burst ends after two sparks, and the first six stay: 6 + 2 =
    // 8.
    Hit(r);
    EXPECT_EQ(Length(FlameList), 8);
    EXPECT_EQ(Length(FreeList), 0);
}

TEST_F(Collisions, ExplodingALineGivesItsEdgesAsFragments) {
    std::set<std::pair<int32_t, int32_t>> edges;  // radii of the two points of each fragment
    // Each edge appears only on a one-in-two draw, so many seeds are run and their edges gathered
    // in one set. The radii 50 and 51 differ to tell the ends of an edge apart.
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        game_test::ResetGlobals(seed);
        ObjRecord *shot = Place(ShotList, 0, 0);
        shot->byPts = 2;
        shot->Pts[0] = PolarPt{128, 50};
        shot->Pts[1] = PolarPt{0, 51};
        shot->byColor = 13;
        shot->nCount = 0;
        Explode(shot);
        int fragments = 0;
        int sparks = 0;
        for (const ObjRecord *f : game_test::Records(FlameList)) {
            if (f->byPts == 2) {
                ++fragments;
                edges.insert({f->Pts[0].nRadius, f->Pts[1].nRadius});
                EXPECT_EQ(f->byColor, 13);
                EXPECT_GE(f->nCount, 25);
                EXPECT_LE(f->nCount, 40);
                EXPECT_GE(f->nSpin, -15);
                EXPECT_LE(f->nSpin, 15);
            } else {
                ++sparks;
            }
        }
        EXPECT_LE(fragments, 2);
        EXPECT_EQ(sparks, 6);
    }
    // Point i is joined to point (i + 1) % 2, so a line yields its one edge in both directions.
    EXPECT_EQ(edges, (std::set<std::pair<int32_t, int32_t>>{{50, 51}, {51, 50}}));
}

TEST_F(Collisions, ExplosionDrawsChanceHeadingSpinAndLifePerPoint) {
    ObjRecord *r = Place(RoidList, 300, 400);
    r->byPts = 4;
    for (int k = 0; k < 4; ++k) r->Pts[k] = PolarPt{64 * k, 100 + k};
    r->nDir = 5;
    r->nDx = 2;
    r->nCount = 0;
    r->byColor = 10;
    const uint32_t seed = 31337;
    dwSeed = seed;
    Explode(r);
    const uint32_t after = dwSeed;
    std::vector<ObjRecord *> made = game_test::Records(FlameList);
    std::reverse(made.begin(), made.end());  // in the order they were made

    // The same draws by hand: one chance per point, then heading, spin and life.
    dwSeed = seed;
    size_t next = 0;
    for (int32_t i = 0; i < 4; ++i) {
        if (arand(2) != 0) continue;
        ASSERT_LT(next, made.size());
        const ObjRecord *f = made[next++];
        // Point 2 of 4, for example, gives 128 + 5 plus 0 to 31. Separate statements fix the order
        // of the three draws, which a single call's arguments would not.
        const int32_t d = i * 256 / 4 + 5 + arand(32);
        const int32_t spin = arand(31) - 15;
        const int32_t life = 25 + arand(16);
        EXPECT_EQ(f->nDir, d);
        EXPECT_EQ(f->nSpin, spin);
        EXPECT_EQ(f->nCount, life);
        // Speed is 60 less the life, from 35 down to 20, added to the velocity the record had.
        EXPECT_EQ(f->nDx, 2 + (60 - life) * nCos[d & 255] / 16384);
        EXPECT_EQ(f->Pts[0].nRadius, 100 + i);
        EXPECT_EQ(f->Pts[1].nRadius, 100 + (i + 1) % 4);
        EXPECT_EQ(f->byColor, 10);
        EXPECT_EQ(f->nX, 302) << "from where its last step took it";
    }
    EXPECT_EQ(made.size(), next + 6) << "then the six sparks";
    for (int k = 0; k < 6; ++k) arand(8);
    EXPECT_EQ(dwSeed, after) << "no draw more or less";
}

TEST_F(Collisions, ExplosionStopsAtTheFirstFragmentWithoutARecord) {
    ObjRecord *r = Place(RoidList, 0, 0);
    r->byPts = 8;
    for (int k = 0; k < 8; ++k) r->Pts[k] = PolarPt{32 * k, 300};
    r->nCount = 0;
    // The records are dropped without going onto another list; the next SetUp builds the pool
    // anew.
    while (RemHead(&FreeList) != nullptr) {}
    const uint32_t seed = dwSeed;
    Explode(r);
    EXPECT_EQ(Length(FlameList), 0) << "no fragments and no sparks";
    // Only the one-in-two draws up to the first point that wanted a fragment were taken.
    const uint32_t after = dwSeed;
    dwSeed = seed;
    for (int i = 0; i < 8 && arand(2) != 0; ++i) {
    }
    EXPECT_EQ(after, dwSeed);
}

TEST_F(Collisions, ClearingAListCountsEveryKillAndShowsTheNextLevel) {
    ExplodeBadguys(&SpinnerList);
    EXPECT_EQ(bRestart, 0) << "an empty list does not even check the level";

    // The message names the level to come, nLevel + 1, and its space takes no record, hence six
    // letters.
    nLevel = 4;
    Place(HunterList, 0, 0);
    Place(HunterList, 500, 0);
    nBadGuys = 2;
    ExplodeBadguys(&HunterList);
    EXPECT_EQ(Length(HunterList), 0);
    EXPECT_EQ(nBadGuys, 0);
    EXPECT_EQ(lScore, 0);
    EXPECT_EQ(bRestart, 1);
    EXPECT_EQ(Length(LetterList), 6) << "LEVEL 5";
    EXPECT_EQ(LetterList.npTail->byPts, 7) << "the digit 5's path";
    EXPECT_EQ(LetterList.npTail->byColor, 9);
    // The ship's record is on no list, so the other 99 of the pool's hundred must add up here,
    // with none lost by the clearing.
    EXPECT_EQ(Length(FreeList) + Length(FlameList) + Length(LetterList), 99);
}

TEST_F(Collisions, ExtraLifeWhenTheScoreIsMoreThanAHundredThousandPastTheLast) {
    // An award moves lLastLife to the score itself, not to a round threshold: after a life at
    // 250000 the next one needs 350001.
    struct Case { int32_t score, last, lives, want_lives, want_last; uint8_t want_colour; };
    for (Case c : {Case{100000, 0, 3, 3, 0, 3},            // not strictly more
                   Case{100001, 0, 3, 4, 100001, 3},
                   Case{250000, 0, 1, 2, 250000, 2},       // a jump gives one life
                   Case{200001, 100001, 2, 2, 100001, 2},  // 100 000 past the last
                   Case{200002, 100001, 2, 3, 200002, 3},
                   Case{150000, 0, -2, -3, 150000, 3}}) {  // knocked out: kept negative
        game_test::ResetGlobals(1);
        lScore = c.score;
        lLastLife = c.last;
        npPlayer->nCount = c.lives;
        npPlayer->byColor = static_cast<uint8_t>(c.lives > 0 ? c.lives : 3);
        nShield = 2;
        nBomb = 1;
        CheckScore();
        EXPECT_EQ(npPlayer->nCount, c.want_lives) << c.score;
        EXPECT_EQ(lLastLife, c.want_last) << c.score;
        EXPECT_EQ(npPlayer->byColor, c.want_colour) << c.score;
        const bool given = c.want_lives != c.lives;
        EXPECT_EQ(Length(LetterList), given ? 9 : 0) << "EXTRA LIFE";
        // A negative count marks a ship that is out until the restart turns the sign back, so an
        // award takes -2 to -3 and the status line shows 3.
        const int32_t shown = c.want_lives < 0 ? -c.want_lives : c.want_lives;
        std::string status = "L";
        status += std::to_string(shown);
        status += " S2 B1";
        // The part before the lives is 18 characters: LEV 00, two spaces, seven digits and three
        // spaces. The line is printed even when no life is given.
        EXPECT_EQ(display_double::state.last_text.substr(18), status);
        CheckScore();
        EXPECT_EQ(npPlayer->nCount, c.want_lives) << "only one life per threshold";
    }
}

TEST_F(Collisions, PlayerMessageDriftsDownFromUnderTheShip) {
    npPlayer->nX = 1000;
    npPlayer->nY = 2000;
    PrintPlayerMessage("EXTRA LIFE");
    const auto letters = game_test::Records(LetterList);
    ASSERT_EQ(letters.size(), 9u);
    // First and last letter lie 2025 apart; half of that is 1012.5, and the odd unit falls on the
    // left.
    EXPECT_EQ(letters.front()->nX, 1000 - 1013);  // the first E, centred on the ship
    EXPECT_EQ(letters.back()->nX, 1000 + 1012);
    for (const ObjRecord *l : letters) {
        EXPECT_EQ(l->nY, 1600);
        EXPECT_EQ(l->nDy, -50);
        EXPECT_EQ(l->nDx, 0);
        EXPECT_EQ(l->byColor, 7);
    }
}

}  // namespace
