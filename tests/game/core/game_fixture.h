// A freshly set-up game for each test: pool and tables built, every counter at its load value,
// a fixed seed, and the display double emptied.
#ifndef QUASTRON_TESTS_GAME_FIXTURE_H
#define QUASTRON_TESTS_GAME_FIXTURE_H

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "display_double.h"
#include "game/quastron.h"
#include "vgakeyboard.h"

namespace game_test {

inline void ResetGlobals(uint32_t seed) {
    InitQuastron();
    dwSeed = seed;
    bRestart = 0;
    restart_timer_count = 0;
    nLevel = 0;
    lScore = 0;
    lLastLife = 0;
    nShield = 0;
    nBomb = 0;
    nSafe = 0;
    rectShotClip = ShotClipRect{};
    display_double::Reset();
}

inline int Length(const ObjList &list) {
    int n = 0;
    for (const ObjRecord *r = list.npHead; r != nullptr; r = r->npNext) ++n;
    return n;
}

inline std::vector<ObjRecord *> Records(const ObjList &list) {
    std::vector<ObjRecord *> out;
    for (ObjRecord *r = list.npHead; r != nullptr; r = r->npNext) out.push_back(r);
    return out;
}

// Hold exactly the given scancodes down.
inline void Hold(std::initializer_list<int> scancodes) {
    display_double::state.keys.fill(0);
    for (int s : scancodes) display_double::state.keys[static_cast<size_t>(s)] = 1;
}

// A record taken from the pool and put on a list, the way a creating operation does it.
inline ObjRecord *Place(ObjList &list, int32_t x, int32_t y) {
    ObjRecord *r = RemHead(&FreeList);
    r->nX = x;
    r->nY = y;
    r->nDx = r->nDy = 0;
    r->nSpin = 0;
    r->nDir = 0;
    r->nCount = 1;
    r->nMass = 128;
    r->byColor = 1;
    r->byPts = 1;
    r->Pts[0] = PolarPt{0, 0};
    AddHead(&list, r);
    return r;
}

// A record with an outline of seven edges in its own colour, so that its explosion leaves
// fragments (edges) of that colour on FlameList.
inline ObjRecord *PlaceOutlined(ObjList &list, int32_t x, int32_t y, uint8_t colour) {
    ObjRecord *r = Place(list, x, y);
    r->byPts = 8;
    for (int k = 0; k < 8; ++k) r->Pts[k] = PolarPt{(k % 7) * 36, 200};
    r->byColor = colour;
    return r;
}

// The colours of the explosions' fragments in the order the explosions happened (FlameList
// from its tail: each fragment is put at the head), one entry per explosion; sparks (single
// points) are left out.
inline std::vector<int> ExplosionColours() {
    std::vector<const ObjRecord *> flames;
    for (const ObjRecord *r = FlameList.npHead; r != nullptr; r = r->npNext) flames.push_back(r);
    std::vector<int> order;
    for (auto it = flames.rbegin(); it != flames.rend(); ++it) {
        if ((*it)->byPts != 2) continue;
        if (order.empty() || order.back() != (*it)->byColor) order.push_back((*it)->byColor);
    }
    return order;
}

class Game : public ::testing::Test {
protected:
    void SetUp() override { ResetGlobals(12345); }
};

}  // namespace game_test

#endif
