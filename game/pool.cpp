// The object pool, its lists, the shared random generator, the sine tables and the motion
// and draw step that every kind of object runs once per frame.
#include <cmath>
#include <initializer_list>

#include "game/arith.h"
#include "game/quastron.h"

extern "C" {

ObjRecord Obj[OBJ_COUNT];
ObjList FreeList;
ObjList ShotList;
ObjList FlameList;
ObjList LetterList;
ObjList RoidList;
ObjList SpinnerList;
ObjList SwarmerList;
ObjList HunterList;
ObjList HunterShotList;
ObjList BonusList;
ObjRecord *npPlayer;
uint32_t dwSeed;
int32_t nCos[256];
int32_t nSin[256];

void AddHead(ObjList *list, ObjRecord *r) {
    r->npPrev = nullptr;
    r->npNext = list->npHead;
    if (list->npHead == nullptr)
        list->npTail = r;
    else
        list->npHead->npPrev = r;
    list->npHead = r;
}

// The taken record keeps its own links; the next AddHead overwrites them.
ObjRecord *RemHead(ObjList *list) {
    ObjRecord *r = list->npHead;
    if (r == nullptr) return nullptr;
    if (r == list->npTail) {
        list->npHead = list->npTail = nullptr;
    } else {
        list->npHead = r->npNext;
        list->npHead->npPrev = nullptr;
    }
    return r;
}

void Remove(ObjList *list, ObjRecord *r) {
    if (r->npPrev != nullptr)
        r->npPrev->npNext = r->npNext;
    else
        list->npHead = r->npNext;
    if (r->npNext != nullptr)
        r->npNext->npPrev = r->npPrev;
    else
        list->npTail = r->npPrev;
}

// Linear congruential step; 15 bits of the upper half scale n. The product is taken in 32
// bits as the generator has always done, so 0 <= result < n for 0 <= n <= 65536.
int32_t arand(int32_t n) {
    dwSeed = dwSeed * 214013u + 2531011u;
    const int32_t v = static_cast<int32_t>((dwSeed >> 16) & 0x7FFF);
    return quastron::Mul32(n, v) >> 15;
}

void DrawObject(ObjRecord *r) {
    using quastron::Add32;
    r->nX = Add32(r->nX, r->nDx);
    r->nDir = Add32(r->nDir, r->nSpin);
    r->nY = Add32(r->nY, r->nDy);

    // Leaving the field puts the object exactly on the opposite edge; the overshoot is lost.
    if (r->nX < -WORLD_EDGE)
        r->nX = WORLD_EDGE;
    else if (r->nX > WORLD_EDGE)
        r->nX = -WORLD_EDGE;
    if (r->nY < -WORLD_EDGE)
        r->nY = WORLD_EDGE;
    else if (r->nY > WORLD_EDGE)
        r->nY = -WORLD_EDGE;

    const int32_t n = quastron::ShapePoints(*r);
    WorldPt pts[OBJ_MAX_PTS];
    for (int k = 0; k < n; ++k) {
        const int32_t a = Add32(r->nDir, r->Pts[k].nAngle);
        pts[k].nX = Add32(r->nX, quastron::ProjectX(r->Pts[k].nRadius, a));
        pts[k].nY = Add32(r->nY, quastron::ProjectY(r->Pts[k].nRadius, a));
    }

    if (n >= 2) {
        set_colour(0);
        Polyline(r->Old, n);
        if (r->nCount > 0) {
            set_colour(r->byColor);
            Polyline(pts, n);
            for (int k = 0; k < n; ++k) r->Old[k] = pts[k];
        }
    } else if (n == 1) {
        SetPixel(r->Old[0].nX, r->Old[0].nY, 0);
        if (r->nCount > 0) {
            SetPixel(pts[0].nX, pts[0].nY, r->byColor);
            r->Old[0] = pts[0];
        }
    }
}

}  // extern "C"

namespace quastron {

// 256 steps of 6.2831855 / 256 radians; truncation towards zero leaves the table slightly
// uneven (nSin[64] is 16383), which the game's arithmetic has always used.
void BuildTrigTables() {
    constexpr double kStep = 0.024543693359375;
    nCos[0] = kTrigScale;
    nSin[0] = 0;
    for (int i = 1; i < 256; ++i) {
        double s = 0.0;
        double c = 0.0;
        ::sincos(i * kStep, &s, &c);
        nCos[i] = static_cast<int32_t>(c * 16384.0);
        nSin[i] = static_cast<int32_t>(s * 16384.0);
    }
}

// Every list empty, then all records free: the free list runs from Obj[99] down to Obj[0].
void BuildPool() {
    for (ObjList *list : {&FreeList, &ShotList, &FlameList, &LetterList, &RoidList, &SpinnerList,
                          &SwarmerList, &HunterList, &HunterShotList, &BonusList})
        *list = ObjList{};
    for (ObjRecord &r : Obj) AddHead(&FreeList, &r);
}

}  // namespace quastron
