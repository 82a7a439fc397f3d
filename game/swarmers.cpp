// Swarmers: squares that drift and, after a random delay, split into two halves flying off in
// opposite directions, until every piece is a single unit.
#include "game/arith.h"
#include "game/hostiles.h"

using namespace hostiles;

extern "C" const PolarPt Swarmer[5] = {{0, 100}, {64, 100}, {128, 100}, {192, 100}, {0, 100}};

namespace {

void Destroy(ObjRecord &s)
{
    s.byColor = 7; // the debris colour
    CountKill();
    Explode(&s);
    queuesam(ChannelHostile, SoundSwarmSplit);
    Release(SwarmerList, s);
}

} // namespace

extern "C" void CreateSwarmer(WorldPt position, int32_t direction, int32_t size)
{
    ObjRecord *r = RemHead(&FreeList);
    if (r == nullptr)
        return;
    queuesam(ChannelNews, SoundNewBad);
    r->nSpin = arand(31) - 15;
    r->nDelay = 64 + arand(64);
    r->nX = position.nX;
    r->nY = position.nY;
    r->nDir = direction;
    r->nCount = size;
    r->byColor = 6;
    r->byPts = 5;
    r->nMass = 32;
    for (int32_t k = 0; k < 5; ++k) {
        r->Pts[k] = Swarmer[k];
        r->Pts[k].nRadius = quastron::Add32(r->Pts[k].nRadius, quastron::Mul32(10, size));
    }
    SetEntryVelocity(*r); // the same speed along the direction as a spawned object's
    AddHead(&SwarmerList, r);
    nBadGuys += 1;
}

extern "C" void DrawSwarmers(void)
{
    if (SpawnDue(nNextSwarmer)) {
        const int32_t x = arand(16984) - WORLD_EDGE;
        const int32_t direction = arand(256);
        CreateSwarmer({x, -WORLD_EDGE}, direction, 2 * nLevel + 8);
        nNextSwarmer = arand(500) + 1000 - 4 * nLevel;
    }
    for (ObjRecord *r = SwarmerList.npHead; r != nullptr;) {
        ObjRecord *next = r->npNext;
        ObjRecord &s = *r;
        r = next;
        const int32_t w = quastron::Add32(150, quastron::Mul32(10, s.nCount));
        if (RamsPlayer(s, w)) {
            s.nCount = 0;
            Destroy(s);
            continue;
        }
        if (ShotHitting(s, w) != nullptr) {
            lScore = quastron::Add32(lScore, quastron::Mul32(25, s.nCount));
            s.nCount = 0;
            Destroy(s);
            continue;
        }
        if (s.nCount <= 0) { // split in an earlier frame
            Destroy(s);
            continue;
        }
        if (s.nCount >= 2) {
            s.nDelay -= 1;
            if (s.nDelay <= 0) {
                // The halves start where the parent is before this frame's move; the larger
                // half is made second.
                const int32_t d = arand(256);
                CreateSwarmer({s.nX, s.nY}, d, s.nCount / 2);
                CreateSwarmer({s.nX, s.nY}, d + 128, s.nCount - s.nCount / 2);
                s.nCount = 0; // moved and erased once more, destroyed at its next turn
            }
        }
        DrawObject(&s);
    }
}
