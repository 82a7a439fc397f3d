// A small program for the emulated console that needs nothing but the console: it drives
// the VIA's registers itself, the way a display routine does, so every front end has a
// picture while the game is not linked in. A ship turns with the stick, button 1 makes it
// brighter and sounds a tone, a frame marks the face's edge and a dot sits at the centre;
// a short tone also greets the start.
#include <cmath>
#include <cstdint>

#include "console/Console.h"
#include "play/Launch.h"

namespace {

using quastron::console::Console;
using quastron::console::ticksOfCycles;
using quastron::console::Via6522;

// The beam's control words, as the display routines use them.
constexpr std::uint8_t kPcrZeroBlank = 0xCC;  // CA2 low (zero), CB2 low (blank)
constexpr std::uint8_t kPcrBlank = 0xCE;      // zero released, beam still blanked
constexpr std::uint8_t kPcrBeamOn = 0xEE;     // zero released, beam on
constexpr std::uint8_t kOrbMuxY = 0x80;       // multiplexer on the Y sample-and-hold
constexpr std::uint8_t kOrbMuxZ = 0x84;       // multiplexer on Z (brightness)
constexpr std::uint8_t kOrbMuxOff = 0x81;
constexpr std::uint8_t kAcrTimer1OnPb7 = 0x80;  // timer 1 one-shot, drives RAMP (PB7)
constexpr std::uint8_t kIfrTimer1 = 0x40;
constexpr std::uint8_t kIfrTimer2 = 0x20;
constexpr int kMaxRate = 100;            // the largest DAC rate aimed at
constexpr int kZeroCycles = 40;          // integrators held this long to reach the centre
constexpr int kSettleCycles = 8;         // a sample-and-hold's settling time
constexpr std::uint16_t kRefreshCycles = 30000;  // 50 Hz
constexpr int kPollCycles = 4;           // one poll of the flags
// The sound chip on port A: PB4 is BDIR, PB3 BC1 (the multiplexer stays off, PB0 high).
constexpr std::uint8_t kOrbAyLatch = 0x19;    // BDIR 1, BC1 1: latch the register number
constexpr std::uint8_t kOrbAyWrite = 0x11;    // BDIR 1, BC1 0: write the register
constexpr std::uint8_t kOrbAyInactive = 0x01;
enum AyReg : std::uint8_t { kToneALow = 0, kToneAHigh = 1, kMixer = 7, kAmplitudeA = 8 };
constexpr std::uint16_t kTonePeriod = 187;    // 1.5 MHz / (16 x 187): about 500 Hz
constexpr std::uint8_t kMixerToneAOnly = 0x3E;  // tone A on, the rest off, both I/O ports in
constexpr int kGreetingFrames = 15;           // 0.3 s at 50 refreshes a second

Console& con() { return Console::instance(); }

void write(Via6522::Reg reg, std::uint8_t value) {
    Console& c = con();
    c.sync();
    c.via().write(reg, value, c.now());
    c.advance(ticksOfCycles(1));
}

std::uint8_t read(Via6522::Reg reg) {
    Console& c = con();
    c.sync();
    const std::uint8_t v = c.via().read(reg, c.now());
    c.advance(ticksOfCycles(1));
    return v;
}

void wait(int cycles) { con().advance(ticksOfCycles(static_cast<std::uint64_t>(cycles))); }

void setBrightness(int z) {
    write(Via6522::ORB, kOrbMuxZ);
    write(Via6522::ORA, static_cast<std::uint8_t>(z));
    wait(kSettleCycles);
    write(Via6522::ORB, kOrbMuxOff);
}

// One ramp by (dx, dy), lit or not.
void ramp(double dx, double dy, bool lit) {
    const double extent = std::max(std::fabs(dx), std::fabs(dy));
    const int length = std::max(5, static_cast<int>(std::ceil(extent / kMaxRate)));
    const auto rate = [&](double d) { return static_cast<std::uint8_t>(static_cast<std::int8_t>(std::lround(d / length))); };
    write(Via6522::ORB, kOrbMuxY);
    write(Via6522::ORA, rate(dy));
    wait(kSettleCycles);
    write(Via6522::ORB, kOrbMuxOff);
    write(Via6522::ORA, rate(dx));
    write(Via6522::T1CL, static_cast<std::uint8_t>(length & 0xFF));
    // The beam comes on just before the ramp starts, not after: in real time the host may
    // pause between two writes, and a late beam-on would cut the start off the line.
    if (lit) {
        write(Via6522::PCR, kPcrBeamOn);
    }
    write(Via6522::T1CH, static_cast<std::uint8_t>(length >> 8));
    while ((read(Via6522::IFR) & kIfrTimer1) == 0) {
        wait(kPollCycles);
    }
    if (lit) {
        write(Via6522::PCR, kPcrBlank);
    }
}

void soundChip(AyReg reg, std::uint8_t value) {
    write(Via6522::ORA, reg);
    write(Via6522::ORB, kOrbAyLatch);
    write(Via6522::ORB, kOrbAyInactive);
    write(Via6522::ORA, value);
    write(Via6522::ORB, kOrbAyWrite);
    write(Via6522::ORB, kOrbAyInactive);
}

void line(double x0, double y0, double x1, double y1) {
    write(Via6522::PCR, kPcrZeroBlank);
    wait(kZeroCycles);
    write(Via6522::PCR, kPcrBlank);
    ramp(x0, y0, false);
    ramp(x1 - x0, y1 - y0, true);
}

void dot(double x, double y, int dwell) {
    write(Via6522::PCR, kPcrZeroBlank);
    wait(kZeroCycles);
    write(Via6522::PCR, kPcrBlank);
    ramp(x, y, false);
    write(Via6522::PCR, kPcrBeamOn);
    wait(dwell);
    write(Via6522::PCR, kPcrBlank);
}

}  // namespace

