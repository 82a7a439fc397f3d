// The creating calls at the ends of the 32-bit range: an asteroid, a swarmer and letters made
// with the largest and smallest values a caller can pass, then moved, drawn, hit and broken
// for a few frames. The game's arithmetic wraps (or, where a product is exact in wider
// arithmetic, takes it so); nothing overflows, which the sanitizer build checks.
#include <gtest/gtest.h>

#include <climits>

#include "game_state.h"

using namespace hostiles_test;

namespace {

constexpr int32_t kEnds[] = {INT32_MIN, INT32_MIN + 1, -1, 0, 1, INT32_MAX - 1, INT32_MAX};

void RunFrames(int frames)
{
    for (int f = 0; f < frames; ++f) {
        DrawRoids();
        DrawSwarmers();
        DrawLetters();
        DrawFlames();
    }
}

TEST(Limits, AsteroidsMadeAtTheEndsOfTheRangeMoveBreakAndExplode)
{
    for (const int32_t v : kEnds) {
        SCOPED_TRACE(v);
        FreshGame(4242);
        CreateRoid({v, v}, {v, v}, 7, 1, v, v, v);
        ASSERT_EQ(Count(RoidList), 1);
        const ObjRecord &r = *RoidList.npHead;
        // The heading's low 8 bits steer; speed times the cosine is taken exactly.
        const int64_t along = int64_t{v} * nCos[v & 255] / 16384;
        EXPECT_EQ(r.nDx, static_cast<int32_t>(static_cast<uint32_t>(v) + static_cast<uint32_t>(along)));
        RunFrames(2);
        // A shot breaks it, and the pieces go on.
        PlaceShot(RoidList.npHead->nX, RoidList.npHead->nY);
        RunFrames(3);
        while (RoidList.npHead != nullptr) {
            PlaceShot(RoidList.npHead->nX, RoidList.npHead->nY);
            const int32_t before = Count(RoidList);
            RunFrames(1);
            if (Count(RoidList) >= before) break;  // moved out of the shot's way: enough
        }
    }
}

TEST(Limits, SwarmersMadeAtTheEndsOfTheRangeMoveAndSplit)
{
    for (const int32_t v : kEnds) {
        SCOPED_TRACE(v);
        FreshGame(4242);
        CreateSwarmer({v, v}, v, v);
        ASSERT_EQ(Count(SwarmerList), 1);
        SwarmerList.npHead->nDelay = 1;  // splits at its next turn
        RunFrames(2);
        PlaceShot(SwarmerList.npHead ? SwarmerList.npHead->nX : 0, SwarmerList.npHead ? SwarmerList.npHead->nY : 0);
        RunFrames(3);
    }
}

TEST(Limits, LettersLaidOutAtTheEndsOfTheRangeAreDrawn)
{
    for (const int32_t v : kEnds) {
        SCOPED_TRACE(v);
        FreshGame(4242);
        PrintLetters("LEVEL 1", v, v, v, v, 3, v);
        SpinLetters("GAME OVER", v, v, v, v, 3, v);
        ASSERT_NE(CreateLetter('A', v), nullptr);
        RunFrames(3);
    }
}

}  // namespace
