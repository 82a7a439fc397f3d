// Text: vector text from the stroke font, queued with the picture (or drawn at once with the
// pipeline off), and raster text, seven horizontal sweeps per line with the VIA shift
// register switching the beam along each sweep from the 5 x 7 bitmap font.
#include <cmath>

#include "EngineQueue.h"
#include "ServicesBus.h"

namespace {

using namespace vectrex::engine;
using namespace vectrex::services;

constexpr int kFirstStroke = 32;
constexpr int kLastStroke = 90;
constexpr int kFirstRaster = 32;
constexpr int kLastRaster = 111;
// Text positions are screen positions; queued, they are 128 vector units each.
constexpr std::int32_t kScreenToVector = 128;
// Font units per size step.
constexpr double kFontFactor = 1.5;
// Items the builder keeps back for the pipeline window's frame.
constexpr int kFrameItems = 4;
// Ramp lengths of the raster text: 63 for positions that fit +-63 (doubled), 127 else; the
// row steps are ramps of 10 cycles with twice the offset or 19 cycles with the offset.
constexpr std::uint16_t kScaleNear = 63;
constexpr std::uint16_t kScaleFar = 127;
constexpr std::uint16_t kRowStepSmall = 10;
constexpr std::uint16_t kRowStepLarge = 19;
constexpr int kNearLimit = 63;
// A character's row byte goes into the shift register every 16 cycles along the sweep (15
// from where the beam is, which spends a cycle on the mark), then the sweep runs 6 cycles on
// so the last pixels are drawn.
constexpr int kCharCycles = 16;
constexpr int kCharCyclesHere = 15;
constexpr int kSweepTail = 6;
constexpr int kMuxSwitch = 2;
constexpr int kRampOff = 4;
constexpr int kRowStepHere = 4;
constexpr int kSampleSettle = 8;
// What v_printStringRaster reports: its own cost and each character's, in cycles.
constexpr int kRasterBase = 1109;
constexpr int kRasterPerChar = 234;

enum Orb : std::uint8_t {
    OrbYChannelRampOff = 0x80,  // with ACR 0x18, PB7 is ORB bit 7: high holds the ramp off
    OrbMuxOffRampOff = 0x81,
    OrbMuxOffRampOn = 0x01,
};

// Lower-case letters are drawn as capitals; any other code outside the stroke font is a
// space, so the text keeps its width.
const int8_t* strokeList(unsigned char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
    if (c < kFirstStroke || c > kLastStroke) c = ' ';
    return ABC[c - kFirstStroke];
}

// Outside the raster font a character is blank.
std::uint8_t rasterRow(int row, unsigned char c) {
    if (c < kFirstRaster || c > kLastRaster) return 0;
    return rasterlines[row][c - kFirstRaster];
}

void settle() {
    v_delayCycles(kSampleSettle);
    if (isCranky) v_delayCycles(isCranky);
}

// The Y sample-and-hold takes v (the multiplexer on the Y channel), then the multiplexer is
// switched off so the DAC is the horizontal rate again.
void loadYRampOff(std::uint8_t v) {
    write(ViaORB, OrbYChannelRampOff);
    write(ViaORA, v);
    settle();
    write(ViaORB, OrbMuxOffRampOff);
    v_delayCycles(kMuxSwitch);
}

void zeroReleased() {
    zero();
    write(ViaPCR, PcrBlank);
}

// The characters printed: up to the end byte, the first always; a zero byte ends the text
// too, so an end byte the text does not hold never reads past it.
template <typename Each>
int forEachChar(const char* text, char end, Each each) {
    int n = 0;
    for (const char* p = text;; ++p) {
        each(static_cast<unsigned char>(*p));
        ++n;
        if (p[0] == '\0' || p[1] == '\0' || p[1] == end) break;
    }
    return n;
}

// A pen position of a very long or very large text, kept inside 32 bits.
std::int32_t penCoordinate(double v) {
    constexpr double kMax = 2147483647.0, kMin = -2147483648.0;
    return static_cast<std::int32_t>(std::trunc(v < kMin ? kMin : (v > kMax ? kMax : v)));
}

void queueStrokes(std::int32_t x, std::int32_t y, const char* text, double factor, std::int32_t brightness) {
    for (const char* p = text; *p != '\0'; ++p) {
        for (const int8_t* e = strokeList(static_cast<unsigned char>(*p)); e[0] <= 0; e += 3) {
            const std::int32_t x1 = penCoordinate(x + e[2] * factor);
            const std::int32_t y1 = penCoordinate(y + e[1] * factor);
            if (e[0] != 0) {
                if (pipelineCounter < PIPELINE_BASE_ITEMS - kFrameItems) appendItem(x, y, x1, y1, brightness, commonHints, "");
                else countDropped();
            }
            x = x1;
            y = y1;
        }
    }
}

void drawStrokes(std::int8_t x, std::int8_t y, const char* text, std::uint8_t size, std::uint8_t brightness) {
    v_setBrightness(brightness);
    zeroReleased();
    v_setScale(kScaleFar);
    v_moveToImmediate8(x, y);
    v_setScale(size);
    for (const char* p = text; *p != '\0'; ++p) v_Draw_VLp(strokeList(static_cast<unsigned char>(*p)));
    zero();
}

}  // namespace

