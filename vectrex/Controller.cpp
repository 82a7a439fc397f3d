// The controller: four buttons on the sound chip's I/O port behind VIA port A, and joystick 1,
// whose two potentiometers the comparator on PB5 measures against the DAC. Each kind of read
// goes to the hardware once per display frame; the frame boundary clears ioDone. While the
// calibration screen is open the program sees no buttons and a centred stick.
#include <cstdio>
#include <cstdlib>

#include "ServicesBus.h"

extern "C" {
uint8_t ioDone = 0;
uint8_t currentButtonState = 0;
uint8_t internalButtonState = 0;
int8_t currentJoy1X = 0;
int8_t currentJoy1Y = 0;
int8_t currentJoy2X = 0;
int8_t currentJoy2Y = 0;
int32_t internalJoy1X = 0;
int32_t internalJoy1Y = 0;
int32_t medianX1[V_JOY_HISTORY] = {};
int32_t medianY1[V_JOY_HISTORY] = {};
}

namespace vectrex::services {

namespace {

using namespace vectrex::engine;

// The sound chip needs a few cycles to follow each change of its bus-control lines, and a
// little longer before what it drives onto port A can be read.
constexpr int kPsgSettle = 4;
constexpr int kPsgReadSettle = 6;
// After the channel select changes, the multiplexer and the comparator need 60 cycles.
constexpr int kMuxSettle = 60;
constexpr int kMuxSwitch = 2;
// The comparator follows a new DAC value within 4 cycles.
constexpr int kCompareSettle = 4;
constexpr int kDataDirectionSettle = 4;
// The stick is up or right beyond +64 and down or left below -64 of the DAC range.
constexpr std::uint8_t kThresholdUp = 0x40;
constexpr std::uint8_t kThresholdDown = 0xC0;

bool comparatorHigh() { return (read(ViaORB) & PbComparator) != 0; }

// Eight steps of successive approximation of the selected potentiometer against the DAC.
std::int8_t approximate() {
    std::uint8_t value = 0;
    for (std::uint8_t t = 0x80; t != 0; t >>= 1) {
        write(ViaORA, value);
        v_delayCycles(kCompareSettle);
        const bool above = comparatorHigh();
        v_delayCycles(kCompareSettle);
        if (!above) value ^= t;
        value |= static_cast<std::uint8_t>(t >> 1);
    }
    return static_cast<std::int8_t>(value);
}

// Half a step towards the raw value, then a running mean with the history's previous
// half-step value weighted 14 to 1.
std::int32_t smooth(std::int32_t raw, std::int32_t& smoothed, std::int32_t (&history)[V_JOY_HISTORY]) {
    const std::int32_t previousHalf = history[0];
    const auto half = static_cast<std::int8_t>(smoothed + ((raw - smoothed) >> 1));
    const std::int32_t next = (14 * previousHalf + half) / 15;
    for (int i = 1; i < V_JOY_HISTORY; ++i) history[i] = previousHalf;
    history[0] = half;
    smoothed = next;
    return next;
}

// Selects the potentiometer with the multiplexer on, waits for it to settle, and leaves the
// multiplexer off for the comparisons.
void selectAxis(std::uint8_t muxOn, std::uint8_t muxOff) {
    write(ViaORA, 0);
    v_delayCycles(kCompareSettle);
    write(ViaORB, muxOn);
    v_delayCycles(kMuxSettle);
    write(ViaORB, muxOff);
    v_delayCycles(kMuxSwitch);
}

}  // namespace

std::uint8_t psgRead(std::uint8_t reg, int settle) {
    write(ViaORA, reg);
    v_delayCycles(settle);
    write(ViaORB, OrbPsgLatch);
    v_delayCycles(settle);
    write(ViaORB, OrbPsgIdle);
    v_delayCycles(settle);
    write(ViaDDRA, DdrAllInputs);
    v_delayCycles(settle);
    write(ViaORB, OrbPsgRead);
    v_delayCycles(settle == 0 ? 0 : kPsgReadSettle);
    const std::uint8_t value = read(ViaORA);
    write(ViaORB, OrbPsgIdle);
    v_delayCycles(settle);
    write(ViaDDRA, DdrAllOutputs);
    v_delayCycles(settle);
    currentPortA = kShadowUnknown;
    return value;
}

bool consoleWasReset() { return read(ViaDDRA) == 0 && read(ViaDDRB) == 0; }

void handleConsoleReset() {
    std::printf("Reset detected!\r\n");
    std::fflush(stdout);
    for (;;) {
        if (read(ViaDDRA) != 0) break;
        if (read(ViaDDRB) != 0) break;
        write(ViaDDRA, DdrAllOutputs);
        v_delayCycles(kDataDirectionSettle);
    }
    std::exit(0);
}

}  // namespace vectrex::services

