// The player's ship: keys, shield, bomb, thrust with its flames, shots, and the passes over
// the shots and over everything that fades on the flame list.
#include "game/arith.h"
#include "game/quastron.h"

namespace {

using quastron::Add32;
using quastron::ProjectX;
using quastron::ProjectY;

constexpr int32_t kTurnStep = 8;       // nSpin added per frame of a turn key; halved each frame
constexpr int32_t kThrust = 12;        // velocity per frame of thrust
constexpr int32_t kShotReload = 2;     // frames skipped between two shots while fire is held
constexpr int32_t kShieldFrames = 15;  // invulnerability per shield
constexpr int32_t kBombFuse = 5;       // frames from the key until the bomb goes off

// Frames until the next shot may leave, and until the running bomb goes off. Both keep
// counting across lives and games.
int32_t nShotDelay;
int32_t nBombing;

constexpr PolarPt kShotShape[2] = {{128, 50}, {0, 50}};  // a line 100 long through the centre

// One pass over a list of fading records: the kind's own count-down first, then the motion
// and draw step, even for a record that expired and went back to the free list just now, so
// that its last outline is erased.
template <typename Fade>
void FadePass(ObjList *list, Fade fade) {
    for (ObjRecord *r = list->npHead; r != nullptr;) {
        ObjRecord *const next = r->npNext;
        fade(r);
        if (r->nCount == 0) {
            Remove(list, r);
            AddHead(&FreeList, r);
        }
        DrawObject(r);
        r = next;
    }
}

}  // namespace

extern "C" {

const PolarPt Player[5] = {{0, 0}, {160, 150}, {0, 250}, {96, 150}, {0, 0}};
int32_t nShield;
int32_t nBomb;
int32_t nSafe;
ShotClipRect rectShotClip;

void DrawPlayer(void) {
    ObjRecord *const p = npPlayer;
    if (p->nCount <= 0) return;

    if (nSafe > 0) {
        if (--nSafe == 0) p->byColor = quastron::LivesColour(p->nCount);
    } else if (IsKeyDown(KeyShield) && nShield > 0) {
        --nShield;
        nSafe = kShieldFrames;
        p->byColor = nShield > 0 ? 7 : 6;  // green, dark green for the last shield
    }

    if (nBombing > 0) {
        if (--nBombing == 0) {
            ExplodeBadguys(&SpinnerList);
            ExplodeBadguys(&SwarmerList);
            ExplodeBadguys(&HunterList);
            queuesam(5, SoundExplode2);
        } else {
            HitList(&SpinnerList);
            HitList(&SwarmerList);
            HitList(&HunterList);
        }
    } else if (nBomb != 0 && IsKeyDown(KeyBomb)) {
        nBombing = kBombFuse;
        --nBomb;
    }

    if (IsKeyDown(KeyLeft)) p->nSpin += kTurnStep;
    if (IsKeyDown(KeyRight)) p->nSpin -= kTurnStep;
    if (IsKeyDown(KeyThrust)) AccelPlayer(0, kThrust);
    if (IsKeyDown(KeyReverse)) AccelPlayer(128, kThrust);

    if (nShotDelay != 0) {
        --nShotDelay;
    } else if (IsKeyDown(KeyFire)) {
        FireShot();
        nShotDelay = kShotReload;  // also when no record was free for the shot
    }

    DrawObject(p);
    p->nSpin /= 2;
}

void AccelPlayer(int32_t offset, int32_t force) {
    ObjRecord *const p = npPlayer;
    queuesam(1, SoundThrust);
    const int32_t a = Add32(offset, p->nDir);
    if (force != 0) {
        p->nDx = Add32(p->nDx, ProjectX(force, a));
        p->nDy = Add32(p->nDy, ProjectY(force, a));
    }

    ObjRecord *const f = RemHead(&FreeList);
    if (f == nullptr) return;
    // Four draws in this order: heading, life, and the two speed components, so the flame
    // leaves roughly opposite to the thrust.
    const int32_t d = Add32(a, 100 + arand(57));
    const int32_t n = force + arand(7);
    const int32_t sx = 50 + arand(10);
    const int32_t sy = 50 + arand(10);
    f->nX = p->nX;
    f->nY = p->nY;
    f->nDx = Add32(p->nDx, ProjectX(sx, d));
    f->nDy = Add32(p->nDy, ProjectY(sy, d));
    f->nDir = d;
    f->nSpin = 0;
    f->nCount = n;
    f->byColor = 11;
    f->byPts = 1;
    f->Pts[0] = PolarPt{0, 0};
    AddHead(&FlameList, f);
}

void FireShot(void) {
    ObjRecord *const p = npPlayer;
    ObjRecord *const s = RemHead(&FreeList);
    if (s == nullptr) return;
    queuesam(0, SoundPlayerShot);
    const int32_t d = Add32(p->nDir, arand(5) - 2);
    const int32_t n = 16 + arand(8);
    s->nX = p->nX;
    s->nY = p->nY;
    s->nMass = 8;
    s->nDir = d;
    s->nCount = n;
    s->nDx = Add32(p->nDx, ProjectX(n + 200, d));
    s->nDy = Add32(p->nDy, ProjectY(n + 200, d));
    s->nSpin = 0;
    s->Pts[0] = kShotShape[0];
    s->Pts[1] = kShotShape[1];
    s->byPts = 2;
    s->byColor = 13;
    AddHead(&ShotList, s);
}

void DrawShots(void) {
    ShotClipRect &box = rectShotClip;
    if (ShotList.npHead == nullptr) {
        // No shots: a box no hostile's square can reach, so none scans the list.
        box = ShotClipRect{32767, 32767, 32767, 32767};
        return;
    }
    box.nMinX = box.nMaxX = ShotList.npHead->nX;
    box.nMinY = box.nMaxY = ShotList.npHead->nY;

    for (ObjRecord *s = ShotList.npHead; s != nullptr;) {
        ObjRecord *const next = s->npNext;
        --s->nCount;
        if (s->nCount == 10)
            s->byColor = 12;  // dark cyan
        else if (s->nCount == 5)
            s->byColor = 8;  // dark blue
        else if (s->nCount == 0) {
            Remove(&ShotList, s);
            AddHead(&FreeList, s);
        }
        DrawObject(s);
        if (s->nX < box.nMinX)
            box.nMinX = s->nX;
        else if (s->nX > box.nMaxX)
            box.nMaxX = s->nX;
        if (s->nY < box.nMinY)
            box.nMinY = s->nY;
        else if (s->nY > box.nMaxY)
            box.nMaxY = s->nY;
        s = next;
    }
}

void DrawFlames(void) {
    FadePass(&FlameList, [](ObjRecord *f) {
        --f->nCount;
        if (f->nCount == 7)
            f->byColor = 5;  // red
        else if (f->nCount == 3)
            f->byColor = 4;  // dark red
    });
}

}  // extern "C"
