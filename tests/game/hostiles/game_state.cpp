/*
 * Resets the game's global lists, counters and random seed to one fixed start, then lets a test
 * stage shots or shortages and read back what the lists hold. The helpers work on the game's own
 * globals, so a reset has to come before staging and reading. Counts are taken by walking the
 * links, and text is recovered by comparing each letter's points with the scaled font.
 */
#include "game_state.h"

#include <algorithm>
#include <cstring>

namespace hostiles_test {

namespace {
ObjList Parked; // records held out of play by LeaveFree
}

void FreshGame(uint32_t seed)
{
    // Every list is emptied before the records are zeroed, since zeroing wipes the links. Parked
    // is included, or it would still point at records that are free again.
    for (ObjList *list : {&FreeList, &ShotList, &FlameList, &LetterList, &RoidList, &SpinnerList,
                          &SwarmerList, &HunterList, &HunterShotList, &BonusList, &Parked})
        *list = ObjList{};
    std::memset(Obj, 0, sizeof Obj);
    InitQuastron();
    // Seeded after the setup call, so the sequence starts at seed whatever the setup drew.
    dwSeed = seed;
    nLevel = 1;
    nBadGuys = 0;
    lScore = 0;
    lLastLife = 0;
    bRestart = 0;
    restart_timer_count = 100;
    nShield = 3;
    nBomb = 3;
    nSafe = 0;
    rectShotClip = {32767, 32767, 32767, 32767};
    npPlayer->nCount = 3;
    npPlayer->nX = npPlayer->nY = npPlayer->nDx = npPlayer->nDy = 0;
    npPlayer->nDir = 64;
    npPlayer->nSpin = 0;
    npPlayer->byColor = 3;
    hostiles::nNextSpinner = 1000;
    hostiles::nNextSwarmer = 1000;
    hostiles::nNextHunter = 200;
    hostiles::nNextBonus = 1000;
}

int32_t Count(const ObjList &list)
{
    int32_t n = 0;
    for (const ObjRecord *r = list.npHead; r != nullptr; r = r->npNext)
        ++n;
    return n;
}

namespace {
// Adds the predicate's bool as 0 or 1.
template <typename Pred> int32_t Flames(Pred pred)
{
    int32_t n = 0;
    for (const ObjRecord *f = FlameList.npHead; f != nullptr; f = f->npNext)
        n += pred(*f);
    return n;
}
} // namespace

int32_t Sparks()
{
    return Flames([](const ObjRecord &f) { return f.byPts == 1 && f.byColor == 11; });
}

int32_t Fragments()
{
    return Flames([](const ObjRecord &f) { return f.byPts == 2; });
}

int32_t FragmentsOfColour(int32_t colour)
{
    return Flames([colour](const ObjRecord &f) { return f.byPts == 2 && f.byColor == colour; });
}

void LeaveFree(int32_t keep)
{
    // Does nothing when keep or fewer records are already free.
    while (Count(FreeList) > keep)
        AddHead(&Parked, RemHead(&FreeList));
}

ObjRecord *PlaceShot(int32_t x, int32_t y, int32_t dir)
{
    // Needs a free record, because the result is used at once; a test that limits the pool must
    // leave one for the shot.
    ObjRecord *s = RemHead(&FreeList);
    s->nX = x;
    s->nY = y;
    s->nDx = s->nDy = 0;
    s->nDir = dir;
    s->nSpin = 0;
    s->nCount = 16;
    s->nMass = 8;
    s->byColor = 13;
    s->byPts = 2;
    s->Pts[0] = {128, 50};
    s->Pts[1] = {0, 50};
    // The first shot makes a box of a single point and later ones stretch it: shots at (0, 0) and
    // (200, -50) give x 0 to 200 and y -50 to 0.
    if (ShotList.npHead == nullptr) {
        rectShotClip = {x, x, y, y};
    } else {
        rectShotClip.nMinX = std::min(rectShotClip.nMinX, x);
        rectShotClip.nMaxX = std::max(rectShotClip.nMaxX, x);
        rectShotClip.nMinY = std::min(rectShotClip.nMinY, y);
        rectShotClip.nMaxY = std::max(rectShotClip.nMaxY, y);
    }
    AddHead(&ShotList, s);
    return s;
}

std::string PathOf(char ch)
{
    if (ch >= 'A' && ch <= 'Z')
        return LetterDesc[ch - 'A'];
    if (ch >= '0' && ch <= '9')
        return NumberDesc[ch - '0'];
    if (ch == '.')
        return "l";
    return "";
}

std::string Spell(int32_t scale)
{
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.";
    std::string text;
    for (const ObjRecord *r = LetterList.npHead; r != nullptr; r = r->npNext) {
        char found = '?';
        for (const char *c = kChars; *c != '\0' && found == '?'; ++c) {
            const std::string path = PathOf(*c);
            // Equal lengths also keep k within the record's points.
            if (path.size() != r->byPts)
                continue;
            bool same = true;
            for (size_t k = 0; k < path.size(); ++k) {
                const PolarPt &g = LetterPart[path[k] - 'a'];
                same = same && r->Pts[k].nAngle == g.nAngle &&
                       r->Pts[k].nRadius == g.nRadius * scale / 256;
            }
            if (same)
                found = *c;
        }
        text += found;
    }
    return text;
}

} // namespace hostiles_test
