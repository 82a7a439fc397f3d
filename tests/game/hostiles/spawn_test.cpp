// Spawn timing of spinners, swarmers, hunters and bonuses: counters that run only while counted
// hostiles are alive, the entry at the lower edge, and reloads.
#include <gtest/gtest.h>

#include "game_state.h"

using namespace hostiles_test;

namespace {

struct Kind {
    const char *name;
    void (*draw)();
    ObjList *list;
    int32_t firstFrame; // counted frames up to and including the one that spawns
};

const Kind kKinds[] = {
    {"spinner", DrawSpinners, &SpinnerList, 1001},
    {"swarmer", DrawSwarmers, &SwarmerList, 1001},
    {"hunter", DrawHunters, &HunterList, 201},
    {"bonus", DrawBonuses, &BonusList, 1001},
};

class Spawn : public ::testing::Test {
protected:
    void SetUp() override { FreshGame(); }
};

// The first object of each kind comes in its counted frame, and frames with no counted hostile
// alive do not count.
TEST_F(Spawn, FirstObjectComesInItsCountedFrame)
{
    for (const Kind &kind : kKinds) {
        FreshGame();
        npPlayer->nX = 3000; // away from the lower edge where they enter
        npPlayer->nY = 6000;
        int32_t counted = 0;
        for (int frame = 1; counted < kind.firstFrame; ++frame) {
            // Every third frame the field is empty of counted hostiles.
            const bool alive = frame % 3 != 0;
            nBadGuys = alive ? 1 : 0;
            const int32_t listed = Count(*kind.list);
            kind.draw();
            if (alive)
                ++counted;
            const bool spawned = Count(*kind.list) > listed;
            ASSERT_EQ(spawned, alive && counted == kind.firstFrame)
                << kind.name << " in frame " << frame << ", counted frame " << counted;
        }
    }
}

// One step of the motion along an axis, with the wrap at the edges of the field.
int32_t Moved(int32_t v, int32_t d)
{
    v += d;
    return v < -8492 ? 8492 : v > 8492 ? -8492 : v;
}

// Each spawned kind enters at the lower edge at 2 * (level + 15) along its heading, and takes
// its random values in its own order.
TEST_F(Spawn, EntryAndTheOrderOfTheDraws)
{
    for (uint32_t seed : {1u, 99u, 4242u, 0xDEADBEEFu}) {
        FreshGame(seed);
        nLevel = 4;
        const int32_t speed = 2 * (4 + 15);
        Replay replay{seed};
        auto expectEntry = [&](const ObjRecord &r, int32_t x, int32_t heading) {
            EXPECT_EQ(r.nX, x);
            EXPECT_EQ(r.nY, -8492);
            EXPECT_EQ(r.nDir, heading);
            EXPECT_EQ(r.nDx, speed * nCos[heading] / 16384);
            EXPECT_EQ(r.nDy, speed * nSin[heading] / 16384);
        };

        CreateSpinner();
        {
            const int32_t x = replay(16984) - 8492, heading = replay(256), k = replay(4);
            const ObjRecord &r = *SpinnerList.npHead;
            expectEntry(r, x, heading);
            EXPECT_EQ(r.nCount, k + 1);
            EXPECT_EQ(r.nMass, 32 * (k + 3));
            EXPECT_EQ(r.byColor, 14 - k);
            EXPECT_EQ(r.nSpin, -12);
        }
        CreateHunter();
        {
            const int32_t x = replay(16984) - 8492, heading = replay(256), k = replay(4);
            const int32_t delay = 2 + replay(10);
            const ObjRecord &r = *HunterList.npHead;
            expectEntry(r, x, heading);
            EXPECT_EQ(r.nCount, k + 1);
            EXPECT_EQ(r.nDelay, delay);
            EXPECT_EQ(r.nSpin, 0);
            EXPECT_EQ(r.byColor, 13);
            EXPECT_EQ(r.nMass, 256);
        }
        CreateBonus();
        {
            const int32_t x = replay(16984) - 8492, heading = replay(256);
            const int32_t spin = replay(2) == 1 ? 12 : -12, kind = 1 + replay(4);
            const int32_t delay = 64 + replay(128);
            const ObjRecord &r = *BonusList.npHead;
            expectEntry(r, x, heading);
            EXPECT_EQ(r.nSpin, spin);
            EXPECT_EQ(r.nCount, kind);
            EXPECT_EQ(r.byColor, 2 * kind + 3);
            EXPECT_EQ(r.nDelay, delay);
        }
        EXPECT_EQ(nBadGuys, 2); // the bonus is not counted
        EXPECT_EQ(dwSeed, replay.seed);

        // A swarmer spawn draws its place and direction first, then the new swarmer its spin
        // and split delay, then the reload; it takes its first step in the same pass.
        hostiles::nNextSwarmer = 0;
        npPlayer->nX = 3000;
        npPlayer->nY = 6000;
        DrawSwarmers();
        {
            const int32_t x = replay(16984) - 8492, d = replay(256);
            const int32_t spin = replay(31) - 15, delay = 64 + replay(64);
            const int32_t reload = replay(500) + 1000 - 16;
            const ObjRecord &r = *SwarmerList.npHead;
            EXPECT_EQ(r.nCount, 2 * 4 + 8);
            EXPECT_EQ(r.nSpin, spin);
            EXPECT_EQ(r.nDir, d + spin);
            EXPECT_EQ(r.nDelay, delay - 1);
            EXPECT_EQ(r.nDx, speed * nCos[d] / 16384);
            EXPECT_EQ(r.nX, Moved(x, r.nDx));
            EXPECT_EQ(r.nY, Moved(-8492, r.nDy));
            EXPECT_EQ(hostiles::nNextSwarmer, reload);
        }
        EXPECT_EQ(dwSeed, replay.seed);
    }
}
TEST_F(Spawn, ReloadsAfterEverySpawnEvenWithoutAFreeRecord)
{
    struct Case {
        int32_t *counter;
        void (*draw)();
        ObjList *list;
        int32_t lo, hi; // range of the reload value on level 2
    };
    const Case cases[] = {
        {&hostiles::nNextSpinner, DrawSpinners, &SpinnerList, 96, 995},
        {&hostiles::nNextSwarmer, DrawSwarmers, &SwarmerList, 992, 1491},
        {&hostiles::nNextHunter, DrawHunters, &HunterList, 984, 1983},
        {&hostiles::nNextBonus, DrawBonuses, &BonusList, 1000, 1000},
    };
    for (const Case &c : cases) {
        for (int32_t free : {0, 99}) {
            FreshGame();
            nLevel = 2;
            nBadGuys = 1;
            LeaveFree(free);
            *c.counter = 0;
            c.draw();
            EXPECT_GE(*c.counter, c.lo);
            EXPECT_LE(*c.counter, c.hi);
            EXPECT_EQ(Count(*c.list), free == 0 ? 0 : 1);
            EXPECT_EQ(nBadGuys, free == 0 || c.list == &BonusList ? 1 : 2);
        }
    }
}

TEST_F(Spawn, ANegativeReloadSpawnsASpinnerInEveryFrame)
{
    nLevel = 500; // the reload is at most 999 - 1000
    nBadGuys = 1;
    hostiles::nNextSpinner = 0;
    npPlayer->nX = 3000;
    npPlayer->nY = 6000;
    for (int frame = 1; frame <= 10; ++frame) {
        DrawSpinners();
        EXPECT_EQ(Count(SpinnerList), frame);
    }
}

} // namespace