using namespace vectrex::services;
using vectrex::engine::kShadowUnknown;

extern "C" {

uint8_t v_readButtons(void) {
    if (ioDone & V_IO_BUTTONS) return currentButtonState;
    ioDone |= V_IO_BUTTONS;
    // A pressed button pulls its line low.
    currentButtonState = static_cast<uint8_t>(~psgRead(kPsgIoPort, kPsgSettle));
    internalButtonState = currentButtonState;
    if (inCalibration) currentButtonState = 0;
    return currentButtonState;
}

void v_readJoystick1Digital(void) {
    if (ioDone & V_IO_JOY_DIGITAL) return;
    ioDone |= V_IO_JOY_DIGITAL;

    selectAxis(OrbJoyYMuxOn, OrbJoyYMuxOff);
    currentJoy1Y = -1;
    write(ViaORA, kThresholdUp);
    v_delayCycles(kCompareSettle);
    if (comparatorHigh()) {
        currentJoy1Y = 1;
    } else {
        write(ViaORA, kThresholdDown);
        v_delayCycles(kCompareSettle);
        if (comparatorHigh()) currentJoy1Y = 0;
    }

    // The comparator input holds what the potentiometer gave while the multiplexer was on,
    // so the select left in ORB while it is off does not matter.
    selectAxis(OrbJoyXMuxOn, OrbJoyYMuxOff);
    currentJoy1X = -1;
    write(ViaORA, kThresholdUp);
    v_delayCycles(kMuxSwitch);
    if (comparatorHigh()) {
        currentJoy1X = 1;
    } else {
        v_delayCycles(kCompareSettle);
        write(ViaORA, kThresholdDown);
        v_delayCycles(kCompareSettle);
        if (comparatorHigh()) currentJoy1X = 0;
        v_delayCycles(kCompareSettle);
    }

    if (inCalibration) currentJoy1X = currentJoy1Y = 0;
    currentPortA = kShadowUnknown;
    currentYSH = kShadowUnknown;
    v_resetIntegratorOffsets();
}

void v_readJoystick1Analog(void) {
    if (ioDone & V_IO_JOY_ANALOG) return;
    ioDone |= V_IO_JOY_ANALOG;

    selectAxis(OrbJoyYMuxOn, OrbJoyYMuxOff);
    const std::int8_t rawY = approximate();
    currentJoy1Y = rawY;
    selectAxis(OrbJoyXMuxOn, OrbJoyXMuxOff);
    const std::int8_t rawX = approximate();
    currentJoy1X = rawX;

    const std::int32_t x = smooth(rawX, internalJoy1X, medianX1);
    const std::int32_t y = smooth(rawY, internalJoy1Y, medianY1);
    currentJoy1Y = inCalibration ? 0 : static_cast<int8_t>(y);
    currentJoy1X = inCalibration ? 0 : static_cast<int8_t>(x);
    currentYSH = kShadowUnknown;
    currentPortA = kShadowUnknown;
    v_resetIntegratorOffsets();
}

void v_resetDetection(void) {
    if (read(ViaDDRA) != 0) return;
    if (read(ViaDDRB) != 0) return;
    handleConsoleReset();
}

}  // extern "C"