extern "C" {

void v_printString(int8_t x, int8_t y, const char* text, uint8_t size, uint8_t brightness) {
    if (text == nullptr) return;
    if (usePipeline) queueStrokes(x * kScreenToVector, y * kScreenToVector, text, size * kFontFactor, brightness);
    else drawStrokes(x, y, text, size, brightness);
}

int v_printStringRaster(int8_t x, int8_t y, const char* text, uint8_t speed, int8_t rowStep, char end) {
    if (text == nullptr) text = "";
    write(ViaORB, OrbYChannelRampOff);
    std::uint16_t scale = kScaleFar;
    if (x >= -kNearLimit && x <= kNearLimit && y >= -kNearLimit && y <= kNearLimit) {
        x = static_cast<int8_t>(x * 2);
        y = static_cast<int8_t>(y * 2);
        scale = kScaleNear;
    }
    const bool smallSteps = 7 * std::abs(int{rowStep}) <= kNearLimit;
    int printed = 0;
    std::int8_t offset = 0;
    for (int row = 0; row < V_RASTER_ROWS; ++row) {
        zeroReleased();
        v_setScale(scale);
        v_moveToImmediate8(x, y);
        if (offset != 0) {
            v_setScale(smallSteps ? kRowStepSmall : kRowStepLarge);
            v_moveToImmediate8(0, static_cast<int8_t>(smallSteps ? offset * 2 : offset));
        }
        loadYRampOff(0);
        write(ViaORA, speed);
        // The shift register drives the blank line; timer 1 lets go of the ramp line, so the
        // sweep runs for as long as ORB holds PB7 low.
        write(ViaACR, AcrShiftOutSystem);
        write(ViaORB, OrbMuxOffRampOn);
        printed = forEachChar(text, end, [row](unsigned char c) {
            v_delayCycles(kCharCycles);
            write(ViaSR, rasterRow(row, c));
        });
        v_delayCycles(kSweepTail);
        write(ViaORB, OrbMuxOffRampOff);
        v_delayCycles(kRampOff);
        write(ViaACR, AcrRampOnT1);
        v_delayCycles(kMuxSwitch);
        offset = static_cast<std::int8_t>(offset + rowStep);
    }
    // The beam is left held at the centre; whoever draws next waits for the zero itself.
    write(ViaSR, 0);
    write(ViaPCR, PcrZeroBlank);
    currentCursorX = currentCursorY = 0;
    currentPortA = kShadowUnknown;
    currentYSH = kShadowUnknown;
    return kRasterBase + kRasterPerChar * printed;
}

void v_printStringRaster_here(const char* text, uint8_t speed, int8_t rowStep, char end) {
    if (text == nullptr) text = "";
    write(ViaACR, AcrShiftOutSystem);
    for (int row = 0; row < V_RASTER_ROWS; ++row) {
        loadYRampOff(0);
        write(ViaORA, speed);
        setMarkStart();
        write(ViaORB, OrbMuxOffRampOn);
        forEachChar(text, end, [row](unsigned char c) {
            v_delayCycles(kCharCyclesHere);
            write(ViaSR, rasterRow(row, c));
        });
        v_delayCycles(kSweepTail);
        const int spent = waitFullMicro();
        write(ViaORB, OrbMuxOffRampOff);
        // Back to the row start at the opposite rate, for as long as the sweep took.
        write(ViaORA, static_cast<std::uint8_t>(-static_cast<int>(speed)));
        setMarkStart();
        write(ViaORB, OrbMuxOffRampOn);
        waitMarkEnd(static_cast<std::uint32_t>(spent));
        write(ViaORB, OrbMuxOffRampOff);
        loadYRampOff(static_cast<std::uint8_t>(rowStep));
        write(ViaORA, 0);
        write(ViaORB, OrbMuxOffRampOn);
        v_delayCycles(kRowStepHere);
        write(ViaORB, OrbMuxOffRampOff);
    }
    write(ViaACR, AcrRampOnT1);
    currentPortA = kShadowUnknown;
    currentYSH = kShadowUnknown;
}

}  // extern "C"
