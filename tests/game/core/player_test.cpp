// The ship: turning, thrust and flames, shots and their box, shield and bomb.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "game_fixture.h"

namespace {

using game_test::Hold;
using game_test::Length;
using game_test::Place;

// Each test starts from the same settled ship: DrawPlayer is run with no key down until countdowns
// left by an earlier game are over, then the globals and the ship are put back. Tests that try
// several cases call ResetShip between them, so that speed, flames and shield time don't carry
// over.
class Ship : public game_test::Game {
protected:
    void SetUp() override {
        Game::SetUp();
        // Let any shot delay or bomb left from an earlier game run out.
        npPlayer->nCount = 3;
        Hold({});
        // Six frames cover the longest countdown, the bomb: the frame that reads the key, four of
        // sparks and one of explosions. ResetShip must come after them, since they may change the
        // state it sets.
        for (int i = 0; i < 6; ++i) DrawPlayer();
        ResetShip();
    }
    void ResetShip() {
        game_test::ResetGlobals(777);
        ObjRecord *p = npPlayer;
        p->nCount = 3;
        // Headings count 256 to a full turn, so 64 is a quarter turn: cosine 0, sine 16383, which
        // makes forward thrust act on y alone.
        p->nDir = 64;
        p->byColor = 3;
    }
};

TEST_F(Ship, ShipOutOfPlayReadsNoKeyAndIsNotDrawn) {
    npPlayer->nCount = 0;
    // A frame in play would lower this to 3, so finding 4 afterwards shows that the countdown was
    // skipped too.
    nSafe = 4;
    nShield = 3;
    Hold({SCANCODE_TAB, SCANCODE_SPACE, SCANCODE_CURSORBLOCKDOWN, SCANCODE_CURSORBLOCKLEFT});
    DrawPlayer();
    EXPECT_EQ(nSafe, 4);
    EXPECT_EQ(nShield, 3);
    EXPECT_EQ(Length(ShotList), 0);
    EXPECT_EQ(npPlayer->nDx, 0);
    EXPECT_TRUE(display_double::state.calls.empty());
}

TEST_F(Ship, TurnKeySettlesAtFifteenUnitsPerFrame) {
    Hold({SCANCODE_CURSORBLOCKLEFT});
    std::vector<int32_t> turns;
    for (int i = 0; i < 5; ++i) {
        const int32_t before = npPlayer->nDir;
        DrawPlayer();
        turns.push_back(npPlayer->nDir - before);
    }
    // The turn rate behaves as if halved each frame, fraction dropped, with 8 added while the key
    // is down: 0 + 8 = 8, 4 + 8 = 12, 6 + 8 = 14, 7 + 8 = 15, and 15 / 2 + 8 is 15 again.
    EXPECT_THAT(turns, ::testing::ElementsAre(8, 12, 14, 15, 15));

    // A tap of the other key: 8 + 4 + 2 + 1 the other way, over four frames.
    ResetShip();
    Hold({SCANCODE_CURSORBLOCKRIGHT});
    DrawPlayer();
    Hold({});
    // Three of these frames add the 4, 2 and 1; the last two show that the turn has really stopped
    // and doesn't creep on by 1.
    for (int i = 0; i < 5; ++i) DrawPlayer();
    EXPECT_EQ(npPlayer->nDir, 64 - 15);

    ResetShip();
    Hold({SCANCODE_CURSORBLOCKRIGHT, SCANCODE_CURSORBLOCKLEFT});
    DrawPlayer();
    EXPECT_EQ(npPlayer->nDir, 64) << "both turn keys cancel";
}

TEST_F(Ship, ThrustChangesVelocityForGoodAndThrowsAFlame) {
    struct Case { int32_t dir; int scancode; int32_t dx, dy; };
    // The table's cosine of 128 is -16383, not -16384, so backward thrust at heading 0 gives 12 *
    // -16383 / 16384, cut to -11. At heading 32 both parts are 12 * 11585 / 16384 = 8.48, cut to
    // 8.
    for (Case c : {Case{0, SCANCODE_CURSORBLOCKDOWN, 12, 0},
                   Case{64, SCANCODE_CURSORBLOCKDOWN, 0, 11},  // 12 * 16383 / 16384 truncates
                   Case{0, SCANCODE_CURSORBLOCKUP, -11, 0},
                   Case{32, SCANCODE_CURSORBLOCKDOWN, 8, 8}}) {
        ResetShip();
        npPlayer->nDir = c.dir;
        Hold({c.scancode});
        DrawPlayer();
        EXPECT_EQ(npPlayer->nDx, c.dx) << c.dir;
        EXPECT_EQ(npPlayer->nDy, c.dy) << c.dir;
        ASSERT_EQ(Length(FlameList), 1);
        const ObjRecord *f = FlameList.npHead;
        // The direction of the push, half a turn round for backward thrust. The flame leaves
        // opposite to it, at a + 128 give or take 28, hence the bounds 100 and 156.
        const int32_t a = c.dir + (c.scancode == SCANCODE_CURSORBLOCKUP ? 128 : 0);
        EXPECT_GE(f->nDir, a + 100);
        EXPECT_LE(f->nDir, a + 156);
        EXPECT_GE(f->nCount, 12);
        EXPECT_LE(f->nCount, 18);
        EXPECT_EQ(f->byColor, 11);
        EXPECT_EQ(f->byPts, 1);
        // The flame is placed before the ship moves: at heading 0 the ship itself ends this frame
        // at x = 12.
        EXPECT_EQ(f->nX, 0);
    }

    // No friction: one frame of thrust along heading 0 moves the ship 12 a frame for ever.
    ResetShip();
    npPlayer->nDir = 0;
    Hold({SCANCODE_CURSORBLOCKDOWN});
    DrawPlayer();
    Hold({});
    for (int frame = 2; frame <= 50; ++frame) {
        DrawPlayer();
        EXPECT_EQ(npPlayer->nX, 12 * frame);
    }
}

TEST_F(Ship, ThrustWithThePoolEmptyStillPushesTheShip) {
    while (RemHead(&FreeList) != nullptr) {}
    npPlayer->nDir = 0;
    AccelPlayer(0, 12);
    EXPECT_EQ(npPlayer->nDx, 12);
    EXPECT_EQ(Length(FlameList), 0);
}

TEST_F(Ship, FlameRandomDrawsGoHeadingLifeThenSpeeds) {
    npPlayer->nDir = 0;
    npPlayer->nDx = 5;
    dwSeed = 99;
    AccelPlayer(0, 12);
    // The same four draws by hand, in order.
    dwSeed = 99;
    // Each draw has its own statement because C++ doesn't fix the order in which calls within one
    // sum are made.
    const int32_t d = 100 + arand(57);
    const int32_t n = 12 + arand(7);
    const int32_t sx = 50 + arand(10);
    const int32_t sy = 50 + arand(10);
    const ObjRecord *f = FlameList.npHead;
    EXPECT_EQ(f->nDir, d);
    EXPECT_EQ(f->nCount, n);
    // 17 is the ship's 5 plus the 12 just gained, so the flame inherits the speed after the
    // thrust. The two axes use separately drawn speeds of 50 to 59.
    EXPECT_EQ(f->nDx, 17 + sx * nCos[d & 255] / 16384);
    EXPECT_EQ(f->nDy, sy * nSin[d & 255] / 16384);
}

TEST_F(Ship, ShotDrawsHeadingThenLife) {
    npPlayer->nDir = 64;
    npPlayer->nDy = -3;
    dwSeed = 4711;
    FireShot();
    dwSeed = 4711;
    const int32_t d = 64 + arand(5) - 2;
    const int32_t n = 16 + arand(8);
    const ObjRecord *s = ShotList.npHead;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->nDir, d);
    EXPECT_EQ(s->nCount, n);
    // The drawn life also sets the speed, 216 to 223 units along the heading, on top of the ship's
    // own velocity.
    EXPECT_EQ(s->nDy, -3 + (n + 200) * nSin[d & 255] / 16384);
}

