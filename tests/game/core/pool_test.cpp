// The pool and its lists, the random generator, the tables and the motion and draw step.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "game_fixture.h"

namespace {

using display_double::Call;
using display_double::Op;
using game_test::Game;

TEST_F(Game, TrigTablesHoldTheTruncatedRows) {
    struct Row { int i, cos, sin; };
    for (Row row : {Row{0, 16384, 0}, Row{1, 16379, 402}, Row{32, 11585, 11585},
                    Row{64, 0, 16383}, Row{128, -16383, 0}, Row{192, 0, -16383},
                    Row{255, 16379, -402}}) {
        EXPECT_EQ(nCos[row.i], row.cos) << "cos of " << row.i;
        EXPECT_EQ(nSin[row.i], row.sin) << "sin of " << row.i;
    }
}

TEST_F(Game, RandomStepsFollowTheGenerator) {
    dwSeed = 0;
    EXPECT_EQ(arand(8), 0);  // v = 2531011 >> 16 = 38, 8 * 38 >> 15 = 0
    EXPECT_EQ(dwSeed, 2531011u);

    // arand(1) and arand(0) give 0 but still take their step.
    const uint32_t next = 2531011u * 214013u + 2531011u;
    EXPECT_EQ(arand(1), 0);
    EXPECT_EQ(dwSeed, next);
    EXPECT_EQ(arand(0), 0);
    EXPECT_EQ(dwSeed, next * 214013u + 2531011u);

    // The top of the range: v = 32767 gives n - 1 (1000 * 32767 >> 15 = 999).
    const uint32_t top = (0x7FFFu << 16) - 2531011u;  // one step from here lands on 0x7FFF0000
    dwSeed = top * 0xB9B33155u;                       // 0xB9B33155 is 1 / 214013 modulo 2^32
    EXPECT_EQ(arand(1000), 999);
    EXPECT_EQ(dwSeed, 0x7FFF0000u);
}

TEST_F(Game, PoolStartsWithEveryRecordFreeButThePlayer) {
    EXPECT_EQ(npPlayer, &Obj[99]);
    EXPECT_EQ(game_test::Length(FreeList), 99);
    // Free list runs from Obj[98] down to Obj[0].
    EXPECT_EQ(FreeList.npHead, &Obj[98]);
    EXPECT_EQ(FreeList.npTail, &Obj[0]);
    EXPECT_EQ(npPlayer->byPts, 5);
    EXPECT_EQ(npPlayer->nMass, 256);
    EXPECT_EQ(npPlayer->Pts[2].nAngle, 0);
    EXPECT_EQ(npPlayer->Pts[2].nRadius, 250);
}

TEST(ObjListTest, AddRemoveAndTakeKeepTheLinksConsistent) {
    ObjRecord a{}, b{}, c{};
    ObjList list{};
    EXPECT_EQ(RemHead(&list), nullptr);

    AddHead(&list, &a);
    EXPECT_EQ(list.npHead, &a);
    EXPECT_EQ(list.npTail, &a);
    EXPECT_EQ(RemHead(&list), &a);
    EXPECT_EQ(list.npHead, nullptr);  // a list of one becomes empty
    EXPECT_EQ(list.npTail, nullptr);

    AddHead(&list, &a);
    AddHead(&list, &b);
    AddHead(&list, &c);  // c b a
    EXPECT_EQ(c.npPrev, nullptr);
    EXPECT_EQ(a.npNext, nullptr);

    Remove(&list, &b);  // from the middle
    EXPECT_EQ(c.npNext, &a);
    EXPECT_EQ(a.npPrev, &c);

    Remove(&list, &a);  // the tail
    EXPECT_EQ(list.npTail, &c);
    EXPECT_EQ(c.npNext, nullptr);

    AddHead(&list, &b);  // b c
    Remove(&list, &b);   // the head
    EXPECT_EQ(list.npHead, &c);
    EXPECT_EQ(c.npPrev, nullptr);
    Remove(&list, &c);
    EXPECT_EQ(list.npHead, nullptr);
    EXPECT_EQ(list.npTail, nullptr);

    AddHead(&list, &a);
    AddHead(&list, &b);
    EXPECT_EQ(RemHead(&list), &b);
    EXPECT_EQ(list.npHead, &a);
    EXPECT_EQ(a.npPrev, nullptr);
}

// A dot at the given place and speed; returns its position after one step.
WorldPt Step(int32_t x, int32_t y, int32_t dx, int32_t dy) {
    ObjRecord r{};
    r.nX = x;
    r.nY = y;
    r.nDx = dx;
    r.nDy = dy;
    r.byPts = 1;
    DrawObject(&r);
    return {r.nX, r.nY};
}

TEST_F(Game, LeavingTheFieldLandsExactlyOnTheOppositeEdge) {
    struct Case { int32_t x, y, dx, dy, want_x, want_y; };
    for (Case c : {Case{8400, 0, 100, 0, -8492, 0},     // overshoot dropped
                   Case{-8492, 0, 0, 0, -8492, 0},      // on the edge: stays
                   Case{8492, 8492, 0, 0, 8492, 8492},
                   Case{-8400, 10, -93, 0, 8492, 10},
                   Case{0, 8490, 0, 3, 0, -8492},
                   Case{0, -8492, 0, -1, 0, 8492}}) {
        const WorldPt p = Step(c.x, c.y, c.dx, c.dy);
        EXPECT_EQ(p.nX, c.want_x) << c.x << "+" << c.dx;
        EXPECT_EQ(p.nY, c.want_y) << c.y << "+" << c.dy;
    }
}

// The outline of a two-point shape after one step, as the adapter maps it to the screen.
TEST_F(Game, OutlineProjectionTruncatesTowardsZero) {
    ObjRecord r{};
    r.nX = 8192;  // screen x 552
    r.nY = 0;     // screen y 248
    r.nDir = 0;
    r.nCount = 1;
    r.byColor = 3;
    r.byPts = 2;
    r.Pts[0] = PolarPt{64, 250};  // 250 * 16383 / 16384 = 249 up
    r.Pts[1] = PolarPt{128, 50};  // 50 * -16383 / 16384 = -49 across
    DrawObject(&r);
    EXPECT_EQ(r.Old[0].nX, 8192);
    EXPECT_EQ(r.Old[0].nY, 249);
    EXPECT_EQ(r.Old[1].nX, 8192 - 49);
    EXPECT_EQ(r.Old[1].nY, 0);
}

TEST_F(Game, StepErasesTheOldOutlineThenDrawsTheNewOne) {
    ObjRecord r{};
    r.nDx = 0;
    r.nSpin = 64;  // the heading used is the one just turned
    r.nCount = 1;
    r.byColor = 9;
    r.byPts = 2;
    r.Pts[0] = PolarPt{0, 0};
    r.Pts[1] = PolarPt{0, 8192};
    r.Old[0] = WorldPt{-8192, 0};
    r.Old[1] = WorldPt{8192, 0};
    DrawObject(&r);
    using ::testing::ElementsAre;
    EXPECT_THAT(display_double::state.calls,
                ElementsAre(Call{Op::SetColor, 0}, Call{Op::Line, 88, 248, 552, 248},
                            Call{Op::SetColor, 9}, Call{Op::Line, 320, 248, 320, 17}));
    EXPECT_EQ(r.Old[1].nY, 8191);  // 8192 * 16383 / 16384, then 8191 * 232 / 8192 = 231

    // Once the count has run out the object moves and is erased but not drawn again.
    display_double::Reset();
    r.nCount = 0;
    r.nDx = 100;
    DrawObject(&r);
    EXPECT_THAT(display_double::state.calls,
                ElementsAre(Call{Op::SetColor, 0}, Call{Op::Line, 320, 248, 320, 17}));
    EXPECT_EQ(r.Old[1].nY, 8191) << "the last drawn outline is kept";
    EXPECT_EQ(r.nX, 100);
}

TEST_F(Game, DotIsErasedAndSetAsAPixel) {
    ObjRecord r{};
    r.nX = 8192;
    r.nCount = 2;
    r.byColor = 11;
    r.byPts = 1;
    r.Old[0] = WorldPt{-8192, 0};
    DrawObject(&r);
    using ::testing::ElementsAre;
    EXPECT_THAT(display_double::state.calls,
                ElementsAre(Call{Op::SetColor, 0}, Call{Op::Pixel, 88, 248, 0},
                            Call{Op::SetColor, 11}, Call{Op::Pixel, 552, 248, 11}));
    EXPECT_EQ(r.Old[0].nX, 8192);
}

}  // namespace
