#include "selftest/Pattern.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "selftest/Bus.h"

namespace selftest {

namespace {

// Port B: PB0 low enables the multiplexer, PB1-2 select its output, PB7 is RAMP (high: held).
constexpr std::uint8_t kOrbMuxY = 0x80;   // the Y sample-and-hold
constexpr std::uint8_t kOrbMuxZ = 0x84;   // brightness
constexpr std::uint8_t kOrbMuxOff = 0x81;
// PCR: CA2 is ZERO, CB2 is BLANK (low: active).
constexpr std::uint8_t kPcrZeroBlank = 0xCC;
constexpr std::uint8_t kPcrBlank = 0xCE;
constexpr std::uint8_t kPcrBeamOn = 0xEE;
constexpr std::uint8_t kAcrTimer1OnRamp = 0x80;  // timer 1 one-shot drives PB7; no shifting
constexpr std::uint8_t kAcrBusLinkSetUp = 0x98;
constexpr std::uint8_t kIfrTimer1 = 0x40;
constexpr std::uint8_t kIfrTimer2 = 0x20;
constexpr std::uint16_t kRefreshCycles = 30000;  // 20 ms
constexpr std::uint8_t kOrbMuxRef = 0x82;  // the integrators' zero reference
constexpr int kMaxRate = 110;     // the largest DAC step aimed at per cycle
// RAMP stays low from the write of T1CH until timer 1 runs out, N + 1.5 cycles later (the
// 6522's timing): a ramp moves the beam by its rate for that long.
constexpr int kRampExtraHalfCycles = 3;
constexpr unsigned kZeroReads = 20;   // the integrators reach the centre (about 40 cycles)
constexpr unsigned kSettleReads = 2;  // a sample-and-hold settles (a few cycles)

struct Beam {
    int x = 0, y = 0;  // where the beam is, in beam units
    bool ok = true;

    void put(Reg reg, std::uint8_t value) { ok = ok && write(reg, value); }

    void zero() {
        put(PCR, kPcrZeroBlank);
        ok = ok && settle(kZeroReads);
        put(PCR, kPcrBlank);
        x = y = 0;
    }

    void brightness(int z) {
        put(ORB, kOrbMuxZ);
        put(ORA, static_cast<std::uint8_t>(z));
        ok = ok && settle(kSettleReads);
        put(ORB, kOrbMuxOff);
    }

    // One ramp to (tx, ty): the Y rate through its sample-and-hold, the X rate on the DAC,
    // timer 1 holding RAMP low for the length.
    void rampTo(int tx, int ty, bool lit) {
        const int dx = tx - x, dy = ty - y;
        const int length = std::max(4, (std::max(std::abs(dx), std::abs(dy)) + kMaxRate - 1) / kMaxRate);
        const double lasts = length + kRampExtraHalfCycles / 2.0;
        const auto rate = [lasts](int d) { return static_cast<int>(std::lround(d / lasts)); };
        const int rx = rate(dx), ry = rate(dy);
        put(ORB, kOrbMuxY);
        put(ORA, static_cast<std::uint8_t>(static_cast<std::int8_t>(ry)));
        ok = ok && settle(kSettleReads);
        put(ORB, kOrbMuxOff);
        put(ORA, static_cast<std::uint8_t>(static_cast<std::int8_t>(rx)));
        put(T1CL, static_cast<std::uint8_t>(length & 0xFF));
        if (lit) put(PCR, kPcrBeamOn);
        put(T1CH, static_cast<std::uint8_t>(length >> 8));
        Deadline deadline(10'000);
        for (std::uint8_t ifr = 0; ok;) {
            ok = read(IFR, ifr);
            if (ifr & kIfrTimer1) break;
            if (deadline.passed()) ok = false;
        }
        if (lit) put(PCR, kPcrBlank);
        // Where the beam went, rates rounded: the next ramp starts from there, so the
        // circle's sides do not drift off it.
        x += static_cast<int>(std::lround(rx * lasts));
        y += static_cast<int>(std::lround(ry * lasts));
    }

    void line(int x0, int y0, int x1, int y1) {
        zero();
        rampTo(x0, y0, false);
        rampTo(x1, y1, true);
    }
};

void drawOnce(Beam& beam) {
    beam.brightness(100);
    // The border, one path round the face.
    beam.zero();
    beam.rampTo(-kBorderX, -kBorderY, false);
    beam.rampTo(kBorderX, -kBorderY, true);
    beam.rampTo(kBorderX, kBorderY, true);
    beam.rampTo(-kBorderX, kBorderY, true);
    beam.rampTo(-kBorderX, -kBorderY, true);
    // The centre cross.
    beam.line(-kCrossArm, 0, kCrossArm, 0);
    beam.line(0, -kCrossArm, 0, kCrossArm);
    // The circle, as one path of short sides.
    beam.zero();
    beam.rampTo(kCircleRadius, 0, false);
    for (int side = 1; side <= kCircleSides; ++side) {
        const double a = 2 * M_PI * side / kCircleSides;
        beam.rampTo(static_cast<int>(std::lround(kCircleRadius * std::cos(a))),
                    static_cast<int>(std::lround(kCircleRadius * std::sin(a))), true);
    }
    // The brightness steps, dimmest on the left.
    for (int step = 0; step < kSteps; ++step) {
        beam.brightness(std::min(127, 16 * (step + 1)));
        const int x0 = (step - kSteps / 2) * (kStepWidth + kStepWidth / 3);
        beam.line(x0, kStepsY, x0 + kStepWidth, kStepsY);
    }
    beam.brightness(0);
}

}  // namespace

bool drawPattern(unsigned refreshes, void (*betweenFrames)()) {
    Beam beam;
    beam.put(DDRB, 0x9F);
    beam.put(DDRA, 0xFF);
    beam.put(ACR, kAcrTimer1OnRamp);
    // The integrators' reference at 0, so a rate of 0 holds the beam still.
    beam.put(ORA, 0);
    beam.put(ORB, kOrbMuxRef);
    beam.ok = beam.ok && settle(kSettleReads);
    beam.put(ORB, kOrbMuxOff);
    for (unsigned n = 0; n < refreshes && beam.ok; ++n) {
        beam.put(T2CL, kRefreshCycles & 0xFF);
        beam.put(T2CH, kRefreshCycles >> 8);  // a new refresh starts
        if (betweenFrames) betweenFrames();
        drawOnce(beam);
        Deadline deadline(100'000);
        for (std::uint8_t ifr = 0; beam.ok;) {
            beam.ok = read(IFR, ifr);
            if (ifr & kIfrTimer2) break;
            if (deadline.passed()) beam.ok = false;
        }
    }
    beam.put(PCR, kPcrZeroBlank);
    beam.put(ACR, kAcrBusLinkSetUp);
    return beam.ok;
}

}  // namespace selftest
