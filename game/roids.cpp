// Asteroids: random polygons that drift, turn and wrap; a shot or the ship breaks them into
// smaller, faster pieces, and the small ones explode.
#include "game/arith.h"
#include "game/hostiles.h"

using namespace hostiles;
using quastron::Add32;
using quastron::Along;
using quastron::Mul32;
using quastron::Sub32;

namespace {

constexpr int32_t kMaxSides = OBJ_MAX_PTS - 1; // the outline repeats its first corner

// How many pieces a broken asteroid of this many sides leaves; one random draw where the count
// is open, none where it is not.
int32_t PiecesOf(int32_t sides)
{
    switch (sides) {
    case 4: return arand(2);
    case 5: return 1 + arand(2);
    case 6: return 1 + arand(3);
    case 7: return 2 + arand(3);
    default: return 0;
    }
}

} // namespace

extern "C" void CreateRoid(WorldPt position, WorldPt velocity, int32_t sides, uint8_t colour,
                           int32_t direction, int32_t speed, int32_t spin)
{
    // An outline of more corners would not fit the record's shape points.
    if (sides < 1 || sides > kMaxSides)
        return;
    ObjRecord *r = RemHead(&FreeList);
    if (r == nullptr)
        return;
    r->nX = position.nX;
    r->nY = position.nY;
    r->nDx = velocity.nX;
    r->nDy = velocity.nY;
    r->nDir = direction;
    // A caller may pass any value: the sums wrap as the rest of the game's arithmetic does.
    r->nSpin = Sub32(Add32(spin, arand(11)), 5);
    r->nCount = 100 * sides;
    r->nMass = 128 * sides;
    r->byColor = colour;
    r->byPts = static_cast<uint8_t>(sides + 1);
    for (int32_t i = 0; i < sides; ++i) {
        r->Pts[i].nAngle = (256 * i) / sides + arand(30);
        r->Pts[i].nRadius = 100 * sides - 80 + arand(80);
    }
    r->Pts[sides] = r->Pts[0];
    r->nDx = Add32(r->nDx, Along(speed, nCos[direction & 255]));
    r->nDy = Add32(r->nDy, Along(speed, nSin[direction & 255]));
    AddHead(&RoidList, r);
    nBadGuys += 1;
}

extern "C" void BreakRoid(ObjRecord *roid, ObjRecord *shot)
{
    ObjRecord &a = *roid;
    lScore += a.nCount;
    if (shot != nullptr)
        shot->nCount = 1;

    const int32_t sides = a.byPts - 1;
    const int32_t pieces = PiecesOf(sides);
    if (pieces == 1) {
        const int32_t dx = arand(301) - 150;
        const int32_t dy = arand(301) - 150;
        CreateRoid({Add32(a.nX, dx), Add32(a.nY, dy)}, {a.nDx, a.nDy}, sides - 1, a.byColor,
                   shot != nullptr ? shot->nDir : a.nDir, 8, a.nSpin);
    } else if (pieces >= 2) {
        // The pieces fly apart at evenly spaced headings, faster the faster the parent turned.
        const int32_t base = Add32(Mul32(Mul32(pieces, a.nSpin), a.nSpin), 16);
        for (int32_t i = 0; i < pieces; ++i) {
            const int32_t dx = arand(601) - 300;
            const int32_t dy = arand(601) - 300;
            const int32_t jitter = arand(32);
            const int32_t extra = arand(4 * nLevel);
            CreateRoid({Add32(a.nX, dx), Add32(a.nY, dy)}, {a.nDx, a.nDy}, sides - pieces, a.byColor,
                       Add32(Add32((256 * i) / pieces, a.nDir), jitter), Add32(base, extra), a.nSpin / 2);
        }
    }

    CountKill();
    a.nCount = 0;
    a.byColor += 1; // the debris colour
    if (pieces >= 1) {
        Hit(&a);
        DrawObject(&a); // one last step: moved and erased only
    } else {
        Explode(&a);
    }
    queuesam(ChannelRoid, SoundExplode);
    Release(RoidList, a);
}

extern "C" void DrawRoids(void)
{
    for (ObjRecord *r = RoidList.npHead; r != nullptr;) {
        ObjRecord *next = r->npNext;
        const int32_t w = r->nCount; // the value is also the half-width of the box
        DrawObject(r);               // asteroids are tested at their new position
        if (TouchesPlayer(*r, w) && nSafe == 0 && HitPlayer(r) != 0) {
            // The ship lost a life and has lives left: it is knocked out of play until the
            // restart, its lives kept negative.
            npPlayer->byColor = 3;
            npPlayer->nCount = -npPlayer->nCount;
            Explode(npPlayer);
            BreakRoid(r, nullptr);
            if (bRestart == 0)
                SetRestart(nBadGuys == 0 ? 2 : 1);
        } else if (ObjRecord *shot = ShotHitting(*r, w)) {
            BreakRoid(r, shot);
        }
        r = next;
    }
}