extern "C" int quastron_demo_main(void) {
    write(Via6522::DDRA, 0xFF);
    write(Via6522::DDRB, 0x9F);  // PB0-4 and PB7 out; PB5-6 are inputs (comparator, spare)
    write(Via6522::ACR, kAcrTimer1OnPb7);
    write(Via6522::PCR, kPcrZeroBlank);
    soundChip(kToneALow, kTonePeriod & 0xFF);
    soundChip(kToneAHigh, kTonePeriod >> 8);
    soundChip(kMixer, kMixerToneAOnly);
    double heading = M_PI / 2;  // nose up
    int toneOn = -1;
    for (int frame = 0;; ++frame) {
        write(Via6522::T2CL, kRefreshCycles & 0xFF);
        write(Via6522::T2CH, kRefreshCycles >> 8);  // a new refresh starts
        const quastron::play::PadState pads = quastron::play::programFrameTick();
        heading -= pads.stickX[0] / 127.0 * 0.08;
        const int tone = (frame < kGreetingFrames || (pads.buttons[0] & 1)) ? 12 : 0;
        if (tone != toneOn) {
            soundChip(kAmplitudeA, static_cast<std::uint8_t>(tone));
            toneOn = tone;
        }
        setBrightness((pads.buttons[0] & 1) ? 127 : 80);
        // The face's edge.
        constexpr double ex = 16000, ey = 20000;
        line(-ex, -ey, ex, -ey);
        line(ex, -ey, ex, ey);
        line(ex, ey, -ex, ey);
        line(-ex, ey, -ex, -ey);
        // The ship: a triangle around the centre, pointing along its heading.
        constexpr double r = 6000;
        double px[3], py[3];
        const double corners[3] = {0.0, 2.5, -2.5};
        for (int i = 0; i < 3; ++i) {
            const double a = heading + corners[i];
            const double radius = i == 0 ? r : r * 0.7;
            px[i] = radius * std::cos(a);
            py[i] = radius * std::sin(a);
        }
        for (int i = 0; i < 3; ++i) {
            line(px[i], py[i], px[(i + 1) % 3], py[(i + 1) % 3]);
        }
        dot(0, 0, 20);
        while ((read(Via6522::IFR) & kIfrTimer2) == 0) {
            wait(100);
        }
    }
}