TEST_F(Ship, FireHeldSendsAShotEveryThirdFrame) {
    npPlayer->nDx = 7;
    Hold({SCANCODE_SPACE});
    std::vector<int> shot_frames;
    for (int frame = 0; frame < 10; ++frame) {
        const int before = Length(ShotList);
        DrawPlayer();
        if (Length(ShotList) > before) shot_frames.push_back(frame);
    }
    EXPECT_THAT(shot_frames, ::testing::ElementsAre(0, 3, 6, 9));

    for (const ObjRecord *s : game_test::Records(ShotList)) {
        EXPECT_GE(s->nCount, 16);
        EXPECT_LE(s->nCount, 23);
        EXPECT_GE(s->nDir, 62);
        EXPECT_LE(s->nDir, 66);
        // The formula still holds frames after firing because DrawPlayer doesn't age the shots;
        // DrawShots does that.
        EXPECT_EQ(s->nDx, 7 + (s->nCount + 200) * nCos[s->nDir & 255] / 16384);
        EXPECT_EQ(s->byColor, 13);
        EXPECT_EQ(s->nMass, 8);
        EXPECT_EQ(s->byPts, 2);
    }
}

TEST_F(Ship, ShotDelayStartsEvenWhenNoRecordWasFree) {
    std::vector<ObjRecord *> taken;
    while (ObjRecord *r = RemHead(&FreeList)) taken.push_back(r);
    Hold({SCANCODE_SPACE});
    DrawPlayer();  // no shot, but the delay starts
    // With a record free again, only the delay can explain the two frames without a shot that
    // follow.
    AddHead(&FreeList, taken.back());
    DrawPlayer();
    DrawPlayer();
    EXPECT_EQ(Length(ShotList), 0);
    DrawPlayer();
    EXPECT_EQ(Length(ShotList), 1);
}

