// Hunters: small ships that enter at the lower edge, fly under their own thrust, wander by
// changing their turning rate at random and fire spinning shots straight ahead. Their shots are
// objects of their own that live about a second and hurt the ship on contact.
#include "game/hostiles.h"

using namespace hostiles;

extern "C" const PolarPt Hunter[8] = {{160, 150}, {0, 250}, {192, 30}, {64, 30},
                                      {0, 250},   {96, 150}, {128, 150}, {160, 150}};

namespace {

constexpr int32_t kHalfWidth = 200; // of a hunter and of a hunter shot
constexpr uint8_t kColour = 13;
constexpr uint8_t kLastHitPointColour = 12;
constexpr int32_t kShotDimAt = 7; // frames left when a hunter shot turns dark

void Destroy(ObjRecord &h)
{
    CountKill();
    h.byColor = kColour; // the debris colour
    Explode(&h);
    queuesam(ChannelHostile, SoundExplode2);
    Release(HunterList, h);
}

// Thrust along the heading (at most 8 per axis), then drag of a sixteenth: under full thrust
// along an axis the speed levels off at 120 units per frame.
void Fly(ObjRecord &h)
{
    h.nDx += nCos[h.nDir & 255] / 2048;
    h.nDy += nSin[h.nDir & 255] / 2048;
    h.nDx -= h.nDx / 16;
    h.nDy -= h.nDy / 16;
}

} // namespace

extern "C" void CreateHunter(void)
{
    ObjRecord *r = RemHead(&FreeList);
    if (r == nullptr)
        return;
    queuesam(ChannelNews, SoundNewBad);
    const int32_t x = arand(16984) - WORLD_EDGE;
    const int32_t heading = arand(256);
    const int32_t toughness = arand(nLevel);
    r->nDelay = 2 + arand(10);
    r->nX = x;
    r->nY = -WORLD_EDGE;
    r->nDir = heading;
    r->nCount = toughness + 1;
    r->nMass = 256;
    r->nSpin = 0;
    r->byColor = kColour;
    r->byPts = 8;
    for (int32_t k = 0; k < 8; ++k)
        r->Pts[k] = Hunter[k];
    SetEntryVelocity(*r);
    AddHead(&HunterList, r);
    nBadGuys += 1;
}

extern "C" void FireHunterShot(ObjRecord *hunter)
{
    ObjRecord *r = RemHead(&FreeList);
    if (r == nullptr)
        return;
    queuesam(ChannelHunterShot, SoundHunterShot);
    const int32_t spread = arand(5) - 2;
    r->nSpin = arand(2) == 1 ? 10 : -10;
    const int32_t life = arand(8);
    r->nX = hunter->nX;
    r->nY = hunter->nY;
    r->nDir = hunter->nDir + spread;
    r->nCount = 16 + life;
    r->nMass = 8;
    r->byColor = 7;
    r->byPts = 2;
    r->Pts[0] = {128, 50};
    r->Pts[1] = {0, 50};
    // A longer-lived shot is also a faster one.
    r->nDx = hunter->nDx + (216 + life) * nCos[r->nDir & 255] / 16384;
    r->nDy = hunter->nDy + (216 + life) * nSin[r->nDir & 255] / 16384;
    AddHead(&HunterShotList, r);
}

extern "C" void DrawHunters(void)
{
    if (SpawnDue(nNextHunter)) {
        CreateHunter();
        nNextHunter = arand(1000) + 1000 - 8 * nLevel;
    }
    for (ObjRecord *r = HunterList.npHead; r != nullptr;) {
        ObjRecord *next = r->npNext;
        ObjRecord &h = *r;
        r = next;
        if (RamsPlayer(h, kHalfWidth)) {
            h.nCount -= 1;
            if (h.nCount <= 0) {
                Destroy(h);
                continue;
            }
            if (h.nCount == 1) {
                h.byColor = kLastHitPointColour;
                queuesam(ChannelHostile, SoundWound);
            }
        } else if (ShotHitting(h, kHalfWidth) != nullptr) {
            lScore += 1000 * h.nCount;
            h.nCount -= 1;
            if (h.nCount <= 0) {
                Destroy(h);
                continue;
            }
            if (h.nCount == 1)
                h.byColor = kLastHitPointColour;
            Hit(&h);
            queuesam(ChannelHostile, SoundWound);
        }
        Fly(h);
        h.nDelay -= 1;
        if (h.nDelay <= 0) {
            h.nDelay = arand(10);
            h.nSpin = arand(11) - 5;
            FireHunterShot(&h); // from the position before this frame's move
        }
        DrawObject(&h);
    }
}

extern "C" void DrawHunterShots(void)
{
    for (ObjRecord *r = HunterShotList.npHead; r != nullptr;) {
        ObjRecord *next = r->npNext;
        ObjRecord &s = *r;
        r = next;
        if (RamsPlayer(s, kHalfWidth)) {
            // Spent on the ship whether or not it could do harm.
            s.nCount = 0;
            Release(HunterShotList, s);
            continue;
        }
        s.nCount -= 1;
        if (s.nCount <= 0) {
            Release(HunterShotList, s);
            continue;
        }
        if (s.nCount == kShotDimAt)
            s.byColor = 6;
        DrawObject(&s);
    }
}
