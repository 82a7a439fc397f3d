// Spinners: small turning shapes that enter at the lower edge, home in on the ship and ram it.
// Tougher ones come on higher levels; the colour shows the hit points left.
#include "game/hostiles.h"

using namespace hostiles;

extern "C" const PolarPt Spinner[5] = {{160, 150}, {224, 100}, {96, 100}, {32, 150}, {160, 150}};

namespace {

constexpr int32_t kHalfWidth = 150;

// 14 with 1 hit point, 13 with 2 and so on, 15 once destroyed. From 14 hit points on the formula
// would reach colour 0, which draws nothing, and then leave the palette: such spinners keep the
// dimmest visible colour instead.
uint8_t ColourFor(int32_t hitPoints)
{
    if (hitPoints <= 0)
        return 15;
    if (hitPoints >= 14)
        return 1;
    return static_cast<uint8_t>(15 - hitPoints);
}

void Destroy(ObjRecord &s)
{
    CountKill();
    Explode(&s); // debris in colour 15
    queuesam(ChannelHostile, SoundExplode);
    Release(SpinnerList, s);
}

} // namespace

extern "C" void CreateSpinner(void)
{
    ObjRecord *r = RemHead(&FreeList);
    if (r == nullptr)
        return;
    queuesam(ChannelNews, SoundNewBad);
    const int32_t x = arand(16984) - WORLD_EDGE;
    const int32_t heading = arand(256);
    const int32_t toughness = arand(nLevel);
    r->nX = x;
    r->nY = -WORLD_EDGE;
    r->nDir = heading;
    r->nCount = toughness + 1;
    r->nMass = 32 * (toughness + 3);
    r->byColor = ColourFor(r->nCount);
    r->nSpin = -12;
    r->byPts = 5;
    for (int32_t k = 0; k < 5; ++k)
        r->Pts[k] = Spinner[k];
    SetEntryVelocity(*r);
    AddHead(&SpinnerList, r);
    nBadGuys += 1;
}

extern "C" void DrawSpinners(void)
{
    if (SpawnDue(nNextSpinner)) {
        CreateSpinner();
        nNextSpinner = arand(900) + 100 - 2 * nLevel;
    }
    for (ObjRecord *r = SpinnerList.npHead; r != nullptr;) {
        ObjRecord *next = r->npNext;
        ObjRecord &s = *r;
        r = next;
        if (RamsPlayer(s, kHalfWidth)) {
            // Ramming costs the spinner a hit point even when the ship is shielded.
            s.nCount -= 1;
            s.byColor = ColourFor(s.nCount);
            if (s.nCount <= 0) {
                Destroy(s);
                continue;
            }
            queuesam(ChannelHostile, SoundWound);
        } else if (ShotHitting(s, kHalfWidth) != nullptr) {
            lScore += 500 * s.nCount;
            s.nCount -= 1;
            s.byColor = ColourFor(s.nCount);
            if (s.nCount <= 0) {
                Destroy(s);
                continue;
            }
            Hit(&s);
            queuesam(ChannelHostile, SoundWound);
        }
        HomeOnPlayer(s);
        DrawObject(&s);
    }
}
