// Test support for the hostile kinds: a fresh game state, a record count per list, the player's
// shots placed by hand, a replay of the game's random generator and a reader for the letters of
// on-screen messages.
#ifndef TESTS_GAME_HOSTILES_GAME_STATE_H
#define TESTS_GAME_HOSTILES_GAME_STATE_H

#include <cstdint>
#include <string>

#include "game/hostiles.h"
#include "game/quastron.h"

namespace hostiles_test {

// The state of a program just loaded and set up: tables built, 99 free records, the player alive
// with 3 lives at the centre and no longer invulnerable, every list empty, no countdown, the
// spawn counters at their load values, and the random generator at the given seed.
void FreshGame(uint32_t seed = 12345);

int32_t Count(const ObjList &list);

// Take n records off the free list into a list that is not walked, so that only `keep` stay free.
void LeaveFree(int32_t keep);

// A player shot at (x, y), heading dir, with the shot box as DrawShots would leave it.
ObjRecord *PlaceShot(int32_t x, int32_t y, int32_t dir = 0);

// Records on FlameList: Hit's sparks (single points in colour 11), an explosion's fragments
// (two-point lines) and those of them in the given colour.
int32_t Sparks();
int32_t Fragments();
int32_t FragmentsOfColour(int32_t colour);

// The game's generator, replayed: every call is one step of the same sequence from a seed.
struct Replay {
    uint32_t seed;
    int32_t operator()(int32_t n)
    {
        seed = seed * 214013u + 2531011u;
        const int32_t v = static_cast<int32_t>((seed >> 16) & 0x7FFF);
        return (n * v) >> 15;
    }
};

// The characters shown by the letters on LetterList, from the head, for letters made at the
// given scale (half the message size); '?' for a letter of another shape.
std::string Spell(int32_t scale);

// The path of a character as the font gives it (empty when it has none).
std::string PathOf(char ch);

} // namespace hostiles_test

#endif
