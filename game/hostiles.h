// Rules shared by the hostile kinds and bonuses: hit boxes against the ship and the player's
// shots, the count of live hostiles, the entry at the lower edge and homing. Private to the game.
#ifndef QUASTRON_GAME_HOSTILES_H
#define QUASTRON_GAME_HOSTILES_H

#include "game/quastron.h"

namespace hostiles {

// Sound channels used by the hostile kinds.
enum Channel : int32_t {
    ChannelHunterShot = 4,
    ChannelNews = 5,    // a new hostile or bonus
    ChannelHostile = 3, // wounds and deaths of spinners, swarmers, hunters and bonuses
    ChannelRoid = 2,
};

// True when (px, py) lies in the square of half-width w around (x, y): closed on the low side,
// open on the high side. The edges are taken in 64 bits: a position and a half-width may each
// be any 32-bit value.
constexpr bool InBox(int32_t x, int32_t y, int32_t w, int32_t px, int32_t py)
{
    const int64_t x64 = x, y64 = y, w64 = w;
    return x64 - w64 <= px && px < x64 + w64 && y64 - w64 <= py && py < y64 + w64;
}

// Whether the ship's position lies in the object's box. Whether the ship is in play does not
// enter this test; HitPlayer ignores a ship out of play.
bool TouchesPlayer(const ObjRecord &r, int32_t w);

// Player contact of a spinner, swarmer, hunter or hunter shot: true when the ship's position lies
// in the object's box, and then, unless the ship is shielded, HitPlayer (whose result these kinds
// do not use).
bool RamsPlayer(ObjRecord &r, int32_t w);

// The first of the player's shots in the object's box, after the quick reject by the box around
// all shots. The shot found is used up: its nCount becomes 1, so the next DrawShots takes it
// away. Null when no shot hits.
ObjRecord *ShotHitting(const ObjRecord &r, int32_t w);

// One counted hostile fewer; when none are left the level-cleared countdown starts.
void CountKill();

// Entry velocity of a spawned object along its heading: speed 2 * (nLevel + 15).
void SetEntryVelocity(ObjRecord &r);

// Pull the object's velocity toward the ship; per axis it levels off at 16 times the halved
// distance, at most 256 units per frame.
void HomeOnPlayer(ObjRecord &r);

// Take the record off its list and give it back to the pool.
void Release(ObjList &list, ObjRecord &r);

// Spawn counters of the timed kinds, signed and kept across levels and games.
extern int32_t nNextSpinner;
extern int32_t nNextSwarmer;
extern int32_t nNextHunter;
extern int32_t nNextBonus;

// One step of a spawn counter: it runs only while counted hostiles are alive, and true means the
// kind spawns now (the caller then reloads the counter, whether or not a record was free).
bool SpawnDue(int32_t &counter);

} // namespace hostiles

#endif
