// Bonuses: spinning stars that enter at the lower edge and home in on the ship. Touching one
// gives points, a shield, a bomb or a life; the offer drops a kind every so often, and after the
// lowest kind the star explodes. A shot destroys it for nothing.
#include "game/hostiles.h"

#include <cstdio>

using namespace hostiles;

extern "C" const PolarPt Bonus[6] = {{0, 150}, {102, 150}, {205, 150}, {51, 150}, {154, 150}, {0, 150}};

namespace {

constexpr int32_t kHalfWidth = 150;
constexpr int32_t kReload = 1000; // a bonus every 1001 frames with counted hostiles alive

enum Kind : int32_t { KindPoints = 1, KindShield = 2, KindBomb = 3, KindLife = 4 };

// 5 red, 7 green, 9 blue, 11 yellow from kind 1 up; 3 once the offer has run out.
uint8_t ColourFor(int32_t kind)
{
    return static_cast<uint8_t>(2 * kind + 3);
}

int32_t NextDrop()
{
    return 64 + arand(128);
}

// The ship, in play, collects what the bonus offers.
void Give(int32_t kind)
{
    switch (kind) {
    case KindPoints: {
        const int32_t amount = nLevel != 0 ? 1000 * nLevel : 500;
        lScore += amount;
        char text[12];
        std::snprintf(text, sizeof text, "%d", static_cast<int>(amount));
        PrintPlayerMessage(text);
        break;
    }
    case KindShield:
        nShield += 1;
        nSafe = 15;
        npPlayer->byColor = 7;
        PrintPlayerMessage("EXTRA SHIELD");
        break;
    case KindBomb:
        nBomb += 1;
        PrintPlayerMessage("EXTRA BOMB");
        break;
    case KindLife:
        AddExtraLife();
        break;
    default:
        break;
    }
}

void Destroy(ObjRecord &b, int32_t sound)
{
    b.nCount = 0;
    Explode(&b); // debris in the bonus's colour
    queuesam(ChannelHostile, sound);
    Release(BonusList, b);
}

} // namespace

extern "C" void CreateBonus(void)
{
    ObjRecord *r = RemHead(&FreeList);
    if (r == nullptr)
        return;
    queuesam(ChannelNews, SoundNewBonus);
    const int32_t x = arand(16984) - WORLD_EDGE;
    const int32_t heading = arand(256);
    r->nSpin = arand(2) == 1 ? 12 : -12;
    const int32_t kind = 1 + arand(4);
    r->nDelay = NextDrop();
    r->nX = x;
    r->nY = -WORLD_EDGE;
    r->nDir = heading;
    r->nCount = kind;
    r->byColor = ColourFor(kind);
    r->byPts = 6;
    r->nMass = 1;
    for (int32_t k = 0; k < 6; ++k)
        r->Pts[k] = Bonus[k];
    SetEntryVelocity(*r);
    AddHead(&BonusList, r); // bonuses are not counted in nBadGuys
}

extern "C" void DrawBonuses(void)
{
    if (SpawnDue(nNextBonus)) {
        CreateBonus();
        nNextBonus = kReload;
    }
    for (ObjRecord *r = BonusList.npHead; r != nullptr;) {
        ObjRecord *next = r->npNext;
        ObjRecord &b = *r;
        r = next;
        if (TouchesPlayer(b, kHalfWidth)) {
            // A shield does not matter here; a ship out of play gets nothing.
            if (npPlayer->nCount > 0)
                Give(b.nCount);
            Destroy(b, SoundBonusGot);
            continue;
        }
        if (ShotHitting(b, kHalfWidth) != nullptr) {
            Destroy(b, SoundExplode);
            continue;
        }
        b.nDelay -= 1;
        if (b.nDelay <= 0) {
            b.nCount -= 1;
            b.byColor = ColourFor(b.nCount);
            b.nDelay = NextDrop();
            if (b.nCount <= 0) {
                Destroy(b, SoundExplode); // debris in colour 3
                continue;
            }
        }
        HomeOnPlayer(b);
        DrawObject(&b);
    }
}
