// What all kinds share when things touch or die: the player being rammed, sparks of a hit,
// explosions into fragments, the count of live hostiles, and the score with its extra lives.
#include <cstdlib>

#include "game/arith.h"
#include "game/quastron.h"

namespace {

using quastron::Add32;
using quastron::Mul32;
using quastron::Sub32;
using quastron::ProjectX;
using quastron::ProjectY;

constexpr int32_t kSparkHeadings[6] = {0, 42, 85, 128, 170, 213};  // six sparks around a hit
constexpr int32_t kExtraLifeEvery = 100000;  // a life when the score is more than this past the last one

}  // namespace

extern "C" {

int32_t lScore;
int32_t lLastLife;
int32_t nBadGuys;

int32_t HitPlayer(ObjRecord *h) {
    ObjRecord *const p = npPlayer;
    if (nSafe != 0) return 0;
    if (p->nCount <= 0) return 0;

    // Momentum exchange between the hostile and the ship, from the values before the hit.
    const int32_t mh = h->nMass;
    const int32_t mp = p->nMass;
    const int32_t m = mh + mp;
    const int32_t s = Add32(h->nSpin, p->nSpin);
    h->nSpin = Sub32(h->nSpin, Mul32(s, mp) / m);
    p->nSpin = Sub32(p->nSpin, Mul32(s, mh) / m);
    const int32_t ex = Sub32(p->nDx, h->nDx);
    const int32_t ey = Sub32(p->nDy, h->nDy);
    h->nDx = Add32(h->nDx, Mul32(ex, mp) / m);
    h->nDy = Add32(h->nDy, Mul32(ey, mp) / m);
    p->nDx = Sub32(p->nDx, Mul32(ex, mh) / m);
    p->nDy = Sub32(p->nDy, Mul32(ey, mh) / m);

    --p->nCount;
    if (p->nCount > 0) {
        p->byColor = quastron::LivesColour(p->nCount);
        Hit(p);
        queuesam(5, SoundPlayerHit);
        return 1;
    }
    p->byColor = 3;
    Explode(p);
    queuesam(5, SoundExplode2);
    SetRestart(0);
    return 0;
}

void Hit(ObjRecord *r) {
    for (int32_t heading : kSparkHeadings) {
        ObjRecord *const s = RemHead(&FreeList);
        if (s == nullptr) return;
        const int32_t n = 10 + arand(8);
        const int32_t d = Add32(r->nDir, heading);
        s->nX = r->nX;
        s->nY = r->nY;
        s->nDir = d;
        s->nDx = Add32(r->nDx, ProjectX(50 - n, d));
        s->nDy = Add32(r->nDy, ProjectY(50 - n, d));
        s->nSpin = 0;
        s->nCount = n;
        s->byColor = 11;
        s->byPts = 1;
        s->Pts[0] = PolarPt{0, 0};
        AddHead(&FlameList, s);
    }
}

void HitList(ObjList *list) {
    for (ObjRecord *r = list->npHead; r != nullptr; r = r->npNext)
        if (r->nCount != 0) Hit(r);
}

void Explode(ObjRecord *r) {
    const int32_t n = quastron::ShapePoints(*r);
    DrawObject(r);  // the caller has set nCount to 0 or below: one last move, outline erased
    for (int32_t i = 0; i < n; ++i) {
        if (arand(2) != 0) continue;  // one edge in two becomes a fragment
        ObjRecord *const f = RemHead(&FreeList);
        if (f == nullptr) return;  // pool exhausted: no more fragments and no sparks
        const int32_t d = Add32(Add32(i * 256 / n, r->nDir), arand(32));
        const int32_t spin = arand(31) - 15;
        const int32_t life = 25 + arand(16);
        f->nX = r->nX;
        f->nY = r->nY;
        f->nDir = d;
        f->nSpin = spin;
        f->nCount = life;
        f->byColor = r->byColor;
        f->byPts = 2;
        f->Pts[0] = r->Pts[i];
        f->Pts[1] = i + 1 < n ? r->Pts[i + 1] : r->Pts[0];
        f->nDx = Add32(r->nDx, ProjectX(60 - life, d));
        f->nDy = Add32(r->nDy, ProjectY(60 - life, d));
        AddHead(&FlameList, f);
    }
    Hit(r);
}

void ExplodeBadguys(ObjList *list) {
    while (ObjRecord *const r = list->npHead) {
        if (--nBadGuys <= 0) SetRestart(2);
        r->nCount = 0;
        Explode(r);
        Remove(list, r);
        AddHead(&FreeList, r);
    }
}

void CheckScore(void) {
    if (lScore - lLastLife > kExtraLifeEvery) {
        AddExtraLife();
        lLastLife = lScore;
    }
    score_graphics(nLevel, lScore, std::abs(npPlayer->nCount), nShield, nBomb);
}

void AddExtraLife(void) {
    ObjRecord *const p = npPlayer;
    PrintPlayerMessage("EXTRA LIFE");
    queuesam(5, SoundBonusGot);
    // A ship knocked out of play keeps its lives negative until the restart brings it back.
    if (p->nCount >= 0)
        ++p->nCount;
    else
        --p->nCount;
    p->byColor = quastron::LivesColour(std::abs(p->nCount));
}

void PrintPlayerMessage(const char *text) {
    PrintLetters(text, npPlayer->nX, npPlayer->nY - 400, 0, -50, 7, 150);
}

}  // extern "C"
