// The beam hardware as the engine drives it: the shadows of port A and the sample-and-holds,
// the tuning variables, and the steps every drawing path is made of (rates into the Y
// sample-and-hold and the DAC, a ramp on timer 1, the zero line).
#include "EngineBus.h"
#include "EngineMath.h"

extern "C" {
int16_t currentPortA = 256;
int16_t currentYSH = 256;
int16_t currentZSH = 256;
uint16_t currentScale = 0;
uint16_t lastScale = 1;
int32_t currentCursorX = 0;
int32_t currentCursorY = 0;
int16_t consecutiveDraws = 0;

int MAX_USED_STRENGTH = 100;
uint16_t SCALE_STRENGTH_DIF = 2;
int DELAY_ZERO_VALUE = 40;
int DELAY_AFTER_T1_END_VALUE = 20;
int8_t isCranky = 1;
int MAX_CONSECUTIVE_DRAWS = 65;
int resetToZeroDifMax = 4000;
int beamOffBetweenConsecutiveDraws = 1;
int optimizationON = 1;
int usePipeline = 1;
int orientation = 0;
int16_t offsetX = 0;
int16_t offsetY = 0;
float sizeX = 1.0f;
float sizeY = 1.0f;
uint8_t calibrationValue = 0;
int Vec_Rfrsh = 0x3075;
}

namespace vectrex::engine {

namespace {
constexpr std::int32_t kDeflokRate = 0x7F;
constexpr std::uint16_t kDeflokRamp = 255;
}  // namespace

void toEngineCoordinates(std::int32_t x, std::int32_t y, std::int32_t& ex, std::int32_t& ey) {
    ex = truncateSaturated(static_cast<float>(offsetX) + static_cast<float>(x) * sizeX);
    ey = truncateSaturated(static_cast<float>(offsetY) + static_cast<float>(y) * sizeY);
}

void sizeDistance(std::int32_t dx, std::int32_t dy, std::int32_t& sx, std::int32_t& sy) {
    sx = truncateSaturated(static_cast<float>(dx) * sizeX);
    sy = truncateSaturated(static_cast<float>(dy) * sizeY);
}

void setRampFor(std::int32_t dx, std::int32_t dy) {
    lastScale = currentScale;
    currentScale = rampLength(dx, dy, MAX_USED_STRENGTH);
}

void waitYZSettle() {
    v_delayCycles(kSampleSettleCycles);
    if (isCranky != 0) v_delayCycles(isCranky);
}

void loadY(std::uint8_t v) {
    if (currentYSH != v) {
        write(ViaORB, OrbMuxY);
        if (currentPortA != v) {
            v_delayCycles(kMuxSwitchCycles);
            write(ViaORA, v);
            currentPortA = v;
        }
        currentYSH = v;
    }
    waitYZSettle();
}

void loadX(std::uint8_t v) {
    write(ViaORB, OrbMuxOff);
    if (currentPortA != v) {
        v_delayCycles(kMuxSwitchCycles);
        write(ViaORA, v);
        currentPortA = v;
    }
}

void startRamp() {
    // Timer 1 keeps its low latch byte: an unchanged length needs only the T1CH write.
    if (lastScale != currentScale) write(ViaT1CL, static_cast<std::uint8_t>(currentScale & 0xFF));
    write(ViaT1CH, static_cast<std::uint8_t>(currentScale >> 8));
}

void endRamp() {
    awaitFlag(IfrTimer1);
    v_delayCycles(DELAY_AFTER_T1_END_VALUE);
}

void zero() {
    write(ViaPCR, PcrZeroBlank);
    currentCursorX = 0;
    currentCursorY = 0;
    v_delayCycles(DELAY_ZERO_VALUE);
}

void loadZ(std::uint8_t b) {
    if (currentPortA != b) {
        write(ViaORA, b);
        currentPortA = b;
    }
    write(ViaORB, OrbMuxZ);
    currentZSH = b;
    waitYZSettle();
    write(ViaORB, OrbMuxOff);
}

void loadRates(std::uint8_t y, std::uint8_t x) {
    write(ViaORB, OrbMuxY);
    v_delayCycles(kMuxSwitchCycles);
    write(ViaORA, y);
    currentYSH = y;
    currentPortA = y;
    waitYZSettle();
    write(ViaORB, OrbMuxOff);
    v_delayCycles(kMuxSwitchCycles);
    write(ViaORA, x);
    currentPortA = x;
}

namespace {

void resetOffsetsCommon(bool withCalibration) {
    // Y rate 0 first, so the offset channel is loaded with the integrators at rest.
    write(ViaORB, OrbRamp | OrbMuxOff);
    v_delayCycles(2);
    write(ViaORA, 0);
    v_delayCycles(4);
    write(ViaORB, OrbRamp | OrbMuxY);
    v_delayCycles(6);
    if (withCalibration && calibrationValue != 0) {
        write(ViaORB, OrbRamp | OrbMuxOffset);
        v_delayCycles(2);
        write(ViaORA, calibrationValue);
        v_delayCycles(6);
        write(ViaORA, 0xFF);
        v_delayCycles(2);
        write(ViaORB, OrbRamp | OrbMuxOffset | OrbMuxOff);
    } else {
        write(ViaORB, OrbMuxOffset);
        v_delayCycles(6);
        write(ViaORB, OrbMuxOff);
    }
    v_delayCycles(4);
    currentPortA = kShadowUnknown;
}

}  // namespace
}  // namespace vectrex::engine

using namespace vectrex::engine;

extern "C" {

void v_setBrightness(uint8_t brightness) {
    if (currentZSH == brightness) return;
    loadZ(brightness);
}

void v_setScale(uint16_t scale) {
    lastScale = currentScale;
    currentScale = scale;
}

void v_zeroWait(void) { zero(); }

void v_resetIntegratorOffsets(void) { resetOffsetsCommon(true); }

void v_resetIntegratorOffsets0(void) { resetOffsetsCommon(false); }

void v_deflok(void) {
    // Full-rate blanked excursions to two opposite corners wipe out what the integrators
    // may have accumulated; each starts from the centre.
    zero();
    write(ViaPCR, PcrBlank);
    lastScale = currentScale;
    currentScale = kDeflokRamp;
    // The rate loads ignore the shadows: the excursion must not trust them.
    loadRates(static_cast<std::uint8_t>(kDeflokRate), static_cast<std::uint8_t>(kDeflokRate));
    startRamp();
    endRamp();
    zero();
    write(ViaPCR, PcrBlank);
    loadRates(static_cast<std::uint8_t>(-kDeflokRate), static_cast<std::uint8_t>(-kDeflokRate));
    startRamp();
    endRamp();
    write(ViaPCR, PcrZeroBlank);
    currentCursorX = 0;
    currentCursorY = 0;
}

void v_setRefresh(int hz) {
    // The rate divides the VIA clock, and the period must fit timer 2's 16 bits (23 Hz and
    // faster) and leave the frame boundary its own work (1500 cycles, 1 ms, as a settings
    // file may hold at least: 1000 Hz and slower). Any other rate is refused like a rate of 0.
    constexpr int kViaClock = 1500000;
    constexpr int kLongestPeriod = 0xFFFF;
    constexpr int kShortestPeriod = 1500;
    if (hz <= 0) return;
    const int n = kViaClock / hz;
    if (n > kLongestPeriod || n < kShortestPeriod) return;
    Vec_Rfrsh = ((n & 0xFF) << 8) | ((n >> 8) & 0xFF);
}

}  // extern "C"
