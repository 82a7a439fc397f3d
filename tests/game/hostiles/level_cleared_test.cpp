// The level-cleared rule for every counted kind: the last hostile destroyed shows the next
// level's number before its own explosion. With exactly as many free records as the message
// has letters, the message takes them all and the explosion finds none; an explosion made
// first would take the records and leave the message short.
#include <gtest/gtest.h>

#include <functional>

#include "game_state.h"

using namespace hostiles_test;

namespace {

struct Kill {
    const char *what;
    std::function<void()> arrange; // puts the last hostile on the field
    std::function<void()> kill;
    bool shot; // the kill places a shot, which takes a record of its own
};

void ParkAt(ObjRecord *r, int32_t count)
{
    r->nX = 0;
    r->nY = 3000;
    r->nDx = r->nDy = 0;
    r->nCount = count;
}

TEST(LevelCleared, TheLastHostileShowsTheNextLevelBeforeItsExplosion)
{
    const Kill kills[] = {
        {"asteroid shot", [] { CreateRoid({0, 3000}, {0, 0}, 3, 1, 0, 0, 0); }, [] { PlaceShot(0, 3000); DrawRoids(); }, true},
        {"spinner shot", [] { CreateSpinner(); ParkAt(SpinnerList.npHead, 1); },
         [] { PlaceShot(0, 3000); DrawSpinners(); }, true},
        {"swarmer shot", [] { CreateSwarmer({0, 3000}, 0, 1); ParkAt(SwarmerList.npHead, 1); },
         [] { PlaceShot(0, 3000); DrawSwarmers(); }, true},
        {"hunter shot", [] { CreateHunter(); ParkAt(HunterList.npHead, 1); },
         [] { PlaceShot(0, 3000); DrawHunters(); }, true},
        {"asteroids exploded", [] { CreateRoid({0, 3000}, {0, 0}, 5, 1, 0, 0, 0); },
         [] { ExplodeBadguys(&RoidList); }, false},
        {"spinners exploded", [] { CreateSpinner(); }, [] { ExplodeBadguys(&SpinnerList); }, false},
        {"swarmers exploded", [] { CreateSwarmer({0, 3000}, 0, 4); }, [] { ExplodeBadguys(&SwarmerList); }, false},
        {"hunters exploded", [] { CreateHunter(); }, [] { ExplodeBadguys(&HunterList); }, false},
    };
    for (const Kill &k : kills) {
        SCOPED_TRACE(k.what);
        // With records to spare the kill explodes the hostile (fragments and sparks).
        FreshGame(555);
        npPlayer->nX = -6000;
        npPlayer->nY = -6000;
        k.arrange();
        k.kill();
        ASSERT_GT(Fragments() + Sparks(), 0);
        EXPECT_EQ(Spell(150).substr(0, 6), "LEVEL2");

        FreshGame(555);
        npPlayer->nX = -6000; // far from everything
        npPlayer->nY = -6000;
        k.arrange();
        ASSERT_EQ(nBadGuys, 1);
        LeaveFree(k.shot ? 6 + 1 : 6); // the letters of "LEVEL 2", and the shot where one is placed
        k.kill();
        EXPECT_EQ(nBadGuys, 0);
        EXPECT_EQ(bRestart, 1);
        EXPECT_EQ(Spell(150), "LEVEL2");
        EXPECT_EQ(Fragments() + Sparks(), 0) << "the explosion came after the message";
    }
}

} // namespace