TEST_F(Ship, ShotsFadeThenVanishAndAreErasedInTheirLastPass) {
    ObjRecord *s = Place(ShotList, 0, 0);
    s->byPts = 2;
    s->Pts[0] = PolarPt{128, 50};
    s->Pts[1] = PolarPt{0, 50};
    s->byColor = 13;
    s->nCount = 12;
    std::vector<int> colours;
    for (int pass = 0; pass < 11; ++pass) {
        DrawShots();
        colours.push_back(s->byColor);
    }
    // By passes left after the current one: 11 gives colour 13, 10 to 6 give 12, and 5 to 1 give
    // 8. The twelfth pass returns the record to the pool.
    EXPECT_THAT(colours, ::testing::ElementsAre(13, 12, 12, 12, 12, 12, 8, 8, 8, 8, 8));
    EXPECT_EQ(Length(ShotList), 1);
    display_double::Reset();
    DrawShots();
    EXPECT_EQ(Length(ShotList), 0);
    EXPECT_EQ(FreeList.npHead, s);
    // The expired shot is erased once and not drawn again.
    using display_double::Op;
    EXPECT_EQ(display_double::Calls(Op::Line).size(), 1u);
    EXPECT_EQ(display_double::Calls(Op::SetColor).size(), 1u);
    EXPECT_EQ(display_double::state.colour, 0);
}

TEST_F(Ship, FlamesTurnRedThenDarkRedThenGo) {
    ObjRecord *f = Place(FlameList, 0, 0);
    f->byColor = 11;
    f->nCount = 9;
    std::vector<int> colours;
    for (int pass = 0; pass < 8; ++pass) {
        DrawFlames();
        colours.push_back(f->byColor);
    }
    // By passes left: 8 keeps colour 11, 7 to 4 give 5, and 3 to 1 give 4.
    EXPECT_THAT(colours, ::testing::ElementsAre(11, 5, 5, 5, 5, 4, 4, 4));
    EXPECT_EQ(Length(FlameList), 1);
    DrawFlames();
    EXPECT_EQ(Length(FlameList), 0);
    EXPECT_EQ(FreeList.npHead, f);
}

TEST_F(Ship, ShotBoxSpansOldAndNewPositions) {
    DrawShots();
    // With no shots the box collapses to a point far beyond the field's edge at 8492, so nothing
    // on the field lies in it.
    EXPECT_EQ(rectShotClip.nMinX, 32767);
    EXPECT_EQ(rectShotClip.nMaxX, 32767);
    EXPECT_EQ(rectShotClip.nMinY, 32767);
    EXPECT_EQ(rectShotClip.nMaxY, 32767);

    ObjRecord *s = Place(ShotList, 100, 200);
    s->nDx = 10;
    s->nCount = 20;
    DrawShots();
    EXPECT_EQ(rectShotClip.nMinX, 100);
    EXPECT_EQ(rectShotClip.nMaxX, 110);
    EXPECT_EQ(rectShotClip.nMinY, 200);
    EXPECT_EQ(rectShotClip.nMaxY, 200);

    // Two more shots: the box starts at the head's old position and takes in every new one.
    ObjRecord *t = Place(ShotList, -50, 300);  // now the head
    t->nDy = 5;
    t->nCount = 20;
    ObjRecord *u = Place(ShotList, 0, -400);
    u->nCount = 20;
    DrawShots();
    EXPECT_EQ(rectShotClip.nMinX, -50);
    // The first shot has moved on from 110 to 120; the upper y below is the second shot's new
    // place, 300 + 5.
    EXPECT_EQ(rectShotClip.nMaxX, 120);
    EXPECT_EQ(rectShotClip.nMinY, -400);
    EXPECT_EQ(rectShotClip.nMaxY, 305);
}

