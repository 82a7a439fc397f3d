// Letters of on-screen messages: each drawable character is one object on LetterList whose shape
// is the character's stroke path from the letter font; it lives 40 frames and dims near the end.
#include "game/quastron.h"

namespace {

constexpr int32_t kLetterLife = 40; // frames: drawn in 39 of them
constexpr int32_t kDimAt = 3;       // frames left when the letter turns to the darker shade

// The stroke path of a character, or null when it has none (the space among them).
const char *PathOf(char ch)
{
    if (ch >= '0' && ch <= '9')
        return NumberDesc[ch - '0'];
    if (ch >= 'A' && ch <= 'Z')
        return LetterDesc[ch - 'A'];
    if (ch >= 'a' && ch <= 'z')
        return LetterDesc[ch - 'a']; // lower case is drawn as capitals
    if (ch == '.')
        return "l"; // a dot at the bottom centre
    return nullptr;
}

} // namespace

extern "C" ObjRecord *CreateLetter(char ch, int32_t scale)
{
    const char *path = PathOf(ch);
    if (path == nullptr)
        return nullptr;
    ObjRecord *r = RemHead(&FreeList);
    if (r == nullptr)
        return nullptr;
    r->nCount = kLetterLife;
    r->nMass = 1;
    r->nDir = 0;
    r->nSpin = 0;
    r->byColor = 3;
    uint8_t k = 0;
    for (; path[k] != '\0' && k < OBJ_MAX_PTS; ++k) {
        const PolarPt &grid = LetterPart[path[k] - 'a'];
        r->Pts[k].nAngle = grid.nAngle;
        r->Pts[k].nRadius = static_cast<int32_t>(int64_t{grid.nRadius} * scale / 256); // exact for any scale
    }
    r->byPts = k;
    AddHead(&LetterList, r);
    return r;
}

extern "C" void DrawLetters(void)
{
    for (ObjRecord *r = LetterList.npHead; r != nullptr;) {
        ObjRecord *next = r->npNext;
        r->nCount -= 1;
        if (r->nCount == 0) {
            Remove(&LetterList, r);
            AddHead(&FreeList, r);
        } else if (r->nCount == kDimAt) {
            r->byColor -= 1; // the next lower palette entry is the darker shade of the same hue
        }
        DrawObject(r); // an expired letter is moved and erased once more
        r = next;
    }
}
