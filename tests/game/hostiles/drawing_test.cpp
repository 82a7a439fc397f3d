// What each kind puts on the screen in its pass: its old outline erased in colour 0, then its new
// outline in its own colour, through the adapter's svgalib calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "../core/display_double.h"
#include "game_state.h"

using namespace hostiles_test;
using display_double::Call;
using display_double::Op;

namespace {

// World to the game's 640 x 480 screen, centre (320, 248), y downwards.
int32_t ScreenX(int32_t x) { return x * 232 / 8192 + 320; }
int32_t ScreenY(int32_t y) { return 248 - y * 232 / 8192; }

struct Kind {
    const char *name;
    void (*make)();
    void (*draw)();
    ObjList *list;
};

void OneRoid() { CreateRoid({2000, 3000}, {0, 0}, 6, 10, 0, 30, 0); }
void OneSpinner() { CreateSpinner(); }
void OneSwarmer() { CreateSwarmer({-2000, 3000}, 40, 10); }
void OneHunter() { CreateHunter(); }
void OneHunterShot()
{
    CreateHunter();
    FireHunterShot(HunterList.npHead);
    ObjRecord *h = HunterList.npHead;
    Remove(&HunterList, h);
    AddHead(&FreeList, h);
    nBadGuys = 0;
}
void OneBonus() { CreateBonus(); }
void OneLetter() { PrintLetters("W", 500, 500, 0, 0, 9, 300); }

const Kind kKinds[] = {
    {"asteroid", OneRoid, DrawRoids, &RoidList},
    {"spinner", OneSpinner, DrawSpinners, &SpinnerList},
    {"swarmer", OneSwarmer, DrawSwarmers, &SwarmerList},
    {"hunter", OneHunter, DrawHunters, &HunterList},
    {"hunter shot", OneHunterShot, DrawHunterShots, &HunterShotList},
    {"bonus", OneBonus, DrawBonuses, &BonusList},
    {"letter", OneLetter, DrawLetters, &LetterList},
};

TEST(Drawing, EachKindErasesItsOldOutlineThenDrawsTheNewOneInItsColour)
{
    for (const Kind &kind : kKinds) {
        FreshGame();
        npPlayer->nX = 8000; // out of everyone's way
        npPlayer->nY = 8000;
        kind.make();
        ASSERT_NE(kind.list->npHead, nullptr) << kind.name;
        WorldPt previous[OBJ_MAX_PTS]{};
        for (int frame = 0; frame < 2; ++frame) {
            display_double::Reset();
            kind.draw();
            const ObjRecord &r = *kind.list->npHead;
            const int segments = r.byPts - 1;
            // Colour 0 and the old outline, then the object's colour and the new one, which the
            // record keeps in Old for the next erase.
            std::vector<Call> expected{{Op::SetColor, 0}};
            expected.insert(expected.end(), static_cast<size_t>(segments), Call{Op::Line});
            expected.push_back({Op::SetColor, r.byColor});
            for (int k = 0; k < segments; ++k)
                expected.push_back({Op::Line, ScreenX(r.Old[k].nX), ScreenY(r.Old[k].nY),
                                    ScreenX(r.Old[k + 1].nX), ScreenY(r.Old[k + 1].nY)});
            auto calls = display_double::state.calls;
            ASSERT_EQ(calls.size(), expected.size()) << kind.name;
            for (int k = 1; k <= segments; ++k) // the erased points are those of the last frame
                expected[static_cast<size_t>(k)] = calls[static_cast<size_t>(k)];
            EXPECT_EQ(calls, expected) << kind.name << " frame " << frame;
            if (frame == 1) {
                // The second erase goes over the first frame's outline.
                EXPECT_EQ(calls[1].a, ScreenX(previous[0].nX)) << kind.name;
                EXPECT_EQ(calls[1].b, ScreenY(previous[0].nY)) << kind.name;
            }
            std::copy(r.Old, r.Old + OBJ_MAX_PTS, previous);
            // The outline is the shape turned by the heading around the position.
            const int32_t a = (r.nDir + r.Pts[0].nAngle) & 255;
            EXPECT_EQ(r.Old[0].nX, r.nX + r.Pts[0].nRadius * nCos[a] / 16384) << kind.name;
            EXPECT_EQ(r.Old[0].nY, r.nY + r.Pts[0].nRadius * nSin[a] / 16384) << kind.name;
        }
    }
}

} // namespace