TEST_F(Ship, ShieldOnlyWhenNotAlreadySafe) {
    nShield = 3;
    nSafe = 12;
    Hold({SCANCODE_TAB});
    DrawPlayer();
    EXPECT_EQ(nShield, 3);
    EXPECT_EQ(nSafe, 11);

    // Shields with more in stock show green, the last one dark green; then the lives' colour.
    struct Case { int32_t shields, lives, colour_up, colour_after; };
    // The colour after the shield is the number of lives, capped at 3, as the case with 5 lives
    // shows.
    for (Case c : {Case{3, 2, 7, 2}, Case{1, 3, 6, 3}, Case{1, 5, 6, 3}}) {
        ResetShip();
        nShield = c.shields;
        npPlayer->nCount = c.lives;
        Hold({SCANCODE_TAB});
        DrawPlayer();
        EXPECT_EQ(nShield, c.shields - 1);
        EXPECT_EQ(nSafe, 15);
        for (int frame = 0; frame < 15; ++frame) {
            EXPECT_EQ(npPlayer->byColor, c.colour_up) << frame;
            DrawPlayer();
        }
        // The key is still down here, yet the frame that takes nSafe from 1 to 0 doesn't spend
        // another shield.
        EXPECT_EQ(nSafe, 0);
        EXPECT_EQ(npPlayer->byColor, c.colour_after);
    }

    ResetShip();
    Hold({SCANCODE_TAB});
    DrawPlayer();
    EXPECT_EQ(nSafe, 0) << "no shield in stock";
}

TEST_F(Ship, BombSparksFourFramesThenClearsTheHomingKinds) {
    nBomb = 1;
    Place(SpinnerList, 4000, 4000);
    Place(SwarmerList, -4000, 4000);
    Place(HunterList, 4000, -4000);
    ObjRecord *roid = Place(RoidList, -4000, -4000);
    nBadGuys = 4;
    Hold({SCANCODE_S});
    DrawPlayer();
    EXPECT_EQ(nBomb, 0);
    Hold({});
    for (int frame = 1; frame <= 4; ++frame) {
        DrawPlayer();
        // The sparks add up, to 72 after four frames, because DrawPlayer doesn't age flames.
        EXPECT_EQ(Length(FlameList), 18 * frame) << "six sparks on each of three";
    }
    DrawPlayer();
    EXPECT_EQ(Length(SpinnerList), 0);
    EXPECT_EQ(Length(SwarmerList), 0);
    EXPECT_EQ(Length(HunterList), 0);
    EXPECT_EQ(RoidList.npHead, roid) << "asteroids are not touched";
    // The asteroid still counts as a bad guy, so the level isn't cleared and bRestart stays 0.
    EXPECT_EQ(nBadGuys, 1);
    EXPECT_EQ(bRestart, 0);
    EXPECT_EQ(lScore, 0) << "a bomb scores nothing";

    // None left: the key does nothing.
    const int flames = Length(FlameList);
    Place(SpinnerList, 0, 4000);
    Hold({SCANCODE_S});
    // Seven frames outlast a whole bomb run of six, so a bomb wrongly started would show by now.
    for (int frame = 0; frame < 7; ++frame) DrawPlayer();
    EXPECT_EQ(Length(SpinnerList), 1);
    EXPECT_EQ(Length(FlameList), flames);
}

}  // namespace

namespace {

// The bomb explodes the spinners, then the swarmers, then the hunters (never the asteroids).
TEST_F(Ship, TheBombExplodesSpinnersThenSwarmersThenHunters) {
    nBomb = 1;
    // The kinds are placed in the reverse of the expected order, so the result can't simply echo
    // the order of placing. The asteroid's 1 must be missing from the colours.
    game_test::PlaceOutlined(HunterList, 4000, -4000, 6);
    game_test::PlaceOutlined(SwarmerList, -4000, 4000, 5);
    game_test::PlaceOutlined(SpinnerList, 4000, 4000, 4);
    game_test::PlaceOutlined(RoidList, -4000, -4000, 1);
    nBadGuys = 4;
    Hold({SCANCODE_S});
    DrawPlayer();
    Hold({});
    for (int frame = 1; frame <= 5; ++frame) DrawPlayer();
    ASSERT_EQ(Length(SpinnerList) + Length(SwarmerList) + Length(HunterList), 0);
    EXPECT_EQ(game_test::ExplosionColours(), (std::vector<int>{4, 5, 6}));
}

}  // namespace
