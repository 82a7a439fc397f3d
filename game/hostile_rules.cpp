// Rules shared by asteroids, spinners, swarmers, hunters, hunter shots and bonuses.
#include "game/hostiles.h"

namespace hostiles {

// Start values at load: the first spinner, swarmer and bonus come in the 1001st frame with
// counted hostiles alive, the first hunter in the 201st.
int32_t nNextSpinner = 1000;
int32_t nNextSwarmer = 1000;
int32_t nNextHunter = 200;
int32_t nNextBonus = 1000;

bool TouchesPlayer(const ObjRecord &r, int32_t w)
{
    return InBox(r.nX, r.nY, w, npPlayer->nX, npPlayer->nY);
}

bool RamsPlayer(ObjRecord &r, int32_t w)
{
    if (!TouchesPlayer(r, w))
        return false;
    if (nSafe == 0)
        HitPlayer(&r);
    return true;
}

ObjRecord *ShotHitting(const ObjRecord &r, int32_t w)
{
    // With no shots in flight every field of the box is 32767, which rejects every object.
    const int64_t x = r.nX, y = r.nY, half = w;
    if (x + half < rectShotClip.nMinX || x - half > rectShotClip.nMaxX ||
        y + half < rectShotClip.nMinY || y - half > rectShotClip.nMaxY)
        return nullptr;
    for (ObjRecord *shot = ShotList.npHead; shot != nullptr; shot = shot->npNext) {
        if (InBox(r.nX, r.nY, w, shot->nX, shot->nY)) {
            shot->nCount = 1;
            return shot;
        }
    }
    return nullptr;
}

void CountKill()
{
    nBadGuys -= 1;
    if (nBadGuys <= 0)
        SetRestart(2); // does nothing while a countdown already runs
}

void SetEntryVelocity(ObjRecord &r)
{
    const int32_t speed = 2 * (nLevel + 15);
    r.nDx = speed * nCos[r.nDir & 255] / 16384;
    r.nDy = speed * nSin[r.nDir & 255] / 16384;
}

namespace {

int32_t Pull(int32_t distance, int32_t velocity)
{
    while (distance < -16 || distance > 16)
        distance /= 2;
    return velocity + distance - velocity / 16;
}

} // namespace

void HomeOnPlayer(ObjRecord &r)
{
    r.nDx = Pull(npPlayer->nX - r.nX, r.nDx);
    r.nDy = Pull(npPlayer->nY - r.nY, r.nDy);
}

void Release(ObjList &list, ObjRecord &r)
{
    Remove(&list, &r);
    AddHead(&FreeList, &r);
}

bool SpawnDue(int32_t &counter)
{
    if (nBadGuys == 0)
        return false;
    counter -= 1;
    return counter < 0;
}

} // namespace hostiles
