// Moves and draws carried out at once, one ramp at a time: the 32-bit calls in engine
// coordinates that choose their ramp length, the 8-bit calls that take rates directly with
// the ramp length of v_setScale, and vector lists (used for text).
#include <cstdint>

#include "EngineBus.h"
#include "EngineMath.h"

namespace vectrex::engine {
namespace {

// A draw followed by a move or the list's end keeps the beam on a little longer, so the
// line's end is as bright as its middle.
constexpr int kDwellCycles = 5;

// Rates for the distance into Y and X, with the ramp length already in currentScale.
void loadRatesFor(std::int32_t dx, std::int32_t dy) {
    loadY(dacByte(rampRate(dy, currentScale, SCALE_STRENGTH_DIF)));
    loadX(dacByte(rampRate(dx, currentScale, SCALE_STRENGTH_DIF)));
}

// The 8-bit calls write both rates whatever the shadows hold.
void loadRates8(std::int8_t y, std::int8_t x) { loadRates(static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x)); }

// The cursor follows the beam; a caller adding distances for ever saturates it rather than
// overflowing (the next absolute draw re-zeroes from there).
std::int32_t advanced(std::int32_t at, std::int32_t by) {
    const std::int64_t v = std::int64_t{at} + by;
    return static_cast<std::int32_t>(v > INT32_MAX ? INT32_MAX : (v < -INT32_MAX ? -INT32_MAX : v));
}

void moveStart(std::int32_t dx, std::int32_t dy) {
    setRampFor(dx, dy);
    loadRatesFor(dx, dy);
    startRamp();
    currentCursorX = advanced(currentCursorX, dx);
    currentCursorY = advanced(currentCursorY, dy);
}

}  // namespace
}  // namespace vectrex::engine

using namespace vectrex::engine;

extern "C" {

void v_directMove32(int32_t x, int32_t y) {
    zero();
    std::int32_t ex = 0, ey = 0;
    toEngineCoordinates(x, y, ex, ey);
    write(ViaPCR, PcrBlank);
    setRampFor(ex, ey);
    loadRatesFor(ex, ey);
    startRamp();
    currentCursorX = ex;
    currentCursorY = ey;
    consecutiveDraws = 0;
    endRamp();
}

void v_directDeltaMove32start(int32_t dx, int32_t dy) {
    std::int32_t sx = 0, sy = 0;
    sizeDistance(dx, dy, sx, sy);
    moveStart(sx, sy);
}

void v_directDeltaMove32start_nosizing(int32_t dx, int32_t dy) { moveStart(dx, dy); }

void v_directDeltaMoveEnd(void) { endRamp(); }

void v_directDeltaDraw32(int32_t dx, int32_t dy, uint8_t brightness) {
    std::int32_t sx = 0, sy = 0;
    sizeDistance(dx, dy, sx, sy);
    v_setBrightness(brightness);
    setRampFor(sx, sy);
    loadRatesFor(sx, sy);
    write(ViaPCR, PcrBeamOn);
    startRamp();
    currentCursorX = advanced(currentCursorX, sx);
    currentCursorY = advanced(currentCursorY, sy);
    endRamp();
    write(ViaPCR, PcrBlank);
}

void v_moveToImmediate8(int8_t x, int8_t y) {
    loadRates8(y, x);
    startRamp();
    endRamp();
}

void v_drawToImmediate8(int8_t x, int8_t y) {
    loadRates8(y, x);
    write(ViaPCR, PcrBeamOn);
    startRamp();
    endRamp();
    write(ViaPCR, PcrBlank);
}

void v_Draw_VLp(const int8_t* list) {
    if (list == nullptr) return;
    // The first entry is always carried out; a positive first byte ends the list.
    for (const int8_t* e = list;; e += 3) {
        loadRates8(e[1], e[2]);
        if (e[0] != 0) write(ViaPCR, PcrBeamOn);
        startRamp();
        awaitFlag(IfrTimer1);
        v_delayCycles(DELAY_AFTER_T1_END_VALUE);
        const int8_t* next = e + 3;
        if (next[0] >= 0) v_delayCycles(kDwellCycles);
        write(ViaPCR, PcrBlank);
        if (next[0] > 0) break;
    }
}

}  // extern "C"
