// Fixed-point helpers of the game core: 32-bit products that wrap as the machine's do, and
// the projection of a length along an angle through the 16384-scaled tables.
#ifndef QUASTRON_GAME_ARITH_H
#define QUASTRON_GAME_ARITH_H

#include <cstdint>

#include "game/quastron.h"

namespace quastron {

// Signed 32-bit product, sum and difference with two's-complement wrap-around: the game's arithmetic is
// 32-bit, and a runaway value (a ship thrusting for hours) must wrap, not be undefined.
constexpr int32_t Mul32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
constexpr int32_t Add32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
constexpr int32_t Sub32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

constexpr int32_t kTrigScale = 16384;  // nCos and nSin hold cos and sin times this

// Offset of a length r along angle a (low 8 bits used); the division truncates towards zero.
inline int32_t ProjectX(int32_t r, int32_t a) { return Mul32(r, nCos[a & 255]) / kTrigScale; }
inline int32_t ProjectY(int32_t r, int32_t a) { return Mul32(r, nSin[a & 255]) / kTrigScale; }

// A length along a table value (nCos or nSin), exact: the product is taken in 64 bits, and
// the quotient is no longer than the length, so it fits 32 bits again.
constexpr int32_t Along(int32_t r, int32_t trig)
{
    return static_cast<int32_t>(int64_t{r} * trig / kTrigScale);
}

// Palette index for a count of lives: the lives themselves up to 3 (grey, light grey, white),
// 3 for more, on the low 8 bits.
constexpr uint8_t LivesColour(int32_t lives) {
    return static_cast<uint8_t>(lives <= 3 ? lives : 3);
}

// Shape points of a record in use, never more than its arrays hold.
constexpr int32_t ShapePoints(const ObjRecord &r) {
    return r.byPts <= static_cast<int32_t>(OBJ_MAX_PTS) ? r.byPts : static_cast<int32_t>(OBJ_MAX_PTS);
}

// Set-up steps of InitQuastron that belong to the pool and tables.
void BuildTrigTables();
void BuildPool();

}  // namespace quastron

#endif
